#pragma once

#include <vector>

#include "vorn/core/Zone.h"
#include "vorn/render/core/Object.h"

namespace Rnd {
class Drawable;
class Tex;
class Text;
}  // namespace Rnd

/// Loads one render file, from "<folder>gen/<file>.gz", in the background of the frame loop, and owns the objects it
/// creates. Queue it, ask `GetProgress` each frame, and when that says done find the objects by name.
class RndAsyncLoader {
 public:
  RndAsyncLoader() = default;
  /// `zone` is current while the file is parsed.
  RndAsyncLoader(ZuStr folder, ZuStr file, int zone)
      : mFolder(std::move(folder)), mFile(std::move(file)), mZone(zone) {}
  RndAsyncLoader(const RndAsyncLoader&) = delete;
  RndAsyncLoader& operator=(const RndAsyncLoader&) = delete;
  ~RndAsyncLoader() { Clear(); }

  /// Starts reads and parses at most one file. A file that is missing, or too large for the "rndfile" zone, is fatal.
  /// One that is damaged makes its loader fail.
  static void Poll();

  void SetFile(ZuStr folder, ZuStr file);
  void Queue();
  /// Done means parsed, with every texture's images in. A loader that has `Failed` is never done.
  bool GetProgress(float& progress);
  /// The file, or the images of one of its textures, could not be read, or were cut short or garbled.
  bool Failed() const { return mState == State::Failed; }
  /// Stops the program, naming the damaged file, once the loader has failed. Whoever waits for a loader calls it: a
  /// failed load never ends, and a player would otherwise wait in front of a screen that never changes.
  void StopIfFailed() const;
  /// Polls until this loader is done. One that has failed, or is not queued, is fatal. Not for the load callback.
  void Wait();
  /// Withdraws a load that has not been parsed yet.
  void Cancel();
  /// Cancels, and deletes the objects that the file created. Those it merged into stay.
  bool Clear();

  /// The texts that the file created or merged into, and that still exist.
  std::vector<Rnd::Text*> Texts() const;
  /// The same for its textures, in file order.
  std::vector<Rnd::Tex*> Textures() const;
  /// Every object that the file created and that draws (views, meshes, texts), in file order, that still exists.
  std::vector<Rnd::Drawable*> Drawables() const;

 private:
  enum class State { Idle, Loading, Failed, Parsed, Complete };
  struct Service;

  ZuStr Path() const;
  void Adopt(bool damaged);
  void Fail(ZuStr damaged);

  ZuStr mFolder;
  ZuStr mFile;
  int mZone = kNoZone;
  State mState = State::Idle;
  /// For a loader that failed, the damaged file: its own, or a texture's level file.
  ZuStr mDamaged;
  std::vector<Rnd::WeakRef<Rnd::Object>> mLoadedObjects;
  std::vector<Rnd::WeakRef<Rnd::Tex>> mTextures;
  std::vector<Rnd::WeakRef<Rnd::Text>> mTexts;
  std::vector<Rnd::WeakRef<Rnd::Drawable>> mDrawables;
};

#pragma once

#include <list>
#include <memory>

#include "vorn/media/MovieFile.h"
#include "vorn/render/core/Ref.h"
#include "vorn/render/core/anim/Animatable.h"
#include "vorn/render/image/APalette.h"
#include "vorn/render/objects/material/Tex.h"

namespace Rnd {

/// Plays the generated ".mmv" file of its source file into textures, one texture a track: frames are drawn into the
/// first level, palettes become the texture's, blank chunks fill it. Its animation frame is the movie's clock, at 960
/// frames a second from frame -7680 on, so a render file plays the movie by animating it.
///
/// The file is read whole into the zone that is current when it is opened.
class Movie : public Animatable {
 public:
  RND_OBJECT_CLASS(Movie);

  explicit Movie(const ZuStr& name);
  ~Movie() override;

  void UpdateFrame(float frame) override;
  virtual void Reload();

  /// Routes a track into `tex`, in place of the texture it had; null only takes the old one away. A texture of another
  /// size than the track's, or not of 8 bits, is made anew at the track's size once the file is open.
  void SetTrackTex(int track, Tex* tex);
  void ClearTrackTex(int track);
  Tex* GetTrackTex(int track) const;
  bool HasTrack(int track) const;
  bool TracksReady() const { return mTracksReady; }

  void SetFile(const ZuStr& name) { Tex::ResolveFile(mFile, name); }
  ZuStr GetFile() const { return Tex::RelativePath(mFile); }
  void LoadFile();
  void UnloadFile();

  void EnableTrack(int track);
  void DisableTrack(int track);
  void OnChunk(const MovieChunkHeader& header, host::ByteSpan payload);

  /// The movie's time in milliseconds at an animation frame.
  static int TimeOfFrame(float frame);

 private:
  struct TrackTex {
    int track;
    Ref<Tex> tex;
  };

  TrackTex* Entry(int track);
  /// Makes the texture an 8-bit one of the track's size, when it is not.
  void FitTexture(Tex& tex, int track, const char* format);

  ZuStr mFile;
  std::unique_ptr<MovieFile> mMovieFile;
  bool mResyncTime = false;
  bool mTracksReady = false;
  std::list<TrackTex> mTrackTextures;
  std::shared_ptr<APalette> mPalette = std::make_shared<APalette>();
};

}  // namespace Rnd

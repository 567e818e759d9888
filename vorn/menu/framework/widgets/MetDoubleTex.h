#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"

namespace Rnd {
class Tex;
}

/// Two textures of a screen's render file that take turns: a picture loads into the hidden one while the other is
/// shown, and they swap once it is in. The textures belong to the render file, and are looked up on first use.
class MetDoubleTex {
 public:
  MetDoubleTex(const ZuStr& firstName, const ZuStr& secondName) : mFirstName(firstName), mSecondName(secondName) {}
  virtual ~MetDoubleTex() = default;

  /// Starts reading the picture file into the hidden texture. A later call before the swap wins.
  void LoadImage(const ZuStr& path);
  /// True on the call at which a pending load has finished and the two have swapped.
  bool SwapIfLoaded();
  /// The shown texture, or null while blanked.
  Rnd::Tex* GetFront();
  /// Stops waiting for the pending load; the front keeps its picture.
  void CancelLoad() { mLoadPending = false; }
  /// Shows nothing until the next swap.
  void Blank() { mBlanked = true; }

 private:
  void FindTextures();
  Rnd::Tex* At(int index) const { return index < static_cast<int>(mTextures.size()) ? mTextures[index] : nullptr; }

  std::vector<Rnd::Tex*> mTextures;
  int mFront = 0;
  int mBack = 1;
  bool mLoadPending = false;
  bool mLookedUp = false;
  ZuStr mFirstName;
  ZuStr mSecondName;
  bool mBlanked = false;
};

/// The disc paths of the menus' pictures. "random" and "custom" levels have shared pictures.
namespace MetPicturePath {

ZuStr Logo(const ZuStr& levelName);
ZuStr Pic(const ZuStr& levelName);
ZuStr ArenaPic(const ZuStr& arenaName);
/// From the network tips' folder in network play, else from the local ones'.
ZuStr TipsPic(const ZuStr& fileName, int playMode);

}  // namespace MetPicturePath

#include "vorn/menu/framework/widgets/MetDoubleTex.h"

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/render/objects/material/Tex.h"

namespace {

constexpr int kPictureBpp = 16;
constexpr int kNetworkPlay = 3;

/// A picture that lies on the disc but cannot be read stops the program with its name, as a screen's pictures do; one
/// that the disc lacks stays blank.
void StopIfDamaged(const Rnd::Tex& picture) {
  const ZuStr& damaged = picture.FailedLevelPath();
  if (damaged.Empty() || !SysFile(damaged.c_str()).IsOpen()) return;
  Fatal("MetDoubleTex: couldn't load the picture %s: it is damaged or cut short\n", damaged.c_str());
}

}  // namespace

void MetDoubleTex::FindTextures() {
  if (std::exchange(mLookedUp, true)) return;
  mTextures.push_back(Rnd::Tex::Find(mFirstName));
  mTextures.push_back(Rnd::Tex::Find(mSecondName));
}

void MetDoubleTex::LoadImage(const ZuStr& path) {
  FindTextures();
  Rnd::Tex* back = At(mBack);
  if (!back) return;
  mLoadPending = true;
  back->SetImage(0, 0, kPictureBpp, path, back->GetMipMapK(), back->GetFlags());
  // The levels live as long as the texture does, not as long as the zone of the screen that asked.
  const ZoneScope heap(kNoZone);
  back->Reload();
}

bool MetDoubleTex::SwapIfLoaded() {
  if (!mLoadPending) return false;
  Rnd::Tex* back = At(mBack);
  if (back && !back->PollMipReads()) return false;
  if (back) StopIfDamaged(*back);
  std::swap(mFront, mBack);
  mBlanked = false;
  mLoadPending = false;
  return true;
}

Rnd::Tex* MetDoubleTex::GetFront() {
  if (mBlanked) return nullptr;
  FindTextures();
  return At(mFront);
}

namespace MetPicturePath {

ZuStr Logo(const ZuStr& levelName) {
  if (levelName == "random") return MakeDataPath("\\MetaGame\\shared\\rand_logo.bmp");
  if (levelName == "custom") return MakeDataPath("\\MetaGame\\shared\\cust_logo.bmp");
  return MakeDataPath(MakeString("\\Levels\\%s\\images\\%s_logo.bmp", levelName.c_str(), levelName.c_str()));
}

ZuStr Pic(const ZuStr& levelName) {
  if (levelName == "random") return MakeDataPath("\\MetaGame\\shared\\rand_pic.bmp");
  if (levelName == "custom") return MakeDataPath("\\MetaGame\\shared\\cust_pic.bmp");
  return MakeDataPath(MakeString("\\Levels\\%s\\images\\%s_pic.bmp", levelName.c_str(), levelName.c_str()));
}

ZuStr ArenaPic(const ZuStr& arenaName) {
  if (arenaName == "random") return MakeDataPath("\\MetaGame\\shared\\as_random.bmp");
  return MakeDataPath(MakeString("\\Arenas\\%s\\as_%s.bmp", arenaName.c_str(), arenaName.c_str()));
}

ZuStr TipsPic(const ZuStr& fileName, int playMode) {
  return MakeDataPath(MakeString("\\MetaGame\\%s\\%s", playMode == kNetworkPlay ? "_Net" : "_Local", fileName.c_str()));
}

}  // namespace MetPicturePath

#pragma once

// The texture as the console draws it. Every level stays in main memory; video memory is a cache that binding fills,
// and that may lose a level between frames. Small 8-bit levels share the page of the level before them.

#include <memory>
#include <vector>

#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/APalette.h"
#include "vorn/render/objects/material/Tex.h"

class ACanvas;
struct VramBlock;
struct VramPal;

namespace Rnd {

class PsTex : public Tex {
 public:
  static constexpr int kNoPackedLevel = 9999;
  /// Bit n of the changed mask: level n; this one: the palette.
  static constexpr uint32_t kPaletteChanged = 1u << 31;

  explicit PsTex(const ZuStr& name) : Tex(name) {}
  ~PsTex() override;

  /// Points the creation of textures at this class.
  static void Init();

  /// Binds the texture for the next draws with a texture function (0 modulate, 1 decal, 2 and 3 highlight).
  /// False when nothing can be bound.
  bool Select(int function);
  /// Makes level 0 the drawing target.
  void SetRenderTarget();

  ACanvas* LockImage(int level, Lock lock = Lock::Plain) override;
  void UnlockImage() override;
  void SetPalette(const APalette* palette) override;
  void SetPinned(bool pinned) override;
  void FreeMips() override;
  void ReleaseSurfaces();

  uint64_t Tex0() const { return mTex0; }
  uint64_t Tex1() const { return mTex1; }
  uint64_t MipTbp1() const { return mMipTbp1; }
  uint64_t MipTbp2() const { return mMipTbp2; }
  int PackLevel() const { return mPackLevel; }
  uint32_t ChangedMask() const { return mChangedMask; }
  /// The leading levels that have an image and a block: the ones that are drawn.
  int UsableLevels() const { return mUsableLevels; }
  /// Null when the level has no block.
  VramBlock* Block(int level) const;
  const APalette& InlinePalette() const { return mInlinePalette; }

  /// Whether a level's palette matches level 0's, with a console line on the first difference.
  bool CheckPalEqual(const APalette* first, const APalette* other, int level) const;

 protected:
  void OnMipRead(int level) override;
  void RestoreSurfaces() override;

 private:
  struct Surface {
    VramBlock* block = nullptr;
    std::unique_ptr<ACanvas> canvas;
  };

  void WaitForLevels();
  bool CanBind() const { return mUsableLevels > 0 && !mSurfaces.empty(); }
  /// The first level after the top that is small enough to be packed, among the first `levels`.
  int FirstPackedLevel(int levels);
  /// Makes a surface for each of the first `levels`, and answers how many before the first gap have one.
  int NewSurfaces(int levels);
  /// The register that holds a level's buffer width and address from level 1 on, and the level's place in it.
  uint64_t& MipTbp(int level);
  static int MipTbpSlot(int level);
  void CheckLevel(int level, ImageDesc& image);
  void CopyPalette();
  void EnsurePaletteEntry();
  int UploadPalette();
  void UploadChanged();
  int TouchLevel(int level, bool touch);
  int UploadSurface(int level);
  void UploadPackedLevels(int level);
  void SetLevelAddress(int level, int address);

  std::vector<Surface> mSurfaces;
  uint64_t mTex0 = 0;
  uint64_t mTex1 = 0;
  uint64_t mMipTbp1 = 0;
  uint64_t mMipTbp2 = 0;
  int mStoragePsm = 0;
  int mStorageBpp = 0;
  int mPackLevel = kNoPackedLevel;
  int mUsableLevels = 0;
  uint32_t mChangedMask = 0;
  APalette mInlinePalette;
  VramPal* mPaletteEntry = nullptr;
  int mLockedLevel = 0;
};

}  // namespace Rnd

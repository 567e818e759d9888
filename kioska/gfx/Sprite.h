#pragma once

// A 2-D picture of the menu: one textured rectangle with its own ready-made GIF packet of 13 quadwords, patched when
// the sprite changes and sent by one DMA transfer a draw, right after its texture's upload.

#include <array>
#include <cstdint>

#include "host/gfx/Quadword.h"
#include "host/memory/Memory.h"
#include "kioska/res/Resource.h"

namespace kioska {

/// The address that the DMA controller needs for a place in the main processor's memory; bit 31 marks the scratchpad.
uint32_t DmaAddr(host::EeAddress address);
/// The uncached alias of a place in main memory.
host::EeAddress UncAddr(host::EeAddress address);

/// How a sprite blends.
struct DrawInf {
  static constexpr uint64_t kPabe = 1;
  static constexpr int kFbaShift = 1;
  static constexpr uint64_t kBlend = 1 << 9;
  static constexpr uint64_t kSpriteAlphaIsTa0 = 1 << 13;

  uint64_t alpha = 0;  ///< ALPHA_1
  uint64_t texa = 0;   ///< TEXA
  uint64_t flags = 0;
};

/// 0 the default blend with black texels transparent, 1 the same without, 2 none, 3 as 1, 4 additive.
inline constexpr int kDrawInfCount = 5;
extern const std::array<DrawInf, kDrawInfCount> kDrawInfTable;

class Sprite {
 public:
  static constexpr int kPacketQuadwords = 13;
  static constexpr uint32_t kDefaultDepth = 2000000;

  explicit Sprite(int x = 0, int y = 0);
  /// A missing texture makes a sprite that draws nothing.
  Sprite(MapRes* texture, int x, int y);
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  /// Binds a texture, taking its size; without a draw info a new packet gets entry 0 and an old one keeps its blend.
  void SetMap(MapRes* texture, const DrawInf* info = nullptr);
  void Update(const DrawInf& info);
  /// 0 for an entry outside the table, which changes nothing.
  int SetDrawInf(int entry);
  void SetLoc(int x, int y);
  /// Stretches the whole texture over this size.
  void SetSize(int width, int height);
  void SetAlpha(int alpha);
  void SetFlip(bool flipX, bool flipY);
  void SetZ(uint32_t z) {
    mZ = z;
    mStale = true;
  }

  int X() const { return mX; }
  int Y() const { return mY; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  MapRes* Map() const { return mTexture; }
  bool HasPacket() const { return static_cast<bool>(mPacket); }
  /// The packet as it will be sent.
  std::span<host::gfx::Quadword> Packet() const;

  /// Sends the sprite, scaled from its top-left corner. A scale of 0, 0 keeps the corners of the last draw.
  void Draw(float scaleX = 1.0f, float scaleY = 1.0f);

 private:
  void WriteCorners(float scaleX, float scaleY);

  host::EeBuffer mPacket;
  MapRes* mTexture = nullptr;
  uint32_t mZ = kDefaultDepth;
  int16_t mX = 0, mY = 0;
  int16_t mWidth = 0, mHeight = 0;
  uint8_t mRed = 128, mGreen = 128, mBlue = 128, mAlpha = 128;
  int16_t mUa = 8, mVa = 8, mUb = 8, mVb = 8;
  bool mStale = true;
  bool mFlipX = false, mFlipY = false;
};

}  // namespace kioska

#pragma once

// Textures made from TGA images: each owns a DMA chain that uploads its pixels (with palette and mip levels) into the
// resource manager's shared areas and then sets the texture registers. Nothing stays resident between draws.
// True colour (24 and 32 bits), 8-bit colour-mapped and 8-bit grey images are read, bottom row first, uncompressed,
// at most 256 by 256; the grey kind is the font kind and goes to the font areas.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "kioska/res/Resource.h"

namespace kioska {

class ResMan;

int Log2Ceil(int n);
int TexBufferWidth(int width);
int QwordCount(int width, int height, int bytesPerPixel);
/// Exchanges bits 3 and 4, as 8-bit palettes are laid out.
constexpr uint8_t Swizzle(uint8_t v) { return static_cast<uint8_t>((v & 0xE7) | ((v & 8) << 1) | ((v & 0x10) >> 1)); }

class TexRes : public MapRes {
 public:
  static constexpr int kMaxSide = 256;

  /// Reads the image at the start of `data`; `end`, when given, receives the offset just after it. The texture areas
  /// come from `manager` (null: the program's). A damaged or unsupported image makes a texture without a chain.
  TexRes(host::ByteView data, size_t* end, uint16_t mipBias, const ResMan* manager = nullptr);
  /// From a whole member of the menu archive.
  TexRes(std::string_view member, uint16_t mipBias);

  ResType Type() const override { return ResType::Texture; }
  int Upload() override;
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  int Depth() const override { return mDepth; }
  uint64_t Tag() const override;
  host::EeAddress FlushTag() const override { return mRegisters; }
  uint32_t CallAddr() const override;
  host::EeAddress ClutAddr() const override { return mPalette; }
  host::EeAddress PicAddr() const override { return mPicture; }

  bool HasChain() const { return static_cast<bool>(mChain); }
  /// The chain's quadwords, for tests.
  host::ByteView Chain() const { return mChain.Span(); }

 private:
  enum class Kind { TrueColour, ColourMapped, Grey };
  void Init(host::ByteView data, size_t* end, uint16_t mipBias, const ResMan& manager);
  bool Build(Kind kind, host::ByteView pixels, host::ByteView palette, uint16_t mipBias, int descriptor,
             const ResMan& manager);

  host::EeBuffer mChain;
  host::EeAddress mRegisters;
  host::EeAddress mPicture;
  host::EeAddress mPalette;
  int mWidth = 0;
  int mHeight = 0;
  int mDepth = 0;
};

/// Several images as the frames of one texture; its own call tag always names the current frame's upload.
class MultiTex : public MapRes {
 public:
  MultiTex(host::ByteView data, int frames, uint16_t mipBias, const ResMan* manager = nullptr);
  /// Shares the other's frames.
  MultiTex(const MultiTex& other);
  MultiTex& operator=(const MultiTex&) = delete;

  ResType Type() const override { return ResType::MultiTexture; }
  int Upload() override { return Current().Upload(); }
  int Width() const override { return Current().Width(); }
  int Height() const override { return Current().Height(); }
  int Depth() const override { return Current().Depth(); }
  uint64_t Tag() const override { return Current().Tag(); }
  host::EeAddress FlushTag() const override { return Current().FlushTag(); }
  uint32_t CallAddr() const override;
  host::EeAddress ClutAddr() const override { return Current().ClutAddr(); }
  host::EeAddress PicAddr() const override { return Current().PicAddr(); }

  int SetFrame(int index, bool flush = true);
  int NextFrame();
  int PrevFrame();
  int PingPongFrame();
  int Frame() const { return mCurrent; }
  int NumFrames() const { return static_cast<int>(mFrames->size()); }
  int FrameCount() const { return NumFrames(); }
  TexRes* GetFrame(int index) const;
  bool Shared() const { return mShared; }

 private:
  TexRes& Current() const { return *(*mFrames)[mCurrent]; }
  void WriteTags();

  host::EeBuffer mTags;  ///< the call tag and the return tag
  std::shared_ptr<std::vector<std::unique_ptr<TexRes>>> mFrames;
  int mCurrent = 0;
  int mStep = 1;
  bool mShared = false;
};

}  // namespace kioska

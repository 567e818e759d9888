/*
 * Turns TGA bytes into a ready-made DMA chain once, at construction, so that drawing later just
 * sends or calls it. A constructor hands the bytes to Init, which checks the header and finds
 * where the image ends; Build then converts the pixels, works out the exact chain size and writes
 * tags, palette, level 0, mip levels and registers in that order. A rejected image leaves the
 * chain empty, which Upload reports as -1 and CallAddr as 0. MultiTex cuts several images out of
 * one buffer by their end offsets and reaches the current one through a pair of tags that it
 * rewrites at a frame change.
 */
#include "kioska/res/TexRes.h"

#include <algorithm>
#include <cstring>

#include "host/base/ByteReader.h"
#include "host/gfx/Dma.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "kioska/app/FfArchive.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Sprite.h"
#include "kioska/res/ResMan.h"

namespace kioska {

using namespace host::gfx;

namespace {

constexpr size_t kHeader = 18;
/// The bit of a TGA image type that marks its run-length forms.
constexpr int kRunLength = 8;
constexpr int kPaletteEntries = 256;
// 256 entries of 4 bytes are 1024 bytes, or 64 quadwords.
constexpr int kPaletteQuadwords = 64;
constexpr int kMaxMipLevels = 6;
constexpr uint8_t kTopDown = 0x20;
constexpr uint8_t kOpaque8 = 0x7F;
constexpr std::string_view kFooterSignature = "TRUEVISION-XFILE.";
constexpr size_t kFooterSize = 26;
constexpr uint64_t kTex1NoMips = 0x60;
constexpr uint32_t kVifFlushA = 0x1300'0000;

// The base pointer is in the units of the GS registers and the buffer width in steps of 64 pixels;
// width and height are plain pixels.
struct Block {
  int tbp;
  int bufferWidth;
  Psm psm;
  int width;
  int height;
  int bytesPerPixel;
  /// True colour names its format as the source's too; the 8-bit kinds leave it 0.
  Psm sourcePsm{};
};

/// A transfer block of the chain: the four set-up registers, then the data as one image.
void WriteBlock(PacketWriter& packet, const Block& block, const uint8_t* pixels) {
  // A block takes six quadwords before its data: this GIF tag, four registers and the image tag.
  // The chain size and the picture and palette addresses in Build count on that six.
  packet.OpenGif(GifTag::Writes(4))
      .Set(Reg::BitBltBuf,
           BitBltBuf{.spsm = block.sourcePsm, .dbp = block.tbp, .dbw = block.bufferWidth, .dpsm = block.psm})
      .Set(Reg::TrxReg, TrxReg{block.width, block.height})
      .Set(Reg::TrxPos, TrxPos{})
      .Set(Reg::TrxDir, TrxDir{TransferDirection::Upload})
      .CloseGif(false);
  const int quadwords = QwordCount(block.width, block.height, block.bytesPerPixel);
  packet.OpenGif(GifTag::Image(quadwords));
  const size_t bytes = size_t(block.width) * block.height * block.bytesPerPixel;
  for (int q = 0; q < quadwords; ++q) {
    Quadword quadword;
    const size_t at = size_t(q) * kQuadwordSize;
    // The last quadword may be partly filled, so the copy stops at the end of the pixels: 300
    // bytes take 19 quadwords, the last with 12 bytes.
    std::memcpy(quadword.word, pixels + at, std::min(kQuadwordSize, bytes - at));
    packet.Add(quadword);
  }
  packet.CloseGif(false);
}

}  // namespace

// The exponent of the smallest power of two that holds n: 200 gives 8, 256 also gives 8, and 1
// gives 0.
int Log2Ceil(int n) {
  int k = 0;
  while ((1 << k) < n) ++k;
  return k;
}

// In steps of 64 pixels, rounded up to a power of two: 100 pixels give 2 and 200 give 4.
int TexBufferWidth(int width) {
  if (width <= 64) return 1;
  if (width <= 128) return 2;
  if (width <= 256) return 4;
  if (width <= 512) return 8;
  return 16;
}

int QwordCount(int width, int height, int bytesPerPixel) {
  return static_cast<int>((int64_t{width} * height * bytesPerPixel + 15) / 16);
}

TexRes::TexRes(host::ByteView data, size_t* end, uint16_t mipBias, const ResMan* manager) {
  const ResMan* areas = manager ? manager : TheResMan();
  // A rejected image counts as reaching to the end of the data, so a caller stepping through
  // several images finds nothing more after it. Init lowers this once the size checks pass.
  if (end) *end = data.size();
  if (!areas) {
    host::Print("Error: texture made without a resource manager\n");
    return;
  }
  Init(data, end, mipBias, *areas);
}

TexRes::TexRes(std::string_view member, uint16_t mipBias) {
  // The loaded bytes may go when the constructor returns, because Build copies the converted
  // pixels into the chain.
  const std::optional<host::Bytes> bytes = FfLoad(member);
  if (bytes && TheResMan()) Init(*bytes, nullptr, mipBias, *TheResMan());
}

void TexRes::Init(host::ByteView data, size_t* end, uint16_t mipBias, const ResMan& manager) {
  mChain = {};
  mPicture = mPalette = mRegisters = {};
  host::ByteReader header(data);
  const int idLength = header.U8();
  const int mapType = header.U8();
  const int imageType = header.U8();
  header.Seek(12);
  const int width = header.U16();
  const int height = header.U16();
  const int bits = header.U8();
  const int descriptor = header.U8();
  if (!header.Ok()) {
    host::Print("bad tga\n");
    return;
  }

  Kind kind;
  size_t paletteBytes = 0;
  if ((bits == 24 || bits == 32) && (imageType & kRunLength)) {
    host::Print("bad tga: run-length images are not read\n");
    return;
  }
  if (bits == 24 || bits == 32) {
    kind = Kind::TrueColour;
    mDepth = bits / 8;
  } else if (bits == 8 && mapType * 256 + imageType == 0x0003) {
    kind = Kind::Grey;
    mDepth = 1;
  } else if (bits == 8 && mapType * 256 + imageType == 0x0101) {
    kind = Kind::ColourMapped;
    mDepth = 1;
    paletteBytes = kPaletteEntries * 3;
  } else {
    if (bits != 8) host::Print("bad tga\n");
    return;
  }
  // Set before the size checks, so a texture without a chain can still report a width and height.
  // HasChain tells whether it can be drawn.
  mWidth = width;
  mHeight = height;

  // A 64x64 colour-mapped image without an ID field has its pixels at 18 + 768 = 786 and ends at
  // 786 + 4096 = 4882.
  const size_t pixelStart = kHeader + idLength + paletteBytes;
  const size_t pixelEnd = pixelStart + size_t(width) * height * mDepth;
  if (width > kMaxSide || height > kMaxSide) {
    host::Printf("Error: a %dx%d texture does not fit the %dx%d texture area\n", width, height, kMaxSide, kMaxSide);
    return;
  }
  if (pixelEnd > data.size()) {
    host::Printf("Error: a %dx%d texture image is cut short\n", width, height);
    return;
  }
  if (end) {
    *end = pixelEnd;
    // The optional 26-byte footer holds its signature after two 4-byte offsets. It has to be
    // skipped, or the next frame of a MultiTex would be read from the footer instead of its
    // header.
    const size_t signature = pixelEnd + 8;
    if (signature + kFooterSignature.size() <= data.size() &&
        host::AsText(data.subspan(signature, kFooterSignature.size())) == kFooterSignature) {
      *end = std::min(pixelEnd + kFooterSize, data.size());
    }
  }
  Build(kind, data.subspan(pixelStart, pixelEnd - pixelStart), data.subspan(kHeader + idLength, paletteBytes), mipBias,
        descriptor, manager);
}

bool TexRes::Build(Kind kind, host::ByteView pixels, host::ByteView palette, uint16_t mipBias, int descriptor,
                   const ResMan& manager) {
  // The row flip below expects the bottom row first. The end offset is already set by now, so
  // later frames in the same data are still found.
  if (descriptor & kTopDown) return false;
  const int width = mWidth, height = mHeight, depth = mDepth;

  int levels = 0;
  // A bias of 0 means no mip levels. Otherwise they go on while both sides keep at least one
  // pixel: 32x8 gives 16x4, 8x2 and 4x1, so three.
  if (mipBias != 0) {
    while (levels < kMaxMipLevels && (width >> (levels + 1)) >= 1 && (height >> (levels + 1)) >= 1) ++levels;
  }

  // The converted level-0 image, top row first.
  host::Bytes image(size_t(width) * height * depth);
  const size_t rowBytes = size_t(width) * depth;
  const int yieldRows = kind == Kind::TrueColour ? 512 : 64;
  for (int y = 0; y < height; ++y) {
    // With at most 256 rows, true colour yields once, at row 0, and the 8-bit kinds up to four
    // times.
    if (y % yieldRows == 0) host::Yield();
    const uint8_t* in = pixels.data() + size_t(height - 1 - y) * rowBytes;
    uint8_t* out = image.data() + size_t(y) * rowBytes;
    if (kind == Kind::TrueColour) {
      for (int x = 0; x < width; ++x, in += depth, out += depth) {
        // TGA stores blue first and the GS wants red first. Alpha is halved because 0x80 is full
        // opacity on the GS: 255 becomes 127.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        if (depth == 4) out[3] = in[3] >> 1;
      }
    } else {
      for (int x = 0; x < width; ++x) out[x] = Swizzle(in[x]);
    }
  }

  std::array<uint8_t, kPaletteEntries * 4> clut{};
  if (kind == Kind::ColourMapped) {
    for (int i = 0; i < kPaletteEntries; ++i) {
      const uint8_t b = palette[3 * i], g = palette[3 * i + 1], r = palette[3 * i + 2];
      clut[4 * i] = r, clut[4 * i + 1] = g, clut[4 * i + 2] = b;
      // Pure black becomes transparent; any other colour, even (0, 0, 1), is opaque.
      clut[4 * i + 3] = (r | g | b) ? kOpaque8 : 0;
    }
  } else if (kind == Kind::Grey) {
    for (int i = 0; i < kPaletteEntries; ++i) {
      const uint8_t level = Swizzle(static_cast<uint8_t>(i));
      clut[4 * i] = clut[4 * i + 1] = clut[4 * i + 2] = level;
      clut[4 * i + 3] = level ? 0x80 : 0;
    }
  }

  // Where each level goes.
  const bool grey = kind == Kind::Grey;
  const Psm psm = kind == Kind::TrueColour ? (depth == 4 ? Psm::Ct32 : Psm::Ct24) : grey ? Psm::T8H : Psm::T8;
  const Psm sourcePsm = kind == Kind::TrueColour ? psm : Psm{};
  // Rounded up to an even number, as the 8-bit format needs: a 64-pixel width gives 1, which
  // becomes 2.
  const int mappedWidth = (TexBufferWidth(width) + 1) / 2 * 2;
  // Serves both the uploads and the registers that point at them, so the two can't disagree about
  // address or buffer width.
  const auto levelBlock = [&](int n) {
    const int w = width >> n, h = height >> n;
    if (n == 0) {
      const int bw = kind == Kind::TrueColour ? TexBufferWidth(width) : grey ? 4 : mappedWidth;
      return Block{grey ? manager.FontTBP() : manager.TexTBP(), bw, psm, w, h, depth, sourcePsm};
    }
    const int bw = kind == Kind::TrueColour ? TexBufferWidth(w) : grey ? 2 : std::max(2, mappedWidth >> n);
    return Block{grey ? manager.FontMipTBP(n) : manager.MipTBP(n), bw, psm, w, h, depth, sourcePsm};
  };

  // The 14 is three DMA tags, six quadwords of block set-up and five for the register packet; a
  // palette block adds six more and its 64 of data. A change to what is written below must be
  // counted here too, or the check at the end halts the program.
  int total = kind == Kind::TrueColour ? 14 + QwordCount(width, height, depth)
                                       : 20 + kPaletteQuadwords + QwordCount(width, height, 1);
  for (int n = 1; n <= levels; ++n) total += QwordCount(width >> n, height >> n, depth) + 6;
  if (levels > 0) total += 2;

  mChain = host::EeBuffer(size_t(total) * kQuadwordSize);
  if (!mChain) {
    host::Print("Error: no memory for a texture\n");
    return false;
  }
  const host::EeAddress start = mChain.Start();
  PacketWriter packet(QuadwordsAt(start, total));
  // Two ways in: a send from quadword 0 calls quadword 2, returns to the End tag at 1 and stops,
  // while a foreign chain calls quadword 2 directly and gets control back through the Ret tag.
  packet.Add(DmaTag{.id = DmaTagId::Call, .address = ToDmaAddress(start + 2 * kQuadwordSize)}.Encode());
  packet.Add(DmaTag{.id = DmaTagId::End}.Encode());
  packet.Add(DmaTag{.id = DmaTagId::Ret, .qwc = total - 3}.Encode(kVifFlushA, vif::Direct(total - 3)));

  if (kind != Kind::TrueColour) {
    const Block paletteBlock{grey ? manager.FontClutTBP() : manager.ClutTBP(), 1, Psm::Ct32, 16, 16, 4};
    const size_t at = packet.Size() + 6;
    WriteBlock(packet, paletteBlock, clut.data());
    mPalette = start + at * kQuadwordSize;
  }
  // Taken before the block is written, while the packet's size still marks where the block starts.
  mPicture = start + (packet.Size() + 6) * kQuadwordSize;
  WriteBlock(packet, levelBlock(0), image.data());

  MipTbp low, high;
  for (int n = 1; n <= levels; ++n) {
    const int step = 1 << n;
    const int w = width >> n, h = height >> n;
    host::Bytes level(size_t(w) * h * depth);
    // Point samples 2^n pixels apart; after each row the source skips 2^n - 1 more rows of level 0. Where the width
    // is no multiple of 2^n, a row thus starts short of level-0 row y * 2^n.
    size_t source = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x, source += step) {
        std::memcpy(&level[(size_t(y) * w + x) * depth], &image[source * depth], depth);
      }
      source += size_t(step - 1) * width;
    }
    const Block block = levelBlock(n);
    WriteBlock(packet, block, level.data());
    // One register holds three levels: level 5 goes to the second register, slot (5 - 1) % 3 = 1,
    // its middle entry.
    MipTbp& target = n <= 3 ? low : high;
    const int slot = (n - 1) % 3;
    (slot == 0 ? target.tbp1 : slot == 1 ? target.tbp2 : target.tbp3) = block.tbp;
    (slot == 0 ? target.tbw1 : slot == 1 ? target.tbw2 : target.tbw3) = block.bufferWidth;
  }

  const Block base = levelBlock(0);
  // The palette is reloaded when this register is written, so the palette block must come earlier
  // in the chain. 24-bit images have no alpha of their own, hence tcc is off for them.
  const Tex0 tex0{.tbp0 = base.tbp,
                  .tbw = base.bufferWidth,
                  .psm = psm,
                  .tw = Log2Ceil(width),
                  .th = Log2Ceil(height),
                  .tcc = depth != 3,
                  .cbp = kind == Kind::TrueColour ? 0
                         : grey                   ? manager.FontClutTBP()
                                                  : manager.ClutTBP(),
                  .cld = kind == Kind::TrueColour ? 0 : 1};
  const uint64_t clamp = uint64_t(width) << 14 | uint64_t(height) << 34;
  const uint64_t tex1 = uint64_t(levels) << 2 | uint64_t(mipBias) << 32 | 0x160;
  mRegisters = start + packet.Size() * kQuadwordSize;
  // The flush comes first because textures share the same video memory, and the texture cache may
  // still hold texels of the previous one.
  packet.OpenGif(GifTag::Writes(levels > 0 ? 6 : 4, true)).Set(Reg::TexFlush, 0);
  if (levels == 0) {
    packet.Set(Reg::Clamp_1, kind == Kind::ColourMapped ? 0 : clamp)
        .Set(Reg::Tex0_1, tex0)
        .Set(Reg::Tex1_1, kTex1NoMips);
  } else if (kind == Kind::TrueColour) {
    // TEX0_1 leads here and CLAMP_1 in the other two cases; Tag returns whichever stands in this
    // place, so the order is visible to callers.
    packet.Set(Reg::Tex0_1, tex0).Set(Reg::Tex1_1, tex1).Set(Reg::Clamp_1, 0);
  } else {
    packet.Set(Reg::Clamp_1, clamp).Set(Reg::Tex0_1, tex0).Set(Reg::Tex1_1, tex1);
  }
  if (levels > 0) packet.Set(Reg::MipTbp1_1, low).Set(Reg::MipTbp2_1, high);
  packet.CloseGif(true);
  if (packet.Size() != static_cast<size_t>(total)) host::Halt("A texture chain came out of its size");
  return true;
}

uint64_t TexRes::Tag() const {
  if (!mRegisters) return 0;
  // The entry after TEXFLUSH.
  return QuadwordsAt(mRegisters, 3)[2].Low();
}

uint32_t TexRes::CallAddr() const { return mChain ? DmaAddr(mChain.Start() + 2 * kQuadwordSize) : 0; }

int TexRes::Upload() {
  if (!mChain) return -1;
  GsSync();
  // The Ret tag carries VIF codes for chains sent through the VIF; with tag transfer off they stay
  // out of the GIF's data.
  SendChain(Channel::Gif, mChain.Start(), TagTransfer::Off);
  return 0;
}

MultiTex::MultiTex(host::ByteView data, int frames, uint16_t mipBias, const ResMan* manager)
    : mFrames(std::make_shared<std::vector<std::unique_ptr<TexRes>>>()) {
  size_t offset = 0;
  // At least one frame is made, whatever the count says, since Current needs one. Images that are
  // missing or rejected still take a frame, without a chain.
  for (int i = 0; i < std::max(frames, 1); ++i) {
    size_t end = 0;
    mFrames->push_back(std::make_unique<TexRes>(data.subspan(std::min(offset, data.size())), &end, mipBias, manager));
    offset += end;
  }
  WriteTags();
}

// The frames are shared, but the tags and the current frame are the copy's own, so two copies can
// show different frames at once.
MultiTex::MultiTex(const MultiTex& other)
    : MapRes(other), mFrames(other.mFrames), mCurrent(other.mCurrent), mStep(other.mStep), mShared(true) {
  WriteTags();
}

// The buffer is kept and rewritten in place, so a chain that already calls this address follows
// the frame change. The frame's upload returns to the second tag, which returns to the caller;
// this nests two calls, the depth that the DMA controller supports.
void MultiTex::WriteTags() {
  if (!mTags) mTags = host::EeBuffer(2 * kQuadwordSize);
  const auto tags = QuadwordsAt(mTags.Start(), 2);
  tags[0] = DmaTag{.id = DmaTagId::Call, .address = Current().CallAddr()}.Encode();
  tags[1] = DmaTag{.id = DmaTagId::Ret}.Encode();
}

uint32_t MultiTex::CallAddr() const { return DmaAddr(mTags.Start()); }

int MultiTex::SetFrame(int index, bool) {
  // Out-of-range indices stop at the ends: with four frames, 7 gives 3 and -1 gives 0.
  mCurrent = std::clamp(index, 0, NumFrames() - 1);
  WriteTags();
  return mCurrent;
}

int MultiTex::NextFrame() { return SetFrame((mCurrent + 1) % NumFrames()); }

int MultiTex::PrevFrame() { return SetFrame(mCurrent - 1 < 0 ? NumFrames() - 1 : mCurrent - 1); }

// The end frames are shown twice at a turn: three frames run 0, 1, 2, 2, 1, 0, 0, 1. A single
// frame stays at 0.
int MultiTex::PingPongFrame() {
  int next = mCurrent + mStep;
  if (next >= NumFrames()) {
    next = NumFrames() - 1;
    mStep = -1;
  } else if (next < 0) {
    next = 0;
    mStep = 1;
  }
  return SetFrame(next);
}

// The frame still belongs to the shared list; the pointer is valid while some MultiTex holds that
// list.
TexRes* MultiTex::GetFrame(int index) const {
  return index >= 0 && index < NumFrames() ? (*mFrames)[index].get() : nullptr;
}

}  // namespace kioska

/*
 * Keeps a texture's mip levels and palette in video memory and points the GS at them, for drawing
 * with or for drawing into. RestoreSurfaces builds the register words and a surface for each level
 * once the pixels are there, and marks everything changed; nothing is uploaded yet. Select later
 * uploads what is marked, brings back what video memory has dropped, and writes the registers.
 * Addresses may therefore move between two draws, and the stored register words are patched
 * whenever a level is touched. Small levels of 8-bit textures have no upload of their own but
 * share the block of the level before them.
 */
#include "vorn/render/backend/PsTex.h"

#include <algorithm>
#include <bit>

#include "vorn/core/Console.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/platform/gfx/VramMgr.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/Rle.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
using gfx::Reg;

/// The levels that the texture registers can address.
constexpr int kMaxLevels = 7;
constexpr int kMinSide = 8;
/// In blocks from the start of the block of the level before the first packed one.
constexpr int kPackedOffsets[] = {16, 20, 21, 22, 23, 24};
/// Only levels whose larger side is this or less are packed.
constexpr int kPackedSide = 32;
// A cube map's six faces lie in one image, three across and two down.
constexpr int kCubeAcross = 3, kCubeDown = 2;

constexpr uint64_t kTex1Init = 0x30, kTex1InitMask = 0x1F0;
constexpr uint32_t kBlankColour = 0xFF8080FF;  // red 255, green 128, blue 128, alpha 255
/// The 4-bit palette goes up as 8 x 2 entries, the 8-bit one as 16 x 16.
constexpr int kSmallPaletteWidth = 8, kSmallPaletteHeight = 2, kPaletteSide = 16;
/// Where the bits of each level's buffer width and address lie in MIPTBP1 and MIPTBP2.
constexpr int kLevelsPerMipTbp = 3;
constexpr int kMipWidthShift[kLevelsPerMipTbp] = {14, 34, 54};
constexpr int kMipAddressShift[kLevelsPerMipTbp] = {0, 20, 40};
constexpr uint64_t kAddressMask = 0x3FFF, kWidthMask = 0x3F;
/// Buffer widths count in units of this many pixels.
constexpr int kBufferWidthUnit = 64;
/// The texture registers hold sides up to 2 to this power.
constexpr int kMaxSideLog2 = 15;
// The bias field has twelve bits, so a negative value goes in as two's complement: -16 becomes
// 0xFF0.
constexpr int kMipMapKMask = 0xFFF;
constexpr uint32_t kColourMask = 0xFFFFFF;
constexpr int kAlphaShift = 24;

// Covers the address, width and format of FRAME and leaves the drawing mask in its upper half
// alone.
constexpr uint64_t kFrameMask = 0x3F3F01FF;
constexpr uint64_t kOffsetMask = 0xFFFF0000FFFF;
constexpr uint64_t kDepthWriteMask = 1ull << 32;
constexpr uint64_t kDepthTestAlways = 0x20000, kDepthTestMask = 0x60000;

// The size test comes first, so a negative number never reaches the unsigned cast.
bool PowerOfTwoAtLeast8(int n) { return n >= kMinSide && std::has_single_bit(static_cast<unsigned>(n)); }

// Rounds up to whole units, and to an even number for indexed formats, whose pages are 128 pixels
// wide. 100 pixels give 2 units; 64 pixels give 1 in 32-bit colour but 2 when indexed.
int BufferWidth(int width, ImageFormat format) {
  const int units = (width + kBufferWidthUnit - 1) / kBufferWidthUnit;
  const bool even =
      format == ImageFormat::Indexed4 || format == ImageFormat::Indexed8 || format == ImageFormat::Indexed8Rle;
  return even ? units + (units & 1) : units;
}

// The smallest power that covers `n`: 100 and 128 both give 7, and 1 or less gives 0. It stops at
// 15 even when `n` is larger.
int Log2Above(int n) {
  int t = 0;
  while ((1 << t) < n && t < kMaxSideLog2) ++t;
  return t;
}

uint64_t Bits(uint64_t value, int shift, uint64_t mask) { return (value & mask) << shift; }
// Clears the field before setting it, and masks the value so that a large one cannot spill into
// its neighbours.
uint64_t WithField(uint64_t word, uint64_t value, int shift, uint64_t mask) {
  return (word & ~(mask << shift)) | Bits(value, shift, mask);
}

/// The pixels in tightly packed rows, as an upload takes them.
host::Bytes PackedRows(const ImageDesc& image) {
  const int rowBits = ImageDesc::BitsPerPixel(image.format) * image.width;
  // Rounds a row up to whole bytes: five pixels of 4 bits are 20 bits, so 3 bytes.
  const int row = (rowBits + 7) / 8;
  host::Bytes bytes(static_cast<size_t>(row) * image.height);
  for (int y = 0; y < image.height; ++y) std::copy_n(image.Row(y), row, bytes.data() + static_cast<size_t>(y) * row);
  return bytes;
}

/// The level's pixels as they go up: run-length levels decoded, every pixel of them.
host::Bytes UploadPixels(const ImageDesc& image) {
  if (image.format != ImageFormat::Indexed8Rle) return PackedRows(image);
  // One byte a pixel once decoded; a negative side counts as zero and gives an empty buffer.
  host::Bytes pixels(static_cast<size_t>(std::max(image.width, 0)) * std::max(image.height, 0));
  RleReader reader(image);
  RleDecodeAll(reader, pixels.data());
  return pixels;
}

// Run-length levels are decoded before upload, so video memory holds them as plain 8-bit indices.
gfx::Psm StoragePsm(const ImageDesc& image) {
  return image.format == ImageFormat::Indexed8Rle ? gfx::Psm::T8
                                                  : static_cast<gfx::Psm>(ImageDesc::StorageFormat(image.format));
}

}  // namespace

void PsTex::Init() {
  SetCreateHook<Tex, PsTex>();
  Ps::Device().SetReg(Reg::Tex1_1, kTex1Init, kTex1InitMask);
}

PsTex::~PsTex() { ReleaseSurfaces(); }

// The canvases were made from the level images, so they go before the images do.
void PsTex::FreeMips() {
  ReleaseSurfaces();
  Tex::FreeMips();
}

// Can be called repeatedly: the palette pointer is cleared as it is freed and the surface list
// emptied. With no usable levels left, the texture has to pass through RestoreSurfaces again.
void PsTex::ReleaseSurfaces() {
  VramMgr& vram = Ps::Device().Vram();
  if (mPaletteEntry) vram.FreePalette(*std::exchange(mPaletteEntry, nullptr));
  for (Surface& surface : mSurfaces) {
    if (surface.block) vram.FreeBlock(*surface.block);
  }
  mSurfaces.clear();
  mUsableLevels = 0;
}

VramBlock* PsTex::Block(int level) const {
  return level >= 0 && level < std::ssize(mSurfaces) ? mSurfaces[level].block : nullptr;
}

// Blocks until the pending level reads are done, servicing the file reads meanwhile. Select,
// SetRenderTarget, LockImage and SetPinned call it before they look at surfaces.
void PsTex::WaitForLevels() {
  while (!PollMipReads()) AsyncService();
}

// Rescales alpha in place as a level arrives. It must happen once per read, as a second run would
// halve the values again.
void PsTex::OnMipRead(int level) {
  Tex::OnMipRead(level);
  ImageDesc* image = Mip(level);
  if (!image) return;
  // The hardware's full alpha is 128.
  const auto halve = [](uint32_t colour) {
    // Rounds up, so 255 becomes 128, 1 stays 1 and 0 stays 0.
    const uint32_t alpha = colour >> kAlphaShift;
    return (colour & kColourMask) | ((alpha + 1) >> 1) << kAlphaShift;
  };
  // Indexed images have their alpha in the palette, so the pixels stay as they are. Without a
  // palette, only 32-bit pixels are changed.
  if (image->palette) {
    for (int i = 0; i < image->palette->count; ++i) image->palette->colours[i] = halve(image->palette->colours[i]);
  } else if (image->format == ImageFormat::Rgba32) {
    for (int y = 0; y < image->height; ++y) {
      uint8_t* row = image->Row(y);
      for (int x = 0; x < image->width; ++x) row[4 * x + 3] = static_cast<uint8_t>((row[4 * x + 3] + 1) >> 1);
    }
  }
}

// Builds everything afresh from the level images, giving back the earlier video memory first.
// Without a top level the work is left to the base class.
void PsTex::RestoreSurfaces() {
  const ImageDesc* top = Mip(0);
  if (NumMips() == 0 || !top) return Tex::RestoreSurfaces();
  ReleaseSurfaces();
  if (top->palette) {
    // Makes the next Select send the palette even if its entry is still in video memory.
    mChangedMask |= kPaletteChanged;
    CopyPalette();
    EnsurePaletteEntry();
  }
  const int levels = std::min(NumMips(), kMaxLevels);
  mSurfaces.resize(levels);
  mStorageBpp = ImageDesc::BitsPerPixel(top->format);
  mStoragePsm = static_cast<int>(StoragePsm(*top));
  // Packing applies to 8-bit storage alone, the format for which the block offsets are used.
  mPackLevel = mStorageBpp == 8 ? FirstPackedLevel(levels) : kNoPackedLevel;

  // The addresses stay zero here and are filled in as the levels and the palette are touched. A
  // format without alpha leaves `tcc` off, so the GS takes alpha from the vertex colour.
  mTex0 = Pack(gfx::Tex0{.tbw = BufferWidth(top->width, top->format),
                         .psm = static_cast<gfx::Psm>(mStoragePsm),
                         .tw = Log2Above(top->width),
                         .th = Log2Above(top->height),
                         .tcc = top->format != ImageFormat::Rgb24,
                         .cld = 1});
  // Must come before NewSurfaces, which writes the levels' buffer widths into these words.
  mMipTbp1 = mMipTbp2 = 0;
  mUsableLevels = NewSurfaces(levels);
  // When the chain ends before the first packed level, nothing is left to pack.
  if (mPackLevel >= mUsableLevels) mPackLevel = kNoPackedLevel;
  // Only the levels before a gap are drawn.
  mTex1 = Pack(gfx::Tex1{.mxl = std::max(mUsableLevels - 1, 0),
                         .mmag = gfx::Filter::Linear,
                         .mmin = mUsableLevels > 1 ? gfx::Filter::LinearInNearestLevel : gfx::Filter::Linear,
                         .k = GetMipMapK() & kMipMapKMask});
  Tex::RestoreSurfaces();
}

// Begins at level 1 because packed levels live in the block of the level before them. For a 256 x
// 256 texture the sides run 128, 64, 32, so the answer is 3.
int PsTex::FirstPackedLevel(int levels) {
  for (int level = 1; level < levels; ++level) {
    const ImageDesc* image = Mip(level);
    if (image && std::max(image->width, image->height) <= kPackedSide) return level;
  }
  return kNoPackedLevel;
}

// Answers how many levels from the top have both an image and a block. With five levels and number
// 2 missing, the answer is 2, although levels 3 and 4 still get surfaces.
int PsTex::NewSurfaces(int levels) {
  VramMgr& vram = Ps::Device().Vram();
  int usable = 0;
  bool gap = false;
  for (int level = 0; level < levels; ++level) {
    ImageDesc* image = Mip(level);
    if (!image) {
      ConsolePrintf("ERROR - RestoreSurfaces(%s), mipmap %d has no bm!\n", Name().c_str(), level);
      gap = true;
      continue;
    }
    CheckLevel(level, *image);
    if (level > 0) {
      const uint64_t width = BufferWidth(image->width, image->format);
      MipTbp(level) = WithField(MipTbp(level), width, kMipWidthShift[MipTbpSlot(level)], kWidthMask);
    }
    // One bit a level; the upload waits until the texture is next selected.
    mChangedMask |= 1u << level;
    Surface& surface = mSurfaces[level];
    surface.canvas = ACanvas::Create(*image, false);
    surface.block = vram.NewEntry();
    if (surface.block) {
      vram.InitBlock(*surface.block, image->width, image->height, static_cast<gfx::Psm>(mStoragePsm),
                     VramBlock::Kind::Texture);
    }
    // A level without a block ends the usable chain just as a missing image does.
    gap = gap || !surface.block;
    if (!gap) usable = level + 1;
  }
  return usable;
}

// Levels 1 to 3 lie in the first word and 4 to 6 in the second. Level 0 must not be asked for,
// since its address belongs to TEX0.
uint64_t& PsTex::MipTbp(int level) { return level <= kLevelsPerMipTbp ? mMipTbp1 : mMipTbp2; }

// Levels 1 and 4 give 0, levels 3 and 6 give 2.
int PsTex::MipTbpSlot(int level) { return (level - 1) % kLevelsPerMipTbp; }

// Tests a level's sides, then its format and palette against the top level's. A level that fails
// is reported and blanked in place but keeps its surface, so the chain has no gap.
void PsTex::CheckLevel(int level, ImageDesc& image) {
  const ImageDesc& top = *Mip(0);
  const bool cube = GetFlags() & kCubeMap;
  // The sides are tested for one face: a 96 x 64 cube image has faces of 32 x 32 and passes,
  // though 96 is no power of two.
  const int faceWidth = image.width / (cube ? kCubeAcross : 1), faceHeight = image.height / (cube ? kCubeDown : 1);
  bool good = true;
  if (!PowerOfTwoAtLeast8(faceWidth) || !PowerOfTwoAtLeast8(faceHeight)) {
    const char* reason = image.width < kMinSide || image.height < kMinSide ? "less than 8" : "not power-of-2";
    DebugNotify(TheDebug, "bad: %s (mipmap %d) dimensions are %s (%d x %d)\n", Name().c_str(), level, reason,
                image.width, image.height);
    good = false;
  } else if (level > 0 && image.format != top.format) {
    DebugNotify(TheDebug, "%s (file: %s, mipmap %d) doesn't have same bitmap format as original\n", Name().c_str(),
                GetFile().c_str(), level);
    good = false;
  } else if (level > 0 && !CheckPalEqual(top.palette.get(), image.palette.get(), level)) {
    DebugNotify(TheDebug, "%s (file: %s, mipmap %d) doesn't have same pal as original\n", Name().c_str(),
                GetFile().c_str(), level);
    good = false;
  }
  // Run-length levels are not blanked, because their bytes are codes rather than plain pixels.
  if (good || image.format == ImageFormat::Indexed8Rle) return;
  if (image.palette) {
    image.palette->colours[0] = kBlankColour;
    image.palette->count = 1;
  }
  if (image.pixels) std::fill_n(image.pixels, image.size, 0);
}

// Two missing palettes count as equal, one missing palette does not. Otherwise the counts and then
// the colours must match, and the first difference ends the search; `level` serves the messages
// only.
bool PsTex::CheckPalEqual(const APalette* first, const APalette* other, int level) const {
  const char* name = Name().c_str();
  if (!first && !other) return true;
  if (!first) {
    ConsolePrintf("CheckPalEqual(%s): Mipmap 0 has NULL palette!\n", name);
    return false;
  }
  if (!other) {
    ConsolePrintf("CheckPalEqual(%s): mipmap %d has NULL palette!\n", name, level);
    return false;
  }
  if (first->count != other->count) {
    ConsolePrintf("CheckPalEqual(%s): Mipmap 0 pal is %d entries, mipmap %d is %d entries\n", name, first->count, level,
                  other->count);
    return false;
  }
  for (int i = 0; i < std::clamp(first->count, 0, APalette::kSize); ++i) {
    if (first->colours[i] != other->colours[i]) {
      ConsolePrintf("CheckPalEqual(%s): mipmap 0 and %d unequal starting at index: %d\n", name, level, i);
      return false;
    }
  }
  return true;
}

void PsTex::CopyPalette() {
  const ImageDesc* top = Mip(0);
  if (!top || !top->palette) return;
  const APalette& source = *top->palette;
  if (top->format == ImageFormat::Indexed4) {
    // Sixteen-colour palettes need no reordering.
    mInlinePalette.SetEntries(source.colours.data(), 0, std::clamp(source.count, 0, APalette::kSize));
    return;
  }
  // The hardware reads a 256-colour palette with the second and third eight of every 32 entries exchanged.
  constexpr int kGroup = 8;
  constexpr int kSwapped[] = {0, 2, 1, 3};
  // Copies eight colours at a time. Group 1, entries 8 to 15, comes from entries 16 to 23, and
  // group 2 from 8 to 15; group 5 takes 4 | 2 = 6. All 256 entries are copied whatever the
  // palette's count.
  for (int group = 0; group < APalette::kSize / kGroup; ++group) {
    const int from = (group & ~3) | kSwapped[group & 3];
    std::copy_n(&source.colours[from * kGroup], kGroup, &mInlinePalette.colours[group * kGroup]);
  }
}

void PsTex::EnsurePaletteEntry() {
  VramMgr& vram = Ps::Device().Vram();
  if (!mPaletteEntry) mPaletteEntry = &vram.NewPalEntry();
  vram.UnlockPalette(*mPaletteEntry);
}

// Needs a palette entry and a top level. Sends 8 x 2 colours for a 4-bit texture, otherwise 16 x
// 16, and answers the address they landed at.
int PsTex::UploadPalette() {
  const bool small = Mip(0)->format == ImageFormat::Indexed4;
  const int width = small ? kSmallPaletteWidth : kPaletteSide, height = small ? kSmallPaletteHeight : kPaletteSide;
  const host::ByteView colours{reinterpret_cast<const uint8_t*>(mInlinePalette.colours.data()),
                               static_cast<size_t>(width * height) * sizeof(uint32_t)};
  return Ps::Device().Vram().UploadPalette(*mPaletteEntry, colours, width, height, gfx::Psm::Ct32);
}

// Makes the texture the current one with the given texture function. On false no register has been
// written.
bool PsTex::Select(int function) {
  WaitForLevels();
  if (!CanBind()) return false;
  VramMgr& vram = Ps::Device().Vram();
  // Comes before the unpacking of `mTex0`, as it may change the palette address and the level
  // address stored there.
  UploadChanged();
  gfx::Tex0 tex0 = gfx::Unpack<gfx::Tex0>(mTex0);
  tex0.tfx = static_cast<gfx::TexFunction>(function & 3);
  if (mPaletteEntry) {
    int address = vram.TouchPalette(*mPaletteEntry);
    // Address 0 means that the palette is no longer in video memory, so it is sent again.
    if (address == 0) address = UploadPalette();
    tex0.cbp = address;
  }
  // Has to be stored before level 0 is touched. TouchLevel writes the level's address straight
  // into `mTex0`, and packing the local copy afterwards would put the old address back.
  mTex0 = Pack(tex0);
  TouchLevel(0, true);
  Ps& ps = Ps::Device();
  ps.SetReg(Reg::Tex0_1, mTex0);
  ps.SetReg(Reg::Tex1_1, mTex1);
  // Touching fills in the level addresses, so this precedes the writes of the MIPTBP registers.
  for (int level = 1; level < mUsableLevels; ++level) TouchLevel(level, true);
  if (mUsableLevels > 1) ps.SetReg(Reg::MipTbp1_1, mMipTbp1);
  // The second register matters from the fifth level on, as the first covers levels 1 to 3.
  if (mUsableLevels > 1 + kLevelsPerMipTbp) ps.SetReg(Reg::MipTbp2_1, mMipTbp2);
  return true;
}

// Sends again what is marked, even when an older copy is still in video memory, then clears the
// marks.
void PsTex::UploadChanged() {
  if (mChangedMask == 0) return;
  if (mChangedMask & kPaletteChanged) {
    if (mPaletteEntry) {
      mTex0 = WithField(mTex0, UploadPalette(), 37, kAddressMask);
    } else {
      ConsolePrintf("Palette upload flag set without a palette entry (palette at %p)\n",
                    static_cast<const void*>(&mInlinePalette));
    }
  } else if (mPaletteEntry) {
    const int address = Ps::Device().Vram().TouchPalette(*mPaletteEntry);
    mTex0 = WithField(mTex0, address ? address : UploadPalette(), 37, kAddressMask);
  }
  for (int level = 0; level < mUsableLevels; ++level) {
    // Passing false skips the look-up of the resident copy and so forces the upload.
    if (mChangedMask & (1u << level)) TouchLevel(level, false);
  }
  mChangedMask = 0;
}

// Answers the level's address and records it in the register words, or 0 for a level that cannot
// be drawn. With `touch` set, a resident level is merely marked as used and uploaded only if it
// has been dropped.
int PsTex::TouchLevel(int level, bool touch) {
  if (!CanBind() || level >= mUsableLevels) return 0;
  int address = 0;
  if (level >= mPackLevel) {
    // A packed level's address follows from the block before the packed ones. With packing from
    // level 3, level 4 lies at level 2's address plus 20. That block must be placed first, so
    // callers go through the levels in rising order.
    address = mSurfaces[mPackLevel - 1].block->UsableAddress() + kPackedOffsets[level - mPackLevel];
  } else {
    if (touch) address = Ps::Device().Vram().TouchBlock(*mSurfaces[level].block);
    if (address == 0) {
      address = UploadSurface(level);
      // The packed levels share this block, so they have to go up again whenever it does.
      if (level == mPackLevel - 1) UploadPackedLevels(level);
    }
  }
  SetLevelAddress(level, address);
  return address;
}

void PsTex::SetLevelAddress(int level, int address) {
  if (level == 0) {
    mTex0 = WithField(mTex0, address, 0, kAddressMask);
  } else {
    MipTbp(level) = WithField(MipTbp(level), address, kMipAddressShift[MipTbpSlot(level)], kAddressMask);
  }
}

int PsTex::UploadSurface(int level) {
  const ImageDesc& image = *Mip(level);
  const host::Bytes pixels = UploadPixels(image);
  return Ps::Device().Vram().UploadBlock(*mSurfaces[level].block, pixels, image.width, image.height, StoragePsm(image));
}

// `level` is the one that owns the block. Packing begins at level 1 or later and there are at most
// seven levels, so the six offsets are enough.
void PsTex::UploadPackedLevels(int level) {
  for (int packed = mPackLevel; packed < mUsableLevels; ++packed) {
    const ImageDesc& image = *Mip(packed);
    Ps::Device().Vram().UploadSubBlock(*mSurfaces[level].block, UploadPixels(image), image.width, image.height,
                                       StoragePsm(image), kPackedOffsets[packed - mPackLevel]);
  }
}

// Points the GS's drawing at level 0. The texture keeps its block, so what is drawn can be sampled
// later without a copy.
void PsTex::SetRenderTarget() {
  WaitForLevels();
  const ImageDesc* top = Mip(0);
  if (!top || mSurfaces.empty() || !mSurfaces[0].block) return;
  VramMgr& vram = Ps::Device().Vram();
  VramBlock*& block = mSurfaces[0].block;
  // FRAME addresses whole pages, so an ordinary block is exchanged once for a page-aligned one,
  // which later calls reuse.
  if (block->kind != VramBlock::Kind::PageAligned) {
    vram.FreeBlock(*block);
    block = vram.NewEntry();
    if (!block) return;
    vram.InitBlock(*block, top->width, top->height, static_cast<gfx::Psm>(mStoragePsm), VramBlock::Kind::PageAligned);
  }
  int address = vram.TouchBlock(*block);
  // No pixels are passed, as the block is about to be drawn into.
  if (address == 0) address = vram.UploadBlock(*block, {}, top->width, top->height, static_cast<gfx::Psm>(mStoragePsm));
  const auto tex0 = gfx::Unpack<gfx::Tex0>(mTex0);
  Ps& ps = Ps::Device();
  // A page is 32 blocks, hence the shift by five: block 320 is page 10.
  ps.SetReg(Reg::Frame_1, Pack(gfx::Frame{.fbp = address >> 5, .fbw = tex0.tbw, .psm = tex0.psm}), kFrameMask);
  // Moves the drawing offset so that the texture's middle falls on the window centre. For a width
  // of 256 the left edge is 128 pixels before it, counted in subpixels.
  ps.SetReg(Reg::XyOffset_1,
            Pack(gfx::XyOffset{(gfx::kWindowCentre - top->width / 2) * gfx::kSubpixels,
                               (gfx::kWindowCentre - top->height / 2) * gfx::kSubpixels}),
            kOffsetMask);
  // The target has no depth buffer of its own, so depth is neither written nor tested.
  ps.SetReg(Reg::Zbuf_1, kDepthWriteMask, kDepthWriteMask);
  ps.SetReg(Reg::Test_1, kDepthTestAlways, kDepthTestMask);
}

// Answers the level's canvas, or null when there is no such level. Only one lock is remembered at
// a time, so a second before UnlockImage replaces the first.
ACanvas* PsTex::LockImage(int level, Lock lock) {
  WaitForLevels();
  if (level < 0 || level >= std::ssize(mSurfaces) || !Mip(level)) return nullptr;
  // Reading back makes sense only while the level has an address; otherwise the image in main
  // memory stands as it is.
  if (lock == Lock::ReadBack && mSurfaces[level].block && mSurfaces[level].block->address != 0)
    VramMgr::ReadBack(*Mip(level), mSurfaces[level].block->UsableAddress());
  mLockedLevel = level;
  return mSurfaces[level].canvas.get();
}

void PsTex::UnlockImage() {
  // Marks the level changed even if the caller merely read it, so the next Select uploads it
  // again.
  if (NumMips() > 0 && Mip(mLockedLevel)) mChangedMask |= 1u << mLockedLevel;
}

// Replaces the top level's colours and does nothing for a texture without a palette. The reordered
// copy must be renewed as well, because UploadPalette sends that one.
void PsTex::SetPalette(const APalette* palette) {
  ImageDesc* top = Mip(0);
  if (!top || !top->palette || !palette) return;
  top->palette->SetEntries(palette->colours.data(), 0, std::clamp(palette->count, 0, APalette::kSize));
  CopyPalette();
  mChangedMask |= kPaletteChanged;
}

void PsTex::SetPinned(bool pinned) {
  WaitForLevels();
  // Pinning concerns the top level's block alone and is skipped when there is none.
  if (VramBlock* block = Block(0)) Ps::Device().Vram().SetPinned(*block, pinned);
}

}  // namespace Rnd

/*
 * Brings a texture's mip levels into memory, from one background read for each level file or as a
 * single zeroed level when no file is named. Starting the reads gives each requested level an
 * empty slot, and polling then fills the slots as blocks arrive, so the texture is complete only
 * after the polls have emptied the list of pending reads. An arriving level is decoded in place,
 * put into the expected colour order, given alpha from grey or from a colour key, and checked for
 * size. When all are in, level 0 overrides the recorded size and depth.
 */
#include "vorn/render/objects/material/Tex.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "vorn/core/Zone.h"
#include "vorn/platform/file/Async.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace Rnd {
namespace {

// Revision 1 stores the sides in 16 bits, 1 and 2 carry a bool that is no longer kept, and 4 adds
// the mip bias.
constexpr int kRevision = 4;

constexpr uint32_t kWhite32 = 0xFFFFFF;
constexpr uint32_t kWhite15 = 0x7FFF;
constexpr int kAlphaShift = 24;

constexpr struct {
  int flag;
  const char* label;
} kFlagLabels[] = {{Tex::kTransparentWhite, "TransparentWhite, "},
                   {Tex::kTransparentBlack, "TransparentBlack, "},
                   {Tex::kMipMaps, "MipMaps, "},
                   {Tex::kGreyscaleAlpha, "GreyscaleAlpha, "},
                   {Tex::kGreyscaleWhite, "GreyscaleWhite, "},
                   {Tex::kCubeMap, "CubeMap, "}};

/// Owns what `ZoneAlloc` gave, unless it lies in a zone, which takes it back by itself.
std::shared_ptr<uint8_t[]> OwnIfOnHeap(void* block) {
  if (ZoneFindByAddress(block) != kNoZone) return nullptr;
  return {static_cast<uint8_t*>(block), ZoneDeleter()};
}

// Only the entries in use. Without a palette the span is empty, so loops over it do nothing for
// direct-colour images.
std::span<uint32_t> EntriesOf(const ImageDesc& image) {
  return image.palette ? std::span(image.palette->colours).first(image.palette->count) : std::span<uint32_t>();
}

// For direct colours the key is the colour itself, whether or not a pixel has it, and white wins
// when both are asked for. For a palette it is the index of the first entry that matches either:
// black at 0 and white at 1 give 0.
std::optional<uint32_t> FindKey(const ImageDesc& image, bool white, bool black) {
  if (!white && !black) return std::nullopt;
  if (image.format == ImageFormat::Rgba16) return white ? kWhite15 : 0;
  if (image.format == ImageFormat::Rgba32) return white ? kWhite32 : 0;
  const std::span<uint32_t> entries = EntriesOf(image);
  for (uint32_t index = 0; index < entries.size(); ++index) {
    const uint32_t rgb = entries[index] & ~kAlphaMask32;
    if ((white && rgb == kWhite32) || (black && rgb == 0)) return index;
  }
  return std::nullopt;
}

}  // namespace

Tex::Tex(const ZuStr& name) : Object(name) {}

Tex::~Tex() {
  // The derived part is gone by now and its override can no longer run, so a derived class must
  // let go of its own resources in its own destructor.
  Tex::FreeMips();
  NotifyDeleted();
}

void Tex::Print(Debug& out) const {
  Object::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[Tex]\nwidth:" << mWidth << " height:" << mHeight << " bpp:" << mBpp << " mipMapK:" << mMipMapK;
  PrintPath(mFile, out << " file:");
  out << " flags:" << (mFlags == 0 ? "None" : "");
  for (const auto& [flag, label] : kFlagLabels) {
    if (mFlags & flag) out << label;
  }
  out << "\n";
}

void Tex::Save(Stream& out) const {
  SavePath(mFile, out << kRevision << mWidth << mHeight << mBpp);
  out << mFlags << mMipMapK;
}

void Tex::Load(Stream& in) {
  const auto revision = ReadUnsignedRevision(in, kRevision, kClassName);
  if (!revision) return;
  FreeMips();
  for (int* side : {&mWidth, &mHeight}) *side = *revision == 1 ? ReadValue<int16_t>(in) : ReadValue<int32_t>(in);
  LoadPath(mFile, in >> mBpp);
  in >> mFlags;
  // Read only to move the stream on to the next field.
  if (*revision == 1 || *revision == 2) ReadValue<bool>(in);
  if (*revision >= 4) in >> mMipMapK;
  LoadMips();
}

void Tex::Copy(const Object* source, int) {
  const auto& from = dynamic_cast<const Tex&>(*source);
  // The stored path is already resolved. The slash makes it count as absolute, so the mip folder
  // is not put in front again, and normalising takes the slash off. A source without a file gives
  // "/", which becomes empty.
  SetImage(from.mWidth, from.mHeight, from.mBpp, "/" + from.mFile, from.mMipMapK, from.mFlags);
  Reload();
}

void Tex::SetImage(int width, int height, int bpp, const ZuStr& name, int mipMapK, int flags) {
  mWidth = width;
  mHeight = height;
  mBpp = bpp;
  mMipMapK = mipMapK;
  mFlags = flags;
  (IsAbsolutePath(name) ? AssignFile : ResolveFile)(mFile, name);
  // Pending reads belong to the former file and would otherwise be adopted as levels of the new
  // one. Levels already in memory stay until `Reload`.
  CancelMipReads();
}

void Tex::Reload() {
  FreeMips();
  LoadMips();
}

void Tex::LoadMips() { mFile.Empty() ? MakeBlankLevel() : StartMipReads(); }

void Tex::FreeMips() {
  // The reads go first: one still pending would later write to a slot that is no longer there.
  CancelMipReads();
  mMips.clear();
}

void Tex::CancelMipReads() {
  for (const MipRead& read : std::exchange(mPendingReads, {})) AsyncCancel(read.id);
}

// `mMips` must be empty on entry, because a level's number is also its slot. `Load` and `Reload`
// free the levels first.
void Tex::StartMipReads() {
  mFailedLevelPath.Clear();
  for (int level = 0; level < (mFlags & kMipMaps ? kMaxTexLevels : 1); ++level) {
    const ZuStr path = TexLevelPath(mFile, level);
    // Level 0 is requested without a look at the disc, so its absence shows up when polling. Above
    // it the first gap ends the chain: with files for 0, 1 and 3, only 0 and 1 are read.
    if (level > 0 && !SysFile(path.c_str()).IsOpen()) break;
    mPendingReads.push_back({level, AsyncRead(path.c_str())});
    mMips.emplace_back();
  }
}

void Tex::MakeBlankLevel() {
  const bool cube = mFlags & kCubeMap;
  const ImageFormat format = ImageDesc::FormatOfBpp(mBpp);
  // Widened before multiplying, as three times an `int` may not fit in one. The byte total is
  // formed only once both factors are known to be at most `INT_MAX`, so it fits in 64 bits. A cube
  // map with faces of 64 x 64 becomes 192 x 128.
  const int64_t width = int64_t{mWidth} * (cube ? 3 : 1), height = int64_t{mHeight} * (cube ? 2 : 1);
  const int64_t rowBytes = format == ImageFormat::Indexed4 ? (width + 2) / 2 : width * ImageDesc::BytesPerPixel(format);
  const auto refuse = [&] { DebugNotify(TheDebug, "Texture %s cannot be %d x %d\n", Name().c_str(), mWidth, mHeight); };
  // A negative side, or pixels past what a level's byte count can say.
  if (width < 0 || height < 0 || width > INT_MAX || height > INT_MAX || rowBytes > INT_MAX ||
      rowBytes * height > INT_MAX)
    return refuse();
  ImageDesc image;
  image.InitEmpty(format, static_cast<int>(width), static_cast<int>(height));
  image.pixels = static_cast<uint8_t*>(ZoneAlloc(std::max(image.size, 1)));
  if (!image.pixels) return;
  std::fill_n(image.pixels, image.size, 0);
  image.storage = OwnIfOnHeap(image.pixels);
  if (image.IsIndexed()) image.palette = std::make_shared<APalette>();
  mMips.push_back(std::move(image));
  // No read is pending that would lead `PollMipReads` to do this.
  RestoreSurfaces();
}

bool Tex::PollMipReads() {
  if (Loaded()) return true;
  // A copy, since the loop erases from the list itself.
  for (const MipRead& read : std::vector(mPendingReads)) {
    void* block = nullptr;
    int size = 0;
    AsyncStatus status = AsyncGetResult(read.id, &block, &size);
    if (status == AsyncStatus::Pending) continue;
    // Taken off before the outcome is known, so a failed level is not polled again. A failure ends
    // the call with true, and later calls collect the levels still pending.
    std::erase_if(mPendingReads, [&](const MipRead& pending) { return pending.level == read.level; });
    if (status != AsyncStatus::Ok) {
      // A failed read never reaches `AdoptLevel`, which would have taken over the block.
      ZoneFreeAllocated(block);
    } else if (!AdoptLevel(read.level, block, size)) {
      status = AsyncStatus::ReadFailed;
    }
    if (status != AsyncStatus::Ok) {
      DebugNotify(TheDebug, "Texture %s mip %d: async read error %d\n", mFile.c_str(), read.level,
                  static_cast<int>(status));
      // A level file that the disc lacks is only noticed; one that is there but cannot be read or decoded is named.
      if (status != AsyncStatus::OpenFailed) mFailedLevelPath = TexLevelPath(mFile, read.level);
      return true;
    }
  }
  if (Loaded()) RestoreSurfaces();
  return Loaded();
}

void Tex::WaitMips() {
  while (!PollMipReads()) AsyncService();
}

bool Tex::AdoptLevel(int level, void* block, int size) {
  // Ownership is taken before decoding, so a heap block that cannot be decoded is released on
  // return. For a decoded one, the level's `storage` keeps alive the block that its pixels point
  // into.
  const std::shared_ptr<uint8_t[]> storage = OwnIfOnHeap(block);
  mMips[level] = ReadTexLevel({static_cast<uint8_t*>(block), static_cast<size_t>(size)});
  if (!mMips[level]) return false;
  mMips[level]->storage = storage;
  OnMipRead(level);
  return true;
}

void Tex::OnMipRead(int level) {
  ImageDesc* image = Mip(level);
  if (!image) return;
  if (!imagesRedFirst) image->SwapRedBlue();
  // With both grey flags set, `kGreyscaleAlpha` wins and the colours stay. This comes before the
  // colour key, which is therefore sought among the colours left here.
  if (mFlags & (kGreyscaleAlpha | kGreyscaleWhite)) GreyToAlpha(*image, !(mFlags & kGreyscaleAlpha));
  ApplyTransparency(*image, mFlags);
  CheckLevelSize(level, *image);
}

void Tex::CheckLevelSize(int level, const ImageDesc& image) const {
  // Both checks only report; the level is kept.
  if (PowerOfTwo(image.width) < 0 || PowerOfTwo(image.height) < 0) {
    DebugNotify(TheDebug, "%s (mipmap %d) is not power of 2 in width and height (%d x %d)\n", GetFile().c_str(), level,
                image.width, image.height);
  }
  // Each level halves the one before: level 2 of a 64 x 32 texture should be 16 x 8.
  if (level > 0 && (image.width != mWidth >> level || image.height != mHeight >> level)) {
    DebugNotify(TheDebug, "%s (mipmap %d) is not expected width/height (got %dx%d, expected %dx%d)\n",
                GetFile().c_str(), level, image.width, image.height, mWidth >> level, mHeight >> level);
  }
}

void Tex::RestoreSurfaces() {
  const ImageDesc* image = Mip(0);
  // Without level 0 the recorded size and depth stay.
  if (!image) return;
  // The size of a cube map stays that of a face, or each reload would multiply it.
  const bool cube = mFlags & kCubeMap;
  mWidth = image->width / (cube ? 3 : 1);
  mHeight = image->height / (cube ? 2 : 1);
  mBpp = ImageDesc::BitsPerPixel(image->format);
}

bool Tex::GetInfo(int& width, int& height, int& bpp, int& bytes) {
  const ACanvas* top = LockImage(0);
  if (!top || !top->Desc().pixels) return false;
  width = top->Desc().width;
  height = top->Desc().height;
  bpp = ImageDesc::BitsPerPixel(top->Desc().format);
  // Level 0 is let go here because the loop locks it again. The byte count covers used palette
  // entries only, so 16 of them add 64 bytes.
  UnlockImage();
  bytes = 0;
  for (int level = 0; level < NumMips(); ++level) {
    const ACanvas* canvas = LockImage(level, Lock::Read);
    if (canvas && canvas->Desc().pixels)
      bytes += canvas->Desc().size + static_cast<int>(EntriesOf(canvas->Desc()).size_bytes());
    UnlockImage();
  }
  return true;
}

ImageDesc* Tex::Mip(int level) { return level >= 0 && level < NumMips() && mMips[level] ? &*mMips[level] : nullptr; }

bool Tex::HasAlpha() {
  // Alpha is the top byte, so any entry below the mask has an alpha under 255. Direct-colour
  // images have no entries and give false, whatever their pixels hold.
  return Mip(0) && std::ranges::any_of(EntriesOf(*Mip(0)), [](uint32_t entry) { return entry < kAlphaMask32; });
}

void Tex::GreyToAlpha(ImageDesc& image, bool white) {
  // The shift moves the lowest byte into the alpha and pushes the old alpha out: 0x00808080
  // becomes 0x80808080, or 0x80FFFFFF with `white`.
  for (uint32_t& entry : EntriesOf(image)) entry = entry << kAlphaShift | (white ? kWhite32 : entry & ~kAlphaMask32);
}

void Tex::ApplyTransparency(ImageDesc& image, int flags) {
  // An image that is keyed already keeps its own key when the flags find none.
  if (const auto key = FindKey(image, flags & kTransparentWhite, flags & kTransparentBlack)) {
    image.keyed = true;
    image.key = *key;
  }
  if (!image.keyed) return;
  if (const auto canvas = ACanvas::Create(image, false)) canvas->ApplyColourKey(image.key);
}

int Tex::PowerOfTwo(int n) { return n < 1 || !std::has_single_bit(static_cast<unsigned>(n)) ? -1 : n > 1; }

}  // namespace Rnd

#include "vorn/render/image/AGifFile.h"

#include <algorithm>
#include <array>

namespace {

enum Introducer : uint8_t { kStrayBlock = 0x01, kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B, kPastTheEnd = 0x80 };
enum Label : uint8_t { kPlainText = 0x01, kGraphicControl = 0xF9, kComment = 0xFE, kApplication = 0xFF };

constexpr uint8_t kHasColourTable = 0x80;
constexpr uint8_t kInterlaced = 0x40;
constexpr uint8_t kTableSizeMask = 0x07;
constexpr uint8_t kHasTransparency = 0x01;
constexpr int kMillisecondsPerDelayUnit = 10;
constexpr int kMaxWidth = 4096;
constexpr size_t kApplicationBlock = 12;  // Its size byte, identifier and code.
constexpr size_t kPlainTextBlock = 13;    // Its size byte and twelve bytes of grid and colours.

/// The picture's rows in the order in which the file stores them.
std::vector<int> RowOrder(int height, bool interlaced) {
  struct Pass {
    int start, step;
  };
  std::vector<int> rows;
  for (const Pass pass : interlaced ? std::vector<Pass>{{0, 8}, {4, 8}, {2, 4}, {1, 2}} : std::vector<Pass>{{0, 1}})
    for (int y = pass.start; y < height; y += pass.step) rows.push_back(y);
  return rows;
}

/// Appends the strings of a code stream to `pixels` until the end code or `wanted` pixels. `next` gives the stream's
/// bytes one at a time and nothing where the stream stops. False for a bad or cut stream.
template <class NextByte>
bool Expand(NextByte&& next, int codeSize, size_t wanted, std::vector<uint8_t>& pixels) {
  constexpr int kMaxCodeBits = 12;
  // Every string in the table has been output before, so a place in the output describes it.
  struct Text {
    size_t start = 0, length = 0;
  };
  std::vector<Text> table(1 << kMaxCodeBits);
  const int clearCode = 1 << codeSize;
  const int endCode = clearCode + 1;
  int nextCode = endCode + 1;
  int codeBits = codeSize + 1;
  Text previous;
  uint32_t bits = 0;
  int bitCount = 0;

  while (pixels.size() < wanted) {
    while (bitCount < codeBits) {
      const std::optional<uint8_t> byte = next();
      if (!byte) return false;
      bits |= uint32_t{*byte} << bitCount;
      bitCount += 8;
    }
    const int code = static_cast<int>(bits & ((1u << codeBits) - 1));
    bits >>= codeBits;
    bitCount -= codeBits;

    if (code == endCode) break;
    if (code == clearCode) {
      nextCode = endCode + 1;
      codeBits = codeSize + 1;
      previous = {};
      continue;
    }
    if (previous.length > 0 && nextCode < std::ssize(table)) {
      table[nextCode++] = {previous.start, previous.length + 1};
      if (nextCode >= 1 << codeBits && codeBits < kMaxCodeBits) ++codeBits;
    }
    if (code >= nextCode) return false;

    previous = {pixels.size(), code < clearCode ? 1 : table[code].length};
    for (size_t i = 0; i < previous.length; ++i)
      pixels.push_back(code < clearCode ? static_cast<uint8_t>(code) : pixels[table[code].start + i]);
  }
  return true;
}

}  // namespace

ImageError AGifFile::ReadHeader() {
  const bool isGif = mIn.U8() == 'G' && mIn.U8() == 'I' && mIn.U8() == 'F';
  mIn.Skip(7);  // The version and the screen's size.
  const uint8_t flags = mIn.U8();
  mIn.Skip(2);  // The background colour and the aspect ratio.
  if (!isGif) return ImageError::BadImage;
  mTransparentIndex.reset();
  ReadColourTable(flags);
  return Truncated() ? ImageError::BadImage : ImageError::None;
}

ImageError AGifFile::ReadImage(ImageDesc& out, bool& done) {
  if (const ImageError error = FindImage(done); error != ImageError::None || done) return error;
  const int left = mIn.U16();
  const int top = mIn.U16();
  const int width = mIn.U16();
  const int height = mIn.U16();
  const uint8_t flags = mIn.U8();
  mRect = {left, top, left + width, top + height};
  ReadColourTable(flags);
  const int codeSize = mIn.U8();
  if (Truncated() || width > kMaxWidth) return ImageError::BadImage;

  ImageDesc image;
  if (const ImageError error = Allocate(image, ImageFormat::Indexed8, width, height, width); error != ImageError::None)
    return error;
  if (!DecodeLzw(codeSize, image, flags & kInterlaced)) return ImageError::BadImage;
  image.palette = std::make_shared<APalette>();
  image.palette->SetEntries(sColourTable.colours.data(), 0, sColourTable.count);
  image.keyed = mTransparentIndex.has_value();
  image.key = mTransparentIndex.value_or(0);
  out = std::move(image);
  return ImageError::None;
}

ImageError AGifFile::FindImage(bool& done) {
  done = false;
  while (!Truncated()) {
    if (mIn.AtEnd()) {
      done = true;
      return ImageError::None;
    }
    uint8_t introducer = mIn.U8();
    if (introducer == 0) introducer = mIn.U8();
    done = introducer == kTrailer || introducer >= kPastTheEnd;
    if (done || introducer == kImage) return ImageError::None;

    // Some writers leave a sub-block holding a single 1 in front of an extension.
    if (introducer == kStrayBlock && mIn.U8() == 1 && mIn.U8() == 0) introducer = mIn.U8();
    if (introducer != kExtension) break;
    ReadExtension();
  }
  return ImageError::BadImage;
}

void AGifFile::ReadExtension() {
  const uint8_t label = mIn.U8();
  if (label == kGraphicControl) {
    mIn.Skip(1);  // The block's size.
    const bool transparent = mIn.U8() & kHasTransparency;
    mDisplayTime += mIn.U16() * kMillisecondsPerDelayUnit;
    const uint8_t index = mIn.U8();
    mTransparentIndex = transparent ? std::optional(index) : std::nullopt;
    mIn.Skip(1);  // The terminator.
  } else if (label == kComment || label == kApplication || label == kPlainText) {
    // An application's and a plain text's fixed blocks are skipped whole, whatever size byte they carry.
    if (label == kApplication) mIn.Skip(kApplicationBlock);
    if (label == kPlainText) mIn.Skip(kPlainTextBlock);
    ReadSubBlocks();
  } else {
    mIn.Skip(mIn.U8());
  }
}

void AGifFile::ReadColourTable(uint8_t flags) {
  if (!(flags & kHasColourTable)) return;
  const int count = 2 << (flags & kTableSizeMask);
  std::array<uint8_t, 3 * APalette::kSize> rgb{};
  Read(rgb.data(), 3 * count);
  sColourTable.SetEntriesRGB(rgb.data(), 0, count);
}

std::vector<uint8_t> AGifFile::ReadSubBlocks() {
  std::vector<uint8_t> data;
  while (const size_t size = mIn.U8()) {
    const host::ByteView block = mIn.Take(size);
    data.insert(data.end(), block.begin(), block.end());
  }
  return data;
}

void AGifFile::SkipSubBlocks(size_t left) {
  // The file may end first: an image that is whole stands, and the end of the file follows it.
  do {
    mIn.Skip(std::min(left, mIn.Remaining()));
  } while (!mIn.AtEnd() && (left = mIn.U8()) > 0);
}

bool AGifFile::DecodeLzw(int codeSize, const ImageDesc& image, bool interlaced) {
  if (codeSize < 2 || codeSize > 8) return false;
  // The codes are decoded as the sub-blocks are read, so an image whose last rows or end code the file holds is
  // whole even when the file stops inside the sub-block after them.
  size_t left = 0;
  const auto next = [&]() -> std::optional<uint8_t> {
    if (left == 0) {
      if (mIn.AtEnd()) return std::nullopt;
      left = mIn.U8();
      if (left == 0) return std::nullopt;
    }
    if (mIn.AtEnd()) return std::nullopt;
    --left;
    return mIn.U8();
  };
  std::vector<uint8_t> pixels;
  if (!Expand(next, codeSize, image.size, pixels)) return false;
  // The rest of the image's sub-blocks is read, so that the next block starts at its introducer.
  SkipSubBlocks(left);
  // A row that the end code cuts short is not stored.
  if (image.width > 0) pixels.resize(pixels.size() / image.width * image.width);
  pixels.resize(image.size);
  const uint8_t* source = pixels.data();
  for (const int y : RowOrder(image.height, interlaced)) {
    std::copy_n(source, image.width, image.Row(y));
    source += image.width;
  }
  return true;
}

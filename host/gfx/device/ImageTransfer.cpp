/*
 * Converts between a byte stream and rows of pixels in video memory. Write and Read each loop over
 * runs, which NextRun limits to the current row and the bits at hand, and Advance moves on. Bits
 * that do not fill a pixel or a byte stay in mCarry between calls, so one object serves one
 * transfer in one direction.
 */
#include "host/gfx/device/ImageTransfer.h"

#include <cstring>

#include "host/gfx/device/Report.h"

namespace host::gfx {

ImageTransfer::ImageTransfer(const ImageArea& area) : mLayout(area.block, area.bufferWidth, area.psm) {
  constexpr unsigned kLimit = 4096;
  const auto inRange = [](unsigned value) { return value <= kLimit; };
  if (mLayout.Bits() == 0) {
    ReportOnce("unknown transfer format 0x%02X", static_cast<int>(area.psm));
  } else if (!std::ranges::all_of(std::array{area.x, area.y, area.width, area.height}, inRange)) {
    ReportOnce("an image transfer lies outside every buffer");
  } else {
    // Set only after both checks have passed. One row is the longest run, so mRun never needs to
    // grow later.
    mArea = area;
    mPages = mLayout.PagesTouched(area.x, area.y, area.x + area.width, area.y + area.height);
    mRun.resize(area.width);
  }
}

std::span<uint32_t> ImageTransfer::NextRun(int64_t bitCount) {
  if (mRow == mArea.height || bitCount <= 0) return {};
  // With 100 bits at hand and 24-bit pixels this gives 4, or fewer at the row's end. Less than one
  // pixel gives an empty run, which ends the callers' loops.
  return std::span(mRun).first(std::min<int64_t>(mArea.width - mColumn, bitCount / mLayout.Bits()));
}

void ImageTransfer::Advance(size_t pixels) {
  mColumn += static_cast<int>(pixels);
  if (mColumn < mArea.width) return;
  mColumn = 0;
  ++mRow;
}

void ImageTransfer::Write(VideoMemory& memory, ByteView bytes) {
  const int bits = mLayout.Bits();
  const uint8_t* next = bytes.data();
  const uint8_t* const end = next + bytes.size();
  for (std::span<uint32_t> run; !(run = NextRun(mCarryBits + 8 * (end - next))).empty(); Advance(run.size())) {
    if (bits == 32 && mCarryBits == 0) {
      std::memcpy(run.data(), next, run.size_bytes());
      next += run.size_bytes();
    } else {
      uint64_t carry = mCarry;
      int carryBits = mCarryBits;
      for (uint32_t& pixel : run) {
        // Bytes enter above the bits already carried, lowest first. At most 39 bits are ever held,
        // well within 64.
        for (; carryBits < bits; carryBits += 8) carry |= uint64_t{*next++} << carryBits;
        pixel = static_cast<uint32_t>(carry);
        carry >>= bits;
        carryBits -= bits;
      }
      mCarry = carry;
      mCarryBits = carryBits;
    }
    memory.WriteRun(mLayout, mArea.x + mColumn, mArea.y + mRow, run);
  }
  // Keeps the start of a cut pixel: 7 bytes of 24-bit pixels make two pixels and leave 8 bits. The
  // bound also stops bytes past the image's end from piling up.
  for (; next != end && mCarryBits < bits; mCarryBits += 8) mCarry |= uint64_t{*next++} << mCarryBits;
}

void ImageTransfer::Read(const VideoMemory& memory, ByteSpan bytes) {
  const int bits = mLayout.Bits();
  auto next = bytes.begin();
  const auto drain = [&](int leastBits) {
    for (; mCarryBits >= leastBits && next != bytes.end(); mCarryBits -= 8, mCarry >>= 8)
      *next++ = static_cast<uint8_t>(mCarry);
  };
  // Whole bytes left over from a call whose buffer filled up go out before any new pixel is read.
  drain(8);
  // Rounded up, so that the last pixel may be cut.
  for (std::span<uint32_t> run; !(run = NextRun(8 * (bytes.end() - next) - mCarryBits + bits - 1)).empty();
       Advance(run.size())) {
    // With room for 4 bytes and 24-bit pixels, two pixels are read; the second gives one byte now
    // and leaves 16 bits for the next call.
    memory.ReadRun(mLayout, mArea.x + mColumn, mArea.y + mRow, run);
    for (const uint32_t pixel : run) {
      mCarry |= uint64_t{pixel} << mCarryBits;
      mCarryBits += bits;
      drain(8);
    }
  }
  // An odd number of 4-bit pixels ends in half a byte.
  drain(1);
}

}  // namespace host::gfx

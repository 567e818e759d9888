/*
 * Turns the start of a stream file into a StreamHeader, and flags the blocks of each chunk so that
 * a voice runs on into the next chunk or ends with the last.
 */
#include "iop/717snd/disc/StreamPart.h"

#include "host/base/ByteReader.h"

namespace snd717 {

using namespace host::adpcm;

std::optional<StreamHeader> StreamHeader::Parse(ByteView bytes) {
  const std::string_view magic = host::ByteReader(bytes).FixedText(4);
  host::ByteReader in(bytes, magic == "VAGp" ? std::endian::big : std::endian::little);
  StreamHeader header;
  if (magic == "VAGp" || magic == "pGAV") {
    // Braced initialisers run in order, so the rate is the word after dataBytes, at 12 + 4 = 16.
    header = {.dataBytes = in.Seek(12).U32(), .rate = in.U32(), .channels = {{}}};
  } else if (magic == " KPV") {
    header = {.dataBytes = in.Seek(4).U32(), .rate = in.Seek(16).U32(), .interleave = in.Seek(12).U32()};
    // A count larger than the bytes can hold stops at the first failed read, and the check below
    // then rejects the header.
    for (uint32_t count = in.Seek(20).U32(); count > 0 && in.Ok(); --count) {
      header.channels.push_back({in.U8(), in.U8(), in.I16()});
    }
  }
  // A rate of 0 would divide by zero in the stream's times; a file without samples would never start, or would play
  // bytes that were never read.
  if (!in.Ok() || header.channels.empty() || header.rate == 0 || header.dataBytes == 0) return std::nullopt;
  return header;
}

void WriteLoopFlags(ByteSpan half, size_t bytes, bool isLast) {
  const auto flags = [half](size_t block) -> uint8_t& { return half[block * kBlockBytes + kFlagsByte]; };
  size_t blocks = bytes / kBlockBytes;
  if (!isLast) {
    flags(0) = kLoopStart | kRepeat;
    flags(1) = kRepeat;
    flags(blocks - 1) = kEnd | kRepeat;
    return;
  }
  // A lone block moves to place 1 behind a zeroed one, since blocks - 2 would wrap around.
  if (blocks == 1) {
    std::copy_n(half.begin(), kBlockBytes, half.begin() + kBlockBytes);
    std::fill_n(half.begin(), kBlockBytes, 0);
    blocks = 2;
  }
  flags(0) = kLoopStart;
  // With two blocks this replaces the flag just written to block 0.
  flags(blocks - 2) = kEnd;
  flags(blocks - 1) = kLoopStart | kRepeat | kEnd;
}

}  // namespace snd717

#pragma once

// The rings that a movie's bytes pass through on their way from its file: the read ring that file reads land in and
// the splitter empties, and the free pieces of whatever ring a packet is copied into next.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/base/Bytes.h"
#include "host/movie/Splitter.h"

namespace host::movie {

/// Free bytes of a ring: `first`, then what continues at the ring's start.
struct RingPieces {
  ByteSpan first, second;

  /// `size` bytes, at most the whole ring, from `offset` on.
  static RingPieces Of(ByteSpan ring, size_t offset, size_t size);

  size_t Size() const { return first.size() + second.size(); }
  /// Copies all of `source` in order across both pieces, or nothing when it does not fit. Returns the bytes copied.
  size_t CopyIn(const RingView& source) const;
};

/// The ring that the file's reads land in at its write position; the held bytes end there.
class ReadRing {
 public:
  static constexpr uint32_t kSize = 0x50000;

  void Reset() { mWrite = mCount = 0; }
  /// All the free bytes, wherever they lie.
  uint32_t Room() const { return kSize - mCount; }
  /// The free bytes from the write position up to the ring's end, where a read may land.
  ByteSpan BeginPut();
  /// At most the free bytes.
  void EndPut(uint32_t count);
  /// The held bytes, as the splitter reads them.
  RingView BeginGet() const;
  /// At most the held bytes.
  void EndGet(uint32_t count) { mCount -= std::min(count, mCount); }
  uint32_t Count() const { return mCount; }

 private:
  std::vector<uint8_t> mData = std::vector<uint8_t>(kSize);
  uint32_t mWrite = 0;
  uint32_t mCount = 0;
};

}  // namespace host::movie

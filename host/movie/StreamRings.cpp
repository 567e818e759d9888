/*
 * Does the wrap-around arithmetic for writing into rings and for viewing what the read ring holds.
 */
#include "host/movie/StreamRings.h"

#include <algorithm>

namespace host::movie {

RingPieces RingPieces::Of(ByteSpan ring, size_t offset, size_t size) {
  if (ring.empty()) return {};
  offset %= ring.size();
  size = std::min(size, ring.size());
  const size_t toEnd = ring.size() - offset;
  if (size <= toEnd) return {ring.subspan(offset, size), {}};
  // In a ring of 10, offset 7 and size 5 give 3 bytes up to the end and 2 from the start.
  return {ring.subspan(offset), ring.first(size - toEnd)};
}

size_t RingPieces::CopyIn(const RingView& source) const {
  // This test also lets the loop below end: while source bytes remain, the target has room.
  if (source.Size() > Size()) return 0;
  size_t done = 0;
  for (ByteView part : {source.first, source.second}) {
    while (!part.empty()) {
      const ByteSpan target = done < first.size() ? first.subspan(done) : second.subspan(done - first.size());
      const size_t piece = std::min(part.size(), target.size());
      std::copy_n(part.begin(), piece, target.begin());
      part = part.subspan(piece);
      done += piece;
    }
  }
  return done;
}

ByteSpan ReadRing::BeginPut() { return ByteSpan(mData).subspan(mWrite, std::min(Room(), kSize - mWrite)); }

void ReadRing::EndPut(uint32_t count) {
  count = std::min(count, Room());
  mCount += count;
  mWrite = (mWrite + count) % kSize;
}

// The start is counted back from the write position; adding kSize first keeps the unsigned
// difference from wrapping.
RingView ReadRing::BeginGet() const { return RingView::Of(mData, (mWrite + kSize - mCount) % kSize, mCount); }

}  // namespace host::movie

#pragma once

// What the movie players share of reading a stream file: where its path leads, and how a file of the disc is read
// through the drive's sector streaming. A file of any other device each player opens through its own file layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "host/disc/Drive.h"

namespace host::movie {

/// Where a movie path leads: a "cdrom0:" path becomes a disc path in upper case with back slashes and a version
/// (";1" unless it has one), a path of another device stays as it is, and a path without a device is a file of
/// "host0:".
struct StreamFileName {
  bool disc = false;
  std::string path;
};
StreamFileName MakeStreamFileName(std::string_view path);

/// Reads a file of the disc from its first sector on. The stream delivers whole sectors; reads of any length take
/// their bytes from them in order, and the part of a sector that one read leaves is kept for the next.
class DiscStreamReader {
 public:
  /// `stream` starts at the file's first sector.
  DiscStreamReader(uint32_t size, disc::Stream stream) : mStream(stream), mSize(size) {}

  /// The bytes delivered, never past the file's end; fewer than asked only there or when the drive fails.
  uint32_t Read(ByteSpan destination);
  uint32_t Size() const { return mSize; }

 private:
  disc::Stream mStream;
  uint32_t mSize;
  uint32_t mDelivered = 0;
  std::vector<uint8_t> mHeld = std::vector<uint8_t>(disc::kSectorSize);
  uint32_t mHeldPosition = disc::kSectorSize;  ///< kSectorSize: nothing held
};

}  // namespace host::movie

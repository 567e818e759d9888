#pragma once

// Where a movie's bytes come from: the stream file, read from the disc by streaming whole sectors or from any other
// device by plain reads, and the demultiplexer ring that the player's main loop fills and the splitter empties.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disc/Drive.h"
#include "host/movie/Splitter.h"

namespace kioska {

/// The name under which a movie path is opened: "cdrom0:" paths become disc paths in upper case with back
/// slashes and a version, a path without a device is a file of the development host.
struct StreamName {
  bool disc = false;
  std::string name;
};
StreamName MakeStreamName(std::string_view path);

class StrFile {
 public:
  static constexpr uint32_t kSectorSize = host::disc::kSectorSize;

  StrFile() = default;
  StrFile(const StrFile&) = delete;
  StrFile& operator=(const StrFile&) = delete;
  ~StrFile() { Close(); }

  /// False, with a message, when the file cannot be found or opened.
  bool Open(std::string_view path);
  /// Bytes delivered, never past the file's end.
  uint32_t Read(uint8_t* destination, uint32_t count);
  void Close();

  bool IsDisc() const { return mDisc; }
  uint32_t Size() const { return mSize; }

 private:
  uint32_t ReadDisc(uint8_t* destination, uint32_t count);

  std::vector<uint8_t> mBounce = std::vector<uint8_t>(kSectorSize);
  bool mDisc = false;
  bool mOpen = false;
  uint32_t mSize = 0;
  uint32_t mDelivered = 0;
  std::optional<host::disc::Stream> mStream;
  int mDescriptor = -1;
  uint32_t mBouncePosition = kSectorSize;  ///< kSectorSize: empty
};

/// A ring that reads land in at its write position; the held bytes start `count` bytes before it.
class DemuxRing {
 public:
  static constexpr uint32_t kSize = 327680;

  void Reset() { mWrite = mCount = 0; }
  /// Free bytes, and where they begin.
  uint32_t FreeSpace(uint8_t** writePointer);
  /// At most the free space.
  void Commit(uint32_t size);
  host::movie::RingView Data() const;
  /// At most the count.
  void Consume(uint32_t size);

  uint32_t Count() const { return mCount; }
  host::ByteView Whole() const { return mData; }

 private:
  std::vector<uint8_t> mData = std::vector<uint8_t>(kSize);
  uint32_t mWrite = 0;
  uint32_t mCount = 0;
};

/// Copies `source` in order across `first` and then `second`, and returns its size; copies nothing and returns 0 when
/// the two together are too small.
uint32_t CopyWrapped(host::ByteSpan first, host::ByteSpan second, const host::movie::RingView& source);

}  // namespace kioska

#pragma once

// Where a movie's bytes come from: the stream file, read from the disc by streaming whole sectors or from any other
// device by plain reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disc/Drive.h"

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

}  // namespace kioska

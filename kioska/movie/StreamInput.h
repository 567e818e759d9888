#pragma once

// Where a movie's bytes come from: the stream file, read from the disc by streaming whole sectors or from any other
// device by plain reads.

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/movie/StreamFile.h"

namespace kioska {

class StrFile {
 public:
  StrFile() = default;
  StrFile(const StrFile&) = delete;
  StrFile& operator=(const StrFile&) = delete;
  ~StrFile() { Close(); }

  /// False, with a message, when the file cannot be found or opened. The path leads where
  /// `host::movie::MakeStreamFileName` says.
  bool Open(std::string_view path);
  /// Bytes delivered, never past the file's end.
  uint32_t Read(uint8_t* destination, uint32_t count);
  void Close();

  bool IsDisc() const { return mDisc; }
  uint32_t Size() const { return mSize; }

 private:
  bool mDisc = false;
  bool mOpen = false;
  uint32_t mSize = 0;
  uint32_t mDelivered = 0;
  std::optional<host::movie::DiscStreamReader> mDiscReader;
  int mDescriptor = -1;
};

/// The player's calls: 1 when the file is open, else 0; the bytes delivered; 1.
int StrFileOpen(StrFile& file, std::string_view path);
uint32_t StrFileRead(StrFile& file, uint8_t* destination, uint32_t count);
int StrFileClose(StrFile& file);

}  // namespace kioska

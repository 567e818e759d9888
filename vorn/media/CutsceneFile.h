#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/movie/StreamFile.h"

/// Whether the file opens on the device that its name gives (see `host::movie::MakeStreamFileName`).
bool CutsceneFileExists(std::string_view name);

/// A cutscene's stream file, read from the disc in whole sectors or from the host.
class CutsceneFile {
 public:
  CutsceneFile() = default;
  CutsceneFile(const CutsceneFile&) = delete;
  CutsceneFile& operator=(const CutsceneFile&) = delete;
  ~CutsceneFile() { Close(); }

  /// False, with a message, when it cannot be found or opened.
  bool Open(std::string_view name);
  /// The bytes delivered, never past the file's end; 0 at its end or on an error.
  uint32_t Read(uint8_t* buffer, uint32_t count);
  void Close();

  uint32_t Size() const { return mSize; }

 private:
  uint32_t mSize = 0;
  uint32_t mDelivered = 0;
  std::optional<host::movie::DiscStreamReader> mDiscReader;
  int mFd = -1;
};

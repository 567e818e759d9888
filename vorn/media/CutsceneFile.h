#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/disc/Drive.h"

/// Where a cutscene's name leads: "cdrom0:" names a disc file, which is looked up in upper case with back slashes and
/// a version; any other device a file of that device; a name without a device a file of "host0:".
struct CutsceneName {
  bool onDisc = false;
  std::string path;
};
CutsceneName MakeCutsceneName(std::string_view name);

/// Whether the file opens on the device that its name gives.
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
  bool mOnDisc = false;
  uint32_t mSize = 0;
  uint32_t mDelivered = 0;
  std::optional<host::disc::Stream> mStream;
  int mFd = -1;
};

#include "vorn/media/CutsceneFile.h"

#include <cctype>

#include "vorn/core/Console.h"
#include "vorn/platform/file/SysFile.h"

namespace {

constexpr std::string_view kDiscDevice = "cdrom0";
constexpr std::string_view kHostDevice = "host0";

}  // namespace

CutsceneName MakeCutsceneName(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {false, std::string(kHostDevice) + ":" + std::string(name)};
  const std::string_view device = name.substr(0, colon);
  std::string path(name.substr(colon + 1));
  if (device != kDiscDevice) return {false, std::string(name)};
  for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (path.find(';') == std::string::npos) path += ";1";
  return {true, path};
}

bool CutsceneFileExists(std::string_view name) {
  const CutsceneName where = MakeCutsceneName(name);
  if (where.onDisc) return host::disc::Search(where.path).has_value();
  return SysFile(where.path.c_str()).IsOpen();
}

bool CutsceneFile::Open(std::string_view name) {
  Close();
  mDelivered = 0;
  const CutsceneName where = MakeCutsceneName(name);
  mOnDisc = where.onDisc;
  ConsolePrintf("file: %s\n", where.path.c_str());
  if (mOnDisc) {
    const std::optional<host::disc::Extent> extent = host::disc::Search(where.path);
    if (!extent) {
      ConsolePrintf("Cannot open '%s'(razCdSearchFile)\n", where.path.c_str());
      return false;
    }
    mSize = extent->size;
    mStream.emplace(extent->sector);
    return true;
  }
  mFd = SysOpen(where.path.c_str());
  if (mFd < 0) {
    ConsolePrintf("Cannot open '%s'(razOpen)\n", where.path.c_str());
    return false;
  }
  const int size = SysSeek(mFd, 0, SeekFrom::End);
  if (size < 0) {
    ConsolePrintf("razLseek() fails (%s): %d\n", where.path.c_str(), size);
    Close();
    return false;
  }
  if (SysSeek(mFd, 0, SeekFrom::Start) < 0) {
    ConsolePrintf("razLseek() fails (%s)\n", where.path.c_str());
    Close();
    return false;
  }
  mSize = static_cast<uint32_t>(size);
  return true;
}

uint32_t CutsceneFile::Read(uint8_t* buffer, uint32_t count) {
  count = std::min(count, mSize - mDelivered);
  if (count == 0) return 0;
  uint32_t read = 0;
  if (mStream) {
    // Whole sectors; the last one's bytes past the file's end are not counted.
    const uint32_t sectors = (count + host::disc::kSectorSize - 1) / host::disc::kSectorSize;
    read = std::min(mStream->Read({buffer, sectors * host::disc::kSectorSize}) * host::disc::kSectorSize, count);
  } else if (mFd >= 0) {
    read = static_cast<uint32_t>(std::max(SysRead(mFd, buffer, static_cast<int>(count)), 0));
  }
  mDelivered += read;
  return read;
}

void CutsceneFile::Close() {
  mStream.reset();
  if (mFd >= 0) SysClose(std::exchange(mFd, -1));
}

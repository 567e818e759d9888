/*
 * Reads a cutscene from the disc or from a host file behind one interface. The form of the name
 * picks the source: Open then sets either mDiscReader or mFd, and Read uses whichever is set. Both
 * sources share mSize and mDelivered, which bound what Read hands out.
 */
#include "vorn/media/CutsceneFile.h"

#include <algorithm>
#include <utility>

#include "host/disc/FileService.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/ServiceFile.h"

using host::movie::MakeStreamFileName;
using host::movie::StreamFileName;

bool CutsceneFileExists(std::string_view name) {
  const StreamFileName where = MakeStreamFileName(name);
  if (where.disc) return host::disc::Search(where.path).has_value();
  const int fd = SysServiceOpen(where.path, host::file::kRead);
  if (fd >= 0) host::file::Close(fd);
  return fd >= 0;
}

bool CutsceneFile::Open(std::string_view name) {
  // Lets one object be opened again without leaking the earlier descriptor.
  Close();
  mDelivered = 0;
  const StreamFileName where = MakeStreamFileName(name);
  ConsolePrintf("file: %s\n", where.path.c_str());
  if (where.disc) {
    const std::optional<host::disc::Extent> extent = host::disc::Search(where.path);
    if (!extent) {
      ConsolePrintf("Cannot open '%s'(razCdSearchFile)\n", where.path.c_str());
      return false;
    }
    mSize = extent->size;
    mDiscReader.emplace(extent->size, host::disc::Stream(extent->sector));
    return true;
  }
  // A host file is opened by the host's file service, as it is named, rather than looked for as a data file.
  mFd = SysServiceOpen(where.path, host::file::kRead);
  if (mFd < 0) {
    ConsolePrintf("Cannot open '%s'(razOpen)\n", where.path.c_str());
    return false;
  }
  // The offset of the file's end is its size; the second seek goes back so that reading starts at
  // byte 0.
  const int size = host::file::Seek(mFd, 0, host::file::Origin::End);
  if (size < 0) {
    ConsolePrintf("razLseek() fails (%s): %d\n", where.path.c_str(), size);
    Close();
    return false;
  }
  if (host::file::Seek(mFd, 0, host::file::Origin::Start) < 0) {
    ConsolePrintf("razLseek() fails (%s)\n", where.path.c_str());
    Close();
    return false;
  }
  mSize = static_cast<uint32_t>(size);
  return true;
}

uint32_t CutsceneFile::Read(uint8_t* buffer, uint32_t count) {
  // With 100000 bytes in the file and 65536 delivered, a request for 65536 is cut to 34464.
  count = std::min(count, mSize - mDelivered);
  if (count == 0) return 0;
  uint32_t read = 0;
  if (mDiscReader) {
    read = mDiscReader->Read({buffer, count});
  } else if (mFd >= 0) {
    // A failed read counts as 0 bytes; cast unclamped, a negative result would become a huge
    // count.
    read = static_cast<uint32_t>(std::max(SysServiceRead(mFd, {buffer, count}), 0));
  }
  mDelivered += read;
  return read;
}

void CutsceneFile::Close() {
  mDiscReader.reset();
  // The descriptor is set to -1 as it is closed, so closing twice does no harm.
  if (mFd >= 0) host::file::Close(std::exchange(mFd, -1));
}

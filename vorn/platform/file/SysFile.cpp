/*
 * Routes file calls by bits in the descriptor: SysOpen picks a source and sets the bit for an
 * archive entry or a file of the service, and the later calls test that bit, strip it and pass the
 * bare number on. A descriptor with neither bit means the console. The helpers for whole files and
 * sizes are built from the same open, seek, read and close. The trace is one shared object whose
 * own file is written through this layer too, so the order of steps around it matters.
 */
#include "vorn/platform/file/SysFile.h"

#include <algorithm>
#include <cstring>

#include "host/base/Format.h"
#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/kernel/Device.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/Gzip.h"
#include "vorn/platform/file/ServiceFile.h"

namespace {

// The access mode is a number in the low two bits, not a set of flags. Reading is 0, so the mode
// has to be compared after masking.
constexpr int kAccessMask = 3;
/// What the trace gives for every time.
constexpr double kUntimed = 0;

const std::string kDiscDevice = "cdrom0:";
const std::string kHostDevice = "host0:";

struct FileTrace {
  std::string name;
  int fd = -1;
};

FileTrace& TheTrace() { return host::Device<FileTrace>(); }

template <typename... Args>
void TraceLine(const char* format, Args... args) {
  if (TheTrace().fd >= 0) FileTraceWrite(host::Format(format, args...).c_str());
}

// The archive bit wins: a descriptor that has both bits counts as an archive entry.
bool IsServiceDescriptor(int fd) { return fd >= 0 && !IsArkDescriptor(fd) && (fd & kServiceDescriptor) != 0; }

/// Any other descriptor that is not a failure: 0 reads the console, and the rest write to it.
bool IsConsoleDescriptor(int fd) { return fd >= 0 && (fd & (kArkDescriptor | kServiceDescriptor)) == 0; }

int ServiceDescriptorOf(int fd) { return fd & ~kServiceDescriptor; }

// For example kOpenReplace is 0x601: access mode 1 leaves out kRead, and the rest gives kWrite,
// kCreate and kTruncate.
int ServiceFlags(int flags) {
  using namespace host::file;
  const int access = flags & kAccessMask;
  return (access != kOpenWrite ? kRead : 0) | (access != kOpenRead ? kWrite : 0) | (flags & kOpenAppend ? kAppend : 0) |
         (flags & kOpenCreate ? kCreate : 0) | (flags & kOpenTruncate ? kTruncate : 0);
}

bool IsWrite(int flags) { return (flags & (kAccessMask | kOpenAppend | kOpenCreate)) != 0; }

/// Running from the disc, scripts and packed files exist only inside the archives.
bool IsArchiveOnly(std::string_view name) {
  return ConfigBootMode() == BootMode::CdOnly && (name.ends_with(".py") || name.ends_with(".pyc") || IsGzipName(name));
}

int OpenService(const std::string& path, int flags) {
  const int result = SysServiceOpen(path, ServiceFlags(flags));
  // The bit is added to a success only, so a failure reaches the caller as the service's own
  // negative number.
  return result < 0 ? result : result | kServiceDescriptor;
}

/// What a name that is refused without being looked for gives.
constexpr int kRefused = -1;

/// `refused` tells a name that was not looked for at all.
int Open(const std::string& name, int flags, bool& refused) {
  refused = false;
  if (IsWrite(flags)) {
    refused = IsArchiveOnly(name);
    return refused ? kRefused : OpenService(kHostDevice + name, flags);
  }

  if (ConfigUseArkFiles()) {
    // A hit returns before the wait for the disc below, and so does a refusal.
    if (const int handle = ArkOpenEntry(name.c_str()); handle >= 0) return handle | kArkDescriptor;
    refused = IsArchiveOnly(name);
    if (refused) return kRefused;
  }
  SysWaitForDisc();
  if (ConfigBootMode() != BootMode::HostOnly) {
    const int fd = OpenService(kDiscDevice + MakeCdFileName(name), flags);
    // With CdOnly a miss on the disc is final. In the other mode that gets here it falls through
    // to the host.
    if (fd >= 0 || ConfigBootMode() == BootMode::CdOnly) return fd;
  }
  return OpenService(kHostDevice + name, flags);
}

}  // namespace

void SysWaitForDisc() {
  AsyncWaitForDrive(true);
  host::disc::WaitIdle();
}

int SysOpen(const char* name, int flags) {
  bool refused = false;
  const int fd = Open(name, flags, refused);
  // This compares text, because the trace's name is a std::string. FileTraceOpen sets that name
  // before it opens the file, and opens of the trace file are never logged.
  if (name == TheTrace().name) return fd;
  if (refused) {
    TraceLine("open(%s) at t:%f", name, kUntimed);
  } else {
    const char* kind = IsWrite(flags) ? " write" : IsArkDescriptor(fd) ? " ark" : "";
    TraceLine("open(%s) at t:%f%s%s fd $%x", name, kUntimed, fd < 0 ? " bad" : "", kind, fd);
  }
  return fd;
}

int SysRead(int fd, void* buffer, int length) {
  TraceLine("  read($%x,len:%d) at t:%f tdone: %f", fd, length, kUntimed, kUntimed);
  if (length < 0) return -1;
  if (IsArkDescriptor(fd)) return ArkRead(ArkHandleOf(fd), buffer, length);
  if (!IsServiceDescriptor(fd)) return IsConsoleDescriptor(fd) ? 0 : -1;  // Nobody types at the console.
  SysWaitForDisc();
  return SysServiceRead(ServiceDescriptorOf(fd), host::ByteSpan(static_cast<uint8_t*>(buffer), length));
}

int SysServiceOpen(const std::string& path, int flags) { return host::file::Open(path, flags); }

int SysServiceRead(int descriptor, host::ByteSpan buffer) { return host::file::Read(descriptor, buffer); }

// Unlike its neighbours this must not call TraceLine: the trace writes its lines through here, so
// tracing a write would recurse without end.
int SysWrite(int fd, const void* buffer, int length) {
  if (length < 0) return -1;
  if (IsServiceDescriptor(fd))
    return host::file::Write(ServiceDescriptorOf(fd), host::ByteView(static_cast<const uint8_t*>(buffer), length));
  if (!IsConsoleDescriptor(fd)) return -1;
  ConsoleStream().write(static_cast<const char*>(buffer), length);
  return length;
}

int SysSeek(int fd, int offset, SeekFrom whence) {
  TraceLine("  lseek($%x,off:%d,type:%d) at t:%f tdone: %f", fd, offset, static_cast<int>(whence), kUntimed, kUntimed);
  // The value is cast straight to the service's own enumeration below, so anything outside 0 to 2
  // is stopped here.
  if (whence < SeekFrom::Start || whence > SeekFrom::End) return -1;
  if (IsArkDescriptor(fd)) return ArkSeek(ArkHandleOf(fd), offset, whence);
  if (!IsServiceDescriptor(fd)) return -1;
  SysWaitForDisc();
  return host::file::Seek(ServiceDescriptorOf(fd), offset, static_cast<host::file::Origin>(whence));
}

int SysClose(int fd) {
  TraceLine("close($%x) at t:%f", fd, kUntimed);
  if (IsArkDescriptor(fd)) return ArkCloseEntry(ArkHandleOf(fd));
  return IsServiceDescriptor(fd) ? host::file::Close(ServiceDescriptorOf(fd)) : -1;
}

bool SysIsatty(int fd) { return IsConsoleDescriptor(fd); }

SysSizes SysMeasure(int fd, const char* name) {
  // An archive entry's sizes come from its record, so its position does not move. Other files are
  // measured by seeking, which leaves them rewound.
  if (const ArkOpenFile* entry = IsArkDescriptor(fd) ? ArkFindEntry(ArkHandleOf(fd)) : nullptr)
    return {entry->length, std::max(entry->length, entry->unpackedLength)};
  // Seeking to the end returns the length. A failed seek is negative and counts as length 0.
  const int length = std::max(SysSeek(fd, 0, SeekFrom::End), 0);
  SysSeek(fd, 0, SeekFrom::Start);
  // A gzip file of 1000 bytes that unpacks to 4000 gives {1000, 4000}. If it unpacked to 900 it
  // would give {1000, 1000}, so the buffer can always take the stored bytes.
  return {length, IsGzipName(name) ? std::max(length, GzipUnpackedSize(fd)) : length};
}

int SysFileSize(const char* name) {
  const SysFile file(name);
  return file.IsOpen() ? SysMeasure(file.Descriptor(), name).needed : 0;
}

int SysFileLength(const char* name) {
  const SysFile file(name);
  return file.IsOpen() ? SysMeasure(file.Descriptor(), name).stored : 0;
}

std::optional<std::vector<uint8_t>> SysLoadFile(const char* name) {
  const SysFile file(name);
  if (!file.IsOpen()) return std::nullopt;
  const int length = SysMeasure(file.Descriptor(), name).stored;
  std::vector<uint8_t> contents(length);
  // An empty file skips the read, since an archive entry answers -1 at its end and would look like
  // a failure. The result is then an empty vector, not nothing.
  if (length > 0 && SysRead(file.Descriptor(), contents.data(), length) != length) return std::nullopt;
  return contents;
}

bool SysSaveFile(const char* name, const void* data, size_t length) {
  const int fd = SysOpen(name, kOpenReplace);
  if (fd < 0) return false;
  const bool written = SysWrite(fd, data, static_cast<int>(length)) == static_cast<int>(length);
  // SysClose stands first so that it runs even after a short write. A failed close also makes the
  // save fail.
  return SysClose(fd) >= 0 && written;
}

std::string MakeCdFileName(std::string_view name) {
  std::string path(ZuStr(name).Upper().View());
  std::ranges::replace(path, '/', '\\');
  // An empty name gets no backslash and gives just ";1".
  return (name.empty() ? "" : "\\") + path + ";1";
}

bool FileTraceOpen(const char* name) {
  // Closing first keeps the descriptor of an earlier trace from being lost when it is overwritten.
  FileTraceClose();
  TheTrace().name = name;
  TheTrace().fd = SysOpen(name, kOpenReplace);
  return TheTrace().fd >= 0;
}

void FileTraceClose() {
  // The descriptor is cleared before SysClose runs, so the close is not logged into the very file
  // that is being closed.
  if (const int fd = std::exchange(TheTrace().fd, -1); fd >= 0) SysClose(fd);
}

void FileTraceWrite(const char* line) {
  const std::string text = line + std::string("\n");
  SysWrite(TheTrace().fd, text.data(), static_cast<int>(text.size()));
}

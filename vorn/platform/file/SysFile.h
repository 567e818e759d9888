#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The file layer: one integer descriptor for archive entries, files of the disc or the host, and the console.
// A name is looked for in the open archives, then on the disc, then on the host; writes always go to the host.
// Failures are negative results. Main thread only.

/// Flags of `SysOpen`: one access mode, combined with any of the others.
inline constexpr int kOpenRead = 0;
inline constexpr int kOpenWrite = 1;
inline constexpr int kOpenReadWrite = 2;
inline constexpr int kOpenAppend = 0x008;
inline constexpr int kOpenCreate = 0x200;
inline constexpr int kOpenTruncate = 0x400;
/// Writes a file afresh, whether it exists or not.
inline constexpr int kOpenReplace = kOpenWrite | kOpenCreate | kOpenTruncate;

enum class SeekFrom { Start = 0, Current = 1, End = 2 };

/// Set in the descriptor of an archive entry, whose other bits are the entry's handle.
inline constexpr int kArkDescriptor = 0x4000;
/// Set in the descriptor of a file of the file service, whose other bits are that service's descriptor.
inline constexpr int kServiceDescriptor = 0x2000;

inline bool IsArkDescriptor(int fd) { return fd >= 0 && (fd & kArkDescriptor) != 0; }
inline int ArkHandleOf(int fd) { return fd & ~kArkDescriptor; }

/// Reads come from the archives, then the disc (and in `BootMode::CdHost` the host's folder); writes go to the host's
/// folder. A name is taken as a path there, whatever it begins with.
int SysOpen(const char* name, int flags = kOpenRead);
/// The bytes read. At its end an archive entry answers -1 and any other file 0.
int SysRead(int fd, void* buffer, int length);
int SysWrite(int fd, const void* buffer, int length);
/// The new position.
int SysSeek(int fd, int offset, SeekFrom whence);
int SysClose(int fd);
bool SysIsatty(int fd);

struct SysSizes {
  int stored;
  int needed;  ///< For a gzip file the larger of its two sizes.
};
/// The sizes of a file that has just been opened under `name`.
SysSizes SysMeasure(int fd, const char* name);

/// The buffer that loading the whole file needs (for a gzip file the larger of its two sizes), or 0 if it is missing.
int SysFileSize(const char* name);
/// The stored length, or 0 if the file is missing.
int SysFileLength(const char* name);

/// The stored bytes of a whole file; nothing when it is missing or cannot be read.
std::optional<std::vector<uint8_t>> SysLoadFile(const char* name);
/// Writes a whole file on the host; false when any of it could not be written.
bool SysSaveFile(const char* name, const void* data, size_t length);

/// The disc's form of a name: "ark/root.ark" gives "\ARK\ROOT.ARK;1".
std::string MakeCdFileName(std::string_view name);

/// Waits until neither the asynchronous reader nor anyone else has a command in the drive.
void SysWaitForDisc();

/// Owns a descriptor and closes it.
class SysFile {
 public:
  explicit SysFile(const char* name, int flags = kOpenRead) : mFd(SysOpen(name, flags)) {}
  ~SysFile() { Close(); }
  SysFile(const SysFile&) = delete;
  SysFile& operator=(const SysFile&) = delete;

  /// False when what was written could not be kept.
  bool Close() { return IsOpen() && SysClose(std::exchange(mFd, -1)) >= 0; }

  bool IsOpen() const { return mFd >= 0; }
  int Descriptor() const { return mFd; }

 private:
  int mFd;
};

/// A debugging aid: between these two calls every open, read, seek and close is logged to the named host file.
bool FileTraceOpen(const char* name);
void FileTraceClose();
void FileTraceWrite(const char* line);

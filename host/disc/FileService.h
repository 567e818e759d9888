#pragma once

// Files by name, for both processors: "cdrom0:" is the disc, "host0:" the folder "host" of the data folder, and "mc0:"
// and "mc1:" the memory cards. No name leads out of its device. Calls wait, and return a negative Error on failure.

#include <optional>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/base/FileImage.h"

namespace host::file {

enum OpenFlag : int { kRead = 0x1, kWrite = 0x2, kAppend = 0x100, kCreate = 0x200, kTruncate = 0x400 };
using Origin = SeekOrigin;

enum Error : int {
  kNoEntry = -2,
  kIoError = -5,
  kBadDescriptor = -9,
  kDenied = -13,
  kExists = -17,
  kNoDevice = -19,
  kInvalid = -22,
  kTooManyOpen = -24,
  kFull = -28,
};

/// A small descriptor.
int Open(std::string_view path, int flags = kRead);
/// The number of bytes read or written.
int Read(int descriptor, ByteSpan buffer);
int Write(int descriptor, ByteView bytes);
/// The new position.
int Seek(int descriptor, int offset, Origin origin);
/// What was written replaces the old file now, in one step.
int Close(int descriptor);

int MakeDirectory(std::string_view path);
int Remove(std::string_view path);

/// A whole file at once.
std::optional<Bytes> Load(std::string_view path);
int Save(std::string_view path, ByteView contents);

/// The console has no hard disk. Shutting a device down succeeds; formatting and mounting give kNoDevice.
int DeviceControl(std::string_view device, int command);
int FormatDevice(std::string_view device, std::string_view blockDevice, int zoneSize);
int Mount(std::string_view device, std::string_view blockDevice);

}  // namespace host::file

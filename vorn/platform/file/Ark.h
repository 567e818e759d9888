#pragma once

#include <cstdint>

#include "vorn/platform/file/SysFile.h"

// The open archives and their open entries. A name is sought in one archive only: the most recently opened whose
// root begins the name's folder. Main thread only.

class OpenArkObject;

/// False, with nothing left open, when the file is missing or no sound archive.
bool ArkfileOpen(const char* path);
/// True when the archive was closed. While it has open entries, each call closes one of those instead.
bool ArkfileClose(const char* path);
/// The open archive of that path, or null.
const OpenArkObject* ArkfileFind(const char* path);

/// Where a logical block is stored in the archive's file, in blocks.
int ArkfileLogicalToPhysicalSector(int arkId, int block);
/// The disc sector at which the archive's file begins.
int ArkfileGetBaseSector(int arkId);

/// A new handle, or -1. Case and the kind of slash do not matter; a name that starts with '.' is fatal.
int ArkOpenEntry(const char* name);
/// The bytes read, or -1 when nothing is left, the handle is unknown or the disc fails.
int ArkRead(int handle, void* buffer, int length);
/// The new offset, which may lie past the end but not before the start; -1 for an unknown handle.
int ArkSeek(int handle, int offset, SeekFrom whence);
int ArkCloseEntry(int handle);

struct ArkOpenFile {
  int handle;
  int arkId;
  std::string name;
  int64_t start;  ///< The logical position of the entry's first byte in its archive.
  int length;
  int unpackedLength;
  int offset;

  int64_t Position() const { return start + offset; }
};

/// The open entry, or null. The pointer lasts until the entry is closed.
const ArkOpenFile* ArkFindEntry(int handle);

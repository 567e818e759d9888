#pragma once

// The file service's own open and read, for the file layer and the archives. A disc access that fails while the tray
// is open waits until the disc is back and is tried again: an open tray is the player's doing, and the disc still
// holds the file.

#include <string>

#include "host/base/Bytes.h"

/// With the file service's flags; a descriptor, or a negative error.
int SysServiceOpen(const std::string& path, int flags);
/// The bytes read, or a negative error.
int SysServiceRead(int descriptor, host::ByteSpan buffer);

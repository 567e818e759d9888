#pragma once

// The file service's own open and read, for the file layer and the archives. A failure, an open tray's among them,
// is passed through as it is: only the disc reader's own block reads wait for the drive to be ready again.

#include <string>

#include "host/base/Bytes.h"

/// With the file service's flags; a descriptor, or a negative error.
int SysServiceOpen(const std::string& path, int flags);
/// The bytes read, or a negative error.
int SysServiceRead(int descriptor, host::ByteSpan buffer);

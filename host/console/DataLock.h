#pragma once

#include <string>

namespace host {

/// Keeps a data folder, and so its memory cards, to one console at a time. The lock is the system's, held on the
/// folder by an open descriptor: a console that ends, however it ends, frees it, and nothing is left behind to clear.

/// Takes the lock of `folder` and returns its descriptor. The descriptor stays open across load-and-execute, so that
/// the next program keeps the lock: handed on as `inherited`, a descriptor that holds the lock of this folder is kept
/// as it is. Throws std::runtime_error, naming the folder, when another console holds it.
int LockDataFolder(const std::string& folder, int inherited);

}  // namespace host

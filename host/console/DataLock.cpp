#include "host/console/DataLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace host {
namespace {

bool SameFile(int descriptor, const std::string& path) {
  struct stat open = {};
  struct stat named = {};
  return fstat(descriptor, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

int LockDataFolder(const std::string& folder, int inherited) {
  // Locking again through the descriptor that holds the lock succeeds; through any other it would wait for itself.
  if (inherited >= 0 && SameFile(inherited, folder) && flock(inherited, LOCK_EX | LOCK_NB) == 0) return inherited;
  // Without close-on-exec: the lock goes with the process image that replaces this one.
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) throw std::runtime_error(folder + ": cannot open the data folder: " + std::strerror(errno));
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
  const int error = errno;
  close(descriptor);
  if (error == EWOULDBLOCK) {
    throw std::runtime_error(folder +
                             ": another console is using this data folder and its memory cards; give each console "
                             "a --data folder of its own");
  }
  throw std::runtime_error(folder + ": cannot lock the data folder: " + std::strerror(error));
}

}  // namespace host

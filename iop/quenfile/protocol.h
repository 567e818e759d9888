#pragma once

// What the main processor can ask of quenfile, the disc file server module, through its one service. Words are
// little-endian.

#include <cstddef>
#include <cstdint>

namespace quenfile {

inline constexpr uint32_t QUENFILE_RPC = 0x200;

enum Function : uint32_t {
  /// Request: the disc mode (non-zero CD, 0 DVD), or nothing to keep the last one. Reply: the file table; nothing
  /// when the disc is of another kind.
  CDVD_iopinit = 0,
  /// Request: start sector and count. Reply: count sectors; nothing for a count above kMaxReadSectors, before the
  /// table was made, or from the end of the files on.
  CDVD_iopread = 1,
  /// Request: byte 0 turns read-ahead on (non-zero) or off, byte 1 the cache.
  CDVD_iopoptions = 2,
};

inline constexpr size_t kSectorSize = 2048;
inline constexpr uint32_t kMaxReadSectors = 16;

/// Every file below this folder of the disc, at any depth, is listed.
inline constexpr const char* kListedFolder = "BROVIK03";

/// The file table: entries sorted by path, each a zero-terminated path ("/BROVIK03/SUB/FILE.DAT", without the
/// version), its start sector and its size in bytes; zeros after the last.
inline constexpr size_t kEntrySize = 76;
inline constexpr size_t kPathSize = 68;
inline constexpr size_t kEntrySector = 68;
inline constexpr size_t kEntryBytes = 72;
inline constexpr size_t kMaxEntries = 433;
inline constexpr size_t kTableSize = 32960;

}  // namespace quenfile

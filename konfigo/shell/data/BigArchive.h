#pragma once

// The data archive "dat.big": members found by the hash of their name in a sorted directory, and read in whole
// 2048-byte sectors. The last sector's words 509 to 511 give the directory's sectors, its first sector and the number
// of entries; an entry is the size (shifted left by one, bit 0 a collision flag), the hash and the first sector.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "host/memory/Memory.h"

namespace konfigo {

inline constexpr size_t kBigSector = 2048;
inline constexpr size_t kBigEntryBytes = 12;
inline constexpr size_t kBigDirectoryLimit = 16384;
inline constexpr uint32_t kBigSectorMask = 0x7FFFF;

/// "/" becomes "\" and letters upper case.
std::string BigNormaliseName(std::string_view name);
/// The hash of a name as it stands; 0xDEADBEEF for the empty name.
uint32_t BigNameHash(std::string_view name);

struct BigEntry {
  uint32_t sizeWord = 0;  ///< the size shifted left by one; bit 0 is the collision flag
  uint32_t hash = 0;
  uint32_t sectorWord = 0;  ///< bits 0 to 18 the first sector

  uint32_t Size() const { return sizeWord >> 1; }
  bool Collides() const { return sizeWord & 1; }
  uint32_t Sector() const { return sectorWord & kBigSectorMask; }
};

struct BigMember {
  int32_t firstSector = -1;
  uint32_t size = 0;
  int descriptor = -1;
};

/// Reads the directory; halts when the archive is missing or its directory is damaged or too large.
void BigInit(std::string_view name);
BigMember BigOpen(std::string_view name);
void BigClose();
/// A position in an open member, as a seek would give it: `offset` from the end for `whence` 2 (the end origin),
/// `offset` itself for any other; 0 when `member` is not open.
int BigSize(const BigMember& member, int offset, int whence);
/// Elements read. `buffer` must hold the whole sectors; the reading stops at its end.
size_t BigRead(host::ByteSpan buffer, size_t elementSize, size_t count, const BigMember& member, uint32_t offset);
/// The member's size; nothing when it is missing, unreadable or larger than `buffer` in whole sectors.
std::optional<size_t> BigLoad(host::ByteSpan buffer, std::string_view name);
std::optional<host::EeBuffer> BigMalloc(std::string_view name, size_t* size = nullptr);
/// Sectors read: none when the read failed.
uint32_t BigReadSectors(host::ByteSpan buffer, uint32_t sectors, uint32_t firstSector, int descriptor);
/// The bytes that the member reads have brought in since start-up, in whole sectors.
uint64_t BigBytesRead();

}  // namespace konfigo

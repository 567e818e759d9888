#pragma once

// Hands out runs of whole pages of video memory (8 KB each), one table entry a page. A page may be shared: 24-bit data
// in the low bytes of its words and an 8-bit texture of the high-byte format in the rest.

#include <cstdint>

namespace kioska {

inline constexpr int kVramPages = 512;
inline constexpr int kBlocksPerPage = 32;
/// The block address that stands for "no room".
inline constexpr uint16_t kVramNoRoom = kVramPages * kBlocksPerPage;

/// Pixel-format codes of the allocations.
enum class VramFormat : uint8_t { Ct32 = 0x00, Ct24 = 0x01, Ct16 = 0x02, T8 = 0x13, T8H = 0x1B };

/// What an allocation asks for.
enum class VramType : int { T8H = 1, Ct16 = 2, Ct24 = 3, Ct32 = 4 };

struct VramBlock {
  uint16_t tbp = 0;  ///< first block (page x 32); kVramNoRoom when there was none
  VramFormat format = VramFormat::Ct32;
  uint8_t unused = 0;

  int Page() const { return tbp / kBlocksPerPage; }
};

enum class VramFreeResult : int { Freed = 0, NotARun = 1, WrongKind = 2, Broken = 3 };

/// Allocates and prints where it went. A PSMT8H request falls back to PSMT8 on whole pages when no shared pages have
/// free high bytes.
VramBlock VramAlloc(int width, int height, VramType type);
/// Frees the run that begins at `tbp`, of the use that `format` names; stops at the first fault.
VramFreeResult VramFree(uint16_t tbp, VramFormat format);
void VramReset();

/// The raw table entry: kind in bits 0-1, low run in 2-8, high run in 9-15.
uint16_t VramEntry(int page);

void VramDump(int count = 0);
void VramDumpUsed();
void VramDumpPage(int page);
void VramUsage();

/// ceil(v / 2^k).
constexpr int CeilShift(uint16_t v, int k) { return (v + (1 << k) - 1) >> k; }

}  // namespace kioska

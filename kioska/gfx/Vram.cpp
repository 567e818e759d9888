/*
 * Allocates runs of pages from a table that stores each run in place: a head holds the length, its
 * followers hold 127. VramAlloc turns a size into a page count, FindRun looks for suitable pages
 * and Mark writes the run; VramFree walks the same marks back. The low and high fields are
 * separate, so on shared pages a 24-bit run and an 8-bit run may begin and end at different
 * places. gStarts only says where searches begin; the table alone decides what is free.
 */
#include "kioska/gfx/Vram.h"

#include <array>

#include "host/kernel/System.h"

namespace kioska {
namespace {

enum Kind : uint16_t { kFree = 0, kShared = 1, kWhole = 2 };
enum class Field { Low, High };

// Seven bits cannot hold every length up to 512, so a head of 1 to 100 closes the run and 101
// means 100 pages with another head after them. A run of 250 has heads 101, 101 and 50, at offsets
// 0, 100 and 200.
constexpr int kRunFollows = 127;
constexpr int kChunkFollows = 101;
constexpr int kChunk = 100;

/// One entry a page: kind in bits 0-1, low run in 2-8, high run in 9-15.
std::array<uint16_t, kVramPages> VramPageTable{};
struct SearchStarts {
  int high8 = 0;
  int shared = 0;
  int whole = 0;
} gStarts;

int KindOf(uint16_t e) { return e & 3; }
int LowOf(uint16_t e) { return e >> 2 & 0x7F; }
int HighOf(uint16_t e) { return e >> 9 & 0x7F; }
int FieldOf(uint16_t e, Field f) { return f == Field::Low ? LowOf(e) : HighOf(e); }
uint16_t WithField(uint16_t e, Field f, int value) {
  return f == Field::Low ? static_cast<uint16_t>((e & ~0x1FC) | value << 2)
                         : static_cast<uint16_t>((e & ~0xFE00) | value << 9);
}

enum class Search { Whole, Shared, High8 };

// A high-byte search accepts only pages that are already shared and never opens a free one.
// ClearEntry frees a page once both fields are 0, so a shared page with an empty high field holds
// 24-bit data.
bool Suitable(Search search, uint16_t e) {
  switch (search) {
    case Search::Whole:
      return KindOf(e) != kShared && LowOf(e) == 0;
    case Search::Shared:
      return KindOf(e) != kWhole && LowOf(e) == 0;
    case Search::High8:
      return KindOf(e) == kShared && HighOf(e) == 0;
  }
  return false;
}

int& StartOf(Search search) {
  return search == Search::Whole ? gStarts.whole : search == Search::Shared ? gStarts.shared : gStarts.high8;
}

/// The first page of a run of `count` suitable pages, or kVramPages.
int FindRun(Search search, int count, int from) {
  // The first pass starts at the remembered page and the second scans the whole table, so a poor
  // start costs time but never hides a run. Runs do not wrap past page 511.
  for (int pass = 0; pass < 2; ++pass) {
    int runStart = -1;
    int runLength = 0;
    for (int page = pass == 0 ? from : 0; page < kVramPages; ++page) {
      if (!Suitable(search, VramPageTable[page])) {
        runLength = 0;
        continue;
      }
      if (runLength++ == 0) runStart = page;
      if (runLength >= count) {
        StartOf(search) = page + 1;
        return runStart;
      }
    }
  }
  return kVramPages;
}

void Mark(int page, int count, Kind kind, Field field) {
  const auto markRun = [&](int head, int length) {
    VramPageTable[page] = static_cast<uint16_t>(WithField(VramPageTable[page], field, head) & ~3) | kind;
    for (int i = 1; i < length; ++i) {
      VramPageTable[page + i] =
          static_cast<uint16_t>(WithField(VramPageTable[page + i], field, kRunFollows) & ~3) | kind;
    }
  };
  // Looping from 101 rather than 100 leaves at least one page for the closing head: 101 pages give
  // heads 101 and 1, exactly 100 give the single head 100.
  while (count >= kChunkFollows) {
    markRun(kChunkFollows, kChunk);
    page += kChunk;
    count -= kChunk;
  }
  if (count > 0) markRun(count, count);
}

const char* FormatName(VramFormat format) {
  switch (format) {
    case VramFormat::Ct32:
      return "PSMCT32";
    case VramFormat::Ct24:
      return "PSMCT24";
    case VramFormat::Ct16:
      return "PSMCT16";
    case VramFormat::T8H:
      return "PSMT8H";
    case VramFormat::T8:
      return "PSMT8";
  }
  return "Unknown";
}

void ClearEntry(int page, Kind kind, Field field) {
  uint16_t e = WithField(VramPageTable[page], field, 0);
  // A shared page turns free only when its other field is empty too; otherwise it keeps its kind
  // for the run still there.
  if (kind == kWhole || FieldOf(e, field == Field::Low ? Field::High : Field::Low) == 0) e &= ~3;
  VramPageTable[page] = kind == kWhole ? 0 : e;
}

// The page must be the first of its run, since a later chunk's head looks just like a start: from
// offset 100 of a 250-page run, only the last 150 pages are freed. After a fault, entries already
// cleared stay cleared.
VramFreeResult FreeRun(int page, Kind kind, Field field, int& start) {
  if (page < start) start = page;
  while (page < kVramPages) {
    const uint16_t head = VramPageTable[page];
    if (KindOf(head) != kind) return VramFreeResult::WrongKind;
    const int value = FieldOf(head, field);
    // 0 is an empty field and 127 the inside of a run, so neither can begin a free.
    if (value < 1 || value > kChunkFollows) return VramFreeResult::NotARun;
    ClearEntry(page, kind, field);
    const int length = value == kChunkFollows ? kChunk : value;
    for (int i = 1; i < length; ++i) {
      if (page + i >= kVramPages) return VramFreeResult::Broken;
      const uint16_t e = VramPageTable[page + i];
      if (KindOf(e) != kind) return VramFreeResult::WrongKind;
      if (FieldOf(e, field) != kRunFollows) return VramFreeResult::Broken;
      ClearEntry(page + i, kind, field);
    }
    if (value != kChunkFollows) return VramFreeResult::Freed;
    page += kChunk;
  }
  return VramFreeResult::Broken;
}

VramFreeResult VramFreeShared24(int page) { return FreeRun(page, kShared, Field::Low, gStarts.shared); }
VramFreeResult VramFreeHigh8(int page) { return FreeRun(page, kShared, Field::High, gStarts.high8); }
VramFreeResult VramFreeWhole(int page) { return FreeRun(page, kWhole, Field::Low, gStarts.whole); }

void PrintHeader() {
  host::Print("       0     1     2     3     4     5     6     7     ");
  host::Print("8     9     a     b     c     d     e     f");
}

}  // namespace

// The shifts follow the page's size in pixels, which depends on the format. A 640 x 448 Ct32
// buffer takes 10 x 14 = 140 pages. Without room, page is 512 and tbp becomes 16384, kVramNoRoom,
// which the caller must check for.
VramBlock VramAlloc(int width, int height, VramType type) {
  const uint16_t w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
  VramFormat format = VramFormat::Ct32;
  int count = 0;
  int page = kVramPages;
  switch (type) {
    case VramType::Ct32:
    case VramType::Ct24:
      format = type == VramType::Ct32 ? VramFormat::Ct32 : VramFormat::Ct24;
      count = CeilShift(w, 6) * CeilShift(h, 5);
      page = type == VramType::Ct32 ? FindRun(Search::Whole, count, gStarts.whole)
                                    : FindRun(Search::Shared, count, gStarts.shared);
      if (page < kVramPages) Mark(page, count, type == VramType::Ct32 ? kWhole : kShared, Field::Low);
      break;
    case VramType::Ct16:
      format = VramFormat::Ct16;
      count = CeilShift(w, 6) * CeilShift(h, 6);
      page = FindRun(Search::Whole, count, gStarts.whole);
      if (page < kVramPages) Mark(page, count, kWhole, Field::Low);
      break;
    case VramType::T8H:
      format = VramFormat::T8H;
      count = CeilShift(w, 6) * CeilShift(h, 5);
      page = FindRun(Search::High8, count, gStarts.high8);
      if (page < kVramPages) {
        Mark(page, count, kShared, Field::High);
      } else {
        // The fallback changes the returned format, and VramFree needs that one to look for a
        // whole run. A 256 x 256 texture takes 32 shared pages but only 8 whole ones.
        format = VramFormat::T8;
        count = CeilShift(w, 7) * CeilShift(h, 6);
        page = FindRun(Search::Whole, count, gStarts.high8);
        if (page < kVramPages) Mark(page, count, kWhole, Field::Low);
      }
      break;
  }
  const VramBlock block{static_cast<uint16_t>(page * kBlocksPerPage), format};
  host::Printf("Alloc: size %3dx%3d %8s TBP %6d (page %4d) blocks %3d\n", width, height, FormatName(format), block.tbp,
               page, count);
  return block;
}

VramFreeResult VramFree(uint16_t tbp, VramFormat format) {
  const int page = tbp / kBlocksPerPage;
  // Also catches kVramNoRoom, so freeing a failed allocation changes nothing.
  if (page >= kVramPages) return VramFreeResult::NotARun;
  switch (format) {
    case VramFormat::Ct24:
      return VramFreeShared24(page);
    case VramFormat::T8H:
      return VramFreeHigh8(page);
    default:
      return VramFreeWhole(page);
  }
}

void VramReset() {
  VramPageTable.fill(0);
  gStarts = {};
}

uint16_t VramEntry(int page) { return VramPageTable.at(page); }

// The head of a 140-page whole run prints as W6500, its followers as W7f00.
void VramDumpPage(int page) {
  const uint16_t e = VramPageTable.at(page);
  const char letter = KindOf(e) == kWhole ? 'W' : KindOf(e) == kShared ? 'S' : 'N';
  host::Printf(" %c%.2x%.2x", letter, LowOf(e), HighOf(e));
}

void VramDump(int count) {
  if (count <= 0 || count > kVramPages) count = kVramPages;
  host::Print("VRAM Table dump:\n");
  PrintHeader();
  for (int page = 0; page < count; ++page) {
    if (page % 16 == 0) host::Printf("\n%4x: ", page);
    VramDumpPage(page);
  }
  host::Print("\n");
}

void VramDumpUsed() {
  host::Print("VRAM Used-only Table dump:\n");
  PrintHeader();
  for (int row = 0; row < kVramPages; row += 16) {
    bool used = false;
    for (int page = row; page < row + 16; ++page) used |= KindOf(VramPageTable[page]) != kFree;
    if (!used) continue;
    host::Printf("\n%4x: ", row);
    for (int page = row; page < row + 16; ++page) VramDumpPage(page);
  }
  host::Print("\n");
}

// A whole page counts in both figures, a shared one only for the fields in use: 140 whole pages
// alone print 27.34% twice.
void VramUsage() {
  int high = 0, low = 0;
  for (const uint16_t e : VramPageTable) {
    const bool wholeUsed = KindOf(e) == kWhole && LowOf(e) != 0;
    high += (KindOf(e) == kShared && HighOf(e) != 0) || wholeUsed;
    low += (KindOf(e) == kShared && LowOf(e) != 0) || wholeUsed;
  }
  host::Printf("Vram use high8: %2.2f%%  low24: %2.2f%%\n", 100.0 * high / kVramPages, 100.0 * low / kVramPages);
}

}  // namespace kioska

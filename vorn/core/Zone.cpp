/*
 * Hands out blocks from fixed-size zones by moving an offset forward, so a block comes back only
 * when its whole zone is reset or deleted. Zones sit in a table of slots, where a null base marks
 * a free slot and the position is the zone's index. The selected index decides where an allocation
 * goes; with none selected the calls fall through to malloc and free. Zones have to be switched on
 * before one can be created or selected.
 */
#include "vorn/core/Zone.h"

#include <sanitizer/asan_interface.h>

#include <array>
#include <cstdlib>
#include <functional>

#include "host/base/Bytes.h"
#include "vorn/core/Console.h"

namespace {

constexpr int kZoneCount = 12;
constexpr size_t kZoneAlignment = 64;
constexpr int64_t kBlockAlignment = 16;

// The interpreter that runs the scripts here needs far more room than the console's did, so "python" is larger.
constexpr struct {
  const char* name;
  int kilobytes;
} kDefaultZones[] = {
    {"seccache", 512},         {"rndfile", 660},      {"rndglobal", 1290},
    {"rndCommon", 2350},       {"rndTnlLevel", 450},  {"rndTnlArena", 490},
    {"movieStreamBuff", 1024}, {"python", 32 * 1024}, {"temp", kZoneTempSize / 1024},
};

/// Has no destructor, so that static objects can still free their blocks at exit.
struct Zone {
  uint8_t* base = nullptr;
  int size = 0;
  int used = 0;
  std::array<char, 16> name{};

  bool InUse() const { return base != nullptr; }
  int Avail() const { return size - used; }
  bool Holds(const void* pointer) const {
    return InUse() && !std::less<const void*>()(pointer, base) && std::less<const void*>()(pointer, base + size);
  }
  // A zero-size request in a full zone returns this address: with 64 of 64 bytes used,
  // `ZoneAlloc(0)` answers base + 64, which `Holds` excludes.
  bool Ends(const void* pointer) const { return InUse() && pointer == base + size; }
  void Reset() {
    used = 0;
    // Under the address sanitizer, touching a block kept across a reset is reported until
    // `ZoneAlloc` hands those bytes out again.
    ASAN_POISON_MEMORY_REGION(base, size);
  }
};

bool gZonesOn = false;
int gCurrent = kNoZone;
std::array<Zone, kZoneCount> gZones;
bool gTempGrabbed = false;

bool IsIndex(int index) { return index >= 0 && index < kZoneCount; }

int FindZone(auto matches) {
  const auto zone = std::ranges::find_if(gZones, matches);
  return zone == gZones.end() ? kNoZone : static_cast<int>(zone - gZones.begin());
}

void* TempBuffer() {
  if (!gZonesOn) {
    static void* const buffer = std::malloc(kZoneTempSize);
    return buffer;
  }
  const int index = ZoneFind("temp");
  if (index == kNoZone) return nullptr;
  // The whole zone is lent from its base and `used` does not move, so a block allocated from this
  // zone would overlap the buffer.
  ASAN_UNPOISON_MEMORY_REGION(gZones[index].base, gZones[index].size);
  return gZones[index].base;
}

}  // namespace

void ZoneEnable(bool on) {
  // Comes before the switch changes, because `ZoneDelete` does nothing once zones are off.
  ZoneDeleteAll();
  gCurrent = kNoZone;
  gZonesOn = on;
}

int ZoneCreate(const char* name, int size) {
  if (!gZonesOn) return kNoZone;
  if (ZoneFind(name) != kNoZone) {
    ConsolePrintf("ZoneCreate: %s is duplicate zone name!\n", name);
    return kNoZone;
  }
  const int index = FindZone([](const Zone& zone) { return !zone.InUse(); });
  if (index == kNoZone) {
    ConsolePrintf("ZoneCreate: no free zone descriptor slots for zone: %s\n", name);
    return kNoZone;
  }
  // The allocation must be a multiple of the alignment: a size of 100 reserves 128 bytes, though
  // the zone still counts 100.
  void* block = size < 0 ? nullptr : std::aligned_alloc(kZoneAlignment, host::RoundUp<size_t>(size, kZoneAlignment));
  if (!block) {
    ConsolePrintf("ZoneCreate: can't alloc %d bytes for zone: %s\n", size, name);
    return kNoZone;
  }
  Zone& zone = gZones[index] = {static_cast<uint8_t*>(block), size};
  // Copies at most 15 characters into the zeroed array, so a terminator remains; "movieStreamBuff"
  // just fits.
  std::string_view(name).copy(zone.name.data(), zone.name.size() - 1);
  zone.Reset();
  return index;
}

void ZoneCreateDefaults() {
  for (const auto& zone : kDefaultZones) ZoneCreate(zone.name, zone.kilobytes * 1024);
}

void ZoneDelete(int index) {
  if (!gZonesOn) return;
  if (!IsIndex(index) || !gZones[index].InUse()) {
    ConsolePrintf("ZoneDelete: zone %d can't be deleted because it doesn't exist!\n", index);
    return;
  }
  // Emptying the slot frees its index for the next `ZoneCreate`, so an index kept after the
  // deletion can come to mean another zone.
  std::free(std::exchange(gZones[index], {}).base);
  if (gCurrent == index) gCurrent = kNoZone;
}

void ZoneDeleteAll() {
  for (int index = 0; index < kZoneCount; ++index) {
    if (gZones[index].InUse()) ZoneDelete(index);
  }
}

int ZoneFind(const char* name) {
  return FindZone([&](const Zone& zone) { return zone.InUse() && std::string_view(zone.name.data()) == name; });
}

int ZoneFindByAddress(const void* pointer) {
  return FindZone([&](const Zone& zone) { return zone.Holds(pointer); });
}

int ZoneSetCurrent(int index) {
  if (!gZonesOn) return kNoZone;
  return gCurrent = index;
}

int ZoneGetCurrent() { return gCurrent; }

void* ZoneAlloc(int size) {
  if (size < 0) Fatal("ZoneAlloc: negative size %d!\n", size);
  // Also the path with zones off, since `ZoneEnable` clears the selection and `ZoneSetCurrent`
  // then refuses a new one.
  if (gCurrent == kNoZone) return std::malloc(size);
  if (!IsIndex(gCurrent) || !gZones[gCurrent].InUse()) {
    ConsolePrintf("ZoneAlloc: zone %d is not allocated!\n", gCurrent);
    return nullptr;
  }
  Zone& zone = gZones[gCurrent];
  // Worked in 64 bits because rounding 2147483647 up gives 2147483648, beyond an int. A size of 20
  // takes 32 bytes, but just the first 20 are unpoisoned below, so a run into the padding is
  // reported too.
  const int64_t rounded = host::RoundUp<int64_t>(size, kBlockAlignment);
  if (rounded > zone.Avail()) {
    Fatal("ZoneAlloc: zone %d (%s) out of space for alloc of size: %d (zone size: %d)!\n", gCurrent, zone.name.data(),
          size, zone.size);
  }
  uint8_t* block = zone.base + zone.used;
  zone.used += static_cast<int>(rounded);
  ASAN_UNPOISON_MEMORY_REGION(block, size);
  return block;
}

// While a zone is selected nothing comes back, wherever the block lies. With none selected, a zone's block (an empty
// one may lie at a zone's end) stays where it is rather than reach the heap.
void ZoneFree(void* pointer) {
  if (gZonesOn && gCurrent != kNoZone) return;
  const auto holdsOrEnds = [&](const Zone& zone) { return zone.Holds(pointer) || zone.Ends(pointer); };
  // Null lies in no zone and reaches `free`, which ignores it.
  if (FindZone(holdsOrEnds) == kNoZone) std::free(pointer);
}

int ZoneAvail(int whenZonesAreOff) {
  if (!gZonesOn) return whenZonesAreOff;
  // An empty slot also gives 0, its size and used count both being 0.
  return IsIndex(gCurrent) ? gZones[gCurrent].Avail() : 0;
}

void ZoneResetZone(int index) {
  // `kNoZone` is not an index, so `ZoneResetCurrent` does nothing while the heap is selected.
  if (!gZonesOn || !IsIndex(index)) return;
  if (gZones[index].InUse()) {
    gZones[index].Reset();
  } else {
    ConsolePrintf("ZoneResetZone: zone %d is not allocated!\n", index);
  }
}

void ZoneResetCurrent() { ZoneResetZone(gCurrent); }

void* ZoneGrabTemp() {
  void* buffer = TempBuffer();
  if (!buffer) Fatal("ZoneGrabTemp: can't allocate temp buffer!\n");
  if (gTempGrabbed) Fatal("ZoneGrabTemp: temp memory already grabbed!\n");
  gTempGrabbed = true;
  return buffer;
}

void ZoneReleaseTemp() { gTempGrabbed = false; }

void ZoneDump() {
  if (!gZonesOn) return;
  ConsolePrintf("ZONE DUMP:\n");
  for (int index = 0; index < kZoneCount; ++index) {
    const Zone& zone = gZones[index];
    if (!zone.InUse()) continue;
    ConsolePrintf("  zone %d (%s):  size: %d, avail: %d (range: %p to %p)\n", index, zone.name.data(), zone.size,
                  zone.Avail(), static_cast<void*>(zone.base), static_cast<void*>(zone.base + zone.size));
  }
}

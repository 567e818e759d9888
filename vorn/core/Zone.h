#pragma once

// Named memory zones. A zone hands out 16-byte-aligned blocks one after another and takes them back all at once.
// With zones off, or none current, the same calls use the ordinary heap. Main thread only.

inline constexpr int kNoZone = -1;
inline constexpr int kZoneTempSize = 128 * 1024;

/// Deletes every zone first.
void ZoneEnable(bool on);

/// The new zone's index, or `kNoZone` after a line on the console.
int ZoneCreate(const char* name, int size);
void ZoneCreateDefaults();
void ZoneDelete(int index);
void ZoneDeleteAll();

int ZoneFind(const char* name);
int ZoneFindByAddress(const void* pointer);

/// The zone now current; with zones off nothing changes and the answer is `kNoZone`.
int ZoneSetCurrent(int index);
int ZoneGetCurrent();

/// From the current zone. Running out of space is fatal.
void* ZoneAlloc(int size);
/// Frees a heap block while no zone is selected; a zone's block stays until the zone is reset. A block must therefore
/// be freed under the selection that allocated it.
void ZoneFree(void* pointer);
/// The free bytes of the current zone.
int ZoneAvail(int whenZonesAreOff);

void ZoneResetZone(int index);
void ZoneResetCurrent();

/// The one scratch buffer of `kZoneTempSize` bytes. Grabbing it twice is fatal.
void* ZoneGrabTemp();
void ZoneReleaseTemp();

void ZoneDump();

/// Makes a zone current until the end of the scope. An unknown name selects the heap.
class ZoneScope {
 public:
  explicit ZoneScope(int index) { ZoneSetCurrent(index); }
  explicit ZoneScope(const char* name) : ZoneScope(ZoneFind(name)) {}
  ~ZoneScope() { ZoneSetCurrent(mSaved); }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  int mSaved = ZoneGetCurrent();
};

/// Gives back what `ZoneAlloc` returned under the selection that allocated it, whatever is selected now: a heap block
/// is freed with the heap selected, and a zone's block stays with its zone.
inline void ZoneFreeAllocated(void* pointer) {
  const ZoneScope heap(kNoZone);
  ZoneFree(pointer);
}

/// Lets a `std::unique_ptr` own what `ZoneAlloc` returned.
struct ZoneDeleter {
  void operator()(void* pointer) const { ZoneFreeAllocated(pointer); }
};

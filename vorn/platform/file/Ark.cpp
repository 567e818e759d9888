/*
 * Serves files out of archives: an archive is opened from disc or host, its tables are read from
 * its first block, and entries are then found by name and read through a shared block cache. An
 * archive is known by the descriptor of its host file, an entry by a handle of its own. Both lists
 * live in one Archives object. Reads here share the cache and the drive with the asynchronous
 * reader, so they wait for it where the two could meet.
 */
#include "vorn/platform/file/Ark.h"

#include <algorithm>
#include <list>

#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/kernel/Device.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/OpenArkObject.h"
#include "vorn/platform/file/SectorCache.h"
#include "vorn/platform/file/ServiceFile.h"

namespace {

constexpr int kCacheBlocks = 8;
constexpr int kHandleCount = kArkDescriptor - 1;

// Lists, because pointers to their elements are handed out and must survive the adding and
// removing of others.
struct Archives {
  std::list<OpenArkObject> open;
  std::list<ArkOpenFile> entries;
  int lastHandle = 0;
  bool cacheBuilt = false;
};

Archives& TheArchives() { return host::Device<Archives>(); }

template <typename List>
auto* FindIn(List& list, const auto& value, auto key) {
  const auto found = std::ranges::find(list, value, key);
  return found == list.end() ? nullptr : &*found;
}

OpenArkObject* FindArchive(int arkId) { return FindIn(TheArchives().open, arkId, &OpenArkObject::Id); }

ArkOpenFile* FindEntry(int handle) { return FindIn(TheArchives().entries, handle, &ArkOpenFile::handle); }

// The file layer knows an entry by its handle with the bit of kArkDescriptor set, so the handles count round below
// that bit, past those still open, rather than running on into it.
int NewHandle() {
  Archives& archives = TheArchives();
  // Must come first: with every handle taken, the search below would never end.
  if (std::ssize(archives.entries) == kHandleCount) return -1;
  do {
    // Runs from 1 to kHandleCount and back to 1, so 0 is never a handle.
    archives.lastHandle = archives.lastHandle % kHandleCount + 1;
  } while (FindEntry(archives.lastHandle));
  return archives.lastHandle;
}

/// A block's bytes, from the cache or else read into it. Null when the disc fails.
const uint8_t* FetchBlock(int arkId, int block) {
  if (const SectorCacheRecord* cached = SectorCacheFind(arkId, block)) {
    // The wait only moves the drive's fetch along; the requests queued for this block get their
    // bytes later, from AsyncService.
    if (cached->IsLocked()) AsyncWaitForDrive(true);
    return cached->data;
  }
  SectorCacheRecord* record = SectorCacheGetLRU(arkId, block);
  if (!record) return nullptr;
  SysWaitForDisc();
  const int position = ArkfileLogicalToPhysicalSector(arkId, block) * kArkBlockSize;
  const int count = host::file::Seek(arkId, position, host::file::Origin::Start) == position
                        ? SysServiceRead(arkId, {record->data, kArkBlockSize})
                        : -1;
  if (count <= 0) {
    // The record was taken for this block, so it is given back; otherwise a later lookup could
    // find it and pass on bytes that were never read.
    record->Free();
    return nullptr;
  }
  // The last block of a file may be short. For a file of 100000 bytes, block 1 brings 34464 bytes
  // and the other 31072 are cleared, so nothing of the record's earlier content shows through.
  std::fill(record->data + count, record->data + kArkBlockSize, 0);
  return record->data;
}

// The asynchronous reader goes first: it waits for the block under way and fails the archive's
// queued requests while the descriptor and the list entry still exist. The cache is keyed by the
// id, which the host may give to another file after the close. Open entries are not touched, so
// the caller sees to it that there are none.
void Remove(int arkId) {
  AsyncDropArchive(arkId);
  host::file::Close(arkId);
  SectorCacheInvalidate(arkId);
  TheArchives().open.remove_if([&](const OpenArkObject& archive) { return archive.Id() == arkId; });
}

}  // namespace

bool ArkfileOpen(const char* path) {
  if (!std::exchange(TheArchives().cacheBuilt, true)) SectorCacheInit(kCacheBlocks);
  SysWaitForDisc();

  // The drive reads the archive's blocks from the disc, so it is looked for there even when the host gave the file.
  const std::string discName = "cdrom0:\\" + MakeCdFileName(path);
  int id = ConfigBootMode() == BootMode::HostOnly ? -1 : SysServiceOpen(discName, host::file::kRead);
  if (id < 0 && ConfigBootMode() != BootMode::CdOnly) id = host::file::Open(std::string("host0:") + path);
  if (id < 0) return false;

  int baseSector = 0;
  if (ConfigAsyncOn()) {
    const std::optional<host::disc::Extent> extent = host::disc::Search(discName.substr(discName.find(':') + 1));
    if (!extent) {
      ConsolePrintf("razCdSearchFile failed on: %s\n", discName.c_str());
      // The archive is not in the list yet and has no cached blocks, so closing the file is
      // enough.
      host::file::Close(id);
      return false;
    }
    baseSector = static_cast<int>(extent->sector);
  }

  // Listed before its tables are read, because FetchBlock looks the archive up by id to place the
  // block.
  OpenArkObject& archive = TheArchives().open.emplace_back(path, id, baseSector);
  const int size = host::file::Seek(id, 0, host::file::Origin::End);
  const uint8_t* firstBlock = FetchBlock(id, 0);
  if (firstBlock && archive.ReadTables({firstBlock, kArkBlockSize}, size)) return true;
  Remove(id);
  return false;
}

// With two entries open, the first two calls return false and the third returns true. An unknown
// path also gives false, so a loop that waits for true must know that the archive is open.
bool ArkfileClose(const char* path) {
  const OpenArkObject* archive = ArkfileFind(path);
  if (!archive) return false;
  if (const ArkOpenFile* entry = FindIn(TheArchives().entries, archive->Id(), &ArkOpenFile::arkId)) {
    ArkCloseEntry(entry->handle);
    return false;
  }
  Remove(archive->Id());
  return true;
}

const OpenArkObject* ArkfileFind(const char* path) { return FindIn(TheArchives().open, path, &OpenArkObject::Name); }

int ArkfileLogicalToPhysicalSector(int arkId, int block) {
  if (OpenArkObject* archive = FindArchive(arkId)) return archive->PhysicalBlock(block);
  ConsolePrintf("HEY!!! ArkfileLogicalToPhysicalSector can't find arkId: %d\n", arkId);
  return block;
}

int ArkfileGetBaseSector(int arkId) {
  if (const OpenArkObject* archive = FindArchive(arkId)) return archive->BaseSector();
  const ZuStr message = FormatZuStr("ArkfileGetBaseSector: can't find arkfile with id: %d\n", arkId);
  ConsolePrintf("%s   (ark file table size: %zu\n", message.c_str(), TheArchives().open.size());
  for (int index = 0; const OpenArkObject& archive : TheArchives().open)
    ConsolePrintf("   (ark id at index %d: %d\n", index++, archive.Id());
  // A made-up base sector would send the drive to some other part of the disc, so an unknown id is
  // fatal here.
  Fatal("%s", message.c_str());
}

int ArkOpenEntry(const char* name) {
  const std::string path = ArkFoldName(name);
  if (path.starts_with('/')) return -1;
  if (path.starts_with('.')) Fatal("Arkfile crisis: Unexpected arkfile path: %s\n", path.c_str());

  // Holds views into path, which must outlive it; the entry below therefore takes its own copy of
  // the file name.
  const ArkName parts(path);
  Archives& archives = TheArchives();
  const auto archive = std::find_if(archives.open.rbegin(), archives.open.rend(),
                                    [&](const OpenArkObject& candidate) { return parts.IsBelow(candidate.Root()); });
  const ArkFileEntry* file = archive == archives.open.rend() ? nullptr : archive->Find(parts);
  const int handle = file ? NewHandle() : -1;
  if (handle < 0) return -1;
  // The start is computed in 64 bits: sector 3 with offset 512 gives 3 * 65536 + 512 = 197120. The
  // read offset is not named and so begins at 0.
  archives.entries.push_back({.handle = handle,
                              .arkId = archive->Id(),
                              .name = std::string(parts.file),
                              .start = int64_t{file->sector} * kArkBlockSize + file->sectorOffset,
                              .length = file->length,
                              .unpackedLength = file->unpackedLength});
  return handle;
}

int ArkRead(int handle, void* buffer, int length) {
  ArkOpenFile* entry = FindEntry(handle);
  if (!entry || entry->offset >= entry->length || length < 0) return -1;
  length = std::min(length, entry->length - entry->offset);
  // Copies block by block: 2000 bytes from position 65000 take 536 from block 0 and 1464 from
  // block 1. Each block is used up before the next is fetched, which may recycle its record.
  for (int done = 0; done < length;) {
    const int64_t position = entry->Position() + done;
    const uint8_t* block = FetchBlock(entry->arkId, static_cast<int>(position / kArkBlockSize));
    // The buffer may be partly filled by now, but the entry's offset has not moved, so a repeated
    // call starts at the same place.
    if (!block) return -1;
    const int offset = static_cast<int>(position % kArkBlockSize);
    const int count = std::min(length - done, kArkBlockSize - offset);
    std::copy_n(block + offset, count, static_cast<uint8_t*>(buffer) + done);
    done += count;
  }
  entry->offset += length;
  return length;
}

int ArkSeek(int handle, int offset, SeekFrom whence) {
  ArkOpenFile* entry = FindEntry(handle);
  if (!entry || whence < SeekFrom::Start || whence > SeekFrom::End) return -1;
  const int64_t origin = whence == SeekFrom::Start ? 0 : whence == SeekFrom::Current ? entry->offset : entry->length;
  // Summed in 64 bits so that a large offset cannot overflow before it is clamped. From offset 10,
  // a move of -50 ends at 0.
  return entry->offset = static_cast<int>(std::clamp<int64_t>(origin + offset, 0, INT32_MAX));
}

// Queued asynchronous reads have already copied the entry's archive and position, so closing it
// does not disturb them.
int ArkCloseEntry(int handle) {
  return TheArchives().entries.remove_if([&](const ArkOpenFile& entry) { return entry.handle == handle; }) ? 0 : -1;
}

const ArkOpenFile* ArkFindEntry(int handle) { return FindEntry(handle); }

/*
 * Reads members by name from one mounted archive, and builds such archives in memory. An archive
 * is a count, a directory of names with block counts and start blocks, and then the members, each
 * on a block boundary. FfMount checks the whole directory and keeps it in memory, so later lookups
 * touch no file; the load and seek calls then use the open descriptor. Reads from a disc wait
 * while the tray is open or the drive is not ready, so they can block the calling thread for as
 * long as that lasts.
 */
#include "kioska/app/FfArchive.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"

namespace kioska {
namespace {

constexpr auto kDrivePoll = std::chrono::milliseconds(10);

// Does not close its descriptor when destroyed, so whoever drops an archive has to close the file
// first.
struct Archive {
  int descriptor = -1;
  bool onDisc = false;
  std::vector<FfEntry> directory;
};

std::unique_ptr<Archive> gMounted;

/// Names compare over 32 bytes, stopping at a NUL in both.
bool SameName(std::string_view stored, std::string_view wanted) {
  // With no NUL in the wanted name, find gives the largest size and the minimum picks 32. Case
  // counts.
  return stored == wanted.substr(0, std::min(wanted.find('\0'), kFfNameSize));
}

// Searches in directory order, so the first of two equal names wins. The pointer is good only
// until the archive is unmounted.
const FfEntry* Find(std::string_view name) {
  if (!gMounted) return nullptr;
  for (const FfEntry& entry : gMounted->directory) {
    if (SameName(entry.name, name)) return &entry;
  }
  return nullptr;
}

bool OnDisc(std::string_view path) { return path.starts_with("cdrom0:") || path.starts_with("cdrom:"); }

/// Whether a read of the disc failed only because the tray is open, or the drive has not yet found the disc that was
/// put back; the tray's own screen is the menu's, so the archive just waits for the disc and reads again.
bool WaitedForTheDisc(bool onDisc) {
  // With the tray closed and the drive ready, the failure is a real one and goes back to the
  // caller.
  if (!onDisc || (!host::disc::TrayIsOpen() && host::disc::Ready())) return false;
  while (!host::disc::Ready()) host::Delay(kDrivePoll);
  return true;
}

/// Reads into `buffer` from `position`: the count, or a negative error. An open tray does not fail the read.
int ReadAt(int descriptor, bool onDisc, uint32_t position, host::ByteSpan buffer) {
  for (;;) {
    // Seeks again on each try, because a failed read may have moved the position.
    int got = host::file::Seek(descriptor, static_cast<int>(position), host::file::Origin::Start);
    if (got >= 0) got = host::file::Read(descriptor, buffer);
    if (got >= 0 || !WaitedForTheDisc(onDisc)) return got;
  }
}

// A short read counts as a failure here, unlike in FfLoad.
bool ReadAll(int descriptor, bool onDisc, uint32_t position, host::ByteSpan buffer) {
  return ReadAt(descriptor, onDisc, position, buffer) == static_cast<int>(buffer.size());
}

}  // namespace

bool FfMount(std::string_view path) {
  // Comes first, so a mount that fails leaves nothing mounted.
  FfUnmount();
  const bool onDisc = OnDisc(path);
  int descriptor = host::file::Open(path, host::file::kRead);
  while (descriptor < 0 && WaitedForTheDisc(onDisc)) descriptor = host::file::Open(path, host::file::kRead);
  if (descriptor < 0) {
    host::Printf("Error: cannot open archive %.*s\n", static_cast<int>(path.size()), path.data());
    return false;
  }
  const int fileSize = host::file::Seek(descriptor, 0, host::file::Origin::End);
  host::file::Seek(descriptor, 0, host::file::Origin::Start);

  auto archive = std::make_unique<Archive>();
  archive->descriptor = descriptor;
  archive->onDisc = onDisc;
  std::array<uint8_t, 4> countBytes{};
  // A failed read gives the largest count, which puts the directory's end beyond any size an int
  // can hold, so the check below refuses it.
  const uint32_t count =
      ReadAll(descriptor, onDisc, 0, countBytes) ? host::LoadScalar<uint32_t>(countBytes.data()) : UINT32_MAX;
  const uint64_t directoryEnd = 4 + uint64_t{count} * kFfEntrySize;
  bool sound = fileSize >= 0 && directoryEnd <= static_cast<uint64_t>(fileSize);
  // Allocated only once the count is known to fit the file; a damaged count can not ask for
  // gigabytes.
  host::Bytes directory(sound ? count * kFfEntrySize : 0);
  sound = sound && ReadAll(descriptor, onDisc, 4, directory);

  host::ByteReader reader(directory);
  for (uint32_t i = 0; sound && i < count; ++i) {
    FfEntry entry;
    entry.name = std::string(reader.FixedText(kFfNameSize));
    entry.blocks = reader.U32();
    entry.start = reader.U32();
    // Added in 64 bits so that large values do not wrap. A member of 2 blocks starting at block 3
    // ends where block 5 begins.
    const uint64_t end = (uint64_t{entry.start} + entry.blocks) * kFfBlockSize;
    // The last member may end short of its last block on a disc that rounds the file.
    sound = end <= host::RoundUp(static_cast<uint64_t>(fileSize), kFfBlockSize);
    archive->directory.push_back(std::move(entry));
  }
  if (!sound) {
    host::Printf("Error: %.*s is damaged: it is not a whole menu archive\n", static_cast<int>(path.size()),
                 path.data());
    host::file::Close(descriptor);
    return false;
  }
  host::Printf("mounted %d entries from %.*s at %llx\n", static_cast<int>(count), static_cast<int>(path.size()),
               path.data(), static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(archive->directory.data())));
  // Published only after every entry has passed.
  gMounted = std::move(archive);
  return true;
}

void FfUnmount() {
  if (!gMounted) return;
  host::file::Close(gMounted->descriptor);
  gMounted.reset();
}

bool FfMounted() { return gMounted != nullptr; }

// Gives whole blocks, so the result may be longer than the data first stored. Nothing comes back
// when the name is unknown or the read fails.
std::optional<host::Bytes> FfLoad(std::string_view name) {
  const FfEntry* entry = Find(name);
  if (!entry) return std::nullopt;
  host::Bytes member(size_t{entry->blocks} * kFfBlockSize);
  if (ReadAt(gMounted->descriptor, gMounted->onDisc, entry->start * kFfBlockSize, member) < 0) return std::nullopt;
  // A disc file may end inside the last block; the rest stays zero.
  return member;
}

// The descriptor still belongs to the archive and must not be closed by the caller. Its position
// holds only until the next FfLoad or FfSeek moves it.
int FfSeek(std::string_view name) {
  const FfEntry* entry = Find(name);
  if (!entry) return -1;
  host::file::Seek(gMounted->descriptor, static_cast<int>(entry->start * kFfBlockSize), host::file::Origin::Start);
  return gMounted->descriptor;
}

// Zero means either a missing member or an empty one; FfExists tells them apart.
uint32_t FfSize(std::string_view name) {
  const FfEntry* entry = Find(name);
  return entry ? entry->blocks * kFfBlockSize : 0;
}

bool FfExists(std::string_view name) { return Find(name) != nullptr; }

host::Bytes FfWrite(const std::vector<std::pair<std::string, host::Bytes>>& members) {
  host::ByteWriter out;
  out.U32(static_cast<uint32_t>(members.size()));
  // Data starts at the first block boundary after the directory.
  uint32_t block = static_cast<uint32_t>(host::RoundUp(4 + members.size() * kFfEntrySize, kFfBlockSize) / kFfBlockSize);
  for (const auto& [name, bytes] : members) {
    // A name of exactly 32 characters is allowed and is stored without a NUL.
    if (name.size() > kFfNameSize) throw std::invalid_argument("archive member name too long: " + name);
    out.Text(name).Fill(kFfNameSize - name.size());
    const auto blocks = static_cast<uint32_t>(host::RoundUp(bytes.size(), kFfBlockSize) / kFfBlockSize);
    out.U32(blocks).U32(block);
    // An empty member takes no blocks, so the next one gets the same start.
    block += blocks;
  }
  // This padding, and the one after each member, puts the bytes where the start blocks written
  // above say they are.
  out.Align(kFfBlockSize);
  for (const auto& member : members) out.Append(member.second).Align(kFfBlockSize);
  return out.Release();
}

}  // namespace kioska

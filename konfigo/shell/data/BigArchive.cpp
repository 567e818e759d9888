/*
 * Finds and reads the members of one archive file by the hash of their names. BigInit must come
 * first: it reads the trailer in the last sector, which locates the directory, and keeps the
 * directory in memory. BigOpen then searches it, and BigRead fetches whole sectors, from the disc
 * by absolute sector through the sound client, from the host through the archive's descriptor.
 * BigLoad and BigMalloc wrap open, read and close. One shared record holds the directory and the
 * single open member, so a second BigOpen closes the first.
 */
#include "konfigo/shell/data/BigArchive.h"

#include <array>
#include <cctype>

#include "host/base/ByteReader.h"
#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/sound/SoundClient.h"

namespace konfigo {
namespace {

// Each step of the name hash looks up one byte here. The directory's hashes must come from the
// same table, or no search would match them.
constexpr std::array<uint8_t, 256> kPermutation = {
    90,  158, 136, 28,  150, 214, 20,  164, 31,  58,  209, 19,  100, 44,  252, 81,  7,   151, 166, 17,  95,  23,
    88,  160, 250, 64,  178, 105, 42,  29,  255, 203, 115, 179, 27,  223, 118, 208, 60,  89,  238, 77,  80,  236,
    219, 47,  10,  30,  133, 45,  13,  154, 222, 161, 106, 162, 169, 66,  163, 142, 186, 129, 65,  122, 182, 4,
    211, 53,  244, 43,  239, 200, 213, 135, 152, 38,  121, 176, 243, 116, 91,  143, 55,  57,  3,   104, 61,  167,
    110, 70,  177, 175, 63,  197, 74,  34,  9,   131, 224, 241, 124, 78,  12,  1,   127, 114, 85,  225, 15,  254,
    134, 79,  207, 37,  198, 120, 94,  195, 98,  202, 117, 97,  140, 96,  226, 204, 71,  146, 216, 232, 172, 191,
    107, 212, 99,  242, 249, 215, 147, 170, 234, 139, 184, 251, 137, 183, 246, 11,  138, 24,  33,  108, 180, 199,
    240, 54,  56,  188, 48,  218, 153, 76,  25,  233, 206, 83,  156, 101, 62,  123, 2,   193, 220, 141, 174, 230,
    113, 210, 187, 41,  235, 26,  39,  253, 6,   194, 165, 245, 155, 87,  32,  148, 201, 132, 247, 8,   217, 144,
    49,  109, 22,  128, 0,   185, 168, 149, 196, 52,  173, 73,  84,  92,  68,  5,   181, 36,  103, 237, 228, 227,
    248, 21,  46,  18,  50,  130, 231, 111, 112, 190, 102, 82,  86,  40,  192, 93,  59,  119, 67,  171, 159, 75,
    221, 51,  229, 157, 145, 125, 126, 35,  72,  189, 16,  69,  14,  205};

// These are indexes of 32-bit words in the trailer sector: the directory's length in sectors at
// byte 2036, its first sector at 2040 and the number of files at 2044.
constexpr int kTrailerFiles = 511, kTrailerStart = 510, kTrailerSectors = 509;

struct Archive {
  std::string name;
  std::vector<BigEntry> directory;
  // The archive's own first sector on the disc; it stays 0 when the archive comes from the host.
  uint32_t firstSector = 0;
  // A negative first sector means that no member is open.
  BigMember open;
  // Counts whole sectors read, so it runs ahead of the sum of the member sizes.
  uint64_t bytesRead = 0;
};

Archive& TheArchive() { return host::Device<Archive>(); }

/// A read lands in main memory, where the disc and the sound module can reach it.
host::EeAddress Target(host::ByteSpan buffer) { return host::EeMemory().AddressOf(buffer.data()); }

/// A read that the opening tray broke off: as for any file access, the tray callback waits for the right disc and the
/// read is made again. Until start-up sets the callback the read fails.
bool WaitedForTheDisc() {
  const SystemState& system = System();
  if (!system.trayCallback) return false;
  host::disc::TakeTrayOpened();
  system.trayCallback();
  return true;
}

uint32_t DiscRead(host::ByteSpan buffer, uint32_t sectors, uint32_t firstSector) {
  // The answer is all or nothing: `sectors` or 0. A request for none also gives 0, which BigInit
  // accepts for an empty directory because it compares with the number asked for.
  if (sectors == 0) return 0;
  for (;;) {
    while (!snd_ReadSectors(firstSector, sectors, Target(buffer))) host::Idle();
    // The error is asked for only after the wait, when the read has ended.
    snd_SyncSectors(0);
    const uint32_t error = SndReadError();
    if (error == 0) return sectors;
    // Only an open tray leads to another round, which repeats the whole read from its first
    // sector. Other errors end it without running the tray callback.
    if (error != static_cast<uint32_t>(host::disc::Error::TrayOpen) || !WaitedForTheDisc()) return 0;
  }
}

std::vector<BigEntry> ParseDirectory(host::ByteView bytes, uint32_t count) {
  std::vector<BigEntry> entries(count);
  host::ByteReader reader(bytes);
  // The braces guarantee that the three words are read from left to right, in the order of the
  // entry's fields. The caller has already checked that `count` entries fit the bytes.
  for (BigEntry& entry : entries) entry = {reader.U32(), reader.U32(), reader.U32()};
  return entries;
}

}  // namespace

std::string BigNormaliseName(std::string_view name) {
  std::string result(name);
  // "fonts/a.tga" becomes "FONTS\A.TGA". The hash tells cases and slashes apart, so BigOpen must
  // put a name through here before hashing it.
  for (char& c : result) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

uint32_t BigNameHash(std::string_view name) {
  // The four lanes take in the same characters and differ only in their starting values. An empty
  // name leaves them untouched and hashes to 0xDEADBEEF.
  std::array<uint8_t, 4> lanes = {0xDE, 0xAD, 0xBE, 0xEF};
  for (const char c : name) {
    for (uint8_t& lane : lanes) lane = kPermutation[lane ^ static_cast<uint8_t>(c)];
  }
  return uint32_t{lanes[0]} << 24 | uint32_t{lanes[1]} << 16 | uint32_t{lanes[2]} << 8 | lanes[3];
}

void BigInit(std::string_view name) {
  Archive& archive = TheArchive();
  // The whole record is replaced, so the directory, the open member and the count of bytes read
  // start afresh.
  archive = {.name = std::string(name)};
  const SystemState& system = System();
  host::EeBuffer trailer(kBigSector);
  host::EeBuffer directory(kBigDirectoryLimit);
  std::string path;
  uint32_t directoryBytes = 0, count = 0, start = 0;
  const auto readTrailer = [&] {
    host::ByteReader words(trailer.Span());
    // The three words are read in the order in which they lie, so these reads must not be
    // rearranged.
    words.Skip(kTrailerSectors * 4);
    directoryBytes = words.U32() * kBigSector;
    start = words.U32();
    count = words.U32();
    // A trailer that claims more than the directory can hold is that of a damaged or cut archive, which is named.
    if (directoryBytes > kBigDirectoryLimit || size_t{count} * kBigEntryBytes > directoryBytes) {
      ShellHalt("NOT ENOUGH ROOM FOR RESOURCE DIRECTORY (" + std::to_string(directoryBytes) + ")\nBigInit(): " + path +
                " is damaged or cut short\n");
    }
  };

  if (system.discMode) {
    // The search takes a path without a device name, such as "\KONFIGO\DATA.BIG;1", unlike the
    // path from FilePath.
    path = BigNormaliseName(system.discFolder.empty() ? "\\" + std::string(name) + ";1"
                                                      : "\\" + system.discFolder + "\\" + std::string(name) + ";1");
    const auto extent = host::disc::Search(path);
    // A partly filled last sector counts as a whole one, since the trailer is looked for in the
    // last sector. A missing archive gives 0, and the test below then stops before it uses
    // `extent` or subtracts 1 from 0.
    const uint32_t sectors =
        extent ? static_cast<uint32_t>(host::RoundUp<uint64_t>(extent->size, kBigSector) / kBigSector) : 0;
    if (sectors == 0 || DiscRead(trailer.Span(), 1, extent->sector + sectors - 1) != 1) {
      ShellHalt("BigInit(): Can't open " + path + "\n");
    }
    readTrailer();
    const uint32_t directorySectors = directoryBytes / kBigSector;
    // The trailer gives the directory's place relative to the archive, so the archive's own sector
    // is added for the disc.
    if (DiscRead(directory.Span(), directorySectors, extent->sector + start) != directorySectors) {
      ShellHalt("BigInit(): Can't open " + path + "\n");
    }
    archive.firstSector = extent->sector;
  } else {
    path = FilePath(name);
    const int descriptor = FileOpen(name, host::file::kRead);
    if (descriptor < 0) ShellHalt("BigInit(): Can't open " + path + "\n");
    // This reaches the same trailer as the disc branch when the archive is a whole number of
    // sectors long.
    FileSeek(descriptor, -static_cast<int>(kBigSector), static_cast<int>(host::file::Origin::End));
    FileRead(descriptor, trailer.Span());
    readTrailer();
    FileSeek(descriptor, static_cast<int>(start * kBigSector), static_cast<int>(host::file::Origin::Start));
    FileRead(descriptor, directory.Span().first(directoryBytes));
    FileClose(descriptor);
  }

  archive.directory = ParseDirectory(directory.Span(), count);
  // From the development host the sectors stand as they are, and a collision is found when its member is opened.
  if (system.discMode) {
    for (auto entry = archive.directory.rbegin(); entry != archive.directory.rend(); ++entry) {
      if (entry->Collides()) ShellHalt("Gotta check collisions!\n");
      // Sectors become absolute: a member at 20 in an archive at 1000 is kept as 1020. The masks
      // leave the word's other bits as they were, even if the sum outgrows its field. From the
      // host they stay relative, because BigReadSectors seeks within the archive file.
      entry->sectorWord =
          (entry->sectorWord & ~kBigSectorMask) | ((entry->Sector() + archive.firstSector) & kBigSectorMask);
    }
  }
  host::Printf("BigInit(): number of files = %i\n", static_cast<int>(count));
}

BigMember BigOpen(std::string_view name) {
  Archive& archive = TheArchive();
  if (archive.open.firstSector >= 0) {
    host::Print("Didn't close last File!\n");
    BigClose();
  }
  const std::string normalised = BigNormaliseName(name);
  const uint32_t hash = BigNameHash(normalised);
  const std::vector<BigEntry>& entries = archive.directory;

  // The search narrows [lo, hi] until the entry at mid matches or hi reaches lo; the entry at the last mid is taken
  // when its hash matches. An empty directory holds nothing to find.
  const BigEntry* found = nullptr;
  if (!entries.empty()) {
    int lo = 0, hi = static_cast<int>(entries.size()) - 1, mid = hi / 2;
    // The entries must stand in rising order of hash. Among 10, 20 and 30, a search for 30 moves
    // mid from 1 to 2 and leaves the loop as lo meets hi, so the test after the loop finds it.
    // Looking for 5 among 10 and 20 brings hi to -1, and -1 / 2 is 0, so mid is still a valid
    // index.
    while (entries[static_cast<size_t>(mid)].hash != hash) {
      if (entries[static_cast<size_t>(mid)].hash < hash) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
      mid = (lo + hi) / 2;
      if (hi <= lo) break;
    }
    if (mid >= 0 && entries[static_cast<size_t>(mid)].hash == hash) found = &entries[static_cast<size_t>(mid)];
  }
  BigMember member;
  if (found) {
    if (found->Collides()) ShellHalt("Gotta check collisions!\n");
    // The member is open once the archive's file is, from the disc too: the opening checks the tray first, and a
    // disc without the archive has no member to give. From the disc the sectors are then read straight from it.
    const int descriptor = FileOpen(archive.name, host::file::kRead);
    if (descriptor >= 0) member = {static_cast<int32_t>(found->Sector()), found->Size(), descriptor};
  }
  if (member.firstSector < 0) host::Printf("File NOT FOUND - %s\n", normalised.c_str());
  // A failed open is recorded too; its negative sector tells the next BigOpen that there is
  // nothing to close.
  archive.open = member;
  return member;
}

void BigClose() {
  Archive& archive = TheArchive();
  // Without an open descriptor only the record is reset, so the failure paths of BigLoad and
  // BigMalloc can call this as well.
  if (archive.open.descriptor >= 0) FileClose(archive.open.descriptor);
  archive.open = {};
}

int BigSize(const BigMember& member, int offset, int whence) {
  if (member.firstSector < 0) return 0;
  // This works out a position and moves nothing: for a size of 5000, an offset of -1000 from the
  // end gives 4000. For the other origins the offset comes back unchanged.
  if (whence == static_cast<int>(host::file::Origin::End)) return static_cast<int>(member.size) + offset;
  return offset;
}

uint32_t BigReadSectors(host::ByteSpan buffer, uint32_t sectors, uint32_t firstSector, int descriptor) {
  // The request is cut to the whole sectors that the buffer holds, so a buffer smaller than one
  // sector reads nothing.
  sectors = std::min<uint32_t>(sectors, static_cast<uint32_t>(buffer.size() / kBigSector));
  uint32_t read = 0;
  if (System().discMode) {
    read = DiscRead(buffer, sectors, firstSector);
  } else {
    FileSeek(descriptor, static_cast<int>(firstSector * kBigSector), static_cast<int>(host::file::Origin::Start));
    const int bytes = FileRead(descriptor, buffer.first(sectors * kBigSector));
    // A short last sector counts as a whole one, so that the host reports sectors as the disc
    // does.
    read = bytes <= 0 ? 0 : static_cast<uint32_t>(host::RoundUp(static_cast<size_t>(bytes), kBigSector) / kBigSector);
  }
  TheArchive().bytesRead += uint64_t{read} * kBigSector;
  return read;
}

uint64_t BigBytesRead() { return TheArchive().bytesRead; }

size_t BigRead(host::ByteSpan buffer, size_t elementSize, size_t count, const BigMember& member, uint32_t offset) {
  if (member.firstSector < 0 || elementSize == 0) return 0;
  const auto sectors = static_cast<uint32_t>((elementSize * count + kBigSector - 1) / kBigSector);
  // The offset is rounded down to its sector, so the buffer begins with that sector's first byte,
  // not with the byte at `offset`.
  const uint32_t read = BigReadSectors(buffer, sectors, static_cast<uint32_t>(member.firstSector) + offset / kBigSector,
                                       member.descriptor);
  // The answer covers all that was read and can exceed `count`: one byte more than a sector reads
  // two sectors and reports the bytes of both. Callers therefore test with >=.
  return read * kBigSector / elementSize;
}

std::optional<size_t> BigLoad(host::ByteSpan buffer, std::string_view name) {
  const BigMember member = BigOpen(name);
  if (member.firstSector < 0) {
    BigClose();
    return std::nullopt;
  }
  std::optional<size_t> result;
  // Without this test BigReadSectors would cut the read to fit the buffer, and the member's tail
  // would be missing.
  if (host::RoundUp<size_t>(member.size, kBigSector) > buffer.size()) {
    host::Printf("BigLoad(): %s does not fit its buffer\n", std::string(name).c_str());
  } else if (BigRead(buffer, 1, member.size, member, 0) >= member.size) {
    result = member.size;
  } else {
    host::Printf("BigLoad(): Can't read %s\n", std::string(name).c_str());
  }
  BigClose();
  return result;
}

std::optional<host::EeBuffer> BigMalloc(std::string_view name, size_t* size) {
  const BigMember member = BigOpen(name);
  if (member.firstSector < 0) {
    BigClose();
    return std::nullopt;
  }
  host::EeBuffer buffer(host::RoundUp<size_t>(std::max<uint32_t>(member.size, 1), kBigSector));
  std::optional<host::EeBuffer> result;
  // A block that could not be had gives nothing, without a message, where FileMalloc halts. `size`
  // is written only on success.
  if (buffer && BigRead(buffer.Span(), 1, member.size, member, 0) >= member.size) {
    if (size) *size = member.size;
    result = std::move(buffer);
  } else if (buffer) {
    host::Printf("BigMalloc(): Can't read %s\n", std::string(name).c_str());
  }
  BigClose();
  return result;
}

}  // namespace konfigo

/*
 * Tests the file layer on a simulated disc: names are resolved to archive entries, loose files or
 * host files, and their data is read at once or by a background queue, passing through a block
 * cache and, for packed files, an unpacker. The fixture builds a disc with whole and damaged
 * contents and opens two of its archives before each test. Background requests move on as a test
 * calls AsyncService, which lets it stop between steps to inject an error, open the tray or close
 * an archive. Both ways of reading share the block cache, so tests that need the drive to work
 * invalidate it first.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <sstream>

#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "sampledisc/vorn/ArkWriter.h"
#include "tests/support/Damage.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Zone.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/Gzip.h"
#include "vorn/platform/file/OpenArkObject.h"
#include "vorn/platform/file/SectorCache.h"

namespace {

using host::Bytes;
using testing::HasSubstr;

// The bytes depend on their position, so a block delivered in the wrong place shows up in a
// comparison: byte 16 is 256 / 251 = 1 and byte 100 is 10000 / 251 = 39.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * i / 251);
  return bytes;
}

/// A reordered archive of four blocks, whose song crosses three borders, beside two loose files.
class Files : public test::VornTest {
 protected:
  // Capitals and backslashes make each use of this name test the matching of names as well.
  static constexpr char kSong[] = "Levels\\Song1\\Song.MID";
  static constexpr char kTail[] = "levels/tail.txt";

  void SetUp() override {
    sampledisc::ArkWriter levels("levels"), root;
    levels.Add(kSong, mSong);
    levels.Add("levels/a.gz", GzipPack(Bytes(5000, 7)));
    // Twenty zero bytes lack the gzip signature, so unpacking fails at the header; the next file
    // fails at its very end instead.
    levels.Add("levels/bad.gz", Bytes(20, 0));
    // Whole deflate data under a trailer whose checksum it does not match, as a stretch garbled on the disc leaves it.
    Bytes unchecked = GzipPack(Bytes(5000, 7));
    // A gzip member ends in four bytes of checksum and four of length, so this is the checksum's
    // first byte.
    unchecked[unchecked.size() - 8] ^= 1;
    levels.Add("levels/crc.gz", unchecked);
    levels.Add(kTail, {1, 2, 3});
    // This name lies below "levels" but is stored in root.ark. While levels.ark is open it answers
    // for that folder, and the file cannot be found.
    root.Add("levels/hidden.txt", {1});
    sampledisc::DiscBuilder disc;
    disc.Add("cut.ark", CutArchive());
    disc.Add("root.ark", root.Build());
    disc.Add("levels.ark", levels.Build(std::vector<int16_t>{0, 3, 1, 2}));
    disc.Add("dir/loose.bin", mSong);
    disc.Add("dir/small.bin", Bytes({4, 5, 6}));
    disc.Add("loose.py", "pass");
    Insert(disc);
    // cut.ark stays closed here; the test about damaged entries opens it itself.
    ASSERT_TRUE(ArkfileOpen("root.ark") && ArkfileOpen("levels.ark"));
  }

  // Takes the result and owns its buffer, which is freed on return. Call it once for a read: an id
  // whose result has already been taken stays Pending, and the loop would not end. Starting from
  // null and 0 turns a failure that sets neither into empty bytes.
  static std::pair<AsyncStatus, Bytes> Collect(int id) {
    void* buffer = nullptr;
    int size = 0;
    AsyncStatus status;
    while ((status = AsyncGetResult(id, &buffer, &size)) == AsyncStatus::Pending) AsyncService();
    const std::unique_ptr<uint8_t, ZoneDeleter> owner(static_cast<uint8_t*>(buffer));
    return {status, Bytes(owner.get(), owner.get() + size)};
  }

  /// Files a to d below "cut", in that order: a with a negative length, b running far past the archive's end, c
  /// starting beyond the 2 GB that a file position reaches, d whole.
  static Bytes CutArchive() {
    sampledisc::ArkWriter cut("cut");
    for (const char* name : {"cut/a.bin", "cut/b.bin", "cut/c.bin", "cut/d.bin"}) cut.Add(name, {7, 8, 9});
    Bytes archive = cut.Build();
    const auto entry = [&](int index, int field, uint32_t value) {
      // The word at offset 8 holds the position of the entry table, whose entries are 24 bytes
      // long. The field at 12 of entry 2 is thus 24 * 2 + 12 = 60 bytes into the table.
      const size_t at = host::LoadScalar<uint32_t>(archive.data() + 8) + 24 * index + field;
      for (int i = 0; i < 4; ++i) archive[at + i] = static_cast<uint8_t>(value >> 8 * i);
    };
    constexpr int kSector = 12, kLength = 16;
    // All bits set read back as -1 in a signed length.
    entry(0, kLength, UINT32_MAX);
    entry(1, kLength, 8 * kArkBlockSize);
    entry(2, kSector, 1 << 16);
    return archive;
  }

  const Bytes mSong = Pattern(200000);
};

TEST_F(Files, ReadTheSameInTheBackgroundAndAtOnce) {
  for (const char* name : {kSong, "dir/loose.bin"}) {
    EXPECT_EQ(Collect(AsyncRead(name)), std::pair(AsyncStatus::Ok, mSong)) << name;
    // The background read has left the song's blocks in the cache; dropping them makes the read at
    // once fetch them itself.
    SectorCacheInvalidate(ArkfileFind("levels.ark")->Id());
    EXPECT_EQ(SysLoadFile(name), mSong) << name;
  }
  EXPECT_EQ(Collect(AsyncRead("levels/a.gz")), std::pair(AsyncStatus::Ok, Bytes(5000, 7)));
  // For a packed file this is the unpacked size, not the number of bytes stored.
  EXPECT_EQ(SysFileSize("levels/a.gz"), 5000);
  EXPECT_EQ(Collect(AsyncRead("levels/bad.gz")).first, AsyncStatus::UnpackFailed);
  EXPECT_EQ(Collect(AsyncRead("levels/crc.gz")).first, AsyncStatus::UnpackFailed);
  EXPECT_EQ(Collect(AsyncRead("missing")).first, AsyncStatus::OpenFailed);
  char small[2];
  // The file has three bytes and the buffer two. The request is already finished when it returns,
  // so no AsyncService is needed.
  EXPECT_EQ(AsyncGetResult(AsyncRead(kTail, small, sizeof small)), AsyncStatus::BufferTooSmall);
}

TEST_F(Files, SynchronousModeFinishesAtOnce) {
  // With this off, AsyncRead completes the read before it returns, and the result is there without
  // a call to AsyncService.
  TheBootConfig.asyncOn = false;
  Bytes buffer(mSong.size());
  EXPECT_EQ(AsyncGetResult(AsyncRead(kSong, buffer.data(), std::ssize(buffer))), AsyncStatus::Ok);
  EXPECT_EQ(buffer, mSong);
}

TEST_F(Files, NamesAreSoughtInOneArchiveThenOnTheDiscThenOnTheHost) {
  EXPECT_LT(SysOpen("levels/hidden.txt"), 0);
  EXPECT_LT(SysOpen("loose.py"), 0);
  EXPECT_FALSE(SysSaveFile("new.gz", "x", 1));
  EXPECT_TRUE(SysSaveFile("new.txt", "x", 1));
  // The save above has written the file to the host, but in this boot mode a lookup does not go
  // there, and a file that is not found has length 0.
  EXPECT_EQ(SysFileLength("new.txt"), 0);
  EXPECT_EQ(host::file::Load("host0:new.txt"), Bytes{'x'});
  // A device in a name is no way around the archives, the disc's names or the rules of the disc.
  EXPECT_LT(SysOpen("cdrom0:dir/small.bin"), 0);
  EXPECT_LT(SysOpen("cdrom0:\\DIR\\SMALL.BIN;1"), 0);
  EXPECT_EQ(SysOpen("host0:loose.py"), -1);
  EXPECT_FALSE(SysSaveFile("host0:new.gz", "x", 1));
  EXPECT_LT(SysOpen("host0:new.txt"), 0);
  // In this mode the host is searched too, and loose.py, refused above by its name, can be opened.
  TheBootConfig.bootMode = BootMode::CdHost;
  EXPECT_EQ(SysFileLength("new.txt"), 1);
  EXPECT_EQ(SysFileLength("loose.py"), 4);
  EXPECT_THAT(test::HaltMessage([] { SysOpen("./x"); }), HasSubstr("Arkfile crisis"));

  // An archive that only the host has opens, but the drive cannot read it: it is looked for on the disc by its disc
  // name.
  const Bytes archive = sampledisc::ArkWriter().Build();
  ASSERT_TRUE(SysSaveFile("host.ark", archive.data(), archive.size()));
  TakeText();
  EXPECT_FALSE(ArkfileOpen("host.ark"));
  EXPECT_EQ(TakeText(), "razCdSearchFile failed on: cdrom0:\\\\HOST.ARK;1\n");
  // With background reading off the archive needs no place on the disc, so the same file now opens
  // from the host.
  TheBootConfig.asyncOn = false;
  EXPECT_TRUE(ArkfileOpen("host.ark"));
  EXPECT_TRUE(ArkfileClose("host.ark"));
}

TEST_F(Files, TheTraceTellsWhatEachOpenFoundAndRefusedNamesAreNotLookedFor) {
  using testing::ElementsAre;
  using testing::MatchesRegex;
  ASSERT_TRUE(FileTraceOpen("trace.txt"));
  SysClose(SysOpen(kTail));
  EXPECT_EQ(SysOpen("loose.py"), -1);
  EXPECT_EQ(SysOpen("new.gz", kOpenReplace), -1);
  EXPECT_LT(SysOpen("dir/missing.bin"), 0);
  FileTraceClose();

  const std::string trace(host::AsText(host::file::Load("host0:trace.txt").value_or(Bytes())));
  std::vector<std::string> lines;
  // A line is added before each attempt to read one, so the last, failed attempt leaves an empty
  // string behind, which the pop below removes.
  for (std::istringstream in(trace); std::getline(in, lines.emplace_back());) continue;
  lines.pop_back();
  // Refused names are logged without a descriptor because no lookup took place; the missing file
  // was looked for and shows the negative result in hexadecimal.
  EXPECT_THAT(lines, ElementsAre(MatchesRegex("open\\(levels/tail\\.txt\\) at t:0\\.000000 ark fd \\$4[0-9a-f]{3}"),
                                 MatchesRegex("close\\(\\$4[0-9a-f]{3}\\) at t:0\\.000000"),
                                 "open(loose.py) at t:0.000000", "open(new.gz) at t:0.000000",
                                 MatchesRegex("open\\(dir/missing\\.bin\\) at t:0\\.000000 bad fd \\$f[0-9a-f]{7}")));
}

TEST_F(Files, EveryDescriptorWithoutAKindIsTheConsole) {
  const int entry = SysOpen(kTail);
  TakeText();
  // An archive entry's descriptor carries a kind in its upper bits, as the $4 in the trace shows.
  // These small numbers carry none, and -1 is not taken for the console either.
  for (const int fd : {0, 1, 2, 5}) {
    EXPECT_TRUE(SysIsatty(fd)) << fd;
    EXPECT_EQ(SysWrite(fd, "ok", 2), 2) << fd;
    EXPECT_EQ(SysSeek(fd, 0, SeekFrom::Start), -1) << fd;
  }
  EXPECT_EQ(TakeText(), "okokokok");
  EXPECT_FALSE(SysIsatty(entry));
  EXPECT_FALSE(SysIsatty(-1));
  EXPECT_EQ(SysWrite(entry, "x", 1), -1);
  EXPECT_EQ(SysWrite(-1, "x", 1), -1);
  SysClose(entry);
}

TEST_F(Files, RequestsForOneBlockShareOneRead) {
  const int before = host::OperationCount(host::FaultSite::Disc);
  const int first = AsyncRead(kTail);
  // One call gets the block's read under way, so the second request and the read at once both have
  // to join it instead of starting their own.
  AsyncService();
  const int second = AsyncRead(kTail);
  EXPECT_EQ(SysLoadFile(kTail), Bytes({1, 2, 3}));
  EXPECT_EQ(Collect(first).second, Bytes({1, 2, 3}));
  EXPECT_EQ(Collect(second).second, Bytes({1, 2, 3}));
  EXPECT_EQ(host::OperationCount(host::FaultSite::Disc) - before, 2) << "one seek and one read";
}

// A block chained while it was not cached is read by the drive, even when a read at once has cached it meanwhile.
TEST_F(Files, AChainedBlockIsFetchedEvenWhenCachedMeanwhile) {
  // No AsyncService follows yet, so the request is queued while its block is neither cached nor
  // being read.
  const int id = AsyncRead(kTail);
  const int before = host::OperationCount(host::FaultSite::Disc);
  EXPECT_EQ(SysLoadFile(kTail), Bytes({1, 2, 3}));
  // What the read at once costs is measured separately, so that the last check can tell the
  // background request's two operations from it.
  const int atOnce = host::OperationCount(host::FaultSite::Disc) - before;
  AsyncService();
  EXPECT_EQ(AsyncQueueCounts().pending, 1) << "the request waits for the drive";
  EXPECT_EQ(Collect(id).second, Bytes({1, 2, 3}));
  EXPECT_EQ(host::OperationCount(host::FaultSite::Disc) - before, atOnce + 2) << "its own seek and read";
}

TEST_F(Files, ALooseFileDoesNotWaitForTheArchiveBlocksAheadOfIt) {
  // The song is queued first and needs four blocks. If requests were served strictly in order, the
  // small file would finish last.
  const int song = AsyncRead(kSong);
  const int small = AsyncRead("dir/small.bin");
  void* buffer = nullptr;
  AsyncStatus status;
  while ((status = AsyncGetResult(small, &buffer)) == AsyncStatus::Pending) AsyncService();
  const std::unique_ptr<uint8_t, ZoneDeleter> owner(static_cast<uint8_t*>(buffer));
  EXPECT_EQ(status, AsyncStatus::Ok);
  EXPECT_EQ(Bytes(owner.get(), owner.get() + 3), Bytes({4, 5, 6}));
  EXPECT_EQ(AsyncQueueCounts().pending, 1) << "the archive request still waits for its blocks";
  EXPECT_EQ(Collect(song), std::pair(AsyncStatus::Ok, mSong));
}

TEST_F(Files, AnOpenedTrayIsForgivenTwice) {
  TakeText();
  // Two failures are retried away and the read succeeds; the three injected further down outlast
  // the retries and halt the program.
  host::disc::InjectError(host::disc::Error::TrayOpen, 2);
  EXPECT_EQ(Collect(AsyncRead(kTail)).second, Bytes({1, 2, 3}));
  // The tail's block is the first that the archive's order records, and each repeated seek asks for it again.
  EXPECT_EQ(TakeText(), "OPTIMIZED ARKFILE ORDERING FAILURE AT INDEX: 2\n");
  host::disc::InjectError(host::disc::Error::TrayOpen, 3);
  const int id = AsyncRead(kSong);
  EXPECT_THAT(test::HaltMessage([&] { Collect(id); }), HasSubstr("FAILED TRYING TO READ SECTOR: 1"));
  // The halt broke out of Collect with the request still queued, so it has to be withdrawn before
  // the test ends.
  AsyncCancel(id);
}

// The file service's opens and reads, and the archives' own block reads, fail at once while the tray is open; only
// the disc reader's blocks wait for it (above).
TEST_F(Files, ReadsAtOnceFailWhileTheTrayIsOpen) {
  using namespace std::chrono_literals;
  // Opens the tray, arranges for it to close in one second and returns the moment of opening. A
  // call that fails in less than a second cannot have waited for it to close.
  const auto closesLater = [] {
    host::disc::OpenTray();
    host::Schedule(1s, [] { host::disc::CloseTray(); });
    return host::Now();
  };
  for (const char* name : {"dir/loose.bin", kSong}) {
    // Cached blocks would satisfy the song's read without the drive, and the failure expected
    // below would not happen.
    SectorCacheInvalidate(ArkfileFind("levels.ark")->Id());
    const host::Time opened = closesLater();
    EXPECT_EQ(SysLoadFile(name), std::nullopt) << name;
    EXPECT_LT(host::Now() - opened, 1s) << name << " waited for the tray";
    // Once the tray is shut the same read has to succeed, which shows that the failure left
    // nothing wrong in the cache.
    host::disc::WaitReady();
    EXPECT_EQ(SysLoadFile(name), mSong) << name;
  }
  closesLater();
  // A name that is refused gives exactly -1; a value below that comes from the file service.
  EXPECT_LT(SysOpen("dir/loose.bin"), -1) << "the file service's own failure";
  host::disc::WaitReady();

  // An archive does not open, and says nothing.
  TakeText();
  ASSERT_TRUE(ArkfileClose("root.ark"));
  const host::Time opened = closesLater();
  EXPECT_FALSE(ArkfileOpen("root.ark"));
  EXPECT_LT(host::Now() - opened, 1s);
  host::disc::WaitReady();
  EXPECT_TRUE(ArkfileOpen("root.ark"));
  EXPECT_EQ(TakeText(), "");

  // Opened in the middle of a read.
  SectorCacheInvalidate(ArkfileFind("levels.ark")->Id());
  const host::Time start = host::Now();
  // The delay is short so that the tray opens after the read has begun, unlike the cases above,
  // where it is open beforehand.
  host::Schedule(100us, [] { host::disc::OpenTray(); });
  host::Schedule(1s, [] { host::disc::CloseTray(); });
  EXPECT_EQ(SysLoadFile(kSong), std::nullopt);
  EXPECT_LT(host::Now() - start, 1s);
  host::disc::WaitReady();
}

TEST_F(Files, AFailedReadIsReportedAndCachesNothing) {
  // The file is opened before the error is injected, so that the error meets the read and not the
  // open.
  const SysFile file(kTail);
  uint8_t bytes[3];
  host::disc::InjectError(host::disc::Error::Read);
  EXPECT_EQ(SysRead(file.Descriptor(), bytes, 3), -1);
  // Had the failed read left its block in the cache, this would return wrong data instead of the
  // file.
  EXPECT_EQ(SysLoadFile(kTail), Bytes({1, 2, 3}));

  const int id = AsyncRead("dir/loose.bin");
  host::disc::InjectError(host::disc::Error::Read);
  EXPECT_EQ(Collect(id).first, AsyncStatus::ReadFailed);
}

TEST_F(Files, StreamsSuccessiveRangesToACallback) {
  struct Counter : AsyncCallback {
    void OnComplete(int, int, void*, int size, AsyncStatus) override { total += size; }
    int total = 0;
  };
  // An archive entry moves on as each range is queued, so a stream may queue ahead; a loose file moves on as its
  // pieces are read, so its stream queues each range after the last has arrived.
  const struct {
    const char* name;
    int queuedAhead;
    int positionWhileQueued;
  } cases[] = {{kSong, 4, 200000}, {"dir/loose.bin", 1, 0}};
  for (const auto& c : cases) {
    const SysFile file(c.name);
    Counter counter;
    Bytes buffer(mSong.size());
    // The archive entry queues all four ranges of 50000 bytes in one pass; the loose file takes
    // four passes of one range.
    for (int done = 0; done < 4;) {
      for (int i = 0; i < c.queuedAhead; ++i, ++done)
        AsyncReadCallback(file.Descriptor(), &buffer[done * 50000], 50000, false, &counter);
      // True in the first pass alone, before AsyncService has run: the entry's position is already
      // 200000, the loose file's still 0.
      if (done == c.queuedAhead) {
        EXPECT_EQ(SysSeek(file.Descriptor(), 0, SeekFrom::Current), c.positionWhileQueued) << c.name;
      }
      while (counter.total < done * 50000) AsyncService();
      EXPECT_EQ(SysSeek(file.Descriptor(), 0, SeekFrom::Current), done * 50000) << c.name;
    }
    EXPECT_EQ(buffer, mSong) << c.name;
  }
}

TEST_F(Files, AFinishedReadGoesToWhoeverTakesItFirst) {
  struct Counter : AsyncCallback {
    void OnComplete(int, int, void*, int, AsyncStatus) override { ++calls; }
    int calls = 0;
  };
  Counter counter;
  // A file that cannot be opened finishes the request at once, but its callback waits for the next
  // AsyncService, which leaves room to take the result first.
  const int taken = AsyncRead("missing", nullptr, 0, &counter);
  EXPECT_EQ(AsyncGetResult(taken), AsyncStatus::OpenFailed) << "finished before its callback was called";
  AsyncService();
  EXPECT_EQ(counter.calls, 0);

  const int delivered = AsyncRead("missing", nullptr, 0, &counter);
  AsyncService();
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(AsyncGetResult(delivered), AsyncStatus::Pending) << "the callback had it";
}

// The leak checker finds the buffers of unclaimed reads if the reset lets them go.
TEST_F(Files, AResetFreesTheBuffersOfUnclaimedReads) {
  const int done = AsyncRead(kTail);
  AsyncRead(kSong);
  while (AsyncQueueCounts().pending > 1) AsyncService();
  EXPECT_EQ(AsyncQueueCounts().completed, 1);
  // The song is left unfinished on purpose, so that the reset meets one read that is complete and
  // one that is under way.
  EXPECT_EQ(AsyncQueueCounts().pending, 1);
  host::ResetConsole();
  EXPECT_EQ(AsyncGetResult(done), AsyncStatus::Pending) << "a reset forgets every read";
}

TEST_F(Files, ClosingAnArchiveClosesItsEntriesFirstAndFailsItsRequests) {
  const int id = AsyncRead(kSong);
  AsyncService();
  // The song's entry is still open for the request. The first close shuts such entries and returns
  // false; the second finds none and closes the archive itself.
  EXPECT_FALSE(ArkfileClose("levels.ark"));
  EXPECT_TRUE(ArkfileClose("levels.ark"));
  EXPECT_EQ(Collect(id).first, AsyncStatus::ReadFailed);
  // With levels.ark gone, nothing hides the file of this name in root.ark.
  EXPECT_EQ(SysFileLength("levels/hidden.txt"), 1);
}

TEST_F(Files, HandlesWrapAroundThoseStillOpen) {
  const SysFile kept(kSong);
  // So many opens use up the handle numbers and start over. The number that `kept` holds must be
  // passed over, and its seek to the end still has to give the song's length.
  for (int i = 0; i < 17000; ++i) ASSERT_EQ(SysFileLength(kTail), 3) << i;
  EXPECT_EQ(SysSeek(kept.Descriptor(), 0, SeekFrom::End), std::ssize(mSong));
}

/// Memory zones on for the cache, until the end of the scope; then the cache is on the heap again.
struct ZonesForTheCache {
  ZonesForTheCache() { ZoneEnable(true); }
  ~ZonesForTheCache() {
    // The cache has to give up its memory while the zones are still on, since it may have come
    // from one. Only then can they be switched off and the cache be set up on the heap.
    SectorCacheShutdown();
    ZoneEnable(false);
    SectorCacheInit(8);
  }
};

/// How many blocks the cache holds at once.
int CachedBlocks() {
  int count = 0;
  // Locking each record keeps it from being handed out again, so null comes back when all are
  // taken, and the count is the capacity. The records stay locked; set the cache up anew before
  // using it for anything else.
  while (SectorCacheRecord* record = SectorCacheGetLRU(1, count)) {
    SectorCacheLockRecord(*record);
    ++count;
  }
  return count;
}

TEST_F(Files, TheCacheTakesItsSizeFromItsZoneAndOnlyWithoutOneFromTheCaller) {
  SectorCacheInit(3);
  EXPECT_EQ(CachedBlocks(), 8) << "zones off: as many as the zone would hold";

  const ZonesForTheCache zones;
  SectorCacheInit(3);
  EXPECT_EQ(CachedBlocks(), 3) << "zones on, but no zone";
  // The spare 100 bytes do not make a third block, so the zone holds two, and the 8 asked for
  // below has no effect.
  ASSERT_GE(ZoneCreate("seccache", 2 * kArkBlockSize + 100), 0);
  SectorCacheInit(8);
  EXPECT_EQ(CachedBlocks(), 2);
}

TEST_F(Files, TheCacheEvictsTheOldestUnlockedBlock) {
  const ZonesForTheCache zones;
  SectorCacheInit(3);
  for (const int block : {0, 1, 2}) SectorCacheGetLRU(9, block);
  SectorCacheLock(9, 0);
  // Finding a block counts as using it. Record 0 is locked and record 1 is now the newest, so
  // block 3 takes record 2 and block 4 then takes record 1.
  SectorCacheFind(9, 1);
  EXPECT_EQ(SectorCacheIndexOf(SectorCacheGetLRU(9, 3)), 2);
  EXPECT_EQ(SectorCacheIndexOf(SectorCacheGetLRU(9, 4)), 1);
  EXPECT_TRUE(SectorCacheFind(9, 0)->IsLocked()) << "a hit keeps the lock";
  SectorCacheUnlock(9, 0);
  // The latest uses were block 3 in record 2, block 4 in record 1 and the unlocking of record 0,
  // so they are given up in that order.
  for (const int expected : {2, 1, 0})
    EXPECT_EQ(SectorCacheIndexOf(SectorCacheGetLRU(9, 5 + expected)), expected) << "unlocking counts as the latest use";

  SectorCacheInit(3);
  EXPECT_EQ(SectorCacheIndexOf(SectorCacheGetLRU(4, 0)), 0) << "free records go first, in table order";
  SectorCacheGetLRU(5, 0);
  SectorCacheInvalidate(4);
  EXPECT_EQ(SectorCacheFind(4, 0), nullptr);
  EXPECT_NE(SectorCacheFind(5, 0), nullptr) << "another archive's block stays";
  // The invalidated record and the one not yet used are free, so these two blocks fit without
  // evicting block 0, which is then locked as the third.
  for (const int block : {1, 2}) SectorCacheLockRecord(*SectorCacheGetLRU(5, block));
  SectorCacheLock(5, 0);
  EXPECT_EQ(SectorCacheGetLRU(5, 3), nullptr) << "every record locked";
}

TEST_F(Files, ReadsAHandWrittenArchiveAndSurvivesDamagedOnes) {
  Bytes tables(302);
  const auto put = [&](size_t offset, Bytes bytes) { std::ranges::copy(bytes, tables.begin() + offset); };
  // The words are little-endian: 0, 1, 0, 0 is 256, where the file's entry is put, and 24, 1 is
  // 280, 32, 1 is 288 and 38, 1 is 294, the places of the tables and strings behind it.
  put(4, {2, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 24, 1, 0, 0, 1, 0, 0, 0, 32, 1, 0, 0, 2, 0, 0, 0, 38, 1, 0, 0, 0, 0, 1});
  put(64, sampledisc::ToBytes("C:/Run/Top"));
  // In the entry, 32, 1 is 288, where "abc" starts, and 44, 1 is 300, the offset that a successful
  // search returns. With a length of 2 the data ends at 302, the size of the buffer.
  put(256, {0x29, 1, 0, 0, 32, 1, 0, 0, 0, 0, 44, 1, 0, 0, 0, 0, 2});
  put(280, {'d', 0, 0, 0, 36, 1, 0, 0, 'a', 'b', 'c', 0, 'd', 0});
  // Takes a possibly damaged start of an archive, fills it up to a whole block and reads its
  // tables. Rejected tables and an unfound name both give -1. The dump walks the accepted tables
  // too, so damage that slips past ReadTables is met there as well.
  const auto find = [](host::ByteView start) -> int {
    Bytes block(start.begin(), start.end());
    block.resize(kArkBlockSize);
    OpenArkObject archive("test", 0, 0);
    // "top" is the last folder of the header's path "C:/Run/Top", in lower case.
    const ArkName name("top/d/abc");
    if (!archive.ReadTables(block, kArkBlockSize) || !name.IsBelow(archive.Root())) return -1;
    ArkDump(archive);
    return archive.Find(name) ? archive.Find(name)->sectorOffset : -1;
  };
  EXPECT_EQ(find(tables), 300);
  test::FeedDamagedCopies(tables, find);
  // Offset 293 is the zero that ends "d", the last string before the end of the string area at
  // 294.
  tables[293] = 'x';
  EXPECT_EQ(find(tables), -1) << "an unterminated string";
  tables[293] = 0;
  TakeText();
  put(64, sampledisc::ToBytes("C:\\Run\\Top"));
  EXPECT_EQ(find(tables), -1) << "backslashes do not part the folders of the header's path";
  EXPECT_THAT(TakeText(), HasSubstr("ERROR - BAD PATH IN ARKFILE HEADER FOR ARKFILE: test\n"));
  put(64, sampledisc::ToBytes("C:/Run/Top"));
  put(40, {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(find(tables), 300) << "an optimized archive with an empty ordering table";
  EXPECT_THAT(TakeText(), HasSubstr("FOUND OPTIMIZED ARKFILE test, optimized flag: -1\n"));
}

TEST_F(Files, AnArchiveWithFilesItDoesNotHoldWholeOpensAndReadsItsOtherFiles) {
  // Three bad entries do not keep the archive from opening; they are refused one by one when they
  // are opened.
  ASSERT_TRUE(ArkfileOpen("cut.ark"));
  EXPECT_EQ(SysLoadFile("cut/d.bin"), Bytes({7, 8, 9}));
  EXPECT_EQ(Collect(AsyncRead("cut/d.bin")), std::pair(AsyncStatus::Ok, Bytes({7, 8, 9})));
  // Read in the background, the blocks past the archive's end would come from whatever lies after it on the disc.
  for (const char* unreadable : {"cut/a.bin", "cut/b.bin", "cut/c.bin"}) {
    EXPECT_FALSE(SysFile(unreadable).IsOpen()) << unreadable;
    EXPECT_EQ(SysLoadFile(unreadable), std::nullopt) << unreadable;
    EXPECT_NE(Collect(AsyncRead(unreadable)).first, AsyncStatus::Ok) << unreadable;
  }
  EXPECT_THAT(TakeText(), testing::Not(HasSubstr("DAMAGED")));
}

TEST_F(Files, GzipKeepsWithinItsBufferAndIgnoresTheChecksum) {
  // A ten-byte gzip header whose flag 8 announces a file name, the name "n", then one stored block
  // of two bytes, "hi". The four nines stand where the checksum belongs and do not match, which
  // the in-memory unpacker accepts.
  const Bytes named = {0x1F, 0x8B, 8,    8,   0,   0, 0, 0, 0, 3, 'n', 0, 1, 2,
                       0,    0xFD, 0xFF, 'h', 'i', 9, 9, 9, 9, 2, 0,   0, 0};
  Bytes out(600);
  EXPECT_EQ(GzipUnpackMemory(named.data(), std::ssize(named), out.data(), 2), 2);
  EXPECT_EQ(out[1], 'i');
  EXPECT_EQ(GzipUnpackMemory(named.data(), std::ssize(named), out.data(), 1), -1);
  EXPECT_THAT(TakeText(), HasSubstr("(in-memory): unpacked data does not fit\n"));
  // Twelve bytes reach just past the name, so the input ends before the first block.
  EXPECT_EQ(GzipUnpackMemory(named.data(), 12, out.data(), std::ssize(out)), -1);
  EXPECT_THAT(TakeText(), HasSubstr("GZIP ERROR: (in-memory): unexpected end of file\n"));
  // A file that cannot be opened gives the system's error text for its name, on a line of its own.
  EXPECT_EQ(GzipUnpackFile("missing.gz", out.data(), std::ssize(out)), -1);
  EXPECT_EQ(TakeText(), "missing.gz: No such file or directory\n");
  const Bytes member = GzipPack(Pattern(600));
  EXPECT_EQ(member[9], 11);
  test::FeedDamagedCopies(
      member,
      [&](host::ByteView copy) {
        // Damage may make unpacking fail with -1 or yield fewer bytes, but it must never report
        // more than the buffer's 600.
        EXPECT_LE(GzipUnpackMemory(copy.data(), std::ssize(copy), out.data(), std::ssize(out)), 600);
      },
      20);
}

}  // namespace

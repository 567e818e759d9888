/*
 * Tests the quenfile module through its RPC service: a client has it make a table of the disc's
 * files, then reads sectors that the table covers. Each test puts a disc in, loads the module and
 * binds to it, and asks for the table before the reads that should succeed. Expected entries and
 * sectors come straight from the emulated drive, so the server is compared with the disc itself.
 * The cache tests count drive operations, in which the tests' own direct reads are included.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/kernel/Faults.h"
#include "host/modules/Loader.h"
#include "host/sif/Rpc.h"
#include "iop/quenfile/protocol.h"
#include "sampledisc/DiscBuilder.h"
#include "tests/support/TestConsole.h"

namespace quenfile {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// One used entry of the table, in a form that whole tables can be compared by.
struct Listed {
  std::string path;
  uint32_t sector, size;
  bool operator==(const Listed&) const = default;
};

class FileServer : public test::ConsoleTest {
 protected:
  void Start(const std::vector<std::string>& arguments = {}) {
    ASSERT_GT(host::LoadModule("cdrom0:\\IRX\\QUENFILE.IRX", arguments), 0);
    // The service may come up only after the load has returned, so binding is tried again while
    // the console runs.
    ASSERT_TRUE(test::RunUntil([&] { return client.Bind(QUENFILE_RPC); }));
  }
  /// The table, or nothing when the reply left the buffer as it was.
  std::optional<std::vector<Listed>> Initialise(uint32_t mode = 1) {
    // The fill tells a refused call from an empty table: an entry in use begins with a slash and a
    // free one with zero, so a first byte that is still 0xEE means that nothing was written.
    host::Bytes reply(kTableSize, 0xEE), request(4);
    host::StoreScalar(request.data(), mode);
    client.Call(CDVD_iopinit, request, reply);
    if (reply[0] == 0xEE) return std::nullopt;
    std::vector<Listed> entries;
    for (size_t i = 0; i < kMaxEntries; ++i) {
      host::ByteReader entry(host::ByteView(reply).subspan(i * kEntrySize, kEntrySize));
      const std::string path(entry.FixedText(kPathSize));
      const uint32_t sector = entry.U32(), size = entry.U32();
      if (path.empty()) {
        EXPECT_EQ(sector + size, 0u);
        // Goes on past a free entry rather than stopping there, so every later entry is still
        // checked or collected.
        continue;
      }
      entries.push_back({path, sector, size});
    }
    return entries;
  }
  /// The sectors, or nothing when the reply left the buffer as it was.
  std::optional<host::Bytes> Read(uint32_t sector, uint32_t count) {
    host::ByteWriter request;
    request.U32(sector).U32(count);
    // A count of zero still gets one sector of buffer, because the check for an untouched reply
    // would hold for an empty one whatever the server did.
    host::Bytes reply(std::max<size_t>(count, 1) * kSectorSize, 0xEE);
    client.Call(CDVD_iopread, request.View(), reply);
    if (std::ranges::all_of(reply, [](uint8_t byte) { return byte == 0xEE; })) return std::nullopt;
    return reply;
  }
  // Reads the same sectors past the server. This is a drive operation too, and raises the count
  // that the cache tests compare.
  static host::Bytes Image(uint32_t sector, uint32_t count) {
    host::Bytes bytes(count * kSectorSize);
    EXPECT_EQ(host::disc::Read(sector, bytes), host::disc::Error::None);
    return bytes;
  }
  // Takes a path without the leading slash that the table's paths bear, and adds it to the
  // expected entry.
  static Listed OnDisc(std::string path) {
    const auto extent = host::disc::Search(path);
    EXPECT_TRUE(extent) << path;
    return {"/" + path, extent ? extent->sector : 0, extent ? extent->size : 0};
  }

  host::RpcClient client;
};

TEST_F(FileServer, ListsTheFolderSortedAndReadsItsSectors) {
  UseSampleDisc();
  Start();
  EXPECT_FALSE(Read(0, 1));     // before the table is made
  EXPECT_FALSE(Initialise(0));  // the sample disc is a CD
  // The refused attempt leaves the drive in the DVD mode it asked for; the next one, with mode 1,
  // sets it to CD.
  EXPECT_EQ(host::disc::GetMediaMode(), host::disc::Media::Dvd);
  const auto table = Initialise();
  ASSERT_TRUE(table);
  EXPECT_EQ(host::disc::GetMediaMode(), host::disc::Media::Cd);
  EXPECT_THAT(*table, ElementsAre(OnDisc("BROVIK03/DATA/MAPS/STAGE1.MAP"), OnDisc("BROVIK03/DATA/MAPS/STAGE2.MAP"),
                                  OnDisc("BROVIK03/DATA/TRACKS.DAT"), OnDisc("BROVIK03/README.TXT")));

  const Listed tracks = OnDisc("BROVIK03/DATA/TRACKS.DAT");
  EXPECT_EQ(Read(tracks.sector, 16), Image(tracks.sector, 16));
  // Sixteen sectors are the most that one call may ask for; one more is refused whole, not
  // shortened.
  EXPECT_FALSE(Read(tracks.sector, 17));
  uint32_t end = 0;
  // The end is the first sector after the last file. Sizes round up to whole sectors: 2049 bytes
  // give (2049 + 2047) / 2048 = 2. The read of end - 1 must then succeed and that of end must
  // fail.
  for (const Listed& entry : *table) end = std::max(end, entry.sector + (entry.size + 2047) / 2048);
  EXPECT_EQ(Read(end - 1, 1), Image(end - 1, 1));
  EXPECT_FALSE(Read(end, 1));
}

TEST_F(FileServer, ServesTheNextSectorFromTheBlockOfTheLast) {
  UseSampleDisc();
  Start({"", "20000"});
  ASSERT_TRUE(Initialise());
  const Listed tracks = OnDisc("BROVIK03/DATA/TRACKS.DAT");
  const uint32_t s = tracks.sector + 1;
  EXPECT_EQ(Read(s, 1), Image(s, 1));
  test::RunFor(100ms);  // the read-ahead
  // Taken once the read-ahead has settled, or its own drive operations would be counted against
  // the next read.
  const int reads = host::OperationCount(host::FaultSite::Disc);
  EXPECT_EQ(Read(s + 1, 1), Image(s + 1, 1));
  const int afterNext = host::OperationCount(host::FaultSite::Disc);
  EXPECT_EQ(afterNext, reads + 1);  // only the test's own read of the image

  // Without cache and read-ahead, every sector that no block holds goes to the drive. (The cached s + 1 moved the
  // read-ahead on to the block from s + 8.)
  test::RunFor(100ms);
  const int before = host::OperationCount(host::FaultSite::Disc);
  const uint8_t off[] = {0, 0};
  client.Call(CDVD_iopoptions, off);
  EXPECT_EQ(Read(s + 16, 1), Image(s + 16, 1));
  // Two operations for each sector from here on: the server's read and the test's read of the
  // image. The second pair, for s + 17, shows that the block of s + 16 was not kept.
  EXPECT_EQ(host::OperationCount(host::FaultSite::Disc), before + 2);
  EXPECT_EQ(Read(s + 17, 1), Image(s + 17, 1));
  EXPECT_EQ(host::OperationCount(host::FaultSite::Disc), before + 4);
}

TEST_F(FileServer, ReadsAheadWhileSingleSectorsComeFromTheCache) {
  UseSampleDisc();
  Start();
  ASSERT_TRUE(Initialise());
  const Listed tracks = OnDisc("BROVIK03/DATA/TRACKS.DAT");
  const uint32_t s = tracks.sector;
  ASSERT_TRUE(Read(s, 1));
  test::RunFor(100ms);
  // Sectors from the cache move the read-ahead on too, so the next block is there before it is asked for.
  for (uint32_t next = s + 1; next < s + 8; ++next) ASSERT_TRUE(Read(next, 1));
  test::RunFor(100ms);
  // The loop has used up the eight sectors from s on, so s + 8 is the first of the next block, and
  // only the read-ahead can have fetched it by now.
  const int reads = host::OperationCount(host::FaultSite::Disc);
  EXPECT_EQ(Read(s + 8, 1), Image(s + 8, 1));
  EXPECT_EQ(host::OperationCount(host::FaultSite::Disc), reads + 1);  // only the test's own read of the image
}

TEST_F(FileServer, SkipsWhatTheTableCannotHold) {
  sampledisc::DiscBuilder disc;
  // With its leading slash this path comes to 10 + 30 + 1 + 30 + 9 = 80 characters, too many for
  // an entry. The file is left out whole rather than listed under a cut name.
  const std::string deep = "BROVIK03/" + std::string(30, 'A') + "/" + std::string(30, 'B') + "/DEEP.DAT";
  disc.Add(deep, "too deep");
  disc.Add("BROVIK03/KEPT.DAT", "kept");
  disc.Add("OTHER/NOT.DAT", "not listed");
  // The folder counts wherever it lies in the path, not just at the root.
  disc.Add("OTHER/BROVIK03/INNER.DAT", "listed too");
  disc.WriteImage(Directory() / "test.iso");
  UseDisc(Directory() / "test.iso");
  Start();
  const auto table = Initialise();
  ASSERT_TRUE(table);
  EXPECT_THAT(*table, ElementsAre(OnDisc("BROVIK03/KEPT.DAT"), OnDisc("OTHER/BROVIK03/INNER.DAT")));
}

TEST_F(FileServer, ListsFilesAtEveryDepthThatThePathHolds) {
  sampledisc::DiscBuilder disc;
  std::string deep = "BROVIK03/";
  // Twenty folders from A to T, two characters each, make a path of 10 + 40 + 8 = 58 characters
  // with the slash in front. Depth alone is therefore no reason to leave a file out.
  for (char level = 'A'; level < 'A' + 20; ++level) deep += std::string(1, level) + "/";
  disc.Add(deep + "DEEP.DAT", "twenty folders down");
  disc.WriteImage(Directory() / "test.iso");
  UseDisc(Directory() / "test.iso");
  Start();
  const auto table = Initialise();
  ASSERT_TRUE(table);
  EXPECT_THAT(*table, ElementsAre(OnDisc(deep + "DEEP.DAT")));
}

TEST_F(FileServer, ADiscWithoutTheFolderGivesAnEmptyTable) {
  sampledisc::DiscBuilder disc;
  disc.Add("OTHER/NOT.DAT", "not listed");
  disc.WriteImage(Directory() / "test.iso");
  UseDisc(Directory() / "test.iso");
  Start();
  const auto table = Initialise();
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->empty());
  // An empty table on a fresh module leaves no sector below the end, so even sector 0 is refused.
  EXPECT_FALSE(Read(0, 1));
}

TEST_F(FileServer, ATableMadeAgainKeepsTheHighestEndSectorThatAnyTableRecorded) {
  UseSampleDisc();
  Start();
  const auto table = Initialise();
  ASSERT_TRUE(table);
  uint32_t end = 0;
  for (const Listed& entry : *table) end = std::max(end, entry.sector + (entry.size + 2047) / 2048);
  sampledisc::DiscBuilder disc;
  // Ten sectors of data, so that the new image is long enough for the read at the end of the test.
  disc.Add("OTHER/NOT.DAT", std::string(10 * 2048, 'x'));
  disc.WriteImage(Directory() / "test.iso");
  host::disc::OpenTray();
  host::disc::Swap(Directory() / "test.iso");
  host::disc::CloseTray();
  const auto other = Initialise();
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->empty());
  // The new table is empty and would by itself allow no read, so this one passes only by the end
  // kept from the first disc. The limit of 20 keeps the sector within the smaller second image.
  const auto read = Read(std::min<uint32_t>(end, 20) - 1, 1);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, Image(std::min<uint32_t>(end, 20) - 1, 1));
}

}  // namespace
}  // namespace quenfile

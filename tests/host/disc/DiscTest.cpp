/*
 * Checks the disc and file layers against images and files made on the spot. The Disc fixture
 * builds an image from known bytes and puts it in the drive before a test body runs, so what comes
 * back by path, by sector or through a stream can be compared with mSong. Drive commands are only
 * started and finish later, so the order of start, wait and check matters. Other tests swap the
 * disc, damage images and make saves fail.
 */
#include <gmock/gmock.h>

#include <thread>

#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/kernel/Faults.h"
#include "sampledisc/DiscBuilder.h"
#include "tests/support/Damage.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using disc::Error;
using disc::kSectorSize;
using testing::ElementsAre;

class Disc : public test::ConsoleTest {
 protected:
  Disc() {
    // 7 is odd, so i * 7 runs through 256 different bytes, and i / 256 shifts each further run by
    // one. Sectors therefore differ: byte 0 is 0, while byte 2048 is 14336 + 8, which is 8 as a
    // byte.
    for (int i = 0; i < 5000; ++i) mSong.push_back(static_cast<uint8_t>(i * 7 + i / 256));
    mBuilder.Add("levels/a_long_folder_name/a_long_song_name.mid", mSong);
    mBuilder.Add("levels/index", "no extension");
    mBuilder.WriteImage(mImage);
    UseDisc(mImage);
  }

  // Asks for the lower-case name added above in capitals, with a doubled separator and a version
  // suffix, so a match needs all three to be evened out.
  static constexpr char kSong[] = "cdrom0:\\LEVELS\\\\A_LONG_FOLDER_NAME\\A_LONG_SONG_NAME.MID;1";
  const std::filesystem::path mImage = Directory() / "disc.iso";
  sampledisc::DiscBuilder mBuilder;
  Bytes mSong;
};

TEST_F(Disc, ReadsTheSameByPathAndBySector) {
  EXPECT_EQ(file::Load(kSong), mSong);
  EXPECT_EQ(AsText(file::Load("cdrom0:levels/index").value()), "no extension");
  EXPECT_EQ(file::Open("cdrom0:\\LEVELS\\MISSING;1"), file::kNoEntry);

  std::vector<disc::Command> completed;
  disc::SetCallback([&](disc::Command command) { completed.push_back(command); });
  const disc::Extent extent = disc::Search(kSong).value();
  Bytes sectors(RoundUp(extent.size, kSectorSize) + 16 * kSectorSize);
  ASSERT_TRUE(disc::StartSeek(extent.sector));
  // The seek is still under way, so the read is refused and must leave no trace in completed.
  EXPECT_FALSE(disc::StartRead(extent.sector, sectors));
  disc::WaitIdle();
  ASSERT_TRUE(disc::StartRead(extent.sector, sectors));
  while (disc::Busy()) continue;

  EXPECT_EQ(disc::LastError(), Error::None);
  EXPECT_THAT(completed, ElementsAre(disc::Command::Seek, disc::Command::Read));
  EXPECT_EQ(Bytes(sectors.begin(), sectors.begin() + extent.size), mSong);

  disc::Stream stream(extent.sector);
  Bytes sector(kSectorSize);
  // Both reads go into the same buffer and move the stream on, so it ends up holding the song's
  // second sector.
  EXPECT_EQ(stream.Read(sector) + stream.Read(sector), 2u);
  EXPECT_TRUE(std::equal(sector.begin(), sector.end(), mSong.begin() + kSectorSize));
  EXPECT_EQ(disc::Read(1'000'000, sector), Error::EndOfDisc);

  // Streaming through a ring of the I/O processor's memory gives the same bytes, and leaves the last sectors there.
  const IopBuffer ring(2 * kSectorSize);
  disc::Stream ringed(extent.sector, ring.Start(), 2);
  Bytes three(3 * kSectorSize);
  EXPECT_EQ(ringed.Read(three), 3u);
  EXPECT_TRUE(std::equal(mSong.begin(), mSong.end(), three.begin()));
  // The third sector wraps round onto the first one's slot, so the ring ends with sectors 2 and 1,
  // counted from 0.
  EXPECT_TRUE(std::equal(three.begin() + 2 * kSectorSize, three.end(), ring.Span().begin()));
  EXPECT_TRUE(
      std::equal(three.begin() + kSectorSize, three.begin() + 2 * kSectorSize, ring.Span().begin() + kSectorSize));
}

TEST_F(Disc, IsTheSameBytesWheneverItIsMade) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // Dates in an image count seconds.
  mBuilder.WriteImage(Directory() / "again.iso");
  EXPECT_TRUE(test::ReadFile(mImage) == test::ReadFile(Directory() / "again.iso"));
}

TEST_F(Disc, OpeningTheTrayEndsAReadAndAnotherDiscCanGoIn) {
  sampledisc::DiscBuilder other;
  other.Add("other.txt", "other");
  other.WriteImage(Directory() / "other.iso");

  Bytes sector(kSectorSize);
  ASSERT_TRUE(disc::StartRead(16, sector));
  disc::OpenTray();
  EXPECT_FALSE(disc::Busy());
  EXPECT_EQ(disc::LastError(), Error::TrayOpen);

  disc::Swap(Directory() / "other.iso");
  disc::CloseTray();
  // The new disc is not ready as soon as the tray closes: its type is Detecting until WaitReady
  // has returned.
  EXPECT_EQ(disc::GetType(), disc::Type::Detecting);
  disc::WaitReady();
  EXPECT_EQ(disc::GetType(), disc::Type::GameCd);
  EXPECT_TRUE(disc::Search("other.txt"));
  EXPECT_FALSE(disc::Search(kSong));
}

TEST_F(Disc, ADamagedImageIsRefusedByName) {
  const std::filesystem::path path = Directory() / "damaged.iso";
  int refused = 0;
  const auto open = [&](ByteView bytes) {
    test::WriteFile(path, bytes);
    // A copy that still opens is accepted. A refusal must be a std::runtime_error that starts with
    // the path; another type of exception would escape and fail the test.
    try {
      disc::IsoImage image(path);
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), testing::StartsWith(path.string() + ": "));
      ++refused;
    }
  };
  const Bytes good = test::ReadFile(mImage);
  open(ByteView(good).first(good.size() - kSectorSize));
  EXPECT_EQ(refused, 1);
  test::FeedDamagedCopies(good, open, 100);
}

TEST_F(Disc, AnImageThatEndsInsideAFilesLastSectorIsRefused) {
  // Its volume size still fits, but the file's last sector, which every read by sector takes whole, is cut short.
  constexpr uint32_t kVolumeDescriptor = 16, kVolumeSize = 80;
  sampledisc::DiscBuilder builder;
  builder.Add("last.dat", Bytes(5000, 0x5A));
  const std::filesystem::path path = Directory() / "cut.iso";
  builder.WriteImage(path);
  const auto file = disc::IsoImage(path).Find("LAST.DAT");
  ASSERT_TRUE(file);
  Bytes image = test::ReadFile(path);
  // 5000 is 2 * 2048 + 904, so the image ends 904 bytes into the file's third sector. The division
  // below drops those bytes, so the volume size counts two of the file's sectors while the file
  // needs three.
  image.resize(uint64_t{file->sector} * kSectorSize + file->size);
  StoreScalar<uint32_t>(&image[kVolumeDescriptor * kSectorSize + kVolumeSize], image.size() / kSectorSize);
  test::WriteFile(path, image);
  EXPECT_THAT([&] { disc::IsoImage cut(path); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("a file lies outside the disc image")));
}

using FileService = test::ConsoleTest;

TEST_F(FileService, WritesStayInsideTheirDeviceAndFailedOnesKeepTheOldFile) {
  for (const std::string device : {"host0:", "mc0:"}) {
    SCOPED_TRACE(device);
    ASSERT_EQ(file::MakeDirectory(device + "logs"), 0);
    const std::string path = device + "logs/a.txt";
    ASSERT_EQ(file::Save(path, AsBytes("one")), 0);
    const int descriptor = file::Open(path, file::kWrite | file::kAppend);
    EXPECT_EQ(file::Write(descriptor, AsBytes(" two")), 4);
    EXPECT_EQ(file::Close(descriptor), 0);

    // The Load after a failed save succeeds, so the save has used the fault up.
    for (int step = 1; step <= 3; ++step) {
      InjectFault(FaultSite::File, step);
      EXPECT_EQ(file::Save(path, AsBytes("lost")), file::kIoError) << step;
      EXPECT_EQ(AsText(file::Load(path).value()), "one two") << step;
    }
    // The second name goes down one folder and up two; the third shows that a backslash separates
    // folders too.
    for (const char* name : {"../out", "logs/../../out", "..\\out"}) {
      EXPECT_EQ(file::Save(device + name, AsBytes("x")), file::kDenied) << name;
    }
  }
  EXPECT_EQ(file::Open("hdd0:_tmp", file::kWrite | file::kCreate), file::kNoDevice);
}

}  // namespace
}  // namespace host

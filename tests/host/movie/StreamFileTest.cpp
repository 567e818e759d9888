/*
 * Checks how paths become stream file names and how DiscStreamReader delivers a file from a disc.
 * The fixture writes an image with a patterned file and another one behind it, then puts it in the
 * drive. The reads cut the patterned file into pieces that do not match its sectors, and the
 * pieces joined must equal it byte for byte.
 */
#include <gmock/gmock.h>

#include "host/disc/Drive.h"
#include "host/movie/StreamFile.h"
#include "sampledisc/DiscBuilder.h"
#include "tests/support/TestConsole.h"

namespace host::movie {
namespace {

using disc::kSectorSize;

TEST(StreamFileName, DiscPathsBecomeUpperCaseWithAVersionAndOthersGoToTheirDevice) {
  // Paths on cdrom0: get capitals, backslashes and a ;1 where it is missing, but no leading
  // backslash that was not given. cdrom0 counts only as the device before the colon, and a path
  // without a device goes to host0:.
  const struct {
    const char* path;
    bool disc;
    const char* name;
  } cases[] = {
      {"cdrom0:\\movies/net.pss", true, "\\MOVIES\\NET.PSS;1"},
      {"cdrom0:vorn/dz2intro.pss", true, "VORN\\DZ2INTRO.PSS;1"},
      {"cdrom0:\\MOVIES\\HLP.PSS;1", true, "\\MOVIES\\HLP.PSS;1"},
      {"movies/net.pss", false, "host0:movies/net.pss"},
      {"host0:data/x.pss", false, "host0:data/x.pss"},
      {"mc0:cdrom0/x.pss", false, "mc0:cdrom0/x.pss"},
  };
  for (const auto& c : cases) {
    const StreamFileName name = MakeStreamFileName(c.path);
    EXPECT_EQ(std::pair(name.disc, name.path), std::pair(c.disc, std::string(c.name))) << c.path;
  }
}

class DiscStream : public test::ConsoleTest {
 protected:
  DiscStream() {
    for (uint32_t i = 0; i < kFileBytes; ++i) mFile.push_back(static_cast<uint8_t>(i * 7 + i / 251));
    sampledisc::DiscBuilder builder;
    builder.Add("movies/cut.pss", mFile);
    builder.Add("after.dat", Bytes(3 * kSectorSize, 0xEE));
    builder.WriteImage(Directory() / "disc.iso");
    UseDisc(Directory() / "disc.iso");
  }

  DiscStreamReader Reader() const {
    // The size is in bytes, not in whole sectors, and so tells the reader where to cut the last
    // one.
    const disc::Extent extent = disc::Search("\\MOVIES\\CUT.PSS;1").value();
    return DiscStreamReader(extent.size, disc::Stream(extent.sector));
  }

  /// Not a whole number of sectors, so that the last one is cut.
  static constexpr uint32_t kFileBytes = 5 * kSectorSize + 1234;
  Bytes mFile;
};

TEST_F(DiscStream, ReadsOfAnyLengthFollowOneAnotherAndStopAtTheFilesEnd) {
  // Pieces that start and end inside sectors, whole sectors after a piece, and a last read that asks for too much.
  const uint32_t lengths[] = {100, kSectorSize, 3000, 1, 2 * kSectorSize, 10 * kSectorSize};
  DiscStreamReader reader = Reader();
  EXPECT_EQ(reader.Size(), kFileBytes);
  Bytes got;
  for (const uint32_t length : lengths) {
    Bytes piece(length, 0x55);
    const uint32_t read = reader.Read(piece);
    EXPECT_EQ(read, std::min<size_t>(length, kFileBytes - got.size())) << length;
    EXPECT_TRUE(std::all_of(piece.begin() + read, piece.end(), [](uint8_t b) { return b == 0x55; }))
        << "nothing is written past what is delivered";
    got.insert(got.end(), piece.begin(), piece.begin() + read);
  }
  EXPECT_TRUE(got == mFile);
  Bytes more(kSectorSize);
  EXPECT_EQ(reader.Read(more), 0u);
}

TEST_F(DiscStream, AFailedReadDeliversOnlyWhatCameBeforeIt) {
  DiscStreamReader reader = Reader();
  Bytes piece(100);
  ASSERT_EQ(reader.Read(piece), 100u);
  // Set after the first read, which fetched the whole first sector: the rest of that sector can
  // still be delivered, while the next one fails.
  disc::InjectError(disc::Error::Read);
  Bytes rest(3 * kSectorSize);
  EXPECT_EQ(reader.Read(rest), kSectorSize - 100) << "the held part of the first sector, and no more";
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + kSectorSize - 100, mFile.begin() + 100));
}

}  // namespace
}  // namespace host::movie

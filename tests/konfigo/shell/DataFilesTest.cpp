/*
 * Checks the shell's data loading from bytes on a disc up to decoded pictures and keyboard
 * layouts. A fixture test builds its files in memory, puts them on a disc image with UseFiles,
 * then calls the shell's loaders as the program would. BigInit has to read an archive's directory
 * before members can be opened, and TexInit comes before pictures are loaded. Results are judged
 * by return values, by the printed text that TakeText collects, and by the message HaltMessage
 * returns when the program stops. Other tests work on bytes directly and need no disc, such as
 * those for name hashes and GIF decoding.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/data/BigArchive.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/osk/Osk.h"
#include "sampledisc/konfigo/BigWriter.h"
#include "sampledisc/konfigo/ImageFiles.h"
#include "sampledisc/konfigo/KonfigoFiles.h"
#include "tests/support/Damage.h"
#include "tests/support/TestConsole.h"

namespace konfigo {
namespace {

using namespace std::chrono_literals;
using host::Bytes;
using testing::HasSubstr;

// Fixture for tests that need files on a disc. UseFiles must run before BigInit or FileOpen, since
// it both mounts the image and points the shell at the KONFIGO folder.
class DataFiles : public test::ConsoleTest {
 protected:
  /// A disc whose KONFIGO folder holds these files; the shell reads it from the disc.
  void UseFiles(const std::map<std::string, Bytes>& files) {
    sampledisc::DiscBuilder disc;
    for (const auto& [name, contents] : files) disc.Add("konfigo/" + name, contents);
    disc.WriteImage(Directory() / "disc.iso");
    UseDisc(Directory() / "disc.iso");
    System().discMode = true;
    System().discFolder = "KONFIGO";
    // The identity order puts palette entry n at byte 4n, so the picture test can expect entry 1
    // at bytes 4 to 7.
    for (int i = 0; i < 256; ++i) System().paletteOrder[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  }

  // Returns the bytes of a whole archive, which a test then places on the disc as one file. The
  // members' normalised names must differ in hash, because the writer throws on a second name with
  // the same hash.
  static Bytes Archive(const std::map<std::string, Bytes>& members) {
    sampledisc::BigWriter writer;
    for (const auto& [name, contents] : members) writer.Add(name, contents);
    return writer.Write();
  }
};

TEST(BigArchive, HashesNormalisedNames) {
  EXPECT_EQ(BigNameHash(""), 0xDEADBEEFu);
  EXPECT_EQ(BigNormaliseName("art/x.gif"), "ART\\X.GIF");
  EXPECT_NE(BigNameHash("ART\\X.GIF"), BigNameHash("ART\\Y.GIF"));
}

TEST(BigArchive, WriterRefusesNamesThatShareAHash) {
  std::map<uint32_t, std::string> seen;
  std::pair<std::string, std::string> twins;
  // Tries N0, N1, N2 and so on until a hash turns up twice. The loop ends because twins.first is
  // filled only by a failed insertion, and no generated name is empty.
  for (int i = 0; twins.first.empty(); ++i) {
    const std::string name = "N" + std::to_string(i);
    // try_emplace leaves an existing entry alone and returns it, so on a collision at->second is
    // still the earlier name.
    const auto [at, added] = seen.try_emplace(BigNameHash(BigNormaliseName(name)), name);
    if (!added) twins = {at->second, name};
  }
  sampledisc::BigWriter writer;
  writer.Add(twins.first, {1});
  EXPECT_THROW(writer.Add(twins.second, {2}), std::runtime_error);
}

TEST_F(DataFiles, MembersAreFoundByEitherSpellingAndReadInWholeSectors) {
  // One byte more than a 2048 byte sector, so this member takes two sectors, 4096 bytes, although
  // its size stays 2049.
  Bytes large(2049);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
  UseFiles({{"dat.big", Archive({{"art/a.bmp", {1, 2, 3}}, {"pops/large.bin", large}})}});
  BigInit("dat.big");
  EXPECT_THAT(TakeText(), HasSubstr("BigInit(): number of files = 2"));

  host::EeBuffer buffer(4096);
  // The counter keeps running across reads, so only the difference belongs to this load: 3 bytes
  // wanted, 2048 read.
  const uint64_t before = BigBytesRead();
  EXPECT_EQ(BigLoad(buffer.Span(), "ART\\A.BMP"), 3u);
  EXPECT_EQ(BigBytesRead() - before, 2048u) << "members are read in whole sectors";
  EXPECT_EQ(buffer.Span()[2], 3);
  size_t size = 0;
  const auto member = BigMalloc("pops/large.bin", &size);
  ASSERT_TRUE(member);
  EXPECT_EQ(size, 2049u);
  // The allocation is rounded up to whole sectors; the true length comes back through size, and
  // bytes past it are not part of the member.
  EXPECT_EQ(member->Size(), 4096u);
  EXPECT_TRUE(std::equal(large.begin(), large.end(), member->Span().begin()));
  const BigMember open = BigOpen("pops/large.bin");
  EXPECT_EQ(BigSize(open, 0, static_cast<int>(host::file::Origin::End)), 2049);
  // The offset is added to the chosen origin: 2049 - 49 = 2000 from the end, and 0 + 7 = 7 from
  // the start.
  EXPECT_EQ(BigSize(open, -49, static_cast<int>(host::file::Origin::End)), 2000);
  EXPECT_EQ(BigSize(open, 7, static_cast<int>(host::file::Origin::Start)), 7);
  // Discards earlier text, so the complaint checked below can only come from opening a second
  // member while the first is still open. That open still succeeds and returns the new member.
  TakeText();
  EXPECT_EQ(BigOpen("art/a.bmp").size, 3u);
  EXPECT_THAT(TakeText(), HasSubstr("Didn't close last File!"));
  BigClose();
  EXPECT_EQ(BigSize(BigOpen("pops/none.bin"), 0, static_cast<int>(host::file::Origin::End)), 0);
  BigClose();

  EXPECT_FALSE(BigLoad(buffer.Span(), "art/missing.bmp"));
  EXPECT_THAT(TakeText(), HasSubstr("File NOT FOUND - ART\\MISSING.BMP"));
  // The buffer has to hold the rounded size, not the member's own: 2049 bytes need 4096, and this
  // one offers 2048.
  host::EeBuffer small(2048);
  EXPECT_FALSE(BigLoad(small.Span(), "pops/large.bin")) << "two sectors do not fit one";
}

TEST_F(DataFiles, OpeningAMemberFromTheDiscChecksTheTrayFirst) {
  UseFiles({{"dat.big", Archive({{"art/a.bmp", {1, 2, 3}}})}});
  BigInit("dat.big");
  int trayChecks = 0;
  System().trayCallback = [&trayChecks] { ++trayChecks; };
  // The tray is closed again before the access, so the callback is triggered by the drive's memory
  // of the opening, not by a tray that is open now.
  host::disc::OpenTray();
  host::disc::CloseTray();
  const BigMember member = BigOpen("art/a.bmp");
  EXPECT_EQ(trayChecks, 1) << "a tray opened since the last access is seen before the member opens";
  EXPECT_EQ(member.size, 3u);
  EXPECT_GE(member.descriptor, 0) << "the archive's file is open while its member is";
  BigClose();
  // The callback holds a reference to the local trayChecks and must not outlive this test's body.
  System().trayCallback = nullptr;
}

// Before start-up sets the tray callback, an access that meets the open tray fails as any other failure does, and
// leaves the tray to the caller: the tray is still open when it returns.
TEST_F(DataFiles, WithoutATrayCallbackAnAccessThatMeetsTheOpenTrayFails) {
  UseFiles({{"dat.big", Archive({{"art/a.bmp", Bytes(64 * 1024, 7)}})}, {"conf/plain.txt", Bytes(8192, 1)}});
  BigInit("dat.big");
  host::EeBuffer buffer(64 * 1024);
  // Each case makes one access meet the open tray. With openBefore the tray is open from the start
  // and the opening of the file fails; otherwise the case opens it itself so that the read fails.
  const struct {
    const char* access;
    bool openBefore;
    std::function<bool()> fails;
    const char* text;
  } cases[] = {
      {"a plain file opened", true, [] { return FileOpen("conf/plain.txt", host::file::kRead) < 0; },
       "FileOpen(): Can't open cdrom0:\\KONFIGO\\CONF\\PLAIN.TXT;1\n"},
      {"a plain file read", false,
       [&buffer] {
         const int descriptor = FileOpen("conf/plain.txt", host::file::kRead);
         // Scheduled after the file is open, so the tray opens during the 8192 byte read and the
         // descriptor stays valid for FileClose.
         host::Schedule(100us, [] { host::disc::OpenTray(); });
         const int read = FileRead(descriptor, buffer.Span().first(8192));
         FileClose(descriptor);
         return descriptor >= 0 && read < 0;
       },
       ""},
      {"a member whose archive is opened", true, [&buffer] { return !BigLoad(buffer.Span(), "art/a.bmp"); },
       "FileOpen(): Can't open cdrom0:\\KONFIGO\\DAT.BIG;1\nFile NOT FOUND - ART\\A.BMP\n"},
      {"a member read", false,
       [&buffer] {
         // BigLoad opens and reads in one call, so the tray is scheduled beforehand. The expected
         // text names the read, which shows that the archive had already been opened by then.
         host::Schedule(100us, [] { host::disc::OpenTray(); });
         return !BigLoad(buffer.Span(), "art/a.bmp");
       },
       "BigLoad(): Can't read art/a.bmp\n"},
  };
  for (const auto& c : cases) {
    host::disc::WaitReady();
    TakeText();
    if (c.openBefore) host::disc::OpenTray();
    // Closing the tray after a second exposes an access that waits for the disc: it would return
    // with the tray closed and fail the TrayIsOpen check.
    host::Schedule(1s, [] { host::disc::CloseTray(); });
    EXPECT_TRUE(c.fails()) << c.access;
    EXPECT_TRUE(host::disc::TrayIsOpen()) << c.access << ": it waited for the disc";
    EXPECT_THAT(TakeText(), HasSubstr(c.text)) << c.access;
    // Lets the scheduled closing take place before the next case, which starts by waiting for the
    // drive to be ready.
    test::RunFor(1s);
  }
}

TEST_F(DataFiles, HandWrittenArchiveOfOneMember) {
  // The layout is spelled out without BigWriter, so reader and writer cannot agree on a shared
  // mistake. Sector 0 holds the data, sector 1 the directory, and the last sector ends in a 12
  // byte trailer.
  host::ByteWriter file;
  file.Text("hello").Fill(2048 - 5);
  // A directory entry is three words: size shifted left by one with the collision flag in bit 0,
  // name hash, and first sector. Here 5 bytes are stored as 10. The hash is that of the normalised
  // HI, which is why loading "hi" finds it.
  file.U32(5 << 1).U32(BigNameHash("HI")).U32(0).Fill(2048 - 12);
  file.Fill(2036).U32(1).U32(1).U32(1);
  UseFiles({{"dat.big", file.Release()}});
  BigInit("dat.big");
  host::EeBuffer buffer(2048);
  ASSERT_EQ(BigLoad(buffer.Span(), "hi"), 5u);
  EXPECT_EQ(host::AsText(buffer.Span().first(5)), "hello");
}

// A member flagged as colliding stops the program: from the disc as soon as the directory is read, from the
// development host only when that member is opened.
TEST_F(DataFiles, ACollisionStopsAtStartUpFromTheDiscAndAtItsOpeningFromTheHost) {
  const uint32_t clean = BigNameHash("CLEAN"), flagged = BigNameHash("FLAGGED");
  host::ByteWriter file;
  file.Text("clean").Fill(2048 - 5).Text("twins").Fill(2048 - 5);
  // Both members are 5 bytes long, so the size words are 10 for the clean one and 11 for the
  // flagged one.
  const std::pair<uint32_t, uint32_t> entries[] = {{clean, 5u << 1}, {flagged, 5u << 1 | 1}};
  std::vector<std::pair<uint32_t, uint32_t>> sorted(std::begin(entries), std::end(entries));
  std::ranges::sort(sorted);
  // Entries are written in ascending hash order, so the data sector is picked by hash and not by
  // position: 0 for "clean", 1 for "twins".
  for (const auto& [hash, size] : sorted) file.U32(size).U32(hash).U32(hash == clean ? 0 : 1);
  file.Fill(2048 - 24);
  file.Fill(2036).U32(1).U32(2).U32(2);
  const Bytes archive = file.Release();
  UseFiles({{"dat.big", archive}});
  EXPECT_THAT(test::HaltMessage([] { BigInit("dat.big"); }), HasSubstr("Gotta check collisions!"));

  System().discMode = false;
  ASSERT_GE(host::file::Save(FilePath("dat.big"), archive), 0);
  BigInit("dat.big");
  EXPECT_THAT(TakeText(), HasSubstr("BigInit(): number of files = 2"));
  host::EeBuffer buffer(2048);
  ASSERT_EQ(BigLoad(buffer.Span(), "clean"), 5u);
  EXPECT_EQ(host::AsText(buffer.Span().first(5)), "clean");
  EXPECT_THAT(test::HaltMessage([&] { BigLoad(buffer.Span(), "flagged"); }), HasSubstr("Gotta check collisions!"));
}

TEST_F(DataFiles, DamagedDirectoriesStopTheProgram) {
  host::ByteWriter tooMany;
  // The trailer claims 200 entries. At 12 bytes each they need 2400 bytes, but only one 2048 byte
  // sector lies before the trailer.
  tooMany.Fill(2048).Fill(2036).U32(1).U32(0).U32(200);
  UseFiles({{"dat.big", tooMany.Release()}});
  const std::string message = test::HaltMessage([] { BigInit("dat.big"); });
  EXPECT_THAT(message, HasSubstr("NOT ENOUGH ROOM FOR RESOURCE DIRECTORY"));
  EXPECT_THAT(message, HasSubstr("DAT.BIG;1 is damaged or cut short"));
  EXPECT_THAT(test::HaltMessage([] { BigInit("none.big"); }), HasSubstr("BigInit(): Can't open"));
}

TEST_F(DataFiles, ADamagedKeyboardStopsTheProgramWithItsNameAndAMissingOneStaysEmpty) {
  Bytes cut = sampledisc::WriteQwertyLayout();
  cut.resize(cut.size() / 2);
  UseFiles({{"osk/qwerty.txt", cut}, {"osk/numpad.txt", sampledisc::ToBytes("0\n0\n")}});
  OskLayout layout;
  for (const char* name : {"osk/qwerty.txt", "osk/numpad.txt"}) {
    EXPECT_THAT(test::HaltMessage([&] { OskLoadLayout(name, layout); }),
                HasSubstr("OskLoadLayout(): " + std::string(name) + " is no usable keyboard"));
  }
  EXPECT_FALSE(OskLoadLayout("osk/none.txt", layout));
  // The same layout object went through both stopped loads, so no keys may be left over from them
  // either.
  EXPECT_TRUE(layout.keys.empty());
}

TEST_F(DataFiles, PicturesAreStoredTopRowFirstRedFirst) {
  // A 4 x 2 BMP: the bottom row is blue, the top row red, written bottom up as blue, green, red.
  host::ByteWriter bmp;
  // The file header takes 14 bytes and the info header 40, which gives the pixel offset 54. A row
  // is 4 x 3 = 12 bytes, already a multiple of four, so the 24 pixel bytes need no padding.
  bmp.U8('B').U8('M').U32(54 + 24).U32(0).U32(54).U32(40).I32(4).I32(2).U16(1).U16(24).U32(0).U32(24);
  bmp.Fill(16);
  for (int i = 0; i < 4; ++i) bmp.U8(255).U8(0).U8(0);
  for (int i = 0; i < 4; ++i) bmp.U8(0).U8(0).U8(255);
  // A 2 x 1 GIF87a with two palette entries, black and white: one white pixel, one black.
  const Bytes gif = {'G', 'I',  'F', '8', '7', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
                     255, 0x2C, 0,   0,   0,   0,   2, 0, 1, 0, 0,    2, 2, 0x0C, 0x0A, 0, 0x3B};
  sampledisc::Canvas canvas(8, 3);
  canvas.Rect(0, 0, 8, 3, {255, 0, 0});
  Bytes aspect = gif;
  // Byte 12 is the aspect field, after 6 bytes of signature, 4 of size, the flags and the
  // background index.
  aspect[12] = 49;
  UseFiles(
      {{"dat.big",
        Archive(
            {{"a.bmp", bmp.Release()}, {"b.gif", gif}, {"c.gif", sampledisc::WriteGif(canvas)}, {"d.gif", aspect}})}});
  BigInit("dat.big");
  TexInit();

  const Texture& picture = TexGet(TexLoadBMP("big0:a.bmp"));
  const host::ByteSpan pixels = picture.pixels->Span();
  EXPECT_EQ((std::vector<int>{pixels[0], pixels[1], pixels[2]}), (std::vector<int>{255, 0, 0}));
  // Byte 12 starts the second stored row, 4 pixels of 3 bytes in. It is blue, the file's first
  // row, so the rows were turned over.
  EXPECT_EQ((std::vector<int>{pixels[12], pixels[13], pixels[14]}), (std::vector<int>{0, 0, 255}));

  const Texture& small = TexGet(TexLoadGIF("big0:b.gif"));
  EXPECT_EQ(small.depth, 8);
  EXPECT_EQ(small.pixels->Span()[0], 1);
  EXPECT_EQ(small.pixels->Span()[1], 0);
  const host::ByteSpan palette = small.palette->Span();
  EXPECT_EQ(palette[3], 0) << "black is transparent";
  EXPECT_EQ((std::vector<int>{palette[4], palette[5], palette[6], palette[7]}), (std::vector<int>{255, 255, 255, 128}));

  const Texture& written = TexGet(TexLoadGIF("big0:c.gif"));
  ASSERT_EQ(written.width, 8);
  const int red = written.pixels->Span()[23];
  // Pixel 23 is the last of the 8 x 3 canvas. Its index goes through paletteOrder to find the
  // entry, and the first of the entry's four bytes is red.
  EXPECT_EQ(written.palette->Span()[static_cast<size_t>(System().paletteOrder[red] * 4)], 255);

  EXPECT_THAT(test::HaltMessage([] { TexLoadBMP("big0:missing.bmp"); }), HasSubstr("missing.bmp"));
  EXPECT_EQ(test::HaltMessage([] { TexLoadGIF("big0:d.gif"); }),
            "GifParseScreenDescriptor() error: bad file format - screen.pad != 0\n")
      << "a picture with an aspect byte stops the program with the screen descriptor's message";
}

TEST(GifDecode, RefusesFilesOutsideTheAcceptedKind) {
  const Bytes base = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
                      255, 0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x4C, 0x01, 0, 0x3B};
  EXPECT_FALSE(GifDecode(base, true)) << "89a without its extension";
  Bytes aspect = base;
  // Changing the version to 87a removes the reason for the refusal above, leaving the aspect byte
  // as the cause.
  aspect[3 + 0] = '8', aspect[4] = '7', aspect[12] = 49;
  EXPECT_FALSE(GifDecode(aspect, true));
  // Twenty bytes end right after the image separator 0x2C, before any of the image descriptor.
  Bytes truncated(base.begin(), base.begin() + 20);
  truncated[4] = '7';
  EXPECT_FALSE(GifDecode(truncated, true));
}

TEST_F(DataFiles, DamagedPicturesAndLayoutsAreRefusedWithoutHarm) {
  sampledisc::Canvas canvas(24, 10);
  canvas.Disc(12, 5, 4, {200, 100, 50});
  const Bytes gif = sampledisc::WriteGif(canvas);
  ASSERT_TRUE(GifDecode(gif, true));
  // The decoder's answer is ignored, since a damaged copy may still decode; what counts is that
  // each call returns.
  test::FeedDamagedCopies(gif, [](host::ByteView copy) { GifDecode(copy, true); });

  const Bytes layout = sampledisc::WriteNumpadLayout();
  OskLayout parsed;
  ASSERT_TRUE(OskParseLayout(host::AsText(layout), parsed));
  test::FeedDamagedCopies(layout, [&parsed](host::ByteView copy) {
    // Damage can leave a layout that still parses, so acceptance is allowed, but an accepted
    // layout must still have its Enter key.
    if (OskParseLayout(host::AsText(copy), parsed)) {
      EXPECT_TRUE(parsed.HasEnter());
    }
  });
}

// The labels are laid out at font size 24, 32 pixels to a key unit, so the keys must be made wide enough for them;
// every label a key can show, plain and shifted, lies within its face.
TEST_F(DataFiles, EveryKeyOfTheSampleKeyboardsHoldsItsLabels) {
  const OskLabelBounds enter = OskLabelExtent("ENTER");
  // Bounds are in key units around the key's centre, with y growing downwards: -25/64 is about
  // -0.39 and 33/64 about 0.52. The text sits slightly low, so a key showing it must be at least
  // 33/32 units high.
  EXPECT_FLOAT_EQ(enter.top, (4.0f - 29) / 64);
  EXPECT_FLOAT_EQ(enter.bottom, (4.0f + 29) / 64);
  EXPECT_NEAR(enter.left, -enter.right, 0.1f) << "centred";
  EXPECT_GT(enter.right - enter.left, OskLabelExtent("UP").right - OskLabelExtent("UP").left);
  const OskLabelBounds none = OskLabelExtent(" ");
  EXPECT_EQ(none.left, none.right);

  for (const Bytes& file : {sampledisc::WriteQwertyLayout(), sampledisc::WriteNumpadLayout()}) {
    OskLayout layout;
    ASSERT_TRUE(OskParseLayout(host::AsText(file), layout));
    for (const OskKey& key : layout.keys) {
      std::vector<std::string> labels;
      // Codes from kKeyEnterCode up have a named label; lower ones are the character itself,
      // checked plain and then shifted. OskShiftChar changes the string in place, so the plain
      // form is stored first.
      if (key.code >= kKeyEnterCode) {
        labels.emplace_back(OskLabel(key.code));
      } else {
        std::string shifted(1, static_cast<char>(key.code));
        labels.push_back(shifted);
        OskShiftChar(shifted);
        labels.push_back(shifted);
      }
      // The width keeps a margin of 0.02 units on each side, so a key 1 unit wide leaves 0.48
      // either way from its centre.
      const float halfWidth = key.width / 2 - 0.02f, halfHeight = key.height / 2;
      for (const std::string& label : labels) {
        const OskLabelBounds box = OskLabelExtent(label);
        EXPECT_GE(box.left, -halfWidth) << layout.name1 << " " << label;
        EXPECT_LE(box.right, halfWidth) << layout.name1 << " " << label;
        EXPECT_GE(box.top, -halfHeight) << layout.name1 << " " << label;
        EXPECT_LE(box.bottom, halfHeight) << layout.name1 << " " << label;
      }
    }
  }
}

}  // namespace
}  // namespace konfigo

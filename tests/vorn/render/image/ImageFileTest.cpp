#include <fstream>
#include <iterator>

#include "host/disc/FileService.h"
#include "tests/support/Damage.h"
#include "tests/support/TestConsole.h"
#include "tests/support/vorn/HostBoot.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/AGfxFile.h"

namespace {

using host::Bytes;
using Colours = std::vector<uint32_t>;

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// A BMP of 3 by 2 pixels whose colour table holds red and blue.
Bytes Bmp(uint8_t bits, uint8_t compression, const Bytes& pixels) {
  Bytes header = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0,    0, 40,         0,
                  0,   0,   3, 0, 0, 0, 2, 0, 0, 0, 1,  0, bits, 0, compression};
  header.resize(54);
  header[46] = 2;
  return header + Bytes{0, 0, 255, 0, 255, 0, 0, 0} + pixels;
}

Bytes Tga(uint8_t type, const Bytes& pixels) {
  return Bytes{0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0} + pixels;
}

const Bytes kGifHeader = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255};
/// The codes are clear, 0, 6 (not yet in the table), 1, then of four bits 0, 1 and end.
const Bytes kGifImage = {0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0, 2, 3, 0x84, 0x03, 0x51, 0, 0x3B};

/// Codes of `bits` bits each, packed from the lowest bit up, as one data sub-block and its terminator.
Bytes GifCodes(std::initializer_list<int> codes, int bits) {
  Bytes data;
  int used = 0;
  for (const int code : codes) {
    for (int i = 0; i < bits; ++i, ++used) {
      if (used % 8 == 0) data.push_back(0);
      data.back() |= static_cast<uint8_t>((code >> i & 1) << used % 8);
    }
  }
  return Bytes{static_cast<uint8_t>(data.size())} + data + Bytes{0};
}

class ImageFiles : public test::ConsoleTest {
 protected:
  /// The pixels from the top left; none for a file that is refused.
  Colours Load(const std::string& extension, host::ByteView contents) {
    const std::string path = "picture." + extension;
    EXPECT_TRUE(SysSaveFile(path.c_str(), contents.data(), contents.size()));
    Colours colours;
    if (LoadImageFile(path.c_str(), mImage) != ImageError::None) return colours;
    const auto canvas = ACanvas::Create(mImage, false);
    for (int i = 0; i < std::min(mImage.width * mImage.height, 99); ++i)
      colours.push_back(canvas->Get32(i % mImage.width, i / mImage.width));
    return colours;
  }

  const test::HostBoot mFromTheHost;
  ImageDesc mImage;
};

TEST_F(ImageFiles, EveryEncodingGivesTheSamePixelsAndAFileThatEndsEarlyWhatItHolds) {
  constexpr uint32_t kBlack = 0xFF000000;
  const Colours whole = {kRed, kRed, kRed, kBlue, kRed, kBlue};
  // What each gives when its last four bytes are missing: a BMP or TGA file reads them as zeros.
  const struct {
    const char* extension;
    Bytes contents;
    Colours cut;
  } files[] = {
      {"bmp", Bmp(4, 0, {0x10, 0x10, 0, 0, 0, 0, 0, 0}), whole},
      {"Dib", Bmp(8, 0, {1, 0, 1, 0, 0, 0, 0, 0}), whole},
      {"rle", Bmp(4, 2, {3, 0x10, 0, 1}), Colours(6, kRed)},
      {"rle", Bmp(8, 1, {0, 3, 1, 0, 1, 0, 0, 0, 3, 0, 0, 1}), whole},
      {"bmp",
       Bmp(24, 0, {255, 0, 0, 0, 0, 255, 255, 0, 0, 9, 9, 9, 0, 0, 255, 0, 0, 255, 0, 0, 255, 9, 9, 9}),
       {kRed, kRed, kBlack, kBlue, kRed, kBlue}},
      {"tga",
       Tga(2, {255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255}),
       {kRed, kBlack, kBlack, kBlue, kRed, kBlue}},
      {"tga",
       Tga(10, {2, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0x82, 0, 0, 255}),
       {kBlack, kBlack, kBlack, kBlue, kRed, kBlue}},
      {"gif", kGifHeader + Bytes{0x21, 0xFE, 1, 'x', 0} + kGifImage, Colours()},
  };
  for (const auto& [extension, contents, cut] : files) {
    SCOPED_TRACE(testing::PrintToString(contents));
    EXPECT_EQ(Load(extension, contents), whole);
    EXPECT_EQ(Load(extension, host::ByteView(contents).first(contents.size() - 4)), cut);
    test::FeedDamagedCopies(
        contents, [&](host::ByteView copy) { Load(extension, copy); }, 40);
  }
  // A BMP whose header has come whole, with none of its colours or pixels.
  EXPECT_EQ(Load("bmp", host::ByteView(Bmp(8, 0, {})).first(54)), Colours(6, kBlack));
  EXPECT_EQ(Load("bmp", host::ByteView(Bmp(8, 0, {})).first(26)), Colours()) << "its planes never came";
  EXPECT_EQ(Load("rle", Bmp(8, 1, {200, 1, 0, 1})), Colours()) << "a run that leaves its row";
  EXPECT_EQ(Load("gif", kGifHeader + Bytes{0x3B}), Colours()) << "no image";
  // The fixed blocks of application and plain text extensions are skipped whole, whatever their size bytes say.
  EXPECT_EQ(Load("gif", kGifHeader + Bytes{0x21, 0xFF, 0} + Bytes(11, 'x') + Bytes{0} + Bytes{0x21, 0x01, 0} +
                            Bytes(12, 'x') + Bytes{0} + kGifImage),
            Colours({kRed, kRed, kRed, kBlue, kRed, kBlue}));
  // An end code inside the second row leaves that row as it was made.
  const Bytes image = {0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0, 2};
  EXPECT_EQ(Load("gif", kGifHeader + image + GifCodes({4, 1, 4, 1, 4, 1, 4, 1, 5}, 3) + Bytes{0x3B}),
            Colours({kBlue, kBlue, kBlue, kRed, kRed, kRed}));
  // A file that stops inside the sub-block whose bytes are the last it needs.
  Bytes cut(kGifHeader + kGifImage);
  cut.resize(cut.size() - 2);
  cut[cut.size() - 4] = 200;
  EXPECT_EQ(Load("gif", cut), Colours({kRed, kRed, kRed, kBlue, kRed, kBlue}));
  cut.pop_back();
  EXPECT_EQ(Load("gif", cut), Colours());
}

TEST_F(ImageFiles, APictureWithoutRowsOrColumnsLoadsEmptyAndANegativeOrOverlongSideIsRefused) {
  const auto withBytes = [](Bytes file, size_t at, Bytes bytes) {
    std::ranges::copy(bytes, file.begin() + at);
    return file;
  };
  const Bytes noColumnsGif = kGifHeader + Bytes{0x2C, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2} + GifCodes({4, 5}, 3) + Bytes{0x3B};
  const struct {
    const char* extension;
    Bytes contents;
    ImageError error;
    int width, height;
  } files[] = {
      {"tga", withBytes(Tga(2, {}), 12, {0, 0}), ImageError::None, 0, 2},
      {"tga", withBytes(Tga(10, {}), 14, {0, 0}), ImageError::None, 3, 0},
      {"bmp", withBytes(Bmp(8, 0, {}), 22, {0, 0, 0, 0}), ImageError::None, 3, 0},
      {"bmp", withBytes(Bmp(24, 0, {}), 18, {0, 0, 0, 0}), ImageError::None, 0, 2},
      {"gif", noColumnsGif, ImageError::None, 0, 2},
      {"bmp", withBytes(Bmp(8, 0, {}), 18, {0xFD, 0xFF, 0xFF, 0xFF}), ImageError::BadImage, 0, 0},
      {"bmp", withBytes(Bmp(8, 0, {}), 18, {0x40, 0x9C, 0, 0}), ImageError::BadImage, 0, 0},
      {"bmp", withBytes(Bmp(8, 0, {}), 22, {0x40, 0x9C, 0, 0}), ImageError::BadImage, 0, 0},
  };
  for (const auto& [extension, contents, error, width, height] : files) {
    SCOPED_TRACE(testing::PrintToString(contents));
    const std::string path = std::string("picture.") + extension;
    ASSERT_TRUE(SysSaveFile(path.c_str(), contents.data(), contents.size()));
    EXPECT_EQ(LoadImageFile(path.c_str(), mImage), error);
    EXPECT_EQ(mImage.width, width);
    EXPECT_EQ(mImage.height, height);
    EXPECT_EQ(mImage.pixels != nullptr, error == ImageError::None);
  }
}

/// The files of files/, which other image programs wrote from one 4 x 3 picture.
TEST_F(ImageFiles, FilesOfAnotherProgramGiveItsPixels) {
  constexpr uint32_t kBlack = 0xFF000000, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF, kYellow = 0xFF00FFFF,
                     kCyan = 0xFFFFFF00;
  const Colours picture = {kRed, kGreen, kBlue, kWhite, kYellow, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kCyan};
  for (const char* name : {"true24.bmp", "palette8.bmp", "rle8.bmp", "true24.tga", "topdown24.tga", "rle24.tga",
                           "rgba32.tga", "picture.gif", "colourmap.tga"}) {
    std::ifstream file(std::string(TESTS_DIR "/vorn/render/image/files/") + name, std::ios::binary);
    const Bytes contents{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(contents.empty()) << name;
    const std::string extension = std::string(name).substr(std::string(name).rfind('.') + 1);
    // Colour-mapped TGA files are not read.
    EXPECT_EQ(Load(extension, contents), name == std::string("colourmap.tga") ? Colours() : picture) << name;
  }
}

TEST_F(ImageFiles, ATransparentIndexBecomesTheKey) {
  Load("gif", kGifHeader + Bytes{0x21, 0xF9, 4, 1, 0, 0, 1, 0} + kGifImage);
  EXPECT_TRUE(mImage.keyed);
  EXPECT_EQ(mImage.key, 1u);
}

TEST_F(ImageFiles, GifImagesFollowTheirInterlaceTheirTableAndTheirDelays) {
  // Eight rows of one pixel each, the k-th stored row holding index k; a clear before every code keeps them at four
  // bits.
  constexpr int kClear = 8, kEnd = 9;
  const Bytes rows =
      Bytes{3} +
      GifCodes({kClear, 0, kClear, 1, kClear, 2, kClear, 3, kClear, 4, kClear, 5, kClear, 6, kClear, 7, kEnd}, 4);
  Bytes localTable;
  for (uint8_t i = 0; i < 8; ++i) localTable = localTable + Bytes{static_cast<uint8_t>(10 * i), 0, 0};
  const Bytes delay = {0x21, 0xF9, 4, 0, 7, 0, 0, 0};
  const Bytes file = Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 8, 0, 0, 0, 0} + delay +
                     Bytes{0x2C, 0, 0, 0, 0, 1, 0, 8, 0, 0xC2} + localTable + rows + delay +
                     Bytes{0x2C, 0, 0, 2, 0, 1, 0, 8, 0, 0} + rows + Bytes{0x3B};
  ASSERT_TRUE(SysSaveFile("anim.gif", file.data(), file.size()));
  ImageError error;
  const std::unique_ptr<AGfxFile> reader = AGfxFile::Open("anim.gif", error, true);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->ReadHeader(), ImageError::None);

  const auto column = [](const ImageDesc& image) {
    std::vector<int> indices;
    for (int y = 0; y < image.height; ++y) indices.push_back(image.Row(y)[0]);
    return indices;
  };
  const struct {
    std::vector<int> rows;
    int top;
    int64_t displayTime;
  } images[] = {{{0, 4, 2, 5, 1, 6, 3, 7}, 0, 70}, {{0, 1, 2, 3, 4, 5, 6, 7}, 2, 140}};
  for (const auto& expected : images) {
    ImageDesc image;
    bool done = true;
    ASSERT_EQ(reader->ReadImage(image, done), ImageError::None);
    ASSERT_FALSE(done);
    EXPECT_EQ(column(image), expected.rows);
    EXPECT_EQ(reader->ImageRect().top, expected.top);
    EXPECT_EQ(reader->DisplayTime(), expected.displayTime);
    // The local table of the first image serves the second, which brings none.
    ASSERT_TRUE(image.palette);
    EXPECT_EQ(image.palette->count, 8);
    EXPECT_EQ(image.palette->colours[3], 0xFF00001Eu);
  }
  ImageDesc none;
  bool done = false;
  EXPECT_EQ(reader->ReadImage(none, done), ImageError::None);
  EXPECT_TRUE(done);
  EXPECT_FALSE(none.pixels);
}

TEST_F(ImageFiles, OnlyBmpIsWritten) {
  const Colours colours = Load("bmp", Bmp(8, 0, {1, 0, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(SaveImageFile("copy.tga", mImage), ImageError::CannotWrite);
  // The file is made before its extension is looked at, so one that no writer serves is left empty.
  ASSERT_TRUE(SysSaveFile("copy.png", "old", 3));
  EXPECT_EQ(SaveImageFile("copy.png", mImage), ImageError::BadImage);
  EXPECT_EQ(host::file::Load("host0:copy.png"), Bytes());
  EXPECT_EQ(LoadImageFile("none.png", mImage), ImageError::CannotOpen) << "a file that is not there";
  EXPECT_EQ(Load("png", Bmp(8, 0, {1, 0, 1, 0, 0, 1, 0, 0})), Colours());
  EXPECT_EQ(LoadImageFile("picture.png", mImage), ImageError::BadImage) << "an extension that has no reader";
  EXPECT_EQ(Load("bmp", Bmp(8, 0, {1, 0, 1, 0, 0, 1, 0, 0})), colours);
  ASSERT_EQ(SaveImageFile("copy.bmp", mImage), ImageError::None);
  const Bytes copy = host::file::Load("host0:copy.bmp").value();
  EXPECT_EQ(copy.size(), 1078u + 8);
  EXPECT_EQ(Load("bmp", copy), colours);

  // A picture whose rows are longer than its pixels still goes out in rows of a file's own length.
  ImageDesc wide;
  wide.Init(nullptr, ImageFormat::Indexed8, false, 3, 2, 12);
  ASSERT_TRUE(wide.pixels);
  wide.palette = mImage.palette;
  for (int y = 0; y < 2; ++y) std::copy_n(mImage.Row(y), 3, wide.Row(y));
  ASSERT_EQ(SaveImageFile("wide.bmp", wide), ImageError::None);
  const Bytes written = host::file::Load("host0:wide.bmp").value();
  EXPECT_EQ(written.size(), 1078u + 8);
  EXPECT_EQ(written[2] | written[3] << 8, 1078 + 8) << "the file's size";
  EXPECT_EQ(written[34] | written[35] << 8, 8) << "the pixels' size";
  EXPECT_EQ(Load("bmp", written), colours);
}

}  // namespace

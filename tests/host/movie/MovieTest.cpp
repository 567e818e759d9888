/*
 * Encodes a small movie, takes it apart and decodes it, and tries the stages on their own with
 * hand-made data: splitting, intra decoding, colour conversion and cutting planes into
 * macroblocks. Playback joins the stages: the splitter copies video and sound out of the file, and
 * the decoder calls back for 256 bytes of video at a time, which reach it through the to-IPU
 * channel. That channel is global, so each Playback resets it before its decoder runs. Pictures
 * come out as macroblocks column by column, and the expected values are indexed that way.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/gfx/Dma.h"
#include "host/movie/IntraPicture.h"
#include "host/movie/Macroblock.h"
#include "host/movie/PictureDecoder.h"
#include "host/movie/Splitter.h"
#include "sampledisc/media/MovieEncoder.h"
#include "tests/support/Damage.h"
#include "tests/support/IntraCoder.h"
#include "tests/support/TestConsole.h"

namespace host::movie {
namespace {

using sampledisc::MoviePixel;

constexpr int kWidth = 64, kHeight = 48, kPictures = 20;
constexpr int kColumns = kWidth / 16, kRows = kHeight / 16;

// Each macroblock is one flat colour that tells its place and picture: column 2, row 1 of picture
// 5 is (140, 100, 60). The largest values are 210, 200 and 228, so none overflows its byte.
MoviePixel ColourOf(int picture, int column, int row) {
  return {static_cast<uint8_t>(column * 70), static_cast<uint8_t>(row * 100), static_cast<uint8_t>(picture * 12)};
}

Bytes EncodeSample() {
  return sampledisc::EncodeMovie({
      .width = kWidth,
      .height = kHeight,
      .pictures = kPictures,
      .draw =
          [](int picture, std::span<MoviePixel> pixels) {
            for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = ColourOf(picture, i % kWidth / 16, i / kWidth / 16);
          },
      .sound =
          [](int frame) {
            return StereoSample{static_cast<int16_t>(frame), static_cast<int16_t>(-frame)};
          },
  });
}

Splitter::Handler AppendTo(Bytes& bytes, size_t skip = 0) {
  // Goes byte by byte through the index because packet data may lie in two pieces round a ring's
  // end. bytes is held by reference and must outlive the handler; true tells the splitter that the
  // packet was taken.
  return [&bytes, skip](const StreamPacket& packet) {
    for (size_t i = skip; i < packet.data.Size(); ++i) bytes.push_back(packet.data[i]);
    return true;
  };
}

/// A movie taken apart, with its video fed to a decoder in small transfers and closed by an end code.
class Playback {
 public:
  // Both streams are copied here, so file has to last only for this call and a temporary will do.
  explicit Playback(ByteView file) {
    Splitter splitter;
    splitter.AddStream(StreamType::Video, 0, AppendTo(mVideo));
    splitter.AddStream(StreamType::Pcm, 0, AppendTo(sound, kPcmPrefixBytes));
    consumed = splitter.Split({file});
    mVideo.insert(mVideo.end(), {0, 0, 1, kSequenceEndCode});
    // Feed copies whole units of 256 bytes, so zeros fill the video up behind the end code.
    mVideo.resize(RoundUp(mVideo.size(), mUnit.Size()));
    gfx::GetChannel(gfx::Channel::ToIpu) = {};
  }

  Bytes sound;
  size_t consumed;
  int errors = 0;
  /// Where in the video the decoder's input stood each time it asked for a picture's time stamps.
  std::vector<size_t> stampsTakenAt;
  // The callbacks hold this, so a Playback must not be copied or moved. They use members declared
  // further down, which are ready by the time GetPicture makes the decoder call back.
  PictureDecoder decoder{{.error = [this](std::string_view) { ++errors; },
                          .noData = [this] { Feed(); },
                          .timeStamp =
                              [this] {
                                stampsTakenAt.push_back(InputAt());
                                return TimeStamps{};
                              }}};

  ByteView Video() const { return mVideo; }

 private:
  /// The first byte of the video that the decoder has not yet taken.
  size_t InputAt() const {
    const IpuInputState queue = decoder.InputState();
    const size_t pulled = gfx::GetChannel(gfx::Channel::ToIpu).address - gfx::ToDmaAddress(mUnit.Start());
    // mFed already counts the unit in hand, which therefore begins at mFed - 256. With mFed 512,
    // 64 bytes pulled, 2 quadwords queued and a bit pointer of 24 the position is 512 - 256 + 64 -
    // 32 + 3 = 291. One Feed must have come before, or the channel's address does not point into
    // mUnit.
    return mFed - mUnit.Size() + pulled - queue.queuedQuadwords * 16 + queue.bitPointer / 8;
  }

  void Feed() {
    // A decoder that misses the end code is stopped by this exception instead of reading past
    // mVideo.
    if (mFed == mVideo.size()) throw std::logic_error("the decoder reads past the end code");
    std::copy_n(mVideo.begin() + mFed, mUnit.Size(), mUnit.Span().begin());
    mFed += mUnit.Size();
    gfx::DmaChannel& channel = gfx::GetChannel(gfx::Channel::ToIpu);
    channel.control = gfx::DmaChannel::kFromMemory | gfx::DmaChannel::kRunning;
    channel.address = gfx::ToDmaAddress(mUnit.Start());
    channel.count = mUnit.Size() / 16;
  }

  Bytes mVideo;
  EeBuffer mUnit{256};
  size_t mFed = 0;
};

using MovieTest = test::ConsoleTest;

TEST_F(MovieTest, EncodedMovieDecodesToItsPicturesAndSound) {
  const Bytes file = EncodeSample();
  EXPECT_EQ(file, EncodeSample());
  Playback playback(file);
  EXPECT_EQ(playback.consumed, file.size());

  Bytes rgba(kColumns * kRows * kRgbaMacroblockBytes);
  for (int picture = 0; picture < kPictures; ++picture) {
    ASSERT_FALSE(playback.decoder.IsEnd());
    ASSERT_TRUE(playback.decoder.GetPicture(rgba, PictureDecoder::Format::Rgba));
    EXPECT_EQ(playback.decoder.FrameCount(), picture);
    EXPECT_EQ(playback.decoder.ReferenceBuffersEmpty(), picture == kPictures - 1);
    for (int block = 0; block < kColumns * kRows; ++block) {
      // Blocks run down a column before the next column begins: with three rows, block 7 is column
      // 2, row 1. The pixel compared is (8, 8), 544 bytes into its block, and the margin of 8
      // allows for the losses of coding and conversion.
      const MoviePixel expected = ColourOf(picture, block / kRows, block % kRows);
      const uint8_t* middle = &rgba[block * kRgbaMacroblockBytes + (8 * 16 + 8) * 4];
      EXPECT_NEAR(middle[0], expected.red, 8);
      EXPECT_NEAR(middle[1], expected.green, 8);
      EXPECT_NEAR(middle[2], expected.blue, 8);
    }
  }
  EXPECT_TRUE(playback.decoder.IsEnd());
  EXPECT_EQ(std::pair(playback.decoder.Width(), playback.decoder.Height()), std::pair(kWidth, kHeight));

  ByteReader sound(playback.sound);
  // The sound opens with 40 bytes of header, whose last word counts the bytes behind it.
  EXPECT_EQ(sound.Seek(36).U32(), playback.sound.size() - 40);
  // Each 1024 bytes hold 256 samples of the left channel, then 256 of the right. Byte 6 of chunk
  // 100 is its sample 3, so frame 100 * 256 + 3 = 25603, and the right channel has the negative
  // 512 bytes later.
  EXPECT_EQ(sound.Seek(40 + 100 * 1024 + 6).I16(), 100 * 256 + 3);
  EXPECT_EQ(sound.Seek(40 + 100 * 1024 + 512 + 6).I16(), -(100 * 256 + 3));
}

TEST_F(MovieTest, TimeStampsAreAskedForJustPastEachPictureStartCode) {
  Playback playback(EncodeSample());
  Bytes raw(kColumns * kRows * kRawMacroblockBytes);
  while (!playback.decoder.IsEnd()) playback.decoder.GetPicture(raw, PictureDecoder::Format::Raw);
  ASSERT_EQ(playback.stampsTakenAt.size(), kPictures);
  for (const size_t at : playback.stampsTakenAt) {
    ASSERT_GE(at, kStartCodeBytes);
    // at is the first byte not yet taken, so the four bytes before it must be the start code
    // itself. Asked for earlier or later, the stamps could be those of another packet.
    EXPECT_THAT(playback.Video().subspan(at - kStartCodeBytes, kStartCodeBytes),
                testing::ElementsAre(0, 0, 1, kPictureCode));
  }
}

TEST_F(MovieTest, RawPicturesNeedABufferThatFits) {
  Playback playback(EncodeSample());
  Bytes raw(kColumns * kRows * kRawMacroblockBytes);
  ASSERT_TRUE(playback.decoder.GetPicture(raw, PictureDecoder::Format::Raw));
  // The first block is black: luma 16 and both chromas 128. A raw block holds 256 bytes of luma,
  // 64 of Cb and 64 of Cr, which gives the three offsets.
  EXPECT_THAT((std::array{raw[0], raw[256], raw[320]}), testing::ElementsAre(16, 128, 128));
  EXPECT_FALSE(playback.decoder.GetPicture(ByteSpan(raw).subspan(1), PictureDecoder::Format::Raw));
  EXPECT_EQ(playback.errors, 1);
}

TEST_F(MovieTest, DamagedMoviesComeToAnEnd) {
  Bytes rgba(kColumns * kRows * kRgbaMacroblockBytes);
  Bytes silent =
      sampledisc::EncodeMovie({kWidth, kHeight, 6, [](int picture, auto pixels) { pixels[picture].red = 255; }});
  test::FeedDamagedCopies(silent, [&](ByteView file) {
    // The results are ignored, since damage may spoil a picture. What counts is that IsEnd comes
    // true and that Feed is not asked for data beyond the end code.
    Playback playback(file);
    while (!playback.decoder.IsEnd()) playback.decoder.GetPicture(rgba, PictureDecoder::Format::Rgba);
  });
}

TEST(Splitter, FollowsTheWrapAndOffersARefusedPacketAgain) {
  const Bytes stream{
      0, 0, 1, 0xBA, 0x44, 0,  4,    0,    4, 1,    1,    0x89, 0xC3, 0xF9, 0xFF,  // a pack with one stuffing byte
      0, 0, 1, 0xC0, 0,    2,  9,    9,                                            // another stream
      0, 0, 1, 0xE0, 0,    11, 0x80, 0x80, 5, 0x21, 0,    3,    0,    5,    1,    2, 3,  // video, time stamp 0x8002
      0, 0, 1, 0xBD, 0,    8,  0x80, 0,    0, 0xFF, 0xA0, 0,    0,    4,                 // sound
      0, 0, 1, 0xB9};
  for (size_t start = 0; start < stream.size(); ++start) {
    Bytes ring = stream, video, sound;
    // Turns the stream so that it begins at start. The ring is as long as the stream, so over the
    // loop the wrap falls between each pair of neighbouring bytes, inside start codes, lengths and
    // stamps too.
    std::rotate(ring.begin(), ring.end() - start, ring.end());
    bool hasRoom = false;
    Splitter splitter;
    splitter.AddStream(StreamType::Pcm, 0, AppendTo(sound, kPcmPrefixBytes));
    splitter.AddStream(StreamType::Video, 0, [&](const StreamPacket& packet) {
      EXPECT_EQ(std::pair(packet.stamps.pts, packet.stamps.dts), std::pair(0x8002L, -1L));
      // The exchange gives false once and true from then on: one refusal, then the packet is
      // taken.
      return std::exchange(hasRoom, true) && AppendTo(video)(packet);
    });
    // The pack's 15 bytes and the other stream's 8 are used up. The refused video packet at 23 is
    // not, so it can be offered again.
    ASSERT_EQ(splitter.Split(RingView::Of(ring, start, stream.size())), 23);
    EXPECT_TRUE(splitter.Refused());
    // The video packet has 17 bytes, so with 16 it is incomplete and nothing is consumed; a
    // handler called now would leave its bytes in video twice. From start 35 on, start + 23 passes
    // the ring's 58 bytes and has to be taken round.
    EXPECT_EQ(splitter.Split(RingView::Of(ring, start + 23, 16)), 0);
    EXPECT_EQ(splitter.Split(RingView::Of(ring, start + 23, stream.size() - 23)), stream.size() - 23);
    EXPECT_EQ(video, (Bytes{1, 2, 3}));
    EXPECT_EQ(sound, Bytes{4});
  }
}

// Two macroblocks of flat blocks, written out by hand: the first luma block's DC difference is +16 (size 5), every
// other difference 0, so that the prediction carries 144 through both macroblocks; chroma stays at 128.
TEST(IntraPicture, CarriesTheDcPredictionAcrossBlocksAndMacroblocks) {
  const Bytes coded{0xFA, 0x14, 0xA5, 0x22, 0x2E, 0x52, 0x94, 0x88, 0x80};
  for (const uint8_t control : {uint8_t{0x80}, uint8_t{0x00}}) {
    Bytes rgba(2 * kRgbaMacroblockBytes);
    ASSERT_TRUE(DecodeIntraPicture(coded, IntraSettingsOf(control, 1), 32, 16, rgba)) << int(control);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      // Luma 144 gives (144 - 16) * 255 / 219 = 149.04, and neutral chroma keeps the three colours
      // equal.
      ASSERT_THAT(Bytes(rgba.begin() + i, rgba.begin() + i + 4), testing::ElementsAre(149, 149, 149, 128))
          << int(control) << " at " << i;
    }
  }
  // This buffer has room for four blocks, so the next two calls can fail only for lack of data.
  // The last call has data for two blocks and a buffer for one.
  Bytes rgba(4 * kRgbaMacroblockBytes);
  EXPECT_FALSE(DecodeIntraPicture(coded, IntraSettingsOf(0x80, 1), 32, 32, rgba)) << "two macroblocks short";
  EXPECT_FALSE(DecodeIntraPicture(ByteView(coded).first(4), IntraSettingsOf(0x80, 1), 32, 16, rgba)) << "cut";
  EXPECT_FALSE(DecodeIntraPicture(coded, IntraSettingsOf(0x80, 1), 32, 16, ByteSpan(rgba).first(1024)));
}

// A picture coded with coefficients of every frequency comes back close to what was coded, in both kinds of data.
TEST(IntraPicture, DecodesCodedCoefficientsOfBothKindsOfData) {
  constexpr int kMacroblocks = 4;
  Bytes raw(kMacroblocks * kRawMacroblockBytes);
  for (int mb = 0; mb < kMacroblocks; ++mb) {
    uint8_t* pixels = raw.data() + mb * kRawMacroblockBytes;
    for (int y = 0; y < 16; ++y) {
      // A slope with squares of 4 x 4 pixels set 30 higher, so that low and high frequencies both
      // occur. The largest value is 20 + 120 + 45 + 30 = 215, so nothing wraps.
      for (int x = 0; x < 16; ++x)
        pixels[y * 16 + x] = static_cast<uint8_t>(20 + 8 * x + 3 * y + ((x / 4 + y / 4 + mb) % 2) * 30);
    }
    for (int i = 0; i < 64; ++i) {
      pixels[256 + i] = static_cast<uint8_t>(90 + i + 20 * mb);
      pixels[320 + i] = static_cast<uint8_t>(200 - 2 * i);
    }
  }
  Bytes expected(kMacroblocks * kRgbaMacroblockBytes);
  for (int mb = 0; mb < kMacroblocks; ++mb) {
    // The uncoded pixels go through the colour conversion as well, so that the errors measured
    // below are those of coding.
    ConvertMacroblock(ByteView(raw).subspan(mb * kRawMacroblockBytes).first<kRawMacroblockBytes>(),
                      ByteSpan(expected).subspan(mb * kRgbaMacroblockBytes).first<kRgbaMacroblockBytes>());
  }
  for (const bool mpeg1 : {true, false}) {
    const Bytes coded = test::EncodeIntraMacroblocks(raw, mpeg1, 2);
    Bytes rgba(expected.size());
    ASSERT_TRUE(DecodeIntraPicture(coded, IntraSettingsOf(mpeg1 ? 0x80 : 0x00, 1), 32, 32, rgba)) << mpeg1;
    int total = 0, worst = 0;
    for (size_t i = 0; i < rgba.size(); ++i) {
      const int error = std::abs(int{rgba[i]} - int{expected[i]});
      total += error;
      worst = std::max(worst, error);
    }
    EXPECT_LT(total / static_cast<int>(rgba.size()), 2) << mpeg1;
    EXPECT_LT(worst, 12) << mpeg1;
  }
}

TEST(Macroblock, EachPixelTakesItsOwnLumaAndTheChromaOfItsSquare) {
  struct Case {
    uint8_t y, cb, cr;
    std::array<uint8_t, 3> rgb;
  };
  // The matrix of ITU-R BT.601, rounded to the nearest and held to 0 to 255.
  const std::array<Case, 8> cases = {{
      {16, 128, 128, {0, 0, 0}},
      {235, 128, 128, {255, 255, 255}},
      {126, 128, 128, {128, 128, 128}},
      {81, 90, 240, {255, 0, 0}},
      {145, 54, 34, {0, 255, 1}},
      {41, 240, 110, {0, 0, 255}},
      {255, 0, 255, {255, 225, 20}},
      {0, 255, 0, {0, 36, 237}},
  }};
  std::array<uint8_t, kRawMacroblockBytes> raw{};
  std::array<uint8_t, kRgbaMacroblockBytes> rgba{};
  // Case i fills the square of chroma sample (i, 7 - i): luma at 2i..2i+1 across, 14-2i..15-2i down.
  for (int i = 0; i < 8; ++i) {
    const int x = i, y = 7 - i;
    raw[256 + y * 8 + x] = cases[i].cb;
    raw[320 + y * 8 + x] = cases[i].cr;
    // Case 2 has its chroma sample at (2, 5) and so its luma in columns 4 and 5 of rows 10 and 11,
    // the first at 10 * 16 + 4 = 164. Its luma of 126 becomes (126 - 16) * 255 / 219, rounded 128.
    for (int pixel = 0; pixel < 4; ++pixel) raw[(2 * y + pixel / 2) * 16 + 2 * x + pixel % 2] = cases[i].y;
  }
  ConvertMacroblock(raw, rgba);
  for (int i = 0; i < 8; ++i) {
    for (int pixel = 0; pixel < 4; ++pixel) {
      const uint8_t* out = &rgba[((2 * (7 - i) + pixel / 2) * 16 + 2 * i + pixel % 2) * 4];
      EXPECT_THAT((std::array{out[0], out[1], out[2], out[3]}),
                  testing::ElementsAre(cases[i].rgb[0], cases[i].rgb[1], cases[i].rgb[2], 128))
          << "case " << i << ", pixel " << pixel;
    }
  }
}

TEST(Macroblock, RawMacroblocksGoColumnByColumnAndRepeatThePicturesLastRowAndColumn) {
  // 20 x 18: two macroblocks across and two down, each overhanging the picture on the right or below.
  constexpr int kPictureWidth = 20, kPictureHeight = 18;
  std::array<uint8_t, kPictureWidth * kPictureHeight> luma;
  std::array<uint8_t, 10 * 9> cb, cr;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) luma[y * kPictureWidth + x] = static_cast<uint8_t>(y * 10 + x);
  }
  for (int i = 0; i < 90; ++i) {
    cb[i] = static_cast<uint8_t>(100 + i);
    cr[i] = static_cast<uint8_t>(200 - i);
  }
  const std::array<PicturePlane, 3> planes = {{{luma.data(), kPictureWidth}, {cb.data(), 10}, {cr.data(), 10}}};
  Bytes out(4 * kRawMacroblockBytes);
  WriteMacroblocks(planes, kPictureWidth, kPictureHeight, false, out);

  const auto lumaAt = [&](int block, int x, int y) { return out[block * kRawMacroblockBytes + y * 16 + x]; };
  const auto cbAt = [&](int block, int x, int y) { return out[block * kRawMacroblockBytes + 256 + y * 8 + x]; };
  EXPECT_EQ(lumaAt(0, 5, 7), 75);   // the top left block, inside the picture
  EXPECT_EQ(lumaAt(1, 3, 1), 173);  // below it: row 17 is the last, so its rows 1 to 15 repeat it
  EXPECT_EQ(lumaAt(1, 3, 15), 173);
  EXPECT_EQ(lumaAt(2, 3, 4), 4 * 10 + 19);  // the top right block: column 19 is the last
  EXPECT_EQ(lumaAt(2, 2, 4), 4 * 10 + 18);
  EXPECT_EQ(lumaAt(3, 15, 15), 17 * 10 + 19);
  EXPECT_EQ(cbAt(0, 7, 7), 100 + 7 * 10 + 7);
  // The chroma planes are 10 x 9, which leaves block 3 columns 8 and 9 of row 8. Its far corner
  // repeats the sample at (9, 8).
  EXPECT_EQ(cbAt(3, 7, 7), 100 + 8 * 10 + 9);
  EXPECT_EQ(cbAt(2, 0, 0), 100 + 8);
}

}  // namespace
}  // namespace host::movie

/*
 * Exercises the shell's drawing, fonts, menus, input, on-screen keyboard and system calls on top
 * of the host layer. GfxRing and SystemServices begin on a bare console and call what setup they
 * need, while ShellPage boots the whole shell to its splash page first. A page test builds
 * kTestPage with MenuCreate and the MenuAdd calls, goes there with Enter, feeds pad or keyboard
 * input and lets frames run before it reads the shell's shared state. A drawing test draws between
 * GfxBeginFrame and GfxEndFrame, waits until no frame is pending and the ring is idle, and only
 * then reads pixels back. Limits that stop the program are checked through the text HaltMessage
 * returns.
 */
#include <gmock/gmock.h>

#include <functional>

#include "host/gfx/Graphics.h"
#include "host/input/Keyboard.h"
#include "host/kernel/Interrupts.h"
#include "host/movie/IntraPicture.h"
#include "host/movie/Macroblock.h"
#include "konfigo/setup/OskKeyInput.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Draw.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/FontMetrics.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/input/Keyboard.h"
#include "konfigo/shell/input/Pad.h"
#include "konfigo/shell/osk/Osk.h"
#include "sampledisc/konfigo/KonfigoFiles.h"
#include "tests/konfigo/shell/KonfigoConsole.h"
#include "tests/support/IntraCoder.h"

namespace konfigo {
namespace {

using testing::HasSubstr;
using testing::Not;

// Nothing is booted here, so a test that sends packets calls GfxInit and GfxStart, or GfxSetup and
// GfxStart, itself.
class GfxRing : public test::ConsoleTest {};

TEST_F(GfxRing, APacketCommittedWhileTheFlipRunsStillGoes) {
  GfxInit();
  GfxStart();
  GfxEndFrame();
  host::WaitVBlank();
  // The case exists only while the flip packet is still running: had it already ended, the
  // rectangle below would go out by the ordinary path and prove nothing.
  ASSERT_TRUE(Gfx().flipPacket) << "the flip packet has not ended yet";
  GfxRect(0, 0, 10, 10, 255, 255, 255, 255);
  // The two slots meet once every committed packet has been sent. The time limit turns a stuck
  // ring into a failure instead of a hang.
  EXPECT_TRUE(test::RunUntil([] { return Gfx().sendSlot == Gfx().writeSlot; }, std::chrono::seconds(1)))
      << "the next packet would wait for it for ever";
}

TEST_F(GfxRing, LaysOutVideoMemoryAndRefusesUnknownFormats) {
  GfxConfig config;
  ASSERT_TRUE(GfxSetup(config, 1000));
  EXPECT_EQ(config.displayAddress[0], 0u);
  // Addresses count 32-bit words: 640 x 448 pixels at one word each are 286720 words, which is 140
  // * 2048. The second buffer therefore starts there and depth starts after two of them, at 280 *
  // 2048.
  EXPECT_EQ(config.drawAddress[0], 140u * 2048);
  EXPECT_EQ(config.depthAddress, 280u * 2048);
  // In bytes, 2867200 is 716800 words or 350 * 2048. Depth thus takes the last 70 * 2048 words,
  // half of a colour buffer, which is 16 bits a pixel.
  EXPECT_EQ(config.wordsUsed * 4, 2867200u);
  EXPECT_FALSE(config.copyMode);
  // The register holds the magnification less one. 640 pixels at 4 clocks each fill 2560 clocks,
  // so magh is 3 and dw, also stored less one, is 2559. The 512-wide display further down needs 5
  // clocks a pixel to fill the same 2560, hence 4.
  EXPECT_EQ(Gfx().display[0].display1.magh, 3);
  EXPECT_EQ(Gfx().display[0].display1.dw, 2559);

  // A display format that differs from the draw format rules out swapping the two buffers, so
  // setup turns to copying, and dithers on the way down to 16 bits.
  GfxConfig mixed{.displayFormat = PixelFormat::Ct16};
  ASSERT_TRUE(GfxSetup(mixed, 1000));
  EXPECT_TRUE(mixed.copyMode && mixed.ditherOnCopy);
  GfxConfig narrow{.displayWidth = 512, .drawWidth = 512};
  ASSERT_TRUE(GfxSetup(narrow, 1000));
  EXPECT_EQ(Gfx().display[0].display1.magh, 4);

  GfxConfig unknown{.depthFormat = '7'};
  EXPECT_FALSE(GfxSetup(unknown, 1000));
  // A refused setup must not write to the caller's config, so wordsUsed still has its initial 0.
  EXPECT_EQ(unknown.wordsUsed, 0u) << "left as it was";
}

TEST_F(GfxRing, CopyModeShowsTheDrawBufferThroughTheDisplayBuffer) {
  GfxConfig mixed{.displayFormat = PixelFormat::Ct16};
  ASSERT_TRUE(GfxSetup(mixed, 200000));
  ASSERT_TRUE(mixed.copyMode);
  GfxStart();
  GfxBeginFrame();
  GfxRect(100, 100, 50, 50, 255, 255, 255, 128);
  GfxEndFrame();
  // Both conditions matter: frameReady clears once the finished frame has been taken up, and busy
  // once the ring has nothing left to send. A capture made earlier could show the frame before.
  ASSERT_TRUE(test::RunUntil([] { return !Gfx().frameReady && !Gfx().busy; }, std::chrono::seconds(1)));
  EXPECT_EQ(Gfx().displayIndex, 0) << "copy mode never swaps";
  const host::gfx::Picture screen = host::gfx::CaptureScreen();
  ASSERT_FALSE(screen.pixels.empty());
  // The y argument is in 448 display lines and is scaled to the height of the capture, while x
  // indexes the captured row directly.
  const auto at = [&](int x, int y) {
    return screen.pixels[static_cast<size_t>(y * screen.height / 448) * screen.width + x];
  };
  // (120, 120) lies inside the rectangle, which spans 100 to 149 both ways, and (20, 20) outside
  // it. The wide thresholds leave room for the five bits a channel keeps in the 16-bit display
  // buffer and for dithering.
  EXPECT_GT(at(120, 120) & 0xFF, 0xC0u) << std::hex << at(120, 120);
  EXPECT_LT(at(20, 20) & 0xFF, 0x20u) << std::hex << at(20, 20);
  // The frame register counts in units of 2048 words, so the word address is divided by that.
  EXPECT_EQ(Gfx().drawFrame.fbp, static_cast<int>(mixed.drawAddress[0] / 2048));
  // Drawing coordinates are centred on 2048 and held in sixteenths of a pixel: for a 640-wide
  // buffer the left edge is 2048 - 320 = 1728, stored as 27648.
  EXPECT_EQ(Gfx().drawOffset.ofx, (2048 - 320) * 16);
}

// Two 16 by 16 frames back to back, each a flag byte and its intra-coded macroblock: the second starts inside a
// quadword, so it is sent from that quadword and must be decoded from its own first byte on.
TEST_F(GfxRing, CodedPictureFramesDecodeFromTheirOwnFirstByte) {
  std::array<host::Bytes, 2> frames;
  for (int frame = 0; frame < 2; ++frame) {
    host::Bytes raw(host::movie::kRawMacroblockBytes);
    // Values stay within 60 to 179, and the 90 added for the second frame makes the two pictures
    // differ: byte 0 is 60 in one and 150 in the other. Decoding the wrong frame would therefore
    // show.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(60 + (i * 7 + frame * 90) % 120);
    frames[frame] = {uint8_t{0x80}};
    const host::Bytes coded = test::EncodeIntraMacroblocks(raw, true, 2);
    frames[frame].insert(frames[frame].end(), coded.begin(), coded.end());
  }
  // The first frame starts at 16, so a size that is a multiple of 16 would put the second on a
  // quadword boundary and miss the case. One extra byte prevents that: with 48 bytes the second
  // would start at 64, with 49 it starts at 65.
  if ((16 + frames[0].size()) % 16 == 0) frames[0].push_back(0);
  const uint32_t first = static_cast<uint32_t>(16 + frames[0].size());
  // Each entry is the offset, from the start of the stream, at which a frame ends. The next frame
  // begins there, and frame 0 begins right after the 16-byte header.
  const std::vector<uint32_t> ends{first, static_cast<uint32_t>(first + frames[1].size())};
  // The 16 spare bytes keep the last frame's end, rounded up to a whole quadword, inside the
  // buffer.
  host::EeBuffer stream(ends[1] + 16);
  const host::ByteSpan bytes = stream.Span();
  std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  // The header carries the picture's width and height at bytes 8 and 10 and the number of frames
  // at byte 12. Its other bytes stay zero.
  bytes[8] = 16;
  bytes[10] = 16;
  bytes[12] = 2;
  std::ranges::copy(frames[0], bytes.begin() + 16);
  std::ranges::copy(frames[1], bytes.begin() + first);

  // 16 x 16 pixels of four bytes are exactly 1024 bytes, the smallest destination that
  // IpuDecodeFrame takes for this stream.
  host::EeBuffer picture(1024), expected(1024);
  for (int frame = 0; frame < 2; ++frame) {
    // The host decoder gets the flag byte as settings, so its input starts one byte in.
    // IpuDecodeFrame is given the whole stream and has to find and skip that byte itself.
    const host::ByteView own = host::ByteView(frames[frame]).subspan(1);
    ASSERT_TRUE(host::movie::DecodeIntraPicture(own, host::movie::IntraSettingsOf(0x80, 1), 16, 16, expected.Span()));
    ASSERT_TRUE(IpuDecodeFrame(stream, ends, frame, picture, 0, 0)) << frame;
    EXPECT_TRUE(std::ranges::equal(picture.Span(), expected.Span())) << frame;
  }

  // A frame that the table lacks, one that runs past the stream, and a destination too small are refused.
  EXPECT_FALSE(IpuDecodeFrame(stream, ends, 2, picture, 0, 0));
  // The table claims an end one byte beyond the buffer, the smallest overrun there is.
  const std::vector<uint32_t> past{first, static_cast<uint32_t>(stream.Size()) + 1};
  EXPECT_FALSE(IpuDecodeFrame(stream, past, 1, picture, 0, 0));
  host::EeBuffer small(512);
  EXPECT_FALSE(IpuDecodeFrame(stream, ends, 0, small, 0, 0));
}

TEST_F(GfxRing, BlockImagesLandBlockByBlockLeftToRightThenDown) {
  GfxInit();
  GfxStart();
  // A 32 x 32 picture in four blocks of one colour each, in the decoder's order.
  host::EeBuffer blocks(4 * 1024);
  // One block is 256 pixels of four bytes, 1024 bytes in all. The low byte names the block, 0x10
  // for the first up to 0x40 for the fourth, so a pixel read back tells which block it came from.
  for (int block = 0; block < 4; ++block) {
    for (int i = 0; i < 256; ++i) {
      host::StoreScalar<uint32_t>(blocks.Span().data() + block * 1024 + i * 4, 0x80000000u | (block + 1) * 0x10);
    }
  }
  constexpr int kBlock = 8192;
  host::gfx::PacketWriter packet = GfxAlloc(4 * 16 + 16);
  // The picture is placed at x = 16 in a buffer 64 pixels wide, so it covers columns 16 to 47 and
  // leaves an untouched margin on both sides.
  GfxUploadBlocks(packet, blocks.Start(), {.dbp = kBlock, .dbw = 1}, {.dsax = 16}, {32, 32});
  GfxCommit(packet);
  ASSERT_TRUE(test::RunUntil([] { return !Gfx().busy; }, std::chrono::seconds(1)));
  std::vector<uint32_t> pixels(64 * 32);
  host::gfx::ReadImage({.block = kBlock, .bufferWidth = 1, .width = 64, .height = 32},
                       {reinterpret_cast<uint8_t*>(pixels.data()), pixels.size() * 4});
  // One pixel is checked in each quarter, the last being the picture's bottom right corner (47,
  // 31). The two at x = 3 and x = 50 lie in the margins and must still be 0.
  const struct {
    int x, y;
    uint32_t colour;
  } cases[] = {{20, 3, 0x10}, {40, 3, 0x20}, {20, 20, 0x30}, {47, 31, 0x40}, {3, 3, 0}, {50, 3, 0}};
  for (const auto& c : cases) EXPECT_EQ(pixels[c.y * 64 + c.x] & 0xFF, c.colour) << c.x << ", " << c.y;
}

TEST_F(GfxRing, BlockStoredTexturesAreSentBlockByBlock) {
  GfxInit();
  GfxStart();
  TexInit();
  // 32 x 16: two blocks, the left one 0x10, the right one 0x20; read row by row, they would stripe.
  auto pixels = std::make_shared<host::EeBuffer>(2 * 1024);
  for (int i = 0; i < 512; ++i) {
    host::StoreScalar<uint32_t>(pixels->Span().data() + i * 4, 0x80000000u | (i < 256 ? 0x10 : 0x20));
  }
  const int texture = TexRegister(pixels, 32, 16, 32, nullptr);
  // The flag has to be set before TexUse, because using the texture is what sends its pixels, in
  // the layout known at that moment.
  TexSetFlags(texture, kTexBlockLayout);
  TexUse(texture, 0, 0);
  ASSERT_TRUE(test::RunUntil([] { return !Gfx().busy; }, std::chrono::seconds(1)));
  std::vector<uint32_t> vram(64 * 16);
  host::gfx::ReadImage({.block = kTextureAreaBlock, .bufferWidth = 1, .width = 64, .height = 16},
                       {reinterpret_cast<uint8_t*>(vram.data()), vram.size() * 4});
  // These points tell the two layouts apart. Read row by row, (3, 14) would be pixel 14 * 32 + 3 =
  // 451, from the right block, and (20, 1) would be pixel 52, from the left one.
  for (const auto& [x, y, colour] : {std::tuple{3, 1, 0x10u}, {3, 14, 0x10u}, {20, 1, 0x20u}, {31, 15, 0x20u}}) {
    EXPECT_EQ(vram[y * 64 + x] & 0xFF, colour) << x << ", " << y;
  }
}

TEST_F(GfxRing, TheTextureTableHolds2048) {
  // Buffer widths go up to the next multiple of 64, so 65 gives 128. Sizes go up to the next power
  // of two, so 448 gives 9 for 512, but the exponent stops at 10 even for 2048.
  EXPECT_EQ(TexBufWidth(65), 128);
  EXPECT_EQ(TexSizeLog2(448), 9);
  EXPECT_EQ(TexSizeLog2(2048), 10);
  // Filling the table to the last entry works only because nothing has been registered before in
  // this test. The next call is then the first one too many.
  for (int i = 0; i < kMaxTextures; ++i) TexRegister(nullptr, 1, 1, 24, nullptr);
  EXPECT_THAT(test::HaltMessage([] { TexRegister(nullptr, 1, 1, 24, nullptr); }),
              HasSubstr("maximum number of textures (2048) reached"));
}

// Builds the text of a keyboard layout: eight header lines, then sixteen lines a key, made of ten
// numbers, the key's character and five labels. Key i gets the letter 'a' + i % 26, except that
// key 0 carries the ENTER code when asked for.
std::string Layout(int keys, bool withEnter) {
  std::string text = "0\n4\n0\n0\n0\n0\nname\nname\n";
  for (int i = 0; i < keys; ++i) {
    const char code = withEnter && i == 0 ? static_cast<char>(kKeyEnterCode) : static_cast<char>('a' + i % 26);
    text += "1\n2\n0\n1.3\n1.2\n0\n0\n0\n0\n0\n" + std::string(1, code) + "\na\na\na\na\nA\n";
  }
  return text;
}

TEST(OskLayout, StopsAtItsLimitsAndNeedsEnter) {
  OskLayout layout;
  EXPECT_TRUE(OskParseLayout(Layout(3, true), layout));
  EXPECT_EQ(layout.keys.size(), 3u);
  EXPECT_EQ(layout.keys[1].code, 'b');
  // The width is the fourth number of a key, 1.3 in Layout, and the origin checked next comes from
  // the second header line, 4.
  EXPECT_FLOAT_EQ(layout.keys[1].width, 1.3f);
  EXPECT_EQ(layout.origin[1], 4);
  // Keys past the hundredth are dropped without failing the parse. ENTER is the first key, so it
  // is among those kept.
  EXPECT_TRUE(OskParseLayout(Layout(120, true), layout));
  EXPECT_EQ(layout.keys.size(), 100u);
  // The same object still holds the 100 keys of the parse before, so this also shows that a
  // refused layout leaves none of them behind.
  EXPECT_FALSE(OskParseLayout(Layout(5, false), layout));
  EXPECT_TRUE(layout.keys.empty());
  EXPECT_FALSE(OskParseLayout("0\n0\n", layout));
}

class ShellPage : public Konfigo {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test starts on a shell that
  // has not reached its splash page.
  void SetUp() override {
    Boot();
    ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  }

  // Goes to a page and waits until the shell shows it. The test builds its page beforehand, since
  // building is cleared here. A failed ASSERT returns from this helper only, not from the calling
  // test.
  void Enter(int page) {
    Menu().building = 0;
    MenuGoto(page, false, true);
    ASSERT_TRUE(FramesUntilPage(page));
  }
};

TEST_F(ShellPage, FontsMeasureTheLastLine) {
  FontSetSize(0, 24);
  const int a = FontGetWidth("ab", 0);
  EXPECT_GT(a, 0);
  // A line feed starts the measurement again, so the longer "xyz" does not count and the result is
  // the width of "ab" alone.
  EXPECT_EQ(FontGetWidth("xyz\nab", 0), a);
  EXPECT_EQ(FontGetWidth("", 0), 0);
  // A size passed in replaces the 24 set above, and the width grows in proportion: 48 gives twice
  // the value.
  EXPECT_EQ(FontGetWidth("ab", 0, 48), 2 * a);
  // Text height counts line feeds rather than lines: no feed gives 0, and the two in "a\nb\n" give
  // two line heights.
  EXPECT_EQ(FontGetTextHeight("ab", 0), 0);
  EXPECT_EQ(FontGetTextHeight("a\nb\n", 0), 2 * FontGetHeight(0));
  // The literal is split because a hexadecimal escape takes every hex digit that follows: "\x01b"
  // would be the single character 0x1B.
  EXPECT_EQ(FontGetWidth("a\x05\x01"
                         "b",
                         0),
            FontGetWidth("ab", 0))
      << "control codes have no glyph";
  GfxBeginFrame();
  FontDrawStr(
      "a\x05\x01"
      "b\xAE",
      100, 100, 0, kOwnMargin, false, true);
  GfxEndFrame();
  EXPECT_THAT(test::HaltMessage([] { FontSetSize(7, 24); }), HasSubstr("FontSetSize() error: Illegal style!"));
}

// The quoted glyphs of the font's table, and its picture drawn to fit them: "!" lies within its three columns.
TEST_F(ShellPage, TheFontTableKeepsItsQuotedGlyphsAndThePictureFitsThem) {
  const FontMetrics& metrics = kDorwintMetrics;
  EXPECT_EQ((std::vector<int>{metrics.cellHeight, metrics.lineSpacing, metrics.textureWidth, metrics.textureHeight,
                              metrics.nominalSize}),
            (std::vector<int>{29, 23, 512, 256, 24}));
  // Glyph positions and sizes are fractions of the 512 x 256 texture. The blank stands one texel
  // in from the corner, one texel wide and one cell of 29 texels high.
  const Glyph& space = metrics.glyphs[' ' - kFirstGlyph];
  EXPECT_EQ((std::vector<float>{space.s, space.t, space.width, space.height}),
            (std::vector<float>{1.0f / 512, 1.0f / 256, 1.0f / 512, 29.0f / 256}));
  EXPECT_EQ((std::vector<int>{space.advance, space.bearing, space.bitmapWidth}), (std::vector<int>{484, 0, 1}));
  const Glyph& bang = metrics.glyphs['!' - kFirstGlyph];
  EXPECT_EQ((std::vector<int>{bang.advance, bang.bearing, bang.bitmapWidth}), (std::vector<int>{430, 128, 3}));
  // These codes have entries with no advance, so they leave the pen where it is while the table
  // can still be indexed by code without gaps.
  for (int code = 127; code <= 159; ++code) {
    EXPECT_EQ(metrics.glyphs[static_cast<size_t>(code - kFirstGlyph)].advance, 0) << code;
    EXPECT_EQ(metrics.glyphs[static_cast<size_t>(code - kFirstGlyph)].bitmapWidth, 1) << code;
  }
  // The widths agree with advances counted in sixty-fourths of a pixel at the nominal size 24 and
  // cut to whole pixels: 484 / 64 = 7.56 gives 7 and 430 / 64 = 6.72 gives 6.
  EXPECT_EQ(FontGetWidth(" ", 0, 24), 7);
  EXPECT_EQ(FontGetWidth("!", 0, 24), 6);

  const sampledisc::Bytes picture = sampledisc::DrawFontPicture();
  // Multiplying by the texture size turns the fractions back into texels, and the added half
  // rounds away the float error that plain truncation could turn into one texel less.
  const int left = static_cast<int>(bang.s * 512 + 0.5f), top = static_cast<int>(bang.t * 256 + 0.5f);
  int inside = 0, beyond = 0;
  for (int y = top; y < top + metrics.cellHeight; ++y) {
    // Five columns are read: the glyph's three and one on each side. Ink in an outer column would
    // show up next to the glyph when it is drawn.
    for (int x = left - 1; x <= left + 3; ++x) {
      // The conditional below yields one of the two counters as an lvalue, so the coverage is
      // added to the one that matches the column.
      const int coverage = picture[static_cast<size_t>(y * 512 + x)];
      (x >= left && x < left + 3 ? inside : beyond) += coverage;
    }
  }
  EXPECT_GT(inside, 0) << "the glyph is drawn";
  EXPECT_EQ(beyond, 0) << "and nothing beside its cell";
}

// A line feed runs the wrap test too: where the first line ends right at the wrap edge, it breaks once for the edge
// and once more for itself.
TEST_F(ShellPage, WrapsAtALineFeedWhenThePenHasReachedTheEdge) {
  FontSetSize(0, 24);
  // Draws the text at (100, 100) and returns the lowest lit row in 448-line units. Only x from 100
  // to 129 is searched, which is where each new line begins. Unlit, the result is not above 0,
  // which the ASSERT on the unwrapped text catches.
  const auto bottomRow = [](std::string_view text, int wrap) {
    GfxBeginFrame();
    FontSetRGBA(0, 128, 128, 128, 255);
    FontSetWrap(wrap);
    FontDrawStr(text, 100, 100, 0, kOwnMargin, false, true);
    GfxEndFrame();
    // The lambda returns a value, and ASSERT macros work only in functions that return void, so a
    // failed wait is recorded and the capture goes ahead.
    EXPECT_TRUE(test::RunUntil([] { return !Gfx().frameReady && !Gfx().busy; }, std::chrono::seconds(1)));
    const host::gfx::Picture screen = host::gfx::CaptureScreen();
    int bottom = -1;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 100 * screen.width / 640; x < 130 * screen.width / 640; ++x) {
        if ((screen.pixels[static_cast<size_t>(y * screen.width + x)] & 0xFF) > 0x40) bottom = y;
      }
    }
    return bottom * 448 / screen.height;
  };
  // This is where the pen stands after the first line: the starting x plus the width of the text.
  const int edge = 100 + FontGetWidth("MMMM", 0);
  const int line = FontGetHeight(0);
  const int one = bottomRow("MMMM", 0);
  ASSERT_GT(one, 0);
  // The second line's lowest row is compared with that of a single line, so the difference is the
  // number of line breaks. The tolerance of 1 covers the scaling between captured rows and display
  // lines.
  EXPECT_NEAR(bottomRow("MMMM\nMM", edge + 1), one + line, 1) << "short of the edge: the line feed alone";
  EXPECT_NEAR(bottomRow("MMMM\nMM", edge), one + 2 * line, 1) << "at the edge: the wrap, then the line feed";
}

TEST_F(ShellPage, AFullFontQueueStopsTheProgramNamingTheCall) {
  // Each clip takes one entry in each of the eight queues; 128 of them fill the pool of 1024.
  for (int i = 0; i < 128; ++i) FontClip(0, 0, 10, 10);
  EXPECT_THAT(test::HaltMessage([] { FontClip(0, 0, 10, 10); }),
              HasSubstr("FontClip() error: Font buffer of 1024 exceeded."));
  EXPECT_THAT(test::HaltMessage([] { FontDrawStr("a", 0, 0, 0); }),
              HasSubstr("FontAddStr() error: Font buffer of 1024 exceeded."));
  // Empties the pool, which is still full and would stop the next call that queues anything.
  FontReset();
}

TEST_F(ShellPage, PageTextsAndHelpNumbersAreChecked) {
  MenuCreate(kTestPage, "Limits", "HELP", "", "", "");
  // 511 characters are the most a page text may have, so this passes and one more is refused with
  // the excess in the message.
  EXPECT_EQ(MenuStr(std::string(511, 'a'), 10, 10, Align::Left).text.size(), 511u);
  EXPECT_THAT(test::HaltMessage([] { MenuStr(std::string(512, 'a'), 10, 10, Align::Left); }),
              HasSubstr("string is 1 character(s) longer than 511"));
  // Help number 2 is refused because the page has no panels 0 and 1 yet. The same number is
  // accepted in HelpPanelsPageWithinTheirChain, where those come first.
  EXPECT_THAT(test::HaltMessage([] { MenuHelp(2, "two", 0, 0, Align::Left); }),
              HasSubstr("MenuHelp() error: illegal help number for menu 130."));
}

TEST_F(ShellPage, HelpPanelsPageWithinTheirChain) {
  MenuCreate(kTestPage, "Help", "HELP", "", "", "");
  for (int i = 0; i < 3; ++i) MenuHelp(i, "panel " + std::to_string(i), 40, 60, Align::Left);
  MenuAddButton("one", 100, 100, Align::Left, 0, {});
  Enter(kTestPage);
  Tap(pad::kSelect);
  EXPECT_GT(Menu().overlay.helpState, 0);
  EXPECT_EQ(MenuCurrentPage().currentHelp, 0);
  // Left on the first panel does nothing, and the three presses of right that follow reach panel 2
  // and stop: the chain does not wrap at either end.
  Tap(pad::kLeft);
  EXPECT_EQ(MenuCurrentPage().currentHelp, 0);
  Tap(pad::kRight);
  Tap(pad::kRight);
  Tap(pad::kRight);
  EXPECT_EQ(MenuCurrentPage().currentHelp, 2);
  Tap(pad::kTriangle);
  EXPECT_EQ(Menu().overlay.helpState, 0);
  MenuGoto(kPageMainMenu, false, false);
  // The page change has to run to its end first, so that the press of select reaches the main menu
  // and not the page being left.
  Frames(kTransitionFrames);
  Tap(pad::kSelect);
  EXPECT_EQ(Menu().overlay.helpState, 0) << "the main menu has no help";
}

TEST_F(ShellPage, TwoColumnsMoveByAColumnAndWrap) {
  MenuCreate(kTestPage, "Columns", "", "", "", "");
  MenuBuildingPage().columns = 2;
  // The references are used after further controls have been added, so a control must keep its
  // address while the page grows.
  TButton& first = MenuAddButton("0", 100, 100, Align::Left, 0, {});
  MenuAddButton("1", 100, 140, Align::Left, 0, {});
  TButton& third = MenuAddButton("2", 300, 100, Align::Left, 0, {});
  Enter(kTestPage);
  ASSERT_TRUE(first.focused);
  // Left from the first column wraps round to the second and lands on "2", which stands in the
  // same row. Right from there wraps back to "0".
  Tap(pad::kLeft);
  EXPECT_TRUE(third.focused);
  Tap(pad::kRight);
  EXPECT_TRUE(first.focused);
}

// Input goes down the tree through focused controls only: the focused button of a panel without the focus takes none.
TEST_F(ShellPage, AControlWithoutTheFocusPassesNoInputToItsChildren) {
  MenuCreate(kTestPage, "Focus", "", "", "", "");
  int first = 0, inner = 0;
  // Ahead of the button in the ring, and disabled, so that the focus passes it by.
  auto& panel = Make<TPanel>(0, 0, 200, 100);
  panel.disabled = true;
  AddChild(*MenuBuildingPage().panel, panel);
  MenuAddButton("first", 100, 100, Align::Left, 0, [&first](TControl&) { ++first; });
  auto& button = Make<TButton>("inner");
  AddChild(panel, button);
  button.SetAction(Action::Cross, [&inner](TControl&) { ++inner; });
  Enter(kTestPage);
  // The two checks establish the mix under test: a button that has the focus inside a panel that
  // does not.
  ASSERT_FALSE(panel.focused);
  ASSERT_TRUE(button.focused);
  Tap(pad::kCross);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(inner, 0);
}

TEST_F(ShellPage, TheFirstEnabledControlTakesTheFocusAndIconsToggle) {
  MenuCreate(kTestPage, "Focus", "", "", "", "");
  auto& disabled = Make<TButton>("off");
  // The button comes first in the ring, so the focus reaches "box" only if disabled controls are
  // skipped.
  disabled.disabled = true;
  AddChild(*MenuBuildingPage().panel, disabled);
  TButton& box = MenuAddButton("box", 100, 100, Align::Left, 0, {});
  box.SetIcon(-30, -16, MenuArt().check, MenuArt().uncheck);
  Enter(kTestPage);
  EXPECT_FALSE(disabled.focused);
  ASSERT_TRUE(box.focused);
  // The square button and the space key toggle the same state, so the second undoes the first.
  Tap(pad::kSquare);
  EXPECT_EQ(box.iconState, 1);
  host::keyboard::Type(" ");
  Frames(3);
  EXPECT_EQ(box.iconState, 0);
}

TEST_F(ShellPage, HelpSlidesEndOnTheSlideOfTheChosenAdaptor) {
  constexpr int kFirstSlide = 254, kSeventhSlide = 248, kModemSlide = 247, kBroadbandSlide = 246;
  // Both choices share slides 254 down to 248 and part after that: button 0 leads to 246, stepping
  // over 247, and button 1 to 247. Either one ends at the main menu.
  for (const auto& [button, last] : {std::pair{0, kBroadbandSlide}, {1, kModemSlide}}) {
    Enter(kPageMainHelp);
    TControl& choice = *MenuCurrentPage().buttons.at(static_cast<size_t>(button));
    // Sets the focus directly, so the test does not depend on which button the page starts with.
    RestoreFocus(*MenuCurrentPage().panel, &choice);
    Tap(pad::kCross);
    ASSERT_TRUE(FramesUntilPage(kFirstSlide)) << Menu().current;
    for (int page = kFirstSlide - 1; page >= kSeventhSlide; --page) {
      Tap(pad::kCross);
      ASSERT_TRUE(FramesUntilPage(page)) << Menu().current;
    }
    Tap(pad::kCross);
    EXPECT_TRUE(FramesUntilPage(last)) << button << ": " << Menu().current;
    Tap(pad::kCross);
    EXPECT_TRUE(FramesUntilPage(kPageMainMenu)) << Menu().current;
  }
  Enter(kFirstSlide);
  Tap(pad::kTriangle);
  EXPECT_TRUE(FramesUntilPage(kPageMainHelp)) << "the first slide goes back to the help menu";
}

TEST_F(ShellPage, TheScreensPlaceMovesItsCubes) {
  TCube& cube = Make<TCube>(std::array<float, 4>{200, 250, 0, 1}, 0, 300, 255, 255, 255, 255, 60, 0.8f, 0);
  // Draws the cube with the screen placed at the given x and returns the mean column of its lit
  // pixels in 640 units. ViewUpdate has to come before Draw, since it sets the place the cube is
  // seen from. With nothing lit it returns 0 and avoids dividing by zero.
  const auto litMiddle = [&cube](float screenX) {
    GfxBeginFrame();
    ViewUpdate({}, {screenX, -224, 0, 0});
    cube.Draw(0, 0);
    GfxEndFrame();
    EXPECT_TRUE(test::RunUntil([] { return !Gfx().frameReady && !Gfx().busy; }, std::chrono::seconds(1)));
    const host::gfx::Picture screen = host::gfx::CaptureScreen();
    double sum = 0, count = 0;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        const uint32_t pixel = screen.pixels[static_cast<size_t>(y * screen.width + x)];
        if ((pixel & 0xFF) > 0x60 && (pixel >> 8 & 0xFF) > 0x60) sum += x, ++count;
      }
    }
    EXPECT_GT(count, 100) << "the cube is drawn";
    return count ? sum / count * 640 / screen.width : 0;
  };
  // The two places are 100 apart. The mean mixes the front face, which moves the full distance,
  // with parts further back that move less, so it must land above 80 and, give or take half a
  // pixel, not above 100.
  const double home = litMiddle(-320), moved = litMiddle(-220);
  // Its front face moves by 100 pixels, its back face, further away, by less.
  EXPECT_GT(moved - home, 80) << "a screen placed 100 further right shows its scene further right";
  EXPECT_LE(moved - home, 100.5);
}

TEST_F(ShellPage, ListsPageToTheirLastPage) {
  MenuCreate(kTestPage, "List", "", "", "", "");
  TPagingListBox& list = MenuAddListBox(60, 80, 500, 145, 0, {});
  ASSERT_EQ(list.rows, 5);
  for (int i = 0; i < 30; ++i) list.AddItem("line " + std::to_string(i));
  list.AddItem(std::string(600, 'x'));
  Enter(kTestPage);
  for (int i = 0; i < 6; ++i) Tap(pad::kRight);
  EXPECT_EQ(list.top, 30);
  EXPECT_EQ(list.offset, 1) << "letting right go scrolls, once the wide line is in view";
  // The 600 characters were cut to 511 when the line was added.
  EXPECT_EQ(list.Line(30).size(), 511u);
  Tap(pad::kDown);
  EXPECT_EQ(list.cursor, 30) << "the last line";
  // Paging back brings the short lines into view again, and the sideways scroll returns to 0.
  Tap(pad::kLeft);
  EXPECT_EQ(list.top, 25);
  EXPECT_EQ(list.offset, 0);
}

// Paging down answers the key codes whose low byte is 78 or 79: the page-down and right-arrow keys, and also a typed
// 'N' or 'O'.
TEST_F(ShellPage, ListsPageDownOnTheKeysWhoseLowByteIs78Or79) {
  MenuCreate(kTestPage, "List", "", "", "", "");
  TPagingListBox& list = MenuAddListBox(60, 80, 500, 145, 0, {});
  for (int i = 0; i < 30; ++i) list.AddItem("line " + std::to_string(i));
  Enter(kTestPage);
  constexpr uint8_t kPageDownKey = 0x4E, kRightArrow = 0x4F;
  // 'N' is 78 or 0x4E, the code of the page-down key, and 'O' is 79 or 0x4F, that of the right
  // arrow. 'M' at 77 and 'n' at 110 show that neither the neighbouring code nor the lower-case
  // letter pages.
  const struct {
    const char* what;
    std::function<void()> press;
    int top;
  } cases[] = {
      {"N", [] { host::keyboard::Type("N"); }, 5},
      {"O", [] { host::keyboard::Type("O"); }, 5},
      {"M", [] { host::keyboard::Type("M"); }, 0},
      {"n", [] { host::keyboard::Type("n"); }, 0},
      {"page down", [] { host::keyboard::SetKey(kPageDownKey, true); }, 5},
      {"right arrow", [] { host::keyboard::SetKey(kRightArrow, true); }, 5},
  };
  for (const auto& c : cases) {
    // Every case starts from the top, so the expected 5 means exactly one page and 0 means none.
    list.top = list.cursor = 0;
    c.press();
    Frames(2);
    // Both keys are let go whatever the case pressed, and two frames pass, so that no held key
    // carries over into the next one.
    host::keyboard::SetKey(kPageDownKey, false);
    host::keyboard::SetKey(kRightArrow, false);
    Frames(2);
    EXPECT_EQ(list.top, c.top) << c.what;
  }
}

// A plain list draws line i as a text drawn at its y plus i lines: the first line stands above y, as any text drawn
// there does.
TEST_F(ShellPage, PlainListsDrawTheirFirstLineWhereATextAtTheirYStands) {
  // Draws a one-line list at y = 200 and returns its first and last lit rows in 448-line units.
  // With nothing lit, top keeps the screen height and bottom -1, so the check that bottom is not
  // above top fails.
  const auto litRows = [](TPagingListBox::Mode mode) {
    TPagingListBox& list = Make<TPagingListBox>(200, 200, 300, 120, 0);
    list.mode = mode;
    list.AddItem("MMMM");
    GfxBeginFrame();
    list.Draw(200, 200);
    // The text waits in the font's queues, so they are flushed while the frame is still open.
    FontFlush();
    GfxEndFrame();
    EXPECT_TRUE(test::RunUntil([] { return !Gfx().frameReady && !Gfx().busy; }, std::chrono::seconds(1)));
    const host::gfx::Picture screen = host::gfx::CaptureScreen();
    int top = screen.height, bottom = -1;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 240 * screen.width / 640; x < 300 * screen.width / 640; ++x) {
        const uint32_t pixel = screen.pixels[static_cast<size_t>(y * screen.width + x)];
        if ((pixel & 0xFF) > 0x30 || (pixel >> 8 & 0xFF) > 0x30) top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    return std::pair{top * 448 / screen.height, bottom * 448 / screen.height};
  };
  const auto [plainTop, plainBottom] = litRows(TPagingListBox::Mode::Plain);
  EXPECT_GE(plainBottom, plainTop) << "the line is drawn";
  EXPECT_LT(plainTop, 200) << "the first line reaches above the list's y";
  EXPECT_LE(plainBottom, 205);
  const auto [displayTop, displayBottom] = litRows(TPagingListBox::Mode::DisplayOnly);
  EXPECT_EQ(displayTop, plainTop) << "a display-only list is plain too";
  EXPECT_EQ(displayBottom, plainBottom);
}

// A hint's text line is centred on its glyph's height: it stands where a text drawn with its baseline half a line
// below the glyph's middle stands.
TEST_F(ShellPage, AHintsTextIsCentredOnItsGlyph) {
  constexpr int kGlyphHeight = 40;
  const int glyph = TexRegister(std::make_shared<host::EeBuffer>(16 * kGlyphHeight * 4), 16, kGlyphHeight, 32, nullptr);
  TInstruction& hint = Make<TInstruction>(100, 100, glyph, "IH");
  TString& text = Make<TString>("IH", 400, 0, Align::Left);
  text.SetRGB(255, 255, 255);
  // Both texts use the same letters and size, so their inked rows can differ only through where
  // they are placed.
  text.fontSize = hint.label.fontSize;
  GfxBeginFrame();
  hint.Draw(100, 100);
  // The reference baseline is the glyph's top at 100, plus 20 for half its height, plus half a
  // line.
  text.Draw(400, static_cast<float>(100 + kGlyphHeight / 2 + FontGetHeight(text.fontStyle, text.fontSize) / 2));
  FontFlush();
  GfxEndFrame();
  ASSERT_TRUE(test::RunUntil([] { return !Gfx().frameReady && !Gfx().busy; }, std::chrono::seconds(1)));
  const host::gfx::Picture screen = host::gfx::CaptureScreen();
  // Returns the first and last lit rows of a strip 30 pixels wide, left as captured rows: both
  // texts come from the same picture, so they can be compared exactly.
  const auto inkRows = [&](int left) {
    int top = screen.height, bottom = -1;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = left * screen.width / 640; x < (left + 30) * screen.width / 640; ++x) {
        if ((screen.pixels[static_cast<size_t>(y * screen.width + x)] & 0xFF) > 0x60) {
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
    }
    return std::pair{top, bottom};
  };
  const auto reference = inkRows(400);
  ASSERT_GE(reference.second, reference.first) << "the text is drawn";
  // The label starts after the glyph's 16 pixels and the hint's own gap.
  EXPECT_EQ(inkRows(100 + 16 + hint.gap), reference);
}

// A field's underline is drawn in its own colour at its own alpha: at 128, half the cover of a field at full alpha.
TEST_F(ShellPage, AFieldsUnderlineCoversHalfAtItsAlpha) {
  TEdit& field = Make<TEdit>("", 200, 200, 160);
  TEdit& opaque = Make<TEdit>("", 200, 260, 160);
  opaque.alpha = 255;
  // Both fields are drawn without the focus, so that alpha is what sets their underlines apart.
  field.focused = opaque.focused = false;
  GfxBeginFrame();
  field.Draw(200, 200);
  opaque.Draw(200, 260);
  FontFlush();
  GfxEndFrame();
  ASSERT_TRUE(test::RunUntil([] { return !Gfx().frameReady && !Gfx().busy; }, std::chrono::seconds(1)));
  const host::gfx::Picture screen = host::gfx::CaptureScreen();
  const auto green = [&](int x, int y) {
    const uint32_t pixel = screen.pixels[static_cast<size_t>(y * screen.height / 448) * screen.width +
                                         static_cast<size_t>(x * screen.width / 640)];
    return static_cast<int>(pixel >> 8 & 0xFF);
  };
  // Takes the brightest green in the rows around a field's y, less the background at (290, 330),
  // where nothing is drawn. The column 290 lies within both fields, which span 200 to 360.
  const auto underline = [&](int y) {
    int brightest = 0;
    for (int row = y - 5; row < y + 12; ++row) brightest = std::max(brightest, green(290, row) - green(290, 330));
    return brightest;
  };
  const int half = underline(200), full = underline(260);
  EXPECT_GT(full, 16) << "the underline is drawn";
  // The tolerance grows with the measured strength: for a full underline of 160, half must lie
  // within 21 of 80.
  EXPECT_NEAR(half, full / 2, full / 8 + 1);
}

TEST_F(ShellPage, FieldsCompleteOrRefuseTheirEntryWhenLeft) {
  MenuCreate(kTestPage, "Fields", "", "", "", "");
  TEdit& date = MenuAddEdit("Date", 200, 100, 160, "dob");
  date.SetDateMask();
  TEdit& optional = MenuAddEdit("Phone", 200, 140, 205, "phone");
  optional.SetPhoneOptionalAreaMask();
  TEdit& phone = MenuAddEdit("Phone", 200, 180, 205, "phone2");
  phone.SetPhoneMask();
  TEdit& name = MenuAddEdit("Name", 200, 220, 200, "firstname");
  // Validate returns true when it refuses, which leaves the value as typed. A date begun with only
  // the month is filled up to 12/01/2001, while an empty one is left alone. A missing area code
  // passes only under the optional mask, and a name of blanks is refused.
  const struct {
    TEdit& field;
    std::string value;
    bool refused;
    std::string after;
  } cases[] = {{date, "12/  /    ", false, "12/01/2001"},
               {date, "  /  /    ", false, "  /  /    "},
               {optional, "(   )555-1234", false, "(   )555-1234"},
               {phone, "(   )555-1234", true, "(   )555-1234"},
               {phone, "(212)555-1234", false, "(212)555-1234"},
               {name, "   ", true, "   "},
               {name, "Ann", false, "Ann"}};
  for (const auto& c : cases) {
    c.field.Value() = c.value;
    EXPECT_EQ(c.field.Validate(), c.refused) << c.value;
    EXPECT_EQ(c.field.Value(), c.after);
  }
}

TEST_F(ShellPage, EnterMovesThroughTheFieldsAndContinuesFromTheLast) {
  MenuCreate(kTestPage, "Form", "", "", "", "");
  TEdit& first = MenuAddEdit("First", 200, 100, 200, "firstname");
  TEdit& second = MenuAddEdit("Second", 200, 140, 200, "city");
  // The last field has no successor, so ENTER there follows the page's continue target.
  MenuBuildingPage().continueTarget = kPageMainMenu;
  Enter(kTestPage);
  ASSERT_TRUE(first.editing);
  host::keyboard::Type("ab\n");
  Frames(6);
  EXPECT_EQ(first.Value(), "ab");
  EXPECT_TRUE(second.focused && second.editing);
  host::keyboard::Type("cd\n");
  Frames(6);
  EXPECT_EQ(second.Value(), "cd");
  EXPECT_TRUE(FramesUntilPage(kPageMainMenu));
}

TEST_F(ShellPage, PopupsOpenForThePageAndCloseWithSelect) {
  MenuCreate(kTestPage, "Popup", "", "", "", "");
  MenuPopup(0, "A hint.", 40, 60, Align::Left);
  // A popup text may have 255 characters, and this one has one more.
  EXPECT_THAT(test::HaltMessage([] { MenuPopup(0, std::string(256, 'a'), 0, 0, Align::Left); }),
              HasSubstr("MenuPopup() error: string is 1 longer than 255 characters."));
  Enter(kTestPage);
  MenuOpenPopup();
  Frames(2);
  EXPECT_GT(Menu().overlay.popupState, 8);
  Tap(pad::kSelect);
  EXPECT_EQ(Menu().overlay.popupState, 0);
}

TEST_F(ShellPage, PadReportsAPressOnceAndTheStickEvery15Frames) {
  pad::SetButtons(0, pad::kCircle, true);
  Frames(1);
  // PadButtons reports the press in its first frame only, while PadButtonsDown stays true for as
  // long as the button is held.
  EXPECT_TRUE(PadButtons(pad::kCircle));
  Frames(1);
  EXPECT_FALSE(PadButtons(pad::kCircle));
  EXPECT_TRUE(PadButtonsDown(pad::kCircle));
  pad::SetButtons(0, pad::kCircle, false);
  pad::SetStick(0, pad::Axis::LeftY, 0);
  int up = 0, left = 0;
  // The stick is held fully up for 30 frames. At one report every 15 frames that makes two.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    up += PadStickUp();
  }
  EXPECT_EQ(up, 2);
  pad::SetStick(0, pad::Axis::LeftY, 128);
  // A stick at rest reads 128. The limit lies between 64, which does not count as left, and 63,
  // which does.
  for (const auto& [value, moves] : {std::pair{64, false}, {63, true}}) {
    pad::SetStick(0, pad::Axis::LeftX, static_cast<uint8_t>(value));
    Frames(1);
    EXPECT_EQ(PadStickLeftNow(), moves) << value;
    // A second question within the same frame gets the same answer: the query does not use up the
    // movement, or the sum would stay 0.
    left += PadStickLeftNow();
  }
  EXPECT_EQ(left, 1);
}

TEST_F(ShellPage, KeyboardTranslatesShiftAndCapsLock) {
  std::string typed;
  const auto keep = [&typed] {
    // KbGetKey returns 0 when no key is waiting, so nothing is added then.
    if (const uint16_t key = KbGetKey(0)) typed += static_cast<char>(key);
  };
  host::keyboard::SetKey(0xE1, true);
  host::keyboard::SetKey(45, true);
  Frames(1);
  keep();
  host::keyboard::SetKey(45, false);
  host::keyboard::SetKey(0xE1, false);
  Frames(1);
  EXPECT_EQ(typed, "_");
  EXPECT_THAT(Text(), HasSubstr("KbUpdate(): new keyboard 0 connected"));
  EXPECT_THAT(Text(), Not(HasSubstr("'_'"))) << "key codes stay out of the console";
}

// With caps lock on, a letter typed while any modifier key is held goes into a field in lower case.
TEST_F(ShellPage, CapsLockWithAModifierHeldTypesLowerCase) {
  host::keyboard::SetConnected(true);
  Frames(1);
  // Caps lock switches on a press, and its release gets a frame of its own, so the key is up again
  // before the letters are typed.
  host::keyboard::SetKey(0x39, true);
  Frames(1);
  host::keyboard::SetKey(0x39, false);
  Frames(1);
  ASSERT_TRUE(KbGetLed(0) & kCapsLockLed) << "caps lock is on";
  constexpr uint8_t kLetterA = 4, kNone = 0, kLeftControl = 0xE0, kLeftShift = 0xE1, kLeftAlt = 0xE2;
  const struct {
    uint8_t modifier;
    std::string typed;
  } cases[] = {{kNone, "A"}, {kLeftShift, "a"}, {kLeftControl, "a"}, {kLeftAlt, "a"}};
  // Every case has its own text and cursor. The letter and the modifier are released together and
  // a frame passes, so the next case makes a new key press.
  for (const auto& c : cases) {
    if (c.modifier) host::keyboard::SetKey(c.modifier, true);
    host::keyboard::SetKey(kLetterA, true);
    Frames(1);
    std::string text;
    int cursor = 0;
    KbEditField(text, cursor, 63, "");
    host::keyboard::SetKey(kLetterA, false);
    if (c.modifier) host::keyboard::SetKey(c.modifier, false);
    Frames(1);
    EXPECT_EQ(text, c.typed) << "modifier " << int{c.modifier};
  }
}

TEST_F(ShellPage, OnScreenKeysRepeatAndShiftActsOnce) {
  MenuCreate(kTestPage, "Keys", "", "", "", "");
  TEdit& field = MenuAddEdit("Name", 200, 150, 300, "firstname");
  // A page gets its on-screen keyboard through its screen's layout number. The 20 frames after
  // Enter give the keyboard time to come up and take the focus.
  MenuBuildingPage().screen->keyboardLayout = 1;
  Enter(kTestPage);
  Frames(20);
  ASSERT_TRUE(Osk().focus);
  EXPECT_EQ(Osk().focus->code, kKeyEnterCode) << "a page with a keyboard starts on ENTER";
  EXPECT_EQ(Osk().specialKeys[1], Osk().focus);
  ASSERT_TRUE(Osk().specialKeys[4]);
  EXPECT_EQ(Osk().specialKeys[4]->code, kKeyShiftLeft);
  // Puts the focus straight on the key with this code in the layout now shown, without steering
  // there by pad. If the layout has no such key, the focus stays where it is.
  const auto focus = [](int code) {
    for (OskKey& key : OskCurrentLayout().keys) {
      if (key.code == code) Osk().focus = &key;
    }
  };
  focus(kKeyShiftLeft);
  Tap(pad::kCross);
  // Shift holds for one letter: the first 'a' comes out as a capital and the second does not.
  focus('a');
  Tap(pad::kCross);
  Tap(pad::kCross);
  EXPECT_EQ(field.Value(), "Aa");

  pad::SetButtons(0, pad::kCross, true);
  // Holding the button for 48 frames types one letter at once and, after the 36-frame delay, two
  // more in the remaining 12 at one every 6. Three letters join the "Aa" already there.
  Frames(36 + 12);
  pad::SetButtons(0, pad::kCross, false);
  Frames(1);
  EXPECT_EQ(field.Value(), "Aaaaa") << "one, then after 36 frames one every 6";
}

TEST_F(ShellPage, KeyEntryKeepsTheLineWithinItsLimits) {
  OskText& line = OskLine();
  line.line = std::string(254, 'x');
  line.cursor = 254;
  // At 254 characters the line is full, and a further key is dropped without cutting or moving
  // anything.
  OskKeyInput(0, 'a', nullptr);
  EXPECT_EQ(line.line.size(), 254u);
  line.line = "ab";
  line.cursor = 2;
  // The symbol set serves for one key: the character goes in behind the mark "<S>", and the
  // charset falls back to the one remembered as previous.
  OskEntry().osk_charset = kSymbolCharset;
  OskEntry().osk_prev_charset = 1;
  OskKeyInput(0, 'c', nullptr);
  EXPECT_EQ(line.line, "ab<S>c");
  EXPECT_EQ(OskEntry().osk_charset, 1);
  OskKeyInput(0, kKeyDown, nullptr);
  EXPECT_EQ(Menu().advance, 1);
  // With 0 the word is only stored, less its line feed. The later call with 1 puts the stored word
  // in at the cursor.
  OskSuggest("word\n", 0);
  EXPECT_EQ(OskEntry().osk_suggestion, "word");
  line.line = "go ";
  line.cursor = 3;
  // After a blank no word has been begun, so the suggestion is added whole and "go " becomes "go
  // word".
  EXPECT_EQ(OskCurrentWord(), "");
  OskSuggest(nullptr, 1);
  EXPECT_EQ(line.line, "go word");
}

TEST_F(ShellPage, TableKeysPickALineAndTheEditedLineComesBack) {
  OskText& line = OskLine();
  line.line = "edited";
  line.cursor = 6;
  Osk().mode = 1;
  OskEntry().osk_table[3] = "third";
  OskEntry().osk_table_index = 0;
  // In table mode the key F1 + n picks line n of the table and sets its cursor to 0.
  OskKeyInput(0, kKeyF1 + 3, nullptr);
  EXPECT_EQ(OskEntry().osk_table_index, 3);
  EXPECT_EQ(OskEntry().osk_table_cursor, 0);
  EXPECT_EQ(OskEntry().osk_picked_line, "third");
  EXPECT_EQ(line.line, "edited") << "the line being edited is swapped back";
  EXPECT_EQ(line.cursor, 6);
  OskKeyInput(0, kKeyEnterCode, nullptr);
  // The break is the single byte 0xC8, put in at cursor 0 ahead of the five letters. That gives
  // six bytes and moves the cursor to 1.
  EXPECT_EQ(OskEntry().osk_table[3], std::string("\xc8third", 6))
      << "ENTER in table mode is a line break at the cursor";
  EXPECT_EQ(OskEntry().osk_table_cursor, 1);
  EXPECT_TRUE(OskEntry().osk_table_used[3]);
  EXPECT_FALSE(OskEntry().osk_table_used[4]);
  Osk().mode = 0;

  OskKey key;
  key.restY = 2;
  key.restZ = 3;
  // A key given along with its code is moved from its rest position as it is pressed: y from 2 to
  // 2.5 and z from 3 to 4.
  OskKeyInput(0, kKeyBack, &key);
  EXPECT_FLOAT_EQ(key.y, 2.5f);
  EXPECT_FLOAT_EQ(key.z, 4.0f);
  std::array<int, 2> vertex{100, 200};
  Osk().offset = -150;
  OskShiftDown(&key, vertex);
  EXPECT_EQ(vertex, (std::array<int, 2>{100, 200 + 2400})) << "150 pixels down, in sixteenths";
}

class SystemServices : public test::ConsoleTest {};

TEST_F(SystemServices, NamesBecomeDiscPathsAndReplacementsStayBounded) {
  // In disc mode a name is put into upper case, its slashes become backslashes, and the device,
  // the folder and the version suffix are added. An empty folder must not leave a second backslash
  // behind.
  System().discMode = true;
  System().discFolder = "KONFIGO";
  EXPECT_EQ(FilePath("art/x.gif"), "cdrom0:\\KONFIGO\\ART\\X.GIF;1");
  System().discFolder.clear();
  EXPECT_EQ(FilePath("font/a.fnt"), "cdrom0:\\FONT\\A.FNT;1");
  EXPECT_EQ(BigPrefix("BIG0:art/x.gif"), "art/x.gif");
  // The prefix is matched by case, so this name is taken as having none.
  EXPECT_FALSE(BigPrefix("Big0:art/x.gif"));

  std::string text = "a-b-c";
  EXPECT_TRUE(StrReplaceAll(text, "-", ", "));
  EXPECT_EQ(text, "a, b, c");
  std::string full(600, '-');
  // Doubling 600 characters would give 1200. The size is checked before the text is touched, so no
  // half-replaced text is left.
  EXPECT_FALSE(StrReplaceAll(full, "-", "++"));
  EXPECT_EQ(full, std::string(600, '-')) << "a text that would not fit stays as it was";

  EXPECT_EQ(RandomBelow(-1), 0);
  EXPECT_EQ(RandomBelow(0), 0) << "no number lies below 0, and asking for one must not stop the program";
  for (int i = 0; i < 50; ++i) EXPECT_LT(RandomBelow(3), 3);
}

TEST_F(SystemServices, TheDiscFolderKeepsSixtyThreeCharacters) {
  const std::string longest(kDiscFolderLength, 'F');
  const struct {
    // The folder is cut to its limit before the module path is built, so both agree: two
    // characters too many vanish from each. With no folder the path goes straight from the device
    // to IRX.
    std::string given, kept, modules;
  } cases[] = {
      {"KONFIGO", "KONFIGO", "cdrom0:\\KONFIGO\\IRX\\"},
      {longest, longest, "cdrom0:\\" + longest + "\\IRX\\"},
      {longest + "GH", longest, "cdrom0:\\" + longest + "\\IRX\\"},
      {"", "", "cdrom0:\\IRX\\"},
  };
  for (const auto& c : cases) {
    SystemInit(false, kMediaMode, "", true, c.given, 0);
    EXPECT_EQ(System().discFolder, c.kept) << c.given;
    EXPECT_EQ(System().moduleFolder, c.modules) << c.given;
  }
}

// A sleep of 100 ms lasts 1600 lines, some 101.7 ms, and one of 4096 ms or more wraps around.
TEST_F(SystemServices, SleepsCountHorizontalBlanksSixteenToTheMillisecondInSixteenBits) {
  // The length is ms * 16 lines, kept in 16 bits. 4100 ms would be 65600 lines, which wraps to 64,
  // and at about 63.56 microseconds a line that is 4.07 ms.
  const struct {
    int ms;
    int64_t nanoseconds;
  } cases[] = {{0, 0}, {1, 1'016'906}, {100, 101'690'606}, {4100, 4'067'624}};
  for (const auto& c : cases) {
    const host::Time before = host::Now();
    SleepMs(c.ms);
    EXPECT_EQ((host::Now() - before).count(), c.nanoseconds) << c.ms;
  }
}

// Derives from Konfigo and not from ShellPage, whose SetUp would boot before the test could
// shorten the arguments.
class ShortStart : public Konfigo {};

TEST_F(ShortStart, HandsBackTheResultEvenWithoutArguments) {
  // Must come before Boot, which starts the shell with these arguments. Only the first is left.
  mArguments.resize(1);
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  Shell().exitConfirmed = true;
  const std::vector<std::string> arguments = HandOver();
  // The list handed back has its full ten entries even so, with the result in the last one.
  ASSERT_EQ(arguments.size(), 10u);
  EXPECT_EQ(arguments[9], "5");
}

}  // namespace
}  // namespace konfigo

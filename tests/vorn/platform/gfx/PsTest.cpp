/*
 * Drives the graphics device and checks what comes out: captured pixels, register values, packet
 * sizes and printed text. Register writes and drawing collect in a packet that is sent on when it
 * is full or a frame ends. The tests share one device, which the fixture sets up again for each of
 * them.
 */
#include <gmock/gmock.h>

#include "host/gfx/Graphics.h"
#include "tests/support/TestConsole.h"
#include "vorn/platform/gfx/BootDisplay.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/Profiler.h"

namespace {

namespace gfx = host::gfx;
using gfx::Reg;

// Red is in the low byte. A full channel reads 0xF8 and not 0xFF because a 16-bit frame keeps five
// bits of it: 31 * 8 = 248.
constexpr uint32_t kWhite = 0xF8F8F8;
constexpr uint32_t kRed = 0x0000F8;
constexpr uint32_t kBlue = 0xF80000;

class PsTest : public test::ConsoleTest {
 protected:
  PsTest() { mPs.Init(640, 448, 16); }
  // The callback is set for the whole program and would otherwise still run in later tests.
  ~PsTest() override { Rnd::SetDrawCallback(nullptr); }

  /// How many quadwords `write` adds to the packet.
  ptrdiff_t Written(auto write) {
    // Appending nothing returns the current write position. The difference is meaningful as long
    // as `write` does not send the packet and start another.
    const auto* before = mPs.Append(0).data();
    write();
    return mPs.Append(0).data() - before;
  }

  Ps& mPs = Ps::Device();
};

TEST_F(PsTest, ShowsTheClearColourAndTextThatSpansPackets) {
  // Textures follow three buffers, counted in words of four bytes: 3 * 640 * 448 * 2 / 4 = 430080
  // = 6720 * 64.
  EXPECT_EQ(mPs.TextureVramBase(), 6720 * 64);
  mPs.SetClearColor({0, 0, 1, 1});
  mPs.SwapBuffers();
  mPs.BeginFrame();
  mPs.PrintFrameStats();
  mPs.PrintText("a l", {2048, 2048, 8, 8}, {1, 0, 0, 1});
  mPs.PrintFps();
  mPs.CloseTags();
  mPs.EndFrame(true);
  EXPECT_EQ(mPs.FrameStats().packets, 2);

  const gfx::Picture picture = gfx::CaptureScreen();
  EXPECT_EQ(picture.At(639, 447), kBlue);
  EXPECT_EQ(picture.At(30, 35), kWhite);   // the stem of the first line's F
  EXPECT_EQ(picture.At(448, 35), kWhite);  // and of the frame rate's
  EXPECT_EQ(picture.At(348, 228), kRed);   // the L, three and a half widths on
  EXPECT_EQ(picture.At(350, 228), kBlue);
  mPs.SwapBuffers();
  EXPECT_TRUE(gfx::CaptureScreen() == picture);
  EXPECT_EQ(Text(), "");
}

TEST_F(PsTest, TimerBarsAreDrawnToScale) {
  // Seven milliseconds at 32 pixels each make a bar 224 pixels long, so column 253 still lies in
  // it and 255 is past its end.
  TheProfiler[Profiler::kVram].accumTicks = 7 / Profiler::kMsPerTick;
  mPs.SwapBuffers();
  mPs.PrintTimers(19);  // 32 pixels a millisecond
  mPs.PrintFps();
  mPs.EndFrame(true);
  const gfx::Picture picture = gfx::CaptureScreen();
  EXPECT_NEAR(picture.At(253, 215) & 0xFF, 127, 8);
  EXPECT_EQ(picture.At(255, 215), 0u);
  EXPECT_NEAR(picture.At(190, 100) & 0xFF, 63, 8);
}

TEST_F(PsTest, TheFadeBlendsTheShownFrameOverTheNext) {
  mPs.SetClearColor({1, 0, 0, 1});
  mPs.SwapBuffers();
  mPs.SetClearColor({0, 0, 0, 1});
  mPs.SwapBuffers();
  // The area is the right half, from column 320. Half of red's 31 steps rounds down to 15, and 15
  // * 8 = 120.
  mPs.FadeSettings() = {.on = true, .area = {0.5f, 0, 0.5f, 1}, .amount = 0.5f};
  mPs.EndFrame(true);
  const gfx::Picture picture = gfx::CaptureScreen();
  EXPECT_EQ(picture.At(319, 100), 0u);
  EXPECT_EQ(picture.At(320, 100), 120u);
  EXPECT_EQ(picture.At(639, 447), 120u);
}

TEST_F(PsTest, SendsARegisterOnlyWhenItMayDiffer) {
  constexpr uint64_t kStrip = 4, kAll = ~uint64_t{0};
  const struct {
    Reg reg;
    uint64_t value, mask;
    // The mask chooses the bits that are compared: 0x48 under 0xF0 equals the 0x44 sent before and
    // costs nothing. Prim is sent even when its value repeats.
    int quadwords;
  } writes[] = {
      {Reg::Alpha_1, 0x44, 0xFF, 2}, {Reg::Alpha_1, 0x44, 0xFF, 0}, {Reg::Alpha_1, 0x48, 0xF0, 0},
      {Reg::Fba_1, 1, 1, 1},         {Reg::Fba_1, 1, 1, 0},         {Reg::Dthe, 1, kAll, 0},
      {Reg::Prim, kStrip, kAll, 1},  {Reg::Prim, kStrip, kAll, 1},
  };
  for (const auto& w : writes)
    EXPECT_EQ(Written([&] { mPs.SetReg(w.reg, w.value, w.mask); }), w.quadwords) << &w - writes;
}

TEST_F(PsTest, KicksAtTheMarkAndRunsTheCallbackThereAndWhileWaiting) {
  static int calls;
  calls = 0;
  Rnd::SetDrawCallback([] { ++calls; });
  EXPECT_FALSE(mPs.Flush());
  // The value changes each time, so no write is left out as a repeat. The tag and 479 writes fill
  // 480 quadwords, and the last write reaches the mark.
  for (int i = 1; i < Ps::kFullMark; ++i) {
    EXPECT_EQ(calls, 0);
    mPs.SetReg(Reg::FogCol, i);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gfx::PeekRegister(Reg::FogCol), 479u);
  mPs.SwapBuffers();
  EXPECT_GT(calls, 5);
}

TEST_F(PsTest, ReservedWritesFollowWhatWasWrittenAfterThem) {
  mPs.BeginFrame();
  mPs.ReserveFront(20);
  mPs.SetReg(Reg::FogCol, 1);
  mPs.CloseGifTag(true);
  mPs.SwapReserved();
  // These go into the space reserved at the front and run first, so FogCol becomes 2 and then 1,
  // although 2 was written later.
  mPs.SetReg(Reg::FogCol, 2);
  mPs.SetReg(Reg::Dimx, 3);
  mPs.CommitReserved();
  mPs.CloseTags();
  EXPECT_EQ(gfx::PeekRegister(Reg::FogCol), 1u);
  EXPECT_EQ(gfx::PeekRegister(Reg::Dimx), 3u);
}

TEST_F(PsTest, APacketAndTheDisplayOutlastACutscene) {
  mPs.SetClearColor({1, 0, 0, 1});
  mPs.SetReg(Reg::FogCol, 7);
  mPs.Suspend();
  // Wipes both packet halves, as a cutscene using this memory would; the unsent FogCol write must
  // come back from what Suspend kept.
  std::ranges::fill(gfx::QuadwordsAt(host::kScratchpad, 2 * Ps::kHalfSize), gfx::Quadword{});
  StartBootDisplay();
  EXPECT_EQ(gfx::CaptureScreen().At(639, 447), 0x804040u);
  EXPECT_EQ(TheBootConsole().characters, std::string(BootConsole::kColumns * BootConsole::kRows, ' '));
  CloseBootConsole();
  EXPECT_FALSE(TheBootConsole().open);

  mPs.ResetDevice();
  mPs.SwapBuffers();
  EXPECT_EQ(gfx::PeekRegister(Reg::FogCol), 7u);
  EXPECT_EQ(gfx::CaptureScreen().At(0, 0), kRed);
}

TEST_F(PsTest, AnUnknownDepthFallsBackAndTheBackEndStopsOnce) {
  struct BackEnd : PsBackEnd {
    MOCK_METHOD(void, Stop, (), (override));
  };
  auto backEnd = std::make_unique<BackEnd>();
  // The expectation has to be set before ownership of the back end passes to the device. The
  // second Deinit below must not stop it again.
  EXPECT_CALL(*backEnd, Stop).Times(1);
  mPs.Init(320, 224, 8, std::move(backEnd));
  EXPECT_EQ(Text(), "Unsupported video mode\n");
  EXPECT_EQ(mPs.BytesPerPixel(), 4);
  EXPECT_EQ(mPs.TextureVramBase(), 3 * 320 * 224);
  mPs.Deinit();
  mPs.Deinit();
}

}  // namespace

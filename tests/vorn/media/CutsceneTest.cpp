/*
 * Plays generated movies on the emulated console and checks what reaches the screen, the speakers
 * and the printed text. Most tests store a movie under kPath and call Play(), which runs the
 * cutscene on the calling thread while a second thread captures the screen and works the pad. The
 * captured sound and picture stay in the fixture for the test to examine. The last three tests
 * leave Play() out and drive the display, the picture queue and the audio stream directly.
 */
#include <gmock/gmock.h>

#include "host/disc/FileService.h"
#include "host/gfx/Display.h"
#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/input/Pad.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/Thread.h"
#include "host/memory/Memory.h"
#include "host/movie/ProgramStream.h"
#include "host/sound/RemoteSound.h"
#include "host/sound/Sound.h"
#include "sampledisc/media/MovieEncoder.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestMovie.h"
#include "vorn/media/Cutscene.h"
#include "vorn/media/CutsceneBuffers.h"
#include "vorn/media/CutsceneFile.h"
#include "vorn/media/CutscenePictures.h"

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = test::kMovieWidth, kHeight = test::kMovieHeight;
constexpr int kToneAmplitude = test::kMovieToneAmplitude;
constexpr char kPath[] = "host0:cut.pss";

class Cutscenes : public test::ConsoleTest {
 protected:
  void SetUp() override {
    host::pad::Plug(0);
    host::pad::Open({0, 0});
    host::SetSoundOutput([this](std::span<const host::StereoSample> samples) {
      heard.insert(heard.end(), samples.begin(), samples.end());
    });
  }
  // The sound callback holds a pointer to the fixture, so it is removed before the fixture goes
  // away.
  void TearDown() override { host::SetSoundOutput({}); }

  void Store(const host::Bytes& movie) { ASSERT_EQ(host::file::Save(kPath, movie), 0); }

  /// Plays while a watcher looks at the screen every 20 ms and taps START at `press`; returns the seconds it took.
  double Play(std::optional<host::Time> press = {}) {
    // This thread's loop has no exit of its own; it runs until Play() terminates it.
    host::Thread watcher(host::Processor::Ee, "watcher", 0, [&] {
      const host::Time start = host::Now();
      for (;;) {
        host::Delay(20ms);
        const host::gfx::Picture screen = host::gfx::CaptureScreen();
        // The test movie is white at this point, so a blank or differently coloured screen is not
        // kept. The last match wins.
        if (!screen.pixels.empty() && screen.pixels[100 * screen.width + 100] == 0xFFFFFF) shown = screen;
        const host::Time since = host::Now() - start;
        // The press lasts 60 ms, longer than the 20 ms between two looks, so at least one look
        // should fall inside it. Every other look releases the button.
        host::pad::SetButtons(0, host::pad::kStart, press && since >= *press && since < *press + 60ms);
      }
    });
    const host::Time start = host::Now();
    PlayCutscene(kPath, true);
    // The watcher ends before the button is released, or it could press START again afterwards.
    watcher.Terminate();
    host::pad::SetButtons(0, host::pad::kStart, false);
    return std::chrono::duration<double>(host::Now() - start).count();
  }

  /// The loudest sample heard.
  int Peak() const {
    int peak = 0;
    for (const host::StereoSample& sample : heard) peak = std::max(peak, std::abs(static_cast<int>(sample.left)));
    return peak;
  }

  std::vector<host::StereoSample> heard;
  // Play() does not clear this, so a test that plays twice resets it before it asks whether the
  // second movie was shown.
  std::optional<host::gfx::Picture> shown;
};

TEST_F(Cutscenes, ShowTheirPicturesFullScreenWithTheirSound) {
  Store(test::TestMovie(45));
  const double seconds = Play();
  EXPECT_GT(seconds, 1.4);
  EXPECT_LT(seconds, 2.5);
  ASSERT_TRUE(shown.has_value()) << Text();
  // 128 x 96 stretched over 640 x 480: white up to x 320, red beyond.
  EXPECT_EQ(std::pair(shown->width, shown->height), std::pair(640, 480));
  // Row 100, column 500, which is to the right of the colour change at 320. The low byte is red
  // and the next one green.
  const uint32_t red = shown->pixels[100 * 640 + 500];
  EXPECT_GT(red & 0xFF, 200u) << std::hex << red;
  EXPECT_LT(red >> 8 & 0xFF, 60u) << std::hex << red;
  EXPECT_NEAR(Peak(), kToneAmplitude, kToneAmplitude / 10);
  EXPECT_THAT(Text(), testing::Not(testing::HasSubstr("[ Error ]")));
}

TEST_F(Cutscenes, StartSkipsOnlyOnceElevenPicturesAreDecoded) {
  Store(test::TestMovie(90));
  const struct {
    host::Time press;
    // A press at 10 ms comes before enough pictures are decoded and is ignored, so the movie runs
    // for 2 seconds or more. One at 1000 ms ends it earlier.
    bool skips;
  } cases[] = {{10ms, false}, {1000ms, true}};
  for (const auto& c : cases) {
    const double seconds = Play(c.press);
    EXPECT_EQ(seconds < 2.0, c.skips) << seconds;
    EXPECT_EQ(Text().find("decode thread: aborted") != std::string::npos, c.skips);
    // The text is taken after each case so that the next one does not match a message printed
    // before it.
    TakeText();
  }
}

TEST_F(Cutscenes, MissingCutShortAndTinyFilesEndWithoutHanging) {
  const double missing = Play();
  EXPECT_LT(missing, 0.1);
  EXPECT_EQ(Text(), "") << "a missing file is not even opened";

  // Cut inside a packet: what comes before it still plays, and the player gives up on the rest.
  const host::Bytes whole = test::TestMovie(30);
  Store(host::Bytes(whole.begin(), whole.begin() + whole.size() / 2 + 1001));
  EXPECT_LT(Play(), 2.0);
  EXPECT_TRUE(shown.has_value());

  // One picture never fills both slots, but it is shown.
  shown.reset();
  Store(test::TestMovie(1));
  EXPECT_LT(Play(), 1.0);
  EXPECT_TRUE(shown.has_value()) << Text();
  EXPECT_FALSE(CutsceneFileExists("cdrom0:nothing/here.pss"));
}

TEST_F(Cutscenes, WithoutMemoryForTheRunNothingIsPlayedOrSaid) {
  Store(test::TestMovie(30));
  // Take the memory until no picture fits.
  std::vector<host::EeBuffer> taken;
  // Each round takes a little over half of the largest block, so the largest one keeps shrinking.
  // From 131072 bytes it takes 65600 and leaves at most 65472, just below the limit of 65536. The
  // buffers stay allocated until the test ends.
  auto& memory = host::Memory<host::Processor::Ee>::Get();
  while (memory.LargestFreeBlock() >= 64 * 1024) taken.emplace_back(memory.LargestFreeBlock() / 2 + 64);
  EXPECT_LT(Play(), 0.1);
  EXPECT_FALSE(shown.has_value());
  EXPECT_EQ(Text(), "") << "nothing is played, and nothing is printed";
}

TEST_F(Cutscenes, PicturesThatCannotBeShownDoNotEndTheCutscene) {
  // Every sequence header claims 800 pixels a row, wider than the display packets take.
  host::Bytes movie = test::TestMovie(45);
  int headers = 0;
  for (size_t i = 0; i + 6 < movie.size(); ++i) {
    if (movie[i] == 0 && movie[i + 1] == 0 && movie[i + 2] == 1 && movie[i + 3] == host::movie::kSequenceCode) {
      // The width is the first 12 bits after the start code: 0x32 and a zero nibble make 0x320,
      // which is 800. The low nibble of the second byte belongs to the height and is kept.
      movie[i + 4] = 0x32;
      movie[i + 5] &= 0x0F;
      ++headers;
    }
  }
  // With no header changed, the movie would play normally and the checks below would test nothing.
  ASSERT_GT(headers, 0);
  Store(movie);
  Play();
  EXPECT_FALSE(shown.has_value());
  // Every picture is still decoded, none is shown, and the size is reported once.
  const std::string text = Text();
  size_t failed = 0;
  for (size_t at = 0; (at = text.find("razMpegGetPicture() decode error", at)) != std::string::npos; ++at) ++failed;
  EXPECT_GE(failed, 40u);
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("decode thread: aborted")));
  // Equal first and last positions mean that the message is not repeated. They are also equal when
  // it is missing, which the next check rules out.
  EXPECT_EQ(text.find("larger than 720 x 480"), text.rfind("larger than 720 x 480"));
  EXPECT_THAT(text, testing::HasSubstr("larger than 720 x 480"));
}

TEST_F(Cutscenes, DrawEvenFieldsHalfALineHigher) {
  CutscenePictureQueue queue;
  ASSERT_TRUE(queue.Create());
  ASSERT_TRUE(queue.BuildPackets(kWidth, kHeight));
  queue.Commit();
  CutsceneDisplay display;
  display.StartDisplay();
  // The offset that centres a 240-line field, in sixteenths of a pixel.
  constexpr int kCentred = (2048 - 120) * 16;
  // The order matters: field 0 shows the picture for the first time and keeps its slot, and field
  // 1 shows it again and frees the slot. Half a line is 8 sixteenths, so the offsets are 30856 and
  // 30848.
  for (const auto& [field, ofy, state] :
       {std::tuple(0, kCentred + 8, SlotState::FirstFieldShown), std::tuple(1, kCentred, SlotState::Free)}) {
    // Waits until the blank of the wanted field, since the handler's result depends on which field
    // is current.
    while (host::WaitVBlank() != field) {
    }
    display.VBlankHandler(queue);
    EXPECT_EQ(host::gfx::Unpack<host::gfx::XyOffset>(host::gfx::PeekRegister(host::gfx::Reg::XyOffset_1)).ofy, ofy)
        << "field " << field;
    EXPECT_EQ(queue.State(0), state) << "field " << field;
  }
}

TEST_F(Cutscenes, ClearingFillsBothFieldsAndTheTextureArea) {
  // The texture area, 768 pixels wide behind both field buffers, where pictures are uploaded.
  constexpr int kTextureBlock = 0x1800, kTextureWidthUnits = 12;
  // The areas touch the outer limits: 600 + 40 reaches the right edge at 640, 200 + 40 the last
  // line of field 0, and 704 + 64 by 448 + 32 the far corner of the texture area.
  const struct {
    const char* what;
    host::gfx::ImageArea area;
  } areas[] = {
      {"field 0", {.block = 0, .bufferWidth = 10, .x = 600, .y = 200, .width = 40, .height = 40}},
      {"field 1", {.block = 0, .bufferWidth = 10, .x = 0, .y = 300, .width = 40, .height = 40}},
      {"texture corner", {.block = kTextureBlock, .bufferWidth = kTextureWidthUnits, .width = 32, .height = 32}},
      {"texture far edge",
       {.block = kTextureBlock, .bufferWidth = kTextureWidthUnits, .x = 704, .y = 448, .width = 64, .height = 32}},
  };
  for (const auto& [what, area] : areas) {
    // Fills each area with a value that differs from the clear colour, so memory that the clear
    // leaves out is noticed.
    host::Bytes stale(static_cast<size_t>(area.width * area.height * 4), 0x5A);
    host::gfx::UploadImage(area, stale);
  }
  CutsceneDisplay display;
  display.ClearScreen(0x10, 0x20, 0x30, 640, 480);
  for (const auto& [what, area] : areas) {
    host::Bytes pixels(static_cast<size_t>(area.width * area.height * 4));
    host::gfx::ReadImage(area, pixels);
    // Each pixel has four bytes, of which only the three colour bytes are compared.
    for (size_t i = 0; i < pixels.size(); i += 4) {
      ASSERT_THAT(std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 3),
                  testing::ElementsAre(0x10, 0x20, 0x30))
          << what << " at pixel " << i / 4;
    }
  }
}

TEST_F(Cutscenes, SoundPausesAndPlaysOnWhereItStopped) {
  host::remote_sound::Init();
  const std::unique_ptr<CutsceneAudioStream> created = CreateCutsceneAudio();
  ASSERT_TRUE(created);
  CutsceneAudioStream& audio = *created;
  // The header, then a constant level, more than fills the I/O processor's buffer.
  std::vector<uint8_t> stream(CutsceneAudioStream::kHeaderBytes);
  // Repeating one pair of bytes makes all samples alike, so silence later can only come from a
  // pause or stop and not from a quiet passage.
  for (int i = 0; i < 24000; ++i) {
    for (const int8_t byte : {0x40, 0x1F}) stream.push_back(static_cast<uint8_t>(byte));
  }
  // Only the first free piece is filled in each round; where the ring wraps, the next round goes
  // on with the rest.
  for (size_t at = 0; at < stream.size();) {
    const host::movie::RingPieces free = audio.BeginPut();
    const size_t count = std::min(free.first.size(), stream.size() - at);
    std::memcpy(free.first.data(), stream.data() + at, count);
    audio.EndPut(static_cast<uint32_t>(count));
    at += count;
  }
  audio.Service();
  ASSERT_TRUE(audio.IsPreloaded());
  // The loudest sample over a span of time, once what was on its way to the speakers has passed.
  const auto heardFor = [&](host::Time time) {
    host::Delay(20ms);
    heard.clear();
    host::Delay(time);
    return Peak();
  };
  audio.Start();
  EXPECT_GT(heardFor(100ms), 1000);
  // The position is noted before the pause. After Resume() it may be at most one block further on,
  // which shows that playing goes on from there.
  const host::IopAddress playing = host::remote_sound::BlockTransferPosition(1);
  audio.Pause();
  EXPECT_EQ(audio.GetState(), CutsceneAudioStream::State::Stopping);
  EXPECT_EQ(heardFor(100ms), 0) << "paused";
  audio.Resume();
  EXPECT_LE(host::remote_sound::BlockTransferPosition(1) - playing, CutsceneAudioStream::kBlock) << "played on";
  EXPECT_EQ(audio.GetState(), CutsceneAudioStream::State::Playing);
  EXPECT_GT(heardFor(100ms), 1000) << "resumed";
  audio.Stop();
  EXPECT_EQ(heardFor(100ms), 0) << "stopped";
}

}  // namespace

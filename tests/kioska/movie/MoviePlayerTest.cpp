#include <gmock/gmock.h>

#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/gfx/Display.h"
#include "host/gfx/Dma.h"
#include "host/gfx/VectorUnit.h"
#include "host/input/Pad.h"
#include "host/kernel/Thread.h"
#include "host/sound/Sound.h"
#include "kioska/app/Pad.h"
#include "kioska/app/Proc.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Vram.h"
#include "kioska/movie/Movie.h"
#include "sampledisc/media/MovieEncoder.h"
#include "tests/support/Damage.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestMovie.h"

namespace kioska {
namespace {

using namespace std::chrono_literals;
using sampledisc::MoviePixel;

constexpr int kWidth = test::kMovieWidth, kHeight = test::kMovieHeight;
constexpr double kToneHz = test::kMovieToneHz;
constexpr int kToneAmplitude = test::kMovieToneAmplitude;

class MoviePlayerTest : public test::ConsoleTest {
 protected:
  void SetUp() override {
    host::SetPriority(host::CurrentThread(), 16);
    host::pad::Plug(0);
    ProcInit();
    PadInit();
    VramReset();
    GsInit(640, 448);
    host::SetSoundOutput([this](std::span<const host::StereoSample> samples) {
      heard.insert(heard.end(), samples.begin(), samples.end());
    });
  }
  void TearDown() override { host::SetSoundOutput({}); }

  void Store(const host::Bytes& movie) { ASSERT_EQ(host::file::Save("host0:movie.pss", movie), 0); }

  /// Plays the stored movie while a watcher looks at the screen every 20 ms and taps `button` at each of `presses`.
  MovieOutcome Play(std::vector<host::Time> presses = {}, uint16_t button = host::pad::kCross, int mode = 0) {
    host::Thread watcher(host::Processor::Ee, "watcher", 8, [&] {
      const host::Time start = host::Now();
      for (size_t next = 0;;) {
        host::Delay(20ms);
        const host::gfx::Picture screen = host::gfx::CaptureScreen();
        // The band lies in buffer lines 8 + 40 to 8 + 47, which the screen shows from line 2 x (48 - 16) on.
        bands.emplace_back(host::Now() - start, screen.pixels[70 * screen.width + 10] & 0xFF);
        if (screen.pixels[10 * screen.width + 10] == 0xFFFFFF) whiteSeenAt = whiteSeenAt.value_or(host::Now() - start);
        if (!shot && whiteSeenAt) shot = screen;
        host::pad::SetButtons(0, button, next < presses.size() && host::Now() - start >= presses[next]);
        if (next < presses.size() && host::Now() - start >= presses[next] + 40ms) ++next;
      }
    });
    const MovieOutcome outcome = MoviePlay("host0:movie.pss", mode);
    watcher.Terminate();
    host::pad::SetButtons(0, button, false);
    return outcome;
  }

  std::vector<host::StereoSample> heard;
  std::optional<host::Time> whiteSeenAt;
  std::optional<host::gfx::Picture> shot;
  std::vector<std::pair<host::Time, uint32_t>> bands;  ///< the band's brightness on the screen, by time
};

TEST_F(MoviePlayerTest, PicturesAndSoundReachTheOutputsAndTheMenuDrawsAfterwards) {
  Store(test::TestMovie(30, true));
  const host::Time start = host::Now();
  EXPECT_EQ(Play(), MovieOutcome::Ended);
  const double seconds = std::chrono::duration<double>(host::Now() - start).count();
  EXPECT_GT(seconds, 1.0);
  EXPECT_LT(seconds, 2.0);

  // The movie's 128 x 96 pixels lie in the buffer from (0, 8) on; the display shows it from (40, 16) on.
  ASSERT_TRUE(shot.has_value());
  const auto pixel = [&](int x, int y) { return shot->pixels[y * shot->width + x]; };
  EXPECT_EQ(pixel(10, 10), 0xFFFFFFu);
  const uint32_t red = pixel(60, 40);
  EXPECT_GT(red & 0xFF, 200u) << std::hex << red;
  EXPECT_LT(red >> 8 & 0xFF, 50u) << std::hex << red;
  EXPECT_EQ(pixel(200, 40), 0u) << "beyond the picture";

  // The tone: its level and its pitch, counted by rising zero crossings.
  size_t first = 0;
  while (first < heard.size() && heard[first].left == 0) ++first;
  ASSERT_GT(heard.size(), first + 24000) << "half a second of sound";
  int peak = 0, crossings = 0;
  for (size_t i = first + 1; i < first + 24000; ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(heard[i].left)));
    crossings += heard[i - 1].left < 0 && heard[i].left >= 0;
  }
  EXPECT_NEAR(peak, kToneAmplitude, kToneAmplitude / 10);
  EXPECT_NEAR(crossings, kToneHz / 2, 3);

  // The menu's own display and drawing are back.
  GsSetClearColor(0, 0, 60);
  GsFlip();
  GsDrawRect(100, 100, 200, 200, 0, 255, 200, 0, 128);
  GsFlip();
  const host::gfx::Picture menu = host::gfx::CaptureScreen();
  EXPECT_EQ(std::pair(menu.width, menu.height), std::pair(640, 448));
  EXPECT_EQ(menu.pixels[150 * 640 + 150], 0x00C8FFu);
  EXPECT_EQ(menu.pixels[20 * 640 + 20], 0x3C0000u);
}

TEST_F(MoviePlayerTest, ButtonsStopAMovieOnlyFromItsEleventhPictureAndWhenTheFocusAllows) {
  Store(test::TestMovie(60, true));
  const struct {
    host::Time pressAt;
    uint16_t button;
    int mode;
    int focus;
    MovieOutcome outcome;
  } cases[] = {
      {10ms, host::pad::kCross, 0, 0, MovieOutcome::Ended},
      {900ms, host::pad::kCross, 0, 0, MovieOutcome::Cross},
      {900ms, host::pad::kCross, 0, 1, MovieOutcome::Ended},
      {900ms, host::pad::kTriangle, 0, 0, MovieOutcome::Ended},
      {900ms, host::pad::kTriangle, kMovieTriangleStops, 0, MovieOutcome::Triangle},
      {900ms, host::pad::kSquare, kMovieSquareDumps, 0, MovieOutcome::Square},
      // A SQUARE that saves the screen takes the moment from a CROSS pressed with it.
      {900ms, host::pad::kSquare | host::pad::kCross, kMovieSquareDumps, 0, MovieOutcome::Square},
  };
  for (const auto& c : cases) {
    PadFocusRaise(c.focus);
    const host::Time start = host::Now();
    EXPECT_EQ(Play({c.pressAt}, c.button, c.mode), c.outcome) << c.button;
    PadFocusLower(0);
    const double seconds = std::chrono::duration<double>(host::Now() - start).count();
    EXPECT_EQ(seconds > 2.0, c.outcome == MovieOutcome::Ended) << seconds;
  }
  // SQUARE in the dump mode saved both fields.
  const std::optional<host::Bytes> dump = host::file::Load("host0:video0.tga");
  ASSERT_TRUE(dump.has_value());
  EXPECT_EQ(dump->size(), 18 + 640 * 480 * 4 + 18u);
  // With a prefix the next dump takes its name, and the count goes on.
  MovieSetDumpPrefix("intro");
  EXPECT_EQ(Play({900ms}, host::pad::kSquare, kMovieSquareDumps), MovieOutcome::Square);
  MovieSetDumpPrefix("");
  EXPECT_TRUE(host::file::Load("host0:intro2.tga").has_value());
}

TEST_F(MoviePlayerTest, SquarePausesPictureAndSoundAndResumes) {
  Store(test::TestMovie(60, true));
  const host::Time start = host::Now();
  EXPECT_EQ(Play({900ms, 1700ms}, host::pad::kSquare, kMovieSquarePauses), MovieOutcome::Ended);
  EXPECT_GT(std::chrono::duration<double>(host::Now() - start).count(), 2.6) << "the pause lasted 0.8 s";
  // While paused the band stands still, before and after it moves on.
  const auto bandAt = [&](host::Time t) {
    return std::ranges::find_if(bands, [&](const auto& entry) { return entry.first >= t; })->second;
  };
  EXPECT_EQ(bandAt(1200ms), bandAt(1600ms));
  EXPECT_LT(bandAt(500ms), bandAt(850ms));
  EXPECT_LT(bandAt(1900ms), bandAt(2300ms));
}

TEST_F(MoviePlayerTest, MoviesWithoutSoundOrWithFewPicturesStillEnd) {
  const host::Bytes silent = sampledisc::EncodeMovie({kWidth, kHeight, 3, [](int, auto pixels) {
                                                        std::ranges::fill(pixels, MoviePixel{255, 255, 255});
                                                      }});
  Store(silent);
  EXPECT_EQ(Play(), MovieOutcome::Ended);
  EXPECT_TRUE(whiteSeenAt.has_value());
}

TEST_F(MoviePlayerTest, MoviesInARowLeaveTheVectorUnitNoLarger) {
  Store(sampledisc::EncodeMovie({kWidth, kHeight, 3, [](int, auto pixels) {
                                   std::ranges::fill(pixels, MoviePixel{255, 255, 255});
                                 }}));
  ASSERT_EQ(MoviePlay("host0:movie.pss", 0), MovieOutcome::Ended);
  const size_t routines = host::gfx::GetVectorUnit().RoutineCount();
  for (int movie = 0; movie < 3; ++movie) {
    ASSERT_EQ(MoviePlay("host0:movie.pss", 0), MovieOutcome::Ended);
    EXPECT_EQ(host::gfx::GetVectorUnit().RoutineCount(), routines) << "after movie " << movie + 2;
  }
}

TEST_F(MoviePlayerTest, TheDiscsMoviesPlayWithPicturesAndSound) {
  UseSampleDisc();
  for (const char* path : {"cdrom0:\\KIOSKA\\MOVIES\\NET.PSS;1", "cdrom0:\\kioska\\movies/hlp.pss"}) {
    heard.clear();
    std::vector<host::gfx::Picture> screens;
    host::Thread watcher(host::Processor::Ee, "watcher", 8, [&] {
      for (;;) {
        host::Delay(500ms);
        screens.push_back(host::gfx::CaptureScreen());
      }
    });
    EXPECT_EQ(MoviePlay(path, 0), MovieOutcome::Ended) << path;
    watcher.Terminate();
    ASSERT_GE(screens.size(), 4u) << path;
    // In the middle of the movie the picture fills the screen with more than the dark ground.
    const host::gfx::Picture& middle = screens[2];
    EXPECT_EQ(std::pair(middle.width, middle.height), std::pair(640, 448));
    int bright = 0;
    for (uint32_t pixel : middle.pixels) bright += (pixel & 0xFF) > 200 && (pixel >> 8 & 0xFF) > 200;
    EXPECT_GT(bright, 2000) << path;
    int peak = 0;
    for (const host::StereoSample& sample : heard) peak = std::max(peak, std::abs(static_cast<int>(sample.left)));
    EXPECT_GT(peak, 3000) << path;
    EXPECT_LT(peak, 32000) << path;
  }
  // The first disc movie set the drive up and allocated the I/O processor's streaming buffer; the second kept it.
  EXPECT_EQ(host::disc::GetMediaMode(), host::disc::Media::Dvd);
  const std::string text = Text();
  EXPECT_EQ(text.find("Stream Buffer allocated\n"), text.rfind("Stream Buffer allocated\n"));
  EXPECT_NE(text.find("Stream Buffer allocated\n"), std::string::npos);
  EXPECT_EQ(host::gfx::DmaControl(), host::gfx::kDmaEnable | host::gfx::kDmaReleaseCycles);
}

TEST_F(MoviePlayerTest, DamagedMoviesEndWithoutHarm) {
  test::FeedDamagedCopies(
      test::TestMovie(12, true),
      [&](host::ByteView movie) {
        Store(host::Bytes(movie.begin(), movie.end()));
        Play();
      },
      12);
  // A file that is not there, or a disc that is not in the drive, is given up after its tries.
  EXPECT_EQ(MoviePlay("host0:none.pss", 0), MovieOutcome::Ended);
  EXPECT_THAT(Text(), testing::HasSubstr("Can't open file host0:none.pss"));
  EXPECT_EQ(MoviePlay("cdrom0:\\MOVIES\\NET.PSS", 0), MovieOutcome::Ended);
  EXPECT_THAT(Text(), testing::HasSubstr("Cannot open '\\MOVIES\\NET.PSS;1'(no disc)"));
}

}  // namespace
}  // namespace kioska

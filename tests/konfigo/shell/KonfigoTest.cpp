/*
 * Boots konfigo on simulated console hardware and drives it frame by frame, checking page choice,
 * pad and keyboard input, screenshots, card and disc faults, and the hand-over to the disc menu.
 * Most tests call Boot(), wait for the registration splash, act through the pad, the menu calls or
 * scheduled tray events, and then read the menu state, the console text, the screen or the sound.
 * Loops that boot more than once reset the console first, because card, disc and text outlive a
 * single start. Scheduled events must be registered before the call they are meant to interrupt.
 */
#include <gmock/gmock.h>

#include <array>
#include <fstream>

#include "host/card/Card.h"
#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/gfx/Display.h"
#include "host/gfx/Graphics.h"
#include "host/input/Keyboard.h"
#include "host/input/Pad.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/menu/CardCheck.h"
#include "konfigo/shell/menu/Menu.h"
#include "konfigo/shell/osk/Osk.h"
#include "konfigo/shell/sound/SoundClient.h"
#include "sampledisc/DiscBuilder.h"
#include "tests/konfigo/shell/KonfigoConsole.h"
#include "tests/support/Listener.h"
#include "tests/support/Playthrough.h"
#include "tests/support/TestConsole.h"

namespace konfigo {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

TEST_F(Konfigo, ReachesTheRegistrationSplashDrawingTextOverMusic) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  Frames(30);
  const host::gfx::Picture screen = host::gfx::CaptureScreen();
  EXPECT_GT(test::LitShare(screen, {100, 110, 340, 130}), 0.03) << "the welcome text";
  EXPECT_TRUE(MusicPlays());
  EXPECT_GT(test::Listen(1s).left.Rms(), 0.02);
  EXPECT_THAT(Text(), HasSubstr("MainStartMusic()"));
  EXPECT_EQ(host::disc::GetMediaMode(), host::disc::Media::Dvd) << "the disc library reads in media mode 2";
}

TEST_F(Konfigo, CardCheckChoosesThePage) {
  // The two middle cases sit on either side of the limit: an empty formatted card needs 137 KB
  // free, and 136 counts as full.
  const struct {
    Card card;
    int freeKb;
    int page;
  } cases[] = {{Card::None, 0, kPageNoCard},
               {Card::Formatted, 136, kPageCardFull},
               {Card::Formatted, 137, kPageRegistrationSplash},
               {Card::Unformatted, 0, kPageUnformatted}};
  for (const auto& c : cases) {
    host::ResetConsole();
    // The frame counter belongs to the fixture and not to the console, so ResetConsole() leaves it
    // where the previous case ended.
    mFrame = 0;
    host::card::Remove(kSlot1);
    // Boot() writes its filler file whenever less than the full capacity is asked for, whatever
    // the card. Passing the capacity for an absent or unformatted card keeps it from writing
    // there.
    Boot(c.card, c.card == Card::Formatted ? c.freeKb : host::card::kCapacityKb);
    EXPECT_TRUE(FramesUntilPage(c.page, 60)) << c.page << " but " << Menu().current;
  }
}

// Files already on the card lower the space still needed. Against 137 KB for an empty card, 53
// suffice beside the registration, 85 beside the configuration, and 1 when both are there. Boot()
// counts 2 KB for each saved file when it sizes the filler, so `freeKb` is what remains after
// them.
TEST_F(Konfigo, SavedFilesChooseThePageAndTheSpaceNeeded) {
  const std::string config = "/RIRERUZI/RIRERUZI", registration = "/BAQZRT-52847SUD1/RPDATA";
  const struct {
    std::vector<std::string> files;
    int freeKb;
    int page;
    bool chat;
  } cases[] = {{{registration}, 53, kPageSetupSplash, false},
               {{registration}, 52, kPageCardFull, false},
               {{config}, 85, kPageRegistrationSplash, true},
               // The new file that a cut-short save leaves is not the configuration.
               {{config + ".NEW"}, 100, kPageCardFull, false},
               {{config + ".NEW"}, 137, kPageRegistrationSplash, false},
               {{config, registration}, 1, kPageSetupSplash, true}};
  for (const auto& c : cases) {
    host::ResetConsole();
    mFrame = 0;
    Boot(Card::Formatted, c.freeKb, c.files);
    EXPECT_TRUE(FramesUntilPage(c.page, 60)) << c.page << " but " << Menu().current;
    // The third button of both pages depends on the configuration file alone: it shows even in the
    // case that has no registration, and stays hidden when just the ".NEW" file exists.
    EXPECT_EQ(MenuPageNumber(kPageMainMenu).buttons.at(2)->visible, c.chat ? 1 : 0);
    EXPECT_EQ(MenuPageNumber(kPageMainHelp).buttons.at(2)->visible, c.chat ? 1 : 0);
  }
}

TEST_F(Konfigo, FormattingAnUnformattedCardContinues) {
  Boot(Card::Unformatted);
  ASSERT_TRUE(FramesUntilPage(kPageUnformatted, 60));
  Tap(pad::kDown);
  Tap(pad::kCross);
  EXPECT_TRUE(FramesUntilPage(kPageRegistrationSplash, 400));
  host::card::Info info;
  // GetInfo() starts the request; `info` may be read after Wait() has let it finish.
  ASSERT_TRUE(host::card::GetInfo(kSlot1, &info));
  host::card::Wait();
  EXPECT_TRUE(info.formatted);
}

TEST_F(Konfigo, FormattingACardThatIsFormattedAlreadyFails) {
  Boot(Card::Unformatted);
  ASSERT_TRUE(FramesUntilPage(kPageUnformatted, 60));
  // The card is swapped while the page for the unformatted one is still up, so the format request
  // that follows meets a card that needs none.
  host::card::Insert(kSlot1, host::card::Inserted::NewFormatted);
  Tap(pad::kDown);
  Tap(pad::kCross);
  EXPECT_TRUE(FramesUntilPage(kPageFormatFailed, 200));
  Tap(pad::kCross);
  EXPECT_TRUE(FramesUntilPage(kPageRegistrationSplash, 200)) << "CONTINUE checks the card again";
}

TEST_F(Konfigo, ACardReadThatFailsIsReportedAndLeavesTheCardUsable) {
  Boot(Card::Formatted, host::card::kCapacityKb, {"/KEEP/FILE"});
  std::array<uint8_t, 1> byte{};
  host::InjectFault(host::FaultSite::Card, 2);
  EXPECT_FALSE(MCLoad("/KEEP/FILE", byte)) << "the read fails";
  // One load more than there are file handles: if the failed read, or a load after it, left its
  // file open, the last round would have no handle to open with.
  for (int i = 0; i <= host::card::kMaxOpenFiles; ++i) EXPECT_TRUE(MCLoad("/KEEP/FILE", byte)) << i;
  // Boot() puts a single byte of value 1 in every saved file.
  EXPECT_EQ(byte[0], 1);
}

// Before any page has chosen a status picture, the status widget sweeps in the one it was made with.
TEST_F(Konfigo, TheStatusWidgetShowsOnACardPageBeforeAnyStatusIsChosen) {
  // Boot() inserts nothing for Card::None, but it does not empty the slot either.
  host::card::Remove(kSlot1);
  Boot(Card::None);
  ASSERT_TRUE(FramesUntilPage(kPageNoCard, 60));
  // A precondition, not a result: with a status already chosen, the picture on the screen would
  // prove nothing about the initial one.
  ASSERT_EQ(Menu().statusMode, 0);
  Frames(150);
  const host::gfx::Picture screen = host::gfx::CaptureScreen();
  EXPECT_GT(test::LitShare(screen, {98, 48, 120, 20}), 0.03) << "the status picture's title";
}

// The hand-over returns the eleven arguments konfigo was started with, with the outcome written in
// the tenth: "100" came in at index 9 and "5" goes out, while the last value stays "2".
TEST_F(Konfigo, StartThenCrossHandsBackToTheMenuWithFive) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  Tap(pad::kStart);
  EXPECT_GT(Menu().overlay.exitConfirmState, 0);
  Tap(pad::kCross);
  const std::vector<std::string> arguments = HandOver();
  ASSERT_EQ(arguments.size(), 11u);
  EXPECT_EQ(arguments[0], "cdrom0:\\KONFIGO\\KONFIGO.ELF;1");
  EXPECT_EQ(arguments[9], "5");
  EXPECT_EQ(arguments[10], "2");
}

TEST_F(Konfigo, HelpVideoHandsBackWith102) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  // The hardware error page offers the help video.
  constexpr int kHardwareErrorPage = 3;
  // The page is opened directly, since no hardware error occurs here; Cross then presses the
  // button that has the focus on arrival.
  MenuGoto(kHardwareErrorPage, true, true);
  ASSERT_TRUE(FramesUntilPage(kHardwareErrorPage));
  Tap(pad::kCross);
  EXPECT_EQ(HandOver().at(9), "102");
}

TEST_F(Konfigo, ABankThatWillNotLoadIsNamedOnTheConsoleBeforeTheStop) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  // Drops the start-up output, where banks that did load could have left the "Loaded" line that
  // must be absent below.
  TakeText();
  const auto stop = test::CatchStop([] { SndLoad("snd/Absent.bnk"); });
  ASSERT_TRUE(stop && stop->reason == host::Stop::Reason::Halt);
  EXPECT_THAT(Text(), HasSubstr("SndLoad() error: Can't load sound bank snd/Absent.bnk\n"));
  EXPECT_THAT(Text(), testing::Not(HasSubstr("SndLoad(): Loaded")));
}

// The shot is written over the file from its start; a longer file there keeps what lies past the picture.
TEST_F(Konfigo, R2SavesTheScreenOnTheDevelopmentHost) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  Tap(pad::kR2);
  const auto file = Directory() / "host" / "~" / "screenshots" / "screen100.tga";
  ASSERT_TRUE(std::filesystem::exists(file));
  // A TGA header of 18 bytes, an identification field of 3, and 640 by 448 pixels of 4 bytes:
  // 1,146,901 bytes.
  constexpr uintmax_t kShotBytes = 18u + 3 + 640 * 448 * 4;
  EXPECT_EQ(std::filesystem::file_size(file), kShotBytes);
  std::filesystem::resize_file(file, kShotBytes + 100);
  // Clears the first byte, so that finding a 3 there again proves the second shot wrote to this
  // file. The unchanged length, 100 bytes too long, proves that it did not truncate it.
  std::fstream(file, std::ios::binary | std::ios::in | std::ios::out).put(0);
  Tap(pad::kR2);
  EXPECT_EQ(std::filesystem::file_size(file), kShotBytes + 100);
  std::ifstream shot(file, std::ios::binary);
  EXPECT_EQ(shot.get(), 3) << "a new header";
}

// The screenshot holds the 448 rows at the start of video memory, as two halves of 224, on frames of either parity:
// the buffer on the screen too when it is that one, the other buffer otherwise.
TEST_F(Konfigo, TheScreenshotReadsTheRowsAtTheStartOfVideoMemoryOnEitherFrame) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  namespace gfx = host::gfx;
  const GfxConfig& config = Gfx().config;
  // mark() addresses the start of video memory as block 0, which is display buffer 0 only while
  // this holds.
  ASSERT_EQ(config.displayAddress[0], 0u);
  const auto mark = [](int block, int row, uint8_t red) {
    const std::array<uint8_t, 4> pixel{red, 0x22, 0x33, 0x44};
    gfx::UploadImage({.block = block, .bufferWidth = 10, .y = row, .width = 1, .height = 1}, pixel);
  };
  // The pixel of `row` in column 0 as the file holds it, blue first.
  const auto shot = [&](int row) {
    std::ifstream file(Directory() / "host" / "~" / "screenshots" / "parity.tga", std::ios::binary);
    // Skips the header and its 3-byte field, then whole rows of 2,560 bytes, top row first: row
    // 223 starts at byte 570,901.
    file.seekg(18 + 3 + row * 640 * 4);
    std::array<char, 4> pixel{};
    file.read(pixel.data(), 4);
    return std::array<uint8_t, 4>{uint8_t(pixel[0]), uint8_t(pixel[1]), uint8_t(pixel[2]), uint8_t(pixel[3])};
  };
  // Display addresses count in units 64 times smaller than the blocks that mark() takes.
  const int other = static_cast<int>(config.displayAddress[1] / 64);
  for (const int parity : {0, 1}) {
    for (int i = 0; i < 4 && Gfx().displayIndex != parity; ++i) Frames(1);
    ASSERT_EQ(Gfx().displayIndex, parity);
    // The first and last row of each 224-row half, where a wrong start or a slip at the seam would
    // show. Both buffers are marked after the last frame has run, as another frame could draw over
    // the marks; a red of 0x99 in the file would mean the wrong buffer was read.
    for (const int row : {0, 223, 224, 447}) {
      mark(0, row, 0x11);
      mark(other, row, 0x99);
    }
    SaveScreenshot("parity");
    for (const int row : {0, 223, 224, 447}) {
      EXPECT_EQ(shot(row), (std::array<uint8_t, 4>{0x33, 0x22, 0x11, 0x44})) << "parity " << parity << " row " << row;
    }
  }
}

TEST_F(Konfigo, PageChangeTakes32FramesAndDropsASecondGoto) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  MenuGoto(kPageMainMenu, true, true);
  // Comes while the first change is still under way, so it is ignored and not queued: the main
  // menu is what appears on the 32nd frame.
  MenuGoto(kPageMainHelp, true, true);
  Frames(31);
  EXPECT_EQ(Menu().current, kPageRegistrationSplash);
  Frames(1);
  EXPECT_EQ(Menu().current, kPageMainMenu);
}

TEST_F(Konfigo, DateTypedOnEitherKeyboardIsCorrected) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  // Two identical pages, so that the second keyboard starts with an empty field and not with the
  // first one's result.
  for (const int page : {kTestPage, kTestPage + 1}) {
    MenuCreate(page, "Date", "", "MAIN MENU", "", "");
    MenuAddEdit("Date of birth", 300, 150, 160, "dob").SetDateMask();
    MenuBuildingPage().screen->keyboardLayout = 2;
  }
  Menu().building = 0;

  MenuGoto(kTestPage, false, true);
  ASSERT_TRUE(FramesUntilPage(kTestPage));
  ASSERT_TRUE(host::keyboard::Type("02291999"));
  Frames(20);
  EXPECT_EQ(MenuPageNumber(kTestPage).edits[0]->Value(), "02/28/1999");

  MenuGoto(kTestPage + 1, false, true);
  ASSERT_TRUE(FramesUntilPage(kTestPage + 1));
  Frames(20);
  for (const char c : std::string_view("02291999")) {
    // By reference, because the focus is kept as a pointer to the key in the layout itself; the
    // address of a copy would dangle.
    for (OskKey& key : OskCurrentLayout().keys) {
      if (key.code == c) Osk().focus = &key;
    }
    // Tap() spends one frame pressed and one released, so the repeated digits of "1999" arrive as
    // separate presses.
    Tap(pad::kCross);
  }
  EXPECT_EQ(MenuPageNumber(kTestPage + 1).edits[0]->Value(), "02/28/1999");
}

TEST_F(Konfigo, UnpluggedPadShowsItsBox) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  pad::Unplug(0);
  Frames(3);
  const host::gfx::Picture screen = host::gfx::CaptureScreen();
  EXPECT_GT(test::ColourShare(screen, 0x401010, {100, 300, 440, 8}), 0.5) << "the box's body";
  EXPECT_GT(test::LitShare(screen, {120, 150, 400, 140}), 0.03) << "its text";
  pad::Plug(0);
  Frames(10);
  EXPECT_LT(test::ColourShare(host::gfx::CaptureScreen(), 0x401010, {100, 300, 440, 8}), 0.5);
}

// Until start-up has set the tray callback, a file access with the tray open fails, and so does start-up, with the
// stop of the loader that wanted the file: the loading label's, or a menu picture's.
TEST_F(Konfigo, TheTrayOpenedDuringStartUpStopsItNamingTheFile) {
  for (const auto opens : {20ms, 200ms}) {
    host::ResetConsole();
    // Both tray events are set before Boot(), since the whole start-up runs inside that call. The
    // two delays make the tray open during different loads.
    host::Schedule(opens, [] { host::disc::OpenTray(); });
    host::Schedule(opens + 1s, [] { host::disc::CloseTray(); });
    EXPECT_THAT(test::HaltMessage([this] { Boot(); }), testing::ContainsRegex("Can't load big0:art/[a-z/0-9_]+\\."))
        << opens.count();
    EXPECT_TRUE(host::disc::TrayIsOpen()) << opens.count() << " ms: the stop came while the tray was open";
  }
}

TEST_F(Konfigo, OpeningTheTrayDuringAReadOfTheArchiveWaitsForTheDisc) {
  constexpr size_t kSlideBytes = 256 * 1024;
  // A help slide, read once start-up has set the tray callback.
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  TakeText();
  // Opens the tray 1 ms into the load and closes it after a second; FileLoad() must sit out the
  // gap and still succeed.
  host::Schedule(1ms, [] { host::disc::OpenTray(); });
  host::Schedule(1s, [] { host::disc::CloseTray(); });
  host::EeBuffer slide(kSlideBytes);
  EXPECT_TRUE(FileLoad("big0:art/slides/slide3.bmp", slide.Span()));
  EXPECT_THAT(TakeText(), HasSubstr("setup cd back in"));
  // A file of the disc outside the archive, opened with the tray open and read while it opens again.
  host::disc::OpenTray();
  host::Schedule(1s, [] { host::disc::CloseTray(); });
  const int descriptor = FileOpen("conf/QIV.ICO", host::file::kRead);
  ASSERT_GE(descriptor, 0);
  // The open above already waited for the disc and printed the same message. Dropping it here
  // means that a match below can come from the read alone.
  TakeText();
  host::Schedule(100us, [] { host::disc::OpenTray(); });
  host::Schedule(1s, [] { host::disc::CloseTray(); });
  std::array<uint8_t, 4096> bytes{};
  EXPECT_GT(FileRead(descriptor, bytes), 0);
  EXPECT_THAT(TakeText(), HasSubstr("setup cd back in")) << "the tray box came up during the read";
  FileClose(descriptor);
}

TEST_F(Konfigo, OpeningTheTrayStopsTheMusicUntilTheDiscIsBack) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  Frames(10);
  ASSERT_TRUE(MusicPlays());
  TakeText();
  host::disc::OpenTray();
  // Neither 0, the value expected, nor -1, the other value that MusicPlays() treats as silence, so
  // a callback that never ran fails the check.
  int32_t whileOpen = -2;
  host::Schedule(1500ms, [&whileOpen] { whileOpen = Shell().musicHandle; });
  host::Schedule(3s, [] { host::disc::CloseTray(); });
  // This single frame lasts until the disc is back at 3 s, which is why the handle has to be
  // sampled from a scheduled callback at 1.5 s.
  Frames(1);
  EXPECT_EQ(whileOpen, 0);
  const std::string text = TakeText();
  EXPECT_THAT(text, HasSubstr("Stopping music\nMainStopMusic()"));
  EXPECT_THAT(text, HasSubstr("setup cd back in\nResuming music\nMainStartMusic()"));
  Frames(10);
  EXPECT_TRUE(MusicPlays());
  EXPECT_GT(test::Listen(1s).left.Rms(), 0.02);

  // Another disc in the tray: konfigo waits for its own.
  const std::filesystem::path other = Directory() / "other.iso";
  sampledisc::DiscBuilder disc;
  disc.Add("readme.txt", "another disc\n");
  disc.WriteImage(other);
  host::disc::OpenTray();
  // The other disc goes in at 0.5 s and is refused; the tray opens again at 3 s, and konfigo's own
  // disc is in at 3.5 s. All of it happens within the one frame below.
  host::Schedule(500ms, [other] {
    host::disc::Swap(other);
    host::disc::CloseTray();
  });
  host::Schedule(3s, [] { host::disc::OpenTray(); });
  host::Schedule(3500ms, [] {
    host::disc::Swap(test::SampleDiscPath());
    host::disc::CloseTray();
  });
  Frames(1);
  EXPECT_THAT(TakeText(), HasSubstr("no cd or wrong cd\nsetup cd back in"));
  EXPECT_TRUE(Frames(5));
}

}  // namespace
}  // namespace konfigo

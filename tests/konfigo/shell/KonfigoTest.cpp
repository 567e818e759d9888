#include <gmock/gmock.h>

#include <fstream>

#include "host/card/Card.h"
#include "host/disc/Drive.h"
#include "host/gfx/Display.h"
#include "host/input/Keyboard.h"
#include "host/input/Pad.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/menu/Menu.h"
#include "konfigo/shell/osk/Osk.h"
#include "konfigo/shell/sound/SoundClient.h"
#include "tests/support/Listener.h"
#include "tests/support/Playthrough.h"
#include "tests/support/TestConsole.h"

namespace konfigo {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
namespace pad = host::pad;

constexpr host::card::Slot kSlot1{0, 0};
constexpr int kTestPage = 130;

/// A stream handle: neither none nor asked for.
bool MusicPlays() { return Shell().musicHandle != 0 && Shell().musicHandle != -1; }

/// konfigo booted on the sample disc as the disc menu starts it, run frame by frame.
class Konfigo : public test::ConsoleTest {
 protected:
  enum class Card { Formatted, Unformatted, None };

  void Boot(Card card = Card::Formatted, int freeKb = host::card::kCapacityKb) {
    UseSampleDisc();
    if (card != Card::None) {
      host::card::Insert(
          kSlot1, card == Card::Formatted ? host::card::Inserted::NewFormatted : host::card::Inserted::NewUnformatted);
    }
    if (freeKb < host::card::kCapacityKb) {
      std::ofstream filler(host::card::Folder(kSlot1) / "filler", std::ios::binary);
      filler.seekp(static_cast<std::streamoff>(host::card::kCapacityKb - freeKb) * 1024 - 1);
      filler.put(0);
    }
    std::vector<std::string> arguments = {
        "cdrom0:\\KONFIGO\\KONFIGO.ELF;1", "0", "1", "0", "0", "0", "1", "100", "0", "100", "2"};
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    MainStartUp(static_cast<int>(pointers.size()), pointers.data());
  }

  /// False once konfigo wants to end.
  bool Frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (!MainFrame(mFrame++)) return false;
    }
    return true;
  }

  bool FramesUntilPage(int page, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (Menu().current == page && !MenuInTransition()) return true;
      Frames(1);
    }
    return false;
  }

  void Tap(uint16_t button) {
    pad::SetButtons(0, button, true);
    Frames(1);
    pad::SetButtons(0, button, false);
    Frames(1);
  }

  /// Runs until konfigo hands over, and returns the arguments it gave the disc menu.
  std::vector<std::string> HandOver() {
    const auto stop = test::CatchStop([this] {
      if (!Frames(10)) MainExit();
    });
    EXPECT_TRUE(stop && stop->reason == host::Stop::Reason::Execute);
    EXPECT_EQ(stop ? stop->text : "", "cdrom0:\\KIOSKA\\KIOSKA.ELF;1");
    return stop ? stop->arguments : std::vector<std::string>{};
  }

  int mFrame = 0;
};

TEST_F(Konfigo, ReachesTheRegistrationSplashDrawingTextOverMusic) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  Frames(30);
  const host::gfx::Picture screen = host::gfx::CaptureScreen();
  EXPECT_GT(test::LitShare(screen, {100, 110, 340, 130}), 0.03) << "the welcome text";
  EXPECT_TRUE(MusicPlays());
  EXPECT_GT(test::Listen(1s).left.Rms(), 0.02);
  EXPECT_THAT(Text(), HasSubstr("MainStartMusic()"));
}

TEST_F(Konfigo, CardCheckChoosesThePage) {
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
    mFrame = 0;
    host::card::Remove(kSlot1);
    Boot(c.card, c.card == Card::Formatted ? c.freeKb : host::card::kCapacityKb);
    EXPECT_TRUE(FramesUntilPage(c.page, 60)) << c.page << " but " << Menu().current;
  }
}

TEST_F(Konfigo, FormattingAnUnformattedCardContinues) {
  Boot(Card::Unformatted);
  ASSERT_TRUE(FramesUntilPage(kPageUnformatted, 60));
  Tap(pad::kDown);
  Tap(pad::kCross);
  EXPECT_TRUE(FramesUntilPage(kPageRegistrationSplash, 400));
  host::card::Info info;
  ASSERT_TRUE(host::card::GetInfo(kSlot1, &info));
  host::card::Wait();
  EXPECT_TRUE(info.formatted);
}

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
  Tap(pad::kCross);
  ASSERT_TRUE(FramesUntilPage(kPageMainMenu));
  Tap(pad::kCross);
  ASSERT_TRUE(FramesUntilPage(kPageSetupSplash));
  Tap(pad::kCross);
  EXPECT_EQ(HandOver().at(9), "102");
}

TEST_F(Konfigo, PageChangeTakes32FramesAndDropsASecondGoto) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  MenuGoto(kPageMainMenu, true, true);
  MenuGoto(kPageMainHelp, true, true);
  Frames(31);
  EXPECT_EQ(Menu().current, kPageRegistrationSplash);
  Frames(1);
  EXPECT_EQ(Menu().current, kPageMainMenu);
}

TEST_F(Konfigo, DateTypedOnEitherKeyboardIsCorrected) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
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
    for (OskKey& key : OskCurrentLayout().keys) {
      if (key.code == c) Osk().focus = &key;
    }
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

TEST_F(Konfigo, OpeningTheTrayStopsTheMusicUntilTheDiscIsBack) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  Frames(10);
  ASSERT_TRUE(MusicPlays());
  TakeText();
  host::disc::OpenTray();
  int32_t whileOpen = -2;
  host::Schedule(1500ms, [&whileOpen] { whileOpen = Shell().musicHandle; });
  host::Schedule(3s, [] { host::disc::CloseTray(); });
  Frames(1);
  EXPECT_EQ(whileOpen, 0);
  const std::string text = TakeText();
  EXPECT_THAT(text, HasSubstr("Stopping music\nMainStopMusic()"));
  EXPECT_THAT(text, HasSubstr("setup cd back in\nResuming music\nMainStartMusic()"));
  Frames(10);
  EXPECT_TRUE(MusicPlays());
  EXPECT_GT(test::Listen(1s).left.Rms(), 0.02);
}

}  // namespace
}  // namespace konfigo

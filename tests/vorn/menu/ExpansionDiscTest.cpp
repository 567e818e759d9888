// The disc exchange on the sample disc's menus, with a drive whose refusals the tests choose.

#include <filesystem>

#include "host/disc/Drive.h"
#include "tests/support/Files.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/options/MetExpansionPakScreen.h"
#include "vorn/script/AlbumCache.h"

namespace {

/// A drive with a tray: a disc is ready only while the tray is closed. Each refusal count makes that many requests
/// of its kind fail.
struct FakeDrive : MetDiscDrive {
  bool Busy() override { return false; }
  bool Ready() override { return !open && !stuck; }
  Disc Type() override { return open ? Disc::None : disc; }
  bool Stop() override { return Take(refuseStop, stops); }
  // The conditionals yield references, so Take changes the counters of the requested direction.
  // The tray moves only if the request is granted.
  bool Tray(bool toOpen) override {
    if (!Take(toOpen ? refuseOpen : refuseClose, toOpen ? opens : closes)) return false;
    open = toOpen;
    return true;
  }
  void SetMedia(bool) override {}

  // Refused requests are counted too. With refuseClose at 1, the first close fails and leaves
  // closes at 1; a second would succeed and make it 2.
  static bool Take(int& refusals, int& count) {
    ++count;
    if (refusals == 0) return true;
    --refusals;
    return false;
  }

  bool open = false;
  bool stuck = false;  ///< Never ready, even with the tray closed.
  Disc disc = Disc::GameCd;
  int refuseStop = 0, refuseOpen = 0, refuseClose = 0;
  int stops = 0, opens = 0, closes = 0;
};

class ExpansionDisc : public test::SoloMenus {
 protected:
  // Installed before a test boots the menus, so the exchange talks to this drive from the start.
  ExpansionDisc() { MetDiscDrive::Set(&drive); }
  // The drive is a member and is destroyed before the base class, so the global pointer to it has
  // to be cleared here. Null puts the console's own drive back in use.
  ~ExpansionDisc() override { MetDiscDrive::Set(nullptr); }

  MetExpansionPakScreen* Pak() { return Screen<MetExpansionPakScreen>(MetExpansionPakScreen::kName); }
  void Start() {
    BootToTitle();
    ShowExchange();
  }
  void ShowExchange() {
    // Where a successful exchange goes afterwards. It is set before the screen is shown; giving up
    // leads to the options instead.
    MetSharedState::Get()->nextScreen = "MetMainScreen";
    MetScreen* logo = MetScreen::FindScreen("MetLogoScreen");
    logo->ShowScreen(MetExpansionPakScreen::kName);
    logo->FocusScreen(MetExpansionPakScreen::kName);
  }
  void Confirm() { Tap(MetJoy::kCross); }
  /// Answers the insert question and runs the exchange to its report of the loaded disc.
  void AnswerAndLoad() {
    ASSERT_TRUE(Asked("expansion_check"));
    // The question must not come up before the tray is open, or the player could not change the
    // disc.
    EXPECT_TRUE(drive.open);
    Confirm();
    ASSERT_TRUE(Asked("expansion_done"));
    EXPECT_FALSE(drive.open);
    EXPECT_TRUE(Pak()->IsDone());
    EXPECT_NE(MetMsgScreen::Get()->GetMessage().View().find("has been loaded."), std::string_view::npos);
  }

  FakeDrive drive;
};

TEST_F(ExpansionDisc, ItOpensTheTrayAsksForTheDiscReloadsItAndReturnsToTheMainMenu) {
  Start();
  // This box needs no answer: the exchange moves on to its question by itself, so the test just
  // has to catch it while it is shown.
  ASSERT_TRUE(FramesUntil(
      [&] { return MetMsgScreen::Get()->GetKey() == "expansion_prepare" && MetMsgScreen::Get()->IsShown(); }));
  AnswerAndLoad();
  // A smooth exchange makes one request of each kind and repeats none.
  EXPECT_EQ(drive.stops, 1);
  EXPECT_EQ(drive.opens, 1);
  EXPECT_EQ(drive.closes, 1);
  EXPECT_FALSE(Pak()->IsRetry());
  Confirm();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); }));
  EXPECT_FALSE(renderer->IsVisible(Pak()));
}

TEST_F(ExpansionDisc, ClosingTheScanBoxGivesUpTheExchangeForTheOptions) {
  // The scan never finds a ready disc, which keeps the "expansion_load" box up long enough to be
  // closed.
  drive.stuck = true;
  Start();
  ASSERT_TRUE(Asked("expansion_check"));
  Confirm();
  ASSERT_TRUE(Showing("expansion_load"));
  MetScreen::FindScreen("MetLogoScreen")->HideScreen(MetMsgScreen::kName);
  // The exchange ends at the options, not at the nextScreen set by ShowExchange.
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetConfigOptionsButtonsScreen"); }));
  EXPECT_FALSE(renderer->IsVisible(Pak()));
  EXPECT_FALSE(Pak()->IsDone());
}

TEST_F(ExpansionDisc, ARefusedTrayCloseWaitsUntilTheTrayIsClosedByHand) {
  drive.refuseClose = 1;
  Start();
  ASSERT_TRUE(Asked("expansion_check"));
  Confirm();
  ASSERT_TRUE(FramesUntil([&] { return drive.closes == 1; }));
  // The refused close is neither repeated nor treated as a failed attempt; the load box just stays
  // up.
  Frames(120);
  EXPECT_TRUE(drive.open);
  EXPECT_FALSE(Pak()->IsRetry());
  EXPECT_FALSE(Pak()->IsDone());
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "expansion_load");
  // Closes the tray behind the drive interface, as a hand would, so closes stays at 1.
  drive.open = false;
  ASSERT_TRUE(Asked("expansion_done"));
  EXPECT_EQ(drive.closes, 1);
  EXPECT_FALSE(Pak()->IsRetry());
}

// A refused stop or tray open fails the attempt: it starts over with the tray, and the question that follows is the
// retry form.
class RefusedRequest : public ExpansionDisc, public ::testing::WithParamInterface<int FakeDrive::*> {};

TEST_P(RefusedRequest, FailsTheAttemptAndTheNextQuestionOffersRetry) {
  // The parameter is a pointer to a member and picks the counter to set. Just one request is
  // refused, so the second attempt gets through.
  drive.*GetParam() = 1;
  Start();
  ASSERT_TRUE(FramesUntil([&] { return Pak()->IsRetry(); }));
  ASSERT_TRUE(Asked("expansion_check"));
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MetGetText(339));
  AnswerAndLoad();
  Confirm();
  EXPECT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); }));
}

// A pointer to member prints as nothing readable, so the generator names the two cases Stop and
// TrayOpen.
INSTANTIATE_TEST_SUITE_P(Drive, RefusedRequest, ::testing::Values(&FakeDrive::refuseStop, &FakeDrive::refuseOpen),
                         [](const auto& info) {
                           return std::string(info.param == &FakeDrive::refuseStop ? "Stop" : "TrayOpen");
                         });

TEST_F(ExpansionDisc, WithTheConsolesDriveTheSameDiscCanBePutBack) {
  // Replaces the fixture's drive. AnswerAndLoad cannot be used from here on, because it checks the
  // tray of the fake one.
  MetDiscDrive::Set(nullptr);
  Start();
  ASSERT_TRUE(
      FramesUntil([&] { return Focused(MetMsgScreen::kName) && MetMsgScreen::Get()->GetKey() == "expansion_check"; }));
  EXPECT_TRUE(host::disc::TrayIsOpen());
  Confirm();
  ASSERT_TRUE(Asked("expansion_done"));
  EXPECT_FALSE(host::disc::TrayIsOpen());
  Confirm();
  EXPECT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); }));
}

TEST_F(ExpansionDisc, TheExpansionDiscBringsItsAlbumAndTheSampleDiscTakesItBack) {
  MetDiscDrive::Set(nullptr);
  BootToTitle();
  const auto exchange = [&](const std::filesystem::path& image) {
    ShowExchange();
    ASSERT_TRUE(Asked("expansion_check"));
    // The disc is swapped between the question, when the tray is open, and the confirmation that
    // closes it.
    host::disc::Swap(image);
    Confirm();
    ASSERT_TRUE(Asked("expansion_done"));
  };
  // A failed ASSERT inside the lambda returns from the lambda alone; this wrapper makes it end the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(exchange(test::ExpansionDiscPath()));
  EXPECT_NE(MetMsgScreen::Get()->GetMessage().View().find("\"Night Shift\""), std::string_view::npos)
      << MetMsgScreen::Get()->GetMessage().View();
  EXPECT_EQ(AlbumCache::AlbumNum(), 2);
  // AlbumNum follows the disc in the drive and is now 2, while the settings keep the number they
  // began with.
  EXPECT_EQ(GlobalSettings::Get()->albumNumber, 1) << "the album of the start-up disc";
  // The songs in the expansion's running order; a song keeps its number, which the records go by.
  ASSERT_FALSE(MetSessionTable::Entry(1).empty());
  EXPECT_EQ(MetSessionTable::Entry(1).front().name, "undertow");
  // The song comes first in the expansion's running order and still has number 4, as it does again
  // below with the sample disc back in.
  EXPECT_EQ(AlbumCache::LevelSongId("undertow"), 4);
  Confirm();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); }));

  ASSERT_NO_FATAL_FAILURE(exchange(test::SampleDiscPath()));
  EXPECT_NE(MetMsgScreen::Get()->GetMessage().View().find("\"Sample Album\""), std::string_view::npos);
  EXPECT_EQ(AlbumCache::AlbumNum(), 1);
  EXPECT_EQ(MetSessionTable::Entry(1).front().name, "neon");
  EXPECT_EQ(AlbumCache::LevelSongId("undertow"), 4);
}

}  // namespace

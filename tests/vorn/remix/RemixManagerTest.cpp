/*
 * Tests the remix manager together with the menu screens: listing remixes from cards and the disc,
 * finding one by name, and loading one into the shared stream. A load opens a message box at once,
 * the work goes on over the following frames, and then the requested screens are shown, or the
 * fail screens once the player has acknowledged the error. The fixture also acts as a card user,
 * so that it can put remixes on the cards before the manager reads them.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/card/Card.h"
#include "tests/support/vorn/RemixJam.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/remix/MetRemixManager.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr int kSlot1 = 0;
// The second slot is port 256 to the front end and the manager, while the host's card is inserted
// as {1, 0}.
constexpr int kSlot2 = 256;

/// The remix manager on the sample disc's menus, with cards in both slots.
class RemixManager : public ScreenTest, public MemcardUser {
 protected:
  void SetUp() override {
    host::card::Insert({0, 0});
    host::card::Insert({1, 0});
    Boot();
    manager = MetRemixManager::Instance();
    ASSERT_NE(manager, nullptr);
  }

  /// Saves a jam on a card, as the save flow does, and answers the task's result.
  int SaveOnCard(int port, const std::string& name, const std::string& level, const std::string& phrases) {
    PutJam(level, phrases);
    // The answer goes to the registered user, so the fixture has to take that place before it asks
    // for the save.
    MemcardFrontEnd::Get().SetUser(this);
    MemcardFrontEnd::Get().SaveRemix(port, ZuStr(name), {}, ZuStr(level), 7);
    // -1 means that no answer has come yet; the result arrives during the frames that follow.
    saved = -1;
    EXPECT_TRUE(FramesUntil([&] { return saved != -1; }));
    return saved;
  }
  void OnSaveRemix(int, int result) override { saved = result; }

  bool BoxShows(const char* key) {
    // A box counts only once it is shown, carries the expected key and has the focus, so that
    // events sent afterwards reach it.
    return FramesUntil([&] {
      MetMsgScreen* box = MetMsgScreen::Get();
      return box && box->IsShown() && box->GetKey() == key && renderer->GetFocusScreen() == box;
    });
  }
  bool ListenerFocused() {
    return FramesUntil([&] { return renderer->GetFocusScreen() == listener && Up(listener); });
  }
  static MemcardState Card(int port, const char* label) { return {port, label, 1000, 0, 1}; }
  static std::vector<std::string> Names(const std::vector<RemixInfo>& list) {
    std::vector<std::string> names;
    for (const RemixInfo& remix : list) names.emplace_back(remix.remixName.View());
    return names;
  }

  MetRemixManager* manager = nullptr;
  int saved = -1;
};

TEST_F(RemixManager, ListsTheCardsAndTheDiscAndShowsTheScreensOnceAllAreIn) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Jam One", "lvl", "phrases"), 0);
  ASSERT_EQ(SaveOnCard(kSlot2, "Jam Two", "lvl", "phrases"), 0);

  manager->LoadRemixLists({kListener}, {Card(kSlot1, "1"), MetRemixManager::DiscSource()}, false);
  MetMsgScreen* box = MetMsgScreen::Get();
  EXPECT_EQ(box->GetKey(), "mem_load");
  const ZuStr cardPart = MakeString(MetGetText(711).c_str(), "1");
  // With the disc among the sources, its text comes first and the card's part, with the slot label
  // filled in, follows.
  EXPECT_EQ(box->GetMessage(), MakeString("%s %s", MetGetText(760).c_str(), cardPart.c_str()));
  // The result is pending as soon as the load is started, before any frame has run.
  EXPECT_EQ(manager->GetListResult(kSlot1), MetRemixManager::kListPending);
  ASSERT_TRUE(ListenerFocused());
  EXPECT_EQ(manager->GetListResult(kSlot1), 0);
  EXPECT_EQ(manager->GetListResult(MetRemixManager::kDiscSource), 0);
  EXPECT_THAT(Names(manager->mRemixLists.at(kSlot1)), ElementsAre("Jam One"));
  EXPECT_TRUE(manager->mRemixLists.contains(MetRemixManager::kDiscSource));
  EXPECT_FALSE(manager->mRemixLists.contains(kSlot2)) << "a source not named has no list";
  manager->OnComplete(12345, -1, nullptr, 0, AsyncStatus::Ok);
  EXPECT_EQ(manager->mRemixLists.at(kSlot1).size(), 1u) << "a read that is nobody's changes nothing";

  // Two cards and no disc: the labels joined, and no disc list.
  manager->LoadRemixLists({kListener}, {Card(kSlot1, "1"), Card(kSlot2, "2")}, false);
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MakeString(MetGetText(711).c_str(), "1, 2"));
  ASSERT_TRUE(FramesUntil([&] { return manager->GetListResult(kSlot2) == 0 && Up(listener); }));
  EXPECT_THAT(Names(manager->mRemixLists.at(kSlot2)), ElementsAre("Jam Two"));
  EXPECT_FALSE(manager->mRemixLists.contains(MetRemixManager::kDiscSource));

  // A late answer of a load that has been acknowledged leaves a later box alone.
  MetMsgScreen::Open("other", "t", "m", 0, {}, listener);
  ASSERT_TRUE(BoxShows("other"));
  // Answers for a card that the first load listed, at a time when no listing is waiting; 600
  // frames give a wrongly closed box time to disappear.
  manager->OnListRemixes(kSlot1, 0);
  FramesFor(600);
  EXPECT_TRUE(MetMsgScreen::Get()->IsShown());
}

TEST_F(RemixManager, FindsTheDiscsRemixFirstAndOnlyWhereItsKindBelongs) {
  auto remix = [](const char* name, bool factory, const char* level) {
    return RemixInfo{.levelName = level, .remixName = name, .factory = factory};
  };
  // "Both" fits in either place and the disc wins. "Stray" is a factory remix on a card and "Lost"
  // a player's remix on the disc, so neither may be found. The search also minds upper and lower
  // case.
  manager->mRemixLists[kSlot1] = {remix("Both", false, "card"), remix("Stray", true, "card")};
  manager->mRemixLists[MetRemixManager::kDiscSource] = {remix("Both", true, "disc"), remix("Lost", false, "disc")};
  ASSERT_NE(manager->FindRemix("Both"), nullptr);
  EXPECT_EQ(manager->FindRemix("Both")->levelName, "disc");
  EXPECT_EQ(manager->FindRemix("Stray"), nullptr);
  EXPECT_EQ(manager->FindRemix("Lost"), nullptr);
  EXPECT_EQ(manager->FindRemix("both"), nullptr);
}

TEST_F(RemixManager, LoadsACardRemixIntoTheSharedStream) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Jam One", "lvl", "the phrases"), 0);
  // Builds the same jam again as the expected bytes. The save writes the title at byte 37, so it
  // is patched in there before the comparison.
  PutJam("lvl", "the phrases");
  std::string expected = SharedStreamBytes();
  std::memcpy(expected.data() + 37, "Jam One", 7);
  // Without this the stream would still hold the jam put there above, and the load would prove
  // nothing.
  TheApp().ResetMemStream();

  // No file name is given; the name and level are enough to find the remix on the card.
  RemixInfo remix{.levelName = "lvl", .remixName = "Jam One"};
  manager->LoadRemix({kListener}, {}, remix, false);
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "mem_load_remix_data");
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MakeString(MetGetText(753).c_str(), "1"));
  ASSERT_TRUE(ListenerFocused());
  EXPECT_EQ(manager->GetLoadMode(), MetRemixManager::kCloseDialog);
  EXPECT_EQ(SharedStreamBytes(), expected);
}

TEST_F(RemixManager, ListsTheDiscsIndexAsFactoryRemixesAndLoadsOneFromTheDisc) {
  manager->LoadRemixLists({kListener}, {MetRemixManager::DiscSource()}, false);
  // With the disc as the only source, the message is its text alone, without a card part.
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MetGetText(760));
  ASSERT_TRUE(ListenerFocused());
  const std::vector<RemixInfo>& disc = manager->mRemixLists.at(MetRemixManager::kDiscSource);
  ASSERT_EQ(disc.size(), 1u);
  const RemixInfo& remix = disc.front();
  EXPECT_EQ(remix.levelName, "neon");
  EXPECT_EQ(remix.remixName, "Neon Mile Night Shift");
  EXPECT_EQ(remix.fileName, "1");
  EXPECT_EQ(remix.date, "11/02/02  21:40");
  EXPECT_EQ(remix.gameOk, 1);
  EXPECT_TRUE(remix.factory);
  ASSERT_EQ(remix.creators.size(), 1u);
  EXPECT_EQ(remix.creators.front().GetUsername(), "The Band");

  // A custom song from the disc: its own wording, and the box closes once the file is in the shared stream.
  const int kind = TheApp().GetGameManager()->GetGameKind();
  TheApp().GetGameManager()->SetGameKind(1);
  TheApp().ResetMemStream();
  // A copy, because remix refers to an element of the manager's own list.
  const RemixInfo chosen = remix;
  manager->LoadRemix({kListener}, {}, chosen, true);
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "mem_load_remix_data");
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MetGetText(762));
  ASSERT_TRUE(ListenerFocused());
  EXPECT_FALSE(MetMsgScreen::Get()->IsShown());
  EXPECT_THAT(SharedStreamBytes(), HasSubstr("Neon Mile Night Shift"));
  TheApp().GetGameManager()->SetGameKind(kind);
}

TEST_F(RemixManager, AFailedLoadIsAcknowledgedAndShowsTheFailScreens) {
  auto& params = *TheApp().GetGameManager()->GetGameParams();
  // Set so that the failed load has something to clear; it is checked after the box has been
  // acknowledged.
  params.loadinggame = 1;
  for (const bool fromDisc : {false, true}) {
    SCOPED_TRACE(fromDisc);
    // No card holds this name and level, and the file name "99" is for the pass that reads from
    // the disc.
    RemixInfo remix{.levelName = "lvl", .remixName = "Nowhere", .fileName = "99"};
    // The listener stands in the second list, the fail screens, so its getting the focus shows
    // that the failure path was taken.
    manager->LoadRemix({"MetMainScreen"}, {kListener}, remix, fromDisc);
    ASSERT_TRUE(BoxShows("remix_load_failed"));
    EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MetGetText(724));
    // The fail screens come up only after the box has been answered.
    Send(MetMenuEventType::Select);
    ASSERT_TRUE(ListenerFocused());
    EXPECT_EQ(TheApp().GetGameManager()->GetGameParams()->loadinggame, 0);
  }
}

}  // namespace
}  // namespace test

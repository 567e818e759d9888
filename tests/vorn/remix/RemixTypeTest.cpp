/*
 * Sends controller events to the remix type screen and checks which screen or dialogue box takes
 * the focus next. Each test first sets the card conditions it needs, then opens the screen, sends
 * events and runs frames until the expected screen is up. The card states are written straight
 * into the shared settings, so free room is a plain number here.
 */
#include <gmock/gmock.h>

#include "host/card/Card.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/remix/MetRemixTypeScreen.h"

namespace test {
namespace {

/// The remix type screen, shown and focused on the sample disc's menus.
class RemixType : public ScreenTest {
 protected:
  void SetUp() override {
    Boot();
    screen = Screen<MetRemixTypeScreen>(MetRemixTypeScreen::kName);
    ASSERT_NE(screen, nullptr);
  }
  void Open() {
    listener->ShowScreen(MetRemixTypeScreen::kName);
    listener->FocusScreen(MetRemixTypeScreen::kName);
    ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == screen && Up(screen); }));
    // Drops the sounds made while opening, so a later Take holds only those of the test's own
    // events.
    sounds.Take();
  }
  bool Focused(const char* name) {
    // Waits for enabled input as well as focus, because the tests send their next event straight
    // after this returns.
    return FramesUntil([&] {
      MetScreen* target = MetScreen::FindScreen(name);
      // The dialogue box answers once it is up.
      if (target == MetMsgScreen::Get() && !MetMsgScreen::Get()->IsShown()) return false;
      return target && renderer->GetFocusScreen() == target && renderer->GetInputEnabled() && target->IsActive();
    });
  }
  static void UseCard(int freeKb) {
    MetSharedState::Get()->autosave = 1;
    GlobalSettings::Get()->cardStates = {{0, "1", freeKb, 0, 1}};
  }

  MetRemixTypeScreen* screen = nullptr;
};

TEST_F(RemixType, BackReturnsToTheModeChoiceAndSidewaysDoesNothing) {
  // 10 KB is less than the 59 KB that brings up the warning further down, so the absence of a box
  // after Back means something.
  UseCard(10);
  Open();
  Send(MetMenuEventType::Left);
  Send(MetMenuEventType::Right);
  EXPECT_TRUE(sounds.Take().empty());
  EXPECT_EQ(screen->Buttons().GetSelected(), 0);
  Send(MetMenuEventType::Down);
  EXPECT_EQ(screen->Buttons().GetSelected(), 1);
  Send(MetMenuEventType::Down);
  EXPECT_EQ(screen->Buttons().GetSelected(), 0) << "the two buttons wrap";
  Send(MetMenuEventType::Back);
  ASSERT_TRUE(Focused("MetModeScreen"));
  EXPECT_FALSE(MetMsgScreen::Get()->IsShown()) << "no card check on the way back";
}

TEST_F(RemixType, NewRemixGoesToTheSongChoice) {
  UseCard(8000);
  Open();
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(Focused("MetSoloStagesScreen"));
}

TEST_F(RemixType, ACardShortOfRoomIsWarnedAboutInSoloPlayOnly) {
  // The same 59 KB serves both halves of the test, so the play mode alone decides whether the
  // warning comes.
  UseCard(59);
  TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Local));
  Open();
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(Focused("MetSoloStagesScreen")) << "no warning in multiplayer";
  TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Solo));
  Open();
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(Focused(MetMsgScreen::kName));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "warn_remix_no_space");
  // The box opens on BACK, so Select alone returns; CONTINUE is one step to the right.
  Send(MetMenuEventType::Select);  // BACK
  ASSERT_TRUE(Focused(MetRemixTypeScreen::kName));
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(Focused(MetMsgScreen::kName));
  Send(MetMenuEventType::Right);
  Send(MetMenuEventType::Select);  // CONTINUE
  ASSERT_TRUE(Focused("MetSoloStagesScreen"));
}

TEST_F(RemixType, LoadRemixListsTheDiscAloneWithoutACard) {
  MetSharedState::Get()->autosave = 0;
  Open();
  Send(MetMenuEventType::Down);
  Send(MetMenuEventType::Select);
  // The box has to be seen open first, or the wait for it to close could pass before loading had
  // begun.
  ASSERT_TRUE(FramesUntil([] { return MetMsgScreen::Get()->IsShown(); }));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "mem_load");
  MetRemixManager* manager = MetRemixManager::Instance();
  ASSERT_TRUE(FramesUntil([&] { return !MetMsgScreen::Get()->IsShown(); }));
  EXPECT_EQ(manager->mRemixLists.size(), 1u);
  EXPECT_TRUE(manager->mRemixLists.contains(MetRemixManager::kDiscSource));
}

}  // namespace
}  // namespace test

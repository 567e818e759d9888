// The script-driven stand-in for the menus, on the sample disc, whose scripts skip the menus.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/vorn/GameTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/script/ScriptEval.h"

namespace {

using namespace std::chrono_literals;

class ScriptedGames : public test::GameTest {
 protected:
  // Sends the event straight to the menu world as pad 1. A value of 1 is a press and 0 a release.
  static void Press(int button, float value = 1) {
    Manager().GetMetaGameWorld()->OnControllerEvent(InputDevice::Joy, 1, button, value);
  }
  // Runs up to 2000 frames and asks the condition before each. It is asked once more after the
  // loop, so a condition met by the last frame still counts.
  static bool FramesUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < 2000 && !done(); ++frame) {
      // Four steps of 4 ms make a 16 ms frame. Input, scheduler and sound are polled in each step,
      // loading and the manager's update once per frame.
      for (int step = 0; step < 4; ++step) {
        test::RunFor(4ms);
        Manager().PollInput(0);
        TheApp().GetScheduler()->Poll();
        SoundDriverUpdate();
      }
      RndAsyncLoader::Poll();
      Manager().Update();
      // The game manager draws nothing without a display; the stand-in starts its game from its draw step.
      Manager().GetMetaGameWorld()->GetRenderer()->Draw();
    }
    return done();
  }
};

TEST_F(ScriptedGames, CrossStartsTheScriptsGameForEveryPlayerWithoutAnyScreen) {
  // The global renderer is null although the menu world has a renderer of its own, the one that
  // FramesUntil draws.
  EXPECT_EQ(MetRenderer::Get(), nullptr);
  EXPECT_TRUE(MetScreenRegistry::Screens().empty());
  EXPECT_EQ(MetGetText(MetText::kYes), "YES") << "the text table is filled all the same";
  ScriptExecString("default_game_params = ['neon', 'game', 1, 2, 'grid']");

  Press(3, 0);
  // The condition is never true, so this waits out all 2000 frames and its result is of no
  // interest.
  FramesUntil([] { return false; });
  EXPECT_EQ(Manager().GetWorld(), nullptr) << "a release starts nothing";

  Press(3);
  ASSERT_TRUE(FramesUntil([] { return Manager().GetWorld() != nullptr; }));
  const auto& players = Manager().GetPersonas();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0]->GetUsername(), "vorn player0");
  EXPECT_EQ(players[1]->GetUsername(), "vorn player1");
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::Local));
  // The script's list comes back here: neon as level, game as kind, 1 as difficulty and grid as
  // arena. Its 2 is the number of personas checked above.
  const GameParams& params = *Manager().GetGameParams();
  EXPECT_EQ(params.level, "neon");
  EXPECT_EQ(params.arena, "grid");
  EXPECT_EQ(params.kind, static_cast<int>(GameKind::Game));
  EXPECT_EQ(params.difficulty, 1);
  EXPECT_TRUE(MetScreenRegistry::Screens().empty());

  // Cross during the game ends it.
  Press(3);
  ASSERT_TRUE(FramesUntil([] { return Manager().GetWorld() == nullptr; }));
}

}  // namespace

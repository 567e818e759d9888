#pragma once

#include <functional>

#include "tests/support/vorn/VornTest.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GameParams.h"

namespace test {

/// The program's game manager on the sample disc, with its menu world made but inactive, so that games start at once.
class GameTest : public VornTest {
 protected:
  /// `beforeStart` runs once the disc and the scripts are ready, before the application is made.
  explicit GameTest(const std::function<void()>& beforeStart = {});
  ~GameTest() override;

  static GameManagerImpl& Manager();
  /// Starts a game of the sample disc in the grid arena for local players, as the menus do after loading its files.
  /// A saved remix is a jam loaded from its stored game.
  static void BeginGame(const char* level = "neon", int players = 1, GameKind kind = GameKind::Game,
                        bool jukebox = false, bool savedRemix = false);
  /// Input and the scheduler every 4 ms, a frame every 16 ms, as the main loop runs them.
  void Step();

 private:
  int mSteps = 0;
};

}  // namespace test

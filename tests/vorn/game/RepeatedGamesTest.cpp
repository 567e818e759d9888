// Many games in a row in one process: each game's objects go with it, so the heap does not grow from game to game.

#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include "host/kernel/Clock.h"
#include "tests/support/vorn/GameTest.h"
#include "vorn/game/GrooveWorld.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; g++ does not ship the header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace std::chrono_literals;

/// Bytes of the heap in use now.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator replaces the C library's, whose figures then stay at nought.
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class RepeatedGames : public test::GameTest {
 protected:
  /// A solo game that plays into its first bar and is then ended; true once its world is gone.
  bool PlayOneGame() {
    BeginGame();
    GrooveWorld* world = Manager().GetWorld();
    if (!world) return false;
    const auto limit = host::Now() + 60s;
    while (Manager().GetWorld() && world->GetClock().GetTick() < kPlayedTicks && host::Now() < limit) Step();
    if (!Manager().GetWorld()) return false;
    world->RequestGameOver();
    while (Manager().GetWorld() && host::Now() < limit) Step();
    return Manager().GetWorld() == nullptr;
  }

  /// Into the song's second beat, so that music, gems and the rules have all run.
  static constexpr int kPlayedTicks = 600;
};

TEST_F(RepeatedGames, TwentySoloGamesInARowDoNotGrowTheHeap) {
  constexpr int kGames = 20;
  // The first games fill caches that later games reuse; from the second on, nothing should be left behind.
  constexpr int kSettledGame = 2;
  constexpr size_t kMargin = 256 * 1024;
  size_t settled = 0;
  for (int game = 1; game <= kGames; ++game) {
    ASSERT_TRUE(PlayOneGame()) << "game " << game;
    if (game == kSettledGame) settled = HeapInUse();
  }
  const size_t last = HeapInUse();
  RecordProperty("settled_heap_bytes", std::to_string(settled));
  RecordProperty("last_heap_bytes", std::to_string(last));
  EXPECT_GT(settled, 0u) << "the heap's figures are read";
  EXPECT_LE(last, settled + kMargin) << "after game " << kSettledGame << ": " << settled << " bytes, after game "
                                     << kGames << ": " << last;
}

}  // namespace

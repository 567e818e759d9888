/*
 * Tests how the remix manager plays through a playlist: stepping in order, shuffling, refusing a
 * list with nothing to play, setting up a game and keeping the list on a card. The playlist and
 * the disc's list of remixes are filled separately by Songs, because a song can be played only if
 * it is also listed. The manager holds the current track, which the stepping calls, StartJukebox
 * and StartJukeboxGame move and StopJukebox resets to 0.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "host/card/Card.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/remix/MetRemixManager.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// The remix manager's jukebox over a playlist of disc remixes.
class Jukebox : public ScreenTest {
 protected:
  void SetUp() override {
    host::card::Insert({0, 0}, host::card::Inserted::NewFormatted);
    Boot();
    manager = MetRemixManager::Instance();
    ASSERT_NE(manager, nullptr);
  }
  /// Lists the songs on the disc and puts them in the playlist, with `missing` in the playlist only.
  void Songs(const std::vector<std::string>& names, const std::string& missing = "") {
    std::vector<RemixInfo>& disc = manager->mRemixLists[MetRemixManager::kDiscSource];
    disc.clear();
    manager->GetPlayList().Clear();
    for (const std::string& name : names) {
      if (name != missing) disc.push_back({.levelName = "lvl", .remixName = ZuStr(name), .factory = true});
      manager->GetPlayList().Append({.remix = ZuStr(name), .onDisc = 1});
    }
  }
  // Calls step count times and keeps the answers in order; each call moves the manager on, so the
  // sequence depends on the track it starts from.
  std::vector<int> Picks(int count, auto step) {
    std::vector<int> picks;
    for (int i = 0; i < count; ++i) picks.push_back(step());
    return picks;
  }

  MetRemixManager* manager = nullptr;
};

TEST_F(Jukebox, AnOrderedPlaylistWrapsAndStepsBackNoFurtherThanTheFirstSong) {
  Songs({"A", "B", "C"});
  manager->SetCurrentTrack(0);
  EXPECT_THAT(Picks(4, [&] { return manager->NextTrack(); }), ElementsAre(1, 2, 0, 1));
  // The forward steps ended on 1, so the first step back gives 0 and the others stay there; unlike
  // NextTrack, PrevTrack does not wrap.
  EXPECT_THAT(Picks(3, [&] { return manager->PrevTrack(); }), ElementsAre(0, 0, 0));
  // Numbers outside the list are clamped: -3 gives 0, and 9 gives 2, the last of three songs.
  manager->SetCurrentTrack(-3);
  EXPECT_EQ(manager->GetCurrentTrack(), 0);
  manager->SetCurrentTrack(9);
  EXPECT_EQ(manager->GetCurrentTrack(), 2);
}

TEST_F(Jukebox, AShuffledPlaylistPlaysEverySongOncePerCycle) {
  Songs({"A", "B", "C"});
  for (int cycle = 0; cycle < 4; ++cycle) {
    const std::vector<int> picks = Picks(3, [&] {
      // RandomTrack makes its pick current. Nothing is reset between cycles, so every run of three
      // picks must again hold each song once.
      manager->RandomTrack();
      return manager->GetCurrentTrack();
    });
    EXPECT_THAT(picks, UnorderedElementsAre(0, 1, 2)) << "cycle " << cycle;
  }
}

TEST_F(Jukebox, AnEmptyPlaylistOrOneWithoutListedSongsIsRefused) {
  Songs({});
  EXPECT_FALSE(manager->StartJukebox({kListener}, false));
  // The playlist has a song, but the disc list does not, so there is nothing to start even when
  // the list is not empty.
  Songs({"Gone"}, "Gone");
  EXPECT_FALSE(manager->StartJukebox({kListener}, true));
  manager->RandomTrack();
  EXPECT_EQ(manager->GetCurrentTrack(), 0);
}

TEST_F(Jukebox, AGameIsAJamOfTheSongsRemixOnAnyArenaButTheTablesLast) {
  Songs({"Gone", "B", "C"}, "Gone");
  // The disc read of the song's file is started; the game is then set up as its data comes in.
  ASSERT_TRUE(manager->StartJukebox({kListener}, false));
  EXPECT_EQ(manager->GetCurrentTrack(), 1) << "a song that is no longer listed is skipped";
  EXPECT_EQ(manager->GetLoadMode(), MetRemixManager::kStartJukeboxGame);
  const std::vector<MetSessionEntry>& arenas = MetSessionTable::Current();
  ASSERT_FALSE(arenas.empty());
  manager->StartJukeboxGame();
  const GameParams& params = *TheApp().GetGameManager()->GetGameParams();
  EXPECT_EQ(params.kind, 2);
  EXPECT_EQ(params.jukeboxmode, 1);
  EXPECT_EQ(params.loadinggame, 1);
  EXPECT_EQ(params.level, "lvl");
  EXPECT_EQ(params.custom, "B");
  const auto arena = std::find_if(arenas.begin(), arenas.end(), [&](const auto& a) { return a.name == params.arena; });
  ASSERT_NE(arena, arenas.end());
  // With a single arena the last one is the only choice, so the rule can be checked only when
  // there are more.
  if (arenas.size() > 1) {
    EXPECT_LT(arena - arenas.begin(), static_cast<int>(arenas.size()) - 1);
  }
  // Setting up the game for "B" at 1 already moves on to "C" at 2.
  EXPECT_EQ(manager->GetCurrentTrack(), 2) << "the next song is current";
  manager->StopJukebox();
  EXPECT_EQ(TheApp().GetGameManager()->GetGameParams()->jukeboxmode, 0);
  EXPECT_EQ(manager->GetCurrentTrack(), 0);
}

TEST_F(Jukebox, ThePlaylistIsSavedToTheCardAndLoadedWithTheLists) {
  Songs({"A", "B"});
  manager->SavePlayList({kListener});
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "mem_save");
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == listener && Up(listener); }));
  // Emptied so that the two songs checked below can only have come from the card.
  manager->GetPlayList().Clear();
  manager->LoadRemixLists({"MetMainScreen"}, {{0, "1", 8000, 0, 1}}, true);
  // The lists are loaded towards a different screen than the listener, which already has the
  // focus, so the change of focus marks the end of the load.
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetMainScreen"); }));
  ASSERT_EQ(manager->GetPlayList().Size(), 2);
  EXPECT_EQ(manager->GetPlayList().GetSong(1)->name, "B");
  EXPECT_TRUE(manager->GetPlayList().GetSong(1)->onDisc);
}

}  // namespace
}  // namespace test

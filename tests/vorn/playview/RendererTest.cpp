/*
 * Plays games of the sample disc and checks what the renderer and its overlay make of the messages
 * they receive. Game state is set on the players or carried in a message, the message is queued on
 * the renderer, and one update of the game manager handles it before anything is checked. The
 * cases cover the grid of bar cells, the choice of leader, the layout by number of players, the
 * position bar, the avatar's glow and the jukebox display.
 */
#include <gtest/gtest.h>

#include "tests/support/vorn/GameTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/hud/Overlay.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

/// A game of the sample disc, built by the game manager, with its play view.
class PlayView : public GameTest {
 protected:
  static Renderer& Start(int players, bool jukebox = false) {
    BeginGame("neon", players, GameKind::Game, jukebox);
    return *Manager().GetWorld()->GetRenderer();
  }

  /// The renderer handles what it was sent at the start of the next frame.
  static void Send(Renderer& renderer, Message&& message) {
    // The message is a temporary of the caller's expression, so it lives through the update below.
    renderer.Receive(message);
    Manager().Update();
  }
};

TEST_F(PlayView, BarNewsWrapsOntoTheGridAndKeepsWhatItsMaskLeavesOut) {
  Renderer& renderer = Start(1);
  ASSERT_GT(renderer.NumBarRows(), 0);
  const int rows = renderer.NumBarRows();
  // Rows wrap in both directions: bar -1 shares the cell of the last row.
  EXPECT_EQ(renderer.GetBarCell(2, -1), renderer.GetBarCell(2, rows - 1));
  EXPECT_TRUE(renderer.GetBarCell(2, 5)->owner->IsNull());

  Player* green = Manager().GetWorld()->GetPlayers().front();
  Send(renderer, BarStatusMsg(5, 2, green, true, false, PowerupType::Bumper, 8));
  // The cell is held by reference, so the checks after the next message read the same cell again.
  // Messages name the bar before the track, GetBarCell the track before the bar.
  const BarCell& cell = *renderer.GetBarCell(2, 5);
  EXPECT_EQ(cell.owner, green);
  EXPECT_EQ(cell.enabled, 1);
  EXPECT_EQ(cell.powerup, static_cast<int>(PowerupType::Bumper));
  EXPECT_EQ(cell.effect, 8u);
  EXPECT_EQ(cell.bar, 5);

  // A later bar on the same row takes the cell, and keeps what its message does not name.
  Send(renderer, BarStatusMsg(5 + rows, 2, uint64_t{2}));
  EXPECT_EQ(cell.bar, 5 + rows);
  EXPECT_EQ(cell.effect, 2u);
  EXPECT_EQ(cell.owner, green);

  // News of a track that the tunnel lacks is dropped.
  Send(renderer, BarStatusMsg(1, 8, green));
  Send(renderer, BarStatusMsg(1, -1, green));
  // Track 7 is where -1 would land if tracks wrapped as bars do, and where 8 would land if it were
  // clamped to the last side.
  EXPECT_TRUE(renderer.GetBarCell(7, 1)->owner->IsNull());
}

// A tie for the most points leaves no leader, so 10, 10, 5 gives null, as does a game where nobody
// has scored. The tied cases follow a case with a leader, which shows that the old leader is
// cleared and the pulse hidden again.
TEST_F(PlayView, TheLeaderIsTheOnePlayerWithTheMostPoints) {
  Renderer& renderer = Start(3);
  const std::vector<Player*>& players = Manager().GetWorld()->GetPlayers();
  ASSERT_EQ(players.size(), 3u);
  ASSERT_NE(renderer.GetOverlay(), nullptr);
  EXPECT_EQ(renderer.GetOverlay()->Layout(), 4);
  Rnd::Mesh* pulse = Rnd::Manager::Find<Rnd::Mesh>("HUD4 score pulse.mesh");
  ASSERT_NE(pulse, nullptr);
  const struct {
    int points[3];
    int leader;
  } cases[] = {{{10, 12, 10}, 1}, {{10, 10, 5}, -1}, {{0, 0, 0}, -1}, {{3, 0, 1}, 0}};
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) players[i]->SetPoints(c.points[i], 100);
    // The message names the first player in each case, even when the second one leads, so the
    // leader has to come from comparing all players' points.
    Send(renderer, PointAmountMsg(players[0], 100));
    EXPECT_EQ(renderer.GetLeader(), c.leader < 0 ? nullptr : players[c.leader]) << c.points[0] << c.points[1];
    EXPECT_EQ(pulse->Showing(), c.leader >= 0);
  }
}

TEST_F(PlayView, ASoloGameHasNoLeaderAndTheOneLayout) {
  Renderer& renderer = Start(1);
  EXPECT_EQ(renderer.GetOverlay()->Layout(), 1);
  Rnd::View* hud = Rnd::Manager::Find<Rnd::View>("hud.view");
  ASSERT_NE(hud, nullptr);
  // Only the layout in use may hang under the shared view, or several would be drawn over each
  // other.
  ASSERT_EQ(hud->Draws().size(), 1u);
  EXPECT_EQ(hud->Draws().begin()->Get()->Name(), "hud1.view");
  Player* green = Manager().GetWorld()->GetPlayers().front();
  green->SetPoints(50, 100);
  Send(renderer, PointAmountMsg(green, 100));
  EXPECT_EQ(renderer.GetLeader(), nullptr);
  EXPECT_EQ(renderer.LocalViews().size(), 1u);

  // The position bar holds a segment and a label for each section, and the repeat mark.
  const HudPos& bar = renderer.GetOverlay()->Common().mPos;
  const int sections = Manager().GetWorld()->GetPlayMap()->NumInstances();
  ASSERT_GT(sections, 0);
  EXPECT_EQ(bar.mEntries.size(), static_cast<size_t>(sections));
  // With 6 sections, for example, the view draws 6 segments, 6 labels and 1 repeat mark, 13 in
  // all.
  EXPECT_EQ(Rnd::Manager::Find<Rnd::View>("HUD1 pos.view")->Draws().size(), 2u * sections + 1);
  EXPECT_GT(bar.mLength, 0);
}

TEST_F(PlayView, APositionBarWithoutItsLabelTemplateStillMarksItsSections) {
  Start(1);
  PlayMap* map = Manager().GetWorld()->GetPlayMap();
  const int sections = map->NumInstances();
  // At least two sections are needed, so that the loop below meets both a current and a coming
  // one.
  ASSERT_GT(sections, 1);
  const Rnd::Mat* current = Rnd::Manager::Find<Rnd::Mat>("pos_current.mat");
  const Rnd::Mat* coming = Rnd::Manager::Find<Rnd::Mat>("pos_norm.mat");
  ASSERT_TRUE(current && coming && current != coming);
  // Without the label's template each label is a plain text; without the segment's each segment is an empty mesh.
  const struct {
    const char* missing;
    size_t entries;
  } cases[] = {{"HUD pos.txt", static_cast<size_t>(sections)}, {"HUD pos_norm.mesh", static_cast<size_t>(sections)}};
  for (const auto& c : cases) {
    Rnd::Object* moved = Rnd::Manager::Find(c.missing);
    ASSERT_NE(moved, nullptr) << c.missing;
    // Renaming the template hides it from lookup by name without destroying it, so it can be put
    // back after the case.
    moved->SetName("moved away");
    {
      // The bar is built while the template is hidden, and the inner block destroys it before the
      // name returns.
      HudPos bar(map);
      ASSERT_EQ(bar.mEntries.size(), c.entries) << c.missing;
      // At tick 0 the first section is the current one, so only entry 0 takes the current
      // material.
      bar.Tick(0);
      for (size_t i = 0; i < bar.mEntries.size(); ++i) {
        const HudPosEntry& entry = bar.mEntries[i];
        EXPECT_EQ(entry.mMesh->GetMat(), i == 0 ? current : coming) << i;
        EXPECT_EQ(entry.mText->PreWrapText(), map->GetSectionName(map->InstanceSection(static_cast<int>(i)))) << i;
        EXPECT_FALSE(entry.mText->Showing()) << i;
      }
    }
    moved->SetName(c.missing);
  }
}

TEST_F(PlayView, ASoloPlayersAvatarGlowsAboveEightyFivePercentEnergy) {
  Renderer& renderer = Start(1);
  Player* green = Manager().GetWorld()->GetPlayers().front();
  const HudAvatar& avatar = renderer.GetOverlay()->Tags().front()->mAvatar;
  // 680 of 800 is a float just above 0.85.
  const struct {
    int juice;
    bool glows;
  } cases[] = {{800, true}, {681, true}, {680, true}, {679, false}, {0, false}};
  for (const auto& c : cases) {
    // 680 / 800 rounds to a float of about 0.85000002, so a strict comparison with 0.85f would
    // find the two equal and leave the avatar dark. 679 / 800 is 0.84875 and stays below either
    // way.
    green->SetJuice(c.juice, 800);
    Send(renderer, JuiceAmountMsg(green, 800));
    EXPECT_EQ(avatar.mPulse, c.glows) << c.juice;
  }
}

TEST_F(PlayView, AJukeboxSongShowsItsArtistAndHidesTheIcons) {
  // The second argument starts the same solo game as a jukebox song, which is what brings up the
  // artist's text and hides the icon mesh checked below.
  Start(1, true);
  const Rnd::Text* artist = Rnd::Manager::Find<Rnd::Text>("HUD juke2.txt");
  ASSERT_NE(artist, nullptr);
  EXPECT_TRUE(artist->Showing());
  EXPECT_EQ(artist->PreWrapText(), "Sodium Lamps");
  EXPECT_FALSE(Rnd::Manager::Find<Rnd::Mesh>("HUD1 vorn0.mesh")->Showing());
  EXPECT_TRUE(Rnd::Manager::Find<Rnd::Text>("HUD genmsg.txt")->Showing());
}

}  // namespace
}  // namespace test

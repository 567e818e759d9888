/*
 * Checks what the arena's four screens show as juice, points and time change, and the script
 * commands that set animations. Players' values are set first, then a message tells the arena to
 * read them, and Update with a tick chooses the picture for that moment. Shown reduces all the
 * screens to one word or material name, which the tests compare.
 */
#include <string>

#include "tests/vorn/playview/TunnelFixture.h"
#include "vorn/core/Console.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/playview/TnlArena.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/script/ScriptEval.h"

namespace test {
namespace {

class Arena : public Tunnel {
 protected:
  TnlArena& TheArena() { return *TnlArena::Get(); }
  /// What every screen shows: "own" when each shows its own picture, else the name of the one material they all
  /// show, or "mixed".
  std::string Shown() {
    bool own = true;
    for (const ArenaScreen& screen : TheArena().Screens()) own = own && screen.Mesh()->GetMat() == screen.Own();
    if (own) return "own";
    const Rnd::Mat* mat = TheArena().Screens().front().Mesh()->GetMat();
    for (const ArenaScreen& screen : TheArena().Screens()) {
      if (screen.Mesh()->GetMat() != mat) return "mixed";
    }
    return mat ? mat->Name().c_str() : "none";
  }
  // Setting the juice does not reach the arena by itself; the message does that.
  void Juice(int juice, int maximum = 800) {
    mPlayer->SetJuice(juice, maximum);
    JuiceAmountMsg message(mPlayer, maximum);
    TheArena().OnMsg(message);
  }
};

TEST_F(Arena, TheSoloScreensFollowThePlayersJuice) {
  ASSERT_EQ(TheArena().Screens().size(), 4u);
  const std::string own = "own", noise = "noise.mat", player = MakeString("HUD vorn%d.mat", mPlayer->GetId());
  ASSERT_NE(Rnd::Mat::Find(player), nullptr);
  // The shares are floats compared in double precision: 680 of 800 lies above 0.85, 160 of 800 not below 0.2.
  const struct {
    int juice;
    int level;
  } cases[] = {{672, 1}, {680, 2}, {688, 2}, {160, 1}, {152, 0}, {400, 1}};
  // At a maximum of 800, 672 is a share of 0.84, 688 is 0.86 and 152 is 0.19, so each limit is
  // tried from both sides.
  for (const auto& c : cases) {
    Juice(c.juice);
    EXPECT_EQ(TheArena().Level(), c.level) << c.juice;
  }
  Juice(152);
  EXPECT_EQ(Shown(), noise);
  Juice(700);
  // High juice blinks the player's material every two beats.
  TheArena().Update(100);
  EXPECT_EQ(Shown(), player);
  TheArena().Update(1000);
  EXPECT_EQ(Shown(), own);
  TheArena().Update(1920);
  EXPECT_EQ(Shown(), player);

  // The command locks the level. Juice of 10 would otherwise be level 0 and show the noise.
  ScriptExecString("zu.test_arena()");
  EXPECT_EQ(Shown(), own);
  Juice(10);
  EXPECT_EQ(Shown(), own) << "a locked level ignores the juice";
}

TEST_F(Arena, SeveralPlayersFlashTheLeadersOnTheBeatAndTheScreensComeBackAfterTheGame) {
  EndGame();
  Start(3);
  auto& players = Manager().GetWorld()->GetPlayers();
  ASSERT_EQ(players.size(), 3u);
  // Player 3 has 6 points against 10 and falls out of the leaders, while 7 is close enough to stay
  // in.
  const int points[] = {10, 7, 6};
  for (int i = 0; i < 3; ++i) players[i]->SetPoints(points[i], 100);
  auto* multi = dynamic_cast<MultiScreenAnim*>(&TheArena().Anim());
  ASSERT_NE(multi, nullptr);
  const std::string own = "own";
  TheArena().Update(0);
  EXPECT_EQ(Shown(), own) << "no leaders before the first points";
  PointAmountMsg scored(players[0], 100);
  TheArena().OnMsg(scored);
  ASSERT_EQ(multi->Leaders().size(), 2u);
  const std::string first = TnlArena::Get()->FindPlayerMat(players[0])->mat->Name().c_str();
  const std::string second = TnlArena::Get()->FindPlayerMat(players[1])->mat->Name().c_str();
  const struct {
    float tick;
    // One round lasts 3840 ticks, or two bars. The leaders take beats 0 and 2, and the other beats
    // tried show the screens' own pictures.
    std::string shown;
  } beats[] = {{0, first}, {480, own}, {960, second}, {1440, own}, {1920, own}, {3840, first}};
  for (const auto& beat : beats) {
    TheArena().Update(beat.tick);
    EXPECT_EQ(Shown(), beat.shown) << beat.tick;
  }
  // Both pointers are taken while the game's arena still exists, so that the mesh can be checked
  // after the end.
  Rnd::Mesh* screen = TheArena().Screens().front().Mesh();
  const Rnd::Mat* screenOwn = TheArena().Screens().front().Own();
  EndGame();
  EXPECT_EQ(screen->GetMat(), screenOwn);
}

TEST_F(Arena, AnimationCommandsCheckTheirArguments) {
  Rnd::View* outer = Rnd::View::Find("outer.view");
  ScriptExecString("zu.anim_frame('outer.view', 10)");
  EXPECT_EQ(outer->Frame(), 10.0f);
  // A bad call raises a TypeError in the script, which the script catches and reports.
  ScriptExecString(
      "try:\n"
      "  zu.anim_frame('outer.view')\n"
      "except TypeError as e:\n"
      "  zu.anim_frame('outer.view', 20 if str(e) == 'incorrect # of args; expected 2, got 1' else 30)\n");
  EXPECT_EQ(outer->Frame(), 20.0f);
  ScriptExecString(
      "try:\n"
      "  zu.anim_frame('no such thing', 1)\n"
      "except TypeError as e:\n"
      "  zu.anim_frame('outer.view', 40 if str(e) == 'no such thing: not animatable' else 50)\n");
  EXPECT_EQ(outer->Frame(), 40.0f);
  // The object's name counts as an argument, so three numbers after it make four.
  ScriptExecString(
      "try:\n"
      "  zu.anim_minmax('outer.view', 1, 2, 3)\n"
      "except TypeError as e:\n"
      "  zu.anim_frame('outer.view', 60 if str(e) == 'incorrect # of args; expected 3, got 4' else 70)\n");
  EXPECT_EQ(outer->Frame(), 60.0f);
}

}  // namespace
}  // namespace test

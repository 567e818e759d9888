/*
 * Finds the arena's video screens through the materials they wear and swaps those materials while
 * a game runs. The TnlArena constructor collects the screens and the players' materials, then
 * picks one animator: idle in tutorials, solo, or multiplayer. Update hands the tick to that
 * animator, and OnMsg turns points, juice and wins into OnPoints or SetLevel calls. The animators
 * keep references to the arena's vectors, so the arena fills the vectors first and destroys the
 * animator before clearing them.
 */
#include "vorn/playview/TnlArena.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/script/ScriptEval.h"

namespace {

TnlArena* gArena = nullptr;

constexpr int kScreenMats = 4;
// Leading means trailing the best by less than this: with 10, 7 and 6 points the gaps are 0, 3 and
// 4, so the first two players lead.
constexpr int kLeaderReach = 4;
constexpr int kBeatsPerCycle = 8;
/// The juice shares that make the solo level high or low, both compared in double precision: a share of exactly 680
/// of 800 lies above the high one, as it does for the HUD's pulse.
constexpr double kHighJuice = 0.85;
constexpr double kLowJuice = 0.2;

}  // namespace

// The source gives up its mesh, so when the vector of screens grows and destroys its moved-from
// elements, their destructors find null and leave the picture alone.
ArenaScreen::ArenaScreen(ArenaScreen&& other) noexcept : mMesh(std::exchange(other.mMesh, nullptr)), mOwn(other.mOwn) {}

ArenaScreen::~ArenaScreen() { ShowOwn(); }

void ArenaScreen::Show(Rnd::Mat* mat) const {
  if (mMesh) mMesh->SetMat(mat);
}

MultiScreenAnim::MultiScreenAnim(const std::vector<ArenaScreen>& screens,
                                 const std::vector<std::unique_ptr<ArenaPlayerMat>>& mats)
    : mScreens(screens), mPlayerMats(mats) {
  mLeaders.reserve(4);
  ScriptExec(ExprId::OnHealth, 1);
}

void MultiScreenAnim::OnPoints() {
  mLeaders.clear();
  int best = 0;
  for (const auto& entry : mPlayerMats) best = std::max(best, entry->player->GetPoints());
  for (const auto& entry : mPlayerMats) {
    if (best - entry->player->GetPoints() < kLeaderReach) mLeaders.push_back(entry->mat);
  }
}

void MultiScreenAnim::Update(float tick) {
  if (mLeaders.empty()) return;
  const int step = static_cast<int>(std::floor(tick / mPeriod));
  if (step == mLastStep) return;
  mLastStep = step;
  // With two leaders, beats 0 and 2 show one each and the other beats show the own pictures; a
  // lone leader gets both. A tick below zero can give a negative remainder, which the test on r /
  // 2 keeps from indexing the list.
  const int r = step % kBeatsPerCycle;
  const int n = static_cast<int>(mLeaders.size());
  Rnd::Mat* mat = nullptr;
  if (n == 1 && (r == 0 || r == 2)) {
    mat = mLeaders[0];
  } else if (r % 2 == 0 && r / 2 >= 0 && r / 2 < n) {
    mat = mLeaders[r / 2];
  }
  for (const ArenaScreen& screen : mScreens) {
    if (mat) {
      screen.Show(mat);
    } else {
      // A leader whose material was not found is null as well, so its beat also shows the own
      // picture.
      screen.ShowOwn();
    }
  }
}

SoloScreenAnim::SoloScreenAnim(const std::vector<ArenaScreen>& screens, Rnd::Mat* playerMat, Rnd::Mat* noiseMat)
    : mPlayerMat(playerMat), mNoiseMat(noiseMat), mScreens(screens) {}

void SoloScreenAnim::SetLevel(int level) {
  level = std::clamp(level, 0, 2);
  // Repeating a level does nothing. As mLevel starts at 1, a first SetLevel(1) neither touches the
  // screens nor calls the script.
  if (level == mLevel) return;
  mLevel = level;
  for (const ArenaScreen& screen : mScreens) {
    if (level == 0) {
      screen.Show(mNoiseMat);
    } else if (level == 1) {
      screen.ShowOwn();
    } else {
      screen.Show(mPlayerMat);
    }
  }
  ScriptExec(ExprId::OnHealth, level);
}

void SoloScreenAnim::Update(float tick) {
  if (mLevel != 2) return;
  // A step lasts 960 ticks: tick 1000 gives step 1 and the own pictures, tick 2000 gives step 2
  // and the player's material.
  const int step = static_cast<int>(std::floor(tick / mPeriod));
  if (step == mLastStep) return;
  mLastStep = step;
  for (const ArenaScreen& screen : mScreens) {
    if (step % 2 != 0) {
      screen.ShowOwn();
    } else {
      screen.Show(mPlayerMat);
    }
  }
}

TnlArena* TnlArena::Get() { return gArena; }

TnlArena::TnlArena(Renderer* /*renderer*/) {
  const Globals& app = TheApp();
  mPlayMode = app.GetPlayMode();
  gArena = this;
  const bool tutorial = ScriptEvalBool(ExprId::IsTutorial);
  for (int i = 1; i <= kScreenMats; ++i) {
    const char* name = MakeString("screen0%d.mat", i);
    Rnd::Mat* mat = Rnd::Mat::Find(name);
    if (!mat) {
      ConsolePrint(MakeString("The arena needs the render object \"%s\"", name));
      continue;
    }
    // The search runs backwards from the material: a mesh that refers to it becomes a screen, and
    // the material it wears now is kept as its own picture.
    for (Rnd::Object* referrer : mat->References()) {
      if (referrer->ClassName() != "Mesh") continue;
      if (auto* mesh = dynamic_cast<Rnd::Mesh*>(referrer)) mScreens.emplace_back(mesh, mesh->GetMat());
    }
  }
  if (const GrooveWorld* world = app.GetWorld()) {
    for (Player* player : world->GetPlayers()) {
      mPlayerMats.push_back(std::make_unique<ArenaPlayerMat>(
          ArenaPlayerMat{player, Rnd::Mat::Find(MakeString("HUD vorn%d.mat", player->GetId()))}));
    }
  }
  if (tutorial) {
    mScreenAnim = std::make_unique<ScreenAnim>();
  } else if (mPlayMode == static_cast<int>(PlayMode::Solo)) {
    Rnd::Mat* playerMat = mPlayerMats.empty() ? nullptr : mPlayerMats.front()->mat;
    mScreenAnim = std::make_unique<SoloScreenAnim>(mScreens, playerMat, Rnd::Mat::Find("noise.mat"));
  } else {
    mScreenAnim = std::make_unique<MultiScreenAnim>(mScreens, mPlayerMats);
  }
  if (app.GetGameKind() == static_cast<int>(GameKind::Jam)) mLevel = 2;
  mScreenAnim->SetLevel(mLevel);
}

TnlArena::~TnlArena() {
  // Must come while the animator and the screens still exist; a solo animator at another level
  // puts the own pictures back and tells the script.
  mScreenAnim->SetLevel(1);
  gArena = nullptr;
  mScreenAnim.reset();
  mPlayerMats.clear();
  mScreens.clear();
}

void TnlArena::Update(float tick) { mScreenAnim->Update(tick); }

void TnlArena::LockLevel() {
  mLock = true;
  mScreenAnim->SetLevel(1);
}

ArenaPlayerMat* TnlArena::FindPlayerMat(const Player* player) const {
  for (const auto& entry : mPlayerMats) {
    if (entry->player == player) return entry.get();
  }
  return nullptr;
}

void TnlArena::OnMsg(Message& message) {
  const bool solo = mPlayMode == static_cast<int>(PlayMode::Solo);
  if (message.Is<PointAmountMsg>()) {
    mScreenAnim->OnPoints();
  } else if (const auto* juice = message.As<JuiceAmountMsg>()) {
    if (mLock || !solo || TheApp().GetGameKind() != static_cast<int>(GameKind::Game)) return;
    const double f = juice->GetFraction();
    mLevel = f > kHighJuice ? 2 : f < kLowJuice ? 0 : 1;
    mScreenAnim->SetLevel(mLevel);
  } else if (const auto* win = message.As<WinMsg>()) {
    // The raised level is shown but not stored in mLevel: 1 becomes 2, and 2 + 1 is clamped back
    // to 2.
    if (solo && !win->winners.empty()) mScreenAnim->SetLevel(mLevel + 1);
  }
}

/*
 * Runs the play view: the constructor waits for the level, finds its render objects and builds the
 * tunnel, overlay and arena, which also become its message sinks. OnMsg passes most messages
 * straight on, but compares bar states with a grid of cells and reports only changes.
 * FlushMessages takes the clock's tick, which Update then uses to move everything, so it has to
 * come first; Draw paints the result from back to front.
 */
#include "vorn/playview/Renderer.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/app/MainLoop.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/platform/gfx/VramMgr.h"
#include "vorn/playview/TnlArena.h"
#include "vorn/playview/hud/Overlay.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/tunnel/Tunnel.h"
#include "vorn/script/ScriptEval.h"
#include "vorn/script/ZuModule.h"

namespace {

Renderer* gRenderer = nullptr;
bool gLsdMode = false;

constexpr float kTimerScaleMs = 50;
constexpr Ps::Box kFullScreen{0, 0, 1, 1};
constexpr float kLsdStrength = 0.9f;
constexpr int kLsdInset = 100;

template <class T>
T* Require(const char* name) {
  T* object = Rnd::Manager::Find<T>(name);
  if (!object) Fatal("The play view needs the render object \"%s\"", name);
  return object;
}

const ZuCommand kLsdMode("lsdmode", [] {
  if (!gRenderer) return;
  Renderer::ToggleLsdMode();
  PlayCheatSound();
});

}  // namespace

Renderer* Renderer::Get() { return gRenderer; }
bool Renderer::LsdMode() { return gLsdMode; }
void Renderer::ToggleLsdMode() { gLsdMode = !gLsdMode; }

Renderer::Renderer() : mClock(TheApp().GetGameClock()) {
  // The flag is global and outlives a renderer, so each new play view switches the mode off.
  gLsdMode = false;
  MainLoop::OnDmaKick();
  // Both waits come before the first Require, which is fatal for an object that is not loaded yet.
  WaitForFiles();
  const ZuStr arena = ScriptEvalString(ExprId::ArenaDirectory);
  const ZuStr level = ScriptEvalString(ExprId::LevelDirectory);
  WaitForLevel(arena, level);

  const Rnd::Environ* outer = Require<Rnd::Environ>("outer.env");
  Ps& device = Ps::Device();
  if (device.IsOpen()) {
    device.Vram().Clear(true);
    device.SetClearColor(outer->FogColor());
  }
  FindViews();
  mShowTimers = ScriptEvalBool(ExprId::ShowTimers);
  mShowStats = ScriptEvalBool(ExprId::ShowStats);

  mAppTunnel = std::make_unique<AppTunnel>(this);
  mOverlay = std::make_unique<Overlay>(this);
  mArena = std::make_unique<TnlArena>(this);
  AddSink(mAppTunnel.get());
  AddSink(mOverlay.get());
  AddSink(mArena.get());

  const Rnd::Tunnel* tunnel = Require<Rnd::Tunnel>("tunnel");
  mBarRows = tunnel->NumRings();
  mTracks = tunnel->NumSides();
  // GetBarCell divides by mBarRows, so a tunnel without rings must not get past this point.
  if (mBarRows < 1 || mTracks < 1) Fatal("The tunnel has %d sides and %d rings", mTracks, mBarRows);
  BarCell empty;
  // Gives each cell an owner to compare with and pass on before a message names one.
  empty.owner = &NullPlayer::Get();
  mBarCells.assign(static_cast<size_t>(mBarRows) * mTracks, empty);
  // Set last, so that Get gives null until the renderer is complete.
  gRenderer = this;
}

Renderer::~Renderer() {
  // Undoes the constructor in reverse: Get gives null first, and the sinks are detached before the
  // objects behind them are destroyed.
  gRenderer = nullptr;
  RemoveAllSinks();
  mArena.reset();
  mOverlay.reset();
  mAppTunnel.reset();
}

void Renderer::FindViews() {
  mOuterView = Require<Rnd::View>("outer.view");
  mTunnelView = Require<Rnd::View>("tnl.view");
  mHudView = Require<Rnd::View>("hud.view");
  const GrooveWorld* world = TheApp().GetWorld();
  const int locals = world ? world->GetNumLocalPlayers() : 0;
  // The names count from 1: two local players need "tnl local1.view" and "tnl local2.view".
  // Without a world there are none, and Draw skips its loop.
  for (int d = 1; d <= locals; ++d) mLocalViews.push_back(Require<Rnd::View>(MakeString("tnl local%d.view", d)));
}

// Each track has a ring of mBarRows cells. With 8 rows, bars 3 and 11 share row 3, and bar -3
// leaves the remainder -3, which is raised to row 5. The track is not checked here, so the caller
// has to keep it in range.
BarCell* Renderer::GetBarCell(int track, int bar) {
  int row = bar % mBarRows;
  if (row < 0) row += mBarRows;
  return &mBarCells[static_cast<size_t>(track) * mBarRows + row];
}

void Renderer::FlushMessages() {
  mTick = mClock ? static_cast<float>(mClock->GetTick()) : 0.0f;
  RendererBase::FlushMessages();
}

void Renderer::OnMsg(Message& message) {
  if (message.Is<GameBeginMsg>()) {
    ScriptExec(ExprId::OnGameBegin);
  } else if (const auto* status = message.As<BarStatusMsg>()) {
    OnBarStatus(*status);
  } else {
    // Sent on first, so the sinks get the points before any change of leader that follows from
    // them.
    Send(message);
    if (message.Is<PointAmountMsg>()) OnPointAmount();
  }
}

void Renderer::OnBarStatus(const BarStatusMsg& message) {
  // Tracks come from the gameplay objects and from packets alike.
  if (message.track < 0 || message.track >= mTracks) return;
  BarCell& cell = *GetBarCell(message.track, message.bar);
  bool effectChanged = false;
  bool panelChanged = false;
  // The cell last stood for another bar of the same row, so both displays are refreshed even if no
  // value differs.
  if (cell.bar != message.bar) {
    cell.bar = message.bar;
    effectChanged = panelChanged = true;
  }
  // A field counts only when the message flags it as present; a repeated value causes no redraw.
  if (message.Has(BarStatusMsg::kEffects) && message.effects != cell.effect) {
    cell.effect = message.effects;
    effectChanged = true;
  }
  if (message.Has(BarStatusMsg::kOwner) && message.player != cell.owner) {
    cell.owner = message.player;
    panelChanged = true;
  }
  const int powerup = static_cast<int>(message.powerup);
  if (message.Has(BarStatusMsg::kPowerup) && powerup != cell.powerup) {
    cell.powerup = powerup;
    panelChanged = true;
  }
  if (message.Has(BarStatusMsg::kEnabled) && static_cast<int>(message.enabled) != cell.enabled) {
    cell.enabled = message.enabled;
    panelChanged = true;
  }
  if (effectChanged) mOverlay->OnBarEffect(message.track, message.bar, cell.effect);
  if (panelChanged) {
    mAppTunnel->ShowPanel(message.track, message.bar, message.bulkRefresh, cell.owner, cell.powerup, cell.enabled);
  }
}

void Renderer::OnPointAmount() {
  const Globals& app = TheApp();
  if (app.GetPlayMode() == static_cast<int>(PlayMode::Solo) || app.GetGameKind() == static_cast<int>(GameKind::Jam))
    return;
  const GrooveWorld* world = app.GetWorld();
  if (!world) return;
  Player* leader = nullptr;
  // Starting at 0 means that nobody leads without points. A tie clears the leader until someone
  // passes it: 300, 500, 500 gives none, and a further player with 600 leads.
  int best = 0;
  for (Player* player : world->GetPlayers()) {
    const int points = player->GetPoints();
    if (points > best) {
      leader = player;
      best = points;
    } else if (points == best) {
      leader = nullptr;
    }
  }
  if (leader == mLeader) return;
  mAppTunnel->SetLeader(mLeader, leader);
  mOverlay->OnLeaderChange(mLeader, leader);
  mLeader = leader;
}

void Renderer::Update() {
  const float t = mTick;
  mAppTunnel->Update(t);
  mOverlay->Update(t);
  mArena->Update(t);
  // All three views get their frame before the first transform is worked out, so none is computed
  // while another view still stands at the previous tick.
  for (Rnd::View* view : {mOuterView, mTunnelView, mHudView}) view->SetFrame(t);
  for (Rnd::View* view : {mOuterView, mTunnelView, mHudView}) view->UpdateWorldXfm();
}

void Renderer::Draw() {
  mOuterView->Draw();
  Ps& device = Ps::Device();
  // Comes after the outer view and before the rest, so the full-screen fade covers only the outer
  // view, and the local views and HUD are drawn over it.
  if (gLsdMode) {
    Ps::Fade& fade = device.FadeSettings();
    fade.area = kFullScreen;
    fade.amount = kLsdStrength;
    fade.inset = kLsdInset;
    device.DrawFade();
  }
  for (size_t i = 0; i < mLocalViews.size(); ++i) {
    // The local views share one AppTunnel, so it is switched to each view before that view is
    // drawn. The index counts from 0: view 0 is "tnl local1.view".
    mAppTunnel->SetNowRingView(static_cast<int>(i));
    mLocalViews[i]->UpdateWorldXfm();
    mLocalViews[i]->Draw();
  }
  mHudView->Draw();
  mOverlay->Draw();
  if (mShowTimers) device.PrintTimers(kTimerScaleMs);
  if (mShowStats) device.PrintFrameStats();
}

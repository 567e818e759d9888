#include "vorn/playview/tunnel/AppTunnel.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/PowerupType.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/Player.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/tunnel/TnlBoundary.h"
#include "vorn/playview/tunnel/TnlGemMeshes.h"
#include "vorn/playview/tunnel/TnlGrid.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"
#include "vorn/render/objects/tunnel/Tunnel.h"
#include "vorn/script/ScriptEval.h"

namespace {

AppTunnel* gAppTunnel = nullptr;
bool gTunnelTutorial = false;

constexpr float kTicksPerBar = 1920;
constexpr float kTicksPerBeatUs = 480000;
constexpr float kDrawnBehind = 480;
/// An owned gem this far ahead in a game shows as its track's instrument until it nears.
constexpr float kPlainAhead = 100;
constexpr float kIntroApproach = 0.25f;
constexpr float kMissStart = -1000;
constexpr float kFlashShrink = 0.1f;
constexpr int kStrikeFrames = 10;
/// The lane targets stand just off the panels.
constexpr float kCatcherScale = 0.96f;

constexpr const char* kColourGems[AppTunnel::kNumColours] = {"gem_hex_b", "gem_hex_g", "gem_hex_r", "gem_hex_y",
                                                             "gem_hex_p"};
constexpr struct {
  PowerupType powerup;
  const char* name;
} kPowerupGems[] = {{PowerupType::Bumper, "gem_bump"},      {PowerupType::Freestyler, "gem_free"},
                    {PowerupType::Crippler, "gem_crip"},    {PowerupType::Autocatcher, "gem_auto"},
                    {PowerupType::Neutralizer, "gem_neut"}, {PowerupType::Multiplier, "gem_mult"}};
constexpr const char* kInstrumentGems[] = {"gem_drum", "gem_bass", "gem_synth", "gem_guitar", "gem_vox", "gem_fx"};

constexpr int kMaxLocalViews = 4;
constexpr Vector4 kLatticeColour = {0, 0, 0.4f, 1};
float gTunnelColourGain = 1;

template <class T>
T* FindNoted(const char* name) {
  T* object = Rnd::Manager::Find<T>(name);
  if (!object) ConsolePrint(MakeString("The play view needs the render object \"%s\"", name));
  return object;
}

bool TrackInRange(int track) { return track >= 0 && track < AppTunnel::kNumTracks; }

}  // namespace

AppTunnel* AppTunnel::Get() { return gAppTunnel; }
float AppTunnel::ColourGain() { return gTunnelColourGain; }

TunnelLayout TunnelLayout::For(int playMode, int locals) {
  if (playMode == static_cast<int>(PlayMode::Net)) return {true, 2000, 3, 1, true, 3000, 0, 0, 400};
  if (locals == 2) return {true, -5000, 3, 2, false, 2200, -750, 0, 400};
  if (locals == 3) return {false, -5000, 4, 2, false, 1250, -1250, -1250, 400};
  if (locals >= 4) return {false, -5000, 4, 2, false, 1250, -1250, -1250, 300};
  return {true, 2000, 2, 1, true, 3000, 0, 0, 500};
}

float AppTunnel::LaneOffset(int lane) { return static_cast<float>(lane) * 0.315f + 0.185f; }

int AppTunnel::ColourIndex(const Player& player) {
  const ZuStr& name = player.GetName();
  if (name == "null") return 0;
  if (name == "green") return 1;
  if (name == "purple") return 4;
  if (name == "red") return 2;
  if (name == "yellow") return 3;
  return 0;
}

AppTunnel::AppTunnel(Renderer* renderer) : mRenderer(renderer) {
  const Globals& app = TheApp();
  mPlayMode = app.GetPlayMode();
  mGameKind = app.GetGameKind();
  gAppTunnel = this;
  gTunnelTutorial = ScriptEvalBool(ExprId::IsTutorial);
  FindTunnelObject();
  mTunnel = TheTunnel();
  if (!mTunnel) ConsolePrint("The play view needs the render object \"tunnel\"; the tunnel is not drawn");
  mIsGame = mGameKind == static_cast<int>(GameKind::Game);

  if (LevelData* level = app.GetLevelData()) {
    for (int i = 0; i < kNumTracks && i < level->GetNumTracks(); ++i) {
      if (const TrackData* track = level->GetTrack(i)) {
        mTrackMode[i] = static_cast<int>(track->GetMode());
        mTrackInstrument[i] = static_cast<int>(track->GetInstrumentCode());
      }
    }
  }
  const GrooveWorld* world = app.GetWorld();
  const int locals = world ? static_cast<int>(world->GetLocalPlayers().size()) : 0;
  if (const Sch::TickClock* clock = app.GetGameClock()) {
    mMsPerTick = static_cast<float>(clock->GetTempoMap().GetTempo()) / kTicksPerBeatUs;
  }

  LayOutCameras(locals);
  const TunnelLayout layout = TunnelLayout::For(mPlayMode, locals);
  ApplyLayout(layout);
  mGemMeshes = std::make_unique<TnlGemMeshes>([this](const Vector3& at) { FlashGem(at); }, layout.gemBudget);
  RegisterGems(layout.colourOffset, layout.powerupOffset, locals);

  if (world) {
    const auto& players = world->GetPlayers();
    if (mTunnel) mTunnel->SetNumPanelGroups(static_cast<int>(players.size()));
    for (size_t i = 0; i < players.size(); ++i) {
      mPlayerViews.push_back({players[i], static_cast<int>(i)});
      PlayerView& view = mPlayerViews.back();
      FindCatcher(view);
      // Remote players have no controller, so no camera and no grid view.
      view.grid = std::make_unique<TnlGrid>(*this, players[i]->GetController() + 1);
    }
  }
  Rnd::ParticleSys* flash = Rnd::ParticleSys::Find("gem_flash.ps");
  if (!flash) ConsolePrint("The play view needs the render object \"gem_flash.ps\"; gems do not flash");
  mFlashes.assign(kNumFlashes, {flash, nullptr});
  mBoundary = std::make_unique<TnlBoundary>(app.GetPlayMap(), mIsGame);
  mPlayback = mGameKind == static_cast<int>(GameKind::Jam) && app.GetJukeboxMode();
}

void AppTunnel::RegisterGems(float colourOffset, float powerupOffset, int locals) {
  for (int c = 0; c < kNumColours; ++c) mColourGem[c] = mGemMeshes->RegisterMeshKind(kColourGems[c], colourOffset, 1);
  mCrateGem = mGemMeshes->RegisterMeshKind("gem_crate", colourOffset, 1);
  for (const auto& gem : kPowerupGems) {
    mPowerupGem[static_cast<int>(gem.powerup)] = mGemMeshes->RegisterMeshKind(gem.name, powerupOffset, 1);
  }
  const float ghostFactor = 1.0f / static_cast<float>(locals > 0 ? locals : 1);
  for (int i = 0; i < kNumTracks; ++i) {
    mGhostGem[i] = mGemMeshes->RegisterMeshKind(MakeString("gem_ghost%d", i), colourOffset, ghostFactor);
    mGemMeshes->SetShowing(mGhostGem[i], false);
  }
  mMissGem = mGemMeshes->RegisterMeshKind("gem_miss", 0, 1);
  std::array<int, std::size(kInstrumentGems)> instruments{};
  for (size_t i = 0; i < instruments.size(); ++i) instruments[i] = mGemMeshes->RegisterParticleKind(kInstrumentGems[i]);
  const int scratch = mGemMeshes->RegisterParticleKind("gem_scratch");
  for (int i = 0; i < kNumTracks; ++i) {
    const int instrument = mTrackInstrument[i];
    const bool known = instrument >= 0 && instrument < static_cast<int>(instruments.size());
    mTrackGem[i] = mTrackMode[i] == static_cast<int>(TrackMode::Scratch) ? scratch
                   : known                                               ? instruments[instrument]
                                                                         : mColourGem[0];
  }
}

AppTunnel::~AppTunnel() {
  gAppTunnel = nullptr;
  mGemMeshes.reset();
  for (GemFlash& flash : mFlashes) {
    if (flash.particle) flash.system->FreeParticle(flash.particle);
  }
  RestoreCameras();
}

void AppTunnel::LayOutCameras(int locals) {
  const int views = std::clamp(locals, 1, kMaxLocalViews);
  Rnd::Cam* layout = FindNoted<Rnd::Cam>(MakeString("tnl cam%d", views));
  Rnd::Cam* firstOuter = FindNoted<Rnd::Cam>("outer cam1");
  Rnd::View* outerView = FindNoted<Rnd::View>("outer.view");
  for (int i = 0; i < locals && i < kMaxLocalViews; ++i) {
    const int n = i + 1;
    Rnd::Cam* cam = FindNoted<Rnd::Cam>(MakeString("tnl cam%d", n));
    Rnd::Cam* depth = FindNoted<Rnd::Cam>(MakeString("tnl cam%dz", n));
    Rnd::View* local = FindNoted<Rnd::View>(MakeString("tnl local%d.view", n));
    if (!cam || !layout) continue;
    auto saved = Rnd::Create<Rnd::Cam>(MakeString("saved tnl cam%d", n));
    saved->Copy(cam, Rnd::kCopyChildren);
    mSavedCams.push_back(std::move(saved));
    if (cam != layout) cam->Copy(layout, 0);
    Rnd::Cam::Rect rect = layout->ScreenRect();
    rect.x = 0.5f * static_cast<float>(i % 2);
    rect.y = 0.5f * static_cast<float>(i / 2);
    cam->SetScreenRect(rect);
    cam->UpdateProjection();
    if (depth) {
      depth->SetScreenRect(cam->ScreenRect());
      depth->UpdateProjection();
      depth->SetFrustum(cam->NearPlane(), cam->FarPlane(), cam->Fov());
    }
    if (local) local->SetShowing(true);
    Rnd::Cam* outer = FindNoted<Rnd::Cam>(MakeString("outer cam%d", n));
    if (!outer) continue;
    if (firstOuter && outer != firstOuter) outer->Copy(firstOuter, Rnd::kCopyChildren);
    outer->SetShowing(true);
    outer->SetScreenRect(rect);
    outer->UpdateProjection();
    outer->SetFrustum(outer->NearPlane(), outer->FarPlane(), layout->Fov());
    if (outerView) {
      outerView->RemoveDraw(outer);
      outerView->AddDrawFirst(outer);
    }
  }
  for (int n = locals + 1; n <= kMaxLocalViews; ++n) {
    if (auto* local = Rnd::View::Find(MakeString("tnl local%d.view", n))) local->SetShowing(false);
    if (auto* outer = Rnd::Cam::Find(MakeString("outer cam%d", n))) outer->SetShowing(false);
  }
}

void AppTunnel::RestoreCameras() {
  for (size_t i = 0; i < mSavedCams.size(); ++i) {
    if (Rnd::Cam* cam = Rnd::Cam::Find(MakeString("tnl cam%d", static_cast<int>(i) + 1))) {
      cam->Copy(mSavedCams[i].get(), Rnd::kCopyChildren);
    }
  }
  mSavedCams.clear();
}

void AppTunnel::ApplyLayout(const TunnelLayout& layout) {
  if (auto* outer = FindNoted<Rnd::View>("outer.view")) outer->SetShowing(layout.showOuter);
  gTunnelColourGain = layout.colourGain;
  if (mTunnel) {
    std::vector<float> distances = mTunnel->LodDistances();
    if (!distances.empty()) distances.front() = layout.firstLodDistance;
    mTunnel->SetLodDistances(distances);
    mTunnel->SetHiddenRings(layout.hiddenRings);
    mTunnel->SetPath(mTunnel->Path());
    mTunnel->SetLatticeColor(kLatticeColour * gTunnelColourGain);
  }
  if (auto* env = FindNoted<Rnd::Environ>("tunnel.env")) {
    env->ClearLights();
    if (layout.latticeLight) {
      if (auto* light = FindNoted<Rnd::Light>("lat light1")) env->AddLight(light);
    }
  }
}

AppTunnel::PlayerView* AppTunnel::FindPlayerView(const Player* player) {
  for (PlayerView& view : mPlayerViews) {
    if (view.player == player) return &view;
  }
  return nullptr;
}

const TnlGrid* AppTunnel::PlayerGrid(const Player* player) const {
  for (const PlayerView& view : mPlayerViews) {
    if (view.player == player) return view.grid.get();
  }
  return nullptr;
}

bool AppTunnel::GridHidden(int track, int bar) const {
  if (!TrackInRange(track)) return true;
  const auto mode = static_cast<TrackMode>(mTrackMode[track]);
  if (mGameKind == static_cast<int>(GameKind::Jam) && mode == TrackMode::Pitch) return false;
  if (mode == TrackMode::Axe || mode == TrackMode::Scratch || mode == TrackMode::Vocal) return true;
  const BarCell* cell = mRenderer->GetBarCell(track, bar);
  if (cell->owner && !cell->owner->IsNull()) return true;
  return !cell->enabled;
}

int AppTunnel::PlayerTrack(const Player* player) const {
  for (const PlayerView& view : mPlayerViews) {
    if (view.player == player) return view.track;
  }
  return -1;
}

void AppTunnel::OnMsg(Message& message) {
  if (const auto* select = message.As<TrackSelectMsg>()) {
    OnTrackSelect(*select);
  } else if (const auto* gem = message.As<GemMsg>()) {
    OnGem(*gem);
  } else if (const auto* clear = message.As<ClearGemMsg>()) {
    if (TrackInRange(clear->track)) {
      mGemMeshes->Remove(clear->track, static_cast<float>(clear->time), LaneOffset(clear->lane));
    }
  } else if (const auto* clearBar = message.As<ClearGemsMsg>()) {
    if (TrackInRange(clearBar->track)) {
      const float from = static_cast<float>(clearBar->bar) * kTicksPerBar;
      mGemMeshes->RemoveSpan(clearBar->track, from, from + kTicksPerBar);
    }
  } else if (const auto* caught = message.As<CatchMsg>()) {
    OnCatch(*caught);
  } else if (const auto* pitch = message.As<PitchMsg>()) {
    PlayerView* view = FindPlayerView(pitch->player);
    if (mTunnel && TrackInRange(pitch->track) && view) {
      FlashGem(mTunnel->RingXfm(pitch->track, mRenderer->GetTick(), LaneOffset(pitch->lane)).pos);
      StrikeCatcher(*view, pitch->lane);
      if (gTunnelTutorial) ScriptExec(ExprId::OnPitch);
    }
  }
}

void AppTunnel::OnTrackSelect(const TrackSelectMsg& message) {
  PlayerView* view = FindPlayerView(message.player);
  // A player who left has track −1; packets may carry anything else.
  if (!view || (message.track != -1 && !TrackInRange(message.track))) return;
  view->track = message.track;
  if (view->grid) view->grid->MoveTo(message.track);
  if (message.track == -1) return;
  if (mTunnel) {
    if (Rnd::Tunnel::PanelGroup* group = mTunnel->GetPanelGroup(view->index)) group->SetSide(message.track);
  }
  if (gTunnelTutorial) ScriptExec(ExprId::OnTrackSelect, message.track);
}

void AppTunnel::OnGem(const GemMsg& message) {
  if (!TrackInRange(message.track)) return;
  const float now = mRenderer->GetTick();
  const float tick = static_cast<float>(message.time);
  if (now - tick > kDrawnBehind) return;
  const BarCell* cell = mRenderer->GetBarCell(message.track, static_cast<int>(message.time / Sch::Tick{1920}));
  const Player* owner = message.player;
  const int colour = owner ? ColourIndex(*owner) : 0;
  const bool owned = owner && !owner->IsNull();
  const int mode = mTrackMode[message.track];
  int kind;
  bool flash;
  float start = now;
  if (message.ghost) {
    kind = mGhostGem[message.track];
    flash = owned;
  } else {
    const bool plain = mode != static_cast<int>(TrackMode::Scratch) && !(mIsGame && owned && tick - now > kPlainAhead);
    if (plain && !mPlayback) {
      const int powerup = cell ? cell->powerup : -1;
      if (powerup >= 0 && powerup < kNumPowerups) {
        kind = mPowerupGem[powerup];
      } else {
        kind = mCrateMode ? mCrateGem : mColourGem[colour];
      }
      flash = owned;
    } else {
      kind = mTrackGem[message.track];
      flash = true;
      if (mIsGame) start = now + (tick - now) * kIntroApproach;
    }
  }
  mGemMeshes->Add(TnlGem(kind, message.track, colour, flash, tick, LaneOffset(message.lane), start));
}

void AppTunnel::OnCatch(const CatchMsg& message) {
  PlayerView* view = FindPlayerView(message.player);
  if (!TrackInRange(message.track) || !view) return;
  StrikeCatcher(*view, message.lane);
  const float tick = static_cast<float>(message.time);
  const float lane = LaneOffset(message.lane);
  if (message.hit) {
    if (mTunnel) FlashGem(mTunnel->RingXfm(message.track, tick, lane).pos);
    if (gTunnelTutorial) ScriptExec(ExprId::OnHit);
  } else {
    mGemMeshes->Add(TnlGem(mMissGem, message.track, 0, false, tick, lane, kMissStart));
    if (gTunnelTutorial) ScriptExec(ExprId::OnMiss);
  }
}

void AppTunnel::FlashGem(const Vector3& position) {
  for (GemFlash& flash : mFlashes) {
    if (flash.particle) continue;
    if (!flash.system) return;
    flash.particle = flash.system->AllocParticle();
    if (flash.particle) {
      flash.particle->col = {1, 1, 1, 1};
      flash.particle->size = 1;
      flash.particle->pos = position;
    }
    return;
  }
}

int AppTunnel::NumLiveFlashes() const {
  int live = 0;
  for (const GemFlash& flash : mFlashes) live += flash.particle != nullptr;
  return live;
}

void AppTunnel::FindCatcher(PlayerView& view) {
  const ZuStr& name = view.player->GetName();
  const char letter = name.Length() > 0 ? name[0] : 'g';
  Catcher& catcher = view.catcher;
  for (int lane = 0; lane < kNumLanes; ++lane) {
    catcher.lanes[lane] = Rnd::Mesh::Find(MakeString("act_%ctar%d.mesh", letter, lane));
    if (catcher.lanes[lane]) catcher.lanes[lane]->SetShowing(false);
  }
  catcher.upMat = Rnd::Mat::Find(MakeString("act_%c tar up.mat", letter));
  catcher.downMat = Rnd::Mat::Find(MakeString("act_%c tar dn.mat", letter));
}

void AppTunnel::StrikeCatcher(PlayerView& view, int lane) {
  // Lanes come from the gameplay objects and from packets alike.
  if (lane < 0 || lane >= kNumLanes) return;
  Catcher& catcher = view.catcher;
  for (Rnd::Mesh* mesh : catcher.lanes) {
    if (mesh && catcher.upMat) mesh->SetMat(catcher.upMat);
  }
  if (catcher.lanes[lane] && catcher.downMat) catcher.lanes[lane]->SetMat(catcher.downMat);
  catcher.lane = lane;
  catcher.laneFrames = 0;
}

void AppTunnel::UpdateCatcher(PlayerView& view, float now) {
  Catcher& catcher = view.catcher;
  if (++catcher.laneFrames == kStrikeFrames && catcher.upMat) {
    if (Rnd::Mesh* mesh = catcher.lanes[catcher.lane]) mesh->SetMat(catcher.upMat);
  }
  for (int lane = 0; lane < kNumLanes; ++lane) {
    Rnd::Mesh* mesh = catcher.lanes[lane];
    if (!mesh) continue;
    mesh->SetShowing(view.track != -1 && mTunnel);
    if (view.track == -1 || !mTunnel) continue;
    mesh->SetLocalXfm(mTunnel->ScaledRingXfm(view.track, now, LaneOffset(lane), kCatcherScale));
    mesh->UpdateWorldXfm();
  }
}

void AppTunnel::UpdateFlashes() {
  for (GemFlash& flash : mFlashes) {
    if (!flash.particle) continue;
    if (flash.particle->size <= 0) {
      flash.system->FreeParticle(flash.particle);
      flash.particle = nullptr;
    } else {
      flash.particle->size -= kFlashShrink;
    }
  }
}

void AppTunnel::Update(float now) {
  mGemMeshes->Update(now);
  UpdateFlashes();
  mBoundary->Update(now);
  for (PlayerView& view : mPlayerViews) {
    UpdateCatcher(view, now);
    if (view.grid) view.grid->Update(now);
  }
}

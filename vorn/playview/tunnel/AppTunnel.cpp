/*
 * Builds the tunnel scene for one game, turns incoming messages into changes to it and steps its
 * animation once per update. The constructor reads the play mode, track modes and tempo from the
 * globals, fits cameras and detail to the number of local players, and then creates the gem,
 * string, effect and player-view parts that depend on those values. OnMsg sends each message to
 * one handler, which finds the player's view or a track's gem kind and passes the work on. Update
 * then advances the parts in a fixed order, with flashes, flares and ghost gems fading by a fixed
 * step per call. Track numbers from messages are range-checked before they index the per-track
 * arrays. The destructor hands borrowed particles back and restores the cameras, because these
 * render objects outlive the game.
 */
#include "vorn/playview/tunnel/AppTunnel.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/PowerupType.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/net/Packets.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/playview/tunnel/TnlEffects.h"
#include "vorn/playview/tunnel/TnlPanelAnim.h"
#include "vorn/playview/tunnel/TnlPlayerView.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/playview/tunnel/TnlStrings.h"
#include "vorn/playview/tunnel/track/TnlBoundary.h"
#include "vorn/playview/tunnel/track/TnlGemMeshes.h"
#include "vorn/playview/tunnel/track/TnlGrid.h"
#include "vorn/playview/tunnel/track/TnlLattice.h"
#include "vorn/playview/tunnel/track/TnlNowRing.h"
#include "vorn/playview/tunnel/track/TnlTrackFx.h"
#include "vorn/playview/tunnel/track/TnlTrigger.h"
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

constexpr float kDrawnBehind = AppTunnel::kDrawnBehind;
/// An owned gem this far ahead in a game shows as its track's instrument until it nears.
constexpr float kPlainAhead = 100;
// Share of the remaining distance after which an instrument gem in a game starts: with the music
// at tick 1000 and the gem at 1400, OnGem gives it the start 1000 + 400 * 0.25 = 1100.
constexpr float kIntroApproach = 0.25f;
// Start tick given to a miss gem, a fixed value, where OnGem works from the current tick.
constexpr float kMissStart = -1000;
// Size lost per update, not per tick: a flash of size 1 is gone after about ten updates.
constexpr float kFlashShrink = 0.1f;
// Alpha lost per update: a flare lit at 1 passes 0.85, 0.70 and so on, and is clamped to 0 on the
// seventh update.
constexpr float kFlareFade = 0.15f;
constexpr float kFlareSize = 0.5f;
// Alpha change per update for ghost gems; a full fade from 0 to 1 or back takes seven updates,
// since 6 * 0.15 = 0.9 falls just short.
constexpr float kGhostStep = 0.15f;
constexpr float kSideWindowMs = 400;
constexpr float kEventsReach = 9999999;
constexpr float kLowJuice = 0.2f;

// Indexed by the colour number that TnlColourIndex returns, so the order here decides which mesh a
// player's gems use.
constexpr const char* kColourGems[AppTunnel::kNumColours] = {"gem_hex_b", "gem_hex_g", "gem_hex_r", "gem_hex_y",
                                                             "gem_hex_p"};
// The entries may stand in any order, because each is stored under its own powerup value. That
// value indexes mPowerupGem unchecked and so must stay below kNumPowerups.
constexpr struct {
  PowerupType powerup;
  const char* name;
} kPowerupGems[] = {{PowerupType::Bumper, "gem_bump"},      {PowerupType::Freestyler, "gem_free"},
                    {PowerupType::Crippler, "gem_crip"},    {PowerupType::Autocatcher, "gem_auto"},
                    {PowerupType::Neutralizer, "gem_neut"}, {PowerupType::Multiplier, "gem_mult"}};
// Indexed by the track's instrument code, so the order must follow the codes in the level data.
constexpr const char* kInstrumentGems[] = {"gem_drum", "gem_bass", "gem_synth", "gem_guitar", "gem_vox", "gem_fx"};

constexpr int kMaxLocalViews = 4;
constexpr Vector4 kLatticeColour = {0, 0, 0.4f, 1};
// Lives outside the object so that the static ColourGain() can read it without a tunnel.
// ApplyLayout sets it, and it keeps its last value after the tunnel is destroyed.
float gTunnelColourGain = 1;

}  // namespace

AppTunnel* AppTunnel::Get() { return gAppTunnel; }
bool AppTunnel::Tutorial() { return gTunnelTutorial; }
float AppTunnel::ColourGain() { return gTunnelColourGain; }
float AppTunnel::LaneOffset(int lane) { return TnlLaneOffset(lane); }

// Net play is tested before the local count, so a net game gets its own layout however many locals
// it has. Otherwise two locals, then three or more, are matched, and a count of 0 or 1 falls
// through to the single-view layout at the end.
TunnelLayout TunnelLayout::For(int playMode, int locals) {
  // The more views share the screen, the less each of them draws.
  if (playMode == static_cast<int>(PlayMode::Net)) {
    return {.showOuter = true,
            .firstLodDistance = 2000,
            .hiddenRings = 3,
            .colourGain = 1,
            .latticeLight = true,
            .gemBudget = 3000,
            .colourOffset = 0,
            .powerupOffset = 0,
            .stringBudget = 400};
  }
  if (locals == 2) {
    return {.showOuter = true,
            .firstLodDistance = -5000,
            .hiddenRings = 3,
            .colourGain = 2,
            .latticeLight = false,
            .gemBudget = 2200,
            .colourOffset = -750,
            .powerupOffset = 0,
            .stringBudget = 400};
  }
  if (locals >= 3) {
    // Three and four locals share this layout except for the string budget: 400 strings for three,
    // 300 for four.
    return {.showOuter = false,
            .firstLodDistance = -5000,
            .hiddenRings = 4,
            .colourGain = 2,
            .latticeLight = false,
            .gemBudget = 1250,
            .colourOffset = -1250,
            .powerupOffset = -1250,
            .stringBudget = locals == 3 ? 400 : 300};
  }
  return {.showOuter = true,
          .firstLodDistance = 2000,
          .hiddenRings = 2,
          .colourGain = 1,
          .latticeLight = true,
          .gemBudget = 3000,
          .colourOffset = 0,
          .powerupOffset = 0,
          .stringBudget = 500};
}

// The order matters. Track modes and the tempo are read first because the gem, string and effect
// set-up uses them, and the layout is applied before the parts that take their budgets and offsets
// from it. The pointer behind Get() is set at the start, so parts can already reach the tunnel
// while they are being built.
AppTunnel::AppTunnel(Renderer* renderer) : mRenderer(renderer) {
  const Globals& app = TheApp();
  mPlayMode = app.GetPlayMode();
  mGameKind = app.GetGameKind();
  gAppTunnel = this;
  gTunnelTutorial = ScriptEvalBool(ExprId::IsTutorial);
  // Must run before TheTunnel() is asked for the object. A null result is kept, and later uses of
  // mTunnel test for it.
  FindTunnelObject();
  mTunnel = TheTunnel();
  if (!mTunnel) ConsolePrint("The play view needs the render object \"tunnel\"; the tunnel is not drawn");
  mIsGame = mGameKind == static_cast<int>(GameKind::Game);
  mPlayMap = app.GetPlayMap();

  // Tracks the level lacks keep mode 0 and instrument 0 from the member initialisers.
  if (LevelData* level = app.GetLevelData()) {
    for (int i = 0; i < kNumTracks && i < level->GetNumTracks(); ++i) {
      if (const TrackData* track = level->GetTrack(i)) {
        mTrackMode[i] = static_cast<int>(track->GetMode());
        mTrackInstrument[i] = static_cast<int>(track->GetInstrumentCode());
      }
    }
  }
  const GrooveWorld* world = app.GetWorld();
  const int locals = world ? world->GetNumLocalPlayers() : 0;
  const int players = world ? world->GetNumPlayers() : 0;
  if (const Sch::TickClock* clock = app.GetGameClock()) {
    mMsPerTick = static_cast<float>(clock->GetTempoMap().GetTempo()) / kTempoPerMsPerTick;
  }
  PrepareScene();
  LayOutCameras(locals);
  const TunnelLayout layout = TunnelLayout::For(mPlayMode, locals);
  ApplyLayout(layout);
  // The gem meshes call back into FlashGem through the captured pointer, so they must not outlive
  // this object; the destructor resets them early.
  mGemMeshes = std::make_unique<TnlGemMeshes>([this](const Vector3& at) { FlashGem(at); }, layout.gemBudget);
  RegisterGems(layout.colourOffset, layout.powerupOffset, locals);
  MakeStrings(layout.stringBudget);
  for (int i = 0; i < kNumTracks; ++i) mGhostMats[i] = Rnd::Mat::Find(MakeString("gem_ghost%d.mat", i));

  // One panel group per player, made before the views. A view gets its place in the world's player
  // list as index, and OnTrackSelect uses the view's index to fetch its group.
  if (mTunnel) mTunnel->SetNumPanelGroups(players);
  if (world) {
    const auto& list = world->GetPlayers();
    for (size_t i = 0; i < list.size(); ++i) {
      mPlayerViews.push_back(std::make_unique<TnlPlayerView>(list[i], static_cast<int>(i), this));
    }
  }
  Rnd::ParticleSys* flash = Rnd::ParticleSys::Find("gem_flash.ps");
  if (!flash) ConsolePrint("The play view needs the render object \"gem_flash.ps\"; gems do not flash");
  // The slots share one particle system. If it was not found, they all hold null and FlashGem does
  // nothing.
  mFlashes.assign(kNumFlashes, {flash, nullptr});
  for (int i = 0; i < kNumTracks; ++i) mTrackFxs.push_back(std::make_unique<TnlTrackFx>(i));
  mBoundary = std::make_unique<TnlBoundary>(app.GetPlayMap(), mIsGame);
  mNowRing = std::make_unique<TnlNowRing>(kNumTracks, players);
  MakeEffects();
  for (const char* statement : {"zu.nowring(1)", "zu.sections(1)", "zu.fade_activator(1)"}) {
    ScriptExecString(statement);
  }
  // Set only for a jam in jukebox mode. From then on OnGem draws every non-ghost gem with its
  // track's own gem, and the now ring stays hidden at the start.
  mPlayback = mGameKind == static_cast<int>(GameKind::Jam) && app.GetJukeboxMode();
  mCamIntro = std::make_unique<TnlCamIntro>(players, mPlayback);
  if (mPlayback) {
    for (const auto& view : mPlayerViews) view->Activator().SetPlayback(true);
    mNowRing->SetShowing(false);
  }
}

void AppTunnel::MakeEffects() {
  mArms = std::make_unique<TnlArms>();
  mMultFx = std::make_unique<TnlMultFx>();
  mLattice = std::make_unique<TnlLattice>();
  const struct {
    const char* pattern;
    int count;
    int id;  ///< −3: the fire's number
  } fires[] = {{"fire%d", 2, -1}, {"firefs%d", 2, -2}, {"firemult%d", 4, -3}};
  // Makes eight fires: two with id -1, two with id -2, and four whose ids are 0 to 3, matching the
  // number in their names.
  for (const auto& fire : fires) {
    for (int k = 0; k < fire.count; ++k) {
      mFires.push_back(std::make_unique<TnlFire>(MakeString(fire.pattern, k), fire.id == -3 ? k : fire.id));
    }
  }
  for (int i = 0; i < 2; ++i) mCripFxs.push_back(std::make_unique<TnlCripFx>(i, mMsPerTick));
  for (int i = 0; i < 3; ++i) mBumpFxs.push_back(std::make_unique<TnlBumpFx>(i));
  for (int i = 0; i < 4; ++i) mFreestyleFxs.push_back(std::make_unique<TnlFreestyleFx>());
  for (int i = 0; i < kNumTracks; ++i) mArrows.push_back(std::make_unique<TnlArrow>(i));
}

void AppTunnel::PrepareScene() {
  if (auto* realtime = TnlFind<Rnd::View>("realtime.view")) SetAnimSpeed(*realtime, mMsPerTick);
  if (mTunnel) {
    // Converts a time window into ticks: at 2 ms per tick, 400 ms become 200 ticks.
    mTunnel->SetSideTicks(kSideWindowMs / mMsPerTick);
    // Clears events left in the tunnel object, which may have served an earlier game.
    mTunnel->RemoveEvents(-kEventsReach, kEventsReach);
  }
  if (auto* test = Rnd::View::Find("tnl test draw")) test->SetShowing(false);
  // Only the links from the view are cut; the animation and the camera themselves are not deleted
  // here.
  if (auto* tunnelView = Rnd::View::Find("tnl.view")) {
    if (auto* anim = Rnd::Manager::Find<Rnd::Animatable>("test anim")) tunnelView->RemoveAnim(anim);
    if (auto* cam = Rnd::Cam::Find("test cam")) {
      tunnelView->RemoveTrans(cam);
      tunnelView->RemoveDraw(cam);
    }
  }
}

// Registers every gem kind and keeps the returned numbers, which OnGem later picks from. The
// colour gems must come first, because the track table at the end falls back on the first of them.
void AppTunnel::RegisterGems(float colourOffset, float powerupOffset, int locals) {
  for (int c = 0; c < kNumColours; ++c) mColourGem[c] = mGemMeshes->RegisterMeshKind(kColourGems[c], colourOffset, 1);
  mCrateGem = mGemMeshes->RegisterMeshKind("gem_crate", colourOffset, 1);
  for (const auto& gem : kPowerupGems) {
    mPowerupGem[static_cast<int>(gem.powerup)] = mGemMeshes->RegisterMeshKind(gem.name, powerupOffset, 1);
  }
  // Each local view gets an equal share for ghost gems: 1 for one local, 0.5 for two, 0.25 for
  // four. No locals counts as one, which avoids dividing by zero.
  const float ghostFactor = 1.0f / static_cast<float>(locals > 0 ? locals : 1);
  for (int i = 0; i < kNumTracks; ++i) {
    mGhostGem[i] = mGemMeshes->RegisterMeshKind(MakeString("gem_ghost%d", i), colourOffset, ghostFactor);
    // Ghost gems stay hidden until GhostOn shows them, and UpdateGhostFade hides them again once
    // faded out.
    mGemMeshes->SetShowing(mGhostGem[i], false);
  }
  mMissGem = mGemMeshes->RegisterMeshKind("gem_miss", 0, 1);
  std::array<int, std::size(kInstrumentGems)> instruments{};
  for (size_t i = 0; i < instruments.size(); ++i) instruments[i] = mGemMeshes->RegisterParticleKind(kInstrumentGems[i]);
  const int scratch = mGemMeshes->RegisterParticleKind("gem_scratch");
  for (int i = 0; i < kNumTracks; ++i) {
    const int instrument = mTrackInstrument[i];
    // An instrument the level names but the tunnel has no gem for draws as the plain gem.
    const bool known = instrument >= 0 && instrument < static_cast<int>(instruments.size());
    // Scratch mode wins over the instrument: a scratch track uses the scratch gem even if its
    // instrument code is known.
    mTrackGem[i] = mTrackMode[i] == static_cast<int>(TrackMode::Scratch) ? scratch
                   : known                                               ? instruments[instrument]
                                                                         : mColourGem[0];
  }
}

// Only vocal, axe and scratch tracks are given strings; a track of another mode is skipped.
void AppTunnel::MakeStrings(int budget) {
  mStrings = std::make_unique<TnlStrings>(this, budget);
  mStringGemMat = Rnd::Mat::Find("string gem mat");
  mVoxStringMat = Rnd::Mat::Find("voxstring.mat");
  for (int i = 0; i < kNumTracks; ++i) {
    const auto mode = static_cast<TrackMode>(mTrackMode[i]);
    if (mode == TrackMode::Vocal) mStrings->AddTrack(i, mVoxStringMat, 0.1f);
    if (mode == TrackMode::Axe || mode == TrackMode::Scratch) mStrings->AddTrack(i, mStringGemMat, 0.08f);
  }
  mStringsView = TnlFind<Rnd::View>("tnl strings");
  mStringFlare = TnlFind<Rnd::ParticleSys>("string flare.ps");
  if (!mStringFlare) return;
  // Takes every particle of the pool at once and parks it at alpha 0. Lighting a flare is then
  // just raising the alpha of one of these, and none is freed afterwards.
  while (Rnd::Particle* flare = mStringFlare->AllocParticle()) {
    flare->col = {1, 1, 1, 0};
    flare->size = kFlareSize;
  }
}

// Get() returns null before the first part is torn down. The parts are released explicitly instead
// of in reverse member order, and the cameras are restored while the render objects are still
// there.
AppTunnel::~AppTunnel() {
  gAppTunnel = nullptr;
  mGemMeshes.reset();
  mStrings.reset();
  for (GemFlash& flash : mFlashes) {
    // The particles belong to a system this object does not own, so they have to be handed back or
    // its pool would shrink with each game.
    if (flash.particle) flash.system->FreeParticle(flash.particle);
  }
  mTrackFxs.clear();
  mFires.clear();
  mCripFxs.clear();
  mBumpFxs.clear();
  mFreestyleFxs.clear();
  mPlayerViews.clear();
  mPanelAnims.clear();
  mArrows.clear();
  mBoundary.reset();
  mNowRing.reset();
  mCamIntro.reset();
  mArms.reset();
  mMultFx.reset();
  mLattice.reset();
  // The flares stay with their system: its render file outlives the game, and the next game's tunnel, which finds
  // the pool taken, lights the same ones.
  RestoreCameras();
  mTriggers.clear();
}

// The camera numbered after the view count serves as the template: with three locals, the cameras
// of players 1 and 2 copy the third. The template is also the last camera the loop reaches, so its
// own rectangle changes only after the others have read it.
void AppTunnel::LayOutCameras(int locals) {
  const int views = std::clamp(locals, 1, kMaxLocalViews);
  Rnd::Cam* layout = TnlFind<Rnd::Cam>(MakeString("tnl cam%d", views));
  Rnd::Cam* firstOuter = TnlFind<Rnd::Cam>("outer cam1");
  Rnd::View* outerView = TnlFind<Rnd::View>("outer.view");
  for (int i = 0; i < locals && i < kMaxLocalViews; ++i) {
    const int n = i + 1;
    Rnd::Cam* cam = TnlFind<Rnd::Cam>(MakeString("tnl cam%d", n));
    Rnd::Cam* depth = TnlFind<Rnd::Cam>(MakeString("tnl cam%dz", n));
    Rnd::View* local = TnlFind<Rnd::View>(MakeString("tnl local%d.view", n));
    if (!cam || !layout) continue;
    // The copy must be taken before the layout is written over the camera, as RestoreCameras puts
    // this state back.
    auto saved = Rnd::Create<Rnd::Cam>(MakeString("saved tnl cam%d", n));
    saved->Copy(cam, Rnd::kCopyChildren);
    mSavedCams.push_back(std::move(saved));
    if (cam != layout) cam->Copy(layout, 0);
    Rnd::Cam::Rect rect = layout->ScreenRect();
    // Only the corner is replaced; the size stays the template's. Players 0 to 3 land at (0, 0),
    // (0.5, 0), (0, 0.5) and (0.5, 0.5), the integer division giving the row.
    rect.x = 0.5f * static_cast<float>(i % 2);
    rect.y = 0.5f * static_cast<float>(i / 2);
    cam->SetScreenRect(rect);
    cam->UpdateProjection();
    // The second camera must match the first in rectangle, planes and field of view, or the two
    // would not cover the same picture.
    if (depth) {
      depth->SetScreenRect(cam->ScreenRect());
      depth->UpdateProjection();
      depth->SetFrustum(cam->NearPlane(), cam->FarPlane(), cam->Fov());
    }
    if (local) local->SetShowing(true);
    Rnd::Cam* outer = TnlFind<Rnd::Cam>(MakeString("outer cam%d", n));
    if (!outer) continue;
    if (firstOuter && outer != firstOuter) outer->Copy(firstOuter, Rnd::kCopyChildren);
    outer->SetShowing(true);
    outer->SetScreenRect(rect);
    outer->UpdateProjection();
    outer->SetFrustum(outer->NearPlane(), outer->FarPlane(), layout->Fov());
    if (outerView) {
      // Removing the camera first keeps it from being in the view twice when it is added at the
      // front.
      outerView->RemoveDraw(outer);
      outerView->AddDrawFirst(outer);
    }
  }
  // With no local players this starts at 1 and hides all four views.
  for (int n = locals + 1; n <= kMaxLocalViews; ++n) {
    if (auto* local = Rnd::View::Find(MakeString("tnl local%d.view", n))) local->SetShowing(false);
    if (auto* outer = Rnd::Cam::Find(MakeString("outer cam%d", n))) outer->SetShowing(false);
  }
}

// Needed because the cameras outlive the game: without it, the next game would take the changed
// cameras as its templates.
void AppTunnel::RestoreCameras() {
  for (size_t i = 0; i < mSavedCams.size(); ++i) {
    if (Rnd::Cam* cam = Rnd::Cam::Find(MakeString("tnl cam%d", static_cast<int>(i) + 1))) {
      cam->Copy(mSavedCams[i].get(), Rnd::kCopyChildren);
    }
  }
  mSavedCams.clear();
}

void AppTunnel::ApplyLayout(const TunnelLayout& layout) {
  mLatLight = TnlFind<Rnd::Light>("lat light1");
  if (auto* outer = TnlFind<Rnd::View>("outer.view")) outer->SetShowing(layout.showOuter);
  gTunnelColourGain = layout.colourGain;
  if (mTunnel) {
    std::vector<float> distances = mTunnel->LodDistances();
    // Only the nearest distance depends on the layout; the rest stay as the tunnel object has
    // them.
    if (!distances.empty()) distances.front() = layout.firstLodDistance;
    mTunnel->SetLodDistances(distances);
    mTunnel->SetHiddenRings(layout.hiddenRings);
    mTunnel->SetPath(mTunnel->Path());
    Vector4 lattice;
    // Uses the gain stored just above, so that line must come first. At a gain of 2 the blue of
    // 0.4 becomes 0.8.
    Vector4::Scale(kLatticeColour, gTunnelColourGain, lattice);
    mTunnel->SetLatticeColor(lattice);
  }
  if (auto* env = TnlFind<Rnd::Environ>("tunnel.env")) {
    // Emptied first, so the environment ends up with either the lattice light alone or no light.
    env->ClearLights();
    if (layout.latticeLight && mLatLight) env->AddLight(mLatLight);
  }
}

// Returns null for a player without a view, and callers then drop that part of the message.
TnlPlayerView* AppTunnel::FindPlayerView(const Player* player) const {
  for (const auto& view : mPlayerViews) {
    if (view->GetPlayer() == player) return view.get();
  }
  return nullptr;
}

TnlPlayerView* AppTunnel::FindPlayerViewByController(int controller) const {
  for (const auto& view : mPlayerViews) {
    if (view->GetPlayer()->GetController() == controller) return view.get();
  }
  return nullptr;
}

const TnlGrid* AppTunnel::PlayerGrid(const Player* player) const {
  const TnlPlayerView* view = FindPlayerView(player);
  return view ? &view->Grid() : nullptr;
}

int AppTunnel::PlayerTrack(const Player* player) const {
  const TnlPlayerView* view = FindPlayerView(player);
  return view ? view->Activator().Track() : -1;
}

bool AppTunnel::GridHidden(int track, int bar) const {
  if (!TrackInRange(track)) return true;
  const auto mode = static_cast<TrackMode>(mTrackMode[track]);
  // Tested before ownership and the enabled flag, so in a jam a pitch track shows its grid even on
  // owned or disabled bars.
  if (mGameKind == static_cast<int>(GameKind::Jam) && mode == TrackMode::Pitch) return false;
  if (mode == TrackMode::Axe || mode == TrackMode::Scratch || mode == TrackMode::Vocal) return true;
  const BarCell* cell = mRenderer->GetBarCell(track, bar);
  // A bar without an owner may hold either a null pointer or a null player, so both are tested.
  if (cell->owner && !cell->owner->IsNull()) return true;
  return !cell->enabled;
}

// Each message takes at most one branch. What the chain does not recognise goes to OnPlayerMsg,
// and only if that returns false to OnGameEvent.
void AppTunnel::OnMsg(Message& message) {
  if (const auto* select = message.As<TrackSelectMsg>()) {
    OnTrackSelect(*select);
  } else if (const auto* nowBar = message.As<NowBarMsg>()) {
    if (TnlPlayerView* view = FindPlayerView(nowBar->player)) view->Activator().Pointer().SetNowBar(nowBar->height);
  } else if (const auto* gem = message.As<GemMsg>()) {
    OnGem(*gem);
  } else if (const auto* clear = message.As<ClearGemMsg>()) {
    if (TrackInRange(clear->track)) {
      // A gem is found by track, tick and lane offset, so these must be computed exactly as OnGem
      // computed them when adding it.
      mGemMeshes->Remove(clear->track, static_cast<float>(clear->time), TnlLaneOffset(clear->lane));
    }
  } else if (const auto* duration = message.As<DurGemMsg>()) {
    OnDurGem(*duration);
  } else if (const auto* sustain = message.As<SusGemMsg>()) {
    OnSusGem(*sustain);
  } else if (const auto* clearBar = message.As<ClearGemsMsg>()) {
    if (TrackInRange(clearBar->track)) {
      // Clears one bar: for bar 4 the span runs from 4 to 5 times kBarTicks. The strings are
      // cleared by bar number instead.
      const float from = static_cast<float>(clearBar->bar) * kBarTicks;
      mGemMeshes->RemoveSpan(clearBar->track, from, from + kBarTicks);
      mStrings->ClearMeasure(clearBar->track, clearBar->bar);
    }
  } else if (const auto* caught = message.As<CatchMsg>()) {
    OnCatch(*caught);
  } else if (const auto* pitch = message.As<PitchMsg>()) {
    if (mTunnel && TrackInRange(pitch->track)) {
      // A pitch flash appears where the music is now, while a caught gem in OnCatch flashes at the
      // gem's own tick.
      FlashGem(mTunnel->RingXfm(pitch->track, mRenderer->GetTick(), TnlLaneOffset(pitch->lane)).pos);
    }
    if (TnlPlayerView* view = FindPlayerView(pitch->player)) view->Activator().Catcher().Strike(pitch->lane);
    if (gTunnelTutorial) ScriptExec(ExprId::OnPitch);
  } else if (const auto* axe = message.As<AxeButtonMsg>()) {
    OnAxeButton(*axe);
  } else if (const auto* seeker = message.As<SeekerMsg>()) {
    OnSeeker(*seeker);
  } else if (!OnPlayerMsg(message)) {
    OnGameEvent(message);
  }
}

// Returns true for a recognised message even when its player has no view, so such a message does
// not go on to OnGameEvent.
bool AppTunnel::OnPlayerMsg(Message& message) {
  if (const auto* ghost = message.As<ToggleGhostMsg>()) {
    if (TnlPlayerView* view = FindPlayerView(ghost->player)) view->Activator().SetGhost(ghost->on);
  } else if (const auto* juice = message.As<JuiceAmountMsg>()) {
    TnlPlayerView* view = FindPlayerView(juice->player);
    if (view && mPlayMode == static_cast<int>(PlayMode::Solo) && mIsGame) {
      // The float share against the float threshold, so that exactly a fifth is not low.
      view->Activator().SetLowJuice(juice->GetFraction() < kLowJuice);
    }
  } else if (const auto* multiplier = message.As<MultiplierStateMsg>()) {
    if (TnlPlayerView* view = FindPlayerView(multiplier->player)) {
      view->Activator().Catcher().SetLit(multiplier->bonus > 0);
    }
  } else {
    return false;
  }
  return true;
}

void AppTunnel::OnTrackSelect(const TrackSelectMsg& message) {
  TnlPlayerView* view = FindPlayerView(message.player);
  // A player who left has track −1; packets may carry anything else.
  if (!view || (message.track != -1 && !TrackInRange(message.track))) return;
  if (message.track != -1 && mTunnel) {
    if (Rnd::Tunnel::PanelGroup* group = mTunnel->GetPanelGroup(view->Index())) group->SetSide(message.track);
  }
  // Mode 0 stands in for a player who left, since -1 must not index the table. The activator,
  // grid, now ring and tutorial script still receive the -1, but the panel group keeps its last
  // side.
  const int mode = message.track == -1 ? 0 : mTrackMode[message.track];
  view->Activator().Select(message.track, message.order, mode);
  view->Grid().MoveTo(message.track);
  if (gTunnelTutorial) ScriptExec(ExprId::OnTrackSelect, message.track);
  mNowRing->SetTrack(view->Index(), message.track);
}

// Chooses mesh, flash and start tick for a new gem. Ghosts use the track's ghost gem; gems drawn
// plain use the bar's powerup, the crate or the owner's colour, in that order; the rest use the
// track's instrument or scratch gem.
void AppTunnel::OnGem(const GemMsg& message) {
  if (!TrackInRange(message.track)) return;
  const float now = mRenderer->GetTick();
  const float tick = static_cast<float>(message.time);
  // A gem exactly 480 ticks behind is still added; one at 481 is dropped.
  if (now - tick > kDrawnBehind) return;
  const BarCell* cell =
      mRenderer->GetBarCell(message.track, static_cast<int>(message.time / Sch::Tick{Sch::kTicksPerBar}));
  const Player* owner = message.player;
  const int colour = owner ? TnlColourIndex(owner->GetName()) : 0;
  const bool owned = owner && !owner->IsNull();
  const int mode = mTrackMode[message.track];
  int kind;
  bool flash;
  float start = now;
  if (message.ghost) {
    kind = mGhostGem[message.track];
    flash = owned;
  } else {
    // In a game, an owned gem 400 ticks ahead is not plain and gets the instrument gem, while an
    // unowned one at the same tick is plain. A gem exactly 100 ahead is plain too. Scratch tracks
    // are never plain.
    const bool plain = mode != static_cast<int>(TrackMode::Scratch) && !(mIsGame && owned && tick - now > kPlainAhead);
    if (plain && !mPlayback) {
      // The powerup comes from the bar's cell, not from the message. A missing cell or an
      // out-of-range value means no powerup, which leads to the crate or colour gem.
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
  mGemMeshes->Add(TnlGem(kind, message.track, colour, flash, tick, TnlLaneOffset(message.lane), start));
}

void AppTunnel::OnDurGem(const DurGemMsg& message) {
  if (!TrackInRange(message.track)) return;
  mStrings->AddDuration(message.track, TnlPlayerColour(message.player), static_cast<float>(message.start),
                        message.startHeight, static_cast<float>(message.end), message.endHeight);
}

void AppTunnel::OnSusGem(const SusGemMsg& message) {
  if (message.stage == SusGemMsg::Stage::Begin) {
    if (!TrackInRange(message.track)) return;
    mStrings->StartSustain(message.track, TnlPlayerColour(message.player), message.id, static_cast<float>(message.time),
                           message.height);
  } else {
    // A sustain ends by its id alone, so the track is neither needed nor checked here.
    mStrings->StopSustain(message.id, static_cast<float>(message.time));
  }
}

void AppTunnel::OnCatch(const CatchMsg& message) {
  TnlPlayerView* view = FindPlayerView(message.player);
  if (!TrackInRange(message.track) || !view) return;
  // The catcher strikes on a miss as well as on a hit.
  view->Activator().Catcher().Strike(message.lane);
  const float tick = static_cast<float>(message.time);
  const float lane = TnlLaneOffset(message.lane);
  if (message.hit) {
    if (mTunnel) FlashGem(mTunnel->RingXfm(message.track, tick, lane).pos);
    view->Sabre().Strike(message.gemIndex, tick);
    if (gTunnelTutorial) ScriptExec(ExprId::OnHit);
  } else {
    mGemMeshes->Add(TnlGem(mMissGem, message.track, 0, false, tick, lane, kMissStart));
    if (gTunnelTutorial) ScriptExec(ExprId::OnMiss);
  }
}

void AppTunnel::OnAxeButton(const AxeButtonMsg& message) {
  TnlPlayerView* view = FindPlayerView(message.player);
  if (!view) return;
  if (message.pressed) {
    view->Activator().Pointer().AxeOn(message.autoRelease);
  } else {
    view->Activator().Pointer().AxeOff();
  }
  if (gTunnelTutorial) ScriptExec(ExprId::OnAxeStick);
}

void AppTunnel::OnSeeker(const SeekerMsg& message) {
  TnlPlayerView* view = FindPlayerView(message.player);
  if (!view) return;
  if (message.on) {
    if (!TrackInRange(message.track)) return;
    view->Seeker().Set(message.track, message.firstBar, message.bars);
    // The sabre is built only for catch tracks in a game; OnCatch later strikes it by gem index.
    if (mIsGame && mTrackMode[message.track] == static_cast<int>(TrackMode::Catch)) {
      view->Sabre().Build(message.track, message.firstBar, message.bars);
    }
  } else {
    view->Seeker().Clear();
    view->Sabre().Clear();
  }
}

// Uses at most one slot per call. If the pool has no particle left, the slot keeps its null and
// stays free for the next call.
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

void AppTunnel::StringFlare(const Vector3& point) {
  if (!mStringFlare) return;
  for (Rnd::Particle* flare = mStringFlare->FirstParticle(); flare; flare = flare->next) {
    // The exact comparison works because a lit flare is set to exactly 1 and the first fade takes
    // it to 0.85. Several flares lit between two updates therefore use different particles, and
    // after a fade the first one is taken again, even if still visible.
    if (flare->col.w == 1) continue;
    flare->pos = point;
    flare->col.w = 1;
    return;
  }
}

void AppTunnel::StringFlareAt(int track, float lane) {
  constexpr float kFlareRingScale = 0.97f;
  if (const Rnd::Tunnel* tunnel = TheTunnel())
    StringFlare(tunnel->ScaledRingXfm(track, mRenderer->GetTick(), lane, kFlareRingScale).pos);
}

bool AppTunnel::StartTrackFx(int track, int bar, bool forward) {
  if (!TrackInRange(track)) return false;
  for (const auto& fx : mTrackFxs) {
    if (!fx->IsFree()) continue;
    fx->Start(track, bar, forward);
    return true;
  }
  return false;
}

// Replaces whatever the target drew with this track's ghost gems. They are made visible at alpha 0
// at once, and the positive step lets UpdateGhostFade raise them.
void AppTunnel::GhostOn(int track, Rnd::Drawable* target) {
  if (!TrackInRange(track) || !target) return;
  target->ClearDraws();
  mGemMeshes->AddDrawsTo(mGhostGem[track], target);
  mGemMeshes->SetShowing(mGhostGem[track], true);
  if (mGhostMats[track]) mGhostMats[track]->SetAlpha(0);
  mGhostFade[track] = kGhostStep;
}

void AppTunnel::GhostOff(int track) {
  if (!TrackInRange(track)) return;
  // The fade-out starts from full alpha, even if a fade-in was only half done. The gems stay shown
  // until the alpha drops below 0.
  if (mGhostMats[track]) mGhostMats[track]->SetAlpha(1);
  mGhostFade[track] = -kGhostStep;
}

int AppTunnel::NumLiveFlashes() const {
  int live = 0;
  for (const GemFlash& flash : mFlashes) live += flash.particle != nullptr;
  return live;
}

void AppTunnel::SetNowRingView(int view) {
  if (const TnlPlayerView* player = FindPlayerViewByController(view)) {
    mNowRing->Rotate(player->Activator().Track());
  }
}

void AppTunnel::FadeStringFlares() {
  if (!mStringFlare) return;
  for (Rnd::Particle* flare = mStringFlare->FirstParticle(); flare; flare = flare->next) {
    flare->col.w = std::max(flare->col.w - kFlareFade, 0.0f);
  }
}

void AppTunnel::UpdateFlashes() {
  for (GemFlash& flash : mFlashes) {
    if (!flash.particle) continue;
    // The size is tested before shrinking, so a particle that reaches 0 is freed one update later.
    if (flash.particle->size <= 0) {
      flash.system->FreeParticle(flash.particle);
      flash.particle = nullptr;
    } else {
      flash.particle->size -= kFlashShrink;
    }
  }
}

// A step of 0 means the track is not fading. Passing either end clamps the alpha and clears the
// step: 0.90 + 0.15 = 1.05 becomes 1, and 0.10 - 0.15 = -0.05 becomes 0 and hides the gems.
void AppTunnel::UpdateGhostFade() {
  for (int i = 0; i < kNumTracks; ++i) {
    float& step = mGhostFade[i];
    if (step == 0) continue;
    Rnd::Mat* mat = mGhostMats[i];
    float alpha = (mat ? mat->Alpha() : 0) + step;
    if (alpha < 0) {
      step = 0;
      mGemMeshes->SetShowing(mGhostGem[i], false);
      alpha = 0;
    } else if (alpha > 1) {
      step = 0;
      alpha = 1;
    }
    if (mat) mat->SetAlpha(alpha);
  }
}

// Flares fade first, so one lit later in this call still has full strength when it ends. Flashes
// are stepped after the gems and triggers, so one started by those shrinks once in the same call.
// Ghosts fade last, which gives a GhostOn from a player view its first step at once.
void AppTunnel::Update(float now) {
  // The song position in milliseconds, for the parts that run on time and not on ticks.
  const float ms = now * mMsPerTick;
  FadeStringFlares();
  mGemMeshes->Update(now);
  mStrings->Update(now);
  StepPanelAnims(now);
  FireTriggers(now);
  UpdateFlashes();
  for (const auto& fx : mTrackFxs) fx->Update(now);
  UpdateEffects(now, ms);
  mBoundary->Update(now);
  mNowRing->Update(now);
  mArms->Update(now);
  mMultFx->Update(now);
  mLattice->Update(now);
  mCamIntro->Update(now);
  for (const auto& view : mPlayerViews) view->Update(now, ms);
  UpdateGhostFade();
}

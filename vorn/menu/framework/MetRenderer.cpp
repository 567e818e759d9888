/*
 * Drives the menus from pack loading to teardown: Update advances the menu clock and polls the
 * visible screens, and Draw draws the scene they attach their views to. Messages come in through
 * OnMsg, which acts on the types it knows and hands the rest to the focus screen unless a network
 * event is pending. A finished game goes through ReturnFromGame, which picks the next screen and
 * starts a fade and a restart; whichever of the two ends last shows that screen. The packs live in
 * a function static outside the object, so the destructor has to empty and free them itself.
 */
#include "vorn/menu/framework/MetRenderer.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/Random.h"
#include "vorn/core/Zone.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/script/ScriptEval.h"

namespace {

// Set at the start of the constructor and nulled in the destructor before the screens are
// destroyed, so Get() can return null inside a screen's destructor.
MetRenderer* gRenderer = nullptr;
// Belongs to the program and not to the renderer: building a new renderer does not set it again,
// only ResetFirstReturn does.
bool gFirstReturn = true;

constexpr float kMsPerSecond = 1000.0f;
/// The timer bars' full scale.
constexpr float kTimersFullScaleMs = 50.0f;

/// Held on a pad, these repeat: the releases and the directions of the pad and of the second stick.
bool Repeats(MetMenuEventType type) {
  using Type = MetMenuEventType;
  // Range tests on the order of the enumerators: a type inserted between Release and Right, or
  // between Stick2Left and Stick2Up, would start to repeat as well.
  return (type >= Type::Release && type <= Type::Right) || (type >= Type::Stick2Left && type <= Type::Stick2Up);
}

/// The menu packs: three global ones and the arena pack.
struct Packs {
  std::unique_ptr<RndAsyncLoader> metagame;
  std::unique_ptr<RndAsyncLoader> fonts;
  std::unique_ptr<RndAsyncLoader> sharedTex;
  std::unique_ptr<RndAsyncLoader> arena;

  // Borrowed pointers to the packs that the boot waits for; the arena pack is not among them. They
  // are null before CreateGlobalPacks and after the destructor, so callers test each one.
  std::array<RndAsyncLoader*, 3> Global() { return {metagame.get(), fonts.get(), sharedTex.get()}; }
};

Packs& ThePacks() {
  static Packs packs;
  return packs;
}

constexpr const char* kPackZone = "rndglobal";
constexpr const char* kTopView = "met top view";
constexpr const char* kScreensView = "metscreens.view";
constexpr const char* kBackgroundView = "meta bg view";
constexpr const char* kDiscProblemView = "met_disc_prob.view";
constexpr const char* kArenaView = "Metagame_arena.view";
constexpr const char* kMenuMusic = "SND_MET_MUSIC1";
constexpr const char* kStartupScreen = "MetMemDetectStartup";
// The fallback when no startup screen is registered. IsAtLogoScreen does not test this name but
// kTitleScreen.
constexpr const char* kLogoScreen = "MetKeloScreen";
constexpr const char* kTitleScreen = "MetLogoScreen";
constexpr const char* kNetErrorScreen = "MetNetErrorScreen";

/// Said on the screen the menus come back to when a level's file could not be made into a game.
constexpr const char* kLevelUnplayable = "The level \"%s\" cannot be played.";

const Vector4 kBlack{0, 0, 0, 1};
const Vector4 kMenuBlue{0, 0, 0.15f, 1};

// The functions that handle the return from a game use the result without a test, so a game
// manager must exist by then.
GameManager* Manager() { return TheApp().GetGameManager(); }

// A colour set while the device is closed is dropped, not kept for when it opens.
void SetClearColour(const Vector4& colour) {
  if (Ps::Device().IsOpen()) Ps::Device().SetClearColor(colour);
}

/// A view of the menu scene. A pack without it is a fault of the disc: the menus go on without that part of the
/// scene (every use passes over a null view), and the console says which view is missing.
Rnd::View* FindMenuView(const char* name) {
  Rnd::View* view = Rnd::View::Find(name);
  if (!view) AlertF("MetRenderer: the menu pack has no view \"%s\"", name);
  return view;
}

// True once the pack is in. A loader that does not exist counts as not loaded, with fraction 0, so
// a boot without its loaders keeps waiting.
bool Loaded(RndAsyncLoader* loader, float& fraction) {
  fraction = 0;
  if (!loader) return false;
  loader->StopIfFailed();
  return loader->GetProgress(fraction);
}

bool IsTutorialLevel(const ZuStr& level) { return level == "tutorial" || level == "tutorialrmx"; }

/// The pause screens, by what is running.
const char* PauseScreenName() {
  // The tutorial is tested first and wins over the play mode. A play mode that is neither Local
  // nor Solo counts as a network game, whatever the kind: a local game that is not of kind Game
  // gets "MetPauseMultiRemixScreen", a network one "MetPauseNetGameScreen".
  const MetSharedState* state = MetSharedState::Get();
  const int playMode = TheApp().GetPlayMode();
  const int kind = TheApp().GetGameKind();
  if (state && state->menuMode == MetMenuMode::Tutorial) return "MetPauseGameScreen";
  if (playMode == static_cast<int>(PlayMode::Local)) {
    return kind == static_cast<int>(GameKind::Game) ? "MetPauseGameScreen" : "MetPauseMultiRemixScreen";
  }
  if (playMode != static_cast<int>(PlayMode::Solo)) return "MetPauseNetGameScreen";
  return kind == static_cast<int>(GameKind::Game) ? "MetPauseSoloGameScreen" : "MetPauseSoloRemixScreen";
}

// Stores the parameters back with loadinggame cleared and the rest kept. ChooseReturnScreen reads
// that flag to decide between the remix end screen and a launch screen.
void SetParamsNotLoading(const GameParams& params) {
  GameParams copy = params;
  copy.loadinggame = 0;
  Manager()->SetGameParams(copy);
}

void RefreshNetEndRemix() {
  if (MetServices().refreshNetEndRemix) MetServices().refreshNetEndRemix();
}

/// Empties the shared next-screen name, then refreshes the network remix end screen.
void ClearNextAndRefreshNetEndRemix() {
  // This is the name held in the shared state, not the renderer's own nextScreen pointer.
  if (MetSharedState* state = MetSharedState::Get()) state->nextScreen = "";
  RefreshNetEndRemix();
}

}  // namespace

MetRenderer* MetRenderer::Get() { return gRenderer; }

void MetRenderer::ResetFirstReturn() { gFirstReturn = true; }

MetRenderer::MetRenderer() {
  // Published before anything else, so that code called from the rest of the constructor can
  // already reach the renderer through Get().
  gRenderer = this;
  MetInitTextTable();
  if (MetServices().startAvatarAssets) MetServices().startAvatarAssets();
  MetSharedState::Create();
  GlobalSettings::Create();
  repeat = std::make_unique<MetMenuRepeat>();
  inputMap = std::make_unique<MetMenuInputMap>();
  SharedRand.Seed(GetTimeMs());
  MetSessionTable::FillStages();
  MetSessionTable::FillArenas();
  MetSharedState::ClearPersonaList();
  MetSharedState::ClearPersonas();
  // The loaders must exist before they are queued, because QueueGlobalPacks passes over null ones.
  CreateGlobalPacks();
  bootPending = 1;
  QueueGlobalPacks();
  // Both displays are read once here; a later change of the script values does not reach this
  // renderer.
  showTimers = ScriptEvalBool(ExprId::ShowTimers);
  showStats = ScriptEvalBool(ExprId::ShowStats);
  SetClearColour(kBlack);
  SetPlayWinSequence(0);
  // The game manager draws no frame, and so waits for no vertical blank, until the menus are on.
  if (GameManager* manager = Manager()) manager->SetMenusActive(true);
}

MetRenderer::~MetRenderer() {
  // Suspended first: that resets the repeat, which must still exist.
  MetRenderer::SuspendMenus();
  repeat.reset();
  inputMap.reset();
  fader.reset();
  gRenderer = nullptr;
  MetSharedState::Destroy();
  GlobalSettings::Destroy();
  MetScreenRegistry::Destroy();
  // The packs are emptied and their loaders go after the screens, which may still touch the objects that the
  // packs keep for their files (a list puts its highlight back) while they are destroyed.
  ClearGlobalPacks();
  ClearArenaPack();
  Packs& packs = ThePacks();
  packs.metagame.reset();
  packs.fonts.reset();
  packs.sharedTex.reset();
  packs.arena.reset();
  if (MetServices().destroyAvatarAssets) MetServices().destroyAvatarAssets();
}

// The menu packs.

void MetRenderer::CreateGlobalPacks() {
  Packs& packs = ThePacks();
  const int zone = ZoneFind(kPackZone);
  packs.metagame = std::make_unique<RndAsyncLoader>("MetaGame/", "metagame.rnd", zone);
  packs.fonts = std::make_unique<RndAsyncLoader>("metagame/fonts/", "fonts.rnd", zone);
  packs.sharedTex = std::make_unique<RndAsyncLoader>("metagame/shared/", "shared_tex.rnd", zone);
}

void MetRenderer::QueueGlobalPacks() {
  for (RndAsyncLoader* loader : ThePacks().Global()) {
    float fraction = 0;
    // A pack that is already in is not queued again, so this can be called more than once.
    if (loader && !loader->GetProgress(fraction)) loader->Queue();
  }
}

// Empties the packs but keeps their loaders, which the destructor frees separately.
void MetRenderer::ClearGlobalPacks() {
  for (RndAsyncLoader* loader : ThePacks().Global())
    if (loader) loader->Clear();
}

bool MetRenderer::GlobalPacksProgress(float& fraction) {
  bool all = true;
  float sum = 0;
  for (RndAsyncLoader* loader : ThePacks().Global()) {
    float one = 0;
    // Loaded stands to the left of the && so that the later packs are still polled, and stopped if
    // failed, after one is found unfinished. Fractions of 1, 0.5 and 0 give 1.5 / 3 = 0.5 and a
    // false result.
    all = Loaded(loader, one) && all;
    sum += one;
  }
  fraction = sum / 3;
  return all;
}

void MetRenderer::CreateArenaPack() {
  ThePacks().arena = std::make_unique<RndAsyncLoader>("MetaGame/Arena/", "meta_arena.rnd", ZoneFind(kPackZone));
  // The main screens are created without waiting for the arena pack, which is only queued after
  // them; its progress is asked for through ArenaPackProgress.
  MetScreenRegistry::CreateMainScreens(this);
  QueueArenaPack();
}

void MetRenderer::QueueArenaPack() {
  float fraction = 0;
  if (RndAsyncLoader* loader = ThePacks().arena.get(); loader && !loader->GetProgress(fraction)) loader->Queue();
}

void MetRenderer::ClearArenaPack() {
  if (RndAsyncLoader* loader = ThePacks().arena.get()) loader->Clear();
}

bool MetRenderer::ArenaPackProgress(float& fraction) { return Loaded(ThePacks().arena.get(), fraction); }

// Starting and stopping.

void MetRenderer::StartMenus() {
  repeat->Reset();
  running = 1;
  // The clock starts at 1 and not at 0 because LeaveAllScreens copies it into leaveTime, where 0
  // means that no error screen is due.
  clock = 1.0f;
  // Taken afresh, so the time spent in a game is not added to the clock by the first ClockStep.
  lastTime = MetSystemTimeNs();
  ScriptEvalInt(ExprId::ScreenConfig3);
}

void MetRenderer::SuspendMenus() {
  // PollScreens and BusyUpdate test this after each screen they call: a screen that suspends the
  // menus empties the list they are walking.
  running = 0;
  if (repeat) repeat->Reset();
  // The list only borrows its screens: they are dropped here without a Leave and stay alive in the
  // registry.
  visible.clear();
  ClearScreensView();
  ClearBackgroundView();
  focus = nullptr;
  StopSound(kMenuMusic);
}

// The frame.

void MetRenderer::Update() {
  if (bootPending) BootStep();
  // Stands before the test of running, so a restart goes on even while the menus are suspended.
  if (restartPending) RestartStep();
  // The disc check waits for the boot to end, since the view it shows comes from the menu packs.
  if (!bootPending && !DiscStep()) return;
  if (!running) return;
  MetScreenRegistry::PollResources();
  ClockStep();
  // While the fade runs no screen is polled and no held button repeats. The flag is set only when
  // a fader exists, so the fader needs no test.
  if (fading) {
    fader->Update(clock);
  } else {
    if (!PollScreens()) return;
    // The screen returned to has entered and taken the focus, for itself or one of its own.
    if (returnAlert && !restartPending && nextScreen && !nextScreen->IsShowPending() && focus) ShowReturnAlert();
    if (inputEnabled) repeat->Update(focus);
    // Zero means that nothing is due. Leaving at clock 1200 brings the error screen once the clock
    // passes 1500; at 500 units a second that is 0.6 seconds later.
    if (leaveTime != 0.0f && clock > leaveTime + kNetErrorDelay) {
      leaveTime = 0.0f;
      // The error screen only opens the dialogue box that says what happened; it is not shown itself.
      if (MetScreen* error = MetScreen::FindScreen(kNetErrorScreen)) error->Enter();
    }
  }
  UpdateScene();
}

void MetRenderer::BootStep() {
  float fraction = 0;
  if (!GlobalPacksProgress(fraction)) return;
  bootPending = 0;
  // The views are looked up before the first screens are created, because AttachView silently
  // ignores a view while screensView is null.
  topView = FindMenuView(kTopView);
  bgView = FindMenuView(kBackgroundView);
  screensView = FindMenuView(kScreensView);
  // The result is not kept: the call is there for the console message if the view is missing, and
  // DiscStep looks the view up by name itself.
  FindMenuView(kDiscProblemView);
  MetScreenRegistry::CreateBootScreens(this);
  fader = std::make_unique<MetFader>(this);
  StartMenus();
  CreateArenaPack();
  MetScreen* first = MetScreen::FindScreen(kStartupScreen);
  if (!first) first = MetScreen::FindScreen(kLogoScreen);
  ShowAndFocus(first);
  SetClearColour(kBlack);
}

void MetRenderer::RestartStep() {
  // Tried again on each Update until the sound bank is in. Until then the synth is not reset and
  // neither the music nor the next screen starts.
  if (SoundIsBankLoading()) {
    AsyncService();
    return;
  }
  // The reset comes before PlaySound, so that it does not act on the music that has just been
  // started.
  if (Synth* synth = TheApp().GetSynth()) synth->Reset();
  // Cleared before ShowNextScreen, which may call LeaveAllScreens, and that does nothing while a
  // restart is pending.
  restartPending = 0;
  PlaySound(kMenuMusic);
  SetClearColour(kMenuBlue);
  if (!fading) ShowNextScreen();
}

bool MetRenderer::DiscStep() {
  Rnd::View* problem = Rnd::View::Find(kDiscProblemView);
  const bool readable = AsyncDiscOk();
  // Set on each call, so the view disappears by itself once the disc can be read again. Draw does
  // not depend on this check.
  if (problem) problem->SetShowing(!readable);
  return readable;
}

void MetRenderer::ClockStep() {
  const int64_t now = MetSystemTimeNs();
  const int64_t elapsedMs = MetElapsedMs(lastTime, now);
  lastTime = now;
  // The clock counts units, not milliseconds: at the rate of 500, a frame of 20 ms adds 500 * 20 /
  // 1000 = 10. BusyUpdate steps the same clock, and moving lastTime keeps the two from counting a
  // stretch of time twice.
  clock += clockRate * static_cast<float>(elapsedMs) / kMsPerSecond;
}

bool MetRenderer::PollScreens() {
  // An index loop: a poll may add to the list or take from it.
  for (size_t i = 0; i < visible.size(); ++i) {
    visible[i]->Poll(clock);
    if (!running) return false;
    // The round ends after a change, and the screens left over wait for the next frame. If the
    // first of A, B and C removes itself, B moves to index 0 and going on at index 1 would skip
    // it. A change made before the loop, as by ShowAndFocus, also ends the round after one screen.
    if (listChanged) {
      listChanged = 0;
      break;
    }
  }
  return running != 0;
}

void MetRenderer::UpdateScene() {
  if (!topView) return;
  topView->SetFrame(clock);
  topView->UpdateWorldXfm(nullptr, false);
}

void MetRenderer::Draw() {
  if (!running) return;
  if (MetServices().updateBurnedNameTextures) MetServices().updateBurnedNameTextures();
  if (topView) topView->Draw();
  // Runs after the scene, so what a screen draws here lands on top of it.
  for (size_t i = 0; i < visible.size(); ++i) visible[i]->PostDraw();
  if (Ps::Device().IsOpen()) {
    if (showTimers) Ps::Device().PrintTimers(kTimersFullScaleMs);
    if (showStats) Ps::Device().PrintFrameStats();
  }
}

// A reduced frame: the screens only animate, without Poll, and there is no boot, restart, disc,
// fade or input step.
void MetRenderer::BusyUpdate() {
  if (!running) return;
  ClockStep();
  for (size_t i = 0; i < visible.size(); ++i) {
    visible[i]->AnimateStep(clock);
    if (!running) return;
    if (listChanged) {
      listChanged = 0;
      break;
    }
  }
  UpdateScene();
}

void MetRenderer::BusyDraw() {
  // Unlike Draw, this neither refreshes the burned name textures nor calls the screens' PostDraw.
  if (!running) return;
  if (topView) topView->Draw();
  if (Ps::Device().IsOpen()) {
    if (showTimers) Ps::Device().PrintTimers(kTimersFullScaleMs);
    if (showStats) Ps::Device().PrintFrameStats();
  }
}

// The visible list and the scene.

bool MetRenderer::IsVisible(const MetScreen* screen) const {
  return std::ranges::find(visible, screen) != visible.end();
}

void MetRenderer::AddScreen(MetScreen* screen) {
  // A screen is in the list at most once, and null never enters it.
  if (!screen || IsVisible(screen)) return;
  visible.push_back(screen);
  listChanged = 1;
}

void MetRenderer::RemoveScreen(MetScreen* screen) {
  const auto found = std::ranges::find(visible, screen);
  // The pointer is used only after it was found in the list, so null or a screen that is not shown
  // does nothing. The focus is left alone: a removed screen keeps getting input until the focus is
  // moved.
  if (found == visible.end()) return;
  if (screen->GetView()) DetachView(screen->GetView());
  visible.erase(found);
  listChanged = 1;
}

void MetRenderer::SetFocusScreen(MetScreen* screen) {
  focus = screen;
  // Without this, a direction still held from the last screen would go on repeating in the new
  // one.
  repeat->Reset();
}

void MetRenderer::ShowAndFocus(MetScreen* screen) {
  if (!screen) return;
  focus = screen;
  repeat->Reset();
  inputEnabled = 1;
  AddScreen(screen);
  // The answer is not waited for: the pending flags set below let the screen's own poll finish the
  // job when it is ready.
  screen->IsReady();
  screen->SetShowPending(1);
  screen->SetFocusPending(1);
}

void MetRenderer::AttachView(Rnd::View* view) {
  if (!view || !screensView) return;
  // Each of the three lists is tested by itself, so attaching twice adds nothing and a view that
  // is in only some of them is completed.
  if (!screensView->Draws().Contains(view)) screensView->AddDraw(view);
  if (!screensView->TransList().Contains(view)) screensView->AddTrans(view);
  if (!screensView->Anims().Contains(view)) screensView->AddAnim(view);
}

void MetRenderer::RaiseView(Rnd::View* view) {
  if (!view || !screensView) return;
  if (screensView->Draws().Contains(view)) {
    // Taking the view out and adding it again moves it to the end of the draw list, which is drawn
    // last. Its places in the transform and animation lists stay as they are.
    screensView->RemoveDraw(view);
    screensView->AddDraw(view);
  } else {
    AttachView(view);
  }
}

void MetRenderer::DetachView(Rnd::View* view) {
  if (!view || !screensView) return;
  screensView->RemoveTrans(view);
  screensView->RemoveDraw(view);
  screensView->RemoveAnim(view);
}

void MetRenderer::AttachBackgroundView(Rnd::View* view) {
  if (!view || !bgView) return;
  if (!bgView->Draws().Contains(view)) bgView->AddDraw(view);
  if (!bgView->TransList().Contains(view)) bgView->AddTrans(view);
  if (!bgView->Anims().Contains(view)) bgView->AddAnim(view);
}

namespace {

void ClearView(Rnd::View* view) {
  if (!view) return;
  view->ClearAnims();
  view->ClearDraws();
  view->ClearTrans();
}

}  // namespace

void MetRenderer::ClearScreensView() { ClearView(screensView); }

void MetRenderer::ClearBackgroundView() { ClearView(bgView); }

void MetRenderer::SetArenaView(bool on) {
  if (on) return;
  AttachBackgroundView(Rnd::View::Find(kArenaView));
}

void MetRenderer::LeaveAllScreens() {
  // The event is not lost: its bit stays in netEvents, and ShowNextScreen calls this again once
  // the restart is over.
  if (restartPending) return;
  screenEntered = 1;
  // A copy: a screen's Leave may take screens out of the list and put others in.
  const std::vector<MetScreen*> leaving = visible;
  for (MetScreen* screen : leaving) {
    // Set before Leave, so that the screen can tell a forced exit from an ordinary one while it
    // leaves.
    screen->SetForcedLeave(1);
    screen->Leave();
  }
  if (auto* rect = Rnd::Manager::Find<Rnd::Mesh>(MetFader::kRectName)) rect->SetShowing(false);
  // Starts the wait for the network error screen; a second call starts it over.
  leaveTime = clock;
}

// Messages.

void MetRenderer::OnMsg(Message& message) {
  switch (message.TypeId()) {
    case RawControllerMsg::kTypeId:
      // Input is dropped while the menus do not run. The other messages are handled in either
      // state.
      if (running) OnRawController(*message.As<RawControllerMsg>());
      break;
    case MetStartPauseMsg::kTypeId:
      ShowPauseScreen();
      break;
    case KillGameConnectionMsg::kTypeId:
      OnKillGameConnection();
      break;
    case LobbyConnectionLostMsg::kTypeId:
      OnLobbyConnectionLost(message);
      break;
    case IsRecordingMsg::kTypeId:
      SetReturnToTitle(message.As<IsRecordingMsg>()->recording);
      break;
    case MetVornEndedMsg::kTypeId:
      ReturnFromGame(*message.As<MetVornEndedMsg>());
      break;
    case MetGameAbortedMsg::kTypeId:
      OnGameAborted();
      break;
    case MetNetBootedMsg::kTypeId:
      OnNetBooted();
      break;
    case MetIncompatibleGameMsg::kTypeId:
      OnIncompatibleGame();
      break;
    default:
      // While a network event is pending the focus screen hears nothing of these messages, until
      // ClearNetEvents.
      if (!HasNetEvent()) ForwardToFocus(message);
      break;
  }
}

void MetRenderer::OnRawController(const RawControllerMsg& message) {
  const ControllerEvent& event = message.event;
  // The limit is inclusive: with maxPad at 4, port 4 still passes and port 5 does not.
  if (event.port > maxPad) return;
  MetMenuEvent menuEvent;
  if (!inputMap->Translate(event, menuEvent)) return;
  // The repeat is told even when input is disabled and also gets the releases, so it knows when a
  // button is let go. The focus screen is never sent a Release from here.
  if (event.device == InputDevice::Joy && Repeats(menuEvent.type)) repeat->Press(menuEvent, event.button, event.port);
  if (focus && inputEnabled && menuEvent.type != MetMenuEventType::Release) focus->HandleInput(menuEvent);
}

void MetRenderer::ForwardToFocus(Message& message) {
  if (focus) focus->Receive(message);
}

void MetRenderer::OnNetEvent(int bit) {
  // Events add up: a killed connection followed by an aborted game leaves 1 | 4 = 5. When
  // screenEntered is 0 only the bit is recorded and the screens stay.
  netEvents |= bit;
  if (screenEntered) LeaveAllScreens();
}

void MetRenderer::OnKillGameConnection() { OnNetEvent(kKillGameConnection); }

void MetRenderer::OnLobbyConnectionLost(Message& message) {
  OnNetEvent(kLobbyConnectionLost);
  // Sent on directly, because the bit just set would make the default case of OnMsg hold it back.
  ForwardToFocus(message);
}

void MetRenderer::OnGameAborted() { OnNetEvent(kGameAborted); }

void MetRenderer::OnNetBooted() { OnNetEvent(kNetBooted); }

void MetRenderer::OnIncompatibleGame() { OnNetEvent(kIncompatibleGame); }

void MetRenderer::SendUnlockStages() {
  if (!focus) return;
  MetUnlockStagesMsg message;
  focus->Receive(message);
}

bool MetRenderer::IsAtLogoScreen() const {
  // The title screen is the only screen registered under this name.
  return focus && focus == MetScreen::FindScreen(kTitleScreen);
}

// Game transitions.

void MetRenderer::ShowPauseScreen() {
  // Starting the menus resets the clock and the repeat, so it comes before the pause screen is
  // shown.
  StartMenus();
  ShowAndFocus(MetScreen::FindScreen(PauseScreenName()));
}

void MetRenderer::ReturnFromGame(const MetVornEndedMsg& message) {
  const GameParams params = *Manager()->GetGameParams();
  const int result = static_cast<int>(message.result);
  returnAlert = 0;
  SetPlayWinSequence(0);
  // In jukebox mode a result of 0 skips the return screen, the fade and the restart: the remix
  // manager joins the visible list without the focus, and the current song is loaded at once.
  if (params.jukeboxmode == 1 && result == 0) {
    SetClearColour(kBlack);
    StartMenus();
    if (MetScreen* manager = MetScreen::FindScreen("MetRemixManager")) AddScreen(manager);
    if (MetServices().remixLoadCurrentSong) MetServices().remixLoadCurrentSong();
    return;
  }
  SetClearColour(kMenuBlue);
  nextScreen = nullptr;
  restartPending = 1;
  // Set before ChooseReturnScreen, which reads it so as not to count an unplayable tutorial as
  // done.
  returnAlert = message.unplayable ? 1 : 0;
  nextScreen = ChooseReturnScreen(result);
  // With no screen to return to, there is nothing for the box to open over.
  if (!nextScreen) returnAlert = 0;
  // Menus still booting have no fader yet: they show the next screen without a fade.
  fading = fader != nullptr;
  StartMenus();
  // The fade is given the current clock, so it must follow StartMenus, which sets the clock back
  // to 1.
  if (fader) fader->FadeIn(this, 0, kReturnFade, clock);
  SetArenaView(false);
}

MetScreen* MetRenderer::ChooseReturnScreen(int result) {
  const GameParams& params = *Manager()->GetGameParams();
  const GameStats* stats = Manager()->GetGameStats();
  const bool edited = stats && stats->IsEdited();
  const bool netgame = params.netgame == 1;
  const bool remix = params.kind == static_cast<int>(GameKind::Jam);
  auto hostOrClient = [] {
    return MetScreen::FindScreen(Manager()->IsNetHost() ? "MetNetLaunchHostScreen" : "MetNetLaunchClientScreen");
  };
  MetSharedState* state = MetSharedState::Get();

  // Tested first, so a lost connection uses up neither returnToTitle nor the first return.
  // ShowAndFocus ignores the null.
  if (result == static_cast<int>(MetVornEndedMsg::Result::ConnectionLost)) return nullptr;
  if (returnToTitle || gFirstReturn) {
    returnToTitle = 0;
    gFirstReturn = false;
    return MetScreen::FindScreen(kTitleScreen);
  }
  if (IsTutorialLevel(params.level)) {
    // A tutorial whose level could not be played has not been done.
    if (GlobalSettings* settings = GlobalSettings::Get(); settings && !settings->tutorialComplete && !returnAlert) {
      settings->tutorialComplete = true;
      if (state && state->autosave) state->settingsChanged = 1;
    }
    return MetScreen::FindScreen("MetMainScreen");
  }
  if (remix) {
    if (params.jukeboxmode != 0) {
      SetParamsNotLoading(params);
      if (MetServices().remixLeaveJukebox) MetServices().remixLeaveJukebox();
      // The jukebox's own screen is not among the registered ones: the main menu stands in for it.
      if (MetScreen* jukebox = MetScreen::FindScreen("MetJukeboxTopButtonsScreen")) return jukebox;
      return MetScreen::FindScreen("MetMainScreen");
    }
    if (netgame) {
      // An edited or loaded remix ends on the remix end screen; an untouched one goes straight
      // back to the launch screen of the host or the client.
      if (edited || params.loadinggame == 1) {
        ClearNextAndRefreshNetEndRemix();
        return MetScreen::FindEndScreen(this, "MetNetEndRemixScreen");
      }
      return hostOrClient();
    }
    // Only with autosave on does an edited remix get a result screen; otherwise the player returns
    // to the remix types.
    if (state && state->autosave && edited) return ChooseResultScreen();
    MetScreen* type = MetScreen::FindScreen("MetRemixTypeScreen");
    SetParamsNotLoading(params);
    return type;
  }
  if (result == static_cast<int>(MetVornEndedMsg::Result::Normal)) return ChooseResultScreen();
  if (!netgame) {
    SetParamsNotLoading(params);
    return MetScreen::FindScreen("MetSoloStagesScreen");
  }
  // Reached by a network game that did not end normally. A client whose loadinggame is 1 goes to
  // the remix end screen, while the host with the same flag goes to its launch screen.
  if (params.loadinggame == 1 && !Manager()->IsNetHost()) {
    RefreshNetEndRemix();
    return MetScreen::FindEndScreen(this, "MetNetEndRemixScreen");
  }
  return hostOrClient();
}

void MetRenderer::ShowReturnAlert() {
  // Cleared first, so the box opens once and not on every frame.
  returnAlert = 0;
  const GameParams& params = *Manager()->GetGameParams();
  // The script is asked only for levels in the session table. For others, or when it gives an
  // empty name, the raw level name is shown.
  ZuStr name = MetSessionTable::Contains(params.level) ? ScriptEvalString(ExprId::LevelName, params.level) : ZuStr();
  if (name.Empty()) name = params.level;
  // The text names the level where it says "%s".
  std::string text = kLevelUnplayable;
  // The name is put in by replacement and not by a format call, so a percent sign in it stays
  // plain text. A level "abc" gives: The level "abc" cannot be played.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name.c_str());
  MetMsgScreen::Alert("level_unplayable", MetGetText(MetText::kError), ZuStr(text.c_str()), focus);
}

// Kind is tested first, then network, then solo. Where several end screens are looked up, only the
// returned one becomes the next screen: a solo game also looks up "MetSoloStatsScreen" but returns
// the finish or the lose screen.
MetScreen* MetRenderer::ChooseResultScreen() {
  const GameParams& params = *Manager()->GetGameParams();
  const int playMode = Manager()->GetPlayMode();
  const GameStats* stats = Manager()->GetGameStats();
  const bool solo = playMode == static_cast<int>(PlayMode::Solo);
  if (params.kind == static_cast<int>(GameKind::Jam)) {
    MetScreen::FindEndScreen(this, "MetSaveRemixScreen");
    if (params.netgame != 0) {
      ClearNextAndRefreshNetEndRemix();
      return MetScreen::FindEndScreen(this, "MetNetEndRemixScreen");
    }
    if (solo) return MetScreen::FindEndScreen(this, "MetSoloEndRemixScreen");
    MetScreen::FindEndScreen(this, "MetMultiEndRemixScreen");
    return MetScreen::FindEndScreen(this, "MetMultiSaveRemixScreen");
  }
  if (params.netgame != 0) {
    MetScreen::FindEndScreen(this, "MetMultiStatsScreen");
    return MetScreen::FindEndScreen(this, "MetNetEndScreen");
  }
  if (!solo) {
    MetScreen::FindEndScreen(this, "MetMultiStatsScreen");
    return MetScreen::FindEndScreen(this, "MetMultiEndScreen");
  }
  MetScreen::FindEndScreen(this, "MetSoloStatsScreen");
  // A game won with help finishes no stage.
  const bool finished = stats && stats->IsWon() && !stats->IsAssisted();
  return MetScreen::FindEndScreen(this, finished ? "MetStageFinishScreen" : "MetSoloLoseScreen");
}

void MetRenderer::ShowNextScreen() {
  // A network event that came in during the fade or the restart takes precedence over the chosen
  // screen, which is then not shown.
  if (HasNetEvent()) {
    LeaveAllScreens();
  } else {
    ShowAndFocus(nextScreen);
  }
}

void MetRenderer::OnFadeInDone() {
  fading = 0;
  // RestartStep still has work to do and shows the screen itself, since it now finds fading at 0.
  if (restartPending) return;
  ShowNextScreen();
}

/*
 * Takes a game from the menus to its end and back. Queued messages reach OnMsg at the start of
 * Update; their handlers create the world, build it once its load is done and schedule the start
 * of play, which comes back through StartGame. A local game does this in one handler, while a
 * network game spreads it over several packets and keeps its progress in mState. When a game ends,
 * its world is deleted and input goes back to the menus. Playback uses the same path: Load
 * rebuilds the world from the mode and parameters in a recording's header.
 */
#include "vorn/game/GameManagerImpl.h"

#include <numeric>

#include "host/modules/synth/Midi.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/Random.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/core/time/Clock.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/WorldCommands.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/game/players/InputMap.h"
#include "vorn/game/players/InputPoller.h"
#include "vorn/game/players/Player.h"
#include "vorn/game/stats/GameRecorder.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/Packets.h"
#include "vorn/net/lobby/InternetConnectionManager.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr const char* kPlayerColours[] = {"green", "purple", "yellow", "red"};
constexpr int kMaxSeed = 2147483647;

const Sch::CommandRegistrar<DoGameSystemPlayCmd> gPlayCmd;

void PostStart(Sch::Time delay) {
  Sch::CmdID id;
  // Posted by delay and as recordable, so that it is written down while the scheduler records.
  // During playback the scheduler drops this post, and the copy read from the recording starts the
  // game instead.
  TheApp().GetTimer()->PostInWithId(MakeRef<DoGameSystemPlayCmd>(), delay, id, true);
}

const char* CommunityName(int mode) {
  switch (static_cast<PlayMode>(mode)) {
    case PlayMode::None:
      return "none";
    case PlayMode::Solo:
      return "solo";
    case PlayMode::Local:
      return "local";
    case PlayMode::Net:
      return "net";
  }
  return "";
}

const char* RulesetName(int kind) {
  switch (static_cast<GameKind>(kind)) {
    case GameKind::None:
      return "none";
    case GameKind::Game:
      return "game";
    case GameKind::Jam:
      return "jam";
  }
  return "";
}

/// A level the game can play: one of the menus' levels, or a tutorial that the scripts know.
bool IsPlayableLevel(const ZuStr& level) {
  if (MetSessionTable::Contains(level)) return true;
  return level.Find("tutorial") >= 0 && ScriptEvalBool(ExprId::LevelKnown, level);
}

bool IsKnownArena(const ZuStr& arena) {
  MetSessionTable::FillArenas();
  for (const auto* list : {&MetSessionTable::Current()}) {
    for (const MetSessionEntry& entry : *list)
      if (entry.name == arena) return true;
  }
  return false;
}

}  // namespace

void DoGameSystemPlayCmd::Execute() {
  if (GameManager* manager = TheApp().GetGameManager()) manager->StartGame();
}

void DoGameSystemPlayCmd::Print(std::ostream& out) const { out << "{DoGameSystemPlayCmd}"; }

std::unique_ptr<GameManager> GameManagerImpl::Create() { return std::make_unique<GameManagerImpl>(); }

GameManagerImpl::GameManagerImpl() {
  mQueue.AddSink(this);
  mInputPoller = std::make_unique<InputPollerDZ2>(*this);
}

GameManagerImpl::~GameManagerImpl() {
  mRecorder.reset();
  mPlayback.reset();
  // A world that is still running at exit goes before the menus and the poller that it talks to.
  if (mWorld) {
    TheApp().GetScheduler()->Clear();
    mInputPoller->ClearTarget(mWorld.get());
    mWorld.reset();
  }
  mMetaGameWorld.reset();
  mInputPoller.reset();
  MemcardFrontEnd::Destroy();
}

void GameManagerImpl::PostMsg(const Message& message) { mQueue.OnMsg(const_cast<Message&>(message)); }

void GameManagerImpl::SendToMenus(Message& message) {
  // Without a menu world or its renderer the message is dropped, so callers need not check for
  // either.
  if (mMetaGameWorld && mMetaGameWorld->GetRenderer()) mMetaGameWorld->GetRenderer()->Receive(message);
}

void GameManagerImpl::SetClientStatus(NetManager::ClientStatus status) {
  if (mNetManager) mNetManager->SetClientStatus(status);
}

// The frame

void GameManagerImpl::Update() {
  // Handlers may create or delete the world here, so the flush comes before anything in this frame
  // takes a pointer to it; the renderer list below is built afterwards.
  mQueue.Flush();
  if (InternetConnectionManager* internet = InternetConnectionManager::Instance()) internet->Poll();
  if (mWorld) mWorld->Update();
  if (mNetManager) {
    mNetManager->Update();
    // The exit is carried out only here, after the manager's own update has returned, so that it
    // is not destroyed while one of its calls is still running.
    if (mNetExitRequested) {
      mNetManager.reset();
      mNetExitRequested = false;
      mState = NetState::None;
      mNetRole = NetRole::None;
      SendToMenus(MetNetLobbyDisconnectMsg());
    }
  }
  // Finishes what EndWorldByConnection began, once the start packet it posted has moved the state
  // to Playing. The world is asked to end with result 0, and mKillPending sends OnEndNetGame down
  // its lost connection branch.
  if (mStartForced && mState == NetState::Playing) {
    mKillPending = true;
    mStartForced = false;
    mLastResult = 0;
    if (mWorld) {
      mWorld->SetResult(0);
      mWorld->RequestGameOver();
    }
  }
  std::vector<RendererBase*> renderers;
  if (mWorld && mWorld->GetRenderer()) renderers.push_back(mWorld->GetRenderer());
  if (mMetaGameWorld && mMetaGameWorld->GetRenderer()) renderers.push_back(mMetaGameWorld->GetRenderer());
  for (RendererBase* renderer : renderers) {
    renderer->FlushMessages();
    renderer->Update();
  }
  if (mMemcardActive) MemcardFrontEnd::Get().Update();
  if (!mMenusOff) {
    Ps& device = Ps::Device();
    device.SwapBuffers();
    device.BeginFrame();
    for (RendererBase* renderer : renderers) renderer->Draw();
    device.CloseTags();
    device.EndFrame(false);
  }
}

void GameManagerImpl::DrawMenus() {
  if (!mMetaGameWorld || mWorld || mMenusOff || !mMetaGameWorld->GetRenderer()) return;
  RendererBase* menus = mMetaGameWorld->GetRenderer();
  menus->BusyUpdate();
  Ps& device = Ps::Device();
  device.SwapBuffers();
  device.BeginFrame();
  menus->BusyDraw();
  device.CloseTags();
  device.EndFrame(false);
}

void GameManagerImpl::TimedUpdate() {
  mInputPoller->Poll();
  // Only the call matters, not its result: it adds the cycles since the last reading to the total,
  // and a gap longer than one wrap of the 32-bit counter would be lost.
  GetTimeMs();
  if (mInputPoller->AnyButtonPressed() && mPlayback && mWorld) mWorld->RequestGameOver();
}

void GameManagerImpl::StartGame() {
  if (mWorld) mWorld->Start();
}

// Personas, modes and parameters

void GameManagerImpl::AddPersona(const MetPersonaData& persona) {
  mPersonas.push_back(std::make_unique<MetPersonaData>(persona));
}

void GameManagerImpl::CreateMetaGameWorld() {
  mMetaGameWorld = std::make_unique<MetaGameWorld>();
  mInputPoller->SetTarget(mMetaGameWorld.get());
  mMemcardActive = true;
  mInputPoller->SetMultitapWatch(true);
}

void GameManagerImpl::SetPlayMode(int mode) {
  mPlayMode = mode;
  mGameParams.netgame = mode == static_cast<int>(PlayMode::Net);
  ++mChangeCount;
  ScriptExec(ExprId::SetCommunity, CommunityName(mode));
}

void GameManagerImpl::SetGameParams(const GameParams& params) {
  mGameParams = params;
  // The fields are already copied; the setters are called to tell the scripts. Each also raises
  // the change count, so one call here adds three: compare the count for a difference, not for a
  // step of one.
  SetGameKind(params.kind);
  SetDifficulty(params.difficulty);
  ++mChangeCount;
  if (IsNetHost() && mNetManager) mNetManager->SetGameParams(mGameParams);
}

void GameManagerImpl::SetDifficulty(int difficulty) {
  mGameParams.difficulty = difficulty;
  ScriptExec(ExprId::SetGemDifficulty, difficulty);
  ++mChangeCount;
}

void GameManagerImpl::SetGameKind(int kind) {
  mGameParams.kind = kind;
  ScriptExec(ExprId::SetRuleset, RulesetName(kind));
  ++mChangeCount;
}

void GameManagerImpl::QuitApplication() {
  TheApp().GetSynth()->Reset();
  TheApp().StopMainLoop();
}

// Worlds

bool GameManagerImpl::CreateWorld() {
  // Names may come from another console or a recording: only levels and arenas that the game has are used.
  if (!IsPlayableLevel(mGameParams.level)) {
    AlertF("There is no level %s.", mGameParams.level.c_str());
    return false;
  }
  if (!mGameParams.arena.Empty() && !IsKnownArena(mGameParams.arena)) {
    AlertF("There is no arena %s.", mGameParams.arena.c_str());
    return false;
  }
  // Drawn afresh for each new world, so code that needs a given seed has to set it after this
  // call, as Load and OnAllPlayersInfo do.
  mGameParams.powerupseed = SharedRand.Range(0, kMaxSeed);
  mUnplayable = false;
  // The old world goes only after the checks above, so a refused level or arena leaves it
  // standing.
  DeleteWorld();
  mWorld = std::make_unique<GrooveWorld>(TheApp(), &mGameStats);
  if (mNetManager) mWorld->SetNetLinks(mNetManager->GameOutput(), mNetManager->GameInput());
  ScriptExec(ExprId::SetCurrentLevel, mGameParams.level);
  if (!mGameParams.arena.Empty()) ScriptExec(ExprId::MakeArenaCurrent, mGameParams.arena);
  ScriptExec(ExprId::SetRemixPlayback, mGameParams.loadinggame ? "1" : "0");
  // This only begins the load; BuildWorld polls it to the end. The MidiFile script gets no level
  // argument, so it is asked after the current level has been set.
  mWorld->StartLoading(ScriptEvalString(ExprId::MidiFile));
  return true;
}

bool GameManagerImpl::BuildWorld() {
  mLastResult = 1;
  if (!mWorld) return false;
  while (!mWorld->PollLoad(true)) {
  }
  if (!mWorld->HasLevel()) {
    mUnplayable = true;
    DeleteWorld();
    return false;
  }
  AddPlayers();
  mWorld->Build();
  mInputPoller->SetTarget(mWorld.get());
  return true;
}

void GameManagerImpl::AddPlayers() {
  if (mPlayMode == static_cast<int>(PlayMode::Net) && mNetManager) {
    const ZuStr myName = mPersonas.empty() ? ZuStr() : mPersonas.front()->GetUsername();
    for (const NetPlayerEntry& entry : mNetManager->GetPlayers()) {
      if (entry.id < 0 || entry.id >= Player::kMaxPlayers) continue;
      if (entry.id == mNetManager->GetMyPlayerId()) {
        mWorld->AddLocalPlayer(entry.id, 0, entry.name, myName, entry.startTrack);
      } else {
        mWorld->AddNetPlayer(entry.id, entry.startTrack, entry.name, entry.appearance.GetUsername());
      }
    }
    return;
  }
  const int count = std::min(static_cast<int>(mPersonas.size()), Player::kMaxPlayers);
  std::vector<int> tracks(count);
  std::iota(tracks.begin(), tracks.end(), 0);
  // Shuffles the numbers from the end, so that no two players share a start track. With three
  // players, index 2 is swapped with one of 0 to 2, then index 1 with one of 0 to 1; Range must
  // leave out its upper bound for this. With no or one player the loop does not run.
  for (int i = count - 1; i >= 1; --i) std::swap(tracks[i], tracks[SharedRand.Range(0, i + 1)]);
  for (int i = 0; i < count; ++i) {
    mWorld->AddLocalPlayer(i, i, kPlayerColours[i], mPersonas[i]->GetUsername(), tracks[i]);
  }
}

void GameManagerImpl::DeleteWorld() {
  if (!mWorld) return;
  mWorld->EndLoading();
  // The whole queue goes, not only what concerns the world, so a command that has to survive must
  // be posted after this call. Queue and input target are cleared while the world still exists,
  // since both may refer to it.
  TheApp().GetScheduler()->Clear();
  mInputPoller->ClearTarget(mWorld.get());
  mWorld.reset();
}

void GameManagerImpl::DestroyWorld() {
  ScriptExec(ExprId::ResetCurrentLevel);
  // Whatever a game left pending goes too, also when its world was never built.
  TheApp().GetScheduler()->Clear();
  DeleteWorld();
  if (mNetManager) mNetManager->WorldDestroyed();
  mNetRole = NetRole::None;
  // The state ends at Lobby whatever it was before, so a caller that wants another must set it
  // afterwards. StartRecording and StartPlayback insist on None, which LeaveNetwork sets.
  mState = NetState::Lobby;
}

void GameManagerImpl::BackToMenus(int result) {
  if (mMetaGameWorld) mInputPoller->SetTarget(mMetaGameWorld.get());
  mInputPoller->SetMultitapWatch(true);
  mMemcardActive = true;
  // Any result but 0 counts as Normal. The unplayable flag is read and cleared in one step, so it
  // is reported once and does not carry over to a later game.
  SendToMenus(MetVornEndedMsg(result != 0 ? MetVornEndedMsg::Result::Normal : MetVornEndedMsg::Result::NoResult,
                              std::exchange(mUnplayable, false)));
}

// Messages

void GameManagerImpl::OnMsg(Message& message) {
  const bool handled = Dispatch(
      message, [&](const BeginGameLocalMsg&) { OnBeginGameLocal(); },
      [&](const EndGameMsg& end) {
        if (mPlayMode == static_cast<int>(PlayMode::Net)) {
          OnEndNetGame();
        } else {
          OnEndGame(end);
        }
      },
      [&](const PauseGameSystemMsg&) { OnPause(); }, [&](const UnpauseGameSystemMsg&) { OnUnpause(); },
      [&](const GameManagerDoPlaybackMsg&) { StartPlayback(ScriptEvalString(ExprId::ChooseRandomRecording), false); },
      [&](const GSConnectResultMsg& result) { OnConnectResult(result); },
      [&](const SPJoinAcceptPacket& packet) { OnJoinAccept(packet); },
      [&](const SPJoinDenyPacket& packet) { OnJoinDeny(packet); },
      [&](const SCLoadLevelPacket& packet) { OnLoadLevel(packet); },
      [&](const SCAllPlayersInfoPacket& packet) { OnAllPlayersInfo(packet); },
      [&](const SCStartPlayingPacket& packet) { OnStartPlaying(packet); },
      [&](const SCGameOverPacket& packet) { OnGameOverPacket(packet); },
      [&](const SCBootPacket& packet) { OnBoot(packet); },
      [&](const LSConnectResultMsg& result) {
        LSConnectResultMsg copy(result.result, result.detail);
        SendToMenus(copy);
        if (result.result != 0) mState = NetState::Lobby;
      },
      [&](const KillGameConnectionMsg& kill) { OnKillConnection(kill); },
      [&](LobbyConnectionLostMsg& lost) { OnLobbyLost(lost); },
      [&](const MetIncompatibleGameMsg&) {
        SendToMenus(MetIncompatibleGameMsg());
        DestroyWorld();
      });
  if (!handled) Fatal("DISPATCH_CHECK: Unhandled Message %s in %s", message.Name(), "AppGameManagerImpl");
}

void GameManagerImpl::OnBeginGameLocal() {
  // OnEndGame sets this flag for a restart, when the menus are still suspended from the game
  // before. Reading it also clears it, so the next ordinary start suspends them again.
  if (!std::exchange(mKeepMenusSuspended, false) && mMetaGameWorld) mMetaGameWorld->SuspendMenus();
  mInputPoller->SetMultitapWatch(false);
  mMemcardActive = false;
  SendToMenus(IsRecordingMsg(false));
  if (!CreateWorld() || !BuildWorld()) {
    BackToMenus(0);
    return;
  }
  mWorld->SetReplay(false);
  mInputPoller->SetPauseOnRemoval(mGameParams.jukeboxmode == 0);
  // The recorder has to be started before PostStart, so that the recordable start command can be
  // written down.
  if (mRecorder) mRecorder->Start(mPlayMode, mGameParams);
  // Building the world may have taken seconds. With the scheduler at 2 s and its timer at 7 s,
  // this puts the timer back to 2 s, so the start below is due at about 2 s and not at 7 s.
  TheApp().GetScheduler()->SetTime();
  PostStart(0);
}

void GameManagerImpl::OnEndGame(const EndGameMsg& message) {
  const int result = mWorld ? mWorld->GetResult() : 0;
  DeleteWorld();
  // Called after DeleteWorld, which empties the scheduler's queue and would take anything posted
  // earlier with it.
  if (mRecorder) mRecorder->PostEnd();
  if (mPlayback) {
    mPlayback.reset();
    SetPlayMode(0);
    TheApp().GetScheduler()->Clear();
  }
  if (message.restart) {
    // The new game begins from a queued message, not inside this handler. The return skips
    // BackToMenus, so the menus stay suspended and are not told of an end.
    mKeepMenusSuspended = true;
    PostMsg(BeginGameLocalMsg());
    return;
  }
  BackToMenus(result);
}

void GameManagerImpl::OnPause() {
  if (std::exchange(mPaused, true)) return;
  // Stopping the timer holds back scheduler time, and OnUnpause lets it go on from the same
  // reading. A network game's time keeps running, since the other players do not stop; only local
  // input, sound and force feedback pause.
  if (mPlayMode != static_cast<int>(PlayMode::Net)) TheApp().GetScheduler()->GetTimer().Stop();
  if (mMetaGameWorld) mInputPoller->SetTarget(mMetaGameWorld.get());
  mInputPoller->SetPaused(true);
  Synth& synth = *TheApp().GetSynth();
  synth.SendMidi(host::midi::Status(host::midi::kControlChange, kEffectsChannel), host::midi::kAllNotesOff, 0);
  synth.SetPaused(true);
  if (mWorld) mWorld->GetForceFeedback()->SetPaused(true);
  SendToMenus(MetStartPauseMsg());
}

void GameManagerImpl::OnUnpause() {
  if (!std::exchange(mPaused, false)) return;
  if (mMetaGameWorld) mMetaGameWorld->SuspendMenus();
  if (mWorld) {
    mInputPoller->SetTarget(mWorld.get());
  } else {
    mInputPoller->SetTarget(nullptr);
  }
  mInputPoller->SetPaused(false);
  if (mWorld && !mWorld->IsTutorial() && mWorld->GetInputMap()) mWorld->GetInputMap()->LoadControllerConfigs();
  TheApp().GetSynth()->SetPaused(false);
  if (mWorld) mWorld->GetForceFeedback()->SetPaused(false);
  // Started last, so that no scheduled time passes while input and sound are being restored.
  if (mPlayMode != static_cast<int>(PlayMode::Net)) TheApp().GetScheduler()->GetTimer().Start();
}

// Network play

void GameManagerImpl::LoadNetConfig() {
  InternetConnectionManager* internet = InternetConnectionManager::Instance();
  if (!internet) return;
  internet->ReadCombinations();
  internet->StopConnecting();
}

void GameManagerImpl::ConnectInternet(int combination) {
  InternetConnectionManager* internet = InternetConnectionManager::Instance();
  if (!internet) return;
  if (combination < 0) combination = internet->GetDefaultCombination();
  internet->SelectCombination(combination);
  internet->Connect();
}

void GameManagerImpl::CreateNetManager(const ZuStr& endpoint) {
  const VornAppearance appearance = mPersonas.empty() ? VornAppearance() : mPersonas.front()->appearance;
  mNetManager = NetManager::Create(appearance, endpoint);
  mState = NetState::ManagerCreated;
}

void GameManagerImpl::LeaveNetwork() {
  if (mNetManager) mNetManager->Shutdown();
  mNetRole = NetRole::None;
  mState = NetState::None;
}

void GameManagerImpl::ReportJoined() { SetClientStatus(NetManager::ClientStatus::Joined); }

void GameManagerImpl::EnterNetGame(bool host) {
  if (!mNetManager) return;
  mNetRole = host ? NetRole::Host : NetRole::Client;
  mNetManager->SetOption(mNetOption);
  if (host) mNetManager->SetGameParams(mGameParams);
  // The state must be Entering before Host or Join is called, because OnConnectResult ignores a
  // result that arrives in any other state.
  mState = NetState::Entering;
  if (host) {
    mNetManager->Host();
  } else {
    mNetManager->Join();
  }
}

void GameManagerImpl::SendLoadLevel() {
  if (!mNetManager || !IsNetHost() || !mNetManager->GameOutput()) return;
  BSLoadLevelPacket packet(mGameParams);
  mNetManager->GameOutput()->Receive(packet);
}

void GameManagerImpl::StartRemixSharing() {
  if (mNetManager) mNetManager->StartRemixSharing();
}

void GameManagerImpl::ForwardHostUpdate() {
  if (mNetManager && IsNetHost()) mNetManager->ForwardHostUpdate();
}

void GameManagerImpl::StartNetLaunch() {
  mState = NetState::Launching;
  SetClientStatus(NetManager::ClientStatus::Launching);
  SendToMenus(MetStartNetLaunchMsg());
}

void GameManagerImpl::LaunchNetGame() {
  if (mMetaGameWorld) mMetaGameWorld->SuspendMenus();
  if (!BuildWorld()) {
    DestroyWorld();
    return;
  }
  // Set before Loaded is reported, since OnStartPlaying ignores a start that comes in any other
  // state.
  mState = NetState::WaitingForStart;
  SetClientStatus(NetManager::ClientStatus::Loaded);
}

void GameManagerImpl::OnConnectResult(const GSConnectResultMsg& message) {
  if (mState != NetState::Entering) return;
  if (message.result == 0 && mNetManager && mNetManager->HasNetGame()) {
    // A host is in its room at once and begins loading the world. A guest still has to ask, and
    // waits in JoinRequested until OnJoinAccept or OnJoinDeny answers.
    if (IsNetHost()) {
      CreateWorld();
      mState = NetState::GameRoom;
      SetClientStatus(NetManager::ClientStatus::Joined);
      SendToMenus(GameConnectSuccessMsg());
    } else {
      mState = NetState::JoinRequested;
      const VornAppearance appearance = mPersonas.empty() ? VornAppearance() : mPersonas.front()->appearance;
      PSJoinRequestPacket request(appearance, mNetManager->GetLocalLobbyValue());
      if (MsgSink* out = mNetManager->GameOutput()) out->Receive(request);
    }
    return;
  }
  mNetRole = NetRole::None;
  mState = NetState::Lobby;
  // Result 1 reaches the menus as reason 2; anything else, including a result of 0 without a net
  // game, as reason 1.
  SendToMenus(GameConnectFailureMsg(message.result == 1 ? 2 : 1));
}

void GameManagerImpl::OnJoinAccept(const SPJoinAcceptPacket& packet) {
  SetGameParams(packet.params);
  CreateWorld();
  mState = NetState::GameRoom;
  SetClientStatus(NetManager::ClientStatus::Joined);
  SendToMenus(GameConnectSuccessMsg());
}

void GameManagerImpl::OnJoinDeny(const SPJoinDenyPacket& packet) {
  DestroyWorld();
  SendToMenus(GameConnectFailureMsg(packet.reason == 0 ? 0 : packet.reason == 1 ? 1 : 3));
}

void GameManagerImpl::OnLoadLevel(const SCLoadLevelPacket& packet) {
  ScriptExec(ExprId::ResetCurrentLevel);
  TheApp().GetScheduler()->Clear();
  DeleteWorld();
  SetGameParams(packet.params);
  CreateWorld();
}

void GameManagerImpl::OnAllPlayersInfo(const SCAllPlayersInfoPacket& packet) {
  if (!mWorld) CreateWorld();
  // Must follow CreateWorld, which draws a seed of its own; the packet's value replaces it, so
  // that this console uses the one it was sent.
  mGameParams.powerupseed = packet.value;
}

void GameManagerImpl::OnStartPlaying(const SCStartPlayingPacket& packet) {
  if (mState != NetState::WaitingForStart) return;
  mState = NetState::Playing;
  SetClientStatus(NetManager::ClientStatus::Playing);
  const int clock = mNetManager ? mNetManager->GetGameClockMs() : packet.startTime;
  // With a start time of 5000 and the clock at 4200, play is posted 800 ms ahead. At 5300 the
  // difference of -300 is raised to 0 and play starts at once. Without a manager both values are
  // the same and the delay is 0.
  const int64_t delay = std::max<int64_t>(int64_t{packet.startTime} - clock, 0);
  PostStart(delay * Sch::kMillisecond);
}

void GameManagerImpl::OnGameOverPacket(const SCGameOverPacket& packet) {
  mLastResult = packet.result;
  if (mNetRole == NetRole::Client && mWorld) {
    mWorld->SetResult(packet.result);
    mWorld->RequestGameOver();
  }
}

void GameManagerImpl::OnBoot(const SCBootPacket& packet) {
  if (!mNetManager || packet.player != mNetManager->GetLocalLobbyValue()) return;
  SendToMenus(MetNetBootedMsg());
  // A game in play is not torn down inside this handler: it is asked to end, and OnEndNetGame
  // finds mKillPending when the end message comes. Otherwise the world can go at once.
  if (mWorld && mState == NetState::Playing) {
    mLastResult = 0;
    mKillPending = true;
    mWorld->SetResult(0);
    mWorld->RequestGameOver();
  } else {
    DestroyWorld();
  }
}

// The flag passed in also says what was lost: mKillPending stands for the game connection,
// mLobbyLostPending for the lobby. A world in play is asked to end with the flag raised, one that
// is built and waiting is first made to start, and anything earlier is cleaned up at once.
void GameManagerImpl::EndWorldByConnection(bool& pending) {
  if (mWorld && mState == NetState::Playing) {
    mLastResult = 0;
    pending = true;
    mWorld->SetResult(0);
    mWorld->RequestGameOver();
  } else if (mWorld && mState == NetState::WaitingForStart && !mStartForced) {
    // The game starts at the next frame, and the frame's update ends it as a killed one.
    mStartForced = true;
    PostMsg(SCStartPlayingPacket(mNetManager ? mNetManager->GetGameClockMs() : 0));
  } else if (&pending == &mKillPending) {
    // Reached for a killed game connection: the flag is compared by address, not by value, to tell
    // the callers apart.
    DestroyWorld();
  } else {
    LeaveNetwork();
  }
}

void GameManagerImpl::OnKillConnection(const KillGameConnectionMsg& message) {
  if (message.byGuest) {
    SendToMenus(MetGameAbortedMsg());
  } else {
    KillGameConnectionMsg copy = message;
    SendToMenus(copy);
  }
  EndWorldByConnection(mKillPending);
}

void GameManagerImpl::OnLobbyLost(Message& message) {
  SendToMenus(message);
  EndWorldByConnection(mLobbyLostPending);
}

void GameManagerImpl::OnEndNetGame() {
  if (mMetaGameWorld) mInputPoller->SetTarget(mMetaGameWorld.get());
  mInputPoller->SetMultitapWatch(true);
  mMemcardActive = true;
  const int result = mWorld ? mWorld->GetResult() : 0;
  if (mKillPending || mLobbyLostPending) {
    // This state is only passing: DestroyWorld turns it into Lobby and LeaveNetwork into None.
    // With both flags set both clean-ups run, and None is what remains.
    mState = NetState::GameRoom;
    if (mKillPending) DestroyWorld();
    if (mLobbyLostPending) {
      // The finished world goes too: nothing is left to play it.
      DeleteWorld();
      LeaveNetwork();
    }
    mKillPending = mLobbyLostPending = false;
    SendToMenus(MetVornEndedMsg(MetVornEndedMsg::Result::ConnectionLost));
    return;
  }
  if (mNetManager) mNetManager->EndOfGame();
  DeleteWorld();
  mState = NetState::GameRoom;
  SetClientStatus(NetManager::ClientStatus::Ended);
  if (mRecorder) mRecorder->PostEnd();
  if (mPlayback) {
    mPlayback.reset();
    SetPlayMode(0);
    TheApp().GetScheduler()->Clear();
  }
  // The host begins loading the next world right away; a client creates its own when a packet from
  // the host's side calls for it.
  if (IsNetHost()) CreateWorld();
  SendToMenus(MetVornEndedMsg(result != 0 ? MetVornEndedMsg::Result::Normal : MetVornEndedMsg::Result::NoResult));
}

// Recording and playback

void GameManagerImpl::StartRecording() {
  if (mRecorder) Fatal("Recording already in progress");
  if (mState != NetState::None) Fatal("Cannot start recording from this state");
  mRecorder = std::make_unique<GameRecorder>(*this);
}

void GameManagerImpl::StartPlayback(const ZuStr& file, bool) {
  if (mState != NetState::None) Fatal("Cannot recreate game from this state");
  if (mPlayback) Fatal("Playback already in progress");
  mRecorder.reset();
  if (mMetaGameWorld) mMetaGameWorld->SuspendMenus();
  bool ok = false;
  // The result comes back through ok, and mPlayback is set only after success. Code that runs
  // during the rebuild therefore still finds mPlayback null, and a failure leaves it null.
  auto playback = std::make_unique<GamePlayback>(file, *this, ok);
  if (!ok) {
    // A recording that cannot be read, or whose game cannot be rebuilt, brings the menus back.
    playback.reset();
    DeleteWorld();
    SetPlayMode(0);
    BackToMenus(0);
    return;
  }
  mPlayback = std::move(playback);
}

void GameManagerImpl::Save(OBStream& out) const {
  SaveState(out, mState, mNetRole, mPlayMode, mGameParams, mNetManager.get());
}

void GameManagerImpl::SaveState(OBStream& out, NetState state, NetRole role, int playMode, const GameParams& params,
                                const NetManager* net) {
  // The order is the header's format: state, role, mode, parameters, then 1 or 0 for whether a
  // network part follows. Load reads it back in the same order, so both must change together.
  out << static_cast<int32_t>(state) << static_cast<int32_t>(role) << int32_t{playMode};
  params.Save(out);
  out << int32_t{net ? 1 : 0};
  if (net) net->Save(out);
}

void GameManagerImpl::SaveLocalGame(OBStream& out, int playMode, const GameParams& params) {
  SaveState(out, NetState::None, NetRole::None, playMode, params, nullptr);
}

bool GameManagerImpl::Load(IBStream& in) {
  const auto state = in.Get<int32_t>();
  const auto role = in.Get<int32_t>();
  const auto playMode = in.Get<int32_t>();
  GameParams params;
  params.Load(in);
  const auto netFlag = in.Get<int32_t>();
  // The fields are read into locals and checked before a member is touched, so a header that is
  // cut short leaves the manager as it was.
  if (in.Fail()) {
    Alert("The recording's header is damaged.");
    return false;
  }
  mGameParams = params;
  mState = static_cast<NetState>(state);
  mNetRole = static_cast<NetRole>(role);
  SetPlayMode(playMode);
  SetGameKind(mGameParams.kind);
  SetDifficulty(mGameParams.difficulty);
  if (netFlag == 1 && mNetManager) {
    if (mNetRole == NetRole::Host) {
      mNetManager->Host();
    } else if (mNetRole == NetRole::Client) {
      mNetManager->Join();
    }
    mNetManager->Load(in);
  }
  // The recorded state was needed only while the network part was loaded. Back at None, the
  // manager can accept another playback or recording later.
  mState = NetState::None;
  // The present personas give way to one with a fixed name, so outside Net mode AddPlayers makes a
  // single local player.
  ClearPersonas();
  MetPersonaData persona;
  persona.SetUsername("vorn player 1");
  AddPersona(persona);
  SendToMenus(IsRecordingMsg(true));
  Renderer::LoadLevel(mGameParams);
  // The game is rebuilt with the seed it was recorded with, so that it plays the same.
  const int recordedSeed = mGameParams.powerupseed;
  if (!CreateWorld()) return false;
  mGameParams.powerupseed = recordedSeed;
  if (!BuildWorld()) return false;
  mWorld->SetReplay(true);
  // A replay does not need its controllers, so pulling one out must not pause it.
  mInputPoller->SetPauseOnRemoval(false);
  return true;
}

/*
 * Declares the concrete game manager, which owns the world, the input poller, the meta-game world,
 * the network manager, the recorder and the playback, and lends the first four out as raw
 * pointers. Private handlers take the individual messages and packets, and work on one shared set
 * of members: a net state, a net role, a play mode and the current game parameters. The inline
 * queries read those members directly, so an answer holds only until the next change.
 */
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/MsgQueue.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/net/NetManager.h"
#include "vorn/profile/avatar/MetPersonaData.h"

class GamePlayback;
class GameRecorder;
struct EndGameMsg;
struct GSConnectResultMsg;
struct KillGameConnectionMsg;
struct SCBootPacket;
struct SCGameOverPacket;
struct SCStartPlayingPacket;
struct SPJoinAcceptPacket;
struct SPJoinDenyPacket;
struct SCLoadLevelPacket;
struct SCAllPlayersInfoPacket;

/// The game manager of the program. Its messages are handled at the start of each frame; a game is created, built
/// and deleted only there.
class GameManagerImpl : public GameManager {
 public:
  GameManagerImpl();
  // Defined out of line because `GameRecorder` and `GamePlayback` are only forward-declared here,
  // and a `unique_ptr` needs the complete type to delete its object.
  ~GameManagerImpl() override;

  static std::unique_ptr<GameManager> Create();

  void OnMsg(Message& message) override;
  void Update() override;
  void TimedUpdate() override;
  void DrawMenus() override;

  void StartGame() override;
  void StartRecording() override;
  void StartPlayback(const ZuStr& file, bool flag) override;
  // Reads 1 until a first result is stored, since `mLastResult` starts at 1.
  int GetLastResult() const override { return mLastResult; }

  void AddPersona(const MetPersonaData& persona) override;
  // The reference is to the live list: `ClearPersonas` deletes the objects, so a pointer kept from
  // here dangles after it.
  const std::vector<std::unique_ptr<MetPersonaData>>& GetPersonas() const override { return mPersonas; }
  void ClearPersonas() override { mPersonas.clear(); }

  void CreateMetaGameWorld() override;
  // Null while no world exists. The manager keeps ownership, so callers must neither delete the
  // pointer nor hold it past the world's deletion.
  GrooveWorld* GetWorld() const override { return mWorld.get(); }
  MetaGameWorld* GetMetaGameWorld() const override { return mMetaGameWorld.get(); }
  InputPoller* GetInputPoller() const override { return mInputPoller.get(); }
  NetManager* GetNetManager() const override { return mNetManager.get(); }
  GameStats* GetGameStats() override { return &mGameStats; }
  void SetNetOption(int option) override { mNetOption = option; }

  void Save(OBStream& out) const override;
  bool Load(IBStream& in) override;
  /// What `Save` writes for a manager that waits, with no network, to start a local game of `playMode`.
  static void SaveLocalGame(OBStream& out, int playMode, const GameParams& params);

  void LoadNetConfig() override;
  void ConnectInternet(int combination) override;
  void CreateNetManager(const ZuStr& endpoint) override;
  void LeaveNetwork() override;
  void ReportJoined() override;
  void EnterNetGame(bool host) override;
  void DestroyWorld() override;
  void SendLoadLevel() override;
  void StartRemixSharing() override;
  void StartNetLaunch() override;
  void LaunchNetGame() override;
  bool IsPlayingBack() const override { return mPlayback != nullptr; }

  void SetPlayMode(int mode) override;
  int GetPlayMode() const override { return mPlayMode; }
  // The pointer is writable, so a caller can change the parameters without passing through
  // `SetGameParams`, `SetDifficulty` or `SetGameKind`.
  GameParams* GetGameParams() override { return &mGameParams; }
  int GetChangeCount() const override { return mChangeCount; }
  void SetGameParams(const GameParams& params) override;
  void ForwardHostUpdate() override;
  void SetDifficulty(int difficulty) override;
  void SetGameKind(int kind) override;
  int GetDifficulty() const override { return mGameParams.difficulty; }
  int GetGameKind() const override { return mGameParams.kind; }
  // False for a client and also when there is no network role, so false alone does not mean that
  // this machine is a guest.
  bool IsNetHost() const override { return mNetRole == NetRole::Host; }
  // Only records the wish; the call itself leaves nothing.
  void RequestNetExit() override { mNetExitRequested = true; }
  void PostMsg(const Message& message) override;
  // The flag is stored inverted and starts as true, so the menus count as inactive until this is
  // called with true.
  void SetMenusActive(bool active) override { mMenusOff = !active; }
  void QuitApplication() override;

  NetState GetNetState() const { return mState; }
  bool IsPaused() const { return mPaused; }

 private:
  enum class NetRole { None = 0, Host = 1, Client = 2 };

  static void SaveState(OBStream& out, NetState state, NetRole role, int playMode, const GameParams& params,
                        const NetManager* net);

  /// False when the level is refused or cannot be read: then no world exists.
  bool CreateWorld();
  bool BuildWorld();
  void AddPlayers();
  void DeleteWorld();
  void SendToMenus(Message& message);
  // Lets a temporary be passed, which cannot bind to `Message&`. Inside, the named parameter is an
  // lvalue, so the call picks the other overload and does not recurse.
  void SendToMenus(Message&& message) { SendToMenus(message); }
  void SetClientStatus(NetManager::ClientStatus status);
  void EndWorldByConnection(bool& pending);
  void BackToMenus(int result);

  void OnBeginGameLocal();
  void OnEndGame(const EndGameMsg& message);
  void OnEndNetGame();
  void OnPause();
  void OnUnpause();
  void OnConnectResult(const GSConnectResultMsg& message);
  void OnJoinAccept(const SPJoinAcceptPacket& packet);
  void OnJoinDeny(const SPJoinDenyPacket& packet);
  void OnLoadLevel(const SCLoadLevelPacket& packet);
  void OnAllPlayersInfo(const SCAllPlayersInfoPacket& packet);
  void OnStartPlaying(const SCStartPlayingPacket& packet);
  void OnGameOverPacket(const SCGameOverPacket& packet);
  void OnBoot(const SCBootPacket& packet);
  void OnKillConnection(const KillGameConnectionMsg& message);
  void OnLobbyLost(Message& message);

  NetState mState = NetState::None;
  NetRole mNetRole = NetRole::None;
  // Members are destroyed in reverse order of declaration: what the destructor has not released by
  // then goes network manager first, then meta-game world, input poller and world. Moving these
  // lines changes that order.
  std::unique_ptr<GrooveWorld> mWorld;
  std::unique_ptr<InputPoller> mInputPoller;
  std::unique_ptr<MetaGameWorld> mMetaGameWorld;
  std::unique_ptr<NetManager> mNetManager;
  // Held by pointer, so a persona keeps its address when the vector grows.
  std::vector<std::unique_ptr<MetPersonaData>> mPersonas;
  GameStats mGameStats;
  GameParams mGameParams;
  int mPlayMode = 0;
  int mChangeCount = 0;
  bool mMemcardActive = false;
  std::unique_ptr<GameRecorder> mRecorder;
  std::unique_ptr<GamePlayback> mPlayback;
  int mNetOption = 0;
  MsgQueue mQueue;
  int mLastResult = 1;
  /// The last world's level could not be made: the menus that come back say so.
  bool mUnplayable = false;
  bool mKillPending = false;
  bool mLobbyLostPending = false;
  bool mKeepMenusSuspended = false;
  bool mPaused = false;
  bool mMenusOff = true;
  bool mNetExitRequested = false;
  bool mStartForced = false;
};

#pragma once

#include <cstdint>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/online/jex/Jex.h"

/// The hosting console's binding to the game-communication layer: it opens a server session with the lobby
/// service, moves to the game server the service assigns, registers as a host there, creates the game world, sends
/// periodic server reports and finally ends the world. Each stage is reported to the result sink given to `Start`
/// with the server result messages. One exists at a time, on the main thread, stepped by `Update`.
class TeskClient {
 public:
  enum class State {
    Failed = -1,
    Off = 0,
    Idle = 1,
    Starting = 2,
    ConnectingLobby = 3,
    ConnectedLobby = 4,
    AwaitingSession = 5,
    SessionOpen = 6,
    AwaitingGameServer = 7,
    MovingToGameServer = 8,
    ConnectingGameServer = 9,
    ConnectedGameServer = 10,
    SessionRunning = 11,
    HostingRequested = 12,
    HostingReady = 13,
    Hosting = 14,
    CreatingGame = 15,
    GameCreated = 16,
    EndRequested = 17,
    AwaitingEnd = 18,
    Disconnecting = 19,
  };

  /// Updates between two server reports, less one.
  static constexpr int kReportInterval = 3000;

  TeskClient();
  ~TeskClient();
  TeskClient(const TeskClient&) = delete;
  TeskClient& operator=(const TeskClient&) = delete;

  /// Begins hosting; `results` receives the stages' results.
  void Start(int startValue, MsgSink* results);
  /// Registers this console as the host on the game server connection.
  int Host();
  /// Asks for the game world. `leading` are the type, player limit and song; `more` difficulty, skill, 0, the lobby
  /// world and the closed flag.
  void CreateGame(const int leading[3], const ZuStr& name, const ZuStr& password, const int more[5]);
  void EndGame();
  void Update();
  /// A non-zero code prints a line naming it and the source line.
  static void LogError(int line, int code);

  State GetState() const { return mState; }
  /// The Jex connection that hosting opened, which carries the game's data; -1 before.
  int GetHostingConnection() const { return mHostingConnection; }

  // What the layer calls back, public for its handlers.
  void OnConnected(int error);
  void OnSessionReply(const uint8_t* record);
  void OnGameServerReply(const uint8_t* record);
  void OnCreateGameReply(const uint8_t* record);
  void OnEndReply();
  void OnHosted(int connection, int error);

 private:
  void Fail(Message& result);
  void Fail(Message&& result) { Fail(result); }
  void FailSession();
  void Connect(const ConnectionInfo& info);
  void StepReport();
  void Post(Message& message);
  void Post(Message&& message) { Post(message); }

  int mHostingConnection = -1;
  char mSessionKey[17] = {};
  MsgSink* mResults = nullptr;
  ConnectionInfo mGameServer{};
  State mState = State::Idle;
  int16_t mReportNumbers[2] = {};
  int mStartValue = 0;
  int mReportCountdown = 0;
};

/// The one hosting wrapper, or null.
TeskClient* TheTeskClient();

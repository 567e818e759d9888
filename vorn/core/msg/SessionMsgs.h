/*
 * Declares the messages, numbered between 420 and 436, that mark the stages of a game and its
 * connection. Most have no fields: the type id is the whole meaning, so a receiver tells them
 * apart by class. No class here saves a body, so one read through the registry has default fields.
 */
#pragma once

// The beginning, pause and end of a game, and its network connection.

#include <utility>
#include <vector>

#include "vorn/core/msg/Message.h"

class Player;

struct GameBeginMsg : MessageOf<GameBeginMsg, 420, "GameBeginMsg"> {};

struct WinMsg : MessageOf<WinMsg, 421, "WinMsg"> {
  WinMsg() = default;
  explicit WinMsg(std::vector<Player*> winners) : winners(std::move(winners)) {}

  // The pointers are borrowed. Clone copies the list but not the players, so a queued copy must be
  // delivered while they still exist.
  std::vector<Player*> winners;  ///< may be empty
};

struct GameOverMsg : MessageOf<GameOverMsg, 422, "GameOverMsg"> {};

struct LeaveGameMsg : MessageOf<LeaveGameMsg, 423, "LeaveGameMsg"> {};

// Print is not overridden, so neither field shows in a log.
struct FadeGameMsg : MessageOf<FadeGameMsg, 424, "FadeGameMsg"> {
  FadeGameMsg() = default;
  FadeGameMsg(int milliseconds, bool fadeIn) : milliseconds(milliseconds), fadeIn(fadeIn) {}

  int milliseconds = 0;
  bool fadeIn = false;
};

struct GameConnectSuccessMsg : MessageOf<GameConnectSuccessMsg, 427, "GameConnectSuccessMsg"> {};

struct GameConnectFailureMsg : MessageOf<GameConnectFailureMsg, 428, "GameConnectFailureMsg"> {
  GameConnectFailureMsg() = default;
  explicit GameConnectFailureMsg(int reason) : reason(reason) {}

  void Print(std::ostream& out) const override;

  int reason = 0;
};

struct KillGameConnectionMsg : MessageOf<KillGameConnectionMsg, 429, "KillGameConnectionMsg"> {
  KillGameConnectionMsg() = default;
  explicit KillGameConnectionMsg(bool byGuest) : byGuest(byGuest) {}

  bool byGuest = false;
};

struct LobbyConnectionLostMsg : MessageOf<LobbyConnectionLostMsg, 430, "LobbyConnectionLostMsg"> {};

// Identifies the player by number and not by pointer, so a queued copy does not depend on the
// Player object still existing.
struct PlayerLeftGameMsg : MessageOf<PlayerLeftGameMsg, 431, "PlayerLeftGameMsg"> {
  PlayerLeftGameMsg() = default;
  explicit PlayerLeftGameMsg(int playerId) : playerId(playerId) {}

  void Print(std::ostream& out) const override;

  int playerId = 0;
};

struct BeginGameLocalMsg : MessageOf<BeginGameLocalMsg, 432, "BeginGameLocalMsg"> {};

struct EndGameMsg : MessageOf<EndGameMsg, 433, "EndGameMsg"> {
  EndGameMsg() = default;
  explicit EndGameMsg(bool restart) : restart(restart) {}

  bool restart = false;
};

struct PauseGameSystemMsg : MessageOf<PauseGameSystemMsg, 434, "PauseGameSystemMsg"> {};

struct UnpauseGameSystemMsg : MessageOf<UnpauseGameSystemMsg, 435, "UnpauseGameSystemMsg"> {};

struct GameManagerDoPlaybackMsg : MessageOf<GameManagerDoPlaybackMsg, 436, "GameManagerDoPlaybackMsg"> {};

#pragma once

// What the lobby lists for the online screens: chat rooms, the players of a room, the open games and the players of
// one game. Each list is built in a back buffer and published whole; a screen compares the version with the one it
// drew last.

#include <memory>
#include <utility>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/game/GameParams.h"
#include "vorn/net/lobby/LobbyMsgs.h"

/// Two storages of one list. Screens read the front; results fill the back until it is published.
template <class Storage>
class DoubleBuffered {
 public:
  explicit DoubleBuffered(int version = 1) : mVersion(version) {}

  const Storage& Front() const { return mStorage[mFront]; }
  Storage& Back() { return mStorage[1 - mFront]; }
  /// Swaps the buffers and raises the version.
  void Publish() {
    mFront = 1 - mFront;
    ++mVersion;
  }
  int Version() const { return mVersion; }

  bool pending = false;

 private:
  Storage mStorage[2];
  int mFront = 0;
  int mVersion;
};

using ChatroomList = std::vector<ChatroomInfo>;
using LobbyPlayerList = std::vector<LobbyPlayerEntry>;
using GameList = std::vector<std::unique_ptr<GameInfo>>;

/// The players of the game world that the game-list screens watch.
struct GamePlayerList {
  int worldId = -1;
  std::vector<NetPlayerInfo> players;
};

/// The game that this console hosts, as the lobby's game list shows it to others.
struct HostedGameRecord {
  enum Status { kOpen = 1, kInProgress = 3 };

  ZuStr name;  ///< "level/arena/" and five digits: loading game, kind, difficulty, player limit, in progress
  ZuStr level;
  ZuStr arena;
  int maxplayers = 4;
  int songId = 0;
  int difficulty = 0;
  int kind = 0;
  int loadinggame = 0;
  int inProgress = 0;
  int full = 0;
  int status = kOpen;

  /// 3 for a jam, otherwise the difficulty.
  int SkillValue() const;
  bool Closed() const { return full != 0 || inProgress != 0; }
  /// Rebuilds `name` from the other fields.
  void RebuildName();
};

/// A listed game's name text decoded back into its descriptor. A level or arena name that is not plain (see
/// IsPlainName) is dropped: the game keeps its place in the list with an empty level, which no disc has.
std::unique_ptr<GameInfo> DecodeGameName(const LobbyGameEntry& entry);

/// Letters, digits, blank, underscore and hyphen only (an empty name passes): safe inside a script expression.
bool IsPlainName(const ZuStr& name);

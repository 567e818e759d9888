#pragma once

#include <iosfwd>

#include "vorn/core/ZuStr.h"
#include "vorn/net/TransportAddress.h"

class IBStream;
class OBStream;

enum class GameKind { None = 0, Game = 1, Jam = 2 };
enum class PlayMode { None = 0, Solo = 1, Local = 2, Net = 3 };

/// The description of the next game. The game manager keeps the current copy; network hosts send it to their guests.
/// Its stored form has no version and no length: three texts and eight ints, 44 bytes with empty texts.
class GameParams {
 public:
  virtual ~GameParams() = default;

  virtual void Save(OBStream& out) const;
  /// A text longer than the stream fails it and reads as empty.
  virtual void Load(IBStream& in);

  bool operator==(const GameParams&) const = default;

  ZuStr level;  ///< as the scripts' level list names it
  ZuStr arena;
  int friends = 0;
  int kind = 0;  ///< a `GameKind`
  int difficulty = 0;
  int netgame = 0;
  int loadinggame = 0;  ///< a saved remix is played
  ZuStr custom;
  int jukeboxmode = 0;
  int powerupseed = 0;
  int maxplayers = 4;
};

std::ostream& operator<<(std::ostream& out, const GameParams& params);

/// One network game as the lobby lists it.
class GameInfo {
 public:
  enum Status { kOpen = 0, kFull = 1, kMarked = 2 };

  virtual ~GameInfo() = default;

  virtual void Save(OBStream& out) const;
  virtual void Load(IBStream& in);

  TransportAddress addr;
  int lobrinWorldID = 0;
  ZuStr host;
  GameParams params;
  int numPlayers = 0;
  int status = kOpen;
};

/// Whether the play view ends the game with the win sequence.
int GetPlayWinSequence();
void SetPlayWinSequence(int flag);

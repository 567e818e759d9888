/*
 * Stores, restores and prints the description of a game, and does the same storing and restoring
 * for a lobby entry, which nests a whole `GameParams` between its own fields. The stored form
 * carries no field names, so each `Save` and its `Load` must keep the same order.
 */
#include "vorn/game/GameParams.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"

namespace {
int gPlayWinSequence = 0;

// Any non-zero value becomes 1: a stored 7 loads as 1, and so compares equal to a flag set to 1.
int ReadFlag(IBStream& in) { return in.Get<int32_t>() != 0 ? 1 : 0; }
}  // namespace

void GameParams::Save(OBStream& out) const {
  out << level << arena << friends << kind << difficulty << custom << netgame << loadinggame << jukeboxmode
      << powerupseed << maxplayers;
}

void GameParams::Load(IBStream& in) {
  in >> level >> arena >> friends >> kind >> difficulty >> custom;
  netgame = ReadFlag(in);
  loadinggame = ReadFlag(in);
  jukeboxmode = ReadFlag(in);
  in >> powerupseed >> maxplayers;
}

std::ostream& operator<<(std::ostream& out, const GameParams& params) {
  // Every kind other than `Game` prints as " jam", `None` included.
  return out << "GameParams:"
             << " level=" << params.level << " arena=" << params.arena << " friends=" << params.friends << ' '
             << (params.kind == static_cast<int>(GameKind::Game) ? " game" : " jam")
             << " difficulty=" << params.difficulty << " custom=" << params.custom << " netgame=" << params.netgame
             << " loadinggame=" << params.loadinggame << " jukeboxmode=" << params.jukeboxmode
             << " powerupseed=" << params.powerupseed << " maxplayers=" << params.maxplayers << '\n';
}

void GameInfo::Save(OBStream& out) const {
  addr.Save(out);
  out << lobrinWorldID << host;
  params.Save(out);
  // The status goes before the player count, the reverse of their declaration.
  out << status << numPlayers;
}

void GameInfo::Load(IBStream& in) {
  addr.Load(in);
  in >> lobrinWorldID >> host;
  params.Load(in);
  in >> status >> numPlayers;
}

int GetPlayWinSequence() { return gPlayWinSequence; }
void SetPlayWinSequence(int flag) { gPlayWinSequence = flag; }

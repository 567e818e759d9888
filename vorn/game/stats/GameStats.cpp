/*
 * Holds the per-player results of a game in tables that Reset sizes, with setters and getters that
 * tolerate a player outside them.
 */
#include "vorn/game/stats/GameStats.h"

namespace {
template <class T>
T At(const std::vector<T>& table, int i) {
  return i >= 0 && i < static_cast<int>(table.size()) ? table[i] : T{};
}
template <class T>
void Put(std::vector<T>& table, int i, T value) {
  if (i >= 0 && i < static_cast<int>(table.size())) table[i] = value;
}
}  // namespace

// Wipes earlier results, so it comes before the setters. After Reset(2) the players are 0 and 1:
// SetPoints(2, 500) changes nothing and GetPoints(2) gives 0. The count must not be negative, as
// assign takes it for a size.
void GameStats::Reset(int players) {
  mPlayerCount = players;
  mWon = false;
  mCompletion = 0;
  mEdited = false;
  mAssisted = false;
  mPoints.assign(players, 0);
  mAccuracy.assign(players, 0);
  mLongestStreak.assign(players, 0);
}

void GameStats::SetPoints(int player, int points) { Put(mPoints, player, points); }
void GameStats::SetPlayerPercent(int player, float fraction) { Put(mAccuracy, player, fraction); }
void GameStats::SetPlayerTally(int player, int streak) { Put(mLongestStreak, player, streak); }
int GameStats::GetPoints(int player) const { return At(mPoints, player); }
float GameStats::GetPlayerPercent(int player) const { return At(mAccuracy, player); }
int GameStats::GetPlayerTally(int player) const { return At(mLongestStreak, player); }

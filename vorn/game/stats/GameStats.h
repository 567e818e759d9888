#pragma once

#include <vector>

/// The result of the last game: every player's points and, for the first player, completion, accuracy and streak.
/// Indexes outside the game's players are ignored by the setters and read as 0.
class GameStats {
 public:
  virtual ~GameStats() = default;

  /// Every table holds exactly `players` zeros afterwards.
  void Reset(int players);

  void SetWon(bool won) { mWon = won; }
  void SetEdited(bool edited) { mEdited = edited; }
  /// A game played with help: a won solo game that was assisted finishes no stage.
  void SetAssisted(bool assisted) { mAssisted = assisted; }
  void SetPoints(int player, int points);
  void SetPercentDone(float fraction) { mCompletion = fraction; }
  void SetPlayerPercent(int player, float fraction);
  void SetPlayerTally(int player, int streak);

  int GetPlayerCount() const { return mPlayerCount; }
  bool IsWon() const { return mWon; }
  bool IsEdited() const { return mEdited; }
  bool IsAssisted() const { return mAssisted; }
  int GetPoints(int player) const;
  float GetPercentDone() const { return mCompletion; }
  float GetPlayerPercent(int player) const;
  int GetPlayerTally(int player) const;

 private:
  int mPlayerCount = 0;
  bool mWon = false;
  float mCompletion = 0;
  bool mEdited = false;
  bool mAssisted = false;
  std::vector<int> mPoints;
  std::vector<float> mAccuracy;
  std::vector<int> mLongestStreak;
};

#pragma once

#include <array>
#include <iosfwd>
#include <vector>

#include "vorn/core/ZuStr.h"

class GameParams;
class IBStream;
class OBStream;

/// One level's result on one difficulty.
class SkillStats {
 public:
  virtual ~SkillStats() = default;
  /// A best score above the stored form's 65535 is saved as 65535.
  virtual void Save(OBStream& out) const;
  virtual void Load(IBStream& in);

  bool completed = false;
  int bestScore = 0;
};

/// One level's record: a result for each of the three difficulties.
class LevelStats {
 public:
  static constexpr int kSkills = 3;

  LevelStats() = default;
  LevelStats(const ZuStr& name, int stage) : name(name), stage(stage), skills(kSkills) {}
  virtual ~LevelStats() = default;
  virtual void Save(OBStream& out) const;
  /// Leaves exactly three skills.
  virtual void Load(IBStream& in);

  ZuStr name;
  int stage = 0;
  std::vector<SkillStats> skills;
};

/// A profile's record of the solo campaign: each level's results and the tallies per tier (stage) and difficulty.
/// Tiers are numbered 1 to 6 (6 is the bonus tier), difficulties 0 to 2. The level table and the tiers' bonus values
/// come from the menus' session table and the scripts.
class CampaignStats {
 public:
  static constexpr int kTiers = 6;
  static constexpr int kScoredTiers = 5;
  static constexpr int kDifficulties = 3;
  static constexpr int kVersion = 2;

  CampaignStats();
  virtual ~CampaignStats() = default;

  virtual void Save(OBStream& out) const;
  virtual void Load(IBStream& in);
  void Print(std::ostream& out) const;

  void ResetTallies();
  void BuildLevelList();
  void SyncWithLevelList();
  void RecomputeAll();
  int ComputeProgress();

  bool IsLevelCompleted(int difficulty, const ZuStr& name) const;
  int GetHighScore(int difficulty, const ZuStr& name) const;
  bool IsTierComplete(int difficulty, int tier) const;
  bool IsDifficultyComplete(int difficulty) const;
  ZuStr GetLevelName(int difficulty, int tier) const;
  bool IsTierOpen(int tier) const;
  bool IsBonusTierOpen() const;
  bool IsBonusTierComplete() const;
  bool CompletesDifficulty(const GameParams& params) const;
  int GetTierTally(int difficulty, int tier) const;
  int GetTierTally2(int difficulty, int tier) const;

  void SubmitScore(int difficulty, const ZuStr& name, int score);
  void MarkLevelCompleted(int difficulty, const ZuStr& name);
  void Assign(const CampaignStats& other);

  int GetProgress() const { return mProgress; }
  const std::vector<LevelStats>& GetLevels() const { return mLevels; }

 private:
  using Table = std::array<std::array<int, kTiers>, kDifficulties>;

  void BuildTierLists();
  void UpdateCompletedCount(int difficulty, int tier);
  void UpdateScoreTally(int difficulty, int tier);
  bool Complete(int tier, int difficulty) const;
  bool TierBelongs(int tier, int difficulty) const { return tier >= 1 && tier <= difficulty + 3; }
  const LevelStats* Find(const ZuStr& name) const;
  LevelStats* Find(const ZuStr& name);
  static int Tier(const ZuStr& name);
  static int Beatval(int tierIndex, int difficulty);
  static bool IsValidDifficulty(int difficulty) { return difficulty >= 0 && difficulty < kDifficulties; }

  std::vector<LevelStats> mLevels;
  int mProgress = 1;
  std::array<int, kTiers> mTierSongCount{};
  Table mCompletedCount{};
  Table mBonusEarned{};
  Table mScoreSum{};
  std::array<std::vector<int>, kScoredTiers> mTierLevels;
};

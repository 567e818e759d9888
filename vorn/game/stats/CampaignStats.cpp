/*
 * Keeps the results of each song and derives the campaign's standing from them. The records in
 * mLevels are the source; tier lists, completed counts, score sums, earned bonuses and progress
 * are recomputed from them and are not saved. SubmitScore and MarkLevelCompleted change one record
 * and refresh just the tallies it affects, while Load and Assign replace the records and recompute
 * everything. Tiers are numbered from 1, but the arrays and Beatval count from 0.
 */
#include "vorn/game/stats/CampaignStats.h"

#include <algorithm>
#include <ostream>

#include "vorn/core/stream/BinStream.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/script/AlbumCache.h"

namespace {

/// The version of the statistics being loaded; the level and skill records read it.
int gLoadVersion = CampaignStats::kVersion;

constexpr int kBonusList = 6;
constexpr int kMaxStoredScore = 0xFFFF;
constexpr int kMaxUnreadRecords = 1 << 16;

}  // namespace

void SkillStats::Save(OBStream& out) const {
  // Scores are stored in 16 bits: 70,000 is saved as 65,535 and a negative score as 0. The score
  // in memory is not changed.
  out << uint8_t{2} << completed << static_cast<uint16_t>(std::clamp(bestScore, 0, kMaxStoredScore));
}

void SkillStats::Load(IBStream& in) {
  // The version of the whole statistics chooses the form; the record's own version number is read
  // only to move past it.
  if (gLoadVersion == 1) {
    in.Get<int32_t>();
    in >> completed >> bestScore;
  } else if (gLoadVersion == 2) {
    in.Get<uint8_t>();
    in >> completed;
    bestScore = in.Get<uint16_t>();
  }
}

void LevelStats::Save(OBStream& out) const {
  out << uint8_t{2} << name << static_cast<uint8_t>(stage);
  // Writes a fixed number of results, with empty ones for those a record lacks, because the
  // version 2 form stores no result count.
  for (int i = 0; i < kSkills; ++i) (i < static_cast<int>(skills.size()) ? skills[i] : SkillStats()).Save(out);
}

void LevelStats::Load(IBStream& in) {
  if (gLoadVersion == 1) {
    in.Get<int32_t>();
    in >> name >> stage;
    const int count = in.ReadCount(1 + 4 + 4);
    skills.assign(count, SkillStats());
    for (SkillStats& skill : skills) skill.Load(in);
  } else if (gLoadVersion == 2) {
    in.Get<uint8_t>();
    in >> name;
    stage = in.Get<uint8_t>();
    skills.assign(kSkills, SkillStats());
    for (SkillStats& skill : skills) skill.Load(in);
  }
  // Every record in use holds exactly three results.
  skills.resize(kSkills);
}

CampaignStats::CampaignStats() { ResetTallies(); }

// A name the album cache does not know gets tier 0, which the range checks below leave out of
// every tally.
int CampaignStats::Tier(const ZuStr& name) { return AlbumCacheCheck(name) ? AlbumCache::LevelStage(name) : 0; }

int CampaignStats::Beatval(int tierIndex, int difficulty) {
  if (tierIndex < 0 || tierIndex >= kTiers || !IsValidDifficulty(difficulty)) return 0;
  return AlbumCache::StageBeatval(tierIndex, difficulty);
}

// Songs per tier are counted from the session table, not from the records. RecomputeAll leaves
// that count as it is, so a changed table needs this call.
void CampaignStats::ResetTallies() {
  mTierSongCount = {};
  mCompletedCount = {};
  mBonusEarned = {};
  mScoreSum = {};
  for (const ZuStr& name : MetSessionTable::Names()) {
    const int tier = Tier(name);
    if (tier >= 1 && tier <= kTiers) ++mTierSongCount[tier - 1];
  }
  RecomputeAll();
}

// Starts over with empty results. The tier lists hold positions in mLevels, so RecomputeAll must
// run before they are used again.
void CampaignStats::BuildLevelList() {
  mLevels.clear();
  for (const ZuStr& name : MetSessionTable::Names()) mLevels.emplace_back(name, Tier(name));
}

// Keeps existing results, renews their tiers and adds records for new songs. A record whose song
// has left the table stays, but BuildTierLists passes over it.
void CampaignStats::SyncWithLevelList() {
  for (const ZuStr& name : MetSessionTable::Names()) {
    if (LevelStats* record = Find(name)) {
      record->stage = Tier(name);
    } else {
      mLevels.emplace_back(name, Tier(name));
    }
  }
  RecomputeAll();
}

void CampaignStats::RecomputeAll() {
  BuildTierLists();
  for (int tier = 1; tier <= kScoredTiers; ++tier) {
    // The order matters: counts need the tier lists, the score tally asks Complete, which reads
    // the counts, and progress comes last. Hence the two loops over the difficulties.
    for (int d = 0; d < kDifficulties; ++d) UpdateCompletedCount(d, tier);
    for (int d = 0; d < kDifficulties; ++d) UpdateScoreTally(d, tier);
  }
  ComputeProgress();
}

void CampaignStats::BuildTierLists() {
  for (auto& list : mTierLevels) list.clear();
  for (int i = 0; i < static_cast<int>(mLevels.size()); ++i) {
    const LevelStats& record = mLevels[i];
    if (MetSessionTable::Contains(record.name) && record.stage >= 1 && record.stage <= kScoredTiers) {
      mTierLevels[record.stage - 1].push_back(i);
    }
  }
}

void CampaignStats::UpdateCompletedCount(int difficulty, int tier) {
  if (tier < 1 || tier > kScoredTiers || !IsValidDifficulty(difficulty)) return;
  int count = 0;
  for (int i : mTierLevels[tier - 1]) count += mLevels[i].skills[difficulty].completed;
  mCompletedCount[difficulty][tier - 1] = count;
}

// Only completed songs add their score. The bonus is earned when the sum reaches a beatval other
// than 0 and the tier both belongs to the difficulty and is complete there.
void CampaignStats::UpdateScoreTally(int difficulty, int tier) {
  if (tier < 1 || tier > kScoredTiers || !IsValidDifficulty(difficulty)) return;
  int sum = 0;
  for (int i : mTierLevels[tier - 1]) {
    const SkillStats& skill = mLevels[i].skills[difficulty];
    if (skill.completed) sum += skill.bestScore;
  }
  mScoreSum[difficulty][tier - 1] = sum;
  const int bonus = Beatval(tier - 1, difficulty);
  mBonusEarned[difficulty][tier - 1] =
      bonus != 0 && sum >= bonus && TierBelongs(tier, difficulty) && Complete(tier, difficulty);
}

bool CampaignStats::Complete(int tier, int difficulty) const {
  if (tier < 1 || tier > kTiers || !IsValidDifficulty(difficulty)) return false;
  const int songs = mTierSongCount[tier - 1];
  // In a tier with a beatval one song may be missing, as its last song is the bonus: of 5 songs, 4
  // are enough. Without a beatval all 5 are needed.
  const int needed = Beatval(tier - 1, difficulty) != 0 ? songs - 1 : songs;
  return mCompletedCount[difficulty][tier - 1] >= needed;
}

// Progress runs from 1 to 8. Until tier 1 is complete at some difficulty it grows with the songs
// done: with 5 songs in the tier, none done gives 1, two give 3, and three or more stay at 4. A
// song done at two difficulties counts twice.
int CampaignStats::ComputeProgress() {
  auto anyDifficulty = [&](int tier) {
    for (int d = 0; d < kDifficulties; ++d)
      if (Complete(tier, d)) return true;
    return false;
  };
  if (!anyDifficulty(1)) {
    const int done = mCompletedCount[0][0] + mCompletedCount[1][0] + mCompletedCount[2][0];
    mProgress = std::min(4, done + (mTierSongCount[0] < 4 ? 2 : 1));
  } else if (!anyDifficulty(2)) {
    mProgress = 5;
  } else if (!Complete(3, 1) && !Complete(3, 2)) {
    mProgress = 6;
  } else {
    mProgress = Complete(4, 2) ? 8 : 7;
  }
  return mProgress;
}

const LevelStats* CampaignStats::Find(const ZuStr& name) const {
  for (const LevelStats& record : mLevels)
    if (record.name == name) return &record;
  return nullptr;
}

LevelStats* CampaignStats::Find(const ZuStr& name) {
  // The cast is sound because this object is not const here; both versions share one search.
  return const_cast<LevelStats*>(static_cast<const CampaignStats*>(this)->Find(name));
}

bool CampaignStats::IsLevelCompleted(int difficulty, const ZuStr& name) const {
  const LevelStats* record = Find(name);
  return record && IsValidDifficulty(difficulty) && record->skills[difficulty].completed;
}

int CampaignStats::GetHighScore(int difficulty, const ZuStr& name) const {
  const LevelStats* record = Find(name);
  return record && IsValidDifficulty(difficulty) ? record->skills[difficulty].bestScore : 0;
}

bool CampaignStats::IsTierComplete(int difficulty, int tier) const {
  return TierBelongs(tier, difficulty) && Complete(tier, difficulty);
}

// Difficulty 0 covers tiers 1 to 3, difficulty 2 tiers 1 to 5. Complete lets one song be missing
// in a tier with a bonus, so the bonus song is checked by name as well.
bool CampaignStats::IsDifficultyComplete(int difficulty) const {
  if (!IsValidDifficulty(difficulty)) return false;
  for (int tier = 1; tier <= difficulty + 3; ++tier) {
    if (!Complete(tier, difficulty)) return false;
    const ZuStr bonus = GetLevelName(difficulty, tier);
    if (!bonus.Empty() && !IsLevelCompleted(difficulty, bonus)) return false;
  }
  return true;
}

// The last song of a tier's list is its bonus song, but only if the tier has a beatval at this
// difficulty; otherwise the name is empty.
ZuStr CampaignStats::GetLevelName(int difficulty, int tier) const {
  const auto& list = MetSessionTable::Entry(tier);
  if (list.empty() || Beatval(tier - 1, difficulty) == 0) return {};
  return list.back().name;
}

// Asks whether the tier itself is complete at a difficulty that counts for it: any for tiers 1 and
// 2, 1 or 2 for tier 3, and only 2 for tiers 4 and 5.
bool CampaignStats::IsTierOpen(int tier) const {
  switch (tier) {
    case 1:
    case 2:
      return Complete(tier, 0) || Complete(tier, 1) || Complete(tier, 2);
    case 3:
      return Complete(3, 1) || Complete(3, 2);
    case 4:
    case 5:
      return Complete(tier, 2);
    default:
      return false;
  }
}

bool CampaignStats::IsBonusTierOpen() const {
  return IsDifficultyComplete(2) && !MetSessionTable::Entry(kBonusList).empty();
}

bool CampaignStats::IsBonusTierComplete() const {
  const auto& list = MetSessionTable::Entry(kBonusList);
  return IsDifficultyComplete(2) && list.size() >= 2 && IsLevelCompleted(2, list.front().name);
}

// To be asked before the level is marked, since a completed level gives false. With 20 songs in
// the difficulty's tiers it is true when 19 are completed.
bool CampaignStats::CompletesDifficulty(const GameParams& params) const {
  const int d = params.difficulty;
  if (!IsValidDifficulty(d) || IsLevelCompleted(d, params.level)) return false;
  int completed = 0, songs = 0;
  for (int tier = 1; tier <= d + 3; ++tier) {
    completed += mCompletedCount[d][tier - 1];
    songs += mTierSongCount[tier - 1];
  }
  return completed == songs - 1;
}

int CampaignStats::GetTierTally(int difficulty, int tier) const {
  return IsValidDifficulty(difficulty) && tier >= 1 && tier <= kTiers ? mBonusEarned[difficulty][tier - 1] : 0;
}

int CampaignStats::GetTierTally2(int difficulty, int tier) const {
  return IsValidDifficulty(difficulty) && tier >= 1 && tier <= kTiers ? mScoreSum[difficulty][tier - 1] : 0;
}

void CampaignStats::SubmitScore(int difficulty, const ZuStr& name, int score) {
  LevelStats* record = Find(name);
  if (!record || !IsValidDifficulty(difficulty) || record->skills[difficulty].bestScore >= score) return;
  record->skills[difficulty].bestScore = score;
  // Progress depends on completed songs alone, so a better score needs only the score tally.
  UpdateScoreTally(difficulty, Tier(name));
}

void CampaignStats::MarkLevelCompleted(int difficulty, const ZuStr& name) {
  LevelStats* record = Find(name);
  if (!record || !IsValidDifficulty(difficulty) || record->skills[difficulty].completed) return;
  record->skills[difficulty].completed = true;
  // The count must be renewed first, because the score tally and the progress both read it through
  // Complete.
  UpdateCompletedCount(difficulty, Tier(name));
  UpdateScoreTally(difficulty, Tier(name));
  ComputeProgress();
}

void CampaignStats::Assign(const CampaignStats& other) {
  // Only the records are copied; the tallies are derived again from them.
  mLevels = other.mLevels;
  RecomputeAll();
}

void CampaignStats::Save(OBStream& out) const {
  out << int32_t{kVersion} << static_cast<int32_t>(mLevels.size());
  for (const LevelStats& record : mLevels) record.Save(out);
}

void CampaignStats::Load(IBStream& in) {
  // The records read this variable to choose their form, so it is set before they load and put
  // back to the current version afterwards.
  gLoadVersion = in.Get<int32_t>();
  // A record takes at least its version, a name length, a stage and its results: an older record has ints for the
  // first three and a result count, a newer one a byte, an int, a byte and three results. A form of another version
  // reads no records, so its count is held only to what memory gives.
  int count = 0;
  if (gLoadVersion == 1 || gLoadVersion == 2) {
    count = in.ReadCount(gLoadVersion == 1 ? 4 + 4 + 4 + 4 : 1 + 4 + 1 + 3 * 4);
  } else if (count = in.Get<int32_t>(); count < 0 || count > kMaxUnreadRecords) {
    in.SetFail();
    count = 0;
  }
  mLevels.resize(count);
  for (LevelStats& record : mLevels) record.Load(in);
  for (LevelStats& record : mLevels) record.skills.resize(LevelStats::kSkills);
  gLoadVersion = kVersion;
  // Stored tiers may differ from the current ones and songs may be new, so the records are matched
  // with the session table before anything is counted.
  SyncWithLevelList();
}

void CampaignStats::Print(std::ostream& out) const {
  for (size_t i = 0; i < mLevels.size(); ++i) out << "levels[" << i << "]\n";
}

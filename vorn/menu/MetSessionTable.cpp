/*
 * Keeps the level and arena lists that the scripts define and answers questions about them.
 * FillStages and FillArenas evaluate the script expressions into one shared set of tables, and the
 * lookups only read those, so a list is empty until its fill has run. CollectLevels combines the
 * stage lists with the first player's campaign progress to decide which levels are on offer. The
 * remaining functions turn codes into menu texts and player numbers into colours.
 */
#include "vorn/menu/MetSessionTable.h"

#include <algorithm>
#include <array>

#include "host/kernel/Device.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/script/ScriptEval.h"

namespace {

struct Tables {
  std::vector<ZuStr> names;
  std::array<std::vector<MetSessionEntry>, MetSessionTable::kStages> stages;
  std::vector<MetSessionEntry> soloArenas;
  std::vector<MetSessionEntry> localArenas;
  // Stays empty; it gives Entry something lasting to refer to when the stage is out of range.
  std::vector<MetSessionEntry> none;
};

Tables& Get() { return host::Device<Tables>(); }

// The sort is stable, so entries with equal order keep the sequence in which the scripts listed
// them.
void SortByOrder(std::vector<MetSessionEntry>& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
}

// The community name is passed to the script as the argument that selects the arenas. The list is
// cleared first, so filling again replaces it.
void FillArenaList(std::vector<MetSessionEntry>& list, const char* community) {
  std::vector<ZuStr> names;
  ScriptEvalStringList(names, ExprId::Arenas, community);
  list.clear();
  for (const ZuStr& name : names) list.push_back({name, ScriptEvalInt(ExprId::ArenaOrder, name)});
  SortByOrder(list);
}

}  // namespace

namespace MetSessionTable {

void FillStages() {
  Tables& tables = Get();
  ScriptEvalStringList(tables.names, ExprId::Levels);
  for (auto& stage : tables.stages) stage.clear();
  for (const ZuStr& name : tables.names) {
    const int stage = ScriptEvalInt(ExprId::LevelStage, name);
    // Stages count from 1, while the array counts from 0. A level outside the range lands in no
    // stage list but remains in the name list, so Contains still finds it.
    if (stage < 1 || stage > kStages) continue;
    tables.stages[stage - 1].push_back({name, ScriptEvalInt(ExprId::LevelOrder, name)});
  }
  for (auto& stage : tables.stages) SortByOrder(stage);
}

void FillArenas() {
  FillArenaList(Get().soloArenas, "solo");
  FillArenaList(Get().localArenas, "local");
}

const std::vector<ZuStr>& Names() { return Get().names; }

bool Contains(const ZuStr& name) {
  const auto& names = Get().names;
  return std::find(names.begin(), names.end(), name) != names.end();
}

const std::vector<MetSessionEntry>& Entry(int stage) {
  return stage >= 1 && stage <= kStages ? Get().stages[stage - 1] : Get().none;
}

// Local arenas are given only when a manager exists and is in local mode; every other case, a
// missing manager included, gets the solo list.
const std::vector<MetSessionEntry>& Current() {
  GameManager* manager = TheApp().GetGameManager();
  const bool local = manager && manager->GetPlayMode() == static_cast<int>(PlayMode::Local);
  return local ? Get().localArenas : Get().soloArenas;
}

const std::vector<MetSessionEntry>& SoloArenas() { return Get().soloArenas; }

const std::vector<MetSessionEntry>& LocalArenas() { return Get().localArenas; }

namespace {

constexpr int kBonusStage = 6;

/// The last ordinary stage that a skill opens; 0 for none.
int LastStageOfSkill(int skill) {
  switch (skill) {
    case 0:
      return 3;
    case 1:
      return 4;
    case 2:
      return 5;
    default:
      return 0;
  }
}

}  // namespace

// Appends to the list without clearing it. Only a limitBySkill of exactly 1 applies the skill:
// skill 1 then gives stages 1 to 4 and stops, while skill 2 gives 1 to 5 and goes on to the bonus
// stage. An unknown skill gives nothing. Without the limit, stages 1 to 5 are followed by the
// bonus check whatever the skill.
void CollectLevels(std::vector<ZuStr>& out, int skill, int limitBySkill) {
  const bool limited = limitBySkill == 1;
  const int lastStage = limited ? LastStageOfSkill(skill) : kBonusStage - 1;
  for (int stage = 1; stage <= lastStage; ++stage)
    for (const MetSessionEntry& level : Entry(stage)) out.push_back(level.name);
  if (limited && skill != 2) return;
  // Without a player the bonus stage stays closed.
  const MetPersonaData* first = MetGetFirstPlayer();
  if (!first) return;
  const auto& bonus = Entry(kBonusStage);
  // At most two bonus levels are offered, the first two by order, and each has its own condition.
  // The size checks cover a bonus stage that the scripts left short or empty.
  if (bonus.size() > 0 && first->campaign.IsBonusTierOpen()) out.push_back(bonus[0].name);
  if (bonus.size() > 1 && first->campaign.IsBonusTierComplete()) out.push_back(bonus[1].name);
}

}  // namespace MetSessionTable

// Codes without a case of their own, such as -8 and -9, share the unknown-error text.
ZuStr MetNetConnectErrorText(int code) {
  switch (code) {
    case -13:
      return MetGetText(MetText::kNetNoDevice);
    case -12:
      return MetGetText(MetText::kNetHardware);
    case -11:
      return MetGetText(MetText::kNetOtherDevice);
    case -10:
      return MetGetText(MetText::kNetTimedOut);
    case -7:
      return MetGetText(MetText::kNetOtherConsole);
    case -6:
      return MetGetText(MetText::kNetReadConfig);
    case -5:
      return MetGetText(MetText::kNetDataFormat);
    default:
      return MetGetText(MetText::kNetUnknownError);
  }
}

// A skill outside 0 to 2 gives an empty string instead of an error.
ZuStr MetSkillText(int skill) {
  switch (skill) {
    case 0:
      return MetGetText(MetText::kEasy);
    case 1:
      return MetGetText(MetText::kNormal);
    case 2:
      return MetGetText(MetText::kExpert);
    default:
      return {};
  }
}

// Null when there is no manager or no persona yet, so callers have to check. The persona stays
// owned by the manager's list.
MetPersonaData* MetGetFirstPlayer() {
  GameManager* manager = TheApp().GetGameManager();
  if (!manager || manager->GetPersonas().empty()) return nullptr;
  return manager->GetPersonas().front().get();
}

// Players 0 to 3 have fixed colours, and any other number, such as -1 or 4, gets the fallback {0,
// 1, 1, 1}. The result is the caller's own object, so the call can be used directly in an
// expression.
MetRgba& MetGetPlayerColor(MetRgba& out, int player) {
  static constexpr MetRgba kColours[] = {{0, 1, 0, 1}, {0.65f, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}};
  out = player >= 0 && player < 4 ? kColours[player] : MetRgba{0, 1, 1, 1};
  return out;
}

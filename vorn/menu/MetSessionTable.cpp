#include "vorn/menu/MetSessionTable.h"

#include <algorithm>
#include <array>

#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/script/ScriptEval.h"

namespace {

struct Tables {
  std::vector<ZuStr> names;
  std::array<std::vector<MetSessionEntry>, MetSessionTable::kStages> stages;
  std::vector<MetSessionEntry> soloArenas;
  std::vector<MetSessionEntry> localArenas;
  std::vector<MetSessionEntry> none;
};

Tables& Get() {
  static Tables tables;
  return tables;
}

void SortByOrder(std::vector<MetSessionEntry>& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
}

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

const std::vector<MetSessionEntry>& Current() {
  GameManager* manager = TheApp().GetGameManager();
  const bool local = manager && manager->GetPlayMode() == static_cast<int>(PlayMode::Local);
  return local ? Get().localArenas : Get().soloArenas;
}

}  // namespace MetSessionTable

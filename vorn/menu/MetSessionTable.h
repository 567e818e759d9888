#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"

/// A level or an arena with its place in the menus.
struct MetSessionEntry {
  ZuStr name;
  int order = 0;
};

/// The menus' tables of levels, stages and arenas, read from the scripts. Stage 6 is the bonus stage.
namespace MetSessionTable {

inline constexpr int kStages = 6;

/// Rebuilds the level names and the stage lists, each sorted by order.
void FillStages();
void FillArenas();

const std::vector<ZuStr>& Names();
bool Contains(const ZuStr& name);
/// Stage 1 to 6; any other stage is empty.
const std::vector<MetSessionEntry>& Entry(int stage);
/// The arenas of the current play mode.
const std::vector<MetSessionEntry>& Current();

}  // namespace MetSessionTable

#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"

class MetPersonaData;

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
/// The arenas of the current play mode: the local ones in local multiplayer, the solo ones otherwise.
const std::vector<MetSessionEntry>& Current();
const std::vector<MetSessionEntry>& SoloArenas();
const std::vector<MetSessionEntry>& LocalArenas();

/// Appends the levels the player may pick, in stage order. With limitBySkill 1, skill 0 opens stages 1 to 3, skill 1
/// stages 1 to 4 and skill 2 stages 1 to 5 and the bonus stage; otherwise stages 1 to 5 and the bonus stage. The
/// bonus stage gives its first level when the first player's bonus tier is open and its second when it is complete;
/// without a player it is closed.
void CollectLevels(std::vector<ZuStr>& out, int skill, int limitBySkill);

}  // namespace MetSessionTable

/// The text of an internet connection error code.
ZuStr MetNetConnectErrorText(int code);
/// "EASY", "NORMAL" or "EXPERT"; empty for any other skill.
ZuStr MetSkillText(int skill);
/// The first of the players of the next game, or null.
MetPersonaData* MetGetFirstPlayer();

struct MetRgba {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const MetRgba&) const = default;
};
/// Green, violet, yellow and red for players 0 to 3, cyan for any other.
MetRgba& MetGetPlayerColor(MetRgba& out, int player);

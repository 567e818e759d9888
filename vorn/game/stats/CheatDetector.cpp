/*
 * Keeps a history of recent button presses for four controller ports and runs the DoCheat script
 * when a secret code appears in one. The two code tables are filled once and handed out by
 * reference, so detectors point at them and do not own them. The histories live outside the
 * detectors, which is why constructing one wipes what was pressed before.
 */
#include "vorn/game/stats/CheatDetector.h"

#include <algorithm>
#include <array>

#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/script/ScriptEval.h"

namespace {

// Button numbers of the codes.
constexpr int T = 1, C = 2, X = 3, S = 4, L2 = 5, R2 = 6, L1 = 7, R1 = 8, U = 13, R = 14, D = 15, L = 16;

constexpr int kControllers = 4;
constexpr int kFirstAxis = 100;
// Inclusive and compared in double: a float 0.1 widens to slightly more than this and so counts as
// a press.
constexpr double kMinPress = 0.1;
constexpr Sch::Time kPause = 750'000'000;

struct CheatHistory {
  Sch::Time lastPressTime = 0;
  std::vector<int> presses;
};

std::array<CheatHistory, kControllers>& Histories() {
  static std::array<CheatHistory, kControllers> histories;
  return histories;
}

std::vector<CheatCode>& GameTable() {
  static std::vector<CheatCode> table;
  return table;
}

std::vector<CheatCode>& MenuTable() {
  static std::vector<CheatCode> table;
  return table;
}

void FillTables() {
  static bool filled = false;
  if (std::exchange(filled, true)) return;
  GameTable() = {
      {"activatelistenmode", {L1, R1, L1, R1}},
      {"activatepracticemode", {U, U, D, D, L, R, X}},
      {"autocatcher", {S, C, S, C, T}},
      {"freestyle", {T, T, C, C, X}},
      {"multiplier", {L2, R2, L2, R2, S}},
      {"neutralizer", {D, D, U, X, X}},
      {"crippler", {L, L, R, T, S}},
      {"bumper", {U, R, D, L, C}},
      {"biggem", {X, S, T, C, X, S, T, C}},
      {"nolattice", {R1, R2, L1, L2, R1, R2, L1, L2}},
      {"lsdmode", {L, R, L, R, T, X, T, X}},
  };
  MenuTable() = {
      {"enableteamvorns", {U, D, U, D, S, C, S, C}},
      // Shoulder buttons only, so that the code can be entered on any menu, the pause screen too, without moving it.
      {"activateallaccessmode", {L1, L1, R1, R1, L2, L2, R2, R2, L1, R1, L2, R2, L1, R1, L2, R2, L1}},
      {"enablepowerupcheats", {T, S, C, X, T, S, C, X}},
      {"expansionpacktoggle", {R, R, L, L, D, U}},
  };
}

/// The scheduler's time in whole milliseconds, as its timer counts it from its base.
Sch::Time NowNs() {
  Sch::Scheduler* scheduler = TheApp().GetScheduler();
  return scheduler ? scheduler->GetTimer().SinceBase() : Sch::Time{GetTimeMs()} * Sch::kMillisecond;
}

}  // namespace

const std::vector<CheatCode>& InputCheatDetector::GameCodes() {
  FillTables();
  return GameTable();
}

const std::vector<CheatCode>& InputCheatDetector::MenuCodes() {
  FillTables();
  return MenuTable();
}

InputCheatDetector::InputCheatDetector(const std::vector<CheatCode>& codes) : mCodes(codes) {
  FillTables();
  for (CheatHistory& history : Histories()) history.presses.clear();
}

void InputCheatDetector::OnControllerEvent(InputDevice device, int port, int button, float value) {
  if (device != InputDevice::Joy || button >= kFirstAxis || static_cast<double>(value) < kMinPress) return;
  if (port < 1 || port > kControllers) return;
  CheatHistory& history = Histories()[port - 1];
  const Sch::Time now = NowNs();
  // Exactly 0.75 s already starts over: after a press at 2.0 s, one at 2.7 s continues the
  // sequence and one at 2.75 s begins a new one. Clearing before the push keeps the late press as
  // the first.
  if (now >= history.lastPressTime + kPause) history.presses.clear();
  history.presses.push_back(button);
  history.lastPressTime = now;
  for (const CheatCode& code : mCodes) {
    // An empty pattern is found at the start of any range, so such a code would fire on every
    // press.
    if (code.buttons.empty()) continue;
    // The code may sit anywhere in the history, so wrong presses before it do no harm: T, S, C, S,
    // C, T still holds S, C, S, C, T.
    if (std::search(history.presses.begin(), history.presses.end(), code.buttons.begin(), code.buttons.end()) ==
        history.presses.end()) {
      continue;
    }
    // With the history empty no later code can match, so one press triggers at most one cheat, the
    // first in table order. The script gets the port counted from 0.
    history.presses.clear();
    ScriptExec(ExprId::DoCheat, code.name, port - 1);
  }
}

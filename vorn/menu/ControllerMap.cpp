/*
 * Holds a controller's bindings as a flat list of input numbers, one per action index, starting
 * from a table of defaults. The settings rows and choices are small index tables over that list: a
 * row leads to an action index, a choice to an input, and back again. The two sticks are always
 * handed out together, so assigning one to a row also moves the other. Saving writes the list
 * behind a version, and loading replaces it only once a whole record has been read.
 */
#include "vorn/menu/ControllerMap.h"

#include <array>

#include "vorn/core/stream/BinStream.h"
#include "vorn/game/players/InputMap.h"

namespace {

struct Action {
  InputAction code;
  int defaultInput;
  int group;
};

// The position in this table is the action index used by the map, the rows and the saved record,
// so reordering it changes what stored entries mean. An action code can repeat: the six riff
// entries form pairs told apart by groups 0, 1 and 2.
constexpr std::array<Action, ControllerMap::kActions> kActionTable = {{
    {InputAction::RotateRight, 14, 0},
    {InputAction::RotateLeft, 16, 0},
    {InputAction::Advance, 13, 0},
    {InputAction::Loop, 15, 0},
    {InputAction::Riff, 7, 0},
    {InputAction::Riff, 4, 0},
    {InputAction::Riff, 8, 1},
    {InputAction::Riff, 1, 1},
    {InputAction::Riff, 6, 2},
    {InputAction::Riff, 2, 2},
    {InputAction::Erase, 3, 0},
    {InputAction::AxisEffect, 101, 0},
    {InputAction::Register, 100, 0},
    {InputAction::PowerupX, 102, 0},
    {InputAction::PowerupY, 103, 0},
    {InputAction::PowerupButton, 11, 0},
    {InputAction::Playback, 9, 0},
}};

// Rows 0 to 6 lead to actions 4 to 10. Rows 7 and 8 each stand for a whole stick through one of
// its axes, actions 12 and 14.
constexpr std::array<int, ControllerMap::kRows> kRowActions = {4, 5, 6, 7, 8, 9, 10, 12, 14};
constexpr std::array<int, 10> kChoiceInputs = {
    4, 1, 2, 3, 7, 5, 8, 6, ControllerMap::kLeftStick, ControllerMap::kRightStick};

// These are positions in kActionTable and must move with it.
enum ActionIndex { kAxisEffect = 11, kRegister = 12, kPowerupX = 13, kPowerupY = 14, kPowerupButton = 15 };

}  // namespace

ControllerMap::ControllerMap() {
  for (const Action& action : kActionTable) mEntries.push_back(action.defaultInput);
}

int32_t ControllerMap::ActionCode(int index) {
  return index >= 0 && index < kActions ? static_cast<int32_t>(kActionTable[index].code) : 0;
}

int ControllerMap::ButtonGroup(int index) { return index >= 0 && index < kActions ? kActionTable[index].group : 0; }

int ControllerMap::RowAction(int row) { return row >= 0 && row < kRows ? kRowActions[row] : -1; }

int ControllerMap::ChoiceInput(int choice) {
  return choice >= 0 && choice < static_cast<int>(kChoiceInputs.size()) ? kChoiceInputs[choice] : -1;
}

// The reverse of ChoiceInput, except that both axes of a stick give that stick's choice: 100 gives
// 8 and 103 gives 9. Button 7 gives 4, its place among the choices, while button 11 is not offered
// and gives -1.
int ControllerMap::InputChoice(int input) {
  if (input == 100 || input == 101) return 8;
  if (input == 102 || input == 103) return 9;
  for (int choice = 0; choice < 8; ++choice)
    if (kChoiceInputs[choice] == input) return choice;
  return -1;
}

int ControllerMap::RowChoice(int row) const {
  const int action = RowAction(row);
  return action >= 0 && action < Size() ? InputChoice(mEntries[action]) : -1;
}

// Rewrites both stick pairs and the power-up button in one go, so the two functions can't end up
// on the same stick.
void ControllerMap::SetSticks(bool expressionOnLeft) {
  if (Size() < kActions) mEntries.resize(kActions, -1);
  mEntries[kAxisEffect] = expressionOnLeft ? 101 : 103;
  mEntries[kRegister] = expressionOnLeft ? 100 : 102;
  mEntries[kPowerupX] = expressionOnLeft ? 102 : 100;
  mEntries[kPowerupY] = expressionOnLeft ? 103 : 101;
  mEntries[kPowerupButton] = expressionOnLeft ? 11 : 12;
}

void ControllerMap::Assign(int row, int choice) {
  const int action = RowAction(row);
  const int input = ChoiceInput(choice);
  if (action < 0 || action >= Size()) return;
  if (input != kLeftStick && input != kRightStick) {
    mEntries[action] = input;
    return;
  }
  const bool expressionRow = action == kAxisEffect || action == kRegister;
  const bool effectsRow = action == kPowerupX || action == kPowerupY;
  if (!expressionRow && !effectsRow) return;
  // Naming one stick settles both. For row 8 with the left stick the comparison is true == false,
  // so expression goes to the right: actions 11 and 12 get 103 and 102, the power-up axes 100 and
  // 101, and its button 12.
  SetSticks((input == kLeftStick) == expressionRow);
}

void ControllerMap::Save(OBStream& out) const {
  out << int32_t{kVersion} << static_cast<int32_t>(mEntries.size());
  for (int32_t entry : mEntries) out << entry;
}

void ControllerMap::Load(IBStream& in) {
  const auto version = in.Get<int32_t>();
  const int count = in.ReadCount(4);
  if (version < kVersion) {
    // The old entries are still consumed, which leaves the stream at whatever follows this record.
    for (int i = 0; i < count; ++i) in.Get<int32_t>();
    return;
  }
  // A count that the record cannot hold has failed the stream: the map stays as it was.
  if (in.Fail()) return;
  // Reading into a local list keeps a failure halfway from leaving the map half changed.
  std::vector<int32_t> entries(count);
  for (int32_t& entry : entries) in >> entry;
  if (in.Fail()) return;
  // A short map would be read up to the last action: the missing ones keep their defaults.
  for (int action = count; action < kActions; ++action) entries.push_back(kActionTable[action].defaultInput);
  mEntries = std::move(entries);
}

#pragma once

#include <cstdint>
#include <vector>

class IBStream;
class OBStream;

/// Binds the game's 17 controller actions to the inputs of one controller: entry i holds the button or axis number
/// for action index i. It also carries the configuration screen's rows and choices.
class ControllerMap {
 public:
  static constexpr int kActions = 17;
  static constexpr int kRows = 9;
  static constexpr int kVersion = 4;
  static constexpr int kLeftStick = 500;
  static constexpr int kRightStick = 501;

  ControllerMap();

  bool operator==(const ControllerMap&) const = default;

  int Size() const { return static_cast<int>(mEntries.size()); }
  int operator[](int index) const { return mEntries.at(index); }

  static int32_t ActionCode(int index);
  static int ButtonGroup(int index);
  static int RowAction(int row);
  static int ChoiceInput(int choice);
  static int InputChoice(int input);
  int RowChoice(int row) const;
  void Assign(int row, int choice);

  void Save(OBStream& out) const;
  /// Forms of an older version are read past and leave the map as it was, as does a record that the stream cannot
  /// deliver. A short map is completed with the default inputs.
  void Load(IBStream& in);

 private:
  void SetSticks(bool expressionOnLeft);

  std::vector<int32_t> mEntries;
};

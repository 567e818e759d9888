#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/memcard/MemcardUser.h"

class ControllerMap;
class MetButtonList;

namespace Rnd {
class Mesh;
class Text;
}  // namespace Rnd

/// One player rebinds the note buttons, the erase and powerup button and the two sticks of one controller. The
/// working copy lives in the nine value texts: a letter 'a' to 'h' for a button (drawn as its symbol), "o" for a row
/// without one, or a stick's name. Only a complete configuration is written, on confirm, into that controller's map
/// in the global settings, and then saved or marked for saving. Only the configured controller's input counts.
class MetConfigControllerScreen : public MetScreenMultiSoundBank, public MemcardUser {
 public:
  static constexpr int kRows = 9;
  static constexpr int kChoices = 10;
  static constexpr char kFirstGlyph = 'a';
  /// The mark of a row without a button.
  static constexpr const char* kUnassigned = "o";
  static constexpr const char* kLeftStick = "left analog stick";
  static constexpr const char* kRightStick = "right analog stick";
  static constexpr const char* kMissingKey = "missingconfigvals";

  MetConfigControllerScreen(MetRenderer* renderer, int loadZone);
  ~MetConfigControllerScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// The controller (0 to 3) to configure; the opening screen sets it before showing this one.
  void SetController(int index) { controller = index; }
  int GetController() const { return controller; }

  void Enter() override;
  void Leave() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnBack(int pad) override;
  void OnUpDown(int pad) override;
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  /// The working state of a row as its value text shows it.
  ZuStr RowValue(int row) const;
  MetButtonList& Rows() { return *rowButtons; }

 private:
  int SelectedRow() const;
  void ShowMap(const ControllerMap& map);
  void SetRow(int row, const ZuStr& value);
  void Cycle(int row, bool forward);
  void ClearConflicts(int row);
  void ShowIcons();
  bool IsComplete() const;
  void WriteConfiguration();
  bool FromThisController(int pad) const { return pad == controller + 1; }

  std::unique_ptr<MetButtonList> rowButtons;
  std::vector<Rnd::Mesh*> choiceIcons;
  std::vector<ZuStr> choiceIconNames;
  std::vector<Rnd::Text*> valueTexts;
  std::vector<ZuStr> valueTextNames;
  /// Each visit starts on the first controller unless the opening screen says otherwise.
  int controller = 0;
};

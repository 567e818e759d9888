#pragma once

#include <span>
#include <vector>

#include "vorn/core/ZuStr.h"

namespace Rnd {
class Button;
}

/// A menu of buttons of a screen's render file with one selection. Moving the selection skips disabled buttons and
/// wraps round at both ends; the selected button is highlighted. The buttons belong to the render file.
class MetButtonList {
 public:
  MetButtonList() = default;
  MetButtonList(const MetButtonList&) = delete;
  MetButtonList& operator=(const MetButtonList&) = delete;
  virtual ~MetButtonList() = default;

  /// Appends the button of that name; a label that is not empty becomes its text. A name that is no button prints
  /// "bad button is NAME" and still takes its place, so that the buttons after it keep their indices; that place is
  /// never selected by a move and has no states.
  void AddButton(const ZuStr& name, const ZuStr& label);
  void AddButtonObject(Rnd::Button* button, const ZuStr& label);
  /// Forgets the buttons; the selected index stays as it was.
  void Clear() { mButtons.clear(); }

  /// -1 selects nothing. Selecting the selected index changes nothing.
  void Select(int index);
  /// By one enabled button; when there is none the selection stays.
  virtual void Prev();
  virtual void Next();
  /// Every change of the selection goes through here, with the old selection still in place.
  virtual void OnChange(int oldIndex, int newIndex);

  /// Null for -1 and for a place whose name was no button.
  Rnd::Button* GetButton(int index) const;
  int GetSelected() const { return mSelected; }
  Rnd::Button* GetCurrent() const { return mCurrent; }
  int Count() const { return static_cast<int>(mButtons.size()); }

 private:
  bool Reachable(int index) const;
  void Step(int direction);

  Rnd::Button* mCurrent = nullptr;
  std::vector<Rnd::Button*> mButtons;
  int mSelected = -1;
};

/// One row of a menu's button table: the button's name in the render file and the text ids of its label and of its
/// help line.
struct MetButtonRow {
  const char* name;
  int label;
  int help;
};

/// Appends the buttons of the rows, labelled, in order.
void MetAddButtons(MetButtonList& buttons, std::span<const MetButtonRow> rows);
/// The help lines of the rows, in order.
std::vector<ZuStr> MetHelpLines(std::span<const MetButtonRow> rows);

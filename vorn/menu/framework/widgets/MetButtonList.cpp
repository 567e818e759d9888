/*
 * Keeps one selected index over a list of buttons and turns moves into state changes on the
 * buttons. Prev and Next share Step, which searches for a button that is not disabled, while
 * Select takes its index as given. Both hand the old and new index to the virtual OnChange. The
 * free functions at the end work from a table of rows.
 */
#include "vorn/menu/framework/widgets/MetButtonList.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/text/Text.h"

void MetButtonList::AddButton(const ZuStr& name, const ZuStr& label) {
  Rnd::Button* button = Rnd::Button::Find(name);
  if (!button) ConsolePrintf("bad button is %s\n", name.c_str());
  AddButtonObject(button, label);
}

void MetButtonList::AddButtonObject(Rnd::Button* button, const ZuStr& label) {
  mButtons.push_back(button);
  if (button && !label.Empty() && button->GetText()) button->GetText()->SetText(label);
}

void MetButtonList::Select(int index) {
  if (mButtons.empty() || index == mSelected) return;
  if (index == -1) {
    if (Rnd::Button* old = GetButton(mSelected)) old->SetState(Rnd::Button::kPlain);
    mSelected = -1;
    mCurrent = nullptr;
    return;
  }
  OnChange(mSelected, index);
  mSelected = index;
  mCurrent = GetButton(index);
}

void MetButtonList::Prev() { Step(-1); }

void MetButtonList::Next() { Step(1); }

void MetButtonList::OnChange(int oldIndex, int newIndex) {
  if (oldIndex == newIndex) return;
  if (Rnd::Button* old = GetButton(oldIndex)) old->SetState(Rnd::Button::kPlain);
  if (Rnd::Button* now = GetButton(newIndex)) now->SetState(Rnd::Button::kHighlighted);
}

Rnd::Button* MetButtonList::GetButton(int index) const {
  return index >= 0 && index < Count() ? mButtons[index] : nullptr;
}

// An empty place counts as disabled, so Step passes over both in the same way.
bool MetButtonList::Reachable(int index) const {
  const Rnd::Button* button = GetButton(index);
  return button && button->GetState() != Rnd::Button::kDisabled;
}

void MetButtonList::Step(int direction) {
  if (mButtons.empty()) return;
  const int old = mSelected;
  const int count = Count();
  // After a Clear the selection may lie beyond the new buttons.
  if (mSelected >= count) mSelected = direction > 0 ? -1 : count;
  // Wrapping comes before the test: with three buttons, Next from 2 reaches 3 and becomes 0, and
  // Prev from -1 reaches -2 and becomes 2. After as many refusals as there are buttons every place
  // has been tried, so the old index is put back.
  for (int skipped = 0;;) {
    mSelected += direction;
    if (mSelected >= count) mSelected = 0;
    if (mSelected < 0) mSelected = count - 1;
    if (Reachable(mSelected)) break;
    if (++skipped == count) {
      mSelected = old;
      break;
    }
  }
  mCurrent = GetButton(mSelected);
  OnChange(old, mSelected);
}

// With a list that starts empty, row i becomes button i, which is also the position of its line in
// MetHelpLines.
void MetAddButtons(MetButtonList& buttons, std::span<const MetButtonRow> rows) {
  for (const MetButtonRow& row : rows) buttons.AddButton(row.name, MetGetText(row.label));
}

std::vector<ZuStr> MetHelpLines(std::span<const MetButtonRow> rows) {
  std::vector<ZuStr> lines;
  for (const MetButtonRow& row : rows) lines.push_back(MetGetText(row.help));
  return lines;
}

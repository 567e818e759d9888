/*
 * Shows a window of a few rows onto a longer list by filling a fixed set of cloned row views
 * through a provider. The scroll state is the selected item and the cursor row: the first visible
 * item is their difference, so moving one without the other scrolls the window. A caller gives the
 * count first, then the selection, then asks for a refresh, because selecting places the window
 * against the count and neither setter redraws the rows.
 */
#include "vorn/menu/framework/widgets/ScrollingList.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

ScrollingList::ScrollingList(ListDataProvider* provider, int rowSpacing, int visibleRows, Rnd::View* rowTemplate,
                             Rnd::Mesh* highlight, Rnd::Mesh* upArrow, Rnd::Mesh* downArrow, int listId)
    : mProvider(provider),
      mVisibleRows(visibleRows),
      mRowSpacing(rowSpacing),
      mTemplate(rowTemplate),
      mHighlight(highlight),
      mUpArrow(upArrow),
      mDownArrow(downArrow),
      mListId(listId) {
  // The rows are the list's own for the run, not the loading screen's zone.
  const ZoneScope heap(kNoZone);
  // The children are shown before the cloning so that the rows are copied from visible parts.
  mTemplate->Draws().ForEach([](Rnd::Drawable& child) { child.SetShowing(true); });
  for (int row = 0; row < mVisibleRows; ++row) CloneRow(row);
  mTemplate->Rnd::Drawable::SetShowing(false);
  // PlaceHighlight measures every row from this position, so it is taken before the highlight
  // first moves.
  if (mHighlight) mHighlightBase = mHighlight->LocalXfm();
}

ScrollingList::~ScrollingList() {
  // The mesh outlives the list, so it goes back to row 0; a later list on the same mesh would
  // otherwise take a shifted position as its base.
  mCursorRow = 0;
  PlaceHighlight();
}

void ScrollingList::CloneRow(int row) {
  Rnd::Object* clone = Rnd::Manager::CloneTree(mTemplate, MakeString("v_%02d_", row), Rnd::kCopyChildren, true, true);
  // The list owns every object of the cloned tree here; the row, item and text vectors hold plain
  // pointers to them.
  for (Rnd::Object* object : Rnd::Manager::NewObjects()) mClones.emplace_back(object);
  auto* view = dynamic_cast<Rnd::View*>(clone);
  if (!view) Fatal("row %d of the list %s is not a view\n", row, mTemplate->Name().c_str());
  Transform xfm = mTemplate->LocalXfm();
  xfm.pos.z -= static_cast<float>(row * mRowSpacing);
  view->SetLocalXfm(xfm);
  view->SetNeedUpdate();
  BuildRowItems(view);
  mRowViews.push_back(view);
}

void ScrollingList::BuildRowItems(Rnd::View* row) {
  std::vector<Item>& items = mRowItems.emplace_back();
  for (Rnd::Drawable* child : row->Draws()) {
    if (auto* text = dynamic_cast<Rnd::Text*>(child)) {
      items.push_back({.text = text});
      mTexts.push_back(text);
    } else if (auto* mesh = dynamic_cast<Rnd::Mesh*>(child)) {
      items.push_back({.mesh = mesh});
    }
  }
}

void ScrollingList::ShowHighlight(bool show) {
  mHighlightShown = show;
  if (mHighlight) mHighlight->SetShowing(show);
}

void ScrollingList::AfterPanelShown() {
  mTemplate->Rnd::Drawable::SetShowing(false);
  ShowHighlight(mHighlightShown);
  UpdateArrows();
}

void ScrollingList::PlaceHighlight() {
  if (!mHighlight) return;
  Transform xfm = mHighlight->LocalXfm();
  xfm.pos = mHighlightBase.pos;
  xfm.pos.z -= static_cast<float>(mCursorRow * mRowSpacing);
  mHighlight->SetLocalXfm(xfm);
  mHighlight->SetNeedUpdate();
}

void ScrollingList::UpdateArrows() {
  if (mUpArrow) mUpArrow->SetShowing(CanScrollUp());
  if (mDownArrow) mDownArrow->SetShowing(CanScrollDown());
}

void ScrollingList::Refresh() {
  // SetCount may lower the selection and leave the cursor row, which makes Top() negative until
  // SetSelected runs: selection 6 on row 4, cut to 3 items, gives 2 - 4 = -2.
  const int first = std::max(Top(), 0);
  for (int row = 0; row < mVisibleRows; ++row) {
    const int item = first + row;
    Rnd::View* view = mRowViews[row];
    if (item >= mCount) {
      view->Rnd::Drawable::SetShowing(false);
      continue;
    }
    view->Rnd::Drawable::SetShowing(true);
    const std::vector<Item>& items = mRowItems[row];
    for (int column = 0; column < std::ssize(items); ++column) {
      if (items[column].mesh) {
        mProvider->SetItemMesh(item, column, items[column].mesh, mListId);
      } else {
        mProvider->SetItemText(item, column, items[column].text, mListId);
      }
    }
  }
  UpdateArrows();
}

void ScrollingList::SetCount(int count) {
  mCount = count;
  if (count <= 0) {
    ShowHighlight(false);
    return;
  }
  ShowHighlight(mActive);
  if (mSelected >= mCount) mSelected = mCount - 1;
  PlaceHighlight();
}

// With 12 items in 5 rows the last top is 7. From the top of the list, item 9 lands on row 2 (top
// 7) and item 6 on row 0 (top 6); from top 7, item 3 lands on row 3 (top 0).
void ScrollingList::SetSelected(int index) {
  if (mCount == 0) {
    mSelected = 0;
    mCursorRow = 0;
    PlaceHighlight();
    return;
  }
  const int oldTop = Top();
  const int windowEnd = std::min(oldTop + mVisibleRows, mCount);
  mSelected = index;
  const int lastTop = mCount - mVisibleRows;
  if (index < oldTop || index >= windowEnd) {
    if (index > lastTop) {
      mCursorRow = index - lastTop;
    } else if (index < mVisibleRows) {
      mCursorRow = index;
    } else {
      mCursorRow = 0;
    }
  } else {
    // Inside the window: the window stays and the highlight moves to the item.
    mCursorRow = index - oldTop;
  }
  if (mSelected < mCursorRow) mCursorRow = mSelected;
  if (mCount <= mVisibleRows) {
    mCursorRow = mSelected;
  } else if (Top() > lastTop) {
    // A shrunken list can leave blank rows at the end. With top 7, 5 rows and now 10 items, item 8
    // moves from row 1 to row 3, which brings the top to 5.
    mCursorRow = mSelected - lastTop;
  }
  PlaceHighlight();
}

void ScrollingList::ScrollUp() {
  if (mCount == 0) {
    ShowHighlight(false);
    return;
  }
  ShowHighlight(mActive);
  if (mSelected > 0) {
    // On row 0 the cursor stays and only the selection drops, so the window moves up by one item.
    if (mCursorRow > 0) --mCursorRow;
    --mSelected;
  }
  PlaceHighlight();
  Refresh();
}

void ScrollingList::ScrollDown() {
  if (mCount == 0) {
    ShowHighlight(false);
    return;
  }
  ShowHighlight(true);
  if (mSelected < mCount - 1) {
    if (mCursorRow < mVisibleRows - 1) ++mCursorRow;
    ++mSelected;
  }
  PlaceHighlight();
  Refresh();
}

void ScrollingList::SetActive(bool active) {
  mActive = active;
  ShowHighlight(active && mCount != 0);
}

void ScrollingList::ShowItems(bool show) {
  for (Rnd::Text* text : mTexts) text->SetShowing(show);
}

#pragma once

#include <memory>
#include <vector>

#include "vorn/render/core/math/Transform.h"

namespace Rnd {
class Mesh;
class Object;
class Text;
class View;
}  // namespace Rnd

/// Fills the rows of a `ScrollingList`. `column` counts the row's texts and meshes together, in drawing order.
/// Each answers whether the row has an item; the list does not rely on it.
class ListDataProvider {
 public:
  virtual ~ListDataProvider() = default;
  virtual bool SetItemText(int item, int column, Rnd::Text* text, int listId) = 0;
  virtual bool SetItemMesh(int item, int column, Rnd::Mesh* mesh, int listId) = 0;
};

/// A long list seen through a fixed number of rows, with a highlight, two scroll arrows and one selected item. The
/// rows are clones of one template row of the render file, made once; the provider fills them on every refresh and
/// is never asked for an item at or beyond the count. The template, highlight and arrows belong to the render file;
/// the highlight and arrows may be null.
class ScrollingList {
 public:
  /// The rows are named "v_00_" and so on before the template's names, and stand `rowSpacing` apart downwards.
  ScrollingList(ListDataProvider* provider, int rowSpacing, int visibleRows, Rnd::View* rowTemplate,
                Rnd::Mesh* highlight, Rnd::Mesh* upArrow, Rnd::Mesh* downArrow, int listId);
  ScrollingList(const ScrollingList&) = delete;
  ScrollingList& operator=(const ScrollingList&) = delete;
  virtual ~ScrollingList();

  /// Does not refresh.
  void SetCount(int count);
  /// Selects an item and places the window about it. Does not refresh.
  void SetSelected(int index);
  int GetSelected() const { return mSelected; }
  /// By one item, without wrapping, and refresh.
  void ScrollUp();
  void ScrollDown();
  void Refresh();
  void SetActive(bool active);
  bool IsActive() const { return mActive; }
  /// Shows or hides the texts of every row.
  void ShowItems(bool show);
  /// For the owner's Enter, after the screen base's: the enter has shown every object of the panel's file, this
  /// list's template, highlight and arrows among them. The template goes again; the highlight and the arrows return
  /// to what the list last gave them.
  void AfterPanelShown();
  bool CanScrollUp() const { return Top() > 0; }
  bool CanScrollDown() const { return Top() + mVisibleRows < mCount; }

  int GetCursorRow() const { return mCursorRow; }
  /// The item shown in the first row.
  int Top() const { return mSelected - mCursorRow; }
  Rnd::View* GetRow(int row) const { return mRowViews.at(row); }

 private:
  struct Item {
    Rnd::Text* text = nullptr;
    Rnd::Mesh* mesh = nullptr;
  };

  void CloneRow(int row);
  void BuildRowItems(Rnd::View* row);
  void PlaceHighlight();
  void UpdateArrows();
  void ShowHighlight(bool show);

  ListDataProvider* mProvider;
  int mVisibleRows;
  int mCount = 0;
  int mCursorRow = 0;
  int mSelected = 0;
  int mRowSpacing;
  Rnd::View* mTemplate;
  Rnd::Mesh* mHighlight;
  Rnd::Mesh* mUpArrow;
  Rnd::Mesh* mDownArrow;
  Transform mHighlightBase;
  std::vector<std::vector<Item>> mRowItems;
  std::vector<Rnd::View*> mRowViews;
  std::vector<Rnd::Text*> mTexts;
  /// Every object of every row clone.
  std::vector<std::unique_ptr<Rnd::Object>> mClones;
  bool mActive = true;
  bool mHighlightShown = true;
  int mListId;
};

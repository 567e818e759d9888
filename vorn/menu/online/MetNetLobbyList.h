#pragma once

#include <memory>
#include <optional>

#include "vorn/menu/framework/MetQuietMovesScreen.h"
#include "vorn/menu/framework/widgets/MetPanelHilighter.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"

/// What the lobby's side lists of players and chat rooms share: a panel, lit while it has the focus, whose refresh
/// text blinks while L1 asks the lobby for fresh lists; a list of rows 20 units apart, rebuilt whenever the lobby's
/// copy changes; and the focus states left, shown (the list beside the lobby buttons) and focused. Typing goes on to
/// the lobby chat, and back gives the focus to the lobby buttons with the list still shown.
class MetNetLobbyList : public MetQuietMovesScreen, public ListDataProvider, public MetPanelHilighter {
 public:
  enum FocusState { kLeft = 0, kShown = 1, kFocused = 2 };

  /// The objects of the render file that are not named after the prefix, and the legend shown with the focus.
  struct Layout {
    const char* panelMesh;
    const char* upArrow;
    const char* downArrow;
    int visibleRows;
    int legend;
  };

  MetNetLobbyList(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel, const Layout& layout);
  ~MetNetLobbyList() override;

  /// The panel from "<prefix>_titles.view" and "<prefix>_refresh.txt". The screen then makes its list with MakeRows.
  void LoadView() override;
  /// Shows the panel steady and unlit.
  void Enter() override;
  void OnFocus() override;
  void Update(float now) override;
  void HandleEvent(const MetMenuEvent& event) override;

  virtual void GoBack();

  const ScrollingList* List() const { return Rows(); }
  int Selected() const { return Rows() ? Rows()->GetSelected() : 0; }
  int GetFocusState() const { return focusState; }

 protected:
  /// The screen's own registry name.
  virtual const char* Name() const = 0;
  /// The screen's list, null until its view has loaded.
  virtual ScrollingList* Rows() const = 0;
  /// The change count of the lobby's copy that the list shows.
  virtual int& ShownChangeCount() = 0;
  virtual int ItemCount() const = 0;
  /// The change count of the lobby's copy of the list; none without a network manager.
  virtual std::optional<int> ListVersion() const = 0;
  virtual void RebuildList() = 0;
  /// After the selection has moved, and when the list takes the focus.
  virtual void OnRowChanged() {}
  /// An event that the list does not take.
  virtual void OnListEvent(const MetMenuEvent&) {}

  /// The list over the row "<prefix>_line.view" and the highlight "<prefix>_hilite.mesh"; a missing row is fatal.
  std::unique_ptr<ScrollingList> MakeRows();
  /// Sets the count and the selected row and fills the rows.
  void ShowRows(int count, int selected);
  /// The selected item while the list has the focus and the item exists, else -1: the item that a rebuild keeps.
  int KeptItem() const;

  int focusState = kLeft;
  /// Down on an empty list still plays the cue.
  bool cueOnEmptyDown = false;

 private:
  void Scroll(bool up, int pad);

  Layout layout;
};

/*
 * Runs the shared half of a lobby side list, while the derived screen supplies the data. Update
 * compares the network's change count with the one last shown and, when they differ, has the
 * derived screen rebuild its items, which then reach the widget through ShowRows. Input goes the
 * other way: HandleEvent scrolls the widget, and OnRowChanged lets the screen follow the new
 * selection. The focus state links the two, since KeptItem reports a row to preserve only while
 * the list is focused.
 */
#include "vorn/menu/online/MetNetLobbyList.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace {

constexpr int kRowSpacing = 20;

}  // namespace

MetNetLobbyList::MetNetLobbyList(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel,
                                 const Layout& layout)
    : MetQuietMovesScreen(renderer, loadZone, prefix, "metagame/_Net", panel), layout(layout) {}

MetNetLobbyList::~MetNetLobbyList() = default;

void MetNetLobbyList::LoadView() {
  MetScreen::LoadView();
  Init(Rnd::Mesh::Find(layout.panelMesh), Rnd::View::Find(prefix + "_titles.view"),
       MetUi::FindText(prefix + "_refresh.txt"));
}

std::unique_ptr<ScrollingList> MetNetLobbyList::MakeRows() {
  const ZuStr rowName = prefix + "_line.view";
  Rnd::View* row = Rnd::View::Find(rowName);
  if (!row) Fatal("%s has no row %s\n", GetPanel().c_str(), rowName.c_str());
  return std::make_unique<ScrollingList>(this, kRowSpacing, layout.visibleRows, row,
                                         Rnd::Mesh::Find(prefix + "_hilite.mesh"), Rnd::Mesh::Find(layout.upArrow),
                                         Rnd::Mesh::Find(layout.downArrow), 0);
}

void MetNetLobbyList::Enter() {
  MetScreen::Enter();
  if (ScrollingList* rows = Rows()) rows->AfterPanelShown();
  SetLit(false);
  ShowSteady();
}

void MetNetLobbyList::OnFocus() {
  focusState = kFocused;
  if (ScrollingList* rows = Rows()) rows->SetActive(true);
  OnRowChanged();
  SetLit(true);
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
  MetHelpScreen::SetLegend(MetGetText(layout.legend));
}

void MetNetLobbyList::Update(float now) {
  MetPanelHilighter::Update(now);
  // The counts are compared for inequality, not order, so a count that starts again from a lower
  // value also triggers a rebuild. Without a count the rows stay as they are.
  const std::optional<int> version = ListVersion();
  if (!version || *version == ShownChangeCount()) return;
  Toggle();
  RebuildList();
  ShownChangeCount() = *version;
}

void MetNetLobbyList::GoBack() {
  // From here on KeptItem gives -1, so a rebuild no longer holds on to the selected row.
  focusState = kShown;
  if (ScrollingList* rows = Rows()) rows->SetActive(false);
  FocusScreen(MetNetName::kLobby);
  SetLit(false);
}

void MetNetLobbyList::Scroll(bool up, int pad) {
  if (!Rows()) return;
  MetScreen::OnUpDown(pad);
  if (up) {
    Rows()->ScrollUp();
  } else {
    Rows()->ScrollDown();
  }
  OnRowChanged();
}

void MetNetLobbyList::HandleEvent(const MetMenuEvent& event) {
  const int selected = Selected();
  const int count = ItemCount();
  switch (event.type) {
    case MetMenuEventType::Up:
      if (selected != 0) Scroll(true, event.pad);
      break;
    case MetMenuEventType::Down:
      // With 5 items, Down moves on from row 3 (3 < 4) and stops at row 4. An empty list gives 0 <
      // -1, which fails, so cueOnEmptyDown is what lets Scroll run there.
      if (selected < count - 1 || (count == 0 && cueOnEmptyDown)) Scroll(false, event.pad);
      break;
    case MetMenuEventType::L1:
      MetPanelHilighter::StartBlink(renderer->GetClock());
      if (NetManager* net = TheApp().GetNetManager()) net->RefreshLists();
      break;
    case MetMenuEventType::Back:
      GoBack();
      break;
    case MetMenuEventType::Circle:
    case MetMenuEventType::Key:
      MetNetChatMainScreen::Forward(event, Name());
      break;
    default:
      OnListEvent(event);
      break;
  }
}

void MetNetLobbyList::ShowRows(int count, int selected) {
  ScrollingList* rows = Rows();
  if (!rows) return;
  rows->SetCount(count);
  rows->SetSelected(selected);
  rows->Refresh();
}

// Call this before the items are cleared, because the check uses ItemCount: once the derived list
// is empty the answer is -1, whatever was selected.
int MetNetLobbyList::KeptItem() const {
  const int selected = Selected();
  return focusState == kFocused && selected >= 0 && selected < ItemCount() ? selected : -1;
}

/*
 * Drives the lobby's seven buttons and the panel shown beside them. Up and Down change the button
 * at once but only note the time in moveTime, and Update opens the matching panel after the
 * selection has rested for kPanelDelay. Select blinks the button, and OnBlinkDone then either
 * gives the focus to a list panel or starts an exit, which OnExitDone completes by opening the
 * next screen. subScreenName holds the current panel, and exitDirection the way of leaving, which
 * Enter reads on return. The second class is one instruction panel, refilled for four of the
 * buttons.
 */
#include "vorn/menu/online/MetNetMainScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetNetMainScreen);
MET_REGISTER_SCREEN(MetNetMainGizmoPanel);

namespace {

constexpr const char* kGamesPanel = "MetNetMainGamesScreen";
constexpr const char* kChatPanel = "MetNetChatMainScreen";
constexpr const char* kWelcomeScreen = "MetNetWelcomeScreen";
constexpr const char* kSearchScreen = "MetNetSearchingScreen";
constexpr const char* kHostScreen = "MetNetHostingScreen";
constexpr const char* kExpansionScreen = "MetExpansionPakScreen";
constexpr const char* kGuestRoom = "MetNetLaunchClientScreen";

constexpr int kLegend = 178;
constexpr int kListHelp = 1111;
constexpr int kChatHelp = 1109;

struct ButtonRow {
  const char* name;
  int label;
  const char* panel;  ///< a list panel, or null for the instruction panel
  const char* gizmo;  ///< the instruction panel's gizmo, or null for a list panel
};

// Order matters: the position here is the selection index that ShowSubScreen looks up and that
// OnBlinkDone and OnExitDone compare with the button constants. Each row sets exactly one of panel
// and gizmo, and ShowSubScreen decides by testing panel.
constexpr ButtonRow kRows[MetNetMainScreen::kButtons] = {
    {"nmb_01.but", 916, kGamesPanel, nullptr},
    {"nmb_02.but", 917, nullptr, "MetNetMainHostGizmo"},
    {"nmb_03.but", 918, nullptr, "MetNetMainFindGizmo"},
    {"nmb_04.but", 919, "MetNetMainPlayersScreen", nullptr},
    {"nmb_05.but", 920, "MetNetMainChatroomsScreen", nullptr},
    {"nmb_06.but", 921, nullptr, "MetNetMainOptionsGizmo"},
    {"nmb_07.but", 922, nullptr, "MetNetMainDiscSwapGizmo"},
};
/// One line for each button but SWAP DISC, which shows none.
constexpr int kHelpLines[] = {kListHelp, kChatHelp, kChatHelp, kListHelp, kListHelp, kChatHelp};

struct Gizmo {
  const char* name;
  const char* prefix;
  int text;
};

// The last two entries use the same picture prefix and differ only in their text, 927 against 928.
constexpr Gizmo kGizmos[] = {
    {"MetNetMainHostGizmo", "nmi_host", 924},
    {"MetNetMainFindGizmo", "nmi_find", 925},
    {"MetNetMainOptionsGizmo", "nmi_options", 927},
    {"MetNetMainDiscSwapGizmo", "nmi_options", 928},
};

MetSharedState* Shared() { return MetSharedState::Get(); }

}  // namespace

MetNetMainScreen::MetNetMainScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "nmb", "metagame/_Net", "net_main_butts") {}

MetScreen* MetNetMainScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetMainScreen(renderer, loadZone);
}

// Only records the name; Enter shows the panel later. If the screen is not found, nothing happens.
void MetNetMainScreen::SetSubScreen(const ZuStr& name) {
  if (auto* main = dynamic_cast<MetNetMainScreen*>(FindScreen(kName))) main->subScreenName = name;
}

void MetNetMainScreen::LoadView() {
  MetScreen::LoadView();
  buttons = std::make_unique<MetButtonList>();
  for (const ButtonRow& row : kRows) buttons->AddButton(row.name, MetGetText(row.label));
  buttons->Select(kJoin);
  subScreenName = kGamesPanel;
  helpTexts.clear();
  for (int line : kHelpLines) helpTexts.push_back(MetGetText(line));
}

void MetNetMainScreen::ShowHelp() {
  // The help lines end at index 5 and SWAP DISC is button 6, so At is asked there for a line past
  // the end.
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), renderer->GetClock());
}

// subScreenName is kept, so that Enter can show the same panel again after a trip to another
// screen.
void MetNetMainScreen::HidePanel() {
  if (!subScreenName.Empty()) HideScreen(subScreenName);
}

void MetNetMainScreen::Enter() {
  const NetManager* net = TheApp().GetNetManager();
  MetScreenTitleScreen::SetTitle(net ? net->GetChatroomName() : ZuStr());
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  MetSharedState* shared = Shared();
  // nextScreen is cleared once it has been matched, so that the case does not apply again to a
  // later visit.
  if (shared && shared->nextScreen == kGuestRoom) {
    shared->nextScreen = "";
    ShowHelp();
  }
  moveTime = 0.0f;
  if (shared && shared->nextScreen == kExpansionScreen) {
    shared->nextScreen = "";
    buttons->Select(kJoin);
    subScreenName = kGamesPanel;
  }
  // exitDirection still tells how the last visit ended, so it has to be read before the reset to
  // kInLobby below. After kLeft the menu starts again at Join with the games panel.
  if (exitDirection == kLeft) {
    buttons->Select(kJoin);
    subScreenName = kGamesPanel;
  }
  exitDirection = kInLobby;
  if (!subScreenName.Empty()) ShowScreen(subScreenName);
  ShowScreen(kChatPanel);
  MetScreen::Enter();
}

void MetNetMainScreen::OnFocus() {
  // Undoes what a focused list changed: OnBlinkDone had made the button plain, and the list had
  // put up its own legend.
  if (Rnd::Button* button = buttons->GetCurrent()) button->SetState(Rnd::Button::kHighlighted);
  ShowHelp();
  MetHelpScreen::SetLegend(MetGetText(kLegend));
}

void MetNetMainScreen::HandleEvent(const MetMenuEvent& event) {
  const float now = renderer->GetClock();
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      event.type == MetMenuEventType::Up ? buttons->Prev() : buttons->Next();
      ShowHelp();
      HidePanel();
      subScreenName = "";
      // A nonzero moveTime means that a panel is still due. A further press overwrites it and
      // restarts the wait, so running quickly down the menu opens a panel only where the player
      // stops.
      moveTime = now;
      break;
    case MetMenuEventType::Select:
      // No screen takes input during the blink.
      FocusScreen("");
      StartBlink(buttons->GetCurrent(), kConfirmBlinks, now, kConfirmBlinkPeriod);
      break;
    case MetMenuEventType::Back:
      exitDirection = kLeft;
      HidePanel();
      Leave();
      break;
    case MetMenuEventType::Circle:
    case MetMenuEventType::Key:
      if (moveTime != 0.0f) break;
      MetNetChatMainScreen::Forward(event, kName);
      break;
    case MetMenuEventType::L1:
      // L1 goes on to the panel although the buttons have the focus, so a list can be refreshed
      // from here. While a panel is due there is none to pass it to.
      if (moveTime != 0.0f || subScreenName.Empty()) break;
      if (MetScreen* panel = FindScreen(subScreenName)) panel->HandleInput(event);
      break;
    default:
      break;
  }
}

void MetNetMainScreen::Update(float now) {
  // The panel opens on the first update later than moveTime + kPanelDelay, and clearing moveTime
  // keeps it from being opened again on the next one.
  if (moveTime == 0.0f || moveTime + kPanelDelay >= now) return;
  moveTime = 0.0f;
  ShowSubScreen();
}

void MetNetMainScreen::ShowSubScreen() {
  const int selected = buttons->GetSelected();
  if (selected < 0 || selected >= kButtons) return;
  const ButtonRow& row = kRows[selected];
  if (row.panel) {
    subScreenName = row.panel;
    ShowScreen(subScreenName);
  } else {
    // Four buttons share this one screen, so its name does not tell which instructions are on
    // show; the gizmo passed to Show does.
    subScreenName = MetNetMainGizmoPanel::kName;
    MetNetMainGizmoPanel::Show(row.gizmo);
  }
}

void MetNetMainScreen::OnBlinkDone(Rnd::Button*) {
  switch (buttons->GetSelected()) {
    case kJoin:
    case kPlayers:
    case kChatrooms:
      // List panels belong to the lobby, so only the focus moves and no exit is started.
      FocusScreen(subScreenName);
      if (Rnd::Button* button = buttons->GetCurrent()) button->SetState(Rnd::Button::kPlain);
      exitDirection = kInLobby;
      break;
    case kHost:
    case kFind:
    case kOptions:
      LeaveTowards(kAway, {});
      HidePanel();
      break;
    case kSwapDisc:
      exitDirection = kAway;
      HideScreen(MetName::kTitle);
      HideScreen(MetName::kHelp);
      if (MetSharedState* shared = Shared()) shared->nextScreen = kName;
      Leave();
      HidePanel();
      break;
    default:
      FocusScreen(kName);
      break;
  }
}

void MetNetMainScreen::Leave() {
  // A net event overrides the direction chosen before, which makes the next Enter start afresh at
  // Join.
  if (renderer->HasNetEvent()) exitDirection = kLeft;
  MetHelpScreen::ShowInfo("", renderer->GetClock());
  HideScreen(MetName::kTitle);
  HideScreen(kChatPanel);
  MetScreen::Leave();
}

void MetNetMainScreen::OnExitDone() {
  // With a net event pending, no following screen is opened from here.
  if (renderer->HasNetEvent()) return;
  if (exitDirection == kLeft) {
    MetUi::ShowAndFocus(*this, {kWelcomeScreen});
    return;
  }
  if (exitDirection != kAway) return;
  // The selected button still names the destination, because Select took the focus away before the
  // blink began.
  switch (buttons->GetSelected()) {
    case kFind:
      MetUi::ShowAndFocus(*this, {kSearchScreen});
      break;
    case kHost:
      if (MetSharedState* shared = Shared()) shared->nextScreen = kName;
      MetUi::ShowAndFocus(*this, {kHostScreen});
      break;
    case kOptions:
      ShowScreen(MetName::kRightGizmo);
      MetUi::ShowAndFocus(*this, {MetName::kOptions});
      break;
    case kSwapDisc:
      MetUi::ShowAndFocus(*this, {kExpansionScreen});
      break;
    default:
      break;
  }
}

MetNetMainGizmoPanel::MetNetMainGizmoPanel(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "nmi", "metagame/_Net", "net_main_instruct") {}

MetScreen* MetNetMainGizmoPanel::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetMainGizmoPanel(renderer, loadZone);
}

void MetNetMainGizmoPanel::Show(const ZuStr& gizmo) {
  auto* panel = dynamic_cast<MetNetMainGizmoPanel*>(FindScreen(kName));
  if (!panel) return;
  // Prefix and text are set before the panel is shown, because Enter reads them. A name that is
  // not in the table leaves the previous pair in place.
  for (const Gizmo& entry : kGizmos) {
    if (gizmo != entry.name) continue;
    panel->panelPrefix = entry.prefix;
    panel->instructText = MetGetText(entry.text);
  }
  if (MetScreen* kelo = FindScreen(MetName::kKelo)) kelo->ShowScreen(kName);
}

void MetNetMainGizmoPanel::LoadView() {
  MetScreen::LoadView();
  eqView = Rnd::View::Find("nmi_eq.view");
  groupView = Rnd::View::Find("net_main_instruct_group.view");
}

void MetNetMainGizmoPanel::Enter() {
  // With the prefix nmi_host, the picture is nmi_host_pan.view and the text object
  // nmi_host_instruct.txt.
  Rnd::View* picture = Rnd::View::Find(FormatZuStr("%s_pan.view", panelPrefix.c_str()));
  if (groupView) {
    // The previous picture is taken out of both lists first; otherwise it would stay in the group
    // beside the new one. If the new picture is not found, the group is left empty.
    groupView->ClearDraws();
    groupView->ClearTrans();
    if (picture) {
      groupView->AddDraw(picture);
      groupView->AddTrans(picture);
    }
  }
  MetUi::SetText(MetUi::FindText(FormatZuStr("%s_instruct.txt", panelPrefix.c_str())), instructText);
  MetScreen::Enter();
}

// eqView is turned on only when the entry has finished and off as soon as leaving starts, so it
// does not show during either move.
void MetNetMainGizmoPanel::OnEnterDone() { MetUi::Show(eqView, true); }

void MetNetMainGizmoPanel::Update(float now) {
  if (eqView) eqView->SetFrame(now);
}

void MetNetMainGizmoPanel::Leave() {
  MetUi::Show(eqView, false);
  MetScreen::Leave();
}

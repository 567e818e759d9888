/*
 * Runs the waiting rooms of a network game, one for the host and one for a guest, on a common base
 * that handles the buttons, the chat, the side panel and the incoming messages. Most choices
 * happen in two steps: exitDirection records where to go, the room leaves, and OnExitDone acts on
 * the direction once the exit is over. A plain launch waits for the launch message and then
 * leaves; a custom game is shared first, so the room is already gone when that message arrives.
 * Message boxes report back through OnDialogDone, where the key tells which step comes next.
 */
#include "vorn/menu/online/rooms/MetNetLaunchRooms.h"

#include "host/base/Float.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/MetNetEndScreens.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/render/core/Button.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetNetLaunchHostScreen);
MET_REGISTER_SCREEN(MetNetLaunchClientScreen);

namespace {

constexpr int kRoomLegend = 1112;
constexpr int kHostTitle = 1074;
constexpr int kGuestTitle = 1075;
constexpr int kSharing = 992;
constexpr int kReceiving = 995;
constexpr int kShareFailed = 996;
constexpr int kShareSucceeded = 997;
constexpr int kRemixWord = 993;
constexpr int kSongWord = 994;
constexpr int kHostEditing = 962;
constexpr int kSongUnavailable = 964;
// Progress is scaled to hundredths of a percent and then divided down to whole percents in
// TakeProgress.
constexpr int kPercentScale = 10000;
constexpr int kPercentStep = 100;
// Both the status a room reports for itself and the value RefreshReadiness expects in each
// player's status1.
constexpr int kStatusReady = 2;
constexpr int kStatusBusy = 1;

// One button with its caption and a help text for each kind of game.
struct HostButton {
  const char* name;
  int label;  ///< 0 for none
  int gameHelp;
  int remixHelp;
};
// Captions and help texts are both built by walking this table, so its order must match the button
// indices that the host's room selects by.
constexpr HostButton kHostButtons[] = {
    {"nch_01.but", 986, 1094, 1095}, {"nch_02.but", 988, 1096, 1097}, {"nch_03.but", 0, 1098, 1099},
    {"nch_04.but", 990, 1104, 1105}, {"nch_05.but", 987, 1106, 1106},
};
constexpr const char* kShareLabel = "SHARE";

struct GuestButton {
  const char* name;
  int label;
};
// Three buttons, in the order in which OnEnterDone and CanConfirm address them by index.
constexpr GuestButton kGuestButtons[] = {{"nlc_gamedata.but", 998}, {"nlc_player.but", 1000}, {"nlc_abort.but", 1001}};
// One more text than there are buttons: entries 1 and 2 both belong to the player button, for
// GameKind::Game and for other kinds.
constexpr int kGuestHelp[] = {1103, 1104, 1105, 1106};

GameManager& Manager() { return *TheApp().GetGameManager(); }

bool IsGameKind(const GameParams& params) { return params.kind == static_cast<int>(GameKind::Game); }

void SetClientStatus(int status) {
  if (NetManager* net = TheApp().GetNetManager()) net->SetClientStatus(static_cast<NetManager::ClientStatus>(status));
}

/// The menu music comes back in the room.
bool TakeMenuMusicMode() {
  // Returns true only if a menu mode was set. The mode is then moved to previousMenuMode and
  // cleared, so a second call returns false; a guest uses the result to reset its parameters just
  // once.
  MetSharedState* shared = MetSharedState::Get();
  if (!shared || shared->menuMode == MetMenuMode::None) return false;
  shared->previousMenuMode = shared->menuMode;
  shared->menuMode = MetMenuMode::None;
  return true;
}

void SetReturnScreen(const char* name) {
  // Stored before the focus goes to another screen, so that the shared state names the room to
  // come back to.
  if (MetSharedState* shared = MetSharedState::Get()) shared->nextScreen = name;
}

void SetButtonState(const MetButtonList& buttons, int index, int state) {
  // An index without a button is ignored.
  if (Rnd::Button* button = buttons.GetButton(index)) button->SetState(state);
}

}  // namespace

// What both rooms share

MetNetLaunchRoom::MetNetLaunchRoom(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel,
                                   int playerButton)
    : MetScreen(renderer, loadZone, prefix, "metagame/_Net", panel),
      buttons(std::make_unique<MetButtonList>()),
      playerButton(playerButton) {
  exitDirection = 0;
}

MetNetLaunchRoom::~MetNetLaunchRoom() = default;

void MetNetLaunchRoom::ShowButtonHelp() {
  // The selected index picks the text, so helpTexts must follow the order of the buttons.
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), renderer->GetClock());
}

void MetNetLaunchRoom::SwitchSidePanel() {
  const ZuStr next = buttons->GetSelected() == playerButton ? MetNetName::kPlayerPanel : MetNetName::kSessionPanel;
  // Moving between two buttons that share a panel leaves it standing, without a new delay.
  if (next == sidePanel) return;
  if (!sidePanel.Empty()) HideScreen(sidePanel);
  sidePanel = next;
  // The old panel goes at once and the new one waits for UpdateSidePanel. Stepping quickly past
  // the player button therefore restarts the delay instead of showing each panel in between.
  sidePanelTime = renderer->GetClock() + kSidePanelDelay;
}

// Also used by RefreshReadiness to push the selection off a button, so help text and side panel
// follow in that case too.
void MetNetLaunchRoom::MoveButton(bool forward) {
  if (forward) {
    buttons->Next();
  } else {
    buttons->Prev();
  }
  ShowButtonHelp();
  SwitchSidePanel();
}

// Returns true when the event is used up. Up and Down go to the side panel, chat events to the
// chat, and anything else is left to HandleEvent.
bool MetNetLaunchRoom::ForwardEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      if (MetScreen* panel = sidePanel.Empty() ? nullptr : FindScreen(sidePanel)) panel->HandleInput(event);
      return true;
    case MetMenuEventType::Back:
    case MetMenuEventType::Circle:
    case MetMenuEventType::Key:
    case MetMenuEventType::Stick2Left:
    case MetMenuEventType::Stick2Right:
    case MetMenuEventType::R3:
      // While a side panel is waiting to appear, chat events are swallowed rather than passed on.
      if (sidePanelTime != 0.0f) return true;
      SetReturnScreen(Name());
      if (MetScreen* chat = FindScreen(MetNetName::kRoomChat)) chat->HandleInput(event);
      return true;
    default:
      return false;
  }
}

void MetNetLaunchRoom::ShowSidePanel() {
  if (!sidePanel.Empty()) ShowScreen(sidePanel);
}

void MetNetLaunchRoom::UpdateSidePanel(float now) {
  // Zero means that no panel is waiting; otherwise the panel appears at the first update after the
  // delay has run out.
  if (sidePanelTime == 0.0f || sidePanelTime >= now) return;
  sidePanelTime = 0.0f;
  ShowSidePanel();
  // Showing the panel comes first, so that the room's own view is raised after it.
  renderer->RaiseView(view);
}

void MetNetLaunchRoom::TakeProgress(const MetNetShareProgressMsg& message) {
  // The integer division drops the fraction: a progress of 0.456 becomes 4560 and then 45 percent.
  sharePercent = host::ToInt(message.progress * kPercentScale) / kPercentStep;
}

void MetNetLaunchRoom::OpenShareFailed() {
  MetMsgScreen::Open(kShareFailKey, MetGetText(MetText::kError), MetGetText(kShareFailed), 1,
                     {MetGetText(MetText::kOk)}, this);
}

void MetNetLaunchRoom::LoadView() {
  MetScreen::LoadView();
  // Clearing first keeps a repeated load from adding the buttons twice. The buttons come from the
  // derived room, which is why this happens here and not in the base constructor, where the
  // derived override could not be reached yet.
  buttons->Clear();
  AddButtons();
}

void MetNetLaunchRoom::ShowRoomScreens() {
  MetHelpScreen::SetLegend(MetGetText(kRoomLegend));
  ShowScreen(MetName::kHelp);
  ShowScreen(MetNetName::kRoomChat);
}

void MetNetLaunchRoom::Enter() {
  // The chat is shared by both rooms, so each entry has to name the room that owns it now.
  MetNetChatScreen::SetOwnerOf(FindScreen(MetNetName::kRoomChat), this);
  MetScreen::Enter();
}

void MetNetLaunchRoom::ReturnToLobby() {
  // The game is torn down before the lobby is shown. Both rooms come through here on ABORT.
  Manager().DestroyWorld();
  MetUi::ShowAndFocus(*this, {MetNetName::kLobby});
}

void MetNetLaunchRoom::HandleEvent(const MetMenuEvent& event) {
  // The panel and the chat get the first look at an event; only what they do not take moves the
  // buttons or confirms.
  if (ForwardEvent(event)) return;
  switch (event.type) {
    case MetMenuEventType::Left:
    case MetMenuEventType::Right:
      MoveButton(event.type == MetMenuEventType::Right);
      break;
    case MetMenuEventType::Select:
      if (!CanConfirm()) break;
      // Takes the focus away while the button blinks. OnBlinkDone must therefore either leave the
      // room or give the focus back.
      FocusScreen("");
      StartBlink(buttons->GetCurrent(), kConfirmBlinks, renderer->GetClock(), kConfirmBlinkPeriod);
      break;
    default:
      OnRoomEvent(event);
      break;
  }
}

void MetNetLaunchRoom::OnMsg(Message& message) {
  // Translates network messages into calls that the two rooms answer differently; other messages
  // are ignored.
  if (message.As<MetStartNetLaunchMsg>()) {
    OnLaunch();
  } else if (auto* share = message.As<MetNetReceiveShareMsg>()) {
    OnShareReceived(*share);
  } else if (auto* progress = message.As<MetNetShareProgressMsg>()) {
    OnShareProgress(*progress);
  } else if (message.As<MetNetShareSuccessMsg>()) {
    OnShareSucceeded();
  } else if (message.As<MetNetShareFailMsg>()) {
    OnShareFailed();
  }
}

// The host's room

MetNetLaunchHostScreen::MetNetLaunchHostScreen(MetRenderer* renderer, int loadZone)
    : MetNetLaunchRoom(renderer, loadZone, "nch", "net_chat_host", kPlayer) {}

MetScreen* MetNetLaunchHostScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetLaunchHostScreen(renderer, loadZone);
}

void MetNetLaunchHostScreen::AddButtons() {
  // A label of 0 marks the button that has no entry in the text table and takes the fixed caption.
  for (const HostButton& button : kHostButtons)
    buttons->AddButton(button.name, button.label ? MetGetText(button.label) : ZuStr(kShareLabel));
  buttons->Select(kLaunch);
}

void MetNetLaunchHostScreen::Enter() {
  exitDirection = kExitNone;
  TakeMenuMusicMode();
  const GameParams params = *Manager().GetGameParams();
  // Read once per entry. Launching, sharing and the SHARE button all go by this copy, so changed
  // parameters count only after the room is entered again.
  customGame = params.loadinggame;
  ShowRoomScreens();
  if (sidePanel.Empty()) sidePanel = MetNetName::kSessionPanel;
  ShowSidePanel();
  // The side panel survives a departure, and the selection is made to match it: back from the
  // player list the player button is selected, otherwise LAUNCH.
  buttons->Select(sidePanel == MetNetName::kSessionPanel ? kLaunch : kPlayer);
  renderer->SetFocusScreen(this);
  SetClientStatus(kStatusReady);
  helpTexts.clear();
  for (const HostButton& button : kHostButtons)
    helpTexts.push_back(MetGetText(IsGameKind(params) ? button.gameHelp : button.remixHelp));
  MetScreenTitleScreen::SetTitle(MetGetText(kHostTitle));
  ShowButtonHelp();
  MetNetLaunchRoom::Enter();
  // SHARE is available only for a custom game; its state is set last, after the base class has
  // entered.
  SetButtonState(*buttons, kShare, customGame ? Rnd::Button::kPlain : Rnd::Button::kDisabled);
}

void MetNetLaunchHostScreen::OnRoomEvent(const MetMenuEvent& event) {
  // Square asks to boot the player highlighted in the player list.
  if (event.type != MetMenuEventType::Square) return;
  // Both are checked, because the button can be selected while the focus of the side panel still
  // differs from it.
  if (buttons->GetSelected() == kPlayer && sidePanel == MetNetName::kPlayerPanel) {
    if (MetScreen* panel = FindScreen(sidePanel)) panel->HandleInput(event);
  }
}

void MetNetLaunchHostScreen::Update(float now) {
  if (NetManager* net = TheApp().GetNetManager(); net && net->HasNetGame()) {
    // Readiness is worked out again only when the player version has moved.
    if (net->GetGamePlayersVersion() != seenPlayerChanges) {
      RefreshReadiness();
      seenPlayerChanges = net->GetGamePlayersVersion();
    }
  }
  UpdateSidePanel(now);
}

void MetNetLaunchHostScreen::RefreshReadiness() {
  NetManager* net = TheApp().GetNetManager();
  if (!net || !net->HasNetGame()) return;
  bool allReady = true;
  // Empty slots count as ready, so they never hold up the launch.
  for (const auto& player : net->GetGamePlayers()) allReady = allReady && (!player || player->status1 == kStatusReady);
  if (!allReady) {
    // The selection leaves a button before that button is disabled. LAUNCH comes first, so that a
    // step landing on SHARE is caught by the second check and moved on again.
    if (buttons->GetSelected() == kLaunch) MoveButton(true);
    SetButtonState(*buttons, kLaunch, Rnd::Button::kDisabled);
    if (buttons->GetSelected() == kShare) MoveButton(true);
    SetButtonState(*buttons, kShare, Rnd::Button::kDisabled);
    return;
  }
  const int selected = buttons->GetSelected();
  // The selected button gets its highlight back rather than the plain look, so becoming ready does
  // not lose the visible selection.
  SetButtonState(*buttons, kLaunch, selected == kLaunch ? Rnd::Button::kHighlighted : Rnd::Button::kPlain);
  // For a game that is not custom, SHARE stays disabled even when everyone is ready.
  if (customGame)
    SetButtonState(*buttons, kShare, selected == kShare ? Rnd::Button::kHighlighted : Rnd::Button::kPlain);
}

void MetNetLaunchHostScreen::OnBlinkDone(Rnd::Button*) {
  switch (buttons->GetSelected()) {
    case kLaunch:
      // A custom game has to reach the guests first, so LAUNCH begins with the same exit as SHARE.
      // Other games stay in the room until the launch message calls OnLaunch.
      if (customGame) {
        StartShareExit();
      } else {
        exitDirection = kExitLaunch;
        Manager().StartRemixSharing();
      }
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      break;
    case kEdit:
      exitDirection = kExitEdit;
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      Leave();
      break;
    case kShare:
      StartShareExit();
      break;
    case kPlayer:
      // Nothing to confirm here: the focus taken away for the blink is simply given back.
      FocusScreen(kName);
      break;
    case kAbort:
      exitDirection = kExitAbort;
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      Leave();
      break;
    default:
      break;
  }
}

void MetNetLaunchHostScreen::StartShareExit() {
  LeaveTowards(kExitShare, {MetName::kTitle, MetName::kHelp, MetNetName::kSessionPanel, MetNetName::kRoomChat});
}

void MetNetLaunchHostScreen::Leave() {
  // Only a launch hides title and help here. EDIT and ABORT keep them up, and a share has already
  // passed them to LeaveTowards.
  if (exitDirection == kExitLaunch) {
    HideScreen(MetName::kTitle);
    HideScreen(MetName::kHelp);
  }
  // Hiding this one panel is enough: these exits start from a button other than the player button,
  // and for those SwitchSidePanel has chosen the session panel.
  HideScreen(MetNetName::kSessionPanel);
  HideScreen(MetNetName::kRoomChat);
  MetNetLaunchRoom::Leave();
}

void MetNetLaunchHostScreen::OnExitDone() {
  // With a network event pending nothing is done and the direction stays as it is.
  if (renderer->HasNetEvent()) return;
  // Cleared before acting, so the same choice cannot be carried out twice.
  const int choice = std::exchange(exitDirection, kExitNone);
  switch (choice) {
    case kExitEdit:
      // Puts a line into the chat, through the path for finished keyboard input, telling the
      // guests that the host is editing.
      if (MetScreen* chat = FindScreen(MetNetName::kRoomChat)) chat->OnKeyboardDone(MetGetText(kHostEditing));
      SetReturnScreen(kName);
      MetUi::ShowAndFocus(*this, {MetNetName::kHosting});
      break;
    case kExitLaunch:
      GoToLoadGame();
      break;
    case kExitShare:
      StartShare();
      break;
    case kExitAbort:
      ReturnToLobby();
      break;
    default:
      break;
  }
}

// Shared by the normal exit and by OnLaunch, which calls it directly when the room has already
// left.
void MetNetLaunchHostScreen::GoToLoadGame() {
  SetReturnScreen(kName);
  MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
}

ZuStr MetNetLaunchHostScreen::ShareText() const {
  return MetUi::FormatText(kSharing, shareName.c_str(), shareKind.c_str(), sharePercent);
}

void MetNetLaunchHostScreen::StartShare() {
  const GameParams params = *Manager().GetGameParams();
  if (customGame) {
    shareName = params.custom;
  } else {
    shareName = ScriptEvalString(ExprId::LevelName, params.level);
  }
  shareKind = MetGetText(params.kind == static_cast<int>(GameKind::Jam) ? kRemixWord : kSongWord);
  sharePercent = 0;
  // The box is opened before the transfer starts, so the first progress report finds it under the
  // same key.
  MetMsgScreen::Open(kShareKey, MetGetText(MetNetText::kConnecting), ShareText(), 0, {}, this);
  // The flag is true for a share of its own and false for one that precedes a launch, told apart
  // by the button that is still selected.
  if (NetManager* net = TheApp().GetNetManager()) net->ShareRemix(shareName, buttons->GetSelected() == kShare);
}

void MetNetLaunchHostScreen::OnShareProgress(const MetNetShareProgressMsg& message) {
  TakeProgress(message);
  MetMsgScreen::Open(kShareKey, MetGetText(MetNetText::kConnecting), ShareText(), 0, {}, this);
}

// Only closes the progress box; what follows is decided in OnDialogDone under kShareKey.
void MetNetLaunchHostScreen::OnShareSucceeded() { HideScreen(MetName::kMsg); }

void MetNetLaunchHostScreen::OnShareFailed() { OpenShareFailed(); }

void MetNetLaunchHostScreen::OnLaunch() {
  // A custom game has left already, for its share.
  if (customGame) {
    // The exit is already over, so no further OnExitDone would come to move on to the loading
    // screen.
    GoToLoadGame();
  } else {
    Leave();
  }
}

void MetNetLaunchHostScreen::OnDialogDone(const ZuStr& key, int) {
  if (key == kShareKey) {
    // SHARE ends back in the room, while LAUNCH goes on to start the game now that the song has
    // been shared.
    if (buttons->GetSelected() == kShare) {
      MetUi::ShowAndFocus(*this, {kName});
      return;
    }
    exitDirection = kExitLaunch;
    renderer->SetFocusScreen(this);
    // The room takes the focus again for the wait until the launch message, with input switched
    // off.
    renderer->SetInputEnabled(0);
    Manager().StartRemixSharing();
  } else if (key == kShareFailKey) {
    MetUi::ShowAndFocus(*this, {kName});
  }
}

// A guest's room

MetNetLaunchClientScreen::MetNetLaunchClientScreen(MetRenderer* renderer, int loadZone)
    : MetNetLaunchRoom(renderer, loadZone, "nlc", "net_chat_guest", kPlayer) {}

MetScreen* MetNetLaunchClientScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetLaunchClientScreen(renderer, loadZone);
}

void MetNetLaunchClientScreen::AddButtons() {
  for (const GuestButton& button : kGuestButtons) buttons->AddButton(button.name, MetGetText(button.label));
}

void MetNetLaunchClientScreen::Enter() {
  // Reported even when the rest of the entry is skipped, so a guest coming back from a share
  // counts as ready again.
  SetClientStatus(kStatusReady);
  // A share that began meanwhile is moving the room out; going on would overwrite its direction
  // and put the screens back up.
  if (exitDirection == kExitReceiving) return;
  exitDirection = kExitRoom;
  // No button is selected until OnEnterDone, so ABORT cannot be confirmed during the entry.
  buttons->Select(-1);
  MetScreenTitleScreen::SetTitle(MetGetText(kGuestTitle));
  if (TakeMenuMusicMode()) {
    GameParams params = *Manager().GetGameParams();
    // Coming back with a menu mode still set, the guest drops the custom flag, and the session
    // panel then shows the level's own name. The change goes through SetGameParams on a copy.
    params.loadinggame = 0;
    Manager().SetGameParams(params);
  }
  ShowRoomScreens();
  ShowScreen(MetNetName::kSessionPanel);
  renderer->SetFocusScreen(this);
  const bool game = IsGameKind(*Manager().GetGameParams());
  helpTexts = {MetGetText(kGuestHelp[0]), MetGetText(game ? kGuestHelp[1] : kGuestHelp[2]), MetGetText(kGuestHelp[3])};
  sidePanel = MetNetName::kSessionPanel;
  MetNetLaunchRoom::Enter();
}

void MetNetLaunchClientScreen::OnEnterDone() {
  // The states are set first and the selection last, so that the plain look does not wipe out the
  // highlight.
  for (int i = 0; i < buttons->Count(); ++i) SetButtonState(*buttons, i, Rnd::Button::kPlain);
  buttons->Select(kGameData);
  ShowButtonHelp();
}

/// Only ABORT is chosen with a confirmation.
bool MetNetLaunchClientScreen::CanConfirm() const { return buttons->GetSelected() == kAbort; }

void MetNetLaunchClientScreen::Update(float now) {
  UpdateSidePanel(now);
  const int changes = Manager().GetChangeCount();
  if (changes == seenChanges) return;
  // Noted before the check, because the check may start an exit and must not run again for the
  // same change.
  seenChanges = changes;
  CheckSongAvailable();
}

void MetNetLaunchClientScreen::CheckSongAvailable() {
  // The host may pick a level that this player's table does not contain. The guest then leaves,
  // and OnExitDone explains why.
  if (MetSessionTable::Contains(Manager().GetGameParams()->level)) return;
  LeaveTowards(kExitUnavailable, {});
}

void MetNetLaunchClientScreen::OnBlinkDone(Rnd::Button*) {
  if (buttons->GetSelected() == kAbort) {
    LeaveTowards(kExitAbort, {});
  } else {
    FocusScreen(kName);
  }
}

void MetNetLaunchClientScreen::Leave() {
  // On ABORT the title stays up for the lobby; the help is hidden in any case and shown again by
  // OnExitDone.
  if (exitDirection != kExitAbort) {
    HideScreen(MetName::kTitle);
    HideScreen(MetName::kHelp);
  }
  MetHelpScreen::ShowInfo("", renderer->GetClock());
  HideScreen(MetName::kHelp);
  HideScreen(MetNetName::kRoomChat);
  // Unlike the host, a guest may have either panel up, since a launch or a share can arrive at any
  // button.
  if (!sidePanel.Empty()) HideScreen(sidePanel);
  MetNetLaunchRoom::Leave();
}

ZuStr MetNetLaunchClientScreen::ReceiveText() const {
  return MetUi::FormatText(kReceiving, Manager().GetGameParams()->custom.c_str(), sender.c_str(), sharePercent);
}

// Acts once the room is gone. Each case clears the direction first, so that the next entry starts
// afresh and is not taken for one during a transfer.
void MetNetLaunchClientScreen::OnExitDone() {
  if (renderer->HasNetEvent()) return;
  switch (exitDirection) {
    case kExitAbort:
      exitDirection = 0;
      ShowScreen(MetName::kHelp);
      ReturnToLobby();
      break;
    case kExitReceiving:
      exitDirection = 0;
      // A transfer that has ended while the room was still leaving has put up its result box, which this box, having
      // no buttons, would cover for good.
      if (shareEnded) break;
      sharePercent = 0;
      // The box opens afresh, also over one that a progress report put up while the room was leaving.
      MetMsgScreen::Open(kReceiveKey, MetGetText(MetNetText::kVornNet), ReceiveText(), 0, {}, this);
      break;
    case kExitUnavailable:
      exitDirection = 0;
      Manager().DestroyWorld();
      MetMsgScreen::Open(kUnavailableKey, MetGetText(MetNetText::kVornNet), MetGetText(kSongUnavailable), 1,
                         {MetGetText(MetText::kContinue)}, this);
      break;
    // The normal launch: kExitRoom ends up here and leads to the loading screen.
    default:
      exitDirection = 0;
      SetReturnScreen(kName);
      MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
      break;
  }
}

void MetNetLaunchClientScreen::OnShareProgress(const MetNetShareProgressMsg& message) {
  // Progress can be the first sign of a transfer; a room still standing is then moved out, and one
  // already on its way is left alone.
  if (renderer->IsVisible(this) && !IsLeaving()) {
    LeaveTowards(kExitReceiving, {});
  }
  TakeProgress(message);
  MetMsgScreen::Open(kReceiveKey, MetGetText(MetNetText::kVornNet), ReceiveText(), 0, {}, this);
}

void MetNetLaunchClientScreen::OnShareSucceeded() {
  shareEnded = true;
  if (MetRemixManager* remixes = MetRemixManager::Instance())
    remixes->mNetRemixName = Manager().GetGameParams()->custom;
  // After a share of its own the guest gets a result box. Ahead of a launch only kExitShared is
  // noted, and the guest waits for the launch message.
  if (!launchFollows) {
    MetMsgScreen::Open(kShareSuccessKey, MetGetText(MetNetText::kVornNet), MetGetText(kShareSucceeded), 1,
                       {MetGetText(MetText::kOk)}, this);
    MetNetEndRemixScreen::Refresh();
    renderer->SetScreenEntered(0);
    return;
  }
  exitDirection = kExitShared;
  HideScreen(MetName::kMsg);
}

void MetNetLaunchClientScreen::OnShareFailed() {
  shareEnded = true;
  OpenShareFailed();
}

void MetNetLaunchClientScreen::OnLaunch() {
  // The room left when the transfer began, so its exit is finished by hand; setting kExitRoom
  // first selects the way to the loading screen. Without a share, Leave starts a regular exit.
  if (exitDirection == kExitShared) {
    exitDirection = kExitRoom;
    OnExitDone();
  } else {
    Leave();
  }
}

void MetNetLaunchClientScreen::OnShareReceived(const MetNetReceiveShareMsg& share) {
  // Set before Leave, which reads the direction, and before any Enter that could otherwise rebuild
  // the room.
  exitDirection = kExitReceiving;
  sender = share.sender;
  launchFollows = share.shareOnly ? 0 : 1;
  sharePercent = 0;
  // Reset for each transfer: a value left from the last one would keep OnExitDone from opening the
  // receive box.
  shareEnded = false;
  // A guest is reported busy only for a share without a launch; the next Enter reports ready
  // again.
  if (share.shareOnly) SetClientStatus(kStatusBusy);
  Leave();
}

void MetNetLaunchClientScreen::OnDialogDone(const ZuStr& key, int) {
  // The receive box asks nothing. The step after it comes from the success, failure or launch
  // message.
  if (key == kReceiveKey) return;
  if (key == kShareFailKey) {
    ShowScreen(MetName::kHelp);
    MetUi::ShowAndFocus(*this, {kName});
  } else if (key == kShareSuccessKey) {
    SetReturnScreen(kName);
    MetUi::ShowAndFocus(*this, {MetNetName::kEndRemix});
  } else {
    // What remains, such as the box about a missing song, leads to the lobby, because the world
    // has been destroyed by then.
    if (key == kUnavailableKey) SetReturnScreen(kName);
    ShowScreen(MetName::kHelp);
    MetUi::ShowAndFocus(*this, {MetNetName::kLobby});
  }
}

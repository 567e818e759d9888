/*
 * Puts up the wait box, asks the game manager to open the session and turns its answer into the
 * next screen. Success hides the box, and a box that closes without an answer leads on to the
 * launch room. Failure shows a box with one button, whose closing leads back to the host set-up.
 * An edit of a running session sends the level and moves to the launch room at once.
 */
#include "vorn/menu/online/rooms/MetNetHoster.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenNames.h"

namespace {

constexpr int kTryingToHost = 1050;
constexpr int kHostFailed = 1051;

int gKeepParams = 0;

// An edit is recognised by the shared next screen naming the launch room; without shared state it
// counts as new hosting.
bool EditingSession() {
  const MetSharedState* shared = MetSharedState::Get();
  return shared && shared->nextScreen == MetNetName::kHostRoom;
}

}  // namespace

int MetNetHoster::GetKeepParams() { return gKeepParams; }
void MetNetHoster::SetKeepParams(int keep) { gKeepParams = keep; }

void MetNetHoster::StartHosting() {
  GameManager* manager = TheApp().GetGameManager();
  manager->SetPlayMode(static_cast<int>(PlayMode::Net));
  if (!EditingSession()) {
    MetMsgScreen::Open(kHostingKey, MetGetText(MetNetText::kConnecting), MetGetText(kTryingToHost), 0, {}, this);
    manager->EnterNetGame(true);
    return;
  }
  manager->SendLoadLevel();
  OnHostStarted();
}

void MetNetHoster::OnHostStarted() {
  ShowScreen(MetName::kHelp);
  ShowScreen(MetNetName::kHostRoom);
  FocusScreen(MetNetName::kHostRoom);
}

void MetNetHoster::OnHostSucceeded(Message&) { HideScreen(MetName::kMsg); }

void MetNetHoster::OnHostFailed(Message&) {
  renderer->SetScreenEntered(0);
  MetMsgScreen::OpenOrUpdate(kFailedKey, MetGetText(MetNetText::kConnecting), MetGetText(kHostFailed), 1,
                             {MetGetText(MetText::kContinue)}, this);
}

void MetNetHoster::OnMsg(Message& message) {
  if (message.As<GameConnectSuccessMsg>()) {
    OnHostSucceeded(message);
  } else if (message.As<GameConnectFailureMsg>()) {
    OnHostFailed(message);
  }
}

// The failure key is tested before the answer, so a failure box that closes with no answer still
// leads to the set-up and not to the launch room.
void MetNetHoster::OnDialogDone(const ZuStr& key, int answer) {
  if (renderer->HasNetEvent()) {
    renderer->LeaveAllScreens();
  } else if (key == kFailedKey) {
    ShowScreen(MetName::kHelp);
    ShowScreen(MetNetName::kHosting);
    FocusScreen(MetNetName::kHosting);
  } else if (answer == MetMsgScreen::kNoAnswer) {
    OnHostStarted();
  }
}

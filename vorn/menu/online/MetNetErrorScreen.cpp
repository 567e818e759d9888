/*
 * Turns the renderer's pending network events into one dialogue and then sends the player to a
 * screen from which to go on. The dialogue's key ties the two halves together: Enter takes it from
 * the matching table row, and OnDialogDone reads it to choose the destination.
 */
#include "vorn/menu/online/MetNetErrorScreen.h"

#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetScreenNames.h"

MET_REGISTER_SCREEN(MetNetErrorScreen);

namespace {

constexpr const char* kLobbyLost = "net_connect_failure";

struct ErrorRow {
  int bit;
  const char* key;
  int title;
  int body;
};

/// In order of precedence: events that come together show only the first.
constexpr ErrorRow kErrors[] = {
    {MetRenderer::kLobbyConnectionLost, kLobbyLost, 792, 1055},
    {MetRenderer::kKillGameConnection, "game_connect_failure", 1048, 1056},
    {MetRenderer::kGameAborted, "host_aborted", 1048, 1057},
    {MetRenderer::kNetBooted, "booted", 1048, 1058},
    {MetRenderer::kIncompatibleGame, "internet_incompatible", 1048, 1059},
};

}  // namespace

MetNetErrorScreen::MetNetErrorScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "egc", "metagame/_Solo", "end_game_congrats") {}

MetScreen* MetNetErrorScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetErrorScreen(renderer, loadZone);
}

void MetNetErrorScreen::Enter() {
  const int events = renderer->GetNetEvents();
  // Cleared once copied, so an event that OnDialogDone finds pending must have arrived after this
  // point.
  renderer->ClearNetEvents();
  for (const ErrorRow& row : kErrors) {
    if ((events & row.bit) == 0) continue;
    MetMsgScreen::Open(row.key, MetGetText(row.title), MetGetText(row.body), 1, {MetGetText(MetText::kOk)}, this);
    // Ends at the first match: with kGameAborted and kNetBooted both set, only "host_aborted"
    // opens.
    return;
  }
}

void MetNetErrorScreen::OnDialogDone(const ZuStr& key, int) {
  // A newer event is still waiting to be reported, so no screen is opened over it.
  if (renderer->HasNetEvent()) return;
  const char* next = key == kLobbyLost ? "MetNetLobrinScreen" : MetName::kNetMain;
  ShowScreen(MetName::kHelp);
  ShowScreen(next);
  FocusScreen(next);
}

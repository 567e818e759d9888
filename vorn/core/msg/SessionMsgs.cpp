/*
 * Registers the session messages at startup and prints the two that show a field; the rest keep
 * the empty Print of the base and appear as a bare name.
 */
#include "vorn/core/msg/SessionMsgs.h"

#include <ostream>

#include "vorn/core/msg/MessageRegistry.h"

namespace {

const MessageRegistrar<GameBeginMsg, WinMsg, GameOverMsg, LeaveGameMsg, FadeGameMsg, GameConnectSuccessMsg,
                       GameConnectFailureMsg, KillGameConnectionMsg, LobbyConnectionLostMsg, PlayerLeftGameMsg,
                       BeginGameLocalMsg, EndGameMsg, PauseGameSystemMsg, UnpauseGameSystemMsg,
                       GameManagerDoPlaybackMsg>
    kRegistrar;

}  // namespace

void GameConnectFailureMsg::Print(std::ostream& out) const { out << reason; }

void PlayerLeftGameMsg::Print(std::ostream& out) const { out << playerId; }

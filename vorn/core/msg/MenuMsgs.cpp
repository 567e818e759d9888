/*
 * Registers the menu messages and prints their fields for logs. A static registrar enters the type
 * ids while the program starts, so the registry can make the messages by number. The Print methods
 * write fields alone; the stream operator for Message adds the name and braces.
 */
#include "vorn/core/msg/MenuMsgs.h"

#include <ostream>

#include "vorn/core/msg/MessageRegistry.h"

namespace {

// InternetMsg is left out because it has no id and stays abstract; its three derived classes are
// listed instead and share its Print.
const MessageRegistrar<MetStartNetLaunchMsg, MetStartPauseMsg, IsRecordingMsg, MetVornEndedMsg, MetGameAbortedMsg,
                       MetNetShareProgressMsg, MetNetShareFailMsg, MetNetShareSuccessMsg, MetNetReceiveShareMsg,
                       MetNetBootedMsg, MetUnlockStagesMsg, GSConnectResultMsg, MetIncompatibleGameMsg,
                       InternetConnectAttemptMsg, InternetDisconnectAttemptMsg, InternetCombinationLoadMsg,
                       NetBootRequestResultMsg, MetNetLobbyDisconnectMsg>
    kRegistrar;

}  // namespace

void IsRecordingMsg::Print(std::ostream& out) const { out << recording; }

// The cast is needed because a scoped enum has no stream output of its own; ConnectionLost prints
// as 2.
void MetVornEndedMsg::Print(std::ostream& out) const { out << static_cast<int>(result); }

void MetNetShareProgressMsg::Print(std::ostream& out) const { out << progress; }

void MetNetReceiveShareMsg::Print(std::ostream& out) const { out << "sender:" << sender; }

void MetNetBootedMsg::Print(std::ostream& out) const { out << "Booted World ID: " << worldId; }

void GSConnectResultMsg::Print(std::ostream& out) const { out << result; }

void InternetMsg::Print(std::ostream& out) const { out << succeeded; }

void NetBootRequestResultMsg::Print(std::ostream& out) const { out << result; }

/*
 * Lists the lobby message types for the message registry and writes the longer text forms of the
 * messages and their records. A join result hands its connection record to PrintConnectInfo, which
 * in turn writes both addresses through PrintAddress.
 */
#include "vorn/net/lobby/LobbyMsgs.h"

#include <iterator>

#include "host/base/Bytes.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/net/FixedFields.h"

namespace {

// Names every message type that the header declares, so a new message there needs its entry here
// too.
const MessageRegistrar<
    LSConnectResultMsg, LSDisconnectResultMsg, LSSessionBeginResultMsg, LSSessionEndResultMsg, LSCreateAccountResultMsg,
    LSLoginToAccountResultMsg, LSCreateUserResultMsg, LSLoginToUserResultMsg, LSDeleteUserResultMsg,
    LSCreateScreenNameResultMsg, LSLoginToScreenNameResultMsg, LSScreenNameUpdateResultMsg, LobbyLocationListResultMsg,
    LobbyLocationListEndMsg, LobbyPickLocationResultMsg, LobbyAnnouncementListResultMsg, LobbyAnnouncementListEndMsg,
    LSAnonymousLoginResultMsg, LSJoinChatroomResultMsg, LSCreateChatroomResultMsg, LSChangedChatroomResultMsg,
    LSCreateGameResultMsg, LSJoinGameResultMsg, HostGameResultMsg, LSGetGameAddressResultMsg, LSChatMessage2Msg,
    LobbyPlayerListResultMsg, LobbyPlayerListEndMsg, LobbyPlayerInfoResultMsg, LobbyChatroomListResultMsg,
    LobbyChatroomListEndMsg, LobbyChatroomInfoResultMsg, LobbyGameListResultMsg, LobbyGameListEndMsg,
    LobbyGameInfoResultMsg, GamePlayerListResultMsg, GamePlayerListEndMsg, LSServerSessionBeginResultMsg,
    LSServerHostResultMsg, LSServerCreateGameResultMsg>
    gRegistrar;

}  // namespace

std::ostream& operator<<(std::ostream& out, const NetPlayerInfo& info) {
  return out << "{NetPlayerInfo "
             << " accountID: " << info.accountId << " screenName: " << info.screenName << " stats: " << info.stats
             << " connection: " << info.connection << "}";
}

void LSJoinGameResultMsg::Print(std::ostream& out) const {
  // The connection record follows whatever the code is, so a failed join prints one as well.
  out << code << " "
      << " type " << gameType << " ";
  PrintConnectInfo(out, info);
}

// Ends its own line, as the player info does, while the chat room form leaves that to the caller.
void LobbyPlayerListResultMsg::Print(std::ostream& out) const {
  out << "account id : " << entry.accountId << " ac screen name: " << entry.screenName << " ac stats: " << entry.stats
      << '\n';
}

void LobbyPlayerInfoResultMsg::Print(std::ostream& out) const {
  out << " ac screen name: " << details.screenName << " ac stats: " << details.stats << " status:" << details.status
      << '\n';
}

void LobbyChatroomListResultMsg::Print(std::ostream& out) const {
  // Members come before the limit: room 7 with 3 of 32 places taken ends in 3/32.
  out << "id:" << entry.roomId << " " << entry.name << " " << entry.memberCount << "/" << entry.sizeLimit;
}

namespace {

void PrintAddress(std::ostream& out, const NetworkAddress& address) {
  // Type 0 stands for no address, so only its name is written; type 3 gives the address, the port
  // and then NAT.
  if (address.AddressType != 0) out << FieldText(address.Address).View() << ':' << address.Port << '/';
  static const char* const names[] = {"none", "external", "internal", "NAT"};
  // Tested at both ends before it indexes the table, so a type of 7 comes out as UNKNOWN 7.
  if (address.AddressType >= 0 && address.AddressType < static_cast<int32_t>(std::size(names))) {
    out << names[address.AddressType];
  } else {
    out << "UNKNOWN " << address.AddressType;
  }
}

}  // namespace

void PrintConnectInfo(std::ostream& out, const ConnectionInfo& info) {
  static const char* const kinds[] = {"none", "tcp", "udp"};
  out << '[';
  // The same guard as for the address type: a kind outside 0 to 2 is printed as its number.
  if (info.Kind >= 0 && info.Kind < static_cast<int32_t>(std::size(kinds))) {
    out << kinds[info.Kind];
  } else {
    out << "UNKNOWN " << info.Kind;
  }
  out << " {";
  PrintAddress(out, info.Address0);
  out << ' ';
  PrintAddress(out, info.Address1);
  // Session and access are fixed empty quotes, so their values stay out of the output.
  out << "}\n world " << info.WorldId << " session '' access ''\n serverkey < ";
  for (int word = 0; word < 16; ++word) {
    // A word is 32 bits, hence the step of 4: the 16 loads start at offsets 0 to 60. The words
    // print in whatever number base the stream is set to.
    out << host::LoadScalar<uint32_t>(info.ServerPublicKey + word * 4) << ' ';
  }
  out << ">]";
}

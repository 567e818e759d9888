#include "vorn/net/lobby/LobbyMsgs.h"

#include "vorn/core/msg/MessageRegistry.h"

namespace {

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
  out << code << " "
      << " type " << gameType << " "
      << "[kind " << info.Kind << " world " << info.WorldId << "]";
}

void LobbyPlayerListResultMsg::Print(std::ostream& out) const {
  out << "account id : " << entry.accountId << " ac screen name: " << entry.screenName << " ac stats: " << entry.stats
      << '\n';
}

void LobbyPlayerInfoResultMsg::Print(std::ostream& out) const {
  out << " ac screen name: " << details.screenName << " ac stats: " << details.stats << " status:" << details.status
      << '\n';
}

void LobbyChatroomListResultMsg::Print(std::ostream& out) const {
  out << "id:" << entry.roomId << " " << entry.name << " " << entry.memberCount << "/" << entry.sizeLimit;
}

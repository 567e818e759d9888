#include "vorn/net/NetManager.h"

#include "vorn/core/Console.h"
#include "vorn/game/Player.h"

namespace {

// TODO(network): a `NetManagerImpl` over the lobby and the game sessions becomes the factory.
std::unique_ptr<NetManager> Unavailable(const VornAppearance&, const ZuStr& endpoint) {
  AlertF("Network play is not available (lobby %s).", endpoint.c_str());
  return nullptr;
}

NetManager::Factory gFactory = Unavailable;

}  // namespace

void NetManager::SetFactory(Factory factory) { gFactory = factory ? factory : Unavailable; }

std::unique_ptr<NetManager> NetManager::Create(const VornAppearance& appearance, const ZuStr& endpoint) {
  return gFactory(appearance, endpoint);
}

const NetPlayerTable& NetManager::GetGamePlayers() const {
  static const NetPlayerTable none;
  return none;
}

const ChatroomList& NetManager::GetChatroomList() const {
  static const ChatroomList none;
  return none;
}

const LobbyPlayerList& NetManager::GetPlayerList() const {
  static const LobbyPlayerList none;
  return none;
}

const GameList& NetManager::GetGameList() const {
  static const GameList none;
  return none;
}

const GamePlayerList& NetManager::GetGamePlayerList() const {
  static const GamePlayerList none;
  return none;
}

const ZuStr& NetManager::GetChatroomName() const {
  static const ZuStr none;
  return none;
}

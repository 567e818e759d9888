/*
 * Creates managers through one replaceable factory pointer and supplies the base class's empty
 * lists and names.
 */
#include "vorn/net/NetManager.h"

#include "vorn/game/players/Player.h"
#include "vorn/net/NetManagerImpl.h"

namespace {

std::unique_ptr<NetManager> MakeNetManager(const VornAppearance& appearance, const ZuStr& endpoint) {
  return std::make_unique<NetManagerImpl>(appearance, endpoint);
}

NetManager::Factory gFactory = MakeNetManager;

}  // namespace

// Only later Create calls are affected; a manager that already exists stays as it is.
void NetManager::SetFactory(Factory factory) { gFactory = factory ? factory : MakeNetManager; }

std::unique_ptr<NetManager> NetManager::Create(const VornAppearance& appearance, const ZuStr& endpoint) {
  return gFactory(appearance, endpoint);
}

// The result is a reference, so the empty table must outlive the call. A function-local static
// does, and all callers share it; the getters below work the same way.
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

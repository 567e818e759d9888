#include "vorn/net/NetManager.h"

#include "vorn/core/Console.h"

// TODO(network): a `NetManagerImpl` over the lobby and the game sessions.
std::unique_ptr<NetManager> NetManager::Create(const VornAppearance&, const ZuStr& endpoint) {
  AlertF("Network play is not available (lobby %s).", endpoint.c_str());
  return nullptr;
}

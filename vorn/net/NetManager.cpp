#include "vorn/net/NetManager.h"

#include "vorn/core/Console.h"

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

// kelonet, the network library module: sockets, an HTTP client, a lobby session, game links, a game utility and
// ping, for a client on the main processor that speaks the request ring of protocol.h.

#include "host/modules/Loader.h"
#include "host/modules/Module.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/PowerOff.h"

namespace kelonet {
namespace {

class Kelonet : public host::Module {
 public:
  host::Residency Start(std::span<const std::string> /*arguments*/) override {
    mRpc = std::make_unique<Rpc>();
    mIdle = std::make_unique<IdleList>();
    mSockets = std::make_unique<SocketLayer>(*mIdle);
    mLinks = std::make_unique<LinkFactory>(*mSockets);
    mServices = std::make_unique<Services>(Services{*mRpc, *mSockets, *mIdle, *mLinks, mAdvertiser});
    for (auto make :
         {MakeNetworkGroup, MakeHttpGroup, MakePingGroup, MakeSessionGroup, MakeGameLinkGroup, MakeGameUtilGroup}) {
      if (auto group = make()) {
        group->Register(*mServices);
        mGroups.push_back(std::move(group));
      }
    }
    mPowerOff = std::make_unique<PowerOffWatch>();
    mPowerOff->Setup();
    return host::Residency::Resident;
  }

  ~Kelonet() override {
    mPowerOff.reset();
    mGroups.clear();
    mLinks.reset();
    mAdvertiser.advertiser.reset();
    mSockets.reset();
    mIdle.reset();
    mRpc.reset();
  }

 private:
  std::unique_ptr<Rpc> mRpc;
  std::unique_ptr<IdleList> mIdle;
  std::unique_ptr<SocketLayer> mSockets;
  std::unique_ptr<LinkFactory> mLinks;
  AdvertiserHolder mAdvertiser;
  std::unique_ptr<Services> mServices;
  std::vector<std::unique_ptr<Group>> mGroups;
  std::unique_ptr<PowerOffWatch> mPowerOff;
};

const host::ModuleRegistration<Kelonet> kRegistration("kelonet", "Quenlax Kelonet");

}  // namespace
}  // namespace kelonet

#pragma once

// The member groups that the module registers, in the order of registration. Each keeps its own state and adds its
// members to the table.

#include <memory>

#include "iop/kelonet/Advertiser.h"
#include "iop/kelonet/Links.h"
#include "iop/kelonet/Rpc.h"
#include "iop/kelonet/Sockets.h"

namespace kelonet {

/// What a group may use of the module.
struct Services {
  Rpc& rpc;
  SocketLayer& sockets;
  IdleList& idle;
  LinkFactory& links;
  AdvertiserHolder& advertiser;
};

class Group {
 public:
  virtual ~Group() = default;
  virtual void Register(Services& services) = 0;
  /// The group code that its members share.
  virtual uint32_t Code() const = 0;
  /// Removes every member of the group from the table; the number of entries left alone.
  int Unregister(Rpc& rpc) const { return rpc.UnregisterModule(Code()); }
};

std::unique_ptr<Group> MakeNetworkGroup();
std::unique_ptr<Group> MakeHttpGroup();
std::unique_ptr<Group> MakePingGroup();
std::unique_ptr<Group> MakeSessionGroup();
std::unique_ptr<Group> MakeGameLinkGroup();
std::unique_ptr<Group> MakeGameUtilGroup();

/// Registers `handler` as a member function of a group, for a group's Register.
template <class G, class... Arguments>
void AddMember(Rpc& rpc, uint32_t group, uint32_t function, G* self,
               int32_t (G::*handler)(uint32_t, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&)) {
  rpc.RegisterMember(group, function,
                     [self, handler](uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, host::ByteSpan out,
                                     uint32_t& length) { return (self->*handler)(a0, a1, a2, a3, out, length); });
}

}  // namespace kelonet

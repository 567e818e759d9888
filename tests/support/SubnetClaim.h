#pragma once

#include <string>

namespace test {

/// A loopback subnet 127.n.`subnet`.0 held for the life of the claim, so that consoles of tests that run side by side,
/// from one checkout or from several, never bind one address and port. The claim holds the subnet's first address at
/// one port; a subnet that another process holds is passed over for the next n. Consoles take the other addresses.
class SubnetClaim {
 public:
  /// Tries n = 1 + (start + k) % 250 for k = 0, 1, ... until one is free.
  explicit SubnetClaim(int subnet, unsigned start);
  explicit SubnetClaim(int subnet);
  SubnetClaim(const SubnetClaim&) = delete;
  SubnetClaim& operator=(const SubnetClaim&) = delete;
  ~SubnetClaim();

  bool Held() const { return mSocket >= 0; }
  /// 127.n.subnet.`host`.
  std::string Address(int host) const;

 private:
  int mSubnet;
  int mNetwork = 0;
  int mSocket = -1;
};

}  // namespace test

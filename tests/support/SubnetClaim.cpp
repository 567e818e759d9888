/*
 * Claims a loopback network by binding a UDP socket to its first address. The bind fails while
 * another process holds that address and port, and the system closes the socket when its owner
 * dies, so no claim is left behind.
 */
#include "tests/support/SubnetClaim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace test {

namespace {

constexpr int kNetworks = 250;
constexpr uint16_t kClaimPort = 47000;
constexpr int kClaimHost = 1;

}  // namespace

SubnetClaim::SubnetClaim(int subnet, unsigned start) : mSubnet(subnet) {
  for (int tried = 0; tried < kNetworks && mSocket < 0; ++tried) {
    // A start of 249 tries 250, then 1. Address below reads mNetwork, so it is set first.
    mNetwork = 1 + static_cast<int>((start + static_cast<unsigned>(tried)) % kNetworks);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(kClaimPort);
    inet_pton(AF_INET, Address(kClaimHost).c_str(), &where.sin_addr);
    mSocket = socket(AF_INET, SOCK_DGRAM, 0);
    if (mSocket >= 0 && bind(mSocket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
      // Back at -1, the loop goes on; after the last try, Held is false.
      close(std::exchange(mSocket, -1));
    }
  }
}

SubnetClaim::SubnetClaim(int subnet) : SubnetClaim(subnet, static_cast<unsigned>(getpid())) {}

SubnetClaim::~SubnetClaim() {
  if (mSocket >= 0) close(mSocket);
}

std::string SubnetClaim::Address(int host) const {
  return "127." + std::to_string(mNetwork) + "." + std::to_string(mSubnet) + "." + std::to_string(host);
}

}  // namespace test

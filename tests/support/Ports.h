#pragma once

#include <cstdint>
#include <vector>

namespace test {

/// Ports of the loopback address that nobody holds now, for stream and datagram sockets alike, all different: for
/// tests that must name their ports, since one of their own choosing may be a port that the system has given another
/// process meanwhile.
std::vector<uint16_t> FreePorts(int count);

}  // namespace test

#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "host/kernel/Settings.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/support/SubnetClaim.h"
#include "tests/support/TestConsole.h"

namespace test {

/// Loads the network stack and waits for its interface to come up, as the online library finds it after the
/// network start-up. False when either fails.
inline bool StartNetworkInterface() {
  if (host::LoadModule("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1") <= 0) return false;
  host::net::Configure({});
  return RunUntil([] {
    const auto status = host::net::Interface(1);
    return status && status->state == host::net::InterfaceState::Started;
  });
}

/// A console whose network interface is up, as the online library finds it after the network start-up. Tests run
/// side by side, and every console binds the same datagram port: each test has a loopback subnet of its own, claimed
/// for as long as it runs, so that no other test, of this checkout or another, takes its addresses.
class OnlineTest : public ConsoleTest {
 protected:
  /// Console `n` of this test, on loopback.
  static std::string TestAddress(int n) { return Subnet().Address(n); }

  /// The subnet of the running test. Its first choice comes from the test's name and the process, so that tests
  /// rarely need a second try.
  static const SubnetClaim& Subnet() {
    static std::string owner;
    static std::unique_ptr<SubnetClaim> claim;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    if (!claim || owner != test) {
      claim.reset();
      const size_t hash = std::hash<std::string>{}(test + "." + std::to_string(getpid()));
      claim = std::make_unique<SubnetClaim>(static_cast<int>(hash % 250), static_cast<unsigned>(hash / 250));
      owner = test;
    }
    return *claim;
  }

  void SetUp() override {
    ASSERT_TRUE(Subnet().Held()) << "no loopback subnet is free";
    host::GetSettings().address = TestAddress(2);
    ASSERT_TRUE(StartNetworkInterface());
  }

  /// Runs `pump` every millisecond of console time until `done` holds or `limit` passes.
  static bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                        host::Time limit = std::chrono::seconds(10)) {
    return RunUntil(
        [&] {
          pump();
          return done();
        },
        limit);
  }
};

}  // namespace test

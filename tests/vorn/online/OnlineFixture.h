#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "host/kernel/Settings.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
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
/// side by side, and every console binds the same datagram port: each test process has addresses of its own.
class OnlineTest : public ConsoleTest {
 protected:
  /// Console `n` of this test, on loopback.
  static std::string TestAddress(int n) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process too: the same test may run at the same time from another build.
    const size_t hash = std::hash<std::string>{}(std::string(info->test_suite_name()) + "." + info->name() + "." +
                                                 std::to_string(getpid()));
    return "127." + std::to_string(10 + hash % 200) + "." + std::to_string(hash / 200 % 250) + "." + std::to_string(n);
  }

  void SetUp() override {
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

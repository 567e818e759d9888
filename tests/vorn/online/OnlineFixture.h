#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/support/TestConsole.h"

namespace test {

/// A console whose network interface is up, as the online library finds it after the network start-up.
class OnlineTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ASSERT_GT(host::LoadModule("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1"), 0);
    host::net::Configure({});
    ASSERT_TRUE(RunUntil([] {
      const auto status = host::net::Interface(1);
      return status && status->state == host::net::InterfaceState::Started;
    }));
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

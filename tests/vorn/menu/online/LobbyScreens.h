#pragma once

#include <string>

#include "tests/vorn/menu/SoloMenus.h"
#include "tests/vorn/menu/online/LobbyNetManager.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"

namespace test {

/// Stands in for a screen that the tested one goes on to.
class NextScreenStandIn : public MetScreen {
 public:
  NextScreenStandIn(MetRenderer* renderer, int zone)
      : MetScreen(renderer, zone, "fst", "metagame/shared", "screen_title") {}
};

/// The sample disc's menus with a network manager that the test drives.
class LobbyScreens : public SoloMenus {
 protected:
  void SetUp() override {
    BootToTitle();
    Manager().net = &net;
  }
  void TearDown() override { Manager().net = nullptr; }

  /// Registers a stand-in under a name that no screen has yet.
  void AddStandIn(const char* name) {
    auto& entry = MetScreenRegistry::Screens()[name];
    if (!entry.screen) entry.screen = std::make_unique<NextScreenStandIn>(renderer.get(), kNoZone);
    entry.group = 0;
    ASSERT_TRUE(FramesUntil([&] { return entry.screen->IsReady(); }));
  }
  void Open(const char* name) {
    Screen("MetMainScreen")->ShowScreen(name);
    Screen("MetMainScreen")->FocusScreen(name);
  }

  LobbyNetManager net;
};

}  // namespace test

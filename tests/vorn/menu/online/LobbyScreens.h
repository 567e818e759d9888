#pragma once

#include <string>

#include "tests/vorn/menu/SoloMenus.h"
#include "tests/vorn/menu/online/LobbyNetManager.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"

namespace test {

/// The sample disc's menus with a network manager that the test drives.
class LobbyScreens : public SoloMenus {
 protected:
  void SetUp() override {
    BootToTitle();
    Manager().net = &net;
  }
  void TearDown() override { Manager().net = nullptr; }

  void Open(const char* name) {
    Screen("MetMainScreen")->ShowScreen(name);
    Screen("MetMainScreen")->FocusScreen(name);
  }

  LobbyNetManager net;
};

}  // namespace test

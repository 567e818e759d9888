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
  /// Frames until the menu clock has passed `units` more.
  void FramesFor(float units) {
    const float until = renderer->GetClock() + units;
    while (renderer->GetClock() <= until) Frame();
  }
  /// Waits for the box with that key to take input.
  [[nodiscard]] bool Asked(const char* key) {
    return FramesUntil([&] { return Focused("MetMsgScreen") && MetMsgScreen::Get()->GetKey() == key; });
  }
  /// Waits for the box with that key to be up, buttons or none.
  [[nodiscard]] bool Showing(const char* key) {
    return FramesUntil([&] { return Shown("MetMsgScreen") && MetMsgScreen::Get()->GetKey() == key; });
  }
  static std::string BoxText() { return std::string(MetMsgScreen::Get()->GetMessage().View()); }
  static int ButtonsOfBox() {
    const MetButtonList* list = MetMsgScreen::Get()->GetActiveList();
    return list ? list->Count() : 0;
  }

  LobbyNetManager net;
};

}  // namespace test

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/card/Card.h"
#include "host/modules/Loader.h"
#include "tests/support/vorn/MenuFixture.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/game/players/InputPoller.h"
#include "vorn/menu/framework/MetMenuInput.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/render/objects/text/Text.h"

namespace test {

/// A game manager that keeps what the menus hand it: the players, the posted messages and the quit.
struct MenuGameManager : QuietGameManager {
  void AddPersona(const MetPersonaData& persona) override {
    personas.push_back(std::make_unique<MetPersonaData>(persona));
  }
  void ClearPersonas() override { personas.clear(); }
  void QuitApplication() override { ++quits; }
  void LaunchNetGame() override { ++netLaunches; }
  void CreateNetManager(const ZuStr& endpoint) override { netEndpoints.emplace_back(endpoint.View()); }
  void LeaveNetwork() override { ++netLeaves; }
  NetManager* GetNetManager() const override { return net; }
  void SetNetOption(int option) override { netOptions.push_back(option); }
  void EnterNetGame(bool host) override { netEntries.push_back(host); }
  void LoadNetConfig() override { ++configLoads; }
  InputPoller* GetInputPoller() const override { return poller; }

  /// How many messages of that type were posted.
  template <class T>
  int Posted() const {
    int count = 0;
    for (const auto& message : posted) count += message->As<T>() != nullptr;
    return count;
  }

  int quits = 0;
  int netLaunches = 0;
  std::vector<std::string> netEndpoints;
  int netLeaves = 0;
  /// The network manager that the screens reach; none unless a test sets one.
  NetManager* net = nullptr;
  std::vector<int> netOptions;
  std::vector<bool> netEntries;
  int configLoads = 0;
  /// The controller poller that the screens ask; none unless a test sets one.
  InputPoller* poller = nullptr;
};

/// A screen registered in place of one that is not under test, on the title bar's panel.
class StandInScreen : public MetScreen {
 public:
  StandInScreen(MetRenderer* renderer, int zone)
      : MetScreen(renderer, zone, "fst", "metagame/shared", "screen_title") {}
};

/// The menus on the sample disc, driven frame by frame, with a game manager that starts nothing.
class SoloMenus : public MenuFixture {
 protected:
  using ManagerFactory = Globals::GameManagerFactory;

  /// `make` gives a game manager derived from `MenuGameManager`.
  explicit SoloMenus(ManagerFactory make = &MakeManager) : MenuFixture({.manager = make}) {
    renderer = std::make_unique<MetRenderer>();
  }
  ~SoloMenus() override {
    renderer.reset();
    MemcardFrontEnd::Destroy();
    Renderer::UnloadAll();
  }

  static MenuGameManager& Manager() { return *static_cast<MenuGameManager*>(TheApp().GetGameManager()); }

  /// Presses and releases a button of pad 1: MetJoy ids.
  void Tap(int button, int pad = 1) {
    renderer->Receive(RawControllerMsg(0, {InputDevice::Joy, pad, button, 1.0f}));
    Frame();
    renderer->Receive(RawControllerMsg(0, {InputDevice::Joy, pad, button, 0.0f}));
    Frame();
  }
  /// Taps and then waits until the named screen has the focus.
  [[nodiscard]] bool TapTo(int button, const char* name) {
    Tap(button);
    return FramesUntil([&] { return Focused(name); });
  }
  /// Boots until the title screen takes input.
  void BootToTitle() {
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetLogoScreen"); }, 6000));
    ASSERT_TRUE(FramesUntil([&] { return !renderer->IsFading(); }));
  }

  /// Registers a screen of type T under a name, unless a screen of the menus has it, and waits until the screen of
  /// that name is ready; false when it never is.
  template <class T = StandInScreen>
  [[nodiscard]] bool AddStandIn(const char* name) {
    auto& entry = MetScreenRegistry::Screens()[name];
    if (!entry.screen) entry.screen = std::make_unique<T>(renderer.get(), kNoZone);
    entry.group = MetScreenRegistry::Entry::kStored;
    return FramesUntil([&] { return entry.screen->IsReady(); });
  }

  /// Waits for the dialogue box with that key to take input.
  [[nodiscard]] bool Asked(const char* key) {
    return FramesUntil([&] { return Focused(MetMsgScreen::kName) && MetMsgScreen::Get()->GetKey() == key; });
  }
  /// Waits for the box with that key to be up, buttons or none.
  [[nodiscard]] bool Showing(const char* key) {
    return FramesUntil([&] { return Shown(MetMsgScreen::kName) && MetMsgScreen::Get()->GetKey() == key; });
  }
  /// Confirms the highlighted answer and waits until the box has gone.
  void Answer() {
    Tap(MetJoy::kCross);
    ASSERT_TRUE(FramesUntil([&] { return !Screen(MetMsgScreen::kName)->IsActive(); }));
  }
  /// Whether the settings file lies on the card in slot 1, in its save folder.
  static bool SettingsSaved() {
    const std::filesystem::path card = host::card::Folder({0, 0});
    if (!std::filesystem::exists(card)) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(card)) {
      if (entry.path().filename() == "globset.dat") return true;
    }
    return false;
  }

  static std::string BoxText() { return std::string(MetMsgScreen::Get()->GetMessage().View()); }
  static int ButtonsOfBox() {
    const MetButtonList* list = MetMsgScreen::Get()->GetActiveList();
    return list ? list->Count() : 0;
  }

  static std::string TextOf(const char* name) {
    const Rnd::Text* text = Rnd::Text::Find(name);
    return text ? std::string(text->PreWrapText().View()) : "<none>";
  }
  static std::string Title() {
    return std::string(Screen<MetScreenTitleScreen>("MetScreenTitleScreen")->GetTitle().View());
  }

 private:
  static std::unique_ptr<GameManager> MakeManager() { return std::make_unique<MenuGameManager>(); }
};

}  // namespace test

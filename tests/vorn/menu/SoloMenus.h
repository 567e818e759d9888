#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "host/modules/Loader.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/menu/framework/MetMenuInput.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/MetTitleScreens.h"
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
};

/// The menus on the sample disc, driven frame by frame, with a game manager that starts nothing.
class SoloMenus : public VornTest {
 protected:
  using ManagerFactory = std::unique_ptr<GameManager> (*)();

  /// `make` gives a game manager derived from `MenuGameManager`.
  explicit SoloMenus(ManagerFactory make = &MakeManager) {
    MountSampleDisc();
    Rnd::Manager::Init();
    StartPython();
    host::LoadModule("cdrom0:\\VORN\\IOP\\EZMIDI.IRX;1");
    // The play view's files are kept for the whole program; each test has a console of its own.
    Renderer::UnloadAll();
    TheApp().Create(make);
    MetRenderer::ResetFirstReturn();
    MetKeloScreen::ResetRunFlags();
    renderer = std::make_unique<MetRenderer>();
  }
  ~SoloMenus() override {
    renderer.reset();
    MemcardFrontEnd::Destroy();
    Renderer::UnloadAll();
    TheApp().Destroy();
  }

  static MenuGameManager& Manager() { return *static_cast<MenuGameManager*>(TheApp().GetGameManager()); }

  /// One frame of about 60 Hz.
  void Frame() {
    RunFor(std::chrono::microseconds(16667));
    RndAsyncLoader::Poll();
    MemcardFrontEnd::Get().Update();
    renderer->FlushMessages();
    renderer->Update();
  }
  /// Frames until `done` holds; false after `limit` frames.
  bool FramesUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  template <class T = MetScreen>
  static T* Screen(const char* name) {
    return dynamic_cast<T*>(MetScreen::FindScreen(name));
  }
  /// The screen is up, takes input and has the focus.
  bool Focused(const char* name) const {
    MetScreen* screen = MetScreen::FindScreen(name);
    return screen && renderer->GetFocusScreen() == screen && screen->IsActive() && renderer->GetInputEnabled();
  }
  bool Shown(const char* name) const {
    MetScreen* screen = MetScreen::FindScreen(name);
    return screen && renderer->IsVisible(screen) && screen->IsActive();
  }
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

  static std::string TextOf(const char* name) {
    const Rnd::Text* text = Rnd::Text::Find(name);
    return text ? std::string(text->PreWrapText().View()) : "<none>";
  }
  static std::string Title() {
    return std::string(Screen<MetScreenTitleScreen>("MetScreenTitleScreen")->GetTitle().View());
  }

  std::unique_ptr<MetRenderer> renderer;

 private:
  static std::unique_ptr<GameManager> MakeManager() { return std::make_unique<MenuGameManager>(); }
};

}  // namespace test

#pragma once

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "host/gfx/Display.h"
#include "host/gfx/Picture.h"
#include "host/modules/Loader.h"
#include "tests/support/vorn/MenuFixture.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/backend/ConsoleBackEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/RndAsyncLoader.h"

namespace test {

/// Hears the menus' sound effects by their notes.
struct EffectListener : Synth {
  void SendMidi(uint8_t status, uint8_t note, uint8_t) override {
    if ((status & 0xF0) == 0x90) notes.push_back(note);
  }
  /// The notes of the effects heard since the last call.
  std::vector<int> Take() { return std::exchange(notes, {}); }

  static constexpr int kHigh = 36, kSlide = 37, kCycleLeft = 39, kCycleRight = 40, kKey1 = 41, kKey2 = 42, kLeave = 43,
                       kError = 45;
  std::vector<int> notes;
};

/// Hears the effects while it lives, for the fixtures that hear none themselves.
struct HeardEffects : EffectListener {
  HeardEffects() : saved(GetSoundSynth()) { SetSoundSynth(this); }
  ~HeardEffects() override { SetSoundSynth(saved); }
  HeardEffects(const HeardEffects&) = delete;
  HeardEffects& operator=(const HeardEffects&) = delete;

  Synth* saved;
};

/// A screen that the widgets report to; it counts and keeps what it hears.
class Listener : public MetScreen {
 public:
  Listener(MetRenderer* renderer, int zone) : MetScreen(renderer, zone, "fst", "metagame/shared", "screen_title") {}

  void OnDialogDone(const ZuStr& key, int answer) override { done.emplace_back(std::string(key.View()), answer); }
  void OnDialogShown(const ZuStr& key) override { shown.emplace_back(key.View()); }
  void OnKeyboardDone(const ZuStr& text) override { typed.emplace_back(text.View()); }
  void Reshow() override { ++reshown; }
  void OnFocus() override { ++focused; }
  void OnMsg(Message& message) override { messages.push_back(message.TypeId()); }

  std::vector<std::pair<std::string, int>> done;
  std::vector<std::string> shown;
  std::vector<std::string> typed;
  int reshown = 0;
  int focused = 0;
  std::vector<int> messages;
};

/// The menus on the sample disc, booted until every screen exists and the title screen is up, with a listener
/// screen registered as "TestListener".
class ScreenTest : public MenuFixture {
 protected:
  static constexpr const char* kListener = "TestListener";

  /// With `drawn` the graphics device runs with the console back end, so that frames can be captured.
  explicit ScreenTest(bool drawn = false) : MenuFixture({.drawn = drawn}) {
    renderer = std::make_unique<MetRenderer>();
  }
  ~ScreenTest() override { SetSoundSynth(savedSynth); }

  /// Boots until the menus run, and registers the listener.
  void Boot() {
    ASSERT_TRUE(FramesUntil([&] { return MetScreen::FindScreen("MetKeyboardScreen") != nullptr; }));
    // The menus have settled once the title screen has the focus and is up.
    ASSERT_TRUE(FramesUntil([&] {
      MetScreen* title = MetScreen::FindScreen("MetLogoScreen");
      return renderer->IsRunning() && !renderer->IsFading() && title && renderer->GetFocusScreen() == title &&
             title->IsActive();
    }));
    auto& entry = MetScreenRegistry::Screens()[kListener];
    entry.screen = std::make_unique<Listener>(renderer.get(), kNoZone);
    entry.group = MetScreenRegistry::Entry::kStored;
    listener = static_cast<Listener*>(entry.screen.get());
    ASSERT_TRUE(FramesUntil([&] { return listener->IsReady(); }));
    savedSynth = GetSoundSynth();
    SetSoundSynth(&sounds);
  }

  /// Draws the menus once, and waits for the picture; only for a drawn test.
  void DrawMenus() {
    Ps& ps = Ps::Device();
    ps.SwapBuffers();
    ps.BeginFrame();
    renderer->Draw();
    ps.CloseTags();
    ps.EndFrame(true);
  }
  /// Draws the menus once and captures the screen; only for a drawn test. VORN_TEST_SHOTS names a folder for the
  /// pictures.
  host::gfx::Picture Shot(const std::string& name) {
    DrawMenus();
    host::gfx::Picture picture = host::gfx::CaptureScreen();
    if (const char* folder = std::getenv("VORN_TEST_SHOTS")) {
      EXPECT_TRUE(host::gfx::SavePng(picture, std::string(folder) + "/" + name + ".png"));
    }
    return picture;
  }
  bool Up(MetScreen* screen) const { return renderer->IsVisible(screen) && screen->IsActive(); }
  /// An event as the renderer hands it to the focus screen.
  void Send(MetMenuEventType type, int pad = 1, int data = 0) {
    if (MetScreen* focus = renderer->GetFocusScreen(); focus && renderer->GetInputEnabled())
      focus->HandleInput({.type = type, .pad = pad, .data = data});
  }

  Listener* listener = nullptr;
  EffectListener sounds;
  Synth* savedSynth = nullptr;
};

}  // namespace test

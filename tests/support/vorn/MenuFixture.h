#pragma once

#include <functional>
#include <memory>

#include "tests/support/vorn/VornTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreen.h"

namespace test {

/// The menus on the sample disc, driven frame by frame the way the game manager drives them: the application and
/// its game manager exist, and a derived fixture makes the menu renderer once its own stand-ins are in place.
class MenuFixture : public VornTest {
 protected:
  struct Start {
    /// Makes the game manager.
    Globals::GameManagerFactory manager = GameManagerImpl::Create;
    /// The graphics device runs with the console back end, so that frames can be drawn and captured.
    bool drawn = false;
  };

  explicit MenuFixture(Start start);
  ~MenuFixture() override;

  /// One frame of about 60 Hz.
  void Frame();
  /// Frames until `done` holds; false after `limit` frames.
  bool FramesUntil(const std::function<bool()>& done, int limit = 3000);
  void Frames(int count);
  /// Frames until the menu clock has passed `units` more.
  void FramesFor(float units);

  template <class T = MetScreen>
  static T* Screen(const char* name) {
    return dynamic_cast<T*>(MetScreen::FindScreen(name));
  }
  /// The screen is visible and active.
  bool Shown(const char* name) const;
  /// The screen is up, takes input and has the focus.
  bool Focused(const char* name) const;

  const bool drawn;
  std::unique_ptr<MetRenderer> renderer;
};

}  // namespace test

#pragma once

#include <memory>

#include "vorn/platform/input/RawController.h"

class InputCheatDetectorMet;
class RendererBase;

/// What the game manager runs while no game is played: the menu renderer (or, when the scripts skip the menus, the
/// script-driven one) and the menu codes.
class MetaGameWorld : public RawController {
 public:
  MetaGameWorld();
  ~MetaGameWorld() override;

  RendererBase* GetRenderer() const { return mRenderer.get(); }
  void SuspendMenus();
  void StartMenus();

  /// Every event goes to the codes first, then to the menu renderer.
  void OnControllerEvent(InputDevice device, int port, int button, float value) override;

 private:
  void CreateRenderer();

  std::unique_ptr<RendererBase> mRenderer;
  std::unique_ptr<InputCheatDetectorMet> mCheats;
};

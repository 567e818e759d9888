#pragma once

#include "vorn/menu/screens/MetButtonMenuScreen.h"

/// The lobby server's address and port, edited as text with the on-screen keyboard from the main menu. Every edit
/// is saved to the memory card on the way back; backing out saves nothing.
class MetNetSettingsScreen : public MetButtonMenuScreen {
 public:
  static constexpr const char* kName = "MetNetSettingsScreen";
  enum Button { kAddress = 0, kPort = 1 };
  /// The leave choice after an edit.
  static constexpr int kExitSave = 3;

  MetNetSettingsScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnFocus() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  int Editing() const { return editing; }

 private:
  int editing = -1;
};

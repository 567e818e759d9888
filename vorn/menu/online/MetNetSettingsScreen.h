#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;

/// The lobby server's address and port, edited as text with the on-screen keyboard from the main menu. Every edit
/// is saved to the memory card on the way back; backing out saves nothing.
class MetNetSettingsScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetNetSettingsScreen";
  enum Button { kAddress = 0, kPort = 1 };
  /// The leave choice after an edit.
  static constexpr int kExitSave = 3;

  MetNetSettingsScreen(MetRenderer* renderer, int loadZone);
  ~MetNetSettingsScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnFocus() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  const MetButtonList& Buttons() const { return *buttons; }
  int Editing() const { return editing; }

 private:
  int editing = -1;
  std::unique_ptr<MetButtonList> buttons;
};

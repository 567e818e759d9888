#pragma once

#include <memory>

#include "vorn/profile/screens/MetMemDetectScreen.h"

struct InternetCombinationLoadMsg;
class MetButtonList;

/// The main menu: TUTORIALS, SOLO, MULTI, NET and OPTIONS. It sets the game manager's play mode for the chosen road
/// and limits the menus to the first controller for solo and online play. NET first checks the memory card in slot 1
/// and loads the network configurations from it. Back returns to the title screen. Coming back from a game with a
/// settings save pending, it lets the settings saver run first.
class MetMainScreen : public MetMemDetectScreen {
 public:
  enum Button { kTutorials = 0, kSolo = 1, kMulti = 2, kNet = 3, kOptions = 4, kButtons = 5 };
  /// While the menu waits for a choice; 0 after back, 2 after a choice.
  static constexpr int kExitWaiting = 1;

  MetMainScreen(MetRenderer* renderer, int loadZone);
  ~MetMainScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void OnMsg(Message& message) override;
  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  // The memory-card check of the online road. The screen stays in the visible list while it runs.
  void StartCardCheck() override;
  void OnCardMissing() override;
  void OnCardCheckDone() override;
  void WarnNoSaveSpace() override;

  virtual void OnCombinationsLoaded(const InternetCombinationLoadMsg& message);
  virtual void OnUnlockStages();

  MetButtonList& Buttons() { return *buttons; }

 private:
  void ShowSelectedInfo();
  void GoOnline();
  void ReturnToMenu();

  std::unique_ptr<MetButtonList> buttons;
};

#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/screens/MetButtonMenuScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"

class MetButtonList;

/// The options menu: game settings, the set-up of the controller that chose it, the memory-card screens and the
/// credits. It is reached from the main menu and the online main menu and returns to where it came from.
class MetConfigOptionsButtonsScreen : public MetButtonMenuScreen {
 public:
  enum Button { kGame = 0, kController = 1, kMemory = 2, kCredits = 3 };

  MetConfigOptionsButtonsScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;

  /// The controller (0 to 3) whose confirm chose PLAYER SETUP.
  int PadChoosing() const { return padChoosing; }

 private:
  int padChoosing = 0;
};

/// Stereo or mono sound and controller vibration. The player toggles a working copy; confirm writes it into the
/// global settings, applies it to the synthesizer and a running game's vibration, and has it saved.
class MetConfigGameOptionsScreen : public MetScreenMultiSoundBank {
 public:
  enum Option { kStereo = 0, kVibration = 1 };

  MetConfigGameOptionsScreen(MetRenderer* renderer, int loadZone);
  ~MetConfigGameOptionsScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnExitDone() override;
  void LoadView() override;

  MetButtonList& Buttons() { return *optionButtons; }
  const GameOptions& WorkingCopy() const { return options; }

 private:
  void Toggle();
  void ShowValues();
  void Apply();

  std::unique_ptr<MetButtonList> optionButtons;
  std::vector<Rnd::Button*> leftArrows;
  std::vector<Rnd::Button*> rightArrows;
  GameOptions options;
};

/// True when the option screens were opened from a solo pause screen, whose name the shared state then holds.
bool MetOpenedFromSoloPause();
/// An option panel's answer to Back; over a solo pause the help line and the title go with it.
void MetLeaveOptionPanel(MetScreen& panel);
/// Where an option panel goes once it has left. Opened from the options menu: back to it, or on to saving the
/// settings, which returns there. Opened over a solo pause: back to that pause screen, and a change is marked for the
/// autosave.
void MetReturnFromOptionPanel(MetScreen& panel, bool back);

#pragma once

#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/memcard/MemcardUser.h"

/// Writes the global settings to the memory card in the save slot, walks the player through a missing, unformatted or
/// full card with dialogues, and then shows the screens that its caller named, focusing the first. Everything the
/// player sees of it is the dialogue box.
class MetGlobalSettingsSaverScreen : public MetScreen, public MemcardUser {
 public:
  MetGlobalSettingsSaverScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Saves when saving to a card is in use and then shows `nextScreens`; otherwise shows them at once.
  static void SaveSettings(const std::vector<ZuStr>& nextScreens);

  /// Starts the check; the screen's own view is never shown.
  void Enter() override;
  /// Ends the saving at once, without an exit animation, and shows the next screens.
  void Leave() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}

  void OnConnectState(MemcardState state, int result) override;
  void OnFormatCard(int portCode, int result) override;
  void OnSaveGlobalSettings(int portCode, int result) override;

  const std::vector<ZuStr>& NextScreens() const { return nextScreens; }

 private:
  void Check();
  void OpenCheckFailure(int message);

  std::vector<ZuStr> nextScreens;
};

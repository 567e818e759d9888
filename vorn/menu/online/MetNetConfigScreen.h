#pragma once

#include "vorn/menu/framework/MetScreen.h"

struct InternetMsg;

namespace Rnd {
class Text;
}

/// The network configurations saved on the memory card, one at a time with their hardware and connection; left and
/// right switch between them. Confirming brings the internet connection up with the one shown and leads to the
/// connect screen. After a failed or cancelled connection the configurations are read again before the screen comes
/// back; a card without any ends at the main menu. Back returns to the player choice.
class MetNetConfigScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetNetConfigScreen";

  MetNetConfigScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void OnMsg(Message& message) override;
  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnUpDown(int) override {}
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  virtual void OnCombinationsLoaded(const InternetMsg& message);
  virtual void OnConnectAttempt(const InternetMsg& message);
  virtual void OnInternetDisconnect(const InternetMsg& message);

  int Selected() const { return selected; }
  int Count() const { return count; }

 private:
  void ShowConfiguration(int index);
  void ReadAgain();

  Rnd::Text* configText = nullptr;
  Rnd::Text* hardwareText = nullptr;
  Rnd::Text* connectionText = nullptr;
  int selected = 0;
  int count = 0;
};

#pragma once

#include <memory>

#include "vorn/menu/framework/MetQuietMovesScreen.h"

class MetButtonList;

/// The portal between the internet connection and the lobby service. ENTER creates the network manager, which
/// connects to the lobby server, and hands over to the server screen once it has; back offers to take the internet
/// connection down and returns to the main menu. Each failure is shown while the lobby, and after a lost internet
/// connection the connection too, are taken down in order.
class MetNetLobrinScreen : public MetQuietMovesScreen {
 public:
  static constexpr const char* kName = "MetNetLobrinScreen";

  MetNetLobrinScreen(MetRenderer* renderer, int loadZone);
  ~MetNetLobrinScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void OnMsg(Message& message) override;
  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  virtual void OnLobbyDisconnect();
  virtual void OnInternetDisconnect();
  virtual void OnConnectResult(int result, int reason);
  virtual void OnConnectionLost();

  bool IsHandlingFailure() const { return failing; }

 private:
  void ReturnHere();
  void DisconnectInternet();

  std::unique_ptr<MetButtonList> buttons;
  bool failing = false;
};

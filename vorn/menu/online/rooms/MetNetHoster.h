#pragma once

#include "vorn/menu/framework/MetScreen.h"

/// The last steps of hosting a network game, shared by the screens from which a player hosts: the wait box while
/// the game manager opens the session, the failure box, and the move into the host's launch room. A host who edits
/// a running session from the launch room skips the box: the guests get the new parameters at once.
///
/// While a box is up it has the focus and hands this screen the game manager's answer. A network event pending when
/// a box closes makes every screen leave instead.
class MetNetHoster : public MetScreen {
 public:
  static constexpr const char* kHostingKey = "net_hosting";
  static constexpr const char* kFailedKey = "net_hosting_failed";

  using MetScreen::MetScreen;

  void OnMsg(Message& message) override;
  void OnDialogDone(const ZuStr& key, int answer) override;

  virtual void OnHostSucceeded(Message& message);
  virtual void OnHostFailed(Message& message);
  /// With the parameters already handed to the game manager.
  virtual void StartHosting();
  virtual void OnHostStarted();

  /// Set by a screen that sends the player back to the host set-up with the parameters it had; the set-up clears it.
  static int GetKeepParams();
  static void SetKeepParams(int keep);
};

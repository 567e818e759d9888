#pragma once

#include "vorn/menu/framework/MetScreen.h"

/// Tells the player why online play was interrupted. The renderer enters it a moment after a network event has made
/// every screen leave; it opens one dialogue for the most serious pending event and, on OK, returns to the connect
/// screen after a lost lobby connection or to the lobby otherwise. Its own view is never shown.
class MetNetErrorScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetNetErrorScreen";

  MetNetErrorScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
};

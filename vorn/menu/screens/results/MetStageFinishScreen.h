#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;

/// The first screen after a won solo game: it records the score in the first player's campaign, hands over to the
/// settings saver when the global settings have changed, and passes straight on to the win screen. It marks no level
/// completed and saves no profile. Its own panel is never shown, as it has no congratulations to show.
class MetStageFinishScreen : public MetScreen {
 public:
  MetStageFinishScreen(MetRenderer* renderer, int loadZone);
  ~MetStageFinishScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnExitDone() override;
  void LoadView() override;

 private:
  std::vector<ZuStr> lines;
  std::unique_ptr<MetButtonList> continueList;
};

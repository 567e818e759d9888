#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetFader.h"

/// A screen that fades the whole picture to or from black with a fader of its own, and hears when a fade ends. The
/// screen steps the fader from its Update.
class MetFadeScreen : public MetScreen, public FadeUser {
 public:
  MetFadeScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder, const ZuStr& panel);
  ~MetFadeScreen() override;

 protected:
  std::unique_ptr<MetFader> fader;
};

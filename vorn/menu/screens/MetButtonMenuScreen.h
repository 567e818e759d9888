#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;

/// A menu whose input is one list of buttons, which the screen owns and builds when its view is loaded. Left and
/// right do nothing on it.
class MetButtonMenuScreen : public MetScreen {
 public:
  MetButtonMenuScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                      const ZuStr& panel);
  ~MetButtonMenuScreen() override;

  void OnLeft(int) override {}
  void OnRight(int) override {}

  MetButtonList& Buttons() { return *buttons; }

 protected:
  std::unique_ptr<MetButtonList> buttons;
};

#pragma once

#include <memory>
#include <vector>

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

/// The button-list menus' common moves: up and down with the help line, and confirm, which takes the focus away and
/// blinks the chosen button. False for any other event.
bool MetMenuListEvent(MetScreen& screen, MetButtonList& buttons, const std::vector<ZuStr>& helpTexts,
                      const MetMenuEvent& event);
/// The help line of the selected button, at the menu clock.
void MetShowListInfo(const MetScreen& screen, const MetButtonList& buttons, const std::vector<ZuStr>& helpTexts);

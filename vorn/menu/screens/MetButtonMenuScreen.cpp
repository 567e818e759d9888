/*
 * Creates the empty button list of a menu screen, and offers free functions through which a screen
 * with such a list handles up, down and confirm.
 */
#include "vorn/menu/screens/MetButtonMenuScreen.h"

#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenUtil.h"

MetButtonMenuScreen::MetButtonMenuScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                                         const ZuStr& panel)
    : MetScreen(renderer, loadZone, prefix, folder, panel), buttons(std::make_unique<MetButtonList>()) {}

MetButtonMenuScreen::~MetButtonMenuScreen() = default;

void MetShowListInfo(const MetScreen& screen, const MetButtonList& buttons, const std::vector<ZuStr>& helpTexts) {
  // The help texts run parallel to the buttons: entry 2 belongs to button 2, so both must be
  // filled in the same order.
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons.GetSelected()), screen.GetRenderer()->GetClock());
}

bool MetMenuListEvent(MetScreen& screen, MetButtonList& buttons, const std::vector<ZuStr>& helpTexts,
                      const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Up:
      // The list moves first, because the help line is looked up by the new selection.
      buttons.Prev();
      MetShowListInfo(screen, buttons, helpTexts);
      return true;
    case MetMenuEventType::Down:
      buttons.Next();
      MetShowListInfo(screen, buttons, helpTexts);
      return true;
    case MetMenuEventType::Select:
      // Nothing here tests for a locked button; a screen with such buttons must check before
      // calling.
      screen.ConfirmChoice(buttons.GetCurrent());
      return true;
    default:
      return false;
  }
}

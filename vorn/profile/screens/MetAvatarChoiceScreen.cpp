/*
 * Turns menu input on an avatar choice into button moves, avatar steps and exits. Arrow input acts
 * at once, while a confirmed choice only starts a blink through ConfirmChoice, and OnBlinkDone
 * then begins the forward exit. The subclass supplies the step, the help texts and the arrows.
 */
#include "vorn/profile/screens/MetAvatarChoiceScreen.h"

#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"

MetAvatarChoiceScreen::MetAvatarChoiceScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix,
                                             const ZuStr& folder, const ZuStr& panel)
    : MetScreen(renderer, loadZone, prefix, folder, panel), buttons(std::make_unique<MetButtonList>()) {}

// Defined here because the header only declares MetButtonList, and the unique_ptr needs the
// complete type to delete it.
MetAvatarChoiceScreen::~MetAvatarChoiceScreen() = default;

void MetAvatarChoiceScreen::HandleEvent(const MetMenuEvent& event) {
  const float now = renderer->GetClock();
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      if (event.type == MetMenuEventType::Up) {
        buttons->Prev();
      } else {
        buttons->Next();
      }
      MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), now);
      break;
    case MetMenuEventType::Left:
    case MetMenuEventType::Right:
      if (buttons->GetSelected() != kStepButton) break;
      StartBlink(event.type == MetMenuEventType::Left ? leftArrow : rightArrow, kConfirmBlinks, now,
                 kConfirmBlinkPeriod);
      StepChoice(event);
      break;
    case MetMenuEventType::Select:
      ConfirmChoice(buttons->GetCurrent());
      break;
    case MetMenuEventType::Back:
      LeaveBack({MetName::kTitle, MetName::kLeftGizmo});
      break;
    default:
      break;
  }
}

void MetAvatarChoiceScreen::OnBlinkDone(Rnd::Button* button) {
  // An arrow's blink ends without leaving. The null test comes first so that a null button never
  // matches an arrow that is itself null.
  if (button && (button == leftArrow || button == rightArrow)) return;
  LeaveTowards(kExitForward, {MetName::kLeftGizmo, MetName::kTitle});
}

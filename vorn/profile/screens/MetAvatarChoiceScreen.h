#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;

/// The input of the avatar choices before the maker: up and down move through the buttons with their help texts,
/// left and right blink an arrow and step through the avatars while the first button is selected, confirm blinks the
/// button and back leaves. A confirmed choice leaves once its blink has ended; the subclass acts in OnExitDone.
class MetAvatarChoiceScreen : public MetScreen {
 public:
  /// The button whose avatar the arrows step through.
  static constexpr int kStepButton = 0;

  MetAvatarChoiceScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                        const ZuStr& panel);
  ~MetAvatarChoiceScreen() override;

  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;

  /// Left steps back, anything else forward.
  virtual void StepChoice(const MetMenuEvent& event) = 0;

  MetButtonList& Buttons() { return *buttons; }
  Rnd::Button* LeftArrow() const { return leftArrow; }
  Rnd::Button* RightArrow() const { return rightArrow; }

 protected:
  std::unique_ptr<MetButtonList> buttons;
  Rnd::Button* leftArrow = nullptr;
  Rnd::Button* rightArrow = nullptr;
};

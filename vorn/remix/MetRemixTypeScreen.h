#pragma once

#include "vorn/menu/screens/MetButtonMenuScreen.h"

namespace Rnd {
class TransAnim;
}  // namespace Rnd

/// NEW REMIX or LOAD REMIX, after the remix mode was chosen: a new remix goes to the song choice, a saved or factory
/// one to the remix load screens once the remix manager has listed the card in use and the disc. In solo play a card
/// with less room than a remix takes is warned about first.
class MetRemixTypeScreen : public MetButtonMenuScreen {
 public:
  static constexpr const char* kName = "MetRemixTypeScreen";
  enum Choice { kNewRemix = 0, kLoadRemix = 1 };

  MetRemixTypeScreen(MetRenderer* renderer, int loadZone);
  ~MetRemixTypeScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
  void LoadView() override;

  /// Acts on the chosen button.
  void Proceed();

 private:
  Rnd::View* mTwoButtonView = nullptr;
  Rnd::View* mThreeButtonView = nullptr;
  Rnd::TransAnim* mTwoButtonAnim = nullptr;
  Rnd::TransAnim* mThreeButtonAnim = nullptr;
};

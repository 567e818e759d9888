#pragma once

#include <vector>

#include "vorn/profile/memcard/MemcardState.h"
#include "vorn/profile/screens/MetMemCardPickerUser.h"
#include "vorn/profile/screens/MetMemDetectScreen.h"

namespace Rnd {
class Text;
}

/// The first step of the memory-card manager: it runs the whole card check, then offers the cards in slot 1 and its
/// partner slot (2, or "1-B" behind a multitap) with each one's free space, and hands the chosen card to the content
/// picker. Back returns to the options screen.
class MetMemCardLoadScreen : public MetMemDetectScreen, public MetMemCardPickerUser {
 public:
  static constexpr const char* kName = "MetMemCardLoadScreen";
  enum Exit { kBack = 0, kRefresh = 1, kAccept = 2 };

  MetMemCardLoadScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnUpDown(int) override {}
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;

  void StartCardCheck() override;
  void OnCardMissing() override;
  void OnCardCheckDone() override;

  /// The slots to pick from, out of the settings' card-state list.
  void RebuildSlots();
  const std::vector<MemcardState>& Slots() const { return slots; }
  int GetSelected() const { return selected; }

 private:
  void RefreshInfo();
  /// The check without the picker on screen.
  void CheckHidden();

  Rnd::Button* leftArrow = nullptr;
  Rnd::Button* rightArrow = nullptr;
  Rnd::Text* freeText = nullptr;
  Rnd::Text* slotText = nullptr;
  Rnd::View* infoView = nullptr;
  int selected = 0;
  std::vector<MemcardState> slots;
};

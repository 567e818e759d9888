#pragma once

#include "vorn/menu/screens/MetButtonMenuScreen.h"
#include "vorn/profile/memcard/MemcardState.h"

/// The second step of the memory-card manager: what to manage on the chosen card, its remixes or its profiles.
/// Back returns to the slot picker.
class MetMemCardTypeScreen : public MetButtonMenuScreen {
 public:
  static constexpr const char* kName = "MetMemCardTypeScreen";
  enum ButtonIndex { kRemixes = 0, kVorns = 1 };

  MetMemCardTypeScreen(MetRenderer* renderer, int loadZone);
  ~MetMemCardTypeScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void SetCard(const MemcardState& newCard) { card = newCard; }
  const MemcardState& GetCard() const { return card; }

  void LoadView() override;
  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;

 private:
  MemcardState card;
};

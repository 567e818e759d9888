#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/memcard/MemcardState.h"

class MetButtonList;

/// The second step of the memory-card manager: what to manage on the chosen card, its remixes or its profiles.
/// Back returns to the slot picker.
class MetMemCardTypeScreen : public MetScreen {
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
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;

  MetButtonList& Buttons() { return *buttons; }

 private:
  std::unique_ptr<MetButtonList> buttons;
  MemcardState card;
};

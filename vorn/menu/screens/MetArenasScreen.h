#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;
class MetDoubleTex;

namespace Rnd {
class Font;
class Mat;
class View;
}  // namespace Rnd

/// The arena around the tunnel. Solo play offers four buttons, the last of them "NO ARENA"; other play modes one per
/// entry of their arena table, up to nine. The selected arena's picture shows beside the list. The choice goes into
/// the game parameters, and the game loading screen follows.
class MetArenasScreen : public MetScreen {
 public:
  static constexpr int kButtons = 9;
  static constexpr int kSoloArenas = 4;

  MetArenasScreen(MetRenderer* renderer, int loadZone);
  ~MetArenasScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  MetButtonList& Buttons() { return *buttons; }
  int ArenaCount() const { return arenaCount; }
  int NoArenaIndex() const { return noArenaIndex; }
  /// A button that is not offered, or one that has no arena behind it.
  bool IsLocked(int index) const;

 private:
  void SetupButtons();
  void ShowArenaPicture();

  std::unique_ptr<MetButtonList> buttons;
  std::unique_ptr<MetDoubleTex> picture;
  int noArenaIndex = 0;
  int arenaCount = 0;
  Rnd::Mat* screenshotMat = nullptr;
  Rnd::View* buttonsView = nullptr;
  std::vector<Rnd::Mat*> openMats;
  std::vector<Rnd::Mat*> lockedMats;
  std::vector<Rnd::Font*> openFonts;
  std::vector<Rnd::Font*> lockedFonts;
};

#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetPanelHilighter.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/profile/avatar/VornAppearance.h"

namespace Rnd {
class Mat;
class Mesh;
class View;
}  // namespace Rnd

/// The PLAYERS panel beside the lobby buttons: the players of the current chat room as the lobby reports them, and
/// for the highlighted one the name, the avatar with the name burned onto it, and the rank icon. The list only
/// informs; it is rebuilt whenever the lobby's copy changes, keeping the highlight on the same name while focused.
class MetNetMainPlayersScreen : public MetScreen, public ListDataProvider, public MetPanelHilighter {
 public:
  static constexpr const char* kName = "MetNetMainPlayersScreen";
  enum FocusState { kLeft = 0, kShown = 1, kFocused = 2 };

  struct Player {
    ZuStr name;
    ZuStr stats;
  };

  MetNetMainPlayersScreen(MetRenderer* renderer, int loadZone);
  ~MetNetMainPlayersScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void OnFocus() override;
  void OnEnterDone() override;
  void Leave() override;
  void OnExitDone() override;
  void Update(float now) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnBlinkDone(Rnd::Button*) override {}

  void SetItemText(int item, int column, Rnd::Text* text, int listId) override;
  void SetItemMesh(int item, int column, Rnd::Mesh* mesh, int listId) override;

  void RebuildList();
  void ShowSelectedPlayer();
  void ClearPlayerInfo();
  void ShowPlayerLook(const VornAppearance& look);
  void GoBack();

  const std::vector<Player>& Players() const { return players; }
  const ScrollingList* List() const { return playerList.get(); }
  int GetFocusState() const { return focusState; }

 private:
  std::vector<Player> players;
  std::unique_ptr<ScrollingList> playerList;
  int listChangeCount = 0;
  Rnd::Text* nameText = nullptr;
  Rnd::Mat* charMat = nullptr;
  Rnd::Mesh* vornMesh = nullptr;
  Rnd::Mesh* rankMesh = nullptr;
  Rnd::Mat* rankMat = nullptr;
  Rnd::View* eqView = nullptr;
  int focusState = kLeft;
  VornAppearance look;
};

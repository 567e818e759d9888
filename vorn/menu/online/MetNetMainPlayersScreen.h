#pragma once

#include <vector>

#include "vorn/menu/online/MetNetLobbyList.h"
#include "vorn/profile/avatar/VornAppearance.h"

namespace Rnd {
class Mat;
class Mesh;
class View;
}  // namespace Rnd

/// The PLAYERS panel beside the lobby buttons: the players of the current chat room as the lobby reports them, and
/// for the highlighted one the name, the avatar with the name burned onto it, and the rank icon. The list only
/// informs; it is rebuilt whenever the lobby's copy changes, keeping the highlight on the same name while focused.
class MetNetMainPlayersScreen : public MetNetLobbyList {
 public:
  static constexpr const char* kName = "MetNetMainPlayersScreen";

  struct Player {
    ZuStr name;
    ZuStr stats;
  };

  MetNetMainPlayersScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void OnEnterDone() override;
  void Leave() override;
  void OnExitDone() override;
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button*) override {}

  bool GetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool GetItemMesh(int item, int column, Rnd::Mesh* mesh, int listId) override;

  void RebuildList() override;
  void ShowSelectedPlayer();
  void ClearPlayerInfo();
  void ShowPlayerLook(const VornAppearance& look);
  void GoBack() override;

  const std::vector<Player>& Players() const { return players; }

 protected:
  const char* Name() const override { return kName; }
  int ItemCount() const override { return static_cast<int>(players.size()); }
  std::optional<int> ListVersion() const override;
  ScrollingList* Rows() const override { return playerList.get(); }
  int& ShownChangeCount() override { return listChangeCount; }
  void OnRowChanged() override { ShowSelectedPlayer(); }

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
  VornAppearance look;
};

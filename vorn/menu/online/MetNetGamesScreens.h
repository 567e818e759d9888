#pragma once

#include <vector>

#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/online/MetNetChooseGames.h"

namespace Rnd {
class Mat;
class Mesh;
}  // namespace Rnd

/// Where a lobby list shows one player's look: the avatar with the burned name (null meshes for none) and the rank.
struct MetNetLookIcons {
  Rnd::Mesh* avatarMesh = nullptr;
  Rnd::Mat* avatarMat = nullptr;
  Rnd::Mesh* rankMesh = nullptr;
  Rnd::Mat* rankMat = nullptr;
};

/// Hides both icons.
void MetNetHideLook(const MetNetLookIcons& icons);
/// Shows the rank picture "rank_<skill status + 1>_hi.bmp" and, when there is an avatar, the look's name burned into
/// name texture `nameSlot` on it.
void MetNetShowLook(const VornAppearance& look, int nameSlot, const MetNetLookIcons& icons);

/// The JOIN panel beside the lobby buttons: every game the lobby lists, the players of the selected one with their
/// rank icons, and the artist of its song. Back, or the loss of the selected game from a refreshed list, gives the
/// focus back to the lobby buttons with the list still shown.
class MetNetMainGamesScreen : public MetNetChooseGames {
 public:
  static constexpr const char* kName = "MetNetMainGamesScreen";

  MetNetMainGamesScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void OnFocus() override;
  void OnEnterDone() override;
  void HandleEvent(const MetMenuEvent& event) override;

  void SetupColumns() override;
  bool IsSearch() const override { return false; }
  bool LeaveOnLostSelection() const override { return true; }
  void OnSelectionLost() override { Deactivate(); }
  void BeginJoin() override;
  void ReturnAfterJoin() override;
  void ShowGameInfo(const GameInfo* game) override;

  /// The table gives up the focus: row 0, no game shown, the lobby buttons focused.
  void Deactivate();

 private:
  Rnd::Text* artistText = nullptr;
  std::vector<MetNetLookIcons> rankIcons;
};

/// The result of a game search, full screen: the games that match, a page at a time, with the song of the selected
/// game, its pictures, genre and tempo, and its players with their avatars and rank icons. Back returns to the search.
class MetNetSortedGamesScreen : public MetNetChooseGames {
 public:
  static constexpr const char* kName = "MetNetSortedGamesScreen";

  MetNetSortedGamesScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void Update(float now) override;
  void HandleEvent(const MetMenuEvent& event) override;

  void SetupColumns() override;
  bool IsSearch() const override { return true; }
  bool LeaveOnLostSelection() const override { return false; }
  void OnSelectionLost() override {}
  void OnExitWithoutJoin() override;
  void ReturnAfterJoin() override;
  void ShowGameInfo(const GameInfo* game) override;

  virtual void ShowPlayerLook(const VornAppearance& look, int row);

 private:
  void ClearSong();

  Rnd::Text* genreText = nullptr;
  Rnd::Text* noMatchText = nullptr;
  Rnd::Text* wrongDiscText = nullptr;
  Rnd::Mat* labelMat = nullptr;
  Rnd::Mat* logoMat = nullptr;
  Rnd::Mesh* labelMesh = nullptr;
  Rnd::Mesh* logoMesh = nullptr;
  Rnd::Text* levelTitleText = nullptr;
  MetDoubleTex logoPair{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex labelPair{"gSongLabel1.tex", "gSongLabel2.tex"};
  std::vector<MetNetLookIcons> playerLooks;
};

#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/render/core/math/Vector.h"

class PlayerInfo;

namespace Rnd {
class Mat;
class Mesh;
class Tex;
class Text;
}  // namespace Rnd

/// The side panels of the launch rooms. They never take the focus: the room shows one of them beside itself and
/// hands it the up and down events (and, on the host, the boot request). Everything they show is read from the
/// game manager's parameters and the network manager's current game whenever either changes.
namespace MetNetLaunch {

/// The n-th present player of the current game's slots, or null (also without a network manager or a game).
PlayerInfo* PresentPlayer(int row);
int PresentPlayerCount();
/// The colour of a player's name: the player's colour once ready, a near-black before.
Vector4 NameColour(const PlayerInfo& player);
/// "rank_N_hi.bmp" for the skill status, or null when there is none.
Rnd::Tex* RankTexture(const PlayerInfo& player);
/// The colour of a player id, as a vertex colour.
Vector4 PlayerColour(int player);
/// Swaps in a picture that has finished loading and puts the shown one on the material's first stage.
void ShowPicture(MetDoubleTex& pair, Rnd::Mat* mat);

}  // namespace MetNetLaunch

/// The players of the game being set up, the highlighted one's name, colour and rank, and on the host the boot of a
/// player after a confirmation. Row 0 is the host, who cannot be booted.
class MetNetLaunchPlayerScreen : public MetScreen, public ListDataProvider {
 public:
  static constexpr const char* kName = "MetNetLaunchPlayerScreen";
  static constexpr const char* kBootCheckKey = "boot_check";
  static constexpr const char* kBootDoneKey = "boot_done";
  static constexpr int kExitBootCheck = 1;
  static constexpr int kExitNone = 2;

  MetNetLaunchPlayerScreen(MetRenderer* renderer, int loadZone);
  ~MetNetLaunchPlayerScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void Update(float now) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnUpDown(int) override {}
  void OnExitDone() override;
  void OnDialogDone(const ZuStr& key, int answer) override;

  bool GetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool GetItemMesh(int, int, Rnd::Mesh*, int) override { return true; }

  void ShowPlayerDetails(int row);
  void BootCurrentPlayer(int row);

  int PlayerCount() const { return playerCount; }
  int Selected() const { return list ? list->GetSelected() : 0; }
  const ZuStr& BootName() const { return bootName; }

 private:
  void Recount();
  void ShowList();

  std::unique_ptr<ScrollingList> list;
  int playerCount = 0;
  Rnd::Mesh* colourMesh = nullptr;
  std::vector<Rnd::Text*> buttonTexts;
  Rnd::Mat* nameMat = nullptr;
  Rnd::Mat* rankMat = nullptr;
  int seenChangeCount = 0;
  ZuStr bootName;
  /// The account of the player named in the confirmation; only that player is booted.
  int bootValue = -1;
};

/// The "GAME DATA" panel: the song with its pictures, the arena, mode and skill, up to four players with colour and
/// rank, and on a guest the ping time to the host, refreshed every 100 units of the menu clock.
class MetNetLaunchSessionScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetNetLaunchSessionScreen";
  static constexpr int kRows = 4;
  static constexpr float kPingPeriod = 100.0f;

  MetNetLaunchSessionScreen(MetRenderer* renderer, int loadZone);
  ~MetNetLaunchSessionScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void Leave() override;
  void Update(float now) override;
  void OnUpDown(int) override {}
  void OnBack(int) override {}

  void ShowGameData();
  void ShowPing();
  void ShowPlayers();

 private:
  struct PlayerRow {
    Rnd::Text* text = nullptr;
    Rnd::Mesh* rankMesh = nullptr;
    Rnd::Mat* rankMat = nullptr;
  };

  Rnd::Text* songText = nullptr;
  Rnd::Text* arenaText = nullptr;
  Rnd::Text* modeText = nullptr;
  Rnd::Text* skillText = nullptr;
  Rnd::Text* skillLabel = nullptr;
  Rnd::Text* pingLabel = nullptr;
  Rnd::Text* pingText = nullptr;
  MetDoubleTex logoPair{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex labelPair{"gSongLabel1.tex", "gSongLabel2.tex"};
  Rnd::Mat* labelMat = nullptr;
  Rnd::Mat* logoMat = nullptr;
  std::vector<PlayerRow> playerRows;
  std::vector<ZuStr> modeNames;
  std::vector<ZuStr> skillNames;
  int seenParamsCount = 0;
  int seenChangeCount = 0;
  float pingTimer = 0.0f;
};

#pragma once

#include <memory>
#include <vector>

#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/online/rooms/MetNetHoster.h"

class MetButtonList;

namespace Rnd {
class Button;
class Mat;
class Mesh;
class Text;
}  // namespace Rnd

/// The host set-up: five rows (mode, skill, song, arena, players) whose values the arrows beside the selected row
/// step through, and the song's and the arena's pictures. HOST writes the choices into the game manager's parameters
/// and hosts; BACK returns to the lobby. Reached from the host's launch room it edits the running session: the player
/// limit stays, and BACK restores the parameters that the session had. The song "Custom" hands over to the remix
/// loading flow instead of hosting.
class MetNetHostingScreen : public MetNetHoster {
 public:
  static constexpr const char* kName = "MetNetHostingScreen";
  enum Row { kModeRow = 0, kSkillRow = 1, kSongRow = 2, kArenaRow = 3, kPlayersRow = 4, kRows = 5 };
  enum Mode { kGameMode = 0, kRemixMode = 1 };
  /// The song row's first two choices; a level's index is its place in the level list plus 2.
  enum Song { kCustomSong = 0, kRandomSong = 1, kFirstLevel = 2 };
  static constexpr int kRandomArena = 0;
  static constexpr int kMinPlayers = 2;

  MetNetHostingScreen(MetRenderer* renderer, int loadZone);
  ~MetNetHostingScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;

  /// Steps the selected row's value: the left arrow down, the right arrow up, wrapping.
  void ChangeValue(Rnd::Button* arrow);
  void RefreshLabels();
  void RebuildLevelList();
  void ShowSong();
  void ShowArena();
  /// Sets the level of the song choice; false when a random song is to be drawn and no level qualifies.
  bool ApplyLevel(GameParams& params);
  /// Hands the choices to the game manager; false, handing nothing, when no song can be chosen.
  bool ApplyParams();
  void RefreshArrows();

  const MetButtonList& Buttons() const { return *buttons; }
  int ModeIndex() const { return modeIndex; }
  int SkillIndex() const { return skillIndex; }
  int SongIndex() const { return songIndex; }
  int ArenaIndex() const { return arenaIndex; }
  int PlayerIndex() const { return playerIndex; }
  int SongCount() const { return songCount; }
  int ArenaCount() const { return arenaCount; }
  const std::vector<ZuStr>& Levels() const { return levels; }

 private:
  bool IsEdit() const;
  void CancelPictures();
  /// The arenas that the menus offer: the first four of the table on the album the settings were made with.
  int OfferedArenas() const;
  void SetRowText(int row, const ZuStr& text);

  std::unique_ptr<MetButtonList> buttons;
  Rnd::Button* currentLeft = nullptr;
  Rnd::Button* currentRight = nullptr;
  std::vector<Rnd::Button*> leftArrows;
  std::vector<Rnd::Button*> rightArrows;
  int songCount = 0;
  int arenaCount = 0;
  Rnd::Text* songText = nullptr;
  Rnd::Text* genreText = nullptr;
  std::vector<ZuStr> levels;
  GameParams params;
  std::vector<ZuStr> modeLabels;
  int modeIndex = kGameMode;
  std::vector<ZuStr> skillLabels;
  int skillIndex = 1;
  int songIndex = kRandomSong;
  int arenaIndex = kRandomArena;
  std::vector<ZuStr> playerLabels;
  int gameDefault = 2;
  int remixDefault = 0;
  int playerIndex = 0;
  MetDoubleTex logoPair{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex labelPair{"gSongLabel1.tex", "gSongLabel2.tex"};
  MetDoubleTex arenaPair{"gArena1.tex", "gArena2.tex"};
  Rnd::Mat* labelMat = nullptr;
  Rnd::Mat* logoMat = nullptr;
  Rnd::Mat* arenaMat = nullptr;
  Rnd::Mesh* logoMesh = nullptr;
  Rnd::Mesh* labelMesh = nullptr;
  Rnd::Mesh* arenaMesh = nullptr;
};

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/MetQuietMovesScreen.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/screens/results/MetRemixSaver.h"
#include "vorn/profile/avatar/VornAppearance.h"

class MetButtonList;

namespace Rnd {
class Mat;
class Mesh;
class Text;
}  // namespace Rnd

/// The game-over screen of an online game: CONTINUE beside the statistics, confirmed by the player or by itself 10
/// seconds after it came in. It leads back to the launch room, a guest that played on a shared remix first through
/// the remix save.
class MetNetEndScreen : public MetQuietMovesScreen {
 public:
  static constexpr const char* kName = "MetNetEndScreen";
  static constexpr int kAutoContinueSeconds = 10;

  MetNetEndScreen(MetRenderer* renderer, int loadZone);
  ~MetNetEndScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBack(int) override {}
  void OnEnterDone() override;
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;

  bool OffersRemixSave() const { return offerRemixSave; }
  bool IsAutoContinueArmed() const { return autoContinueArmed; }

 private:
  void Continue();

  std::unique_ptr<MetButtonList> buttons;
  bool offerRemixSave = false;
  bool isHost = false;
  bool autoContinueArmed = false;
  int64_t enterDoneTime = 0;
};

/// The "REMIX DATA" panel beside the remix save screen after an online remix, or on a guest that has received a
/// shared song: the song's pictures, genre and tempo and up to four creators. It starts the save screen, follows it,
/// and returns to the launch room when the save flow ends.
class MetNetEndRemixScreen : public MetScreen, public MetRemixSaver {
 public:
  static constexpr const char* kName = "MetNetEndRemixScreen";
  static constexpr int kRows = 4;

  MetNetEndRemixScreen(MetRenderer* renderer, int loadZone);
  ~MetNetEndRemixScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Takes the game manager's current parameters as those of the remix to save.
  static void Refresh();

  void LoadView() override;
  void Enter() override;
  void OnFocus() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;

  void OnNamingDone(int result) override;
  void OnSaveConfirmed() override;
  void ShowSaver(bool show) override;

  const std::vector<VornAppearance>& Creators() const { return creators; }
  const GameParams& Params() const { return gameParams; }

 private:
  void ShowCreators();
  void ReturnToLaunchRoom();

  Rnd::Text* genreText = nullptr;
  Rnd::Text* bpmText = nullptr;
  Rnd::Mat* logoMat = nullptr;
  Rnd::Mat* photoMat = nullptr;
  MetDoubleTex logoPair{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex labelPair{"gSongLabel1.tex", "gSongLabel2.tex"};
  std::vector<Rnd::Text*> nameTexts;
  std::vector<Rnd::Mat*> playerMats;
  std::vector<Rnd::Mesh*> playerMeshes;
  bool panelHidden = false;
  /// The save flow has ended and the room has been shown: a later focus goes on to it.
  bool saveEnded = false;
  GameParams gameParams;
  std::vector<VornAppearance> creators;
};

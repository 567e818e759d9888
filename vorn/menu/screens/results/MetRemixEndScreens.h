#pragma once

#include <array>
#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/screens/results/MetRemixSaver.h"

namespace Rnd {
class Mat;
class Mesh;
class Tex;
class Text;
}  // namespace Rnd

/// After a solo remix: the remix's data (song logo and picture, title, artist, genre, tempo, date, the player) as the
/// backdrop of the remix save flow, which it starts for the player; then the remix type choice.
class MetSoloEndRemixScreen : public MetScreen, public MetRemixSaver {
 public:
  MetSoloEndRemixScreen(MetRenderer* renderer, int loadZone);
  ~MetSoloEndRemixScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnFocus() override;
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;

  void OnNamingDone(int result) override;
  void OnSaveConfirmed() override;
  void ShowSaver(bool show) override;

 private:
  void ShowRemixData();
  void ReturnToRemixType();

  Rnd::Text* bpmText = nullptr;
  Rnd::Text* genreText = nullptr;
  Rnd::Text* titleText = nullptr;
  Rnd::Text* artistText = nullptr;
  Rnd::Text* dateText = nullptr;
  Rnd::Text* nameText = nullptr;
  Rnd::Mat* faceMat = nullptr;
  Rnd::Mat* logoMat = nullptr;
  Rnd::Mat* photoMat = nullptr;
  int backdropHidden = 0;
  MetDoubleTex logoPair{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex picturePair{"gSongLabel1.tex", "gSongLabel2.tex"};
};

/// The song and players of a local remix, behind the save flow of each player with a card.
class MetMultiEndRemixScreen : public MetScreen {
 public:
  static constexpr int kSlots = 4;

  MetMultiEndRemixScreen(MetRenderer* renderer, int loadZone);
  ~MetMultiEndRemixScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void Update(float now) override;
  void OnExitDone() override {}
  void LoadView() override;

 private:
  Rnd::Text* bpmText = nullptr;
  Rnd::Text* genreText = nullptr;
  Rnd::Mat* logoMat = nullptr;
  Rnd::Mat* photoMat = nullptr;
  std::vector<Rnd::Text*> nameTexts;
  std::vector<Rnd::Mat*> playerMats;
  std::vector<Rnd::Mesh*> playerMeshes;
  MetDoubleTex logoTex{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex photoTex{"gSongLabel1.tex", "gSongLabel2.tex"};
};

/// Offers the remix of a local game to every player with a formatted memory card, one after another, and then
/// returns to the remix type choice. It shows nothing of its own.
class MetMultiSaveRemixScreen : public MetScreen, public MetRemixSaver {
 public:
  static constexpr int kSlots = 4;

  MetMultiSaveRemixScreen(MetRenderer* renderer, int loadZone);
  ~MetMultiSaveRemixScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnExitDone() override;

  void OnNamingDone(int result) override;
  void OnSaveConfirmed() override;
  void ShowSaver(bool show) override;

  const std::vector<int>& Savers() const { return savers; }

 private:
  void StartSave(int firstSave);
  void ReturnToRemixType();

  int playerCount = 0;
  std::array<int, kSlots> hasCard{};
  /// The card state matched to each player.
  std::array<int, kSlots> cardOf{};
  int cardCount = 0;
  std::vector<int> savers;
  int saveIndex = 0;
  int backdropHidden = 0;
};

#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;
class MetDoubleTex;

namespace Rnd {
class Font;
class Mat;
class Mesh;
class Tex;
class Text;
class TransAnim;
class View;
}  // namespace Rnd

/// The song choice of solo and local play: a column of stage buttons, and for the selected one the song's pictures on
/// a television panel with its artist, title, description, genre, tempo, best score and the stage score. The custom
/// slot opens the remix list instead. The confirmed song becomes the next game's level; the arena choice follows, or
/// with three or four players the game loading screen with the last local arena.
class MetSoloStagesScreen : public MetScreen {
 public:
  static constexpr int kStageButtons = 6;
  static constexpr int kIndicators = 7;
  static constexpr int kStageWires = 5;
  static constexpr int kCustomSlot = 4;
  /// The stage button that no layout offers.
  static constexpr int kUnusedStage = 5;

  enum class SongStatus { Available = 1, Won = 2 };

  MetSoloStagesScreen(MetRenderer* renderer, int loadZone);
  ~MetSoloStagesScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void Leave() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  MetButtonList& Stages() { return *stageList; }
  const std::vector<MetSessionEntry>& SongList(int stage) const { return songLists[stage]; }
  int SongIndex(int stage) const { return songIndex[stage]; }
  /// The level of the selected stage's song; empty for the custom slot and an empty stage.
  ZuStr SelectedLevel() const;

 private:
  void FindStageObjects();
  void FindTexts();
  void BuildSongLists();
  void RefreshStages();
  void SetColumnLayout(int kind);
  void LabelStages(int kind);
  void HideUnusedParts();
  void OnStageChanged();
  void UpdateSongInfo();
  void ApplySongLook(const ZuStr& name);
  void ShowStageScore(int stage);
  void ShowSongInfo(bool on);
  void ShowCustomNotice(bool on);
  void LoadSongPictures();
  void BlankTelevision();
  SongStatus Status(const ZuStr& name) const;
  bool HasSong(int stage) const;

  Rnd::Text* labelText = nullptr;
  Rnd::Text* bioText = nullptr;
  Rnd::Text* scoreText = nullptr;
  Rnd::Text* genreText = nullptr;
  Rnd::Text* noticeText = nullptr;
  Rnd::Text* stageScoreText = nullptr;
  Rnd::Text* targetScoreText = nullptr;
  Rnd::View* stageScoreGroup = nullptr;
  Rnd::View* tvView = nullptr;
  /// The stage buttons, indicators, arrows and television labels that this disc does not use.
  Rnd::View* hiddenParts = nullptr;
  Rnd::TransAnim* tvPanel = nullptr;
  std::vector<Rnd::Mat*> pictureFaces;
  std::vector<Rnd::Mat*> logoFaces;
  Rnd::Tex* shownPicture = nullptr;
  Rnd::Tex* shownLogo = nullptr;
  Rnd::Tex* availableTexture = nullptr;
  Rnd::Tex* wonTexture = nullptr;
  std::vector<std::pair<Rnd::Mat*, Rnd::Mesh*>> statusFaces;
  std::unique_ptr<MetButtonList> songIndicators;
  Rnd::View* stageButtonsView = nullptr;
  std::unique_ptr<MetButtonList> stageList;
  std::vector<std::pair<Rnd::Mat*, Rnd::Font*>> firstStageLook;
  std::vector<Rnd::Mesh*> stageWires;
  std::vector<Rnd::Mesh*> indicatorWires;
  std::array<std::vector<MetSessionEntry>, kStageButtons> songLists;
  const std::vector<MetSessionEntry>* currentSongs = nullptr;
  std::array<int, kStageButtons> songIndex{};
  std::unique_ptr<MetDoubleTex> logoPair;
  std::unique_ptr<MetDoubleTex> picturePair;
};

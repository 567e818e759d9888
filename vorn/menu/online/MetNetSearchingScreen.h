#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"

class MetButtonList;

namespace Rnd {
class Mat;
class Text;
class View;
}  // namespace Rnd

/// The criteria of a custom game search: the mode, the skill (only while the mode is GAME) and the song, each a row
/// whose value left and right step with wrap-around. Confirming hands them to the lobby and opens the results; back
/// returns to the lobby. The values stay between visits, so the player comes back from the results to the same ones.
class MetNetSearchingScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetNetSearchingScreen";
  enum Row { kModeRow, kSkillRow, kLevelRow, kRows };
  /// `modeIndex`: all modes, GAME, REMIX.
  enum Mode { kAllModes, kGameMode, kRemixMode, kModes };
  /// `skillIndex`: all skills, then the three difficulties from easy.
  static constexpr int kSkills = 4;

  MetNetSearchingScreen(MetRenderer* renderer, int loadZone);
  ~MetNetSearchingScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void LoadView() override;
  void Enter() override;
  void OnEnterDone() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void Leave() override;
  void OnExitDone() override;
  void Update(float now) override;

  void ChangeValue(Rnd::Button* arrow);
  void RebuildLevelList();
  void ShowLevel();
  void ApplySearch();
  void UpdateArrows();

  int ModeIndex() const { return modeIndex; }
  int SkillIndex() const { return skillIndex; }
  int LevelIndex() const { return levelIndex; }
  const std::vector<ZuStr>& Levels() const { return levels; }
  const MetButtonList& Buttons() const { return *buttons; }

 private:
  void UpdateSkillRow();
  ZuStr ChosenLevel() const;

  std::unique_ptr<MetButtonList> buttons;
  Rnd::Button* leftArrow = nullptr;
  Rnd::Button* rightArrow = nullptr;
  std::vector<Rnd::Button*> leftArrows;
  std::vector<Rnd::Button*> rightArrows;
  std::vector<ZuStr> modeNames;
  int modeIndex = kAllModes;
  std::vector<ZuStr> searchSkillNames;
  int skillIndex = 0;
  int levelIndex = 0;
  int levelCount = 1;
  std::vector<ZuStr> levels;
  Rnd::Text* levelNameText = nullptr;
  Rnd::Text* genreText = nullptr;
  Rnd::Mat* labelMat = nullptr;
  Rnd::Mat* logoMat = nullptr;
  MetDoubleTex logoPair{"gSongLogo1.tex", "gSongLogo2.tex"};
  MetDoubleTex labelPair{"gSongLabel1.tex", "gSongLabel2.tex"};
  Rnd::View* eqView = nullptr;
};

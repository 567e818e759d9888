#pragma once

#include <vector>

#include "vorn/menu/screens/MetButtonMenuScreen.h"
#include "vorn/profile/memcard/MemcardUser.h"

namespace Rnd {
class Mat;
class Tex;
class Text;
}  // namespace Rnd

/// A lost solo game: PLAY AGAIN or EXIT to the song choice, beside the statistics panel. Back does nothing.
class MetSoloLoseScreen : public MetButtonMenuScreen {
 public:
  enum Button { kPlayAgain = 0, kExit = 1 };

  MetSoloLoseScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBack(int) override {}
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
};

/// A won solo game, after the stage finish screen: CONTINUE to the song choice, QUIT to the main menu or PLAY AGAIN.
class MetSoloWinScreen : public MetButtonMenuScreen, public MemcardUser {
 public:
  enum Button { kContinue = 0, kQuit = 1, kPlayAgain = 2 };

  MetSoloWinScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBack(int) override {}
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
};

/// The statistics panel of a solo game: the player's name, song, skill, score, completion, phrase capture accuracy and
/// hottest streak. It takes no input; the result screens show and hide it.
class MetSoloStatsScreen : public MetScreen {
 public:
  MetSoloStatsScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void LoadView() override;

  /// What the panel shows for the last game.
  ZuStr SongName() const;

 private:
  void Fill();

  Rnd::Mat* nameMat = nullptr;
  Rnd::Mat* rankMat = nullptr;
  Rnd::Tex* nameTexture = nullptr;
  Rnd::Text* nameText = nullptr;
  Rnd::Text* scoreText = nullptr;
  Rnd::Text* songText = nullptr;
  Rnd::Text* skillText = nullptr;
  Rnd::Text* completeText = nullptr;
  Rnd::Text* phraseText = nullptr;
  Rnd::Text* streakText = nullptr;
};

/// A percentage as the panel shows it: truncated, padded to three places.
ZuStr MetPercentText(float fraction);

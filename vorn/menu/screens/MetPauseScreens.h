#pragma once

#include <vector>

#include "vorn/menu/framework/MetScreen.h"

namespace Rnd {
class Text;
}

/// What a pause screen's action is; each comes from one button.
enum class MetPauseAction { None = 0, Resume = 1, Quit = 3, Restart = 4, GameOptions = 5, ControllerConfig = 6 };

/// The pause screens over a paused game. They have no cursor: each action has its own button (start resumes, back
/// quits, cross restarts where that is allowed, circle and square open the game options and the controller
/// configuration from a solo pause), and each option text shows the label of one action. Quit and restart ask first.
/// Every road out of the pause posts `UnpauseGameSystemMsg` once, after the exit animation.
class MetPauseBaseScreen : public MetScreenMultiSoundBank {
 public:
  /// The fixed shape of one pause screen.
  struct Layout {
    const char* registryName;
    const char* prefix;
    const char* panel;
    const char* optionFormat;
    int optionCount;
    const char* titleObject;
    bool acceptsRestart;  ///< cross restarts when the game allows it
    bool opensOptions;    ///< circle and square open the option screens
    bool helpFirst;       ///< the help overlay is shown before the title bar beside an option screen
  };

  MetPauseBaseScreen(MetRenderer* renderer, int loadZone, const Layout& layout);

  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int) override {}
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnExitDone() override;
  void LoadView() override;
  virtual void PlayActionSound(int pad);

  MetPauseAction GetAction() const { return action; }
  const std::vector<ZuStr>& Labels() const { return labels; }

 protected:
  /// The title text and the option labels of this pause.
  virtual int TitleText() const = 0;
  virtual std::vector<int> LabelTexts() const = 0;

 private:
  void Act(MetPauseAction code, int pad);
  void OpenOptionScreen();

  MetPauseAction action = MetPauseAction::None;
  std::vector<ZuStr> labels;
  ZuStr registryName;
  std::vector<Rnd::Text*> optionTexts;
  Layout layout;
  int optionsPending = 0;
};

/// A local game, and every tutorial.
class MetPauseGameScreen : public MetPauseBaseScreen {
 public:
  MetPauseGameScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

 protected:
  int TitleText() const override;
  std::vector<int> LabelTexts() const override;
};

/// A local remix jam.
class MetPauseMultiRemixScreen : public MetPauseBaseScreen {
 public:
  MetPauseMultiRemixScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

 protected:
  int TitleText() const override;
  std::vector<int> LabelTexts() const override;
};

/// A solo game.
class MetPauseSoloGameScreen : public MetPauseBaseScreen {
 public:
  MetPauseSoloGameScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

 protected:
  int TitleText() const override;
  std::vector<int> LabelTexts() const override;
};

/// A solo remix jam.
class MetPauseSoloRemixScreen : public MetPauseBaseScreen {
 public:
  MetPauseSoloRemixScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

 protected:
  int TitleText() const override;
  std::vector<int> LabelTexts() const override;
};

/// A network game: it only asks whether to quit, as soon as it has the focus; NO resumes the game at once.
class MetPauseNetGameScreen : public MetScreen {
 public:
  MetPauseNetGameScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Waits for the focus; the screen never enters.
  void Enter() override { openPending = 1; }
  void OnFocus() override;
  void OnDialogDone(const ZuStr& key, int answer) override;

 private:
  int openPending = 0;
};

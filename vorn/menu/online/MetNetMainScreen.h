#pragma once

#include "vorn/menu/screens/MetButtonMenuScreen.h"

namespace Rnd {
class View;
}

/// The online lobby: seven buttons (JOIN, HOST, FIND, PLAYERS, CHATROOMS, OPTIONS, SWAP DISC) with the panel of the
/// highlighted one beside them and the lobby chat underneath. The panel follows the highlight only once it has rested
/// for a moment, so that scrolling loads no panel in passing. JOIN, PLAYERS and CHATROOMS hand the focus to their list
/// panel, which gives it back on back; the others leave the lobby for a screen of their own.
class MetNetMainScreen : public MetButtonMenuScreen {
 public:
  static constexpr const char* kName = "MetNetMainScreen";
  enum Button { kJoin, kHost, kFind, kPlayers, kChatrooms, kOptions, kSwapDisc, kButtons };
  /// The highlight rests this long, in menu clock units, before its panel is shown.
  static constexpr float kPanelDelay = 100.0f;
  /// The leave choice: back (or a network event), in the lobby, or away to a full screen.
  enum Stay { kLeft = 0, kInLobby = 1, kAway = 2 };

  MetNetMainScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// The chat room screens replace one panel by another through this, so that the right one is hidden later.
  static void SetSubScreen(const ZuStr& name);

  void LoadView() override;
  void Enter() override;
  void OnFocus() override;
  void Leave() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;

  /// Shows the panel of the selected button.
  void ShowSubScreen();

  const ZuStr& SubScreen() const { return subScreenName; }
  bool PanelPending() const { return moveTime != 0.0f; }

 private:
  void ShowHelp();
  void HidePanel();

  ZuStr subScreenName;
  float moveTime = 0.0f;
};

/// The passive panel beside the lobby buttons that leave for a screen of their own: a picture and a line of
/// instructions for the button, with an equaliser. It takes no input.
class MetNetMainGizmoPanel : public MetScreen {
 public:
  static constexpr const char* kName = "MetNetMainGizmoPanel";

  MetNetMainGizmoPanel(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Sets the picture and the text of a gizmo by name ("MetNetMainHostGizmo" and so on) and shows the panel. Any other
  /// name keeps the ones before.
  static void Show(const ZuStr& gizmo);

  void LoadView() override;
  void Enter() override;
  void OnEnterDone() override;
  void Update(float now) override;
  void Leave() override;

  const ZuStr& PanelPrefix() const { return panelPrefix; }
  const ZuStr& InstructText() const { return instructText; }

 private:
  Rnd::View* eqView = nullptr;
  ZuStr instructText;
  ZuStr panelPrefix;
  Rnd::View* groupView = nullptr;
};

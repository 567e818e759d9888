#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/RendererBase.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/menu/framework/MetMenuInput.h"
#include "vorn/menu/framework/widgets/MetFader.h"

class MetScreen;
struct MetVornEndedMsg;
class RndAsyncLoader;
struct RawControllerMsg;

namespace Rnd {
class View;
}

/// Runs and draws the menus: the menu scene, the visible list of screens, the focus, the menu clock, input and its
/// repeat, the return fade after a game and the boot sequence that loads the menu packs and creates the screens.
/// Every screen is a sink of it as a message source. One exists while the menus are on.
///
/// A frame: the boot step until the three global packs are in, the restart step after a game, the disc check, the
/// resource pump, the clock step, then the fader or the poll of every visible screen in list order, the input repeat,
/// the delayed entry of the network error screen and the scene update; drawing follows.
class MetRenderer : public MsgSource, public RendererBase, public FadeUser {
 public:
  static constexpr float kClockRate = 500.0f;
  static constexpr float kReturnFade = 360.0f;
  static constexpr float kNetErrorDelay = 300.0f;
  static constexpr int kMaxPad = 4;

  /// Bits of the pending network events.
  enum NetEvent : int {
    kKillGameConnection = 1,
    kLobbyConnectionLost = 2,
    kGameAborted = 4,
    kNetBooted = 8,
    kIncompatibleGame = 16,
  };

  MetRenderer();
  ~MetRenderer() override;

  /// Null outside its life.
  static MetRenderer* Get();

  void OnMsg(Message& message) override;
  void StartMenus() override;
  void SuspendMenus() override;
  void Update() override;
  void Draw() override;
  void BusyUpdate() override;
  void BusyDraw() override;
  void OnFadeInDone() override;

  // The visible list, the focus and the scene.
  void AddScreen(MetScreen* screen);
  /// Also detaches the screen's view.
  void RemoveScreen(MetScreen* screen);
  void SetFocusScreen(MetScreen* screen);
  MetScreen* GetFocusScreen() const { return focus; }
  /// The screen is shown and given the focus at its next poll once it is ready. Null is ignored.
  void ShowAndFocus(MetScreen* screen);
  void AttachView(Rnd::View* view);
  /// Draws the view over all others.
  void RaiseView(Rnd::View* view);
  void DetachView(Rnd::View* view);
  void AttachBackgroundView(Rnd::View* view);
  void ClearScreensView();
  void ClearBackgroundView();
  /// With false, the arena pack's "Metagame_arena.view" becomes part of the background.
  void SetArenaView(bool on);
  /// Forces every visible screen out without their OnExitDone; "MetNetErrorScreen" enters 300 units later.
  void LeaveAllScreens();
  const std::vector<MetScreen*>& VisibleScreens() const { return visible; }
  bool IsVisible(const MetScreen* screen) const;

  float GetClock() const { return clock; }
  void SetInputEnabled(int enabled) { inputEnabled = enabled; }
  int GetInputEnabled() const { return inputEnabled; }
  void SetMaxPad(int pad) { maxPad = pad; }
  void SetScreenEntered(int entered) { screenEntered = entered; }
  int GetScreenEntered() const { return screenEntered; }
  void SetRestartPending() { restartPending = 1; }
  bool IsRunning() const { return running != 0; }
  bool IsBooting() const { return bootPending != 0; }
  bool IsFading() const { return fading != 0; }
  MetFader* GetFader() const { return fader.get(); }
  Rnd::View* GetScreensView() const { return screensView; }
  Rnd::View* GetTopView() const { return topView; }

  // Game transitions.
  void ShowPauseScreen();
  void ReturnFromGame(const MetVornEndedMsg& message);
  MetScreen* ChooseResultScreen();

  // Network events.
  bool HasNetEvent() const { return netEvents != 0; }
  int GetNetEvents() const { return netEvents; }
  void ClearNetEvents() { netEvents = 0; }

  // Script commands.
  void SendUnlockStages();
  bool IsAtLogoScreen() const;

  // The menu packs.
  void CreateGlobalPacks();
  void QueueGlobalPacks();
  void ClearGlobalPacks();
  bool GlobalPacksProgress(float& fraction);
  void CreateArenaPack();
  void QueueArenaPack();
  void ClearArenaPack();
  bool ArenaPackProgress(float& fraction);

  // The actions of the messages, one each.
  void OnRawController(const RawControllerMsg& message);
  void ForwardToFocus(Message& message);
  void OnKillGameConnection();
  void OnLobbyConnectionLost(Message& message);
  void OnGameAborted();
  void OnNetBooted();
  void OnIncompatibleGame();
  void SetReturnToTitle(bool on) { returnToTitle = on; }

  /// Tests only: the first return from a game goes to the title screen again.
  static void ResetFirstReturn();

 private:
  void BootStep();
  void RestartStep();
  /// False when the disc cannot be read; the frame's update then ends.
  bool DiscStep();
  void ClockStep();
  /// False when a screen started a game meanwhile.
  bool PollScreens();
  void UpdateScene();
  void ShowNextScreen();
  void OnNetEvent(int bit);
  MetScreen* ChooseReturnScreen(int result);
  void ShowReturnAlert();

  float clockRate = kClockRate;
  float clock = 0.0f;
  int64_t lastTime = 0;
  int returnToTitle = 0;
  MetScreen* focus = nullptr;
  int inputEnabled = 1;
  std::vector<MetScreen*> visible;
  std::unique_ptr<MetMenuInputMap> inputMap;
  std::unique_ptr<MetMenuRepeat> repeat;
  int listChanged = 0;
  Rnd::View* topView = nullptr;
  Rnd::View* screensView = nullptr;
  Rnd::View* bgView = nullptr;
  int running = 0;
  int showTimers = 0;
  int showStats = 0;
  int bootPending = 0;
  MetScreen* nextScreen = nullptr;
  /// The game just left could not start: once the screen it returns to has come, a box says so.
  int returnAlert = 0;
  int restartPending = 0;
  std::unique_ptr<MetFader> fader;
  int fading = 0;
  int maxPad = kMaxPad;
  int screenEntered = 1;
  int netEvents = 0;
  float leaveTime = 0.0f;
};

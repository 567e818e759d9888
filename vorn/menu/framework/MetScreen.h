#pragma once

#include <initializer_list>
#include <list>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/menu/framework/MetMenuInput.h"

class MetRenderer;
struct MetScreenResource;

namespace Rnd {
class Button;
class View;
}  // namespace Rnd

/// One panel of the menus: a render file, the view panel + ".view" in it, an enter animation prefix + "_EE.anim", and
/// the code that answers input and messages. Every screen is created once by the registry and lives as long as the
/// renderer. Screens reach each other only by registry name: `ShowScreen`, `FocusScreen` and `HideScreen` act on the
/// named screen, not on the one they are called on.
///
/// Times are values of the renderer's menu clock (500 units a second, never 0 while the menus run); a start time of
/// 0 means that nothing runs. The enter plays "_EE" from its last frame down to 0, the exit plays it from 0 up.
///
/// Per frame the renderer calls `Poll`, which runs UpdateEnterAnim, Update (only while no enter or exit runs, unless
/// alwaysUpdate), UpdateBlink and UpdateExitAnim. OnEnterDone runs with the screen already active; OnExitDone after
/// the view is hidden and the screen has left the visible list.
class MetScreen : public MsgSink {
 public:
  /// Most screens leave forwards (any value but 0) or back (0) and read it in OnExitDone.
  static constexpr int kExitBack = 0;
  static constexpr int kExitForward = 2;
  /// A confirmed choice blinks twice with this period.
  static constexpr int kConfirmBlinks = 2;
  static constexpr float kConfirmBlinkPeriod = 30.0f;

  /// Queues folder + "/" + panel + ".rnd" unless a screen with the same panel did. An empty folder or panel gives a
  /// screen that is never ready.
  MetScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder, const ZuStr& panel);
  ~MetScreen() override;
  MetScreen(const MetScreen&) = delete;
  MetScreen& operator=(const MetScreen&) = delete;

  void OnMsg(Message&) override {}

  // Navigation by registry name. A name that is not registered does nothing.
  void ShowScreen(const ZuStr& name);
  /// An empty name stops input to the focus screen without changing the focus.
  void FocusScreen(const ZuStr& name);
  void HideScreen(const ZuStr& name);

  virtual void Enter();
  virtual void OnFocus() {}
  virtual void Leave();
  /// A menu's answer to an accepted choice: no screen takes input, the help line clears, and `button` blinks to
  /// confirm it; OnBlinkDone goes on.
  void ConfirmChoice(Rnd::Button* button);
  /// A menu's answer to Back: the help line clears, the named screens hide, and this one leaves backwards.
  void LeaveBack(std::initializer_list<const char*> hidden);
  /// The named screens hide, and this one leaves towards `direction`, which its OnExitDone reads.
  void LeaveTowards(int direction, std::initializer_list<const char*> hidden);
  virtual void Reshow() {}
  /// After the menu scene has been drawn, once a drawn frame, for every visible screen.
  virtual void PostDraw() {}
  virtual void OnDestroy() {}
  /// The render file is in; the first call that finds it so runs LoadView.
  virtual bool IsReady();
  virtual void OnKeyboardDone(const ZuStr&) {}
  virtual void OnDialogDone(const ZuStr& /*key*/, int /*answer*/) {}
  virtual void OnDialogShown(const ZuStr& /*key*/) {}

  /// Shows or hides the view and, unless cleared by the screen, every drawable of the render file.
  void SetVisible(bool show);
  void LoadResources(const ZuStr& folder, const ZuStr& panel);

  virtual void HandleEvent(const MetMenuEvent&) {}
  virtual void OnSelect(int pad);
  virtual void OnBack(int pad);
  virtual void OnUpDown(int pad);
  virtual void OnLeft(int pad);
  virtual void OnRight(int pad);
  /// The screens call it when a choice is refused.
  virtual void OnError();

  virtual void Update(float /*now*/) {}
  /// Per busy-wait step while no enter or exit runs.
  virtual void IdleUpdate(float /*now*/) {}

  /// Presses the button and toggles it 2 × count times; OnBlinkDone follows. A null button is ignored.
  virtual void StartBlink(Rnd::Button* button, int count, float start, float period);
  virtual void UpdateBlink(float now);
  virtual void OnBlinkDone(Rnd::Button*) {}

  virtual void StartEnterAnim(float start);
  virtual void UpdateEnterAnim(float now);
  virtual void OnEnterDone() {}
  virtual void StartExitAnim(float start);
  virtual void UpdateExitAnim(float now);
  virtual void OnExitDone() {}

  void DrawView();
  /// Finds the view and the animations. A missing view is fatal.
  virtual void LoadView();
  void LoadAnims();

  // Called by the renderer.
  void Poll(float now);
  void AnimateStep(float now);
  void HandleInput(const MetMenuEvent& event);

  /// The registered screen, or null; it never registers a name.
  static MetScreen* FindScreen(const ZuStr& name);
  /// The same, but a screen that is not there is fatal.
  static MetScreen* FindEndScreen(MetRenderer* renderer, const ZuStr& name);

  Rnd::View* GetView() const { return view; }
  MetRenderer* GetRenderer() const { return renderer; }
  const ZuStr& GetPanel() const { return panel; }
  const ZuStr& GetPrefix() const { return prefix; }
  const ZuStr& GetResourceName() const { return resourceName; }
  void SetShowPending(int pending) { showPending = pending; }
  void SetFocusPending(int pending) { focusPending = pending; }
  void SetForcedLeave(int forced) { forcedLeave = forced; }
  float GetRepeatFactor() const { return repeatFactor; }
  bool IsActive() const { return active != 0; }
  bool IsShowPending() const { return showPending != 0; }
  bool IsEntering() const { return enterStart != 0.0f; }
  bool IsLeaving() const { return exitStart != 0.0f; }
  const std::vector<ZuStr>& HelpTexts() const { return helpTexts; }

 protected:
  /// The resource record of this screen's render file; null when the screen has none.
  MetScreenResource* Resource() const;
  float enterLength = 0.0f;
  float enterStart = 0.0f;
  float exitStart = 0.0f;
  MetRenderer* renderer;
  Rnd::View* view = nullptr;
  int forcedLeave = 0;
  int exitDirection = kExitForward;
  int active = 0;
  ZuStr prefix;
  ZuStr resourceName;
  Rnd::View* eeAnim = nullptr;
  Rnd::View* bfAnim = nullptr;
  std::vector<ZuStr> helpTexts;
  /// Spare room for a screen's own pointers; the base neither fills nor reads it.
  std::list<void*> spareList;
  int viewPending = 1;
  int showPending = 0;
  int focusPending = 0;
  int alwaysUpdate = 0;
  float repeatFactor = 1.0f;
  int inputEnabled = 1;
  int showResourceObjects = 1;
  float blinkTime = 0.0f;
  Rnd::Button* blinkButton = nullptr;
  int blinkCount = 0;
  int blinkToggles = 0;
  float blinkPeriod = 0.0f;
  int exitDone = 0;
  int enterDone = 0;
  ZuStr panel;
  int loadZone;
};

/// A screen whose navigation sounds change while a game runs under it (the dialogue box, the option screens over a
/// paused game, the pause screens).
class MetScreenMultiSoundBank : public MetScreen {
 public:
  using MetScreen::MetScreen;

  void OnSelect(int pad) override;
  void OnBack(int pad) override;
  void OnUpDown(int pad) override;
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
};

/// Hooks of the end of a game; they do nothing.
void MetEndGameHookA(MetRenderer*);
void MetEndGameHookB(MetRenderer*);
void MetEndGameHookC(MetRenderer*);

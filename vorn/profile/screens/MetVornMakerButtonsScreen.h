#pragma once

#include <vector>

#include "vorn/menu/screens/MetButtonMenuScreen.h"

struct MemcardState;

/// The avatar maker's driving screen: nine buttons beside the canvas. Highlighting one previews its category in the
/// inventory grid and its instructions; confirming randomizes or mutates the avatar, hands the grid the focus for
/// stamp work, opens the keyboard for the name, or saves. Leaving saves through the profile saver, or goes back to the
/// screen that entered the maker (named by the shared navigation name), asking first about unsaved edits.
class MetVornMakerButtonsScreen : public MetButtonMenuScreen {
 public:
  static constexpr const char* kName = "MetVornMakerButtonsScreen";
  enum ButtonIndex { kRandomize = 0, kBody, kHead, kFace, kDetails, kLogos, kEdit, kNaming, kSave, kButtonCount };
  enum Mode { kCreate = 0, kEditMode = 1 };
  enum ExitReason { kNoExit = -1, kExitBackOut = 0, kExitSave = 1 };
  static constexpr int kNameWidth = 176;
  static constexpr int kNameLength = 12;

  MetVornMakerButtonsScreen(MetRenderer* renderer, int loadZone);
  ~MetVornMakerButtonsScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void SetMode(int newMode);
  void SetWarnIfUnsaved(int flag) { warn = flag; }
  /// The grid shows what the button leads to; -1 leaves it as it is.
  void ShowCategoryFor(int button);
  void ShowTopicFor(int button);

  void Enter() override;
  void OnFocus() override;
  bool IsReady() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  int GetMode() const { return mode; }
  int GetWarn() const { return warn; }
  int GetExitReason() const { return exitReason; }

 private:
  void Confirm();
  void LeaveMaker(ExitReason reason);
  void Randomize();
  void OpenKeyboard();
  /// The saver writes the maker's profile and then shows `screens`.
  void Save(const std::vector<ZuStr>& screens);
  void ReturnToCaller();
  void LabelByMode();

  int mode = kEditMode;
  int warn = 0;
  int exitReason = kNoExit;
};

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/MetKBUserUtil.h"
#include "vorn/remix/MetSaveRemix.h"

class MetButtonList;
class MetPersonaData;
class MetRemixSaver;

namespace Rnd {
class Text;
}  // namespace Rnd

/// The player names the remix just played: a title is proposed, either keyboard edits it, SAVE runs the save flow
/// on the chosen card and DISCARD asks first and gives the remix up. The screen that ended the game hears how the
/// naming ended through its `MetRemixSaver`.
///
/// Only the owner's controller drives the screen; a USB keyboard types from any keyboard. A title is at most 32
/// characters and 228 units wide, and an empty one is never saved.
class MetSaveRemixScreen : public MetSaveRemix {
 public:
  static constexpr const char* kName = "MetSaveRemixScreen";
  static constexpr int kMaxTitleWidth = 228;
  static constexpr int kMaxTitleChars = 32;
  static constexpr float kCursorBlink = 240.0f;

  MetSaveRemixScreen(MetRenderer* renderer, int loadZone);
  ~MetSaveRemixScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Hands the registered screen the naming of one remix and shows it. Without a profile the first player's name
  /// is shown; `clearName` forgets the title of the previous naming.
  static void Begin(const MetPersonaData* persona, int owner, MetRemixSaver* saver, const MemcardState& card,
                    const std::vector<VornAppearance>& creators, const GameParams& params, bool clearName);

  /// The profile's name is copied: the profile itself may go with the next card listing.
  void SetPersona(const MetPersonaData* persona);
  void SetOwner(int owner) { ownerPad = owner; }
  void SetSaver(MetRemixSaver* newSaver) { mSaver = newSaver; }
  void SetCreators(const std::vector<VornAppearance>& makers) { creators = makers; }
  void SetRemixName(const ZuStr& name) { mEnteredName = name; }

  void Enter() override;
  void OnFocus() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
  void LoadView() override;

  void OnSaveCancelled() override;
  void OnOtherDialogDone(const ZuStr& key, int answer) override;
  void OnOverwriteDeclined() override;

  /// The title in the name field.
  ZuStr GetTitle() const { return mEntry.GetText(); }
  const ZuStr& GetEnteredName() const { return mEnteredName; }
  int GetOwner() const { return ownerPad; }

 private:
  /// The title offered on entry: the last one confirmed, a replayed remix's own, or the song's name and " 01".
  ZuStr ProposedTitle() const;
  /// The song's name followed by " 01", its short name when that is too wide, cut to the field at worst.
  ZuStr NewRemixTitle() const;
  void Confirm(int pad);
  void OpenKeyboard(const ZuStr& title, int pad);
  void ShowAgain();

  GameParams mGameParams;
  std::unique_ptr<MetButtonList> mButtons;
  std::optional<ZuStr> mPlayerName;
  Rnd::Text* mPlayerText = nullptr;
  Rnd::Text* mInstructionsText = nullptr;
  Rnd::Text* mNameField = nullptr;
  MetRemixSaver* mSaver = nullptr;
  int mDiscardRequested = 0;
  ZuStr mEnteredName;
  MetKBUserUtil mEntry{"ers"};
  float mBlinkTime = 0.0f;
};

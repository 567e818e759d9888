#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/avatar/VornAppearance.h"
#include "vorn/profile/memcard/MemcardUser.h"
#include "vorn/remix/RemixInfo.h"

/// The base of the screens that put a remix on a memory card: it checks the card, offers to format it, refuses a card
/// with too many remixes, asks before overwriting a remix of the same name, queues the save and reports failures,
/// all in the dialogue box. The remix data waits in the game's shared memory stream; the flow passes the rest.
///
/// A listing that fails is reported as a card failure, never taken for a card without that name. Names are compared
/// as the card stores them, cut to 31 characters.
class MetSaveRemix : public MetScreen, public MemcardUser {
 public:
  /// The most remixes a card takes.
  static constexpr int kMaxRemixes = 50;

  using MetScreen::MetScreen;
  /// A task that answers after the screen has gone finds no user.
  ~MetSaveRemix() override;

  /// Starts a save from the card check; shows nothing itself.
  virtual void BeginSave(MemcardState card, int ownerPad, ZuStr remixName, ZuStr levelName,
                         std::vector<VornAppearance> creators, int albumNumber);
  /// The player gave up; nothing was written.
  virtual void OnSaveCancelled() {}
  /// A dialogue that the flow does not know was answered.
  virtual void OnOtherDialogDone(const ZuStr& /*key*/, int /*answer*/) {}
  /// The player refused to overwrite the remix of the same name.
  virtual void OnOverwriteDeclined() { OnSaveCancelled(); }

  /// The name typed after a refused overwrite: the save goes on under it.
  void OnKeyboardDone(const ZuStr& text) override;
  void OnDialogDone(const ZuStr& key, int answer) override;

  void OnConnectState(MemcardState state, int result) override;
  void OnFormatCard(int portCode, int result) override;
  void OnListRemixes(int portCode, int result) override;
  void OnSaveRemix(int portCode, int result) override;

  const MemcardState& GetCard() const { return card; }
  const ZuStr& GetRemixName() const { return remixName; }

 protected:
  void CheckCard();
  void ShowProgress();
  void QueueSave();
  /// The slot label formatted into a text.
  ZuStr WithSlot(int textId) const;
  /// That the save or copy failed because a file on this card cannot be read.
  ZuStr DamagedCardText() const;
  void RestrictToOwner() const;

  MemcardState card{.portCode = -1, .slotLabel = "", .freeSpace = -1, .cardType = -1, .formatted = 0};
  std::vector<VornAppearance> creators;
  ZuStr remixName;
  ZuStr levelName;
  int ownerPad = 0;
  std::vector<RemixInfo> remixList;
  int refreshPending = 0;
  int copyMode = 0;
  int renamePending = 0;
  int albumNumber = 0;
};

#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/profile/screens/MetMemCardPickerUser.h"
#include "vorn/remix/MetSaveRemix.h"

/// The remixes of one memory card, to delete one or copy one to the card in the other slot. A delete asks first,
/// shows its progress and lists the card again afterwards, so the list shows what the card really holds. A copy
/// reads the remix into the shared stream and runs the save flow, in its copy wording, towards the other card; a
/// refused overwrite asks for a new name.
///
/// The scrolling list lives from the first entry of a visit until the player backs out.
class MetRemixDelScreen : public MetSaveRemix, public ListDataProvider, public MetMemCardPickerUser {
 public:
  static constexpr const char* kName = "MetRemixDelScreen";
  static constexpr int kRowPitch = 22;
  static constexpr int kVisibleRows = 15;

  MetRemixDelScreen(MetRenderer* renderer, int loadZone);
  ~MetRemixDelScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// The card whose remixes are listed; set before the remix manager lists it.
  void SetCard(const MemcardState& listed) override { mCard = listed; }
  void ShowRemixData(int n);

  void Enter() override;
  void OnFocus() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void OnDialogShown(const ZuStr& key) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;
  void OnSelect(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}

  void OnSaveCancelled() override;
  void OnOtherDialogDone(const ZuStr& key, int answer) override;
  void OnOverwriteDeclined() override;
  void OnLoadRemix(int portCode, int result) override;
  void OnDeleteRemix(int portCode, int result) override;

  bool GetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool GetItemMesh(int, int, Rnd::Mesh*, int) override { return true; }

  /// The card's list as the remix manager holds it.
  const std::vector<RemixInfo>& List() const;
  ScrollingList* GetScrollList() const { return mScrollList.get(); }
  const MemcardState& GetTargetCard() const { return mTargetCard; }

 private:
  int Selected() const { return mScrollList ? mScrollList->GetSelected() : 0; }
  /// The highlighted remix, copied: the list goes with the next list load.
  RemixInfo SelectedRemix() const;
  void RequestAndLeave(int& flag);
  void ShowList();
  void StartDelete();
  void NoRemixes(int textId);

  std::unique_ptr<ScrollingList> mScrollList;
  int mDeleteRequested = 0;
  int mCopyRequested = 0;
  RemixInfo mCopySource;
  RemixInfo mDeleteTarget;
  MemcardState mCard{.portCode = -1, .slotLabel = "", .freeSpace = -1, .cardType = -1, .formatted = 0};
  MemcardState mTargetCard{.portCode = -1, .slotLabel = "", .freeSpace = -1, .cardType = -1, .formatted = 0};
};

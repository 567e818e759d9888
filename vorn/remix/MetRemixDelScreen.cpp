/*
 * Lists one card's remixes and runs deleting and copying as chains of dialogs and card tasks. A
 * button press sets a request flag and leaves the screen; OnExitDone asks the question,
 * OnDialogDone routes the answer by its key and starts the card work, and OnDeleteRemix or
 * OnLoadRemix takes the result. The flag stays set until the next Enter, which uses it to tell a
 * return from a fresh visit. SetCard has to come before all this, as every list lookup goes by
 * mCard.
 */
#include "vorn/remix/MetRemixDelScreen.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/MemcardTask.h"
#include "vorn/remix/MetRemixDataScreen.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/remix/MetSaveRemixScreen.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetRemixDelScreen);

namespace {

constexpr int kPrompt = 177;
constexpr int kLegend = 180;
constexpr int kRenameTitle = 356;
constexpr int kLoadFailed = 724;
constexpr int kDeleteFailed = 725;
constexpr int kDeleteNoCard = 726;
constexpr int kDeleteAsk = 743;
constexpr int kCopyAsk = 744;
constexpr int kNoRemixes = 745;
constexpr int kDeleting = 747;
constexpr int kDoNotRemove = 748;
constexpr int kListTitle = 755;
constexpr int kLoadNoCard = 765;
constexpr int kCopyFailed = 774;
constexpr int kSlotTitle = 778;
constexpr int kHelp = 779;

constexpr const char* kKeyNoRemix = "no_remix";
constexpr const char* kKeyDeleteAsk = "del_remix_ask";
constexpr const char* kKeyCopyAsk = "remix_copy_ask";
constexpr const char* kKeyDelete = "del_remix";
constexpr const char* kKeyDeleteNoCard = "del_fail_nocard";
constexpr const char* kKeyCopyFail = "remix_copy_fail";
/// The content picker of the memory-card manager, and the panel beside it.
constexpr const char* kCardType = "MetMemCardTypeScreen";

// Answers are positions in the button list given to the dialog: yes is 1 in {kNo, kYes}, retry is
// 0 in {kRetry, kCancel}. Reordering those lists changes what an answer means.
constexpr int kYes = 1;
constexpr int kRetry = 0;

// List returns a reference, so the empty result needs an object that outlives the call.
const std::vector<RemixInfo> kNoRemixList;

}  // namespace

MetRemixDelScreen::MetRemixDelScreen(MetRenderer* renderer, int loadZone)
    : MetSaveRemix(renderer, loadZone, "mcrd", "metagame/Shared", "memcard_remix_del") {
  helpTexts.push_back(MetGetText(kHelp));
  showResourceObjects = 0;
}

MetRemixDelScreen::~MetRemixDelScreen() = default;

MetScreen* MetRemixDelScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetRemixDelScreen(renderer, loadZone);
}

void MetRemixDelScreen::LoadView() {
  MetSaveRemix::LoadView();
  Rnd::Text* title = MetUi::FindText("mcrd_listpan_title.txt");
  MetUi::SetText(title, MetGetText(kListTitle));
  MetUi::Show(title, true);
}

const std::vector<RemixInfo>& MetRemixDelScreen::List() const {
  MetRemixManager* manager = MetRemixManager::Instance();
  return manager ? manager->ListFor(mCard.portCode) : kNoRemixList;
}

RemixInfo MetRemixDelScreen::SelectedRemix() const {
  const std::vector<RemixInfo>& list = List();
  const int n = Selected();
  // Without a scrolling list Selected gives 0, so an empty card list still fails the range check
  // and yields a default RemixInfo.
  return n >= 0 && n < static_cast<int>(list.size()) ? list[static_cast<size_t>(n)] : RemixInfo{};
}

void MetRemixDelScreen::ShowRemixData(int n) { MetRemixDataScreen::ShowEntry(&List(), n); }

void MetRemixDelScreen::NoRemixes(int textId) {
  // The three reasons for having nothing to list share one key, so OK leads to the same branch of
  // OnDialogDone: back to the content picker.
  MetMsgScreen::Ask(kKeyNoRemix, MetGetText(MetText::kError), MetUi::FormatWithLabel(textId, mCard.slotLabel),
                    {MetText::kOk}, this);
}

void MetRemixDelScreen::Enter() {
  SetVisible(false);
  renamePending = 0;
  mCopySource = {};
  copyMode = 1;
  const std::vector<RemixInfo>& list = List();
  // Read before the flags are cleared below. A return keeps the scrolling list and skips the
  // checks for an empty card, so the count can be 0 here, for instance after the last remix was
  // deleted.
  const bool returning = mDeleteRequested || mCopyRequested;
  if (returning && mScrollList) {
    mScrollList->SetSelected(0);
  } else {
    MetRemixManager* manager = MetRemixManager::Instance();
    // Without a manager the result counts as kMcOk and List is empty, which ends in the plain "no
    // remixes" message.
    const int listed = manager ? manager->GetListResult(mCard.portCode) : kMcOk;
    if (listed == kMcFailed) {
      NoRemixes(kLoadNoCard);
      return;
    }
    // The card answered, with a remix index that is not one: say that loading failed, not that no card is there. The
    // list load has named the card; the remixes of its other folders are shown.
    if (listed == kMcDamaged && list.empty()) {
      NoRemixes(kLoadFailed);
      return;
    }
    if (list.empty()) {
      NoRemixes(kNoRemixes);
      return;
    }
    // A list left by a forced leave goes first: its rows hold the names that the new one takes.
    mScrollList.reset();
    // The separate reset is needed: assignment alone would build the new list before destroying
    // the old one.
    mScrollList = std::make_unique<ScrollingList>(
        this, kRowPitch, kVisibleRows, Rnd::Manager::Find<Rnd::View>("mcrd_line.view"),
        Rnd::Mesh::Find("mcrd_hilite.mesh"), Rnd::Mesh::Find("mcrd_up.mesh"), Rnd::Mesh::Find("mcrd_down.mesh"), 0);
  }
  // Cleared only now that the return has been recognised; a later Back then reaches OnExitDone
  // with no request and counts as a real exit.
  mDeleteRequested = 0;
  mCopyRequested = 0;
  mScrollList->SetCount(static_cast<int>(list.size()));
  mScrollList->Refresh();
  ShowScreen(MetName::kHelp);
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
  MetScreenTitleScreen::SetTitle(MetUi::FormatWithLabel(kSlotTitle, mCard.slotLabel));
  ShowScreen(MetName::kRemixData);
  MetSaveRemix::Enter();
}

void MetRemixDelScreen::OnEnterDone() { ShowRemixData(0); }

void MetRemixDelScreen::RequestAndLeave(int& flag) {
  // With nothing listed there is nothing to ask about, so the press is ignored and the screen
  // stays.
  if (List().empty()) return;
  PlaySound("SND_MET_VM_TOGGLE");
  // Set before Leave, because OnExitDone picks its question by this flag.
  flag = 1;
  MetHelpScreen::ShowInfo("", renderer->GetClock());
  HideScreen(MetName::kRemixData);
  HideScreen(MetName::kHelp);
  HideScreen(MetName::kTitle);
  Leave();
}

void MetRemixDelScreen::HandleEvent(const MetMenuEvent& event) {
  const int count = static_cast<int>(List().size());
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      if (MetRemixDataScreen::StepList(mScrollList.get(), count, event.type == MetMenuEventType::Up)) {
        // Called on the base by name: this class overrides OnUpDown with an empty body, so a plain
        // call would do nothing.
        MetSaveRemix::OnUpDown(event.pad);
        ShowRemixData(Selected());
      }
      break;
    case MetMenuEventType::Back:
      LeaveTowards(kExitBack, {MetName::kTitle, MetName::kRemixData});
      break;
    case MetMenuEventType::Circle:
      RequestAndLeave(mCopyRequested);
      break;
    case MetMenuEventType::Square:
      RequestAndLeave(mDeleteRequested);
      break;
    default:
      break;
  }
}

void MetRemixDelScreen::OnExitDone() {
  if (mCopyRequested) {
    const MemcardState other = MetCardSlot::Parse(mCard);
    MetMsgScreen::Ask(kKeyCopyAsk, MetGetText(MetText::kCopy), MetUi::FormatWithLabel(kCopyAsk, other.slotLabel),
                      {MetText::kNo, MetText::kYes}, this);
  } else if (mDeleteRequested) {
    MetMsgScreen::Ask(kKeyDeleteAsk, MetGetText(MetText::kDelete), MetGetText(kDeleteAsk),
                      {MetText::kNo, MetText::kYes}, this);
  } else {
    // Dropped only when no request is open. For a delete or a copy the list has to survive the
    // dialog, since SelectedRemix reads the highlighted row after the answer.
    mScrollList.reset();
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {kCardType});
  }
}

void MetRemixDelScreen::OnDialogShown(const ZuStr&) { FocusScreen(MetName::kMsg); }

void MetRemixDelScreen::ShowList() {
  ShowScreen(MetName::kHelp);
  ShowScreen(MetName::kTitle);
  ShowScreen(MetName::kRemixData);
  // The request flag is still set at this point, so Enter treats this as a return and keeps the
  // scrolling list.
  MetUi::ShowAndFocus(*this, {kName});
}

void MetRemixDelScreen::StartDelete() {
  const ZuStr body =
      MakeString("%s%s%s", MetGetText(kDeleting).c_str(), mCard.slotLabel.c_str(), MetGetText(kDoNotRemove).c_str());
  MetMsgScreen::OpenProgress(kKeyDelete, MetGetText(MetText::kDelete), body, this);
  // Looked up afresh on each attempt. A retry finds the same row, as the highlight has not moved
  // while the dialog was up.
  mDeleteTarget = SelectedRemix();
  MemcardFrontEnd::For(this).DeleteRemix(mCard.portCode, mDeleteTarget.remixName);
}

void MetRemixDelScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kKeyDeleteAsk) {
    if (answer == kYes)
      StartDelete();
    else
      ShowList();
  } else if (key == kKeyCopyAsk) {
    if (answer != kYes) {
      ShowList();
      return;
    }
    // Kept as a copy because the save starts only after the card has been read, in OnLoadRemix,
    // and the manager's list may be replaced by then.
    mCopySource = SelectedRemix();
    mTargetCard = MetCardSlot::Parse(mCard);
    MemcardFrontEnd::For(this).LoadRemix(mCard.portCode, mCopySource.remixName, mCopySource.levelName);
  } else if (key == kKeyDeleteNoCard) {
    if (answer == kRetry)
      StartDelete();
    else
      ShowList();
  } else if (key == kKeyDelete) {
    // A failed delete ends here too, through its kContinue button under the same key, so the card
    // is listed again in that case as well.
    if (mScrollList) {
      mScrollList->SetCount(static_cast<int>(List().size()));
      mScrollList->Refresh();
    }
    if (MetRemixManager* manager = MetRemixManager::Instance())
      manager->LoadRemixLists({kName, MetName::kHelp}, {mCard}, false);
  } else if (key == kKeyCopyFail) {
    ShowList();
  } else if (key == kKeyNoRemix) {
    // Enter returned early before this dialog, without running the base Enter, so the screen is
    // taken down directly instead of through Leave.
    renderer->RemoveScreen(this);
    ShowScreen(MetName::kHelp);
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {kCardType});
  } else {
    // Other keys belong to the save flow that a copy runs in the base class; without this its
    // dialogs would get no answer.
    MetSaveRemix::OnDialogDone(key, answer);
  }
}

void MetRemixDelScreen::OnDeleteRemix(int, int result) {
  if (result == kMcOk) {
    HideScreen(MetName::kMsg);
  } else if (result == kMcFailed) {
    // The progress message may still be up, hence the updating form. Only this result offers a
    // retry, under a key of its own; other failures keep the progress key and can only continue.
    MetMsgScreen::AskOrUpdate(kKeyDeleteNoCard, MetGetText(MetText::kError),
                              MetUi::FormatWithLabel(kDeleteNoCard, mCard.slotLabel),
                              {MetText::kRetry, MetText::kCancel}, this);
  } else {
    MetMsgScreen::AskOrUpdate(kKeyDelete, MetGetText(MetText::kError), MetGetText(kDeleteFailed), {MetText::kContinue},
                              this);
  }
}

void MetRemixDelScreen::OnLoadRemix(int, int result) {
  if (result != kMcOk) {
    MetMsgScreen::Ask(kKeyCopyFail, MetGetText(MetText::kError), MetGetText(kCopyFailed), {MetText::kOk}, this);
    // Saving must not start after a failed read, since the shared stream is what gets written to
    // the other card.
    return;
  }
  MemcardFrontEnd::For(this);
  BeginSave(mTargetCard, MetMsgScreen::kAnyPad, mCopySource.remixName, mCopySource.levelName, mCopySource.creators,
            mCopySource.albumNumber);
}

void MetRemixDelScreen::OnSaveCancelled() { MetUi::ShowAndFocus(*this, {kName}); }

void MetRemixDelScreen::OnOtherDialogDone(const ZuStr&, int) { MetUi::ShowAndFocus(*this, {kName}); }

void MetRemixDelScreen::OnOverwriteDeclined() {
  // Set before the keyboard opens, because OnKeyboardDone and OnFocus both act only while it is
  // set.
  renamePending = 1;
  MetKBRequest request(kName, MetGetText(kRenameTitle), remixName, MetMsgScreen::kAnyPad, this);
  request.maxWidth = MetSaveRemixScreen::kMaxTitleWidth;
  request.maxChars = MetSaveRemixScreen::kMaxTitleChars;
  request.prompt = MetGetText(kPrompt);
  MetKeyboardScreen::Open(request);
}

void MetRemixDelScreen::OnKeyboardDone(const ZuStr& text) {
  if (!renamePending) return;
  MetSaveRemix::OnKeyboardDone(text);
  renamePending = 0;
}

void MetRemixDelScreen::OnFocus() {
  if (!renamePending) return;
  // Focus coming back with the rename still pending means that no text was delivered, which counts
  // as cancelling. The flag is cleared first, so focusing this screen again from OnSaveCancelled
  // does not repeat the cancel.
  renamePending = 0;
  OnSaveCancelled();
}

bool MetRemixDelScreen::SetItemText(int item, int, Rnd::Text* text, int) {
  if (!text) return false;
  const std::vector<RemixInfo>& list = List();
  // With three remixes, item 3 gets an empty text, so that a reused row does not keep an old name.
  const bool exists = item >= 0 && item < static_cast<int>(list.size());
  text->SetText(exists ? list[static_cast<size_t>(item)].remixName : ZuStr());
  return exists;
}

/*
 * Runs the card side of saving a remix as a chain of requests and answers. CheckCard asks for the
 * card's state, OnConnectState asks for the list of remixes, OnListRemixes queues the save, and
 * OnSaveRemix ends it or starts one more read. A step that can't go on opens a dialogue, and
 * OnDialogDone uses its key to decide where the chain resumes. The card, the names and the
 * creators stay in members for the whole chain, so a retry can start again from CheckCard without
 * new input.
 */
#include "vorn/remix/MetSaveRemix.h"

#include "vorn/core/Console.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/platform/card/MemcardOp.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/MemcardTask.h"
#include "vorn/profile/memcard/RemixTasks.h"

namespace {

constexpr int kTextFormatting = 718;
constexpr int kTextFormatted = 719;
constexpr int kTextAlreadyFormatted = 720;
constexpr int kTextFormatFailed = 721;
constexpr int kTextSaving = 728;
constexpr int kTextNoCard = 729;
constexpr int kTextNoSpace = 730;
constexpr int kTextUnformatted = 731;
constexpr int kTextSaveFailed = 732;
constexpr int kTextOverwrite = 751;
constexpr int kTextTooMany = 752;
constexpr int kTextCopying = 770;
constexpr int kTextCopyNoCard = 771;
constexpr int kTextCopyNoSpace = 772;
constexpr int kTextCopyUnformatted = 773;
constexpr int kTextCopyFailed = 774;
constexpr int kTextCannotLoad = 764;
constexpr int kTitleSaving = 775;
constexpr int kTitleCopying = 776;

constexpr const char* kKeyProgress = "save_remix";
constexpr const char* kKeyFormatCheck = "mem_format_check";
constexpr const char* kKeyCheck = "mem_check";
constexpr const char* kKeyFormatGo = "mem_format_go";
constexpr const char* kKeyFormatDone = "mem_format_done";
constexpr const char* kKeyFormatAlready = "mem_format_already";
constexpr const char* kKeyDupe = "mem_remix_dupe";
constexpr const char* kKeyTooMany = "mem_remix_2many";
constexpr const char* kKeyNoSpace = "save_fail_no_space";
constexpr const char* kKeyCopyNoSpace = "copy_fail_no_space";

constexpr int kFirstButton = 0;
constexpr int kSecondButton = 1;

}  // namespace

MetSaveRemix::~MetSaveRemix() {
  // The user is withdrawn only while it is still this screen; another one that has registered
  // since keeps its place.
  if (MemcardFrontEnd::Get().GetUser() == this) MemcardFrontEnd::Get().SetUser(nullptr);
}

ZuStr MetSaveRemix::WithSlot(int textId) const { return MetUi::FormatWithLabel(textId, card.slotLabel); }

ZuStr MetSaveRemix::DamagedCardText() const {
  // Two sentences joined by a space: first that the copy or save failed, then the cannot-load text
  // with the slot label.
  const ZuStr failed = MetGetText(copyMode ? kTextCopyFailed : kTextSaveFailed);
  return MakeString("%s %s", failed.c_str(), WithSlot(kTextCannotLoad).c_str());
}

void MetSaveRemix::RestrictToOwner() const { MetMsgScreen::SetOwnerPad(ownerPad); }

void MetSaveRemix::BeginSave(MemcardState newCard, int pad, ZuStr name, ZuStr level, std::vector<VornAppearance> makers,
                             int album) {
  card = std::move(newCard);
  ownerPad = pad;
  remixName = std::move(name);
  levelName = std::move(level);
  creators = std::move(makers);
  albumNumber = album;
  // A refresh left over from an earlier save would make OnConnectState take the first check of
  // this one for the closing read, and nothing would be saved.
  refreshPending = 0;
  CheckCard();
}

void MetSaveRemix::CheckCard() {
  MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
  cards.GetConnectState(card.portCode);
}

void MetSaveRemix::ShowProgress() {
  if (copyMode) {
    // The copying text takes two labels: the slot parsed from the card first, then the card that
    // the save writes to.
    const MemcardState other = MetCardSlot::Parse(card);
    const ZuStr body = MakeString(MetGetText(kTextCopying).c_str(), other.slotLabel.c_str(), card.slotLabel.c_str());
    MetMsgScreen::OpenProgress(kKeyProgress, MetGetText(kTitleCopying), body, this);
  } else {
    MetMsgScreen::OpenProgress(kKeyProgress, MetGetText(kTitleSaving), WithSlot(kTextSaving), this);
  }
  RestrictToOwner();
}

void MetSaveRemix::QueueSave() {
  MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
  cards.SaveRemix(card.portCode, remixName, creators, levelName, albumNumber);
}

void MetSaveRemix::OnKeyboardDone(const ZuStr& text) {
  // The new name goes through the whole chain again, since it may also belong to a remix on the
  // card.
  remixName = text;
  CheckCard();
  ShowProgress();
}

void MetSaveRemix::OnConnectState(MemcardState state, int result) {
  if (result == kMcOk && state.formatted) {
    // The read after a save of the first card refreshes the settings' card state and ends the save.
    if (refreshPending) {
      // The first entry is what MetRemixTypeScreen compares with the space a remix needs; without
      // the update it would still hold the free space from before the save.
      std::vector<MemcardState>& states = GlobalSettings::Get()->cardStates;
      if (states.empty())
        states.push_back(state);
      else
        states.front() = state;
      refreshPending = 0;
      const MetMsgScreen* box = MetMsgScreen::Get();
      if (box && box->IsShown()) {
        HideScreen(MetMsgScreen::kName);  // closing the progress box ends the save
      } else {
        // The read failed once and its box was answered with RETRY: no box is left to close.
        OnOtherDialogDone(kKeyProgress, 0);
      }
      return;
    }
    // Entries of an earlier listing would count towards the limit and could raise the overwrite
    // question for a remix that is no longer there.
    remixList.clear();
    MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
    cards.ListRemixes(card.portCode, remixList);
    ShowProgress();
    return;
  }
  // A kMcOk that gets here comes with formatted at 0, so it leads to the same question as
  // kMcUnformatted. Other results are reported as a missing card.
  if (result == kMcOk || result == kMcUnformatted) {
    MetMsgScreen::Ask(kKeyFormatCheck, MetGetText(MetText::kWarning),
                      WithSlot(copyMode ? kTextCopyUnformatted : kTextUnformatted), {MetText::kNo, MetText::kYes},
                      this);
  } else {
    MetMsgScreen::Ask(kKeyCheck, MetGetText(MetText::kError), WithSlot(copyMode ? kTextCopyNoCard : kTextNoCard),
                      {MetText::kRetry, copyMode ? MetText::kCancel : MetText::kContinue}, this);
  }
  RestrictToOwner();
}

void MetSaveRemix::OnFormatCard(int, int result) {
  if (result == kMcOk) {
    MetMsgScreen::AskOrUpdate(kKeyFormatDone, MetGetText(MetText::kWarning), WithSlot(kTextFormatted),
                              {MetText::kContinue}, this);
  } else if (result == kMcAlreadyFormatted) {
    MetMsgScreen::AskOrUpdate(kKeyFormatAlready, MetGetText(MetText::kWarning), WithSlot(kTextAlreadyFormatted),
                              {MetText::kContinue}, this);
  } else {
    MetMsgScreen::Ask(kKeyCheck, MetGetText(MetText::kError), MetGetText(kTextFormatFailed),
                      {MetText::kRetry, MetText::kBack}, this);
  }
  RestrictToOwner();
}

void MetSaveRemix::OnListRemixes(int, int result) {
  // A listing that failed may have missed a remix of this name, which the save would then overwrite unasked. A card
  // that answered with a damaged index is there: the save failed because of that index, and no card is missing.
  if (result != kMcOk && result != static_cast<int>(MemcardStatus::NothingToList)) {
    const ZuStr body = result == kMcDamaged ? DamagedCardText() : WithSlot(copyMode ? kTextCopyNoCard : kTextNoCard);
    MetMsgScreen::Ask(kKeyCheck, MetGetText(MetText::kError), body,
                      {MetText::kRetry, copyMode ? MetText::kCancel : MetText::kContinue}, this);
    RestrictToOwner();
    return;
  }
  // The card keeps names cut to their field, and the save task matches on that: so must the overwrite question.
  const ZuStr stored = RemixTaskBase::StoredName(remixName);
  // The name is looked up before the limit is checked, because overwriting adds no remix: a full
  // card can still take a new version of one it holds.
  for (const RemixInfo& remix : remixList) {
    if (remix.remixName == stored) {
      const ZuStr body = MetGetText(kTextOverwrite) + remixName + ZuStr("?");
      MetMsgScreen::AskOrUpdate(kKeyDupe, MetGetText(MetText::kWarning), body, {MetText::kNo, MetText::kYes}, this);
      RestrictToOwner();
      return;
    }
  }
  // With kMaxRemixes at 50, a card holding 49 takes one more and a card holding 50 is refused.
  if (static_cast<int>(remixList.size()) >= kMaxRemixes) {
    const ZuStr body = MakeString(MetGetText(kTextTooMany).c_str(), kMaxRemixes, card.slotLabel.c_str());
    MetMsgScreen::AskOrUpdate(kKeyTooMany, MetGetText(MetText::kError), body, {MetText::kRetry, MetText::kContinue},
                              this);
    RestrictToOwner();
    return;
  }
  QueueSave();
}

void MetSaveRemix::OnSaveRemix(int portCode, int result) {
  if (result == kMcOk) {
    // Only the first port has an entry in the settings to bring up to date. For another port the
    // save ends here, with the closing of the progress box.
    if (portCode != MetCardSlot::kFirstPort) {
      HideScreen(MetMsgScreen::kName);
      return;
    }
    // Must be set before the read is asked for, as it is what tells OnConnectState to finish
    // rather than list and save again.
    refreshPending = 1;
    CheckCard();
    return;
  }
  if (result == kMcNoSpace && copyMode) {
    const ZuStr body =
        MakeString(MetGetText(kTextCopyNoSpace).c_str(), card.slotLabel.c_str(), GlobalSettings::Get()->remixSaveSpace);
    MetMsgScreen::AskOrUpdate(kKeyCopyNoSpace, MetGetText(MetText::kError), body, {MetText::kRetry, MetText::kCancel},
                              this);
    return;
  }
  if (result == kMcNoSpace) {
    MetMsgScreen::AskOrUpdate(kKeyNoSpace, MetGetText(MetText::kError), WithSlot(kTextNoSpace),
                              {MetText::kRetry, MetText::kContinue}, this);
  } else {
    const ZuStr body = result == kMcDamaged ? DamagedCardText() : MetGetText(kTextSaveFailed);
    MetMsgScreen::AskOrUpdate(kKeyNoSpace, MetGetText(MetText::kError), body, {MetText::kContinue}, this);
  }
  RestrictToOwner();
}

// Answers are button positions, counted from 0 in the order given when the dialogue was opened.
// For {NO, YES} the second button means go on, whereas for {RETRY, CONTINUE} it means give up, so
// a changed button order has to be matched here.
void MetSaveRemix::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kKeyCheck) {
    if (answer == kSecondButton)
      OnSaveCancelled();
    else
      CheckCard();
  } else if (key == kKeyFormatCheck) {
    if (answer == kSecondButton) {
      MemcardFrontEnd::Get().FormatCard(card.portCode);
      MetMsgScreen::OpenProgress(kKeyFormatGo, MetGetText(MetText::kWarning), WithSlot(kTextFormatting), this);
      RestrictToOwner();
    } else {
      // The arguments are passed by value, so the members are copied before BeginSave moves the
      // copies back into them. NO therefore starts over with the same data and a new card check,
      // which asks again if the card is still unformatted.
      BeginSave(card, ownerPad, remixName, levelName, creators, albumNumber);
    }
  } else if (key == kKeyFormatDone) {
    // A card formatted a moment ago holds no remixes, so the listing with its name and limit
    // checks is left out.
    QueueSave();
    ShowProgress();
  } else if (key == kKeyFormatAlready) {
    // Unlike a fresh format, this card may already hold remixes, so it goes through the check and
    // the listing.
    CheckCard();
  } else if (key == kKeyDupe) {
    if (answer == kSecondButton) {
      QueueSave();
      ShowProgress();
    } else {
      OnOverwriteDeclined();
    }
  } else if (key == kKeyTooMany || key == kKeyNoSpace || key == kKeyCopyNoSpace) {
    if (answer == kFirstButton)
      CheckCard();
    else
      OnSaveCancelled();
  } else {
    // The key of the progress box matches none of the branches above, so its closing ends up here
    // and tells the derived screen that the save is over.
    OnOtherDialogDone(key, answer);
  }
}

/*
 * Saves the global settings to a memory card through a loop of requests and answers. SaveSettings
 * stores the screens to show afterwards and opens this screen if autosave is on. Check asks for
 * the card's state, and the MemcardUser callbacks either start the save, offer to format the card
 * or open a failure box. OnDialogDone turns the player's answer into another Check or into Leave,
 * so each retry starts from a fresh look at the card.
 */
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"

#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/MemcardTask.h"

MET_REGISTER_SCREEN(MetGlobalSettingsSaverScreen);

namespace {

// Text numbers; those that go through FormatWithLabel are combined with the label of the slot.
constexpr int kNoCardAtCheck = 709;
constexpr int kNotFormatted = 717;
constexpr int kFormatting = 718;
constexpr int kFormatted = 719;
constexpr int kAlreadyFormatted = 720;
constexpr int kFormatFailed = 721;
constexpr int kSaveFailed = 722;
constexpr int kSaving = 728;
constexpr int kSaveNoCard = 729;
constexpr int kSaveNoSpace = 730;

constexpr const char* kSaveKey = "mem_save";
constexpr const char* kFormatCheckKey = "mem_format_check";
constexpr const char* kFormatGoKey = "mem_format_go";
constexpr const char* kFormatDoneKey = "mem_format_done";
constexpr const char* kFormatFailKey = "format_fail";
constexpr const char* kCheckKey = "mem_check";

// Answers count the buttons in the order in which the box lists them. For Retry and Continue, 0 is
// Retry; for No and Yes, 1 is Yes.
constexpr int kAnswerFirst = 0;
constexpr int kAnswerSecond = 1;

/// The save slot of the global settings; slot 1 when the list is empty.
MemcardState SaveSlot() {
  const GlobalSettings* settings = GlobalSettings::Get();
  // The first entry is the save slot. Missing settings are treated like an empty list.
  if (settings && !settings->cardStates.empty()) return settings->cardStates.front();
  MemcardState slot;
  // Port codes count from 0 and labels from 1: the code goes to the card requests, the label into
  // the texts.
  slot.portCode = 0;
  slot.slotLabel = "1";
  return slot;
}

}  // namespace

MetGlobalSettingsSaverScreen::MetGlobalSettingsSaverScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "dlg", "metagame/Shared", "dialogue") {}

MetScreen* MetGlobalSettingsSaverScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetGlobalSettingsSaverScreen(renderer, loadZone);
}

void MetGlobalSettingsSaverScreen::SaveSettings(const std::vector<ZuStr>& nextScreens) {
  auto* saver = dynamic_cast<MetGlobalSettingsSaverScreen*>(FindScreen(MetName::kSettingsSaver));
  if (saver) saver->nextScreens = nextScreens;
  MetScreen* kelo = FindScreen(MetName::kKelo);
  // Either screen can carry the calls below. If neither is found, nothing is shown and the list is
  // dropped.
  MetScreen* from = kelo ? kelo : saver;
  if (!from) return;
  const MetSharedState* shared = MetSharedState::Get();
  if (saver && shared && shared->autosave) {
    from->ShowScreen(MetName::kSettingsSaver);
  } else {
    MetUi::ShowAndFocus(*from, nextScreens);
  }
}

void MetGlobalSettingsSaverScreen::Enter() { Check(); }

// Only sends the request; OnConnectState receives the answer and decides how to go on.
void MetGlobalSettingsSaverScreen::Check() {
  MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
  cards.GetConnectState(SaveSlot().portCode);
}

void MetGlobalSettingsSaverScreen::Leave() {
  renderer->RemoveScreen(this);
  MetUi::ShowAndFocus(*this, nextScreens);
}

// Shared by the failures of the check and of the save. They use one key, so Retry always begins
// with a new check and Continue leaves without saving.
void MetGlobalSettingsSaverScreen::OpenCheckFailure(int message) {
  MetMsgScreen::Ask(kCheckKey, MetGetText(MetText::kSettings), MetUi::FormatWithLabel(message, SaveSlot().slotLabel),
                    {MetText::kRetry, MetText::kContinue}, this);
}

void MetGlobalSettingsSaverScreen::OnConnectState(MemcardState state, int result) {
  // A result of kMcOk alone is not enough: a card that answers but is not formatted belongs in the
  // next branch, together with kMcUnformatted.
  if (result == kMcOk && state.formatted) {
    const MemcardState slot = SaveSlot();
    MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
    cards.SaveGlobalSettings(slot.portCode, *GlobalSettings::Get());
    MetMsgScreen::OpenProgress(kSaveKey, MetGetText(MetText::kSettings),
                               MetUi::FormatWithLabel(kSaving, slot.slotLabel), this);
  } else if (result == kMcOk || result == kMcUnformatted) {
    MetMsgScreen::Ask(kFormatCheckKey, MetGetText(MetText::kSettings),
                      MetUi::FormatWithLabel(kNotFormatted, state.slotLabel), {MetText::kNo, MetText::kYes}, this);
  } else {
    OpenCheckFailure(kNoCardAtCheck);
  }
}

void MetGlobalSettingsSaverScreen::OnSaveGlobalSettings(int /*portCode*/, int result) {
  switch (result) {
    case kMcOk:
      // Success needs no message. The save box's key has no branch of its own in OnDialogDone, so
      // its end leads to Leave.
      HideScreen(MetName::kMsg);
      break;
    case kMcNoSpace:
      OpenCheckFailure(kSaveNoSpace);
      break;
    case kMcFailed:
      OpenCheckFailure(kSaveNoCard);
      break;
    default:
      OpenCheckFailure(kSaveFailed);
      break;
  }
}

void MetGlobalSettingsSaverScreen::OnFormatCard(int /*portCode*/, int result) {
  const ZuStr label = SaveSlot().slotLabel;
  // A card that turns out to be formatted already counts as success and differs only in its text.
  // Either way Continue runs Check, which goes on to the save.
  if (result == kMcOk || result == kMcAlreadyFormatted) {
    const int message = result == kMcOk ? kFormatted : kAlreadyFormatted;
    MetMsgScreen::AskOrUpdate(kFormatDoneKey, MetGetText(MetText::kFormat), MetUi::FormatWithLabel(message, label),
                              {MetText::kContinue}, this);
  } else {
    MetMsgScreen::Ask(kFormatFailKey, MetGetText(MetText::kError), MetGetText(kFormatFailed),
                      {MetText::kRetry, MetText::kContinue}, this);
  }
}

void MetGlobalSettingsSaverScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kCheckKey) {
    if (answer == kAnswerSecond) {
      Leave();
    } else {
      Check();
    }
  } else if (key == kFormatCheckKey) {
    if (answer == kAnswerSecond) {
      MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
      cards.FormatCard(SaveSlot().portCode);
      MetMsgScreen::OpenProgress(kFormatGoKey, MetGetText(MetText::kWarning),
                                 MetUi::FormatWithLabel(kFormatting, SaveSlot().slotLabel), this);
    } else {
      // Declining does not leave the screen: the card is checked again, and one that is still
      // unformatted brings back the same question.
      Check();
    }
  } else if (key == kFormatDoneKey) {
    Check();
  } else if (key == kFormatFailKey) {
    // Here the first button is Retry, and it goes back to the check instead of formatting at once,
    // so a card changed in the meantime is noticed.
    if (answer == kAnswerFirst) {
      Check();
    } else {
      Leave();
    }
  } else {
    Leave();
  }
}

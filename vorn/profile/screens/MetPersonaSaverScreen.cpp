/*
 * Saves, copies or deletes one profile on a memory card, with message boxes as its only visible
 * part. Begin and BeginDelete fill the registered screen and give it the focus, which starts
 * Continue. From there the work runs through callbacks: the card's state, the load of all its
 * profiles into cardProfiles, the change to that list, the write of the whole list and, for the
 * card in use, a second read of its state. Most retries go back to Continue and repeat the chain
 * from the start. With no card in use the profile goes to the lists in memory instead, and Leave
 * shows either the return screens or the main menu.
 */
#include "vorn/profile/screens/MetPersonaSaverScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/MemcardTask.h"
#include "vorn/profile/screens/MetVornMakerSetup.h"

MET_REGISTER_SCREEN(MetPersonaSaverScreen);

namespace {

constexpr int kNameTitle = 355;
constexpr int kLimitText = 518;
constexpr int kFormatting = 718;
constexpr int kFormatted = 719;
constexpr int kAlreadyFormatted = 720;
constexpr int kFormatFailed = 721;
constexpr int kDeleteFailed = 725;
constexpr int kDeleteNoCard = 726;
constexpr int kDeleteNotFound = 727;
constexpr int kSavingText = 728;
constexpr int kSaveNoCard = 729;
constexpr int kSaveNoSpace = 730;
constexpr int kSaveNotFormatted = 731;
constexpr int kSaveFailed = 732;
constexpr int kNoSaveWarn = 733;
constexpr int kDeleting = 735;
constexpr int kDeletingEnd = 736;
constexpr int kReplaceText = 738;
constexpr int kNameTaken = 739;
constexpr int kNameEmpty = 740;
constexpr int kCannotLoad = 764;
constexpr int kCopyingText = 770;
constexpr int kCopyNoCard = 771;
constexpr int kCopyNoSpace = 772;
constexpr int kCopyNotFormatted = 773;
constexpr int kCopyFailed = 774;
constexpr int kSavingTitle = 775;
constexpr int kCopyingTitle = 776;

constexpr const char* kFormatCheckKey = "mem_format_check";
constexpr const char* kCheckKey = "mem_check";
constexpr const char* kCopyNoSpaceKey = "copy_fail_no_space";
// Also used by the boxes for an unreadable profile file and for other failures, as they need the
// same answers: button 0 tries again, button 1 gives up.
constexpr const char* kSaveNoSpaceKey = "save_fail_no_space";
// Has no branch of its own in OnDialogDone, so closing a box with this key falls through to Leave.
constexpr const char* kSaveKey = "mem_save";
constexpr const char* kDeleteKey = "doingDelete";
constexpr const char* kFormatGoKey = "mem_format_go";
constexpr const char* kFormatDoneKey = "mem_format_done";
constexpr const char* kFormatFailKey = "format_fail";
constexpr const char* kNoSaveWarnKey = "no_save_warn";
constexpr const char* kReplaceKey = "vorn_replace";
constexpr const char* kLimitKey = "vorn_limit";
constexpr const char* kNameKey = "new_name_required";

// Without global settings, the value of a default-constructed GlobalSettings is used.
int ProfileSpace() {
  const GlobalSettings* settings = GlobalSettings::Get();
  return settings ? settings->profileSaveSpace : GlobalSettings().profileSaveSpace;
}

}  // namespace

MetPersonaSaverScreen::MetPersonaSaverScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "dlg", "metagame/Shared", "dialogue") {}

MetPersonaSaverScreen::~MetPersonaSaverScreen() = default;

MetScreen* MetPersonaSaverScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetPersonaSaverScreen(renderer, loadZone);
}

// Returns false and changes nothing when the screen is not registered or there is nowhere to
// return to. The profile is kept by pointer, so it must outlive the operation. A nonzero `warn`
// asks before a profile is replaced and sends a player who gives up a plain save to the main menu.
bool MetPersonaSaverScreen::Begin(const std::vector<ZuStr>& returnScreens, MetPersonaData* persona,
                                  const MemcardState& card, int warn, int copy) {
  auto* saver = dynamic_cast<MetPersonaSaverScreen*>(FindScreen(kName));
  if (!saver || returnScreens.empty()) return false;
  saver->Setup(returnScreens, persona, card);
  saver->mode = kSave;
  saver->warn = warn;
  saver->copy = copy;
  // Mode and flags are set before the screen is shown and focused, because OnFocus starts the
  // operation with them.
  saver->ShowScreen(kName);
  saver->FocusScreen(kName);
  return true;
}

bool MetPersonaSaverScreen::BeginDelete(const std::vector<ZuStr>& returnScreens, MetPersonaData* persona,
                                        const MemcardState& card) {
  auto* saver = dynamic_cast<MetPersonaSaverScreen*>(FindScreen(kName));
  if (!saver || returnScreens.empty()) return false;
  saver->Setup(returnScreens, persona, card);
  saver->mode = kDelete;
  // The screen object is reused, so flags left by an earlier save or copy have to be cleared.
  saver->warn = 0;
  saver->copy = 0;
  saver->ShowScreen(kName);
  saver->FocusScreen(kName);
  return true;
}

void MetPersonaSaverScreen::Setup(const std::vector<ZuStr>& screens, MetPersonaData* profile,
                                  const MemcardState& card) {
  returnScreens = screens;
  // Not a copy: a new name or nameCopy set during the operation changes the caller's profile.
  persona = profile;
  target = card;
}

void MetPersonaSaverScreen::Enter() {
  // Forgets a give-up from an earlier use, which would otherwise send this one to the main menu
  // too.
  backToMain = 0;
  SetVisible(false);
}

// Every time the focus arrives the operation starts from the card's state again, with the next
// answer taken as a first read and not as the refresh after a save.
void MetPersonaSaverScreen::OnFocus() {
  refresh = 0;
  Continue();
}

void MetPersonaSaverScreen::Leave() {
  renderer->RemoveScreen(this);
  if (backToMain) {
    for (const char* name : {MetName::kHelp, MetName::kLeftGizmoSmall, MetName::kTopLogo, MetName::kMain})
      ShowScreen(name);
    FocusScreen(MetName::kMain);
  } else {
    MetUi::ShowAndFocus(*this, returnScreens);
  }
}

void MetPersonaSaverScreen::OnKeyboardDone(const ZuStr& text) {
  // Only the user name is set here. UpdateCardProfiles compares it with nameCopy, the name the
  // profile was last stored under, to notice a rename.
  if (persona) persona->SetUsername(text);
}

void MetPersonaSaverScreen::Continue() {
  const MetSharedState* shared = MetSharedState::Get();
  // The card is used for a copy, for any port but 0, while saving is on, or without a profile. A
  // plain save to port 0 with saving off is what reaches the code below.
  if (copy || target.portCode != 0 || (shared && shared->autosave) || !persona) {
    MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
    cards.GetConnectState(target.portCode);
    return;
  }
  // No card in use: the profile is kept in memory, by user name.
  bool updated = false;
  // A prefab is updated in the asset manager's own list; if no prefab has its user name, it is
  // kept like any other profile.
  if (persona->isPrefab) {
    if (VornAssetManager* assets = TheVornAssetManager()) {
      for (const auto& prefab : assets->GetPrefabVornVector()) {
        if (prefab && prefab->GetUsername() == persona->GetUsername()) {
          // The caller may have passed the list's own entry, which needs no assignment to itself
          // but still counts as updated.
          if (prefab.get() != persona) *prefab = *persona;
          updated = true;
          break;
        }
      }
    }
  }
  if (!updated) {
    auto& kept = MetSharedState::PersonaList();
    bool found = false;
    for (const auto& entry : kept) {
      if (entry && entry->GetUsername() == persona->GetUsername()) {
        if (entry.get() != persona) *entry = *persona;
        found = true;
        break;
      }
    }
    // The list gets its own copy, so the caller's profile stays separate from it.
    if (!found) kept.push_back(std::make_unique<MetPersonaData>(*persona));
  }
  Leave();
}

void MetPersonaSaverScreen::OpenCheckFailure() {
  // Delete is tested before copy, so its text wins. Both forms of the second button have index 1
  // and lead to GiveUp.
  const int message = mode == kDelete ? kDeleteNoCard : copy ? kCopyNoCard : kSaveNoCard;
  MetMsgScreen::Ask(kCheckKey, MetGetText(MetText::kError), MetUi::FormatWithLabel(message, target.slotLabel),
                    {MetText::kRetry, copy ? MetText::kCancel : MetText::kContinue}, this);
}

void MetPersonaSaverScreen::OpenNoSpace() {
  if (copy) {
    MetMsgScreen::AskOrUpdate(kCopyNoSpaceKey, MetGetText(MetText::kWarning),
                              MetUi::FormatText(kCopyNoSpace, target.slotLabel.c_str(), ProfileSpace()),
                              {MetText::kRetry, MetText::kCancel}, this);
  } else {
    MetMsgScreen::AskOrUpdate(kSaveNoSpaceKey, MetGetText(MetText::kWarning),
                              MetUi::FormatWithLabel(kSaveNoSpace, target.slotLabel),
                              {MetText::kRetry, MetText::kContinue}, this);
  }
}

void MetPersonaSaverScreen::OnConnectState(MemcardState state, int result) {
  // The read after a save refreshes the settings' card state. A card that is gone or unformatted by then is asked
  // about like any other; RETRY reads its state again.
  if (refresh && result == kMcOk && state.formatted) {
    if (GlobalSettings* settings = GlobalSettings::Get()) {
      // The list may be empty, and front() needs an entry to overwrite.
      if (settings->cardStates.empty()) settings->cardStates.emplace_back();
      settings->cardStates.front() = state;
    }
    // Cleared here so that the next card state is treated as the start of an operation.
    refresh = 0;
    const MetMsgScreen* box = MetMsgScreen::Get();
    if (box && box->IsShown()) {
      HideScreen(MetName::kMsg);  // closing the progress box leaves
    } else {
      // Closed by another dialogue in the meantime: no box is left to close.
      Leave();
    }
    return;
  }
  if (result == kMcOk && state.formatted) {
    // A delete is let through on a full card, as it only removes an entry. An exact fit passes:
    // with 50 needed, 50 free is accepted and 49 is refused.
    if (mode == kSave && state.freeSpace < ProfileSpace()) {
      OpenNoSpace();
      return;
    }
    MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
    // The list must hold only what this load brings; entries from an attempt before a retry would
    // otherwise be written back.
    ClearCardProfiles();
    cards.LoadPersonas(target.portCode, cardProfiles);
    if (mode == kDelete) {
      const ZuStr text = MetGetText(kDeleting) + " " + target.slotLabel + " " + MetGetText(kDeletingEnd);
      MetMsgScreen::OpenProgress(kDeleteKey, MetGetText(MetText::kWarning), text, this);
    } else if (copy) {
      const ZuStr from = MetCardSlot::Parse(state).slotLabel;
      MetMsgScreen::OpenProgress(kSaveKey, MetGetText(kCopyingTitle),
                                 MetUi::FormatText(kCopyingText, from.c_str(), target.slotLabel.c_str()), this);
    } else {
      MetMsgScreen::OpenProgress(kSaveKey, MetGetText(kSavingTitle),
                                 MetUi::FormatWithLabel(kSavingText, target.slotLabel), this);
    }
  } else if (result == kMcOk || result == kMcUnformatted) {
    // Reached with kMcUnformatted, and also with kMcOk when the state itself says that the card is
    // not formatted.
    MetMsgScreen::Ask(kFormatCheckKey, MetGetText(MetText::kError),
                      MetUi::FormatWithLabel(copy ? kCopyNotFormatted : kSaveNotFormatted, target.slotLabel),
                      {MetText::kNo, MetText::kYes}, this);
  } else {
    OpenCheckFailure();
  }
}

void MetPersonaSaverScreen::OnLoadPersonas(int, int result) {
  // A profile file that is there but cannot be read is never rewritten: that would lose the other profiles on it.
  if (result == kMcDamaged) {
    const int failed = mode == kDelete ? kDeleteFailed : copy ? kCopyFailed : kSaveFailed;
    const ZuStr body =
        MakeString("%s %s", MetGetText(failed).c_str(), MetUi::FormatWithLabel(kCannotLoad, target.slotLabel).c_str());
    MetMsgScreen::AskOrUpdate(kSaveNoSpaceKey, MetGetText(MetText::kError), body,
                              {MetText::kRetry, copy ? MetText::kCancel : MetText::kContinue}, this);
    return;
  }
  // A missing file is no failure: cardProfiles is then empty, and the first save creates the list.
  if (result != kMcOk && result != kMcNotFound) {
    MetMsgScreen::AskOrUpdate(kSaveNoSpaceKey, MetGetText(MetText::kWarning), MetGetText(kSaveFailed),
                              {MetText::kRetry, MetText::kContinue}, this);
    return;
  }
  if (!persona) {
    Leave();
    return;
  }
  const ZuStr name = persona->GetUsername();
  if (name.Empty()) {
    MetMsgScreen::Ask(kNameKey, MetGetText(MetText::kError), MetGetText(kNameEmpty), {MetText::kOk}, this);
    return;
  }
  // A copy counts as stored under its present name, so it is never taken for a rename: it replaces
  // the profile of that name on the target card or is added as a new one.
  if (copy) persona->nameCopy = name;
  if (UpdateCardProfiles(name)) Write();
}

// Changes cardProfiles in memory and returns true if the list is ready for Write. False means that
// a box has been opened and its answer decides how to go on, so nothing may be written.
bool MetPersonaSaverScreen::UpdateCardProfiles(const ZuStr& name) {
  // An empty nameCopy marks a profile that was never stored, which is new and not renamed.
  const bool renamed = !persona->nameCopy.Empty() && persona->nameCopy != name;
  int oldIndex = -1;
  int newIndex = -1;
  for (int n = 0; n < static_cast<int>(cardProfiles.size()); ++n) {
    // Entries are matched by nameCopy and not by user name. An index stays -1 without a match, and
    // the last match wins.
    const ZuStr& entryCopy = cardProfiles[static_cast<size_t>(n)]->nameCopy;
    if (entryCopy == persona->nameCopy) oldIndex = n;
    if (entryCopy == name) newIndex = n;
  }
  auto append = [&] {
    // Set before the copy is made, so that both the caller's profile and the card's entry carry
    // the stored name.
    persona->nameCopy = name;
    cardProfiles.push_back(std::make_unique<MetPersonaData>(*persona));
  };
  if (mode == kDelete) {
    if (oldIndex < 0) {
      // The shared check key gives this box the usual answers: RETRY reads the card again,
      // CONTINUE gives up.
      MetMsgScreen::Ask(kCheckKey, MetGetText(MetText::kError),
                        MetUi::FormatText(kDeleteNotFound, name.c_str(), target.slotLabel.c_str()),
                        {MetText::kRetry, MetText::kContinue}, this);
      return false;
    }
    cardProfiles.erase(cardProfiles.begin() + oldIndex);
  } else if (!renamed) {
    if (newIndex < 0) {
      // The limit matters only where the list grows; replacing an entry is allowed on a full list.
      if (!CheckProfileLimit()) return false;
      append();
    } else if (warn) {
      AskReplace();
      return false;
    } else {
      *cardProfiles[static_cast<size_t>(newIndex)] = *persona;
      UpdateGamePersona();
    }
  } else if (newIndex >= 0) {
    // Renaming ANN to BOB while the card already has a BOB stops here, and OK opens the keyboard
    // for another name.
    MetMsgScreen::Ask(kNameKey, MetGetText(MetText::kError), MetUi::FormatWithLabel(kNameTaken, target.slotLabel),
                      {MetText::kOk}, this);
    return false;
  } else if (oldIndex < 0) {
    // The profile was renamed, but its old name is not on this card, so it is added as a new one.
    if (!CheckProfileLimit()) return false;
    append();
  } else {
    // Renaming ANN to BOB with ANN at index 2 overwrites entry 2, so no second profile appears.
    // The stored name changes first, so that the next save finds the entry as BOB.
    persona->nameCopy = name;
    *cardProfiles[static_cast<size_t>(oldIndex)] = *persona;
    UpdateGamePersona();
  }
  return true;
}

void MetPersonaSaverScreen::Write() {
  MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
  // The whole list is written and not just one entry, which is why the card's profiles had to be
  // loaded first.
  cards.SavePersonas(target.portCode, cardProfiles);
}

bool MetPersonaSaverScreen::CheckProfileLimit() {
  // The list may hold kProfileLimit entries but not grow past it. The box is opened here, so
  // callers only have to stop, and its OK leaves the screen.
  if (static_cast<int>(cardProfiles.size()) < kProfileLimit) return true;
  MetMsgScreen::Ask(kLimitKey, MetGetText(MetText::kError),
                    MetUi::FormatText(kLimitText, kProfileLimit, target.slotLabel.c_str()), {MetText::kOk}, this);
  return false;
}

// Carries the saved values into the first profile the game manager holds, unless that is the same
// object or the manager has none.
void MetPersonaSaverScreen::UpdateGamePersona() {
  GameManager* manager = TheApp().GetGameManager();
  if (!manager || manager->GetPersonas().empty() || !persona) return;
  MetPersonaData* first = manager->GetPersonas().front().get();
  if (first && first != persona) *first = *persona;
}

void MetPersonaSaverScreen::AskReplace() {
  MetMsgScreen::Ask(kReplaceKey, MetGetText(MetText::kWarning), MetUi::FormatWithLabel(kReplaceText, target.slotLabel),
                    {MetText::kNo, MetText::kYes}, this);
}

void MetPersonaSaverScreen::OnSavePersonas(int portCode, int result) {
  switch (result) {
    case kMcOk: {
      const GlobalSettings* settings = GlobalSettings::Get();
      // Without a known card state, port 0 counts as the card in use.
      const int inUse = settings && !settings->cardStates.empty() ? settings->cardStates.front().portCode : 0;
      if (portCode != inUse) {
        // Another card was written, so the menus' profile list and the settings' card state stay
        // as they are. Closing the progress box leads to Leave.
        HideScreen(MetName::kMsg);
        return;
      }
      auto& shared = MetSharedState::CardProfileList();
      shared.clear();
      // The menus get copies of their own, because cardProfiles is emptied by the next operation.
      for (const auto& profile : cardProfiles) shared.push_back(std::make_unique<MetPersonaData>(*profile));
      // Must be set before the request, since OnConnectState uses it to tell this read from the
      // one that starts a save.
      refresh = 1;
      MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
      cards.GetConnectState(target.portCode);
      return;
    }
    case kMcNoSpace:
      // The write can still run out of space after the earlier check against ProfileSpace() has
      // passed.
      OpenNoSpace();
      return;
    case kMcFailed:
      OpenCheckFailure();
      return;
    default:
      MetMsgScreen::AskOrUpdate(kSaveNoSpaceKey, MetGetText(MetText::kWarning), MetGetText(kSaveFailed),
                                {MetText::kRetry, MetText::kContinue}, this);
      return;
  }
}

void MetPersonaSaverScreen::OnFormatCard(int, int result) {
  // A card that turns out to be formatted already serves as well: CONTINUE reads its state again
  // and goes on with the pending operation.
  if (result == kMcOk || result == kMcAlreadyFormatted) {
    MetMsgScreen::AskOrUpdate(
        kFormatDoneKey, MetGetText(MetText::kWarning),
        MetUi::FormatWithLabel(result == kMcOk ? kFormatted : kAlreadyFormatted, target.slotLabel),
        {MetText::kContinue}, this);
  } else {
    MetMsgScreen::Ask(kFormatFailKey, MetGetText(MetText::kError), MetGetText(kFormatFailed),
                      {MetText::kRetry, MetText::kBack}, this);
  }
}

void MetPersonaSaverScreen::GiveUp() {
  // Giving up a save that was started with a warning goes to the main menu; a copy or a delete
  // returns to the caller's screens.
  if (warn && !copy) backToMain = 1;
  Leave();
}

void MetPersonaSaverScreen::OpenNameKeyboard() {
  // The keyboard starts with the present user name, or empty without a profile, and reports to
  // OnKeyboardDone.
  MetKBRequest request(kName, MetGetText(kNameTitle), persona ? persona->GetUsername() : ZuStr(), -1, this);
  request.maxWidth = kNameWidth;
  request.maxChars = kNameLength;
  request.prompt = "";
  MetKeyboardScreen::Open(request);
}

// `answer` is the index of the button in the list the box was opened with, so the branches must
// match the order used there.
void MetPersonaSaverScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kCheckKey) {
    if (answer == 1) {
      GiveUp();
    } else {
      Continue();
    }
  } else if (key == kFormatCheckKey) {
    if (answer == 1) {
      MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
      cards.FormatCard(target.portCode);
      MetMsgScreen::OpenProgress(kFormatGoKey, MetGetText(MetText::kWarning),
                                 MetUi::FormatWithLabel(kFormatting, target.slotLabel), this);
    } else {
      Continue();
    }
  } else if (key == kFormatDoneKey) {
    Continue();
  } else if (key == kFormatFailKey) {
    if (answer == 0) {
      Continue();
    } else {
      // BACK after a failed format first tells that nothing will be saved; only closing that box
      // gives up.
      MetMsgScreen::AskOrUpdate(kNoSaveWarnKey, MetGetText(MetText::kWarning), MetGetText(kNoSaveWarn),
                                {MetText::kContinue}, this);
    }
  } else if (key == kSaveNoSpaceKey || key == kCopyNoSpaceKey) {
    if (answer == 0) {
      Continue();
    } else {
      GiveUp();
    }
  } else if (key == kReplaceKey) {
    if (answer == 1) {
      // With the warning off, the repeated run finds the same name again and overwrites the entry
      // instead of asking once more.
      warn = 0;
      Continue();
    } else {
      OpenNameKeyboard();
    }
  } else if (key == kNameKey) {
    // Both the empty name and the taken name lead to the keyboard.
    OpenNameKeyboard();
  } else if (key == kNoSaveWarnKey) {
    GiveUp();
  } else {
    // Takes the keys without a branch, such as those of the saving and deleting progress boxes and
    // of the profile limit.
    Leave();
  }
}

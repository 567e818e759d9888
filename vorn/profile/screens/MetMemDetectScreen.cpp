/*
 * Runs the memory-card check as a chain of requests and callbacks: the state of the slots, then
 * the settings, the profiles and the free space, where each callback starts the next request.
 * Questions to the player go out as keyed boxes, and OnDialogDone turns the answers into a restart
 * of the check, a step further or its end. The first entry of the settings' card-state list stands
 * for the card in use throughout, and the shared autosave flag records whether saves may reach it.
 * The start-up screen wraps this chain in a black wait, a fade in and a fade out, driven by timers
 * in Update.
 */
#include "vorn/profile/screens/MetMemDetectScreen.h"

#include <vector>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/core/View.h"

MET_REGISTER_SCREEN(MetMemDetectStartup);

namespace {

// Texts of the check.
constexpr int kTextChecking = 706;
constexpr int kTextNoCard = 709;
constexpr int kTextLoading = 711;
constexpr int kTextAutosave = 712;
constexpr int kTextNoSpace = 713;
constexpr int kTextNeedsSpace = 714;
constexpr int kTextGoOnUnformatted = 715;
constexpr int kTextFormatAsk = 717;
constexpr int kTextFormatting = 718;
constexpr int kTextFormatted = 719;
constexpr int kTextAlreadyFormatted = 720;
constexpr int kTextFormatFailed = 721;
constexpr int kTextCannotLoad = 764;

/// Answers by the index of the button.
constexpr int kFirstButton = 0;
constexpr int kSecondButton = 1;

constexpr int kSlot1 = 0;
/// The free space of a card that has just been formatted.
constexpr int kFormattedFreeKb = 8000;
constexpr const char* kLogoScreen = "MetKeloScreen";
// These two keys are constants because TellOfDamagedFile opens the box with them and OnDialogDone
// has to recognise the same text.
constexpr const char* kKeyCannotLoad = "notifyloadfailed";
constexpr const char* kKeySettingsCannotLoad = "notifysettingsfailed";

// The global settings must exist before any step of the check runs, as the pointer is dereferenced
// at once.
GlobalSettings& Settings() { return *GlobalSettings::Get(); }

/// The card in use. An empty list stands for slot 1, not yet examined.
MemcardState& FirstCard() {
  // The reference returned points into this vector, so it must not be kept across a clear or a
  // growth of the list.
  std::vector<MemcardState>& states = Settings().cardStates;
  if (states.empty()) states.push_back({kSlot1, "1", 0, -1, 0});
  return states.front();
}

}  // namespace

// The check

void MetMemDetectScreen::SetCardSaving(int on) {
  // Without a shared state the flag is silently dropped.
  if (MetSharedState* state = MetSharedState::Get()) state->autosave = on;
}

void MetMemDetectScreen::StartCardCheck() {
  // Stops the timer of a notice that may still be open; Update would otherwise hide the message
  // screen while it shows the progress box opened next.
  autosaveNoticeTime = 0.0f;
  MetMsgScreen::OpenProgress("mem_load", MetGetText(MetText::kWarning), MetGetText(kTextChecking), this);
  std::vector<MemcardState>& states = Settings().cardStates;
  // Each retry comes through here, so the list starts empty and is filled afresh. The front end
  // writes into the settings' own vector, where OnAllConnectStates reads it.
  states.clear();
  MemcardFrontEnd::For(this).GetAllConnectStates(states);
}

void MetMemDetectScreen::OnAllConnectStates() {
  std::vector<MemcardState>& states = Settings().cardStates;
  // Only the first entry decides: an empty list, or one that begins with another port, counts as a
  // missing card even if other slots hold one.
  if (states.empty() || states.front().portCode != kSlot1) {
    // Whoever reads the card in use finds slot 1, which holds none.
    if (states.empty()) FirstCard();
    return OnCardMissing();
  }
  // Saving is turned on as soon as a card is found; the answers that go on without a usable card
  // turn it off again.
  SetCardSaving(1);
  if (states.front().formatted) {
    MetMsgScreen::OpenProgress("mem_load", MetGetText(MetText::kWarning), MetGetText(kTextChecking), this);
    MemcardFrontEnd::For(this).LoadGlobalSettings(kSlot1, Settings());
  } else {
    // NO is button 0 and YES button 1, so OnDialogDone formats on kSecondButton.
    MetMsgScreen::AskOrUpdate("mem_format_check", MetGetText(MetText::kWarning),
                              MetUi::FormatWithLabel(kTextFormatAsk, states.front().slotLabel),
                              {MetText::kNo, MetText::kYes}, this);
  }
}

void MetMemDetectScreen::OnFormatCard(int, int result) {
  MemcardState& card = FirstCard();
  if (result == kMcOk) {
    SetCardSaving(1);
    // The check goes on without examining the card again: the card in use says that it is formatted now, so that the
    // saves that look for a formatted card take it.
    card.formatted = 1;
    // Closing this box goes straight to the auto-save notice, because a card just formatted has no
    // settings or profiles to load.
    MetMsgScreen::Ask("format_success", MetGetText(MetText::kFormat),
                      MetUi::FormatWithLabel(kTextFormatted, card.slotLabel), {MetText::kContinue}, this);
  } else if (result == kMcAlreadyFormatted) {
    SetCardSaving(1);
    // Closing this box starts the whole check again, so that the settings and profiles on the card
    // are still read.
    MetMsgScreen::Ask("format_already", MetGetText(MetText::kFormat),
                      MetUi::FormatWithLabel(kTextAlreadyFormatted, card.slotLabel), {MetText::kContinue}, this);
  } else {
    MetMsgScreen::Ask("format_fail", MetGetText(MetText::kError), MetGetText(kTextFormatFailed),
                      {MetText::kRetry, MetText::kBack}, this);
  }
}

void MetMemDetectScreen::OnLoadGlobalSettings(int, int result) {
  if (result == kMcOk) {
    // The synth holds its own stereo mode, so a loaded option has to be pushed to it.
    if (Synth* synth = TheApp().GetSynth()) synth->SetStereo(Settings().options.stereo != 0);
  }
  // A settings file that is there and cannot be read is told of, so that the defaults in its place, and the next
  // save of the settings over it, come as no surprise; going on keeps the defaults.
  if (result != kMcOk && result != kMcNotFound) {
    TellOfDamagedFile(kKeySettingsCannotLoad);
    return;
  }
  // Reached with kMcOk or kMcNotFound: a card without a settings file is no error.
  LoadProfiles();
}

void MetMemDetectScreen::TellOfDamagedFile(const char* key) {
  MetMsgScreen::AskOrUpdate(key, MetGetText(MetText::kError),
                            MetUi::FormatWithLabel(kTextCannotLoad, FirstCard().slotLabel),
                            {MetText::kRetry, MetText::kContinue}, this);
}

// Entered after the settings have been dealt with, or from CONTINUE in the box about unreadable
// settings. The answer comes to OnLoadPersonas.
void MetMemDetectScreen::LoadProfiles() {
  MetSharedState::ClearPersonas();
  const MemcardState& card = FirstCard();
  MetMsgScreen::OpenProgress("load", MetGetText(MetText::kLoading),
                             MetUi::FormatWithLabel(kTextLoading, card.slotLabel), this);
  MemcardFrontEnd::For(this).LoadPersonas(card.portCode, MetSharedState::CardProfileList());
}

void MetMemDetectScreen::OnLoadPersonas(int, int result) {
  // A profile file that is there and cannot be read is told of before anything could replace it; going on turns
  // saving off, so that no save of a new profile or of the settings reaches the card.
  if (result != kMcOk && result != kMcNotFound) {
    TellOfDamagedFile(kKeyCannotLoad);
    return;
  }
  // A card without a profile file goes on here like one whose profiles were read.
  CheckSaveSpace();
}

void MetMemDetectScreen::CheckSaveSpace() { MemcardFrontEnd::For(this).MinimumSaveSpace(FirstCard().portCode); }

void MetMemDetectScreen::OnMinimumSaveSpace(int, int needed) {
  const int free = FirstCard().freeSpace;
  // An exact fit is enough. With 300 needed and 120 free the check goes on below, and the
  // shortfall is 180.
  if (free >= needed) return ShowAutosaveNotice();
  // When the need equals the full cardSpaceNeeded, the general box without a figure is shown; a
  // smaller need gets the box that names the shortfall.
  if (needed == Settings().cardSpaceNeeded) return WarnNoSaveSpace();
  const int shortfall = needed - free;
  MetMsgScreen::AskOrUpdate(
      "warn_game_needs_space", MetGetText(MetText::kError),
      MakeString(MetGetText(kTextNeedsSpace).c_str(), MetCardSlot::Current().c_str(), shortfall, shortfall),
      {MetText::kRetry, MetText::kContinue}, this);
}

void MetMemDetectScreen::WarnNoSaveSpace() {
  MetMsgScreen::AskOrUpdate("warn_game_no_space", MetGetText(MetText::kError),
                            MetUi::FormatWithLabel(kTextNoSpace, MetCardSlot::Current()),
                            {MetText::kRetry, MetText::kContinue}, this);
}

// The box has no buttons, so the player cannot close it; the time stored here lets Update do that.
void MetMemDetectScreen::ShowAutosaveNotice() {
  MetMsgScreen::OpenOrUpdate("mem_autosave", MetGetText(MetText::kWarning), MetGetText(kTextAutosave), 0, {}, this);
  autosaveNoticeTime = renderer->GetClock();
}

void MetMemDetectScreen::AskForCard() {
  MetMsgScreen::AskOrUpdate("mem_check", MetGetText(MetText::kWarning), MetGetText(kTextNoCard),
                            {MetText::kRetry, MetText::kContinue}, this);
}

void MetMemDetectScreen::Update(float now) {
  // Zero means that no notice is running. A notice stamped at 1000 closes on the first update
  // later than 1480.
  if (autosaveNoticeTime != 0.0f && now - autosaveNoticeTime > kAutosaveNoticeTime) {
    // Cleared before the hide, so that the notice is closed once and not on every later frame.
    autosaveNoticeTime = 0.0f;
    HideScreen(MetMsgScreen::kName);
  }
}

// Acts on the button index for each key. A retry goes back to StartCardCheck and not to the failed
// step, since the player may have changed the card in between.
void MetMemDetectScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key == "mem_check") {
    if (answer == kSecondButton) {
      SetCardSaving(0);
      return OnCardCheckDone();
    }
    return StartCardCheck();
  }
  if (key == kKeySettingsCannotLoad) {
    if (answer == kFirstButton) return StartCardCheck();
    // CONTINUE skips only the settings; the profiles are still loaded and saving stays on.
    return LoadProfiles();
  }
  if (key == kKeyCannotLoad) {
    if (answer == kFirstButton) return StartCardCheck();
    SetCardSaving(0);
    return OnCardCheckDone();
  }
  if (key == "mem_check12") {
    SetCardSaving(0);
    return OnCardCheckDone();
  }
  if (key == "mem_format_check") {
    if (answer == kSecondButton) {
      // The outcome arrives in OnFormatCard, which replaces the progress box with the result.
      MemcardFrontEnd::For(this).FormatCard(kSlot1);
      MetMsgScreen::OpenProgress("mem_format_go", MetGetText(MetText::kWarning),
                                 MetUi::FormatWithLabel(kTextFormatting, FirstCard().slotLabel), this);
      return;
    }
    // Saving is off before the follow-up question, so YES in "mem_error" can simply end the check,
    // while NO starts it over and a found card turns saving on again.
    SetCardSaving(0);
    MetMsgScreen::AskOrUpdate("mem_error", MetGetText(MetText::kWarning), MetGetText(kTextGoOnUnformatted),
                              {MetText::kNo, MetText::kYes}, this);
    return;
  }
  if (key == "format_success") {
    // The stored free space was read before the format, so it is replaced for the code that looks
    // at it later.
    FirstCard().freeSpace = kFormattedFreeKb;
    return ShowAutosaveNotice();
  }
  if (key == "format_already") return StartCardCheck();
  if (key == "format_fail") {
    SetCardSaving(0);
    return StartCardCheck();
  }
  if (key == "warn_game_no_space") {
    if (answer == kFirstButton) return StartCardCheck();
    SetCardSaving(0);
    return OnCardCheckDone();
  }
  // CONTINUE leaves the saving flag as it is: already off for "mem_error", still on for a card
  // that lacks only part of the space.
  if (key == "warn_game_needs_space" || key == "mem_error") {
    if (answer == kFirstButton) return StartCardCheck();
    return OnCardCheckDone();
  }
  // Keys without a branch above end the check, among them "mem_autosave", the key of the notice.
  OnCardCheckDone();
}

// The start-up screen

MetMemDetectStartup::MetMemDetectStartup(MetRenderer* renderer, int loadZone)
    : MetMemDetectScreen(renderer, loadZone, MetFindScreenRow(kName)->prefix, MetFindScreenRow(kName)->folder,
                         MetFindScreenRow(kName)->panel),
      fader(std::make_unique<MetFader>(renderer)) {}

MetMemDetectStartup::~MetMemDetectStartup() = default;

MetScreen* MetMemDetectStartup::Create(MetRenderer* renderer, int loadZone) {
  return new MetMemDetectStartup(renderer, loadZone);
}

// Attaches the view but keeps it hidden, and starts the black wait that Update measures from
// enterTime.
void MetMemDetectStartup::Enter() {
  renderer->AttachView(view);
  if (GameManager* manager = TheApp().GetGameManager()) manager->SetMenusActive(true);
  SetVisible(false);
  enterTime = renderer->GetClock();
}

void MetMemDetectStartup::Leave() {
  // Off the visible list, so that a later forced leave of every screen does not hand over again.
  renderer->RemoveScreen(this);
  renderer->ShowAndFocus(FindScreen(kLogoScreen));
}

void MetMemDetectStartup::Update(float now) {
  fader->Update(now);
  // Both timers use 0 for "not running" and are cleared when they fire. Entered at 1000, the
  // screen begins its fade on the first update later than 1360.
  if (enterTime != 0.0f && now - enterTime > kWaitTime) {
    enterTime = 0.0f;
    fader->FadeIn(this, 0, kWaitTime, now);
    // The view becomes visible only once the fade has been started, so nothing of it shows during
    // the black wait.
    if (view) view->SetShowing(true);
  }
  if (cardMissingTime != 0.0f && now - cardMissingTime > kWaitTime) {
    cardMissingTime = 0.0f;
    AskForCard();
  }
  // Without this call the auto-save notice would stay open and the check would not get past it.
  MetMemDetectScreen::Update(now);
}

void MetMemDetectStartup::OnFadeInDone() { StartCardCheck(); }

// Only stamps the clock; Update asks for the card once kWaitTime has passed.
void MetMemDetectStartup::OnCardMissing() { cardMissingTime = renderer->GetClock(); }

// The hand-over waits for the fade: OnFadeOutDone hides the screen and calls Leave.
void MetMemDetectStartup::OnCardCheckDone() { fader->FadeOut(this, 0, kWaitTime, renderer->GetClock()); }

void MetMemDetectStartup::OnFadeOutDone() {
  SetVisible(false);
  Leave();
}

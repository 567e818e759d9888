/*
 * Lets the owner name a remix and then hands the name to the save flow of the base class. Begin
 * fills the registered screen and shows it, Enter proposes a title, and HandleEvent edits,
 * confirms or discards it. Confirming runs through the blink and OnBlinkDone to OnExitDone, which
 * calls BeginSave; discarding reaches OnExitDone with a flag set and asks first. The outcome goes
 * to mSaver through OnNamingDone, with 1 for a finished save and 0 for one given up. While
 * renamePending is set, the keyboard serves a refused overwrite instead of ordinary editing.
 */
#include "vorn/remix/MetSaveRemixScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/results/MetRemixSaver.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/net/NetManager.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/AlbumCache.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetSaveRemixScreen);

namespace {

constexpr int kPrompt = 177;
constexpr int kPlayerLabel = 220;
constexpr int kTitleLabel = 240;
constexpr int kKeyboardHelp = 254;
constexpr int kLegend = 255;
constexpr int kRenameTitle = 356;
constexpr int kDiscardNew = 741;
constexpr int kDiscardLoaded = 742;
constexpr int kInstructions = 766;

constexpr const char* kKeyDiscard = "discard_remix";
/// The title of the keyboard that the player opens; a literal, not a text of the table.
constexpr const char* kKeyboardTitle = "Remix Name";
constexpr const char* kToggle = "SND_MET_VM_TOGGLE";
constexpr int kDiscardYes = 1;

void StartNaming(MetPersonaData& player, int playerNumber, MetRemixSaver* saver, const MemcardState& card,
                 const std::vector<VornAppearance>& creators, const GameParams& params, int firstSave) {
  MetSaveRemixScreen::Begin(&player, playerNumber, saver, card, creators, params, firstSave != 0);
}

// The variable exists for its initialiser, which hands over StartNaming during static
// initialisation; nothing reads the value.
[[maybe_unused]] const bool kStarterInstalled = MetSetRemixSaveStarter(&StartNaming);

bool Hosting() {
  // Outside net play the local console counts as the host. In net play without a manager it does
  // not.
  if (TheApp().GetPlayMode() != static_cast<int>(PlayMode::Net)) return true;
  const NetManager* net = TheApp().GetNetManager();
  return net && net->IsHost();
}

/// The width of a title in the field's font.
float WidthIn(const Rnd::Text* field, const ZuStr& title) { return field->TextWidth(title.View(), title.Length()); }

}  // namespace

MetSaveRemixScreen::MetSaveRemixScreen(MetRenderer* renderer, int loadZone)
    : MetSaveRemix(renderer, loadZone, "ers", "metagame/_Solo", "save_remix"),
      mButtons(std::make_unique<MetButtonList>()) {
  helpTexts.push_back(MetGetText(kKeyboardHelp));
  // Every event reaches HandleEvent alone; the screen plays its own cues.
  inputEnabled = 0;
}

// Defined here because the header only forward-declares MetButtonList, and the unique_ptr needs
// the complete type to delete it.
MetSaveRemixScreen::~MetSaveRemixScreen() = default;

MetScreen* MetSaveRemixScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetSaveRemixScreen(renderer, loadZone);
}

void MetSaveRemixScreen::Begin(const MetPersonaData* persona, int owner, MetRemixSaver* saver, const MemcardState& card,
                               const std::vector<VornAppearance>& creators, const GameParams& params, bool clearName) {
  auto* screen = dynamic_cast<MetSaveRemixScreen*>(FindScreen(kName));
  if (!screen) {
    ConsolePrintf("There is no %s: the remix is not saved\n", kName);
    // The saver is told at once that nothing was saved; otherwise it would wait for a naming that
    // never starts.
    if (saver) saver->OnNamingDone(0);
    return;
  }
  // Everything is set before the screen is shown, because Enter reads the owner, the player name,
  // the card and the game parameters to fill its texts.
  screen->SetPersona(persona);
  screen->SetOwner(owner);
  screen->SetSaver(saver);
  screen->SetCreators(creators);
  screen->card = card;
  screen->mGameParams = params;
  // If the name is kept, ProposedTitle offers it again ahead of any other title.
  if (clearName) screen->SetRemixName("");
  MetScreen* via = FindScreen(MetName::kLoadGame);
  // The screen can be shown through any screen at hand, so it serves itself when the load screen
  // is not registered.
  if (!via) via = screen;
  via->ShowScreen(kName);
  via->FocusScreen(kName);
}

void MetSaveRemixScreen::SetPersona(const MetPersonaData* persona) {
  // Reset first, so that without a persona the name of an earlier player is gone and Enter falls
  // back to the first player.
  mPlayerName.reset();
  if (persona) mPlayerName = persona->GetUsername();
}

void MetSaveRemixScreen::LoadView() {
  MetSaveRemix::LoadView();
  mEntry.LoadObjects();
  mPlayerText = MetUi::FindText("ers_vornname_player.txt");
  mInstructionsText = MetUi::FindText("ers_instructions.txt");
  MetUi::SetText(MetUi::FindText("ers_remix_title.txt"), MetGetText(kTitleLabel));
  mNameField = MetUi::FindText("ers_newtext.txt");
  mButtons->Clear();
  mButtons->AddButton("save_copy.but", "");
}

void MetSaveRemixScreen::Enter() {
  copyMode = 0;
  renamePending = 0;
  mBlinkTime = renderer->GetClock();
  renderer->SetFocusScreen(this);
  mButtons->Select(0);
  MetUi::SetText(MetUi::FindText("ers_player_pan.txt"),
                 MakeString("%s %d", MetGetText(kPlayerLabel).c_str(), ownerPad));
  ZuStr playerName;
  if (mPlayerName) {
    playerName = *mPlayerName;
  } else if (const MetPersonaData* first = MetGetFirstPlayer()) {
    playerName = first->GetUsername();
  }
  MetUi::SetText(mPlayerText, MakeString("%s:", playerName.c_str()));
  MetUi::SetText(mInstructionsText, MakeString("%s %s.", MetGetText(kInstructions).c_str(), card.slotLabel.c_str()));
  const ZuStr title = ProposedTitle();
  MetUi::SetText(mNameField, title);
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  MetSaveRemix::Enter();
  // The entry gets the same title as the field, along with the width and length limits. It is the
  // entry that HandleEvent and OnExitDone read, not the field.
  mEntry.SetText(title, 0, 1, kMaxTitleWidth, kMaxTitleChars);
}

ZuStr MetSaveRemixScreen::ProposedTitle() const {
  // The order matters: a title already confirmed wins over the name of a loaded remix, so coming
  // back to this screen doesn't undo the player's choice.
  if (!mEnteredName.Empty()) return mEnteredName;
  if (mGameParams.loadinggame) {
    MetRemixManager* manager = MetRemixManager::Instance();
    if (!manager) return NewRemixTitle();
    // A net client takes the name the manager keeps for net play; the host and local play take the
    // current remix's own.
    return Hosting() ? manager->GetCurrentRemix().remixName : manager->mNetRemixName;
  }
  return NewRemixTitle();
}

ZuStr MetSaveRemixScreen::NewRemixTitle() const {
  // Only names of the level table reach the scripts: a network host chose this one.
  const ZuStr& level = mGameParams.level;
  const bool known = MetSessionTable::Contains(level);
  ZuStr title = MakeString("%s 01", (known ? ScriptEvalString(ExprId::LevelName, level) : level).c_str());
  // Without the field nothing can be measured, so the title is returned as built.
  if (!mNameField) return title;
  if (known) {
    if (mNameField->WrapWidth() < WidthIn(mNameField, title))
      title = MakeString("%s 01", ScriptEvalString(ExprId::LevelAbbrevName, level).c_str());
    // The game's own level names are made to fit: one that does not is a fault of the level data.
    if (mNameField->WrapWidth() < WidthIn(mNameField, title))
      Fatal("%s is too long to fit in the box!\n", title.c_str());
    return title;
  }
  // A name from another console is cut to fit, so that it can neither stop this one nor keep its player from saving.
  while (title.Length() > 0 &&
         (title.Length() > kMaxTitleChars || mNameField->WrapWidth() < WidthIn(mNameField, title)))
    title.Erase(title.Length() - 1, 1);
  return title;
}

void MetSaveRemixScreen::HandleEvent(const MetMenuEvent& event) {
  // Key events pass whatever their pad, while pad events count only from the owner.
  if (event.type != MetMenuEventType::Key && event.pad != ownerPad) return;
  switch (event.type) {
    case MetMenuEventType::Circle:
      PlaySound(kToggle);
      OpenKeyboard(kKeyboardTitle, ownerPad);
      break;
    case MetMenuEventType::Square:
      FocusScreen("");
      PlaySound(kToggle);
      // Only noted here; the question is asked in OnExitDone, once the screen has gone.
      mDiscardRequested = 1;
      if (mSaver) mSaver->ShowSaver(false);
      HideScreen(MetName::kHelp);
      HideScreen(MetName::kTitle);
      Leave();
      break;
    case MetMenuEventType::Key:
      // Typing goes on until ApplyKey returns true, and even then an empty title is not confirmed.
      if (mEntry.ApplyKey(event) && !mEntry.GetText().Empty()) {
        mEnteredName = mEntry.GetText();
        MetUi::SetText(mNameField, mEnteredName);
        FocusScreen("");
        Confirm(event.pad);
      }
      break;
    case MetMenuEventType::Select:
      if (mEntry.GetText().Empty()) {
        OnError();
        break;
      }
      mEnteredName = mEntry.GetText();
      FocusScreen("");
      Confirm(event.pad);
      break;
    default:
      break;
  }
}

void MetSaveRemixScreen::Confirm(int pad) {
  // The blink starts for any pad that got this far, so a title confirmed on a keyboard still leads
  // to the save. OnSelect then passes on only the owner's pad to the base class.
  StartBlink(mButtons->GetCurrent(), kConfirmBlinks, renderer->GetClock(), kConfirmBlinkPeriod);
  OnSelect(pad);
}

void MetSaveRemixScreen::OpenKeyboard(const ZuStr& title, int pad) {
  // A rename starts from the name that was refused, ordinary editing from what the entry holds
  // now.
  MetKBRequest request(kName, title, renamePending ? remixName : mEntry.GetText(), pad, this);
  request.maxWidth = kMaxTitleWidth;
  request.maxChars = kMaxTitleChars;
  request.prompt = MetGetText(kPrompt);
  MetKeyboardScreen::Open(request);
}

void MetSaveRemixScreen::OnSelect(int pad) {
  if (pad == ownerPad) MetSaveRemix::OnSelect(pad);
}

void MetSaveRemixScreen::Update(float now) {
  // A time of 0 means the cursor is at rest, as OnExitDone leaves it. Entered at clock 1000, the
  // cursor first flips when now has passed 1240.
  if (mBlinkTime != 0.0f && mBlinkTime + kCursorBlink < now) {
    mEntry.BlinkCursor();
    mBlinkTime = now + kCursorBlink;
  }
}

void MetSaveRemixScreen::OnBlinkDone(Rnd::Button*) {
  exitDirection = kExitForward;
  if (mSaver) mSaver->OnSaveConfirmed();
  HideScreen(MetName::kHelp);
  HideScreen(MetName::kTitle);
  Leave();
}

void MetSaveRemixScreen::OnExitDone() {
  mBlinkTime = 0.0f;
  // Tested before exitDirection, because the discard path sets only this flag. It is cleared at
  // once, so the next exit is not taken for a discard.
  if (mDiscardRequested) {
    mDiscardRequested = 0;
    const int body = mGameParams.loadinggame ? kDiscardLoaded : kDiscardNew;
    MetMsgScreen::Ask(kKeyDiscard, MetGetText(MetText::kWarning), MetGetText(body), {MetText::kNo, MetText::kYes},
                      this);
    MetMsgScreen::SetOwnerPad(ownerPad);
    return;
  }
  if (exitDirection == kExitBack) {
    if (mSaver) mSaver->OnNamingDone(0);
    return;
  }
  const int album = AlbumCache::AlbumNum();
  // Album 0 is passed when the loaded album is the one in the settings: with 3 in both it is 0,
  // with 5 loaded and 3 in the settings it is 5.
  const int albumNumber = album != GlobalSettings::Get()->albumNumber ? album : 0;
  BeginSave(card, ownerPad, mEntry.GetText(), mGameParams.level, creators, albumNumber);
}

void MetSaveRemixScreen::ShowAgain() {
  ShowScreen(MetName::kHelp);
  ShowScreen(kName);
  if (mSaver) mSaver->ShowSaver(true);
  FocusScreen(kName);
}

void MetSaveRemixScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key != kKeyDiscard) {
    MetSaveRemix::OnDialogDone(key, answer);
    return;
  }
  // The screen has already left when the question is answered, so OnExitDone is called directly.
  // With the direction set to back and the flag cleared, it reports 0 to the saver.
  if (answer == kDiscardYes) {
    exitDirection = kExitBack;
    mDiscardRequested = 0;
    OnExitDone();
    return;
  }
  ShowAgain();
}

void MetSaveRemixScreen::OnSaveCancelled() {
  if (mSaver) mSaver->OnNamingDone(0);
}

void MetSaveRemixScreen::OnOtherDialogDone(const ZuStr&, int) {
  // Any key that neither this screen nor the base class knows counts as a finished save. A new
  // dialogue therefore needs its own branch in OnDialogDone, or its answer is reported as success.
  if (mSaver) mSaver->OnNamingDone(1);
}

void MetSaveRemixScreen::OnOverwriteDeclined() {
  // Set before the keyboard opens, because OpenKeyboard reads it to choose the starting text and
  // OnKeyboardDone to resume the save.
  renamePending = 1;
  OpenKeyboard(MetGetText(kRenameTitle), MetMsgScreen::kAnyPad);
}

void MetSaveRemixScreen::OnKeyboardDone(const ZuStr& text) {
  MetUi::SetText(mNameField, text);
  mEntry.UpdateCursor(text);
  // Without a pending rename the text only changes the field and the entry; the player still has
  // to confirm it.
  if (renamePending) {
    MetSaveRemix::OnKeyboardDone(text);
    renamePending = 0;
  }
}

void MetSaveRemixScreen::OnFocus() {
  if (!renamePending) {
    MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
    return;
  }
  // Still set at this point, the flag means the keyboard gave back no name, since OnKeyboardDone
  // clears it. It is cleared before ShowAgain, which focuses this screen again and would otherwise
  // lead back into this branch.
  renamePending = 0;
  if (mSaver) ShowAgain();
}

/*
 * Runs the three avatar choices: profiles on the card, a card without profiles, and play without a
 * card. On each entry the base has the subclass bind its list of profiles, sets up the buttons and
 * shows the profile at the kept index. The chosen button is acted on only in OnExitDone, which
 * calls Proceed, EditProfile or CreateNew. These pass the choice on through the game manager's
 * personas, the avatar maker's setup and the next screen in the shared state, so that state has to
 * be set before the following screens are shown.
 */
#include "vorn/profile/screens/MetLoadVornScreens.h"

#include <iterator>

#include "vorn/core/Console.h"
#include "vorn/core/DateText.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/screens/MetPersonaSaverScreen.h"
#include "vorn/profile/screens/MetVornMakerSetup.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/material/Mat.h"

MET_REGISTER_SCREEN(MetLoadVornScreen);
MET_REGISTER_SCREEN(MetLoadNewVornScreen);
MET_REGISTER_SCREEN(MetLoadPreFabScreen);

namespace {

constexpr int kNameTitle = 355;
constexpr int kPreFabEditLabel = 500;
constexpr int kPreFabCreateLabel = 501;
constexpr int kEnterNameLabel = 502;
constexpr int kModifyLabel = 503;
constexpr int kNewMakerLabel = 504;
constexpr int kCardEditLabel = 505;
constexpr int kCardCreateLabel = 506;
constexpr int kCardLimitText = 518;
constexpr int kMemoryLimitText = 519;
constexpr int kNoSpaceText = 520;
constexpr int kNewTitle = 539;
constexpr int kPreFabTitle = 540;
constexpr int kCardTitle = 543;
constexpr int kUseHelp = 544;
constexpr int kCreateHelp = 545;
constexpr int kEditHelp = 550;
constexpr int kSavePrompt = 553;

// Names the limit dialogs when they are asked; OnDialogDone compares it and ignores the answers to
// other dialogs.
constexpr const char* kLimitKey = "vorn_limit";
// In the order use, edit, create: AddButtons pairs these with the labels and help texts by
// position.
constexpr const char* kButtonNames[] = {"cid_01.but", "cid_02.but", "cid_03.but"};
constexpr const char* kCreateScreen = "MetVornCreateScreen";
constexpr const char* kNetConfig = "MetNetConfigScreen";

bool InNetPlay() { return MetGameManager().GetPlayMode() == static_cast<int>(PlayMode::Net); }

/// The card in use: the first record of the settings' card-state list, or slot 1 while a check has left none.
MemcardState CardInUse() {
  const GlobalSettings* settings = GlobalSettings::Get();
  if (settings && !settings->cardStates.empty()) return settings->cardStates.front();
  return MemcardState{0, "1", 0, -1, 0};
}

// Without a settings object, the default of a freshly built one applies.
int ProfileSaveSpace() {
  const GlobalSettings* settings = GlobalSettings::Get();
  return settings ? settings->profileSaveSpace : GlobalSettings().profileSaveSpace;
}

/// The pre-made profiles, once they are in (the getter waits for them).
const PersonaList* Prefabs() {
  VornAssetManager* assets = TheVornAssetManager();
  return assets ? &assets->GetPrefabVornVector() : nullptr;
}

// Appends without clearing, so that one list can be gathered from two sources. The pointers do not
// own the profiles: they hold only while the source list keeps its entries, which is why BindList
// gathers them anew on each entry.
void Gather(std::vector<MetPersonaData*>& into, const PersonaList& from) {
  for (const auto& persona : from) {
    if (persona) into.push_back(persona.get());
  }
}

// The help screen is hidden while the dialog is up, so the OnDialogDone that receives the answer
// has to show it again.
void OpenLimitDialog(MetScreen& screen, const ZuStr& message) {
  screen.HideScreen(MetName::kHelp);
  MetMsgScreen::Ask(kLimitKey, MetGetText(MetText::kError), message, {MetText::kOk}, &screen);
}

}  // namespace

// ---- the base ----

MetLoadVornBaseScreen::MetLoadVornBaseScreen(MetRenderer* renderer, int loadZone)
    : MetAvatarChoiceScreen(renderer, loadZone, "cid", "metagame/_Solo", "create_id") {}

MetLoadVornBaseScreen::~MetLoadVornBaseScreen() = default;

void MetLoadVornBaseScreen::LoadView() {
  MetScreen::LoadView();
  leftArrow = Rnd::Button::Find("cid_left.but");
  rightArrow = Rnd::Button::Find("cid_right.but");
  if (VornAssetManager* assets = TheVornAssetManager()) assets->Poll();
  avatarTexture = GetPersonaNameTexture(0);
}

int MetLoadVornBaseScreen::ListSize() const { return profiles ? static_cast<int>(profiles->size()) : 0; }

// Null when the index lies outside the list or no list is bound, so callers test the result before
// using it.
MetPersonaData* MetLoadVornBaseScreen::Current() const {
  if (index < 0 || index >= ListSize()) return nullptr;
  return (*profiles)[static_cast<size_t>(index)];
}

// The list must be bound first, since the arrows, the index check and the shown profile all depend
// on its size. An empty list is replaced by the placeholder, which makes the size 1 and hides the
// arrows.
void MetLoadVornBaseScreen::Enter() {
  BindList();
  if (ListSize() == 0) {
    // Nothing to pick from (no pre-made avatar on the disc): an empty avatar stands in.
    if (!placeholder) placeholder = std::make_unique<MetPersonaData>();
    gathered = {placeholder.get()};
    profiles = &gathered;
  }
  SetupButtons();
  UpdateArrows();
  // The index is kept from the last visit, so the same profile comes up again. If the list has
  // shrunk, say to 3 entries with the index at 4, the choice starts over at 0.
  if (index >= ListSize()) index = 0;
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), renderer->GetClock());
  ShowProfile();
  ShowScreen(MetName::kLeftGizmo);
  MetScreen::Enter();
  // Showing the view shows every text of the panel, the arrows' labels too.
  UpdateArrows();
}

// Clearing first keeps the buttons from piling up when the screen is entered again. An empty label
// is a place for ShowName to fill once the profile is known.
void MetLoadVornBaseScreen::AddButtons(const ZuStr& first, const ZuStr& second, const ZuStr& third) {
  buttons->Clear();
  const ZuStr labels[] = {first, second, third};
  for (size_t n = 0; n < std::size(kButtonNames); ++n) buttons->AddButton(kButtonNames[n], labels[n]);
  helpTexts = {MetGetText(kUseHelp), MetGetText(kEditHelp), MetGetText(kCreateHelp)};
  buttons->Select(kUse);
}

void MetLoadVornBaseScreen::SetupButtons() { AddButtons("", "", ""); }

void MetLoadVornBaseScreen::SetButtonLabel(int button, const ZuStr& label) {
  if (Rnd::Button* object = buttons->GetButton(button)) MetUi::SetText(object->GetText(), label);
}

// With a single profile a step would lead back to the same one, so the arrows show only from two
// upward. Either arrow may be missing from the view.
void MetLoadVornBaseScreen::UpdateArrows() {
  const bool show = ListSize() >= 2;
  for (Rnd::Button* arrow : {leftArrow, rightArrow}) {
    if (!arrow) continue;
    arrow->SetShowing(show);
    if (show) arrow->SetState(1);
  }
}

// Writes the name into texture slot 0 before that texture is put on the avatar's material. The
// texture is asked for again here in case LoadView got none.
void MetLoadVornBaseScreen::ShowProfile() {
  MetPersonaData* persona = Current();
  if (!persona) return;
  persona->BurnName(0);
  if (!avatarTexture) avatarTexture = GetPersonaNameTexture(0);
  MetUi::SetStageTex(Rnd::Mat::Find("cid_char.mat"), 1, avatarTexture);
  ShowName();
}

void MetLoadVornBaseScreen::ShowName() {
  if (const MetPersonaData* persona = Current()) SetButtonLabel(kUse, persona->GetUsername());
}

void MetLoadVornBaseScreen::StepChoice(const MetMenuEvent& event) { StepProfile(event); }

// Wraps at both ends: with 3 profiles, left from 0 goes to 2 and right from 2 goes to 0. The index
// is changed before ShowProfile, which reads it through Current.
void MetLoadVornBaseScreen::StepProfile(const MetMenuEvent& event) {
  const int count = ListSize();
  if (count == 0) return;
  if (event.type == MetMenuEventType::Left) {
    index = index <= 0 ? count - 1 : index - 1;
  } else {
    index = index + 1 >= count ? 0 : index + 1;
  }
  ShowProfile();
}

// The base's handling of left, and of right below, runs only when a step can change something: the
// use button is selected and there are at least two profiles.
void MetLoadVornBaseScreen::OnLeft(int pad) {
  if (buttons->GetSelected() == kUse && ListSize() >= 2) MetScreen::OnLeft(pad);
}

void MetLoadVornBaseScreen::OnRight(int pad) {
  if (buttons->GetSelected() == kUse && ListSize() >= 2) MetScreen::OnRight(pad);
}

void MetLoadVornBaseScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    // The main menu comes last, over its small gizmo and its logo.
    for (const char* name : {MetName::kLeftGizmoSmall, MetName::kTopLogo, MetName::kMain}) ShowScreen(name);
    FocusScreen(MetName::kMain);
  } else {
    switch (buttons->GetSelected()) {
      case kUse:
        Proceed();
        break;
      case kEdit:
        EditProfile();
        break;
      case kCreate:
        CreateNew();
        break;
      default:
        break;
    }
  }
  // Cleared last, because the switch above still reads the selection. AddButtons selects the use
  // button again at the next setup.
  buttons->Select(-1);
}

// Makes the current profile the game's only persona. Without a current profile a default one is
// added, so the list is not left empty.
void MetLoadVornBaseScreen::PlayCurrent() {
  GameManager& manager = MetGameManager();
  // The copy is taken before the list is emptied, in case the profile is one of the game's own.
  const MetPersonaData chosen = Current() ? *Current() : MetPersonaData();
  manager.ClearPersonas();
  manager.AddPersona(chosen);
}

// Hands the maker only the look of the profile. The screens whose profiles can be edited in place
// override this and pass the profile itself with SetPersona.
void MetLoadVornBaseScreen::PrepareEdit() {
  if (const MetPersonaData* persona = Current()) MetVornMaker::SetAvatar(*persona, 0);
  MetVornMaker::SetMode(MetVornMaker::kEdit);
  MetVornMaker::SetWarn(0);
}

// The screens are shown in the order given, but the focus goes to the maker's buttons wherever
// they stand in it.
void MetLoadVornBaseScreen::OpenMaker(const std::vector<ZuStr>& order) {
  for (const ZuStr& name : order) ShowScreen(name);
  FocusScreen(MetVornMaker::kButtons);
}

// PrepareEdit is the subclass's part and comes first, so that the maker's mode and avatar are set
// by the time its screens are shown.
void MetLoadVornBaseScreen::EditProfile() {
  PrepareEdit();
  OpenMaker({MetVornMaker::kButtons, MetVornMaker::kCanvas, MetVornMaker::kDirections, MetVornMaker::kInventory});
}

// The null persona drops the one that an earlier edit may have left in the maker, and the game's
// personas are emptied so that no former choice stays in play.
void MetLoadVornBaseScreen::CreateNew() {
  MetVornMaker::SetPersona(nullptr);
  MetVornMaker::SetMode(MetVornMaker::kCreate);
  MetVornMaker::SetWarn(1);
  MetGameManager().ClearPersonas();
  OpenMaker({MetVornMaker::kCanvas, MetVornMaker::kDirections, MetVornMaker::kInventory, MetVornMaker::kButtons});
}

// ---- the card's profiles ----

MetScreen* MetLoadVornScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLoadVornScreen(renderer, loadZone);
}

void MetLoadVornScreen::Enter() {
  MetScreenTitleScreen::SetTitle(MetGetText(kCardTitle));
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetLoadVornBaseScreen::Enter();
}

void MetLoadVornScreen::BindList() {
  gathered.clear();
  Gather(gathered, MetSharedState::CardProfileList());
  profiles = &gathered;
}

void MetLoadVornScreen::SetupButtons() { AddButtons("", MetGetText(kCardEditLabel), MetGetText(kCardCreateLabel)); }

// Runs at each step through the list. The edit label is built anew from the table's text, so the
// name of the profile before does not stay in it.
void MetLoadVornScreen::ShowName() {
  const MetPersonaData* persona = Current();
  if (!persona) return;
  SetButtonLabel(kUse, persona->GetUsername());
  SetButtonLabel(kEdit, MetGetText(kCardEditLabel) + persona->GetUsername());
}

void MetLoadVornScreen::Proceed() {
  PlayCurrent();
  if (InNetPlay()) {
    MetUi::ShowAndFocus(*this, {kNetConfig});
  } else {
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {MetName::kMode});
  }
}

// The maker gets the card's entry itself, not just its look. The profile also becomes the game's
// persona, and the shared state names this screen as the next one.
void MetLoadVornScreen::PrepareEdit() {
  MetPersonaData* persona = Current();
  MetVornMaker::SetPersona(persona);
  MetVornMaker::SetMode(MetVornMaker::kEdit);
  MetVornMaker::SetWarn(0);
  PlayCurrent();
  MetSharedState::Get()->nextScreen = kName;
}

// The profile limit is tested before the space, so a card that is both full of profiles and short
// of space reports the limit. Free space equal to the size of a save is enough. The two texts take
// their values in different orders: the limit text wants the number first, the space text the slot
// label.
void MetLoadVornScreen::CreateNew() {
  const MemcardState card = CardInUse();
  if (static_cast<int>(MetSharedState::CardProfileList().size()) >= kCardProfileLimit) {
    OpenLimitDialog(*this, MetUi::FormatText(kCardLimitText, kCardProfileLimit, card.slotLabel.c_str()));
  } else if (card.freeSpace < ProfileSaveSpace()) {
    OpenLimitDialog(*this, MetUi::FormatText(kNoSpaceText, card.slotLabel.c_str(), ProfileSaveSpace()));
  } else if (MetScreen::FindScreen(kCreateScreen)) {
    MetUi::ShowAndFocus(*this, {kCreateScreen});
  } else {
    // A program without the create screen refuses the road and the choice comes back.
    OnError();
    MetUi::ShowAndFocus(*this, {kName, MetName::kHelp});
  }
}

void MetLoadVornScreen::OnEnterDone() { PlaySound("SND_MET_SELECTVORN"); }

// The dialog has only an OK button, so its answer is not looked at. The title and the help screen
// are put back before the choice goes on.
void MetLoadVornScreen::OnDialogDone(const ZuStr& key, int) {
  if (key != kLimitKey) return;
  MetScreenTitleScreen::SetTitle(MetGetText(kCardTitle));
  MetUi::ShowAndFocus(*this, {kName, MetName::kHelp});
}

// ---- a card without profiles ----

MetScreen* MetLoadNewVornScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLoadNewVornScreen(renderer, loadZone);
}

void MetLoadNewVornScreen::Enter() {
  MetScreenTitleScreen::SetTitle(MetGetText(kNewTitle));
  // Reset on each entry; otherwise Reshow would do nothing after a name had once been entered.
  keyboardDone = 0;
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetLoadVornBaseScreen::Enter();
}

// Without the asset manager the list stays empty, and the base's Enter puts in the placeholder.
void MetLoadNewVornScreen::BindList() {
  gathered.clear();
  if (const PersonaList* prefabs = Prefabs()) Gather(gathered, *prefabs);
  profiles = &gathered;
}

void MetLoadNewVornScreen::SetupButtons() {
  AddButtons(MetGetText(kEnterNameLabel), MetGetText(kModifyLabel), MetGetText(kNewMakerLabel));
  ShowName();
}

// The first button asks for a name here, so stepping through the avatars must not put the pre-made
// profile's name on it as the base would.
void MetLoadNewVornScreen::ShowName() { SetButtonLabel(kUse, MetGetText(kEnterNameLabel)); }

// The help screen goes away only on the road to the keyboard. Going back, editing and creating
// leave it up.
void MetLoadNewVornScreen::Leave() {
  if (exitDirection != kExitBack && buttons->GetSelected() == kUse) HideScreen(MetName::kHelp);
  MetScreen::Leave();
}

// Only opens the keyboard, with an empty text. The work goes on in OnKeyboardDone once a name is
// given.
void MetLoadNewVornScreen::Proceed() {
  MetKBRequest request(kName, MetGetText(kNameTitle), "", -1, this);
  request.maxWidth = kNameWidth;
  request.maxChars = kNameLength;
  request.prompt = MetGetText(kSavePrompt);
  MetKeyboardScreen::Open(request);
}

// Brings the choice back when the keyboard closes without a name. After OnKeyboardDone the flag is
// set, and showing this screen would cover the ones that come next.
void MetLoadNewVornScreen::Reshow() {
  if (keyboardDone) return;
  ShowScreen(MetName::kHelp);
  MetUi::ShowAndFocus(*this, {kName});
}

void MetLoadNewVornScreen::OnKeyboardDone(const ZuStr& text) {
  keyboardDone = 1;
  MetPersonaData* entry = Current();
  if (!entry) return;
  // An empty entry keeps the name that the pre-made profile already has.
  const ZuStr name = text.Empty() ? entry->GetUsername() : text;
  // The pre-made entry itself takes the name and the date, as the save sees it.
  entry->SetUsername(name);
  ZuStr now;
  if (DateTimeString(now)) entry->birthday = now;

  GameManager& manager = MetGameManager();
  const MetPersonaData chosen = *entry;
  manager.ClearPersonas();
  manager.AddPersona(chosen);
  // The saver gets the game's own persona, not the pre-made entry, so it has to be looked up after
  // AddPersona.
  MetPersonaData* saved = manager.GetPersonas().empty() ? nullptr : manager.GetPersonas().front().get();

  // The first name is the screen that takes the focus; the keyboard's return screen is set from it
  // below.
  std::vector<ZuStr> back = InNetPlay() ? std::vector<ZuStr>{kNetConfig, MetName::kHelp}
                                        : std::vector<ZuStr>{MetName::kMode, MetName::kLeftGizmo, MetName::kHelp};
  // The keyboard gives the focus back to this screen once this returns, while the saver works on. A save that ended
  // at once has shown the screens that come next already: the focus stays with them.
  MetKeyboardScreen* keyboard = MetKeyboardScreen::Get();
  if (saved && MetBeginPersonaSave(back, *saved, CardInUse(), 1, 0)) {
    MetScreen* saver = FindScreen(MetPersonaSaverScreen::kName);
    if (keyboard && !(saver && renderer->IsVisible(saver))) keyboard->SetReturnScreen(back.front());
    return;
  }
  // Reached when there is no persona to save or the save did not begin: the game goes on without
  // it.
  MetUi::ShowAndFocus(*this, back);
  if (keyboard) keyboard->SetReturnScreen(back.front());
}

// A pre-made profile gives only its look. Unlike the card's screen, this one sets the maker's
// warning, as creating a new avatar does.
void MetLoadNewVornScreen::PrepareEdit() {
  if (const MetPersonaData* persona = Current()) MetVornMaker::SetAvatar(*persona, 0);
  MetVornMaker::SetMode(MetVornMaker::kEdit);
  MetVornMaker::SetWarn(1);
  MetSharedState::Get()->nextScreen = kName;
}

void MetLoadNewVornScreen::CreateNew() {
  // Set before the base call, which already opens the maker.
  MetSharedState::Get()->nextScreen = kName;
  MetLoadVornBaseScreen::CreateNew();
}

// ---- no card ----

MetScreen* MetLoadPreFabScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLoadPreFabScreen(renderer, loadZone);
}

void MetLoadPreFabScreen::Enter() {
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetScreenTitleScreen::SetTitle(MetGetText(kPreFabTitle));
  MetLoadVornBaseScreen::Enter();
}

// The order matters: profiles in memory come first and memoryCount marks where the pre-made ones
// begin. With 2 in memory and 5 pre-made, indexes 0 and 1 are in memory and 2 to 6 are pre-made.
void MetLoadPreFabScreen::BindList() {
  gathered.clear();
  Gather(gathered, MetSharedState::PersonaList());
  memoryCount = static_cast<int>(gathered.size());
  if (const PersonaList* prefabs = Prefabs()) Gather(gathered, *prefabs);
  profiles = &gathered;
}

void MetLoadPreFabScreen::SetupButtons() {
  AddButtons("", MetGetText(kPreFabEditLabel), MetGetText(kPreFabCreateLabel));
}

void MetLoadPreFabScreen::ShowName() {
  const MetPersonaData* persona = Current();
  if (!persona) return;
  SetButtonLabel(kUse, persona->GetUsername());
  SetButtonLabel(kEdit, MetGetText(kPreFabEditLabel) + persona->GetUsername());
}

void MetLoadPreFabScreen::Proceed() {
  // Network play must not come this way, so it stops here before any persona is changed.
  if (InNetPlay()) Fatal("the avatar choice without a memory card was reached in network play");
  PlayCurrent();
  ShowScreen(MetName::kLeftGizmo);
  MetUi::ShowAndFocus(*this, {MetName::kMode});
}

// A profile in memory is edited itself, while a pre-made one lends only its look. With a
// memoryCount of 2, index 1 goes to SetPersona and index 2 to SetAvatar. The placeholder counts as
// pre-made, since memoryCount is then 0.
void MetLoadPreFabScreen::PrepareEdit() {
  MetPersonaData* persona = Current();
  if (persona && index < memoryCount) {
    MetVornMaker::SetPersona(persona);
  } else if (persona) {
    MetVornMaker::SetAvatar(*persona, 0);
  }
  MetVornMaker::SetMode(MetVornMaker::kEdit);
  MetVornMaker::SetWarn(0);
  MetSharedState::Get()->nextScreen = kName;
}

void MetLoadPreFabScreen::CreateNew() {
  // Only the profiles in memory count towards the limit. The gathered list would be too long, as
  // it holds the pre-made ones as well.
  if (static_cast<int>(MetSharedState::PersonaList().size()) < kMemoryProfileLimit) {
    MetSharedState::Get()->nextScreen = kName;
    MetLoadVornBaseScreen::CreateNew();
    return;
  }
  OpenLimitDialog(*this, MetGetText(kMemoryLimitText));
}

void MetLoadPreFabScreen::OnDialogDone(const ZuStr& key, int) {
  if (key != kLimitKey) return;
  MetScreenTitleScreen::SetTitle(MetGetText(kPreFabTitle));
  ShowScreen(MetName::kHelp);
  MetUi::ShowAndFocus(*this, {kName});
}

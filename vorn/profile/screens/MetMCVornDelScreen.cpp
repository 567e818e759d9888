/*
 * Lists the profiles of one memory card and lets the player delete one or copy one to the partner
 * slot. SetCard() names the card beforehand; Enter() only hides the screen and marks a load as
 * pending, and OnFocus() starts that load. The answers arrive in OnConnectState() and
 * OnLoadPersonas(), and the closing of the progress box makes BuildList() fill the list and bring
 * the screen into view. HandleEvent() picks an exit, OnExitDone() asks the matching question once
 * the screen has left, and OnDialogDone() hands the profile to MetPersonaSaverScreen or shows the
 * list again.
 */
#include "vorn/profile/screens/MetMCVornDelScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/MemcardTask.h"
#include "vorn/profile/screens/MetMemCardTypeScreen.h"
#include "vorn/profile/screens/MetPersonaSaverScreen.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetMCVornDelScreen);

namespace {

using Type = MetMenuEventType;

// Text ids, down to kLoggedIn. kLoading, kAskCopy, kNoProfiles, kLoadFailed, kNoCard and kTitle
// are filled in with a slot label; the others are shown as they stand.
constexpr int kLoading = 711;
constexpr int kAskDelete = 734;
constexpr int kAskCopy = 737;
constexpr int kNoProfiles = 746;
constexpr int kListTitle = 756;
constexpr int kDetailsTitle = 757;
constexpr int kBorn = 759;
constexpr int kLoadFailed = 764;
constexpr int kNoCard = 765;
constexpr int kTitle = 778;
constexpr int kHelpInfo = 787;
constexpr int kLegend = 180;
constexpr int kLoggedIn = 900;
// Index of the pressed button: both questions list their buttons as {kNo, kYes}, so the order
// there must not change without this value.
constexpr int kYesAnswer = 1;

// Dialog keys, by which OnDialogDone() tells the boxes apart. kLoadKey is not tested there: it
// takes the last branch, which builds the list.
constexpr const char* kLoadKey = "vorn_load";
constexpr const char* kFailedKey = "notifyloadfailed";
constexpr const char* kEmptyKey = "no_vorn_on_card";
constexpr const char* kDeleteKey = "okDelete";
constexpr const char* kCopyKey = "okCopy";
constexpr const char* kNetKey = "netNotAllowDelete";
constexpr const char* kRankPicture = "rank_%d_hi.bmp";

/// The first card that the last check found is in that port; false while a check has left no record.
bool IsFirstCard(int portCode) {
  const GlobalSettings* settings = GlobalSettings::Get();
  return settings && !settings->cardStates.empty() && settings->cardStates.front().portCode == portCode;
}

}  // namespace

MetMCVornDelScreen::MetMCVornDelScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "mcfl", "metagame/Shared", "memcard_vorn_load") {
  helpTexts = {MetGetText(kHelpInfo)};
  showResourceObjects = 0;
}

MetMCVornDelScreen::~MetMCVornDelScreen() = default;

MetScreen* MetMCVornDelScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMCVornDelScreen(renderer, loadZone);
}

void MetMCVornDelScreen::SetCard(const MemcardState& newCard) {
  card = newCard;
  loadPending = 0;
}

void MetMCVornDelScreen::LoadView() {
  MetScreen::LoadView();
  for (const auto& [name, text] :
       {std::pair{"mcfl_listpan_title.txt", kListTitle}, {"mcfl_vornpan_title.txt", kDetailsTitle}}) {
    Rnd::Text* title = MetUi::FindText(name);
    MetUi::SetText(title, MetGetText(text));
    MetUi::Show(title, true);
  }
  nameText = MetUi::FindText("mcfl_name.txt");
  faceMat = Rnd::Mat::Find("mcfl_face.mat");
  rankMat = Rnd::Mat::Find("mcfl_rank.mat");
  avatarMesh = Rnd::Mesh::Find("mcfl_vorn01.mesh");
  birthdayText = MetUi::FindText("mcfl_dob.txt");
  personaTexture = GetPersonaNameTexture(0);
}

// MetScreen::Enter() is put off until BuildList(), because there is nothing to show before the
// card has been read.
void MetMCVornDelScreen::Enter() {
  SetVisible(false);
  loadPending = 1;
}

// Focus comes here twice in a showing: first with loadPending set, which starts the load, then
// from the end of BuildList(), which has cleared the flag so that the card is not read again.
void MetMCVornDelScreen::OnFocus() {
  if (!loadPending) return;
  MetMsgScreen::OpenProgress(kLoadKey, MetGetText(MetText::kWarning), MetUi::FormatWithLabel(kLoading, card.slotLabel),
                             this);
  MemcardFrontEnd::For(this).GetConnectState(card.portCode);
}

void MetMCVornDelScreen::OpenFailure(int text) {
  MetMsgScreen::Ask(kFailedKey, MetGetText(MetText::kError), MetUi::FormatWithLabel(text, card.slotLabel),
                    {MetText::kOk}, this);
}

// Second step of the load. The old profiles go only once the card has answered, and the new ones
// are loaded into the same list.
void MetMCVornDelScreen::OnConnectState(MemcardState, int result) {
  if (result != kMcOk) return OpenFailure(kNoCard);
  profiles.clear();
  MemcardFrontEnd::For(this).LoadPersonas(card.portCode, profiles);
}

// Last step of the load. kMcNotFound and kMcNoSuchRemix are not failures here: they leave the list
// empty and lead to the notice that the card holds no profiles.
void MetMCVornDelScreen::OnLoadPersonas(int, int result) {
  if (result != kMcOk && result != kMcNotFound && result != kMcNoSuchRemix) return OpenFailure(kLoadFailed);
  if (!loadPending) return;
  // A list emptied by deleting its last profile is shown empty, without the notice. The flag is
  // used up here, so a later visit to an empty card gets the notice again.
  if (!profiles.empty() || justDeleted) {
    justDeleted = 0;
    // The progress box closes under its own key, which builds the list.
    HideScreen(MetMsgScreen::kName);
  } else {
    MetMsgScreen::Ask(kEmptyKey, MetGetText(MetText::kError), MetUi::FormatWithLabel(kNoProfiles, card.slotLabel),
                      {MetText::kOk}, this);
  }
}

// Runs when the progress box has closed. The list widget is made on the first run and reused
// later, so count, selection and rows are set anew each time.
void MetMCVornDelScreen::BuildList() {
  loadPending = 0;
  if (!list) {
    Rnd::View* row = Rnd::View::Find("mcfl_line.view");
    if (!row) Fatal("the profile list has no row %s\n", "mcfl_line.view");
    list = std::make_unique<ScrollingList>(this, kRowSpacing, kVisibleRows, row, Rnd::Mesh::Find("mcfl_hilite.mesh"),
                                           Rnd::Mesh::Find("mcfl_up.mesh"), Rnd::Mesh::Find("mcfl_down.mesh"), 0);
  }
  // Leaving by Back hides the rows, and the widget outlives that exit.
  list->ShowItems(true);
  list->SetCount(static_cast<int>(profiles.size()));
  list->SetSelected(0);
  list->Refresh();
  RefreshDetails();
  MetScreenTitleScreen::SetTitle(MetUi::FormatWithLabel(kTitle, card.slotLabel));
  ShowScreen(MetName::kHelp);
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
  MetScreen::Enter();
  FocusScreen(kName);
}

// The profile stays owned by `profiles`, so the pointer must not be kept beyond the next load,
// which clears that list.
MetPersonaData* MetMCVornDelScreen::Highlighted() const {
  const int selected = list ? list->GetSelected() : 0;
  if (selected < 0 || selected >= static_cast<int>(profiles.size())) return nullptr;
  return profiles[static_cast<size_t>(selected)].get();
}

// Fills the panel beside the list from the highlighted profile. Without one, all its parts are
// hidden, which is the state after the last profile was deleted.
void MetMCVornDelScreen::RefreshDetails() {
  Rnd::Text* info = MetUi::FindText("mcfl_info.txt");
  Rnd::Mesh* rankMesh = Rnd::Mesh::Find("mcfl_rank.mesh");
  MetUi::SetText(info, MetGetText(kBorn));
  const MetPersonaData* profile = Highlighted();
  for (Rnd::Drawable* part : std::initializer_list<Rnd::Drawable*>{rankMesh, nameText, avatarMesh, birthdayText, info})
    MetUi::Show(part, profile != nullptr);
  if (!profile) return;
  MetUi::SetText(nameText, profile->GetUsername());
  // Draws into name slot 0, the one whose texture goes on the face material below. The slot is
  // shared, so the picture is drawn again at each change of selection.
  profile->BurnName(0);
  if (!personaTexture) personaTexture = GetPersonaNameTexture(0);
  MetUi::SetStageTex(faceMat, 1, personaTexture);
  // The pictures count from 1 and the skill status from 0: status 2 gives "rank_3_hi.bmp".
  MetUi::SetStageTex(rankMat, 0, Rnd::Tex::Find(MakeString(kRankPicture, profile->GetSkillStatus() + 1)));
  MetUi::SetText(birthdayText, profile->birthday);
}

bool MetMCVornDelScreen::SetItemText(int item, int, Rnd::Text* text, int) {
  const bool exists = item >= 0 && item < static_cast<int>(profiles.size());
  // An item beyond the last profile gets an empty text, so its row cannot keep a name from a
  // longer list.
  MetUi::SetText(text, exists ? profiles[static_cast<size_t>(item)]->GetUsername() : ZuStr());
  return true;
}

void MetMCVornDelScreen::HandleEvent(const MetMenuEvent& event) {
  const int count = static_cast<int>(profiles.size());
  const int selected = list ? list->GetSelected() : 0;
  switch (event.type) {
    case Type::Up:
      // At either end of the list the event is dropped before MetScreen::OnUpDown(). That call
      // names the base class because this class overrides the method with an empty one.
      if (!list || selected <= 0) break;
      MetScreen::OnUpDown(event.pad);
      list->ScrollUp();
      RefreshDetails();
      break;
    case Type::Down:
      if (!list || selected >= count - 1) break;
      MetScreen::OnUpDown(event.pad);
      list->ScrollDown();
      RefreshDetails();
      break;
    case Type::Back:
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      LeaveTowards(kBack, {MetName::kTitle});
      break;
    case Type::Circle:
      if (count == 0) break;
      PlaySound("SND_MET_VM_TOGGLE");
      // Remembered now because the copy is only carried out after the exit and the question;
      // OnDialogDone() reads it then.
      toCopy = Highlighted();
      LeaveTowards(kCopy, {MetName::kTitle, MetName::kHelp});
      break;
    case Type::Square:
      if (count == 0) break;
      PlaySound("SND_MET_VM_TOGGLE");
      LeaveTowards(kDelete, {MetName::kHelp, MetName::kTitle});
      break;
    default:
      break;
  }
}

// Runs when the exit has finished. Back returns to the content picker; copy and delete open their
// question over the hidden list.
void MetMCVornDelScreen::OnExitDone() {
  switch (exitDirection) {
    case kBack:
      ShowScreen(MetName::kLeftGizmo);
      ShowScreen(MetMemCardTypeScreen::kName);
      FocusScreen(MetMemCardTypeScreen::kName);
      if (list) list->ShowItems(false);
      break;
    case kCopy:
      MetMsgScreen::Ask(kCopyKey, MetGetText(MetText::kConfirm),
                        MetUi::FormatWithLabel(kAskCopy, MetCardSlot::Parse(card).slotLabel),
                        {MetText::kNo, MetText::kYes}, this);
      break;
    default: {
      const MetPersonaData* profile = Highlighted();
      const MetPersonaData* player = MetGetFirstPlayer();
      // Deleting is refused only if all of this holds: there is a net manager, this is the first
      // card of the last check, and the highlighted name is the first player's. The same name on
      // the partner card can be deleted.
      if (TheApp().GetNetManager() && IsFirstCard(card.portCode) && profile && player &&
          profile->GetUsername() == player->GetUsername()) {
        MetMsgScreen::Ask(kNetKey, MetGetText(MetText::kError), MetGetText(kLoggedIn), {MetText::kOk}, this);
      } else {
        MetMsgScreen::Ask(kDeleteKey, MetGetText(MetText::kConfirm), MetGetText(kAskDelete),
                          {MetText::kNo, MetText::kYes}, this);
      }
      break;
    }
  }
}

// For loads that failed or found nothing. These never pass through LeaveTowards(), so the screen
// is taken out of the renderer directly and the picker's screens are shown by hand.
void MetMCVornDelScreen::ReturnToPicker() {
  renderer->RemoveScreen(this);
  for (const char* screen : {MetName::kLeftGizmo, MetName::kHelp, MetMemCardTypeScreen::kName}) ShowScreen(screen);
  FocusScreen(MetMemCardTypeScreen::kName);
}

void MetMCVornDelScreen::OnDialogDone(const ZuStr& key, int answer) {
  const std::vector<ZuStr> here = {kName};
  if (key == kDeleteKey) {
    if (answer == kYesAnswer && Highlighted()) {
      // Set before the saver starts, since the saver returns to this screen and the load that
      // follows reads the flag.
      justDeleted = 1;
      MetPersonaSaverScreen::BeginDelete(here, Highlighted(), card);
    } else {
      MetUi::ShowAndFocus(*this, here);
    }
  } else if (key == kCopyKey) {
    if (answer == kYesAnswer && toCopy) {
      MetPersonaSaverScreen::Begin(here, toCopy, MetCardSlot::Parse(card), 1, 1);
      toCopy = nullptr;
    } else {
      MetUi::ShowAndFocus(*this, here);
    }
  } else if (key == kFailedKey || key == kEmptyKey) {
    ReturnToPicker();
  } else if (key == kNetKey) {
    MetUi::ShowAndFocus(*this, here);
  } else {
    // The progress box under kLoadKey, closed by OnLoadPersonas().
    BuildList();
  }
}

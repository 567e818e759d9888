/*
 * Drives the avatar maker from a column of buttons and decides what happens to the profile on
 * leaving. Moving the highlight updates the inventory grid and the instructions through one table,
 * and confirming acts on the inventory screen, which holds the profile being edited. Every way out
 * goes through LeaveMaker, which records a reason; OnExitDone reads that reason later and saves,
 * asks about changes or returns to the caller. The companion screens are looked up by name at each
 * use, so most steps tolerate a missing one.
 */
#include "vorn/profile/screens/MetVornMakerButtonsScreen.h"

#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/core/Random.h"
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
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/memcard/MemcardState.h"
#include "vorn/profile/screens/MetPersonaSaverScreen.h"
#include "vorn/profile/screens/MetVornMakerCanvasScreen.h"
#include "vorn/profile/screens/MetVornMakerDirectionsScreen.h"
#include "vorn/profile/screens/MetVornMakerInventoryScreen.h"
#include "vorn/render/core/Button.h"

MET_REGISTER_SCREEN(MetVornMakerButtonsScreen);

namespace {

using Type = MetMenuEventType;
using Topic = MetVornMakerDirectionsScreen::Topic;
using Inventory = MetVornMakerInventoryScreen;

constexpr int kCreateTitle = 537;
constexpr int kEditTitle = 538;
constexpr int kSaveLabel = 521;
constexpr int kDoneLabel = 522;
constexpr int kMutateLabel = 523;
constexpr int kRandomizeLabel = 524;
constexpr int kNamePrompt = 574;
constexpr const char* kNameTitle = "Vorn name";
constexpr const char* kChangedKey = "check_if_changed";
constexpr const char* kChangedText = "%s has been edited.  Do you wish to save?";
constexpr const char* kNetConfig = "MetNetConfigScreen";
// The answer numbers follow the order in which OnExitDone passes the two choices to the message
// box: yes first, no second.
constexpr int kYesAnswer = 0;
constexpr int kNoAnswer = 1;

/// What the grid shows while a button is highlighted.
enum Shows { kShowsNothing = -1, kShowsOwn = -2 };

// One row ties a button to its label, its grid contents and its instructions. A category is either
// a real shelf number or one of the negative Shows codes, so no shelf may use -1 or -2.
struct ButtonRow {
  const char* name;
  int label;
  int category;  ///< a shelf of the inventory, or `Shows`
  int heading;
  int topic;  ///< for RANDOMIZE and SAVE, the create-mode or card-saving one; the other follows it
};

// Rows must stay in ButtonIndex order. The highlighted index looks up its row here directly, and
// LoadView adds the buttons in the same order, so a row moved alone would pair a button with
// another one's action.
constexpr ButtonRow kButtons[MetVornMakerButtonsScreen::kButtonCount] = {
    {"fm_RANDOMIZE.but", 509, kShowsNothing, 0, Topic::kRandomize},
    {"fm_BODY.but", 510, Inventory::kBody, 532, Topic::kBody},
    {"fm_HEAD.but", 511, Inventory::kHead, 530, Topic::kHead},
    {"fm_FACE.but", 512, Inventory::kFace, 531, Topic::kFace},
    {"fm_DETAILS.but", 513, Inventory::kDetails, 533, Topic::kDetails},
    {"fm_LOGOS.but", 514, Inventory::kLogos, 534, Topic::kLogos},
    {"fm_EDIT.but", 515, kShowsOwn, 0, Topic::kEdit},
    {"fm_NAME.but", 516, kShowsNothing, 0, Topic::kNaming},
    {"fm_SAVE.but", 517, kShowsNothing, 0, Topic::kSaveToCard},
};

/// The screens that the maker hides when it is left.
constexpr const char* kHiddenOnLeave[] = {MetName::kHelp, MetName::kTitle, MetVornMakerCanvasScreen::kName,
                                          MetVornMakerDirectionsScreen::kName, MetVornMakerInventoryScreen::kName};

// Null when no such screen is found or it has another type, so callers test the result before use.
Inventory* TheInventory() { return dynamic_cast<Inventory*>(MetScreen::FindScreen(Inventory::kName)); }

bool CardSaving() {
  const MetSharedState* shared = MetSharedState::Get();
  return shared && shared->autosave;
}

/// The card the maker saves to: the one in use while saving to a card is on, else slot 1 as a memory-only target.
MemcardState SaveTarget() {
  // The first entry of cardStates is taken as the card in use. The two fallbacks name the same
  // slot and differ only in the third value, 0 with card saving on and -1 with it off.
  const GlobalSettings* settings = GlobalSettings::Get();
  if (CardSaving() && settings && !settings->cardStates.empty()) return settings->cardStates.front();
  if (CardSaving()) return {0, "1", 0, -1, 0};
  return {0, "1", -1, -1, 0};
}

ZuStr NavigationScreen() {
  const MetSharedState* shared = MetSharedState::Get();
  return shared ? shared->nextScreen : ZuStr();
}

}  // namespace

MetVornMakerButtonsScreen::MetVornMakerButtonsScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "fm_buttons", "metagame/persona", "vorn_maker_buttons") {}

MetVornMakerButtonsScreen::~MetVornMakerButtonsScreen() = default;

MetScreen* MetVornMakerButtonsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetVornMakerButtonsScreen(renderer, loadZone);
}

void MetVornMakerButtonsScreen::SetMode(int newMode) {
  mode = newMode;
  // The base class check is called by name because the label needs only this screen's own view,
  // while the override also waits for the assets and two other screens. A mode set before loading
  // is not lost, as Enter labels the button again.
  if (MetScreen::IsReady()) LabelByMode();
}

void MetVornMakerButtonsScreen::LabelByMode() {
  MetUi::SetText(MetUi::FindText("RANDOMIZE.txt"), MetGetText(mode == kCreate ? kRandomizeLabel : kMutateLabel));
}

void MetVornMakerButtonsScreen::ShowCategoryFor(int button) {
  Inventory* inventory = TheInventory();
  if (!inventory || button < 0 || button >= kButtonCount) return;
  const ButtonRow& row = kButtons[button];
  if (row.category == kShowsOwn) {
    inventory->ShowOwnStamps();
  } else if (row.category == kShowsNothing) {
    inventory->ClearCategory();
  } else {
    inventory->ShowCategory(row.category, row.heading);
  }
}

// An index outside the table, such as -1, selects the empty topic, whereas ShowCategoryFor leaves
// the grid alone in that case. Two buttons change meaning: RANDOMIZE shows the mutate topic
// outside create mode, and SAVE shows the accept topic while card saving is off.
void MetVornMakerButtonsScreen::ShowTopicFor(int button) {
  auto* directions = dynamic_cast<MetVornMakerDirectionsScreen*>(FindScreen(MetVornMakerDirectionsScreen::kName));
  if (!directions) return;
  int topic = Topic::kNothing;
  if (button >= 0 && button < kButtonCount) topic = kButtons[button].topic;
  if (button == kRandomize && mode != kCreate) topic = Topic::kMutate;
  if (button == kSave && !CardSaving()) topic = Topic::kAccept;
  directions->SetTopic(topic);
}

void MetVornMakerButtonsScreen::Enter() {
  buttons->Select(kRandomize);
  MetScreenTitleScreen::SetTitle(MetGetText(mode == kCreate ? kCreateTitle : kEditTitle));
  // The label is chosen on each entry, not in LoadView, because card saving can be switched
  // between visits.
  if (Rnd::Button* save = buttons->GetButton(kSave))
    MetUi::SetText(save->GetText(), MetGetText(CardSaving() ? kSaveLabel : kDoneLabel));
  LabelByMode();
  MetScreen::Enter();
}

void MetVornMakerButtonsScreen::OnFocus() {
  const int selected = buttons->GetSelected();
  ShowCategoryFor(selected);
  for (int n = 0; n < buttons->Count(); ++n) {
    // Undoes the states 2 and 3 that OnBlinkDone set while the grid had the focus, so the column
    // looks active again when the player comes back.
    if (Rnd::Button* button = buttons->GetButton(n)) button->SetState(n == selected ? 1 : 0);
  }
  ShowTopicFor(selected);
}

// Entering and moving the highlight write to the instructions and the grid at once, so this screen
// holds back until both are ready as well as the assets.
bool MetVornMakerButtonsScreen::IsReady() {
  if (!VornAssetsLoaded()) return false;
  MetScreen* directions = FindScreen(MetVornMakerDirectionsScreen::kName);
  MetScreen* inventory = FindScreen(Inventory::kName);
  if (!directions || !directions->IsReady() || !inventory || !inventory->IsReady()) return false;
  return MetScreen::IsReady();
}

void MetVornMakerButtonsScreen::OnKeyboardDone(const ZuStr& text) {
  if (text.Empty()) return;
  if (Inventory* inventory = TheInventory()) inventory->SetName(text);
  FocusScreen(kName);
}

void MetVornMakerButtonsScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case Type::Up:
    case Type::Down:
      if (event.type == Type::Up) {
        buttons->Prev();
      } else {
        buttons->Next();
      }
      ShowCategoryFor(buttons->GetSelected());
      ShowTopicFor(buttons->GetSelected());
      break;
    case Type::Select:
      Confirm();
      break;
    case Type::Back:
      LeaveMaker(kExitBackOut);
      break;
    default:
      break;
  }
}

void MetVornMakerButtonsScreen::Confirm() {
  switch (buttons->GetSelected()) {
    case kNaming:
      OpenKeyboard();
      break;
    case kSave:
      // Commit comes before leaving, because OnExitDone later hands the inventory's profile to the
      // saver.
      if (Inventory* inventory = TheInventory()) inventory->Commit();
      LeaveMaker(kExitSave);
      break;
    case kRandomize:
      Randomize();
      break;
    case kBody:
    case kHead:
    case kFace:
    case kDetails:
    case kLogos:
    case kEdit:
      FocusScreen("");
      // The grid gets the focus only when the blink ends, in OnBlinkDone. Until then the highlight
      // must not move, since the blinking button is the one compared there.
      StartBlink(buttons->GetCurrent(), kConfirmBlinks, renderer->GetClock(), kConfirmBlinkPeriod);
      break;
    default:
      break;
  }
}

void MetVornMakerButtonsScreen::Randomize() {
  Inventory* inventory = TheInventory();
  if (!inventory) return;
  // Outside create mode the current avatar is altered in place; only create mode replaces it with
  // a pre-made one.
  if (mode != kCreate) {
    inventory->Mutate();
    return;
  }
  VornAssetManager* assets = TheVornAssetManager();
  const PersonaList* prefabs = assets ? &assets->GetPrefabVornVector() : nullptr;
  const int count = prefabs ? static_cast<int>(prefabs->size()) : 0;
  if (count == 0) {
    // Without a pre-made avatar to start from, the avatar starts again empty.
    inventory->SetAvatar(nullptr, 0);
  } else {
    // The first and the last are half as likely as each of the others.
    const int index = static_cast<int>(std::trunc(SharedRand.Unit() * static_cast<float>(count - 1) + 0.5f));
    // With 5 avatars, a random value of 0.1 gives 0.1 * 4 + 0.5 = 0.9 and so index 0, while 0.9
    // gives 4.1 and index 4. A value of 1 gives 4.5, still index 4, and the minimum caps the index
    // at the last entry.
    inventory->SetAvatar((*prefabs)[static_cast<size_t>(std::min(index, count - 1))].get(), 1);
  }
  inventory->UpdateCanvas();
}

void MetVornMakerButtonsScreen::OpenKeyboard() {
  Inventory* inventory = TheInventory();
  if (MetKeyboardScreen* keyboard = MetKeyboardScreen::Get()) keyboard->SetupMacroKeys();
  MetKBRequest request(kName, kNameTitle, inventory ? inventory->GetName() : ZuStr(), -1, this);
  // Both limits have the same values as those of MetPersonaSaverScreen, which can also ask for a
  // name. Change them together, or the two keyboards accept different names.
  request.maxWidth = kNameWidth;
  request.maxChars = kNameLength;
  request.prompt = MetGetText(kNamePrompt);
  MetKeyboardScreen::Open(request);
}

void MetVornMakerButtonsScreen::LeaveMaker(ExitReason reason) {
  // The reason must be stored before Leave, since OnExitDone picks its branch from it.
  exitReason = reason;
  FocusScreen("");
  for (const char* screen : kHiddenOnLeave) HideScreen(screen);
  Leave();
}

void MetVornMakerButtonsScreen::OnBlinkDone(Rnd::Button* chosen) {
  FocusScreen(Inventory::kName);
  for (int n = 0; n < buttons->Count(); ++n) {
    // The chosen button gets state 2 and the others state 3 for as long as the player works in the
    // grid; OnFocus resets them.
    if (Rnd::Button* button = buttons->GetButton(n)) button->SetState(button == chosen ? 2 : 3);
  }
}

void MetVornMakerButtonsScreen::OnEnterDone() {
  ShowCategoryFor(buttons->GetSelected());
  ShowTopicFor(buttons->GetSelected());
}

void MetVornMakerButtonsScreen::Save(const std::vector<ZuStr>& screens) {
  Inventory* inventory = TheInventory();
  MetPersonaData* persona = inventory ? inventory->GetPersona() : nullptr;
  // Begin returning true means the saver now shows the screens when it is done. With no profile or
  // no saver, the code falls through and shows them itself, so the player is never left without a
  // next screen. The profile belongs to the maker's inventory and must live until the saver has
  // left.
  if (persona && MetPersonaSaverScreen::Begin(screens, persona, SaveTarget(), warn == 1, 0)) return;
  MetUi::ShowAndFocus(*this, screens);
}

void MetVornMakerButtonsScreen::ReturnToCaller() { MetUi::ShowAndFocus(*this, {NavigationScreen(), MetName::kHelp}); }

void MetVornMakerButtonsScreen::OnExitDone() {
  Inventory* inventory = TheInventory();
  if (inventory) inventory->ClearCategory();
  if (exitReason == kExitSave) {
    const bool net = TheApp().GetGameManager()->GetPlayMode() == static_cast<int>(PlayMode::Net);
    if (net) {
      Save({kNetConfig, MetName::kHelp});
    } else {
      Save({MetName::kMode, MetName::kLeftGizmo, MetName::kHelp});
    }
  } else if (exitReason != kExitBackOut) {
    // Any other reason, such as the initial kNoExit, means the exit was not started by LeaveMaker,
    // so no screen is chosen here.
    return;
  } else if (CardSaving() && inventory && inventory->IsChanged()) {
    // Only asked while card saving is on; with it off, backing out returns straight to the caller
    // without a Commit. The answer arrives in OnDialogDone, which continues from there.
    MetMsgScreen::Ask(kChangedKey, MetGetText(MetText::kWarning),
                      MakeString(kChangedText, inventory->GetName().c_str()), {MetText::kYes, MetText::kNo}, this);
    MetHelpScreen::ShowInfo("", renderer->GetClock());
  } else {
    ReturnToCaller();
  }
}

void MetVornMakerButtonsScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (key != kChangedKey) return;
  if (answer == kYesAnswer) {
    // As with the SAVE button, the edits are committed before Save fetches the profile.
    if (Inventory* inventory = TheInventory()) inventory->Commit();
    Save({NavigationScreen(), MetName::kHelp});
  } else if (answer == kNoAnswer) {
    // LeaveMaker hid the help screen, so it has to be shown again on this path too.
    ShowScreen(MetName::kHelp);
    MetUi::ShowAndFocus(*this, {NavigationScreen()});
  }
}

void MetVornMakerButtonsScreen::LoadView() {
  MetScreen::LoadView();
  buttons->Clear();
  for (const ButtonRow& row : kButtons) buttons->AddButton(row.name, MetGetText(row.label));
}

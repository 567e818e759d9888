/*
 * Edits one controller's button map on screen and stores it only on confirm. Enter turns the
 * stored map into row texts, Left and Right change the selected row's text, and WriteConfiguration
 * turns the texts back into choice numbers. Rows may briefly share a button: the clash is settled
 * in favour of the edited row when the player moves off it or confirms. Button rows hold a letter
 * counted from 'a', so letters, icon positions and map choices all share one numbering.
 */
#include "vorn/menu/screens/options/MetConfigControllerScreen.h"

#include "vorn/core/Console.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/ControllerMap.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetButtonMenuScreen.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/menu/screens/options/MetOptionsScreens.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetConfigControllerScreen);

namespace {

constexpr int kPlayer = 305;
constexpr int kConfiguration = 359;
constexpr int kSaveBackLegend = 379;
constexpr const char* kMissingMessage = "You must choose a button for every selection.";

/// The rows that choose among the shoulder buttons, among the face buttons, or among all eight.
enum class RowKind { Primary, Secondary, Any, Stick };

// The position in this table is the row number used everywhere: for the buttons, help texts, value
// texts and the map's RowChoice and Assign. Moving an entry therefore changes which input it
// binds, and the stick rows must stay at 7 and 8, which ClearConflicts relies on.
constexpr struct {
  const char* button;
  int label;
  int help;
  const char* value;
  RowKind kind;
} kRowTable[MetConfigControllerScreen::kRows] = {
    {"dzx_leftnote_01.but", 307, 366, "dzx_leftnote_val_01.txt", RowKind::Primary},
    {"dzx_leftnote_02.but", 308, 367, "dzx_leftnote_val_02.txt", RowKind::Secondary},
    {"dzx_centernote_01.but", 309, 368, "dzx_centernote_val_01.txt", RowKind::Primary},
    {"dzx_centernote_02.but", 310, 369, "dzx_centernote_val_02.txt", RowKind::Secondary},
    {"dzx_rightnote_01.but", 311, 370, "dzx_rightnote_val_01.txt", RowKind::Primary},
    {"dzx_rightnote_02.but", 312, 371, "dzx_rightnote_val_02.txt", RowKind::Secondary},
    {"dzx_erasepower.but", 313, 372, "dzx_erasepower_val.txt", RowKind::Any},
    {"dzx_express.but", 314, 373, "dzx_express_val.txt", RowKind::Stick},
    {"dzx_remixfx.but", 315, 374, "dzx_remixfx_val.txt", RowKind::Stick},
};

// Ordered by choice number, because ShowIcons uses the choice as an index. The letter 'e', for
// instance, is choice 4 and lights "dzx_l1_hi.mesh".
constexpr const char* kIconNames[MetConfigControllerScreen::kChoices] = {
    "dzx_square_hi.mesh", "dzx_triangle_hi.mesh", "dzx_circ_hi.mesh", "dzx_x_hi.mesh",       "dzx_l1_hi.mesh",
    "dzx_l2_hi.mesh",     "dzx_r1_hi.mesh",       "dzx_r2_hi.mesh",   "dzx_analogl_hi.mesh", "dzx_analogr_hi.mesh"};

constexpr MetUi::TextRow kFixedTexts[] = {{"dzx_rotate.txt", 316},          {"dzx_advance.txt", 317},
                                          {"dzx_loopmode.txt", 318},        {"dzx_exit.txt", 319},
                                          {"dzx_playback.txt", 320},        {"dzx_instruct_01_val.txt", 321},
                                          {"dzx_instruct_02_val.txt", 322}, {"dzx_actions_pan.txt", 323},
                                          {"dzx_diagram_pan.txt", 324}};

// The stick choices follow the eight buttons (0 to 7) and must match the positions of the two
// analog icons in kIconNames.
constexpr int kLeftStickChoice = 8;
constexpr int kRightStickChoice = 9;

/// The letters a row cycles through.
struct Range {
  char first, last;
};
// Both ends are inclusive. Stick rows have no letters; Cycle deals with them before it asks for a
// range.
Range RangeOf(RowKind kind) {
  switch (kind) {
    case RowKind::Primary:
      return {'e', 'h'};
    case RowKind::Secondary:
      return {'a', 'd'};
    default:
      return {'a', 'h'};
  }
}

ZuStr Letter(char c) { return ZuStr(std::string(1, c)); }

bool IsStickRow(int row) { return kRowTable[row].kind == RowKind::Stick; }

}  // namespace

MetConfigControllerScreen::MetConfigControllerScreen(MetRenderer* renderer, int loadZone)
    : MetScreenMultiSoundBank(renderer, loadZone, "dzx", "metagame/shared", "dzx_config"),
      rowButtons(std::make_unique<MetButtonList>()) {
  for (const auto& row : kRowTable) {
    helpTexts.push_back(MetGetText(row.help));
    valueTextNames.emplace_back(row.value);
  }
  for (const char* name : kIconNames) choiceIconNames.emplace_back(name);
}

MetConfigControllerScreen::~MetConfigControllerScreen() = default;

MetScreen* MetConfigControllerScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetConfigControllerScreen(renderer, loadZone);
}

void MetConfigControllerScreen::LoadView() {
  MetScreen::LoadView();
  // The button list and both pointer vectors are emptied before they are filled, so loading the
  // view again does not add entries twice or keep pointers from the earlier load.
  rowButtons->Clear();
  for (const auto& row : kRowTable) rowButtons->AddButton(row.button, MetGetText(row.label));
  MetUi::SetTexts(kFixedTexts);
  choiceIcons.clear();
  for (const ZuStr& name : choiceIconNames) {
    Rnd::Mesh* icon = Rnd::Mesh::Find(name);
    MetUi::Show(icon, false);
    // The result of Find is stored whatever it is, so that the index stays equal to the choice
    // number.
    choiceIcons.push_back(icon);
  }
  valueTexts.clear();
  for (const ZuStr& name : valueTextNames) valueTexts.push_back(MetUi::FindText(name));
}

// Falls back to row 0 when the list reports an index outside the table, so the result can be used
// to index kRowTable.
int MetConfigControllerScreen::SelectedRow() const {
  const int row = rowButtons->GetSelected();
  return row >= 0 && row < kRows ? row : 0;
}

// Returns an empty string for a row out of range or one whose text was not found, which is why
// callers test for Empty before reading the first letter.
ZuStr MetConfigControllerScreen::RowValue(int row) const {
  if (row < 0 || row >= static_cast<int>(valueTexts.size()) || !valueTexts[row]) return ZuStr();
  return valueTexts[row]->PreWrapText();
}

void MetConfigControllerScreen::SetRow(int row, const ZuStr& value) {
  if (row >= 0 && row < static_cast<int>(valueTexts.size())) MetUi::SetText(valueTexts[row], value);
}

// The rows are refilled from the stored map on each visit, so edits left unconfirmed last time are
// dropped. This needs the value texts that LoadView collected. The title counts controllers from
// 1, so index 0 is shown as 1.
void MetConfigControllerScreen::Enter() {
  rowButtons->Select(0);
  MetScreenTitleScreen::SetTitle(
      MakeString("%s %d %s", MetGetText(kPlayer).c_str(), controller + 1, MetGetText(kConfiguration).c_str()));
  MetShowListInfo(*this, *rowButtons, helpTexts);
  MetHelpScreen::SetLegend(MetGetText(MetSharedState::Get()->autosave ? kSaveBackLegend : MetText::kAcceptBackLegend));
  const int index = controller >= 0 && controller < GlobalSettings::kControllers ? controller : 0;
  ShowMap(GlobalSettings::Get()->controllerConfigs[index]);
  MetScreen::Enter();
}

void MetConfigControllerScreen::Leave() {
  for (Rnd::Mesh* icon : choiceIcons) MetUi::Show(icon, false);
  MetScreen::Leave();
}

// Converts choices to row texts, the reverse of WriteConfiguration: choice 5 becomes 'f', while 8
// and 9 become the stick names.
void MetConfigControllerScreen::ShowMap(const ControllerMap& map) {
  for (int row = 0; row < kRows; ++row) {
    const int choice = map.RowChoice(row);
    if (choice == kLeftStickChoice) {
      SetRow(row, kLeftStick);
    } else if (choice == kRightStickChoice) {
      SetRow(row, kRightStick);
    } else {
      // An input without a choice shows the letter before 'a', which leaves the set-up incomplete.
      SetRow(row, Letter(static_cast<char>(kFirstGlyph + choice)));
    }
  }
}

// Steps the row's text without looking at the other rows; duplicates stay visible until
// ClearConflicts runs. A primary row goes from 'h' forward to 'e' and from 'e' back to 'h'.
void MetConfigControllerScreen::Cycle(int row, bool forward) {
  const ZuStr value = RowValue(row);
  if (IsStickRow(row)) {
    SetRow(row, value == kLeftStick ? kRightStick : kLeftStick);
    return;
  }
  const Range range = RangeOf(kRowTable[row].kind);
  const char x = value.Empty() ? 'o' : value.View()[0];
  char next;
  // Tested before the stepping because "o" is itself a letter and would otherwise move to 'p' or
  // 'n'. An unassigned row starts at the end of its range in both directions: 'h' for a primary
  // row, 'd' for a secondary one.
  if (value == kUnassigned) {
    next = range.last;
  } else if (forward) {
    next = x == range.last ? range.first : static_cast<char>(x + 1);
  } else {
    next = x == range.first ? range.last : static_cast<char>(x - 1);
  }
  // A stored map may hold a button outside the row's own: the step goes from it by one letter, and a letter that is
  // no button leaves the set-up incomplete until the player steps back.
  SetRow(row, Letter(next));
}

// The given row keeps its button and any other row with the same letter loses it. If rows 0 and 6
// both hold 'e', a call for row 0 sets row 6 to "o".
void MetConfigControllerScreen::ClearConflicts(int row) {
  const ZuStr value = RowValue(row);
  if (IsStickRow(row)) {
    // The two stick rows swap instead of losing their value: giving one row the left stick gives
    // the other the right one, so neither ends up unassigned.
    const int other = row == 7 ? 8 : 7;
    if (value == kLeftStick) SetRow(other, kRightStick);
    if (value == kRightStick) SetRow(other, kLeftStick);
    return;
  }
  if (value.Empty()) return;
  const char letter = value.View()[0];
  for (int other = 0; other < kRows; ++other) {
    if (other == row || IsStickRow(other)) continue;
    const ZuStr otherValue = RowValue(other);
    if (!otherValue.Empty() && otherValue.View()[0] == letter) SetRow(other, kUnassigned);
  }
}

void MetConfigControllerScreen::ShowIcons() {
  const int row = SelectedRow();
  const ZuStr value = RowValue(row);
  // Stays -1 for an empty or unassigned row, which matches no icon and so hides them all.
  int shown = -1;
  if (IsStickRow(row)) {
    shown = value == kLeftStick ? kLeftStickChoice : kRightStickChoice;
  } else if (!value.Empty() && value != kUnassigned) {
    shown = value.View()[0] - kFirstGlyph;
  }
  for (int choice = 0; choice < static_cast<int>(choiceIcons.size()); ++choice)
    MetUi::Show(choiceIcons[choice], choice == shown);
}

bool MetConfigControllerScreen::IsComplete() const {
  for (int row = 0; row < kRows; ++row) {
    const ZuStr value = RowValue(row);
    // Stick names are accepted before the letter test, since their first letters 'l' and 'r' would
    // fail it.
    if (value == kLeftStick || value == kRightStick) continue;
    if (value.Empty() || value == kUnassigned) return false;
    const char letter = value.View()[0];
    // The lower bound catches the letter before 'a' that ShowMap writes for an input without a
    // choice.
    if (letter < 'a' || letter > 'j') return false;
  }
  return true;
}

// Call only after IsComplete has returned true, because the first letter is read without a test
// for an empty text. The index falls back to 0 just as in Enter, so the map written is the one
// that was shown. Through the reference, the global settings change at once; 'f' is stored as
// choice 5.
void MetConfigControllerScreen::WriteConfiguration() {
  const int index = controller >= 0 && controller < GlobalSettings::kControllers ? controller : 0;
  ControllerMap& map = GlobalSettings::Get()->controllerConfigs[index];
  for (int row = 0; row < kRows; ++row) {
    const ZuStr value = RowValue(row);
    const int choice = value == kLeftStick    ? kLeftStickChoice
                       : value == kRightStick ? kRightStickChoice
                                              : value.View()[0] - kFirstGlyph;
    map.Assign(row, choice);
  }
}

// Settles clashes for the selected row, which Enter set to the first, and lights its icon once the
// entrance is over.
void MetConfigControllerScreen::OnEnterDone() {
  ClearConflicts(SelectedRow());
  ShowIcons();
}

void MetConfigControllerScreen::HandleEvent(const MetMenuEvent& event) {
  if (!FromThisController(event.pad)) return;
  const int type = event.Type();
  // The comparison relies on the enum order: types before Up or after Circle are ignored.
  if (type < static_cast<int>(MetMenuEventType::Up) || type > static_cast<int>(MetMenuEventType::Circle)) return;
  const int row = SelectedRow();
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      // Must run before the selection moves, so that the row just edited wins the clash and not
      // the one being moved to.
      ClearConflicts(row);
      if (event.type == MetMenuEventType::Up) {
        rowButtons->Prev();
      } else {
        rowButtons->Next();
      }
      MetShowListInfo(*this, *rowButtons, helpTexts);
      ShowIcons();
      break;
    case MetMenuEventType::Left:
    case MetMenuEventType::Right:
      Cycle(row, event.type == MetMenuEventType::Right);
      ShowIcons();
      break;
    case MetMenuEventType::Select:
      // Comes before the completeness test on purpose: taking a button from another row can leave
      // that row at "o", and the player must then be told instead of having a gap stored.
      ClearConflicts(row);
      if (IsComplete()) {
        WriteConfiguration();
        LeaveTowards(kExitForward, {MetName::kHelp, MetName::kTitle});
      } else {
        MetMsgScreen::Ask(kMissingKey, MetGetText(MetText::kError), kMissingMessage, {MetText::kOk}, this);
      }
      break;
    // Nothing is written on this path, so the stored map keeps its values.
    case MetMenuEventType::Back:
      MetLeaveOptionPanel(*this);
      break;
    case MetMenuEventType::Circle:
      // The base method is called directly because the pad was already checked at the top.
      MetScreenMultiSoundBank::OnSelect(event.pad);
      // The highlight keeps its button until the player next moves or steps a row.
      ShowMap(ControllerMap());
      break;
    default:
      break;
  }
}

void MetConfigControllerScreen::OnDialogDone(const ZuStr& key, int) {
  // The key tells this screen's own message from other dialogs; once it is answered, focus returns
  // here so that editing can go on.
  if (key == kMissingKey) FocusScreen(MetName::kConfigController);
}

// These five overrides apply the same pad test as HandleEvent, so input from other controllers
// does not reach the base class. Pads count from 1 and controllers from 0: pad 3 belongs to
// controller 2.
void MetConfigControllerScreen::OnSelect(int pad) {
  if (FromThisController(pad)) MetScreenMultiSoundBank::OnSelect(pad);
}
void MetConfigControllerScreen::OnBack(int pad) {
  if (FromThisController(pad)) MetScreenMultiSoundBank::OnBack(pad);
}
void MetConfigControllerScreen::OnUpDown(int pad) {
  if (FromThisController(pad)) MetScreenMultiSoundBank::OnUpDown(pad);
}
void MetConfigControllerScreen::OnLeft(int pad) {
  if (FromThisController(pad)) MetScreenMultiSoundBank::OnLeft(pad);
}
void MetConfigControllerScreen::OnRight(int pad) {
  if (FromThisController(pad)) MetScreenMultiSoundBank::OnRight(pad);
}

// The flag tells the shared return helper whether the player backed out or confirmed.
void MetConfigControllerScreen::OnExitDone() { MetReturnFromOptionPanel(*this, exitDirection == kExitBack); }

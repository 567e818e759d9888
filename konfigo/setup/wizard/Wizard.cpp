/*
 * Holds the common ground of the set-up wizard: one shared WizardState, access to the controls of
 * numbered pages, and builders that lay pages out in one style. SpCreateMenus resets the state
 * before it runs the page builders. A forward move goes through SpPageEnter, which commits the
 * page being left, adjusts the page ahead and records its checkboxes; SpPageShown refills the page
 * on view and puts recorded ticks back. Controls are found by their index in the page, so a change
 * to a page's controls must be matched wherever those indexes are used.
 */
#include "konfigo/setup/wizard/Wizard.h"

#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/shell/app/Main.h"

namespace konfigo {
namespace {

constexpr int kBodyX = 100, kBodyY = 120;
constexpr int kHelpX = 40, kHelpY = 60;
constexpr int kButtonX = 320;
constexpr int kFieldX = 300;
/// A choice of the set-up pages: the answer that the cursor is on stands out bright yellow against the others,
/// which step back to a dim teal.
constexpr int kChoiceRed = 56, kChoiceGreen = 96, kChoiceBlue = 104;
constexpr int kChosenRed = 255, kChosenGreen = 216, kChosenBlue = 48;
constexpr int kFieldWidth = 260;
constexpr int kRegistrationSurveyBack = 111;
constexpr int kRegistrationLastPage = 119;
constexpr int kRegistrationFormPage = 121;

/// Pages whose checkboxes are remembered on entry and restored on a back move.
bool RemembersCheckboxes(int page) {
  return page == sp::kAreaPrimary || page == sp::kAreaSecondary || page == 213 || page == 216 || page == 217;
}

// Each state keeps the index of its button in the page's list. An entry that is not a TButton is
// passed over without shifting the ones after it, and buttons past the eighth are not remembered.
void RememberCheckboxes(int page) {
  auto& states = Wizard().remembered[static_cast<size_t>(page)];
  const MenuPage& record = SpPage(page);
  for (size_t i = 0; i < states.size() && i < record.buttons.size(); ++i) {
    if (auto* button = dynamic_cast<TButton*>(record.buttons[i])) states[i] = button->iconState;
  }
}

// Writes only to buttons with an icon, although the remembered row also holds the states of plain
// ones.
void RestoreCheckboxes(int page) {
  const auto& states = Wizard().remembered[static_cast<size_t>(page)];
  const MenuPage& record = SpPage(page);
  for (size_t i = 0; i < states.size() && i < record.buttons.size(); ++i) {
    if (auto* button = dynamic_cast<TButton*>(record.buttons[i]); button && button->hasIcon) {
      button->iconState = states[i];
    }
  }
}

// Nothing stops or starts here: MainUpdateMusic reads the flag when it next runs and acts on the
// stream then.
void SetMusic(bool on) { Shell().musicEnabled = on; }

}  // namespace

WizardState& Wizard() { return host::Device<WizardState>(); }

MenuPage& SpPage(int page) { return MenuPageNumber(page); }

// The index is checked by `at`, the type is not: the control at `index` must really be a TButton.
TButton& SpButton(int page, int index) {
  return static_cast<TButton&>(*SpPage(page).buttons.at(static_cast<size_t>(index)));
}
TEdit& SpEdit(int page, int index) { return *SpPage(page).edits.at(static_cast<size_t>(index)); }
TString& SpText(int page, int index) { return *SpPage(page).strings.at(static_cast<size_t>(index)); }
TPagingListBox& SpList(int page) { return *SpPage(page).listBoxes.at(0); }

void SpFocus(int page, TControl& control) { SpPage(page).rememberedFocus = &control; }
void SpFocusButton(int page, int index) { SpFocus(page, SpButton(page, index)); }

// The wrapper captures the page number and looks the page up on each call. The screen's callback
// is replaced, so a page has one such handler at a time.
void SpOnFrame(int page, std::function<void(MenuPage&)> handler) {
  SpPage(page).screen->callback = [page, handler = std::move(handler)](TComponent&) {
    if (MenuInTransition() || Menu().current != page) return;
    handler(SpPage(page));
  };
}

void SpRefuse() { MenuPlay(kSoundRefused); }

bool SpTicked(int page, int index) { return SpButton(page, index).iconState != 0; }

void SpCheckPasswords(int page, int next) {
  const std::string& user = SpEdit(page, 0).Value();
  const std::string& password = SpEdit(page, 1).Value();
  const std::string& verify = SpEdit(page, 2).Value();
  // Empty fields are turned away before the comparison, because two empty passwords would
  // otherwise count as a match.
  if (user.empty() || password.empty() || verify.empty()) return SpRefuse();
  MenuGoto(password == verify ? next : int{sp::kPasswordError}, true, true);
}

// MenuCreate has to run first, since the calls after it work on the page being built. Both help
// panels take the same position, and the returned pointer is null when the first has no text, so
// callers that keep it must allow for that.
TString* SpMake(const SpPageSpec& spec) {
  MenuCreate(spec.page, spec.title, spec.captions[0], spec.captions[1], spec.captions[2], spec.captions[3]);
  MenuBuildingPage().backPage = spec.back;
  MenuStr(spec.body, kBodyX, kBodyY, Align::Left).substitute = true;
  TString* help = spec.help.empty() ? nullptr : &MenuHelp(0, spec.help, kHelpX, kHelpY, Align::Left);
  if (!spec.help2.empty()) MenuHelp(1, spec.help2, kHelpX, kHelpY, Align::Left);
  return help;
}

TButton& SpAddButton(std::string_view caption, int y, int target, ActionHandler handler) {
  TButton& button = MenuAddButton(caption, kButtonX, y, Align::Centre, target, std::move(handler));
  button.SetRGB(kChoiceRed, kChoiceGreen, kChoiceBlue);
  button.SetHighlight(kChosenRed, kChosenGreen, kChosenBlue);
  return button;
}

TButton& SpAddCheckbox(std::string_view caption, int x, int y, int target, ActionHandler handler) {
  TButton& box = MenuAddButton(caption, x, y, Align::Left, target, std::move(handler));
  box.SetIcon(-30, -16, MenuArt().check, MenuArt().uncheck);
  return box;
}

TButton& SpAddDefault(int target, ActionHandler handler) {
  return MenuAddButton("", 0, 0, Align::Centre, target, std::move(handler));
}

// A width of 0 selects the standard 260.
TEdit& SpAddField(std::string_view label, int y, int width, std::string_view key, int maxLength) {
  TEdit& field = MenuAddEdit(label, kFieldX, y, width ? width : kFieldWidth, key);
  field.maxLength = maxLength;
  return field;
}

TString* SpMakeInfoPage(const SpPageSpec& spec, int next) {
  TString* help = SpMake(spec);
  SpAddDefault(next);
  return help;
}

// Rows are 40 apart: three choices from y 200 land at 200, 240 and 280, in the order of the list.
TString* SpMakeChoicePage(const SpPageSpec& spec, int y, std::initializer_list<SpChoice> choices) {
  constexpr int kChoicePitch = 40;
  TString* help = SpMake(spec);
  for (const SpChoice& choice : choices) {
    SpAddButton(choice.caption, y, choice.target, choice.handler);
    y += kChoicePitch;
  }
  return help;
}

TString* SpMakeFieldPage(const SpPageSpec& spec, int layout, ContinueTarget next) {
  TString* help = SpMake(spec);
  MenuBuildingPage().screen->keyboardLayout = layout;
  MenuBuildingPage().continueTarget = std::move(next);
  return help;
}

// The state is replaced before any page is built, which also sets its help text pointers back to
// null, so none is left over from an earlier set of pages.
void SpCreateMenus() {
  Wizard() = WizardState{};
  NetDataClear(Wizard().tested_data);
  SpBuildConnectionPages();
  SpBuildCardPages();
  SpBuildDialUpPages();
  SpBuildTestPages();
  SpCreateAolMenus();
}

namespace {

// A plain range test from 200 to 217, so a page number added between them is treated as an AOL
// page too.
bool AolPage(int page) { return page >= sp::kAolSetup && page <= sp::kAolDialOneRows; }

}  // namespace

// Expects Menu().current to name the page being left still. The commit comes before the switch
// because cases below overwrite or read the manager's record.
void SpPageEnter(int page) {
  const int left = Menu().current;
  SpCommitPage(left, page);
  NetCnfManager& m = NetManager();
  switch (page) {
    case sp::kSplash:
      MenuSetStatusAnim(2);
      break;
    case sp::kIpAddress:
      // Entering the address page by hand settles the kind of record: it takes the manager's
      // current type, loses its host name and has DHCP switched off.
      m.last_data.connection_type = m.net_type;
      m.last_data.Set(host::netcnf::kHostname, "");
      m.last_data.dhcp = 0;
      break;
    case sp::kUnformatted:
      SpPage(page).backPage = Wizard().SpCardNoFormatPage;
      break;
    case sp::kSaving:
    case sp::kGettingPops:
      SetMusic(false);
      break;
    case sp::kTest:
      SpEnterTest(left);
      break;
    case sp::kComplete:
    case sp::kWelcome:
      MainShowNetworkButtons(true);
      break;
    case sp::kTestFailed:
      // A failed dial-up test leads back to the page held in testBackPage, which starts as page
      // 65; other connection types go back to page 6.
      SpPage(page).backPage = m.last_data.connection_type == kDialUpConnection ? Wizard().testBackPage : sp::kBroadband;
      break;
    case sp::kTollDisclaimer:
    case sp::kPasswordError:
      // These pages can be reached from several places, so back returns to whichever one led here.
      SpPage(page).backPage = left;
      break;
    case sp::kAdvancedDialing:
      // Arrivals from other pages leave the back page as it was, so a side trip does not overwrite
      // the way back to the numbers or area code pages.
      if (left == sp::kPopNumbers || left == sp::kAreaPrimary || left == sp::kAreaSecondary) {
        SpPage(page).backPage = left;
      }
      break;
    case sp::kOwnIsp:
      SpFocusButton(page, 0);
      break;
    case sp::kAccess:
      SpEnterRecordPage(left, page);
      break;
    default:
      if (AolPage(page)) SpAolPageEnter(left, page);
      break;
  }
  // Comes after the switch, so ticks that the AOL entry code changes are part of what is
  // remembered.
  if (RemembersCheckboxes(page) && SpPage(page).Built()) RememberCheckboxes(page);
}

// The order matters: the refill may rewrite controls, then the remembered ticks replace the
// checkbox states, then the AOL code has the last word. After a back move the ticks are those of
// the last forward entry, so later changes to them are dropped.
void SpPageShown() {
  const int page = Menu().current;
  if (!SpPage(page).Built()) return;
  SpRefillPage(page);
  if (RemembersCheckboxes(page)) RestoreCheckboxes(page);
  if (AolPage(page)) SpAolPageShown(page);
  // A field being edited works on the keyboard's copy of its text, which must follow the new text.
  for (TEdit* edit : SpPage(page).edits) {
    if (edit->editing) edit->BeginEdit();
  }
}

void SpPageShownForms() {
  MenuPage& page = MenuCurrentPage();
  // Tests where the page leads back to, not its own number, so it covers every page whose back
  // page is 111.
  if (page.backPage == kRegistrationSurveyBack) SetMusic(false);
  const int current = Menu().current;
  if (current == kRegistrationLastPage && !page.edits.empty()) page.edits[0]->Value() = "  ";
  if (current == kRegistrationFormPage && page.edits.size() >= 4) {
    // The third field gets its separators back with blanks between them, while the others become
    // empty. The size check above keeps all four indexes valid.
    page.edits[0]->Value().clear();
    page.edits[1]->Value().clear();
    page.edits[2]->Value() = "  /  /    ";
    page.edits[3]->Value().clear();
  }
}

// The flag is read at the end of MainFrame, so the current frame is still finished before the main
// loop ends.
void SpExitSetup() {
  host::Print("SpExitSetup\n");
  Shell().exitConfirmed = true;
}

}  // namespace konfigo

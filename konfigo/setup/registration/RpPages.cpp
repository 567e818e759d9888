// The registration pages: splash, card check, adaptor detection, the invitation, the age check, the privacy terms,
// one page per screen of the registration form, and the save. What the user enters becomes the filled form from
// which the registration document is written.

#include "konfigo/setup/registration/RpPages.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/setup/SetupSettings.h"
#include "konfigo/setup/registration/RpCardFiles.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/setup/registration/RpUpload.h"
#include "konfigo/setup/wizard/Wizard.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

constexpr int kBodyX = 100, kBodyY = 130;
constexpr int kHelpX = 40, kHelpY = 60;
constexpr int kFieldWidth = 260;
constexpr int kAnswerFontSize = 24;
// A code is the screen's index times ten plus the answer's index, as AddAnswers sets it on the
// button: 21 is the second answer of the third screen, 81 the second answer of the ninth. A form
// file with its screens or answers in another order needs other codes here.
constexpr int kSkipCodes[] = {21, 81};
/// An entry field's edit stands this far right of and below the place the form gives it.
constexpr int kEntryDx = 30, kEntryDy = 40;
/// The adaptor check shows its page for at least this many frames, however soon the list is in.
constexpr int kDetectMinimumFrames = 60;
enum DetectStep : int { kDetectStart = 0, kDetectListing = 1, kDetectDone = 2 };

/// The customer-service number that the texts name, from the settings.
std::string Phone() {
  const std::string& phone = Settings().supportPhone;
  return phone.empty() ? std::string("customer service") : phone;
}

// Replaces the first %s and returns a text without the mark unchanged. This is no format call, so
// percent signs in the number are not read as marks. The number is fixed when the page is built.
std::string WithPhone(std::string_view text) {
  std::string result(text);
  if (const size_t at = result.find("%s"); at != std::string::npos) result.replace(at, 2, Phone());
  return result;
}

// The texts name kRpNeededKb, "at least 137KB", the larger of the two sizes the card check may ask
// for, since the pages are built before the card is looked at.
std::string WithSpace(std::string_view text) {
  std::string result(text);
  if (const size_t at = result.find("%i"); at != std::string::npos) result.replace(at, 2, std::to_string(kRpNeededKb));
  return result;
}

// The captions go to MenuCreate in this order, empty where the page offers nothing. An empty body
// or help adds no text.
struct PageText {
  int page;
  std::string_view title;
  std::array<std::string_view, 4> captions;
  std::string body;
  std::string help;
  std::string help2 = {};
};

// Starts a page and makes it the one that MenuBuildingPage returns. DefaultAction, MenuStr,
// MenuAddButton and MenuAddEdit name no page and add to the one being built, so they must stand
// between their own Make and the next.
void Make(const PageText& spec, int back = 0) {
  MenuCreate(spec.page, spec.title, spec.captions[0], spec.captions[1], spec.captions[2], spec.captions[3]);
  MenuBuildingPage().backPage = back;
  if (!spec.body.empty()) MenuStr(spec.body, kBodyX, kBodyY, Align::Left).substitute = true;
  if (!spec.help.empty()) MenuHelp(0, spec.help, kHelpX, kHelpY, Align::Left);
  if (!spec.help2.empty()) MenuHelp(1, spec.help2, kHelpX, kHelpY, Align::Left);
}

// Gives a page its continue step as a button without a caption. With the default handler the
// target is the page to open; a handler that finds its own destination gets target 0.
void DefaultAction(int target, ActionHandler handler = MenuGotoTarget) {
  MenuAddButton("", 0, 0, Align::Centre, target, std::move(handler));
}

// The handler is held back during a transition and while another page is current, so it cannot
// make card requests or change the page before its own page is up. The page is looked up by number
// at each call, so no reference to a page is kept.
void OnFrame(int page, void (*handler)(MenuPage&)) {
  MenuPageNumber(page).screen->callback = [page, handler](TComponent&) {
    if (MenuInTransition() || Menu().current != page) return;
    handler(MenuPageNumber(page));
  };
}

// A form of three screens has the pages 121 to 123: 121 + 3 - 1 = 123.
int LastFormPage() { return kRpFirstFormPage + RpGetForm().screenCount - 1; }

size_t LineBreaks(std::string_view text) { return static_cast<size_t>(std::ranges::count(text, '\n')); }

// The usual way leads through splash, card check, detection, invitation, age, legal, the form
// pages, save prompt, saving and thanks. The others are side pages for card problems, a missing
// adaptor, an invalid email, a failed save or a user under 13. Targets are page numbers, so a page
// may name one that is built later.
void BuildFixedPages() {
  Make({kRpSplash,
        "Splash Screen For Registration",
        {"HELP", "MAIN MENU", "", "CONTINUE"},
        "Welcome to the Network Adaptor\nTuvarel.\n\n\n\n\n\n\nPress the [X] button to continue.",
        "Information about the hardware you\nare using may be retrieved while\nusing the Tuvarel.\nNo personally "
        "identifying information\nwill be collected without your\npermission.\n\nPress the [T1] button to exit Help."});
  DefaultAction(kRpCardCheck);

  Make({kRpDetect, "Hardware Detection", {"", "", "", ""}, "Searching for network adaptor,\n\nPlease wait...", ""});
  OnFrame(kRpDetect, RpDetectPage);

  Make({kRpInvite,
        "Registration",
        {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
        WithPhone("A network adaptor was found. Please\nregister it to receive the best\ncustomer support and news of "
                  "future\nproducts.\n\nPress the [X0] button to continue, or\nthe [S] button to register later by\n"
                  "calling %s."),
        WithPhone("You may register later, or get\ntechnical help without giving your\nname, by calling\n%s.\n\n\n\n"
                  "Press the [T1] button to exit Help.")},
       kRpCardCheck);
  DefaultAction(kRpAge);
  MenuBuildingPage().screen->SetAction(Action::Square, [](TControl&) { RpToMainMenu(); });

  Make(
      {kRpLegal,
       "Legal Warning",
       {"HELP", "MAIN MENU", "DISAGREE", "AGREE"},
       "Product registration is subject to the\nprivacy policy provided in the Help\nscreen available by pressing the\n"
       "[L0] button.\n\nPress the [X] button if you agree with\nthe terms in the privacy policy.",
       ""});
  // The privacy terms come from the form file, each text as a help screen under its own index, so
  // their wording and number follow the file and not this code.
  const RpFormData& form = RpGetForm();
  for (size_t i = 0; i < form.pages.size(); ++i) {
    MenuHelp(static_cast<int>(i), RpFixSymbols(form.pages[i]), kHelpX, kHelpY, Align::Left);
  }
  DefaultAction(kRpFirstFormPage);
  MenuBuildingPage().screen->SetAction(Action::Circle, [](TControl&) { RpToMainMenu(); });

  Make({kRpFormatFailed,
        "Could Not Format Memory Card",
        {"", "MAIN MENU", "", "CONTINUE"},
        "Failed to format memory card (DZ2).\n\nThe memory card (DZ2) in MEMORY CARD\nslot 1 was not "
        "formatted.\n\n\n\n\n"
        "Press the [X] button to continue.",
        ""});
  // RpCardReturn picks the page at run time, because both the card check and the save can lead
  // here. The no-card and card-full pages do the same.
  DefaultAction(0, [](TControl&) { RpCardReturn(); });

  Make({kRpInvalidEmail,
        "Invalid Email",
        {"HELP", "MAIN MENU", "", "CONTINUE"},
        "An invalid email address was entered.\n\n\n\n\n\n\n\nPress the [X] button to continue.",
        "There should only be a single @ sign\nin the email address.\n\n\n\n\n\nPress the [T1] button to exit Help."});
  DefaultAction(LastFormPage());

  Make({kRpAborting,
        "Aborting",
        {"", "", "", "CONTINUE"},
        WithPhone("You may stay anonymous, or register\nlater by calling %s.\n\n\n\n\n\nPress the [X] button to "
                  "continue."),
        ""});
  DefaultAction(kRpSplash);

  // The literal is split after \xAE because a hex escape takes in all hex digits that follow:
  // joined to the 2 it would be read as \xAE2, which does not fit a char. The card check's text is
  // split for the same reason.
  Make(
      {kRpNoAdaptor,
       "No Network Adaptor",
       {"HELP", "MAIN MENU", "", "HELP VIDEO"},
       "Unable to find network adaptor.\n\nTo proceed, please turn off your\nDoriZovevud\xAE"
       "2 system and install the\nnetwork adaptor.\n\nIf you need help, press the [X] button\nto view the help video.",
       WithPhone("For help with installing the adaptor,\nview the help video on this disc,\nreview the manual or call\n"
                 "%s.\n\n\n\nPress the [T1] button to exit Help.")});
  DefaultAction(0, [](TControl&) { OnHelpVideo(); });

  Make(
      {kRpSavePrompt,
       "RP Save",
       {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
       "Registration data will now be saved\nto the memory card (DZ2) in MEMORY\nCARD slot 1.\n\n\n\n\n\nPress the [X] "
       "button to continue.",
       "Your information will now be saved.\nPlease keep your memory card (DZ2)\nin a secure location.\n\n\n\n\nPress "
       "the [T1] button to exit Help."},
      LastFormPage());
  DefaultAction(kRpSaving);

  Make(
      {kRpSaveError,
       "RP Save Error",
       {"HELP", "MAIN MENU", "", "CONTINUE"},
       "An error occurred saving to the memory\ncard (DZ2). Try saving again. If you\nreceive this message again, the "
       "data\nmay be corrupted. If data is corrupted,\nyou will need to delete all corrupted\ndata saves on the memory "
       "card (DZ2).\n\n\nPress the [X] button to continue.",
       "The error may have been caused by\nthe memory card (DZ2) having been\npulled out of MEMORY CARD slot 1.\nIf "
       "this problem continues, you may\nhave to delete all corrupted data\nsaves on the memory card (DZ2).",
       "This can be done by exiting the disc,\nand selecting the DZ2 browser.\nA special icon will indicate which\n"
       "files are corrupted.\n\n\n\nPress the [T1] button to exit Help."});
  DefaultAction(kRpSavePrompt);

  Make({kRpThanks,
        "Thank you",
        {"HELP", "MAIN MENU", "", "CONTINUE"},
        "Thank you for entering your registration\ninformation.\nThe registration process will be\ncomplete after the "
        "ISP Setup process.\n\n\n\n\nPress the [X] button to continue.",
        "Your registration is sent to\ncustomer service once the ISP\nsetup is complete.\n\n\n\n\nPress the [T1] "
        "button to exit Help."});
  DefaultAction(sp::kSplash);

  Make({kRpSaving,
        "Saving to Memory Card",
        {"", "", "", ""},
        "Saving to the memory card (DZ2) in\nMEMORY CARD slot 1.",
        ""});
  TString& warning = MenuStr("Do not remove the memory card (DZ2).\n", 100, 190, Align::Left);
  warning.SetRGB(128, 255, 255);
  warning.substitute = true;
  MenuStr("Please wait...", 100, 250, Align::Left).substitute = true;
  // The page has no button, so RpSave alone leaves it: for the thanks page, the error page or a
  // card problem page.
  OnFrame(kRpSaving, RpSave);

  Make({kRpCardCheck,
        "Memory Card Required",
        {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
        WithSpace("A memory card (DZ2) with at least %iKB\nfree is required to save your registration\ninformation and "
                  "network configuration\nfile. Your Network Configuration file will\nbe saved to this memory card "
                  "(DZ2) and\ncan only be used on this DoriZovevud\xAE"
                  "2\nsystem."),
        "Please make sure that a memory card\n(DZ2) is inserted into MEMORY CARD\nslot 1 before pressing the [X0] "
        "button.\n\n\n\n\nPress the [T1] button to exit Help."});
  MenuStr("Press the [X] button to continue.", 100, 314, Align::Left).substitute = true;
  // The button just moves entryState from 0 to 1, and RpCardCheck does the work in later frames. A
  // second press finds another value and changes nothing, so a running request is not started
  // over.
  auto start = [](TControl&) {
    if (MenuPageNumber(kRpCardCheck).entryState == 0) MenuPageNumber(kRpCardCheck).entryState = 1;
  };
  DefaultAction(0, start);
  OnFrame(kRpCardCheck, RpCardCheck);

  Make(
      {kRpNoCard,
       "No Memory Card",
       {"HELP", "MAIN MENU", "", "CONTINUE"},
       "Unable to find a memory card (DZ2) in\nMEMORY CARD slot 1.\n\nPlease insert a memory card (DZ2) and\npress the "
       "[X] button to continue.",
       "No memory card (DZ2) was detected\nin MEMORY CARD slot 1.\nYou will need to insert a memory\ncard (DZ2) into "
       "MEMORY CARD slot 1\nto proceed.\n\n\nPress the [T1] button to exit Help."});
  DefaultAction(0, [](TControl&) { RpCardReturn(); });

  Make({kRpCardFull,
        "Memory Card Full",
        {"HELP", "MAIN MENU", "", "CONTINUE"},
        WithSpace(
            "Unable to find a memory card (DZ2)\nin MEMORY CARD slot 1 with enough\nfree space.\n\nPlease insert a "
            "memory card (DZ2)\nwith at least %iKB free and press\nthe [X] button to continue."),
        WithSpace("The memory card (DZ2) that you have\ninserted is full.\nYou will need to insert a new\nmemory card "
                  "(DZ2) with at least\n%iKB free to proceed.\n\n\nPress the [T1] button to exit Help.")});
  DefaultAction(0, [](TControl&) { RpCardReturn(); });

  // The back page given here is a starting value: RpPageEnter puts noFormatPage in its place on
  // entry, as both the card check and the save lead here.
  Make({kRpUnformatted,
        "Unformatted Memory Card",
        {"HELP", "MAIN MENU", "BACK", "OK"},
        "Your memory card (DZ2) in MEMORY\nCARD slot 1 is unformatted.\n\nSelect FORMAT and press the [X] button\nto "
        "format or insert a different memory\ncard (DZ2) and select DO NOT FORMAT.",
        "Please refer to the Tuvarel\nManual for further assistance.\n\n\n\n\n\nPress the [T1] button to exit Help."},
       kRpSavePrompt);
  MenuAddButton("DO NOT FORMAT", 320, 280, Align::Centre, 0, [](TControl&) { RpDoNotFormat(); });
  MenuAddButton("FORMAT", 320, 310, Align::Centre, kRpFormatting, MenuGotoTarget);

  Make({kRpFormatting,
        "Formatting Memory Card",
        {"", "", "", ""},
        "Formatting the memory card (DZ2).\n\nPlease do not remove the memory card\n(DZ2) from MEMORY CARD slot 1.",
        ""});
  OnFrame(kRpFormatting, RpFormatPage);

  Make({kRpAge, "Age Check", {"", "MAIN MENU", "BACK", ""}, "", ""}, kRpInvite);
  TEdit& age = MenuAddEdit("Please enter your age:", 340, 160, 45, "age");
  age.SetTwoDigitMask();
  MenuBuildingPage().screen->keyboardLayout = 2;
  MenuBuildingPage().continueTarget = [](TControl*) { RpAgeCheck(); };

  Make({kRpUnder13,
        "Under 13",
        {"HELP", "", "", "CONTINUE"},
        WithPhone("Due to age restrictions the network\nadaptor cannot be registered now.\nA parent or guardian may "
                  "register it\nby calling %s.\n\n\n\nPress the [X] button to exit and\ncontinue with the ISP setup."),
        WithPhone("For legal reasons a parent or\nguardian must complete the\nregistration by calling\n%s.\n\n\n\n"
                  "Press the [T1] button to exit Help.")});
  DefaultAction(sp::kSplash);
}

/// The edit field for an entry field of the form, with its key's mask.
bool IsSelect(const RpField& field) {
  return field.type == RpFieldType::MultipleSelect || field.type == RpFieldType::SingleSelect;
}

// The key given to the edit is how RpGetData and RpCopyData find the entry later. Masks go by the
// key and not by the field's type, so a key renamed in the form file loses its mask. A field at
// (100, 120) gets its edit at (130, 160).
void AddEntryField(const RpField& field) {
  TEdit& edit = MenuAddEdit(RpFixSymbols(field.name), field.x + kEntryDx, field.y + kEntryDy, kFieldWidth, field.key);
  edit.maxLength = field.length;
  if (field.key == "city" || field.key == "country") edit.SetLMask();
  if (field.key == "state") edit.SetStateMask();
  if (field.key == "zipcode") edit.SetZipMask();
  if (field.key == "dob") edit.SetDateMask();
  if (field.key == "gender") edit.SetGenderMask();
  if (field.key == "phone") edit.SetPhoneMask();
}

// Each button's target carries screen * 10 + k, which RpSurvey takes apart again. That works
// because kRpMaxValues keeps k at 7 or less, within one decimal digit. The screen is the index
// from 0, not the page number.
void AddAnswers(const RpField& field, int screen) {
  const std::string name = RpFixSymbols(field.name);
  MenuStr(name, field.x, field.y, Align::Left).substitute = true;
  FontSetSize(0, kAnswerFontSize);
  const int height = FontGetHeight(0, kAnswerFontSize);
  // The offset grows with the lines of the question: with one line break and a height of 26, the
  // first answer stands (1 + 2) * 26 = 78 below field.y and the second 104.
  const int top = field.y + height * static_cast<int>(LineBreaks(name) + 2);
  // Square ticks an answer's box (the shell's check box); cross records the answer and goes on. Only the answers of
  // a multiple choice are toggles, whose ticks the filled form takes.
  int k = 0;
  for (const RpValue& value : field.values) {
    if (k >= kRpMaxValues) break;
    TButton& button =
        MenuAddButton(RpFixSymbols(value.text), field.x, top + k * height, Align::Left, screen * 10 + k, RpSurvey);
    button.SetIcon(-20, -17, MenuArt().check, MenuArt().uncheck);
    button.toggle = field.type == RpFieldType::MultipleSelect;
    ++k;
  }
}

}  // namespace

// Builds page 121 + s for screen s and links it to its neighbours. RpSurvey and RpFillForm rely on
// this mapping, and RpFillForm also on the order in which the answer buttons are added.
void RpCreateFormPages() {
  const RpFormData& form = RpGetForm();
  for (int s = 0; s < form.screenCount && s < static_cast<int>(form.screens.size()); ++s) {
    const RpScreen& screen = form.screens[static_cast<size_t>(s)];
    // Also true for a screen without fields, as all_of holds on an empty list. A page with an edit
    // gets no fourth caption.
    const bool selectOnly = std::ranges::all_of(screen.fields, IsSelect);
    const int page = kRpFirstFormPage + s;
    char title[64];
    std::snprintf(title, sizeof title, "Registration Forms (%i/%i)", s + 1, form.screenCount);
    MenuCreate(page, title, "HELP", "MAIN MENU", "BACK", selectOnly ? "OK" : "");
    // The first form page goes back to the legal page, the others to the page before; RpSurvey
    // changes this link where a page is skipped.
    MenuBuildingPage().backPage = s == 0 ? kRpLegal : page - 1;
    bool entries = false;
    for (const RpField& field : screen.fields) {
      if (IsSelect(field)) {
        AddAnswers(field, s);
      } else {
        AddEntryField(field);
        entries = true;
      }
    }
    MenuHelp(0,
             "Please answer these questions as\naccurately as possible to help us\nprovide the most efficient "
             "customer\nservice available.\nPlease use 4 digits when entering the\nyear for the date of birth.\n\n"
             "Press the [T] button to exit Help.",
             kHelpX, kHelpY, Align::Left);
    MenuBuildingPage().screen->keyboardLayout = entries ? 1 : 0;
    // The last page has to pass the email check before the save prompt; the others lead straight
    // to the next page.
    if (page == LastFormPage()) {
      MenuBuildingPage().continueTarget = [](TControl*) { RpCheckEmail(); };
    } else {
      MenuBuildingPage().continueTarget = page + 1;
    }
  }
}

RpPagesState& RpPages() { return host::Device<RpPagesState>(); }

// Replaces each mark wherever it occurs, with case respected: "R(a)D" becomes "R&D", while "(C)"
// stays. The symbols are single bytes and not UTF-8, and the search goes on behind the one just
// inserted.
std::string RpFixSymbols(std::string_view text) {
  std::string result(text);
  const std::pair<std::string_view, std::string_view> marks[] = {
      {"(a)", "&"}, {"(c)", "\xA9"}, {"(r)", "\xAE"}, {"(tm)", "\x99"}};
  for (const auto& [mark, symbol] : marks) {
    for (size_t at = result.find(mark); at != std::string::npos; at = result.find(mark, at + symbol.size())) {
      result.replace(at, mark.size(), symbol);
    }
  }
  return result;
}

void RpLoad() {}

// The keys of the user-data fields are the form's own; nothing needs setting once data is saved.
void SpSetUserDataKeys() {}

// The reset comes first, as it would also empty iconSys. The form is read before the pages are
// built, so a form that cannot be read stops the program here.
void RpCreatePages() {
  RpPages() = RpPagesState{};
  RpGetForm();
  RpPages().iconSys = RpMakeIconSys();
  BuildFixedPages();
  RpCreateFormPages();
}

// The argument is the page being entered, while Menu().current is still the one being left. Music
// goes on again for leaving the save page before it goes off for entering it, so a change from the
// save page to itself leaves it off.
void RpPageEnter(int page) {
  const int current = Menu().current;
  if (current == kRpSaving) Shell().musicEnabled = true;
  if (page == kRpThanks) MenuPageNumber(kPageMainMenu).buttons.at(0)->target = 1;
  if (page == kRpSaving) Shell().musicEnabled = false;
  if (page == kRpUnformatted) MenuPageNumber(kRpUnformatted).backPage = RpPages().noFormatPage;
  if (page == kPageRegistrationSplash && current != kRpCardCheck) MenuSetStatusAnim(1);
}

void RpToMainMenu() { MenuGoto(sp::kSplash, true, true); }
// The step that met the card problem has set cardReturnPage: the card check to itself, the save to
// kRpSaving. Continue therefore leads back to the step that failed.
void RpCardReturn() { MenuGoto(RpPages().cardReturnPage, true, true); }
void RpDoNotFormat() { MenuGoto(RpPages().noFormatPage, true, true); }

// A target of 34 means screen 3, answer 4. The stored index is what RpFillForm looks up for a
// single choice; for a multiple choice it is stored too, but there the ticks count.
void RpSurvey(TControl& button) {
  RpPagesState& state = RpPages();
  const int code = button.target;
  const int screen = code / 10, answer = code % 10;
  if (screen >= 0 && screen < kRpMaxScreens) state.RpSurveyAnswers[static_cast<size_t>(screen)] = answer;
  host::Printf("RpSurvey(): question %i = %i\n", screen - 1, answer);
  const int current = Menu().current;
  const bool skip = std::ranges::find(kSkipCodes, code) != std::end(kSkipCodes);
  // Code 21 is given on page 123 and leads to 125, another answer there to 124. A number past the
  // last form page becomes the save prompt, so a skip near the end cannot open a page outside the
  // form.
  int next = current + (skip ? 2 : 1);
  if (next > LastFormPage()) next = kRpSavePrompt;
  // The back link is set at each answer and not just at a skip. After 21 on page 123, page 125
  // goes back to 123; if the user returns and answers otherwise, it must go back to 124 again.
  if (next != kRpSavePrompt && current + 2 <= LastFormPage()) {
    MenuPageNumber(current + 2).backPage = skip ? current : current + 1;
  }
  host::Printf("menu_next = %d\n", next);
  MenuGoto(next, true, true);
}

// Two or more @ signs are refused; none or one passes, so the field may stay empty. The form needs
// a field with the key email, as RpGetData stops the program without it.
void RpCheckEmail() {
  const std::string& email = RpGetData("email");
  MenuGoto(std::ranges::count(email, '@') < 2 ? kRpSavePrompt : kRpInvalidEmail, true, true);
}

// A blank may stand for either digit, so " 9" and "9 " both give 9. A letter, "00", two blanks or
// fewer than two characters play the refusal sound and keep the page. An age of 12 leads to the
// under-13 page, 13 to the legal page.
void RpAgeCheck() {
  const std::string& age = MenuPageNumber(kRpAge).edits.at(0)->Value();
  const auto digitOrBlank = [](char c) { return c == ' ' || (c >= '0' && c <= '9'); };
  if (age.size() < 2 || !digitOrBlank(age[0]) || !digitOrBlank(age[1]) || age == "00" || age == "  ") {
    MenuPlay(kSoundRefused);
    return;
  }
  int years = 0;
  for (char c : age.substr(0, 2)) {
    if (c != ' ') years = years * 10 + (c - '0');
  }
  MenuGoto(years < 13 ? kRpUnder13 : kRpLegal, true, true);
}

// An idle hw_state is read as the list being in, so it is looked at after NetHardwareListStart has
// been called and not before. entryState2 counts the page's frames and must pass 60 as well. A
// USB-only device also goes on to the invitation; an unknown kind does not.
void RpDetectPage(MenuPage& page) {
  NetCnfManager& m = NetManager();
  ++page.entryState2;
  if (page.entryState == kDetectStart) {
    NetHardwareListStart();
    page.entryState = kDetectListing;
    return;
  }
  if (page.entryState != kDetectListing || m.hw_state != HardwareListStep::kIdle ||
      page.entryState2 <= kDetectMinimumFrames) {
    return;
  }
  page.entryState = kDetectDone;
  if (m.hw_kind == HardwareKind::kUnknown) {
    MenuGoto(kRpNoAdaptor, true, true);
    return;
  }
  // These two log lines end without a line break.
  if (m.hw_kind == HardwareKind::kUsbOnly) host::Print("USB Device only");
  if (m.hw_kind == HardwareKind::kAdaptor) host::Print("Network Adaptor");
  MenuGoto(kRpInvite, true, true);
}

// The first edit with the key wins, so keys must differ across the form. The result refers to the
// edit's own text: it follows later input and must not be kept past a rebuild of the pages.
const std::string& RpGetData(std::string_view key) {
  const RpFormData& form = RpGetForm();
  for (int s = 0; s < form.screenCount; ++s) {
    for (TEdit* edit : MenuPageNumber(kRpFirstFormPage + s).edits) {
      if (edit->key == key) return edit->Value();
    }
  }
  ShellHalt("RpGetData() error: key not found!\n\n");
}

// For callers that can do without the field, as a missing key does not halt. One byte is kept for
// the terminator: a buffer of 5 gets "1234" from "12345". An empty buffer is refused first,
// because size() - 1 would wrap around.
bool RpCopyData(std::string_view key, std::span<char> buffer) {
  if (buffer.empty()) return false;
  const RpFormData& form = RpGetForm();
  for (int s = 0; s < form.screenCount; ++s) {
    for (TEdit* edit : MenuPageNumber(kRpFirstFormPage + s).edits) {
      if (edit->key != key) continue;
      const std::string& text = edit->Value();
      const size_t length = std::min(text.size(), buffer.size() - 1);
      std::copy_n(text.begin(), length, buffer.begin());
      buffer[length] = 0;
      return true;
    }
  }
  return false;
}

// Leaves the template as it is and needs the form pages to be built. Version, keys and chosen
// answers are cut to the lengths in RpForm.h; names and positions stay at their defaults.
RpFormData RpFillForm(const RpFormData& form) {
  const RpPagesState& state = RpPages();
  RpFormData data;
  data.version = form.version.substr(0, kRpVersionLength);
  data.screenCount = form.screenCount;
  for (size_t s = 0; s < form.screens.size(); ++s) {
    const RpScreen& screen = form.screens[s];
    RpScreen filled;
    filled.fieldCount = screen.fieldCount;
    const MenuPage& page = MenuPageNumber(kRpFirstFormPage + static_cast<int>(s));
    for (const RpField& field : screen.fields) {
      RpField out;
      out.key = field.key.substr(0, kRpKeySize);
      out.type = field.type;
      out.length = field.length;
      out.required = field.required;
      switch (field.type) {
        case RpFieldType::MultipleSelect:
          // Button k of the page is taken as answer k of this field, so a multiple choice must be
          // the first field with buttons on its screen. The loop ends with the shorter of the two
          // lists.
          for (size_t k = 0; k < page.buttons.size() && k < field.values.size(); ++k) {
            const auto* button = dynamic_cast<const TButton*>(page.buttons[k]);
            if (button && button->toggle && button->iconState) {
              out.values.push_back({0, field.values[k].text.substr(0, kRpValueSize)});
            }
          }
          break;
        case RpFieldType::SingleSelect: {
          // A screen that was not answered still has the initial 0 and counts as its first answer.
          // The max keeps a negative number from becoming a huge index, and an index past the list
          // adds no value.
          const auto answer = static_cast<size_t>(std::max(state.RpSurveyAnswers[s % kRpMaxScreens], 0));
          if (answer < field.values.size())
            out.values.push_back({0, field.values[answer].text.substr(0, kRpValueSize)});
          break;
        }
        case RpFieldType::TextField:
        case RpFieldType::Numerical:
        case RpFieldType::Phone:
        case RpFieldType::Dob:
        case RpFieldType::Gender:
        case RpFieldType::State:
          // The lookup uses the template's full key, since out.key may have been cut to 20
          // characters and would then not match the edit.
          out.values.push_back({0, RpGetData(field.key)});
          break;
        default:
          host::Printf("Error Unknown Type filling out form: %i\n", static_cast<int>(field.type));
          break;
      }
      out.valueCount = static_cast<int>(out.values.size());
      filled.fields.push_back(std::move(out));
    }
    data.screens.push_back(std::move(filled));
  }
  // The console id and the client version come from the running system; the other three entries
  // are the same in each document.
  data.bounty = RpBounty{System().consoleId, "00:00:00:00:00:00", "00000", "0", Shell().version};
  return data;
}

// The text is cleared first because RpWriteDocument appends, so it stays empty on failure. RpSave
// calls this at its start, and the pieces written in later frames come from this text, not from
// the edits.
bool RpBuildDocument() {
  RpPages().RpData = RpFillForm(RpGetForm());
  RpDocument().text.clear();
  return RpWriteDocument(RpDocument().text, RpPages().RpData, true);
}

}  // namespace konfigo

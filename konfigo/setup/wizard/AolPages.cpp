// The pages of the AOL set-up, 200 to 217: their texts, fields, choices, lists and pictures.

#include "konfigo/setup/wizard/Wizard.h"

namespace konfigo {
namespace {

/// Where the city of a list line begins.
constexpr int kListTab = 330;

}  // namespace

// ---- The pages

void SpCreateAolMenus() {
  // The pages are built in one run. SpMake and its variants open a page, and later calls that name
  // no page, such as MenuStr, SpAddField and MenuAddListBox, add to the page opened last. Moving
  // one of them below the next SpMake would put its text or control on another page.
  const MenuArtTextures& art = MenuArt();
  // The end of the help texts, with five line breaks ahead of it. A string_view cannot simply be
  // joined to a std::string with +, hence the std::string(kHelpEnd) in each use.
  constexpr std::string_view kHelpEnd = "\n\n\n\n\nPress the [T1] button to exit Help.";

  SpMakeInfoPage(
      {sp::kAolSetup,
       "AOL Connection Setup",
       {"HELP", "MAIN MENU", "BACK", "NEXT"},
       sp::kOwnIsp,
       "This setup connects your console to\nAOL by dial-up.\n\nHave your AOL screen name and\npassword ready. "
       "Press the [X] button\nto continue.",
       std::string("You need an AOL account. The setup\nfinds the AOL access numbers near\nyou.") +
           std::string(kHelpEnd)},
      sp::kAolAbout);

  // The title is split after \xAE because a hex escape takes in all hex digits that follow: in one
  // literal, the 2 would become part of the escape.
  SpMakeInfoPage(
      {sp::kAolAbout,
       "AOL for DoriZovevud\xAE"
       "2",
       {"HELP", "MAIN MENU", "BACK", "NEXT"},
       sp::kAolSetup,
       "The modem makes a short toll-free\ncall to fetch the AOL access numbers\nof your area code. You then "
       "choose\nthe numbers to use.\n\nPress the [X] button to continue.",
       std::string("The toll-free call takes about a\nminute.") + std::string(kHelpEnd)},
      sp::kAolAccount);

  // NEXT runs SpAolCheckPassword instead of opening a fixed page, so the entries can be checked
  // before the set-up goes on. The area code page below gives a page number in the same place.
  SpMakeFieldPage({sp::kAolAccount,
                   "Set Up Your Account",
                   {"HELP", "MAIN MENU", "BACK", "NEXT"},
                   sp::kAolAbout,
                   "Enter your AOL screen name and\npassword.",
                   std::string("Type the password twice, exactly as\nyou use it with AOL.") + std::string(kHelpEnd)},
                  1, SpAolCheckPassword);
  SpAddField("AOL Screen Name:", 176, 0, "screenname", kAolFieldLength);
  SpAddField("Password:", 204, 0, "aolpassword", kAolFieldLength).value.password = true;
  SpAddField("Verify Password:", 232, 0, "aolverify", kAolFieldLength).value.password = true;

  SpMakeFieldPage({sp::kAolAreaCode,
                   "Search for AOL Access Numbers",
                   {"HELP", "MAIN MENU", "BACK", "NEXT"},
                   sp::kAolAccount,
                   "Enter the area code of the telephone\nline that the modem is connected to.",
                   std::string("The access numbers are looked up\nfor this area code.") + std::string(kHelpEnd)},
                  2, sp::kAolGetNumbers);
  SpAddField("Area Code:", 200, 0, "areacode").SetAreaCodeMask();

  // A choice is either a page number or 0 with a handler. YES opens the dialing options directly,
  // while NO runs SpAolNoDialOptions.
  SpMakeChoicePage(
      {sp::kAolGetNumbers,
       "Get AOL Access Phone Numbers Online",
       {"HELP", "MAIN MENU", "BACK", "NEXT"},
       sp::kAolAreaCode,
       "Do you need to dial a number for an\noutside line, turn off call waiting,\nor change how the modem "
       "dials,\nbefore the toll-free call?",
       std::string("Offices and hotels often need a 9\nfor an outside line.") + std::string(kHelpEnd)},
      260, {{"NO", 0, SpAolNoDialOptions}, {"YES", sp::kAolDialOptions}});

  // Both countries run the same handler. The number before it is not a page but the button's
  // target, 0 or 1, by which the handler can tell them apart.
  SpMakeChoicePage({sp::kAolCountry,
                    "Connect to AOL",
                    {"HELP", "MAIN MENU", "BACK", "SELECT"},
                    sp::kAolGetNumbers,
                    "Where is the telephone line that the\nmodem is connected to?",
                    std::string("The toll-free number of that country\nis dialled.") + std::string(kHelpEnd)},
                   250, {{"United States", 0, SpAolPickCountry}, {"Canada", 1, SpAolPickCountry}});

  // CANCEL stands in the place of BACK, so it leads to the back page given here, the country
  // choice.
  SpMake({sp::kAolConnect, "Connection Sequence", {"", "", "CANCEL", ""}, sp::kAolCountry, "", ""});
  MenuStr("", 320, 330, Align::Centre);
  MenuAddGraphic(art.dialFrame, 192, 110, 128, 128, 128, 255);
  // The pictures stand 72 apart, at x 216, 288, 360 and so on. Their textures are taken at the odd
  // offsets 1, 3, 5 from dialFrame, so this loop depends on the order of the dial textures.
  for (int icon = 0; icon < kAolStepIcons; ++icon) {
    MenuAddGraphic(art.dialFrame + 1 + 2 * icon, 216 + 72 * icon, 250, 128, 128, 128, 255);
  }
  SpOnFrame(sp::kAolConnect, SpHandlerAolConnect);

  SpMake({sp::kAolLookup,
          "Getting AOL Access Phone Numbers...",
          {"", "", "", ""},
          0,
          "Getting the AOL access numbers of\nyour area code.\n\nPlease wait...",
          ""});
  TGraphic& animation = MenuAddGraphic(art.dialAnimation, 256, 260, 128, 128, 128, 255);
  animation.SetSize(128, 32);
  animation.stretch = true;
  SpOnFrame(sp::kAolLookup, SpHandlerAolNumbers);

  // The two number pages share their layout and differ in texts, back page and handlers. BACK
  // leads from the secondary page to the primary one, and from there to the country choice.
  for (const int page : {sp::kAolPrimary, sp::kAolSecondary}) {
    const bool primary = page == sp::kAolPrimary;
    SpMake({page,
            primary ? "Select Primary AOL Access Number" : "Select Secondary AOL Access Number",
            {"HELP", "MAIN MENU", "BACK", "SELECT"},
            primary ? sp::kAolCountry : sp::kAolPrimary,
            primary ? "Choose the number that the modem\ndials first."
                    : "Choose the number that the modem\ndials "
                      "when the first one is busy.",
            std::string("Choose a local number: calls to\nother numbers may be charged.") + std::string(kHelpEnd)});
    MenuStr("", 100, 172, Align::Left);
    MenuStr("[D] MORE NUMBERS", 100, 345, Align::Left).substitute = true;
    MenuStr("[S] DETAILS", 540, 345, Align::Right).substitute = true;
    // Picking a line runs the handler of its own page, which keeps the primary and the secondary
    // choice apart. Square, announced by the text "[S] DETAILS", opens the details instead of
    // picking.
    TPagingListBox& list = MenuAddListBox(100, 180, 440, 145, 0, primary ? SpAolPickPrimary : SpAolPickSecondary);
    list.tab = kListTab;
    list.SetAction(Action::Square, SpAolShowDetails);
    SpOnFrame(page, primary ? SpShowPrimaryRange : SpShowSecondaryRange);
  }

  // Both number lists lead here with Square, so CLOSE runs SpAolCloseDetails and not a jump to a
  // fixed page.
  SpMake({sp::kAolDetails,
          "AOL Access Number Details",
          {"HELP", "MAIN MENU", "", "CLOSE"},
          sp::kAolPrimary,
          "[S] About telephone charges",
          std::string("Press the [X] button to return to\nthe list of numbers.") + std::string(kHelpEnd)});
  SpText(sp::kAolDetails, 0).substitute = true;
  // All labels are added before the values, which fixes the text indices: 0 is the body, 1 to 8
  // are the labels, 9 to 16 the values, so the value of label i is text 9 + i. One more label
  // would shift all the values. The rows run from y 135 to 135 + 26 * 7 = 317, and the body is
  // moved below them.
  constexpr std::string_view kLabels[] = {
      "Name:", "Area Code:", "Number:", "City:", "State:", "Country:", "Maximum Speed:", "Network:"};
  for (size_t i = 0; i < std::size(kLabels); ++i)
    MenuStr(kLabels[i], 300, 135 + 26 * static_cast<int>(i), Align::Right);
  for (size_t i = 0; i < std::size(kLabels); ++i) MenuStr("", 320, 135 + 26 * static_cast<int>(i), Align::Left);
  SpText(sp::kAolDetails, 0).SetPos(100, 345);
  SpAddDefault(0, SpAolCloseDetails).SetAction(Action::Square, SpAolInfoPage);

  SpMake({sp::kAolCharges,
          "Important Access Number Information",
          {"HELP", "MAIN MENU", "", "OK"},
          sp::kAolDetails,
          "",
          std::string("Page through the text with the\ndirectional buttons; the [X] button\nreturns to the details.") +
              std::string(kHelpEnd)});
  MenuStr("", 540, 330, Align::Right);
  TPagingListBox& charges = MenuAddListBox(100, 143, 440, 170, 0, SpAolShowDetails);
  charges.mode = TPagingListBox::Mode::DisplayOnly;
  // One item is one line of the box, so the text is broken by hand; the empty string leaves a
  // blank line. The box is DisplayOnly and serves to page through the text.
  constexpr std::string_view kCharges[] = {
      "A call to an access number is a",   "telephone call like any other.",    "",
      "Your telephone company may charge", "for it, even for a number in your", "own area code.",
      "Numbers in another area code are",  "often toll calls, charged by the",  "minute.",
      "Ask your telephone company which",  "numbers are local calls for you,",  "before you choose."};
  for (std::string_view line : kCharges) charges.AddItem(line);
  SpOnFrame(sp::kAolCharges, SpShowInfoScreen);

  SpMake({sp::kAolNumbers,
          "Access Numbers You've Selected",
          {"HELP", "MAIN MENU", "BACK", "SELECT"},
          sp::kAolSecondary,
          "The modem dials:",
          std::string("Choose YES to change how the modem\ndials these numbers.") + std::string(kHelpEnd)});
  MenuStr("Do you want to change the dialing options?", 100, 270, Align::Left);
  // Four empty lines in two pairs: y is 150 and 175, then 210 and 235, as the extra 10 from the
  // third line on sets the pairs apart.
  for (int i = 0; i < 4; ++i) MenuStr("", 120, 150 + 25 * i + (i >= 2 ? 10 : 0), Align::Left);
  SpAddButton("NO", 300, sp::kTest);
  SpAddButton("YES", 335, sp::kAolDialOptions);

  SpMake({sp::kAolDialOptions,
          "Dialing Options",
          {"HELP", "MAIN MENU", "BACK", "NEXT"},
          sp::kAolGetNumbers,
          "Tick what applies with the [S] button,\nthen press the [X] button.",
          std::string("Voicemail changes the dial tone; the\nmodem then waits for it.") + std::string(kHelpEnd)});
  // The order counts: the boxes share one handler and the target 0, so a box is known by its place
  // in this array. Moving a line changes what its tick means.
  constexpr std::string_view kOptions[] = {"I need to dial numbers to reach an outside line.",
                                           "I need to turn off call waiting.",
                                           "I do not have touch tone service.",
                                           "I have voicemail on this phone line.",
                                           "I need to dial the area code.",
                                           "I need to dial \"1\" before the phone number."};
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    TButton& box = SpAddCheckbox(kOptions[i], 130, 170 + 29 * static_cast<int>(i), 0, SpAolDialOptionsNext);
    box.fontSize = 20;
  }

  SpMakeFieldPage({sp::kAolOutsideLine,
                   "Dialing Options: Reaching an Outside Line",
                   {"HELP", "MAIN MENU", "BACK", "NEXT"},
                   sp::kAolDialOptions,
                   "Enter what the modem dials for an\noutside line. A comma makes it pause.",
                   std::string("Most offices use 9, for an outside\nline.") + std::string(kHelpEnd)},
                  2, SpAolOutsideLineNext);
  SpAddField("Outside Line:", 200, 0, "outsideline", kAolDialTextLength).SetNMask();

  SpMakeFieldPage({sp::kAolCallWaiting,
                   "Dialing Options: Turning Off Call Waiting",
                   {"HELP", "MAIN MENU", "BACK", "NEXT"},
                   sp::kAolDialOptions,
                   "Enter what the modem dials to turn\noff call waiting.",
                   std::string("Call waiting is usually turned off\nwith *70, or, without touch tone,\nwith 1170,.") +
                       std::string(kHelpEnd)},
                  2, SpAolCallWaitingNext);
  SpAddField("Call Waiting:", 200, 0, "callwaiting", kAolDialTextLength).SetNMask();

  SpMake({sp::kAolAreaCodeRows,
          "Dialing Options: Area Code",
          {"HELP", "MAIN MENU", "BACK", "NEXT"},
          sp::kAolCallWaiting,
          "Tick each number whose area code\nthe modem dials, then press the [X]\nbutton.",
          std::string("Many telephone lines need the area\ncode even for a local number.") + std::string(kHelpEnd)});
  // One box for each of the two numbers, at y 200 and 285. The labels are empty because the
  // numbers are not chosen yet when the pages are built. The "1" page below repeats these rows
  // with handlers of its own.
  for (int row = 0; row < 2; ++row) SpAddCheckbox("", 150, 200 + 85 * row, 0, SpAolAreaCodeNext);
  SpOnFrame(sp::kAolAreaCodeRows, SpShowAreaCodeOptions);

  SpMake({sp::kAolDialOneRows,
          "Dialing Options: Dial \"1\"",
          {"HELP", "MAIN MENU", "BACK", "NEXT"},
          sp::kAolAreaCodeRows,
          "Tick each number before which the\nmodem dials \"1\", then press the [X]\nbutton.",
          std::string("Numbers outside your area are often\ndialled with \"1\" first.") + std::string(kHelpEnd)});
  for (int row = 0; row < 2; ++row) SpAddCheckbox("", 150, 200 + 85 * row, 0, SpAolDialOneNext);
  SpOnFrame(sp::kAolDialOneRows, SpShowDialOneOptions);

  // Comes last, when all the AOL pages and their fields have been made.
  SpClearAol();
}

}  // namespace konfigo

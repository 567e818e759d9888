// The dial-up pages outside the AOL set-up: sign-up information for users without an ISP, the choice of the user's
// own ISP, the ISP's local access numbers looked up in the data archive by the caller's area code and exchange, the
// numbers typed by hand, how a listed number is dialled, and the dialling prefix.

#include <cstdio>
#include <vector>

#include "host/base/ByteReader.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/wizard/Wizard.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"

namespace konfigo {
namespace {

constexpr int kMaxPops = 3000;
constexpr size_t kPopNumberSize = 11;
constexpr size_t kRawLineLength = 14;
constexpr int kOtherIspTarget = 100;
constexpr int kAolIndex = 0;
constexpr int kLocal = 0, kToll = 1;
constexpr int kLogoWidth = 120, kLogoHeight = 60;
/// The sign-up page's first sign-up picture; the second follows it.
constexpr int kSignupPictureGraphic = 3;
constexpr int kHalfWidth = kScreenWidth / 2;
/// The last line of the secondary list: no secondary number.
constexpr std::string_view kNoSecondary = "None";

struct Isp {
  std::string_view name;
  std::string_view code;
  /// Position among the logos and sign-up pictures that the shell loads.
  int logo;
};
constexpr Isp kIsps[] = {
    {"AOL", "AOL", 3}, {"AT&T", "ATT", 4}, {"EarthLink", "EART", 1}, {"Prodigy", "PROD", 0}, {"Sympatico", "SYMP", 2}};
constexpr int kManualLogo = 5;
/// The own-ISP page shows the listed ISPs and OTHER, in rows of three.
constexpr int kListedIsps = static_cast<int>(std::size(kIsps));
constexpr int kIspChoices = kListedIsps + 1, kIspColumns = 3;

struct PopEntry {
  int index;
  int kind;
};

struct Pops {
  std::vector<std::string> numbers;
  std::vector<PopEntry> area;
};

Pops& PopTables() { return host::Device<Pops>(); }

/// The digits at characters 1-3, 6-8 and 10-13 of a list line.
std::string LineDigits(std::string_view raw) {
  if (raw.size() < kRawLineLength) return {};
  return std::string(raw.substr(1, 3)) + std::string(raw.substr(6, 3)) + std::string(raw.substr(10, 4));
}

std::string ShownNumber(std::string_view raw, bool areaCode, bool dialOne) {
  std::string shown = dialOne ? "1 " : "";
  shown += areaCode ? std::string(raw.substr(0, kRawLineLength)) : std::string(raw.substr(6, 8));
  return shown;
}

/// A logo over its frame, on the page being built.
void AddLogo(int logo, int x, int y) {
  const MenuArtTextures& art = MenuArt();
  TGraphic& frame = MenuAddGraphic(art.logoBackground, x - 4, y - 4, 128, 128, 128, 255);
  frame.SetSize(kLogoWidth + 8, kLogoHeight + 8);
  frame.stretch = true;
  TGraphic& picture = MenuAddGraphic(art.ispLogos + logo, x, y, 128, 128, 128, 255);
  picture.SetSize(kLogoWidth, kLogoHeight);
  picture.stretch = true;
}

enum AreaPageButton { kAreaCodeBox = 0, kDialOneBox = 1 };

bool SpLoadPopList(std::string_view code) {
  Pops& pops = PopTables();
  pops.numbers.clear();
  const std::string name = "big0:pops/" + std::string(code) + "list.bin";
  host::Printf("filename = %s\n", name.c_str());
  size_t size = 0;
  const auto file = FileMalloc(name, &size);
  if (!file || size == 0) return false;
  host::ByteReader reader(file->Span().first(size));
  while (reader.Remaining() > 0) {
    if (static_cast<int>(pops.numbers.size()) >= kMaxPops) {
      host::Printf("WARNING!!!! MORE POPS THEN CAN BE LOADED!!!! %d", kMaxPops);
      break;
    }
    const std::string_view number = reader.FixedText(kPopNumberSize);
    reader.TerminatedText();  // city
    reader.TerminatedText();  // state
    reader.TerminatedText();
    if (!reader.Ok()) break;
    pops.numbers.push_back(std::string(number));
  }
  host::Printf("pops loaded %d\n", static_cast<int>(pops.numbers.size()));
  return !pops.numbers.empty();
}

bool SpLoadPopsByArea(std::string_view code, std::string_view area, int exchange) {
  Pops& pops = PopTables();
  pops.area.clear();
  size_t size = 0;
  const auto file = FileMalloc("big0:pops/" + std::string(code) + std::string(area) + ".bin", &size);
  if (!file || size == 0) return false;
  host::ByteReader reader(file->Span().first(size));
  while (reader.Remaining() >= 4) {
    const int groupExchange = reader.I16();
    const int count = reader.I16();
    if (count < 0 || reader.Remaining() < static_cast<size_t>(count) * 3) return false;
    if (groupExchange != exchange) {
      reader.Skip(static_cast<size_t>(count) * 3);
      continue;
    }
    for (int i = 0; i < count && static_cast<int>(pops.area.size()) < kMaxPops; ++i) {
      const int index = reader.I16();
      const int kind = reader.U8();
      // An index without a POP number makes the file unusable.
      if (index < 0 || index >= static_cast<int>(pops.numbers.size())) return false;
      pops.area.push_back({index, kind});
    }
    return true;
  }
  return false;
}

void FillPopLists() {
  const Pops& pops = PopTables();
  TPagingListBox& primary = SpList(sp::kPrimaryPop);
  TPagingListBox& secondary = SpList(sp::kSecondaryPop);
  primary.Clear();
  secondary.Clear();
  for (int kind : {kLocal, kToll}) {
    for (const PopEntry& entry : pops.area) {
      if (entry.kind != kind) continue;
      const std::string& n = pops.numbers[static_cast<size_t>(entry.index)];
      if (n.size() < 10) continue;
      char line[64];
      std::snprintf(line, sizeof line, "(%s) %s-%s\t%s", n.substr(0, 3).c_str(), n.substr(3, 3).c_str(),
                    n.substr(6, 4).c_str(), kind == kLocal ? "Local" : "Toll");
      primary.AddItem(line);
      secondary.AddItem(line);
    }
  }
  secondary.AddItem(std::string(kNoSecondary));
}

}  // namespace

std::string SpDialString(std::string_view digits, bool areaCode, bool dialOne) {
  if (digits.empty()) return {};
  std::string number = dialOne ? "1" : "";
  number += areaCode || digits.size() < 7 ? std::string(digits) : std::string(digits.substr(digits.size() - 7));
  return number;
}

bool SpPhoneComplete(std::string_view text) {
  if (text.size() < 13) return false;
  for (size_t i = 0; i < 13; ++i) {
    if (i == 0 || i == 4 || i == 8) continue;
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

void SpPickSignupIsp(TControl& button) {
  const int index = std::clamp(button.target, 0, 4);
  MenuPage& page = SpPage(sp::kSignupInfo);
  const int pitch = MenuArt().ispPitches + 2 * kIsps[index].logo;
  // The first picture stands in the left half of the screen and the second in the right half, each centred there.
  for (int half = 0; half < 2 && kSignupPictureGraphic + half < static_cast<int>(page.graphics.size()); ++half) {
    TGraphic& graphic = *page.graphics[static_cast<size_t>(kSignupPictureGraphic + half)];
    graphic.texture = pitch + half;
    const Texture& picture = TexGet(graphic.texture);
    graphic.SetPos(half * kHalfWidth + (kHalfWidth - picture.width) / 2, (kScreenHeight - picture.height) / 2);
  }
  MenuGoto(sp::kSignupInfo, true, true);
}

void SpPickOwnIsp(TControl& button) {
  WizardState& w = Wizard();
  const int target = button.target;
  if (target == kAolIndex) {
    w.SpIspIndex = kAolIndex;
    MenuGoto(sp::kAolSetup, true, true);
  } else if (target == kOtherIspTarget) {
    SpPage(sp::kPopNumbers).backPage = sp::kOwnIsp;
    SpPage(sp::kAdvancedDialing).backPage = sp::kPopNumbers;
    MenuGoto(sp::kPopNumbers, true, true);
  } else {
    SpPage(sp::kPopNumbers).backPage = sp::kCallerNumber;
    SpPage(sp::kAreaPrimary).backPage = sp::kSecondaryPop;
    SpPage(sp::kAdvancedDialing).backPage = sp::kAreaSecondary;
    w.SpIspIndex = target;
    MenuGoto(sp::kKnowPops, true, true);
  }
}

void SpKnowPops(TControl& button) {
  const bool yes = button.target != 0;
  SpPage(sp::kPopNumbers).backPage = yes ? sp::kKnowPops : sp::kCallerNumber;
  MenuGoto(yes ? sp::kPopNumbers : sp::kCallerNumber, true, true);
}

void SpCheckPhone(TControl*) {
  const std::string& text = SpEdit(sp::kCallerNumber, 0).Value();
  if (!SpPhoneComplete(text)) return;
  Wizard().callerArea = text.substr(1, 3);
  Wizard().callerExchange = text.substr(5, 3);
  MenuGoto(sp::kGettingPops, true, true);
}

void SpHandlerGetPops(MenuPage& page) {
  const WizardState& w = Wizard();
  if (page.entryState < 2) {
    ++page.entryState;
    return;
  }
  if (page.entryState == 2) {
    const std::string_view code = kIsps[std::clamp(w.SpIspIndex, 0, 4)].code;
    const bool found = SpLoadPopList(code) && SpLoadPopsByArea(code, w.callerArea, std::atoi(w.callerExchange.c_str()));
    if (!found) {
      page.entryState = 4;
      MenuGoto(sp::kNoPop, true, true);
      return;
    }
    // The lists are filled at the next frame.
    page.entryState = 3;
    return;
  }
  if (page.entryState != 3) return;
  page.entryState = 4;
  FillPopLists();
  MenuGoto(sp::kPrimaryPop, true, true);
}

void SpPickPrimaryPopFromList(TControl& control) {
  auto& list = static_cast<TPagingListBox&>(control);
  if (list.Count() == 0) return SpRefuse();
  WizardState& w = Wizard();
  const std::string chosen = list.Line(list.cursor);
  w.rawPrimary = chosen.substr(0, kRawLineLength);
  host::Printf("primary = %s\n", w.rawPrimary.c_str());
  TPagingListBox& secondary = SpList(sp::kSecondaryPop);
  secondary.Clear();
  for (int i = 0; i < list.Count(); ++i) secondary.AddItem(list.Line(i));
  secondary.AddItem(std::string(kNoSecondary));
  secondary.MoveToTop(list.cursor);
  secondary.SetMarked(0);
  secondary.cursor = 0;
  secondary.CursorDown(false);
  MenuGoto(sp::kSecondaryPop, true, true);
}

void SpPickSecondaryPopFromList(TControl& control) {
  auto& list = static_cast<TPagingListBox&>(control);
  if (list.Count() == 0 || list.cursor == list.marked) return SpRefuse();
  WizardState& w = Wizard();
  host::Printf("selected = %d\n", list.cursor);
  const std::string chosen = list.Line(list.cursor);
  w.rawSecondary = chosen.substr(0, kRawLineLength);
  host::Printf("backup = %s\n", w.rawSecondary.c_str());
  w.primaryDigits = LineDigits(w.rawPrimary);
  w.secondaryDigits = chosen == kNoSecondary ? std::string() : LineDigits(w.rawSecondary);
  host::Printf("primary |%s| secondary |%s|\n", w.primaryDigits.c_str(), w.secondaryDigits.c_str());
  MenuGoto(sp::kAreaPrimary, true, true);
}

void SpPrimaryDialOptions(TControl&) {
  WizardState& w = Wizard();
  w.SpPrimaryNumber =
      SpDialString(w.primaryDigits, SpTicked(sp::kAreaPrimary, kAreaCodeBox), SpTicked(sp::kAreaPrimary, kDialOneBox));
  host::Printf("primary |%s|\n", w.SpPrimaryNumber.c_str());
  if (w.secondaryDigits.empty()) {
    w.SpSecondaryNumber.clear();
    SpPage(sp::kAdvancedDialing).backPage = sp::kAreaPrimary;
    MenuGoto(sp::kAdvancedDialing, true, true);
    return;
  }
  SpPage(sp::kAdvancedDialing).backPage = sp::kAreaSecondary;
  MenuGoto(sp::kAreaSecondary, true, true);
}

void SpSecondaryDialOptions(TControl&) {
  WizardState& w = Wizard();
  w.SpSecondaryNumber = SpDialString(w.secondaryDigits, SpTicked(sp::kAreaSecondary, kAreaCodeBox),
                                     SpTicked(sp::kAreaSecondary, kDialOneBox));
  host::Printf("secondary |%s|\n", w.SpSecondaryNumber.c_str());
  MenuGoto(sp::kAdvancedDialing, true, true);
}

void SpPopsToDial(TControl*) { MenuGoto(sp::kAdvancedDialing, true, true); }

void SpShowPrimaryDialString(MenuPage&) {
  const WizardState& w = Wizard();
  SpText(sp::kAreaPrimary, 1)
      .SetText("Primary dial-up number: " + ShownNumber(w.rawPrimary, SpTicked(sp::kAreaPrimary, kAreaCodeBox),
                                                        SpTicked(sp::kAreaPrimary, kDialOneBox)));
}

void SpShowSecondaryDialString(MenuPage&) {
  const WizardState& w = Wizard();
  if (w.secondaryDigits.empty()) {
    SpText(sp::kAreaSecondary, 1).SetText("Secondary dial-up number: NONE");
    return;
  }
  SpText(sp::kAreaSecondary, 1)
      .SetText("Secondary dial-up number: " + ShownNumber(w.rawSecondary, SpTicked(sp::kAreaSecondary, kAreaCodeBox),
                                                          SpTicked(sp::kAreaSecondary, kDialOneBox)));
}

void SpBuildDialUpPages() {
  const MenuArtTextures& art = MenuArt();
  SpMakeInfoPage(
      {sp::kTollDisclaimer,
       "Local/Toll Disclaimer",
       {"", "MAIN MENU", "BACK", "CONTINUE"},
       sp::kModem,
       "Check with your telephone company\nwhether the numbers that you dial are\nlocal calls. Toll calls may be "
       "charged\nby the minute.\n\nPress the [X] button to continue.",
       ""},
      sp::kOwnIsp);

  SpMakeChoicePage(
      {sp::kAdvancedDialing,
       "Advanced Dialing?",
       {"HELP", "MAIN MENU", "BACK", "OK"},
       sp::kPopNumbers,
       "Do you need to dial a number for an\noutside line, or to turn off call\nwaiting, before the number?",
       "Offices and hotels often need a 9\nfor an outside line. Call waiting\ncan break a dial-up connection.\n\n"
       "\n\n\nPress the [T1] button to exit Help."},
      250, {{"NO", sp::kAccess}, {"YES", sp::kDialOptions}});

  SpMakeFieldPage({sp::kCallerNumber,
                   "Enter Your Phone Number",
                   {"", "MAIN MENU", "BACK", ""},
                   sp::kKnowPops,
                   "Enter the telephone number that the\nmodem is connected to, to find the\naccess numbers near you.",
                   ""},
                  2, SpCheckPhone);
  SpAddField("Number:", 240, 0, "phone").SetPhoneMask();

  SpMake({sp::kGettingPops, "Getting Pops", {"", "", "", ""}, 0, "Looking up the access numbers...", ""});
  SpOnFrame(sp::kGettingPops, SpHandlerGetPops);

  SpMake({sp::kPrimaryPop,
          "Pick primary Pop Number",
          {"", "MAIN MENU", "BACK", "OK"},
          sp::kCallerNumber,
          "Choose the number that the modem\ndials first.",
          ""});
  MenuAddListBox(100, 190, 440, 195, 0, SpPickPrimaryPopFromList);

  SpMake({sp::kSecondaryPop,
          "Pick secondary Pop Number",
          {"", "MAIN MENU", "BACK", "OK"},
          sp::kPrimaryPop,
          "Choose the number that the modem\ndials when the first one is busy.",
          ""});
  MenuAddListBox(100, 190, 440, 195, 0, SpPickSecondaryPopFromList);

  SpMakeChoicePage({sp::kKnowPops,
                    "Do You Know Your Pops?",
                    {"", "MAIN MENU", "BACK", "OK"},
                    sp::kOwnIsp,
                    "Do you know the access numbers that\nyour ISP gave you?",
                    ""},
                   250, {{"YES", 1, SpKnowPops}, {"NO", 0, SpKnowPops}});

  SpMake({sp::kOwnIsp,
          "Select Own ISP",
          {"HELP", "MAIN MENU", "BACK", "OK"},
          sp::kTollDisclaimer,
          "Choose your ISP.",
          "Choose OTHER when your ISP is not\nshown, and type its access numbers.\n\n\n\n\n\nPress the [T1] button "
          "to exit Help."});
  for (int i = 0; i < kIspChoices; ++i) {
    const int column = i % kIspColumns, row = i / kIspColumns;
    const int x = 100 + column * 160, y = 145 + row * 100;
    const bool listed = i < kListedIsps;
    AddLogo(listed ? kIsps[i].logo : kManualLogo, x, y);
    TButton& button = MenuAddButton(listed ? kIsps[i].name : "OTHER", x + kLogoWidth / 2, y + kLogoHeight + 25,
                                    Align::Centre, listed ? i : kOtherIspTarget, SpPickOwnIsp);
    // Up and down go to the other row; left and right wrap round within the row.
    const int left = row * kIspColumns + (column + kIspColumns - 1) % kIspColumns;
    const int right = row * kIspColumns + (column + 1) % kIspColumns;
    const int otherRow = (i + kIspColumns) % kIspChoices;
    MenuSetNeighbours(button, otherRow, otherRow, left, right);
  }

  SpMakeFieldPage(
      {sp::kPopNumbers,
       "Enter primary/secondary POP Numbers",
       {"HELP", "MAIN MENU", "BACK", ""},
       sp::kOwnIsp,
       "Enter the access numbers of your ISP\nas the modem dials them.",
       "The second number is dialled when\nthe first one is busy; you may leave\nit empty. A comma makes the modem "
       "pause.\n\n\n\n\nPress the [T1] button to exit Help."},
      2, SpPopsToDial);
  SpAddField("number:", 186, 0, "pop1", static_cast<int>(kNumberTextLength)).SetNMask();
  TEdit& second = SpAddField("number:", 212, 0, "pop2", static_cast<int>(kNumberTextLength));
  second.SetNMask();
  second.required = false;

  SpMakeFieldPage(
      {sp::kDialOptions,
       "Advanced Dialing Options",
       {"HELP", "MAIN MENU", "BACK", ""},
       sp::kAdvancedDialing,
       "Enter what the modem dials before the\nnumber. A comma pauses the dialing,\nfor example 9, for an outside "
       "line.",
       "Call waiting is often turned off with\n*70, before the number.\n\n\n\n\n\nPress the [T1] button to exit "
       "Help."},
      2, sp::kAccess);
  SpAddField("Prefix:", 250, 0, "prefix", static_cast<int>(kNumberTextLength)).SetNMask();

  SpMakeInfoPage(
      {sp::kNoPop,
       "Can't Find POP",
       {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
       sp::kCallerNumber,
       "No access numbers were found for\nyour telephone number.\n\nPress the [X] button to type the\naccess "
       "numbers yourself.",
       "Your ISP can tell you its access\nnumbers.\n\n\n\n\n\nPress the [T1] button to exit Help."},
      sp::kPopNumbers);

  SpMakeChoicePage(
      {sp::kHaveIsp,
       "Have ISP?",
       {"HELP", "MAIN MENU", "BACK", "OK"},
       sp::kConfigName,
       "Do you already have an Internet\nService Provider (ISP)?",
       "An ISP connects you to the Internet.\nChoose NO to see ISPs that you can\nsign up with.\n\n\n\n\nPress the "
       "[T1] button to exit Help."},
      250, {{"YES", sp::kConnectionType}, {"NO", sp::kSignupIsp}});

  SpMake({sp::kSignupIsp,
          "Choose ISP Signup",
          {"HELP", "MAIN MENU", "BACK", "OK"},
          sp::kHaveIsp,
          "Choose an ISP to sign up with.",
          "The next page tells you how to\nsubscribe.\n\n\n\n\n\nPress the [T1] button to exit Help."});
  for (int i = 0; i < 5; ++i) {
    const int column = i < 3 ? i : i - 3, row = i < 3 ? 0 : 1;
    const int x = (row == 0 ? 100 : 180) + column * 160, y = 145 + row * 100;
    AddLogo(kIsps[i].logo, x, y);
    MenuAddButton(kIsps[i].name, x + kLogoWidth / 2, y + kLogoHeight + 25, Align::Centre, i, SpPickSignupIsp);
  }

  MenuCreateArt(sp::kSignupInfo, "ISP 800 Screen", "HELP", "MAIN MENU", "BACK", "CONTINUE", art.ispPitches);
  MenuBuildingPage().backPage = sp::kSignupIsp;
  // The page's own pictures give way to the chosen ISP's two sign-up pictures.
  for (TGraphic* picture : {MenuBuildingPage().graphics[1], MenuBuildingPage().graphics[2]}) picture->visible = 0;
  MenuAddGraphic(art.ispPitches, 0, 0, 128, 128, 128, 255);
  MenuAddGraphic(art.ispPitches + 1, kHalfWidth, 0, 128, 128, 128, 255);
  MenuHelp(0,
           "Call the ISP to subscribe first, then\ncome back and set up your connection\nwith the details it gives "
           "you.\n\n\n\n\nPress the [T1] button to exit Help.",
           40, 60, Align::Left);
  SpAddDefault(sp::kHaveIsp);

  SpMakeInfoPage(
      {sp::kModem,
       "Modem Description",
       {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
       sp::kConnectionType,
       "Connect the modem of your network\nadaptor to a telephone wall socket.\n\nPress the [X] button to "
       "continue.",
       "Use the telephone cable that came\nwith the adaptor.\n\n\n\n\n\nPress the [T1] button to exit Help."},
      sp::kTollDisclaimer);

  for (const int page : {sp::kAreaPrimary, sp::kAreaSecondary}) {
    const bool primary = page == sp::kAreaPrimary;
    SpMake({page,
            primary ? "Areacode Options Primary" : "Areacode Options Secondary",
            {"", "MAIN MENU", "BACK", "CONTINUE"},
            primary ? sp::kSecondaryPop : sp::kAreaPrimary,
            "Tick what the modem must dial with\nthe [S] button, then press the [X]\nbutton.",
            ""});
    MenuStr("", 100, 330, Align::Left);
    const ActionHandler next = primary ? ActionHandler(SpPrimaryDialOptions) : ActionHandler(SpSecondaryDialOptions);
    SpAddCheckbox("Do you need to dial the area code", 150, 230, 0, next);
    SpAddCheckbox("Do you need to dial 1 first", 150, 270, 0, next);
    SpOnFrame(page, primary ? SpShowPrimaryDialString : SpShowSecondaryDialString);
  }
}

}  // namespace konfigo

#pragma once

// The set-up wizard: numbered shell pages from "Setup" on the main menu to a tested setting saved on the memory card.
// Each page's work is a step machine in its per-frame handler, driven by the page's step counter (entryState) and
// frame counter (entryState2), which MenuGoto sets to 0 on entry. A forward move commits the page being left and
// prepares the page entered (SpPageEnter); a back move commits nothing and only restores what the page showed
// (SpPageShown).

#include <array>
#include <string>
#include <string_view>

#include "host/card/Card.h"
#include "konfigo/setup/netcnf/NetCnfManager.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {

namespace sp {
enum Page : int {
  kSplash = 1,
  kDetect = 2,
  kHardwareError = 3,
  kConnectionType = 4,
  kIpAddress = 5,
  kBroadband = 6,
  kCardRequired = 7,
  kNoCard = 8,
  kCardFull = 9,
  kUnformatted = 10,
  kFormatting = 11,
  kSave = 12,
  kSaveError = 13,
  kDhcpHost = 14,
  kDhcpHostName = 15,
  kFormatFailed = 18,
  kUserIdQuestion = 30,
  kIpError = 31,
  kSaving = 33,
  kTest = 34,
  kComplete = 35,
  kTestFailed = 36,
  kConfigList = 40,
  kConfigName = 41,
  kOtherConsole = 42,
  kDeleteOther = 43,
  kNameExists = 44,
  kPickHardware = 45,
  kDeleteWhich = 46,
  kDeleteSure = 47,
  kTollDisclaimer = 53,
  kAdvancedDialing = 55,
  kCallerNumber = 56,
  kGettingPops = 57,
  kPrimaryPop = 58,
  kSecondaryPop = 59,
  kLegal = 60,
  kKnowPops = 63,
  kOwnIsp = 64,
  kPopNumbers = 65,
  kDialOptions = 66,
  kAccess = 70,
  kPasswordError = 71,
  kWelcome = 72,
  kNoPop = 74,
  kHaveIsp = 85,
  kSignupIsp = 86,
  kSignupInfo = 87,
  kPppoe = 90,
  kModem = 91,
  kOverwrite = 92,
  kAreaPrimary = 93,
  kAreaSecondary = 94,
  kDeviceMissing = 95,
  kDeleteConfig = 97,
  kHardware = 98,
  kAccessData = 99,
  kAolSetup = 200,
  kAolAbout = 201,
  kAolAccount = 202,
  kAolAreaCode = 203,
  kAolGetNumbers = 204,
  kAolCountry = 205,
  kAolConnect = 206,
  kAolLookup = 207,
  kAolPrimary = 208,
  kAolSecondary = 209,
  kAolDetails = 210,
  kAolCharges = 211,
  kAolNumbers = 212,
  kAolDialOptions = 213,
  kAolOutsideLine = 214,
  kAolCallWaiting = 215,
  kAolAreaCodeRows = 216,
  kAolDialOneRows = 217,
};
}  // namespace sp

inline constexpr int kConnHighSpeed = 1, kConnDialUp = 2;
inline constexpr int kDialUpConnection = 2;
inline constexpr int kMaxSettings = 4;
inline constexpr size_t kNumberTextLength = 64;

/// The wizard's variables, live for the whole run.
struct WizardState {
  int SpConnKind = 0;
  bool SpSettingLoaded = false;
  bool SpSettingTested = false;
  bool SpAolSetting = false;
  bool SpAolTestFlow = false;
  int SpIspIndex = 0;
  int SpCardReturnPage = sp::kCardRequired, SpCardNoFormatPage = sp::kCardRequired, SpCardFormattedPage = sp::kLegal;
  int SpDialReturnPage = 0;
  int testBackPage = sp::kPopNumbers;
  bool broadbandTest = false;
  NetCnfData tested_data;
  std::string SpPrimaryNumber, SpSecondaryNumber, SpDialPrefix;

  // The setting slots of page 40: the combination number and the hardware text.
  std::array<std::string, kMaxSettings> slotNumber, slotHardware;
  /// The combination that attaches each setting, by user name; empty when none does.
  std::array<std::string, kMaxSettings> slotCombination;
  int deleteIfc = 0, deleteEnv = 0;
  int envCountBeforeDelete = 0;
  bool deleteDevice = false;
  int cardEntries = 0;

  // Card checks: the answer of the information request.
  host::card::Info cardInfo;
  int cardNeededKb = 0;

  // Dial-up numbers from the POP lists.
  std::string callerArea, callerExchange;
  std::string rawPrimary, rawSecondary, primaryDigits, secondaryDigits;

  /// The first help text of page 36, which shows the adaptor's MAC address.
  TString* macHelp = nullptr;
  /// The first help text of page 12, which follows the outcome of the registration send.
  TString* saveHelp = nullptr;
  /// Checkbox states remembered on the last forward entry of a page.
  std::array<std::array<int, 8>, kPageCount> remembered{};
};

WizardState& Wizard();

// ---- Building and page access

/// The fixed part of a page: title, the four caption hints, the back page, the body text and the help panels.
struct SpPageSpec {
  int page;
  std::string_view title;
  std::array<std::string_view, 4> captions;
  int back = 0;
  std::string_view body;
  std::string_view help;
  std::string_view help2 = {};
};

/// Creates the page and makes it the one being built; the text of its first help panel, if it has one.
TString* SpMake(const SpPageSpec& spec);
/// A plain button, centred at x 320.
TButton& SpAddButton(std::string_view caption, int y, int target, ActionHandler handler = MenuGotoTarget);
/// A checkbox line that Square toggles.
TButton& SpAddCheckbox(std::string_view caption, int x, int y, int target, ActionHandler handler);
/// The page's invisible X action.
TButton& SpAddDefault(int target, ActionHandler handler = MenuGotoTarget);
TEdit& SpAddField(std::string_view label, int y, int width, std::string_view key, int maxLength = 63);

/// A page of text that X leaves for `next`.
TString* SpMakeInfoPage(const SpPageSpec& spec, int next);
/// One of a page's choices: a centred button that goes to `target`, or runs `handler` with it.
struct SpChoice {
  std::string_view caption;
  int target;
  ActionHandler handler = MenuGotoTarget;
};
/// A page of choices one under the other, the first at `y`.
TString* SpMakeChoicePage(const SpPageSpec& spec, int y, std::initializer_list<SpChoice> choices);
/// A page of entry fields on keyboard `layout` (1 text, 2 numbers), whose completion runs `next`; the caller adds
/// the fields.
TString* SpMakeFieldPage(const SpPageSpec& spec, int layout, ContinueTarget next);

MenuPage& SpPage(int page);
TButton& SpButton(int page, int index);
TEdit& SpEdit(int page, int index);
TString& SpText(int page, int index);
TPagingListBox& SpList(int page);
/// The control that takes the focus when the page is shown next.
void SpFocus(int page, TControl& control);
void SpFocusButton(int page, int index);
/// Runs `handler` once a frame while `page` is current and no transition runs.
void SpOnFrame(int page, std::function<void(MenuPage&)> handler);
/// Refuses with the shell's error sound.
void SpRefuse();
/// Whether checkbox `index` of the page is ticked.
bool SpTicked(int page, int index);
/// The user ID (or screen name) and the password twice of `page`'s first three fields: on to `next` when they match,
/// to page 71 when they do not; an empty field is refused.
void SpCheckPasswords(int page, int next);

// ---- Connection kinds and the record

void SpHandlerDetect(MenuPage& page);
void SpPickConnectionType(TControl& button);
void SpHandlerHardware(MenuPage& page);
void SpPickHardware(TControl& button);
void SpHandlerBroadband(MenuPage& page);
void SpCheckIpSettings(TControl*);
void SpCheckPassword(TControl*);
void SpFill2();
void SpClear();
/// "%i.%i.%i.%i" and "%03i.%03i.%03i.%03i" of a dotted text; padding an empty text gives nothing.
std::string SpIpNormalize(std::string_view source);
std::string SpIpPad(std::string_view source);
uint32_t SpIpToWord(std::string_view text);
/// The netmask, address and router checks of page 5.
bool SpIpSettingsValid(uint32_t address, uint32_t netmask, uint32_t router);
void SpCommitPage(int left, int entered);
void SpEnterRecordPage(int left, int entered);
void SpRefillPage(int page);

// ---- ISP choice and numbers

void SpPickSignupIsp(TControl& button);
void SpPickOwnIsp(TControl& button);
void SpKnowPops(TControl& button);
void SpCheckPhone(TControl*);
void SpPopsToDial(TControl*);
void SpHandlerGetPops(MenuPage& page);
void SpPickPrimaryPopFromList(TControl& list);
void SpPickSecondaryPopFromList(TControl& list);
void SpPrimaryDialOptions(TControl& button);
void SpSecondaryDialOptions(TControl& button);
void SpShowPrimaryDialString(MenuPage& page);
void SpShowSecondaryDialString(MenuPage& page);
/// "1" when asked, then the ten digits or only the last seven.
std::string SpDialString(std::string_view digits, bool areaCode, bool dialOne);
/// Whether page 56's field holds a whole number: digits at every place of the template's blanks.
bool SpPhoneComplete(std::string_view text);

// ---- Memory card, setting list and saving

void SpHandlerCardRequired(MenuPage& page);
void SpHandlerAccessData(MenuPage& page);
/// Page 99's steps: the card check, then the lists of the database, page 40's buttons and the combinations' texts.
void SpCheckCardAndList(MenuPage& page);
void SpHandlerConfigList(MenuPage& page);
void SpPickConfig(TControl& button);
void SpPickDeleteConfig(TControl& button);
void SpConfirmDeleteConfig(TControl& button);
void SpHandlerDeleteConfig(MenuPage& page);
void SpConfirmDeleteCardData(TControl& button);
void SpHandlerDeleteCardData(MenuPage& page);
void SpHandlerFormat(MenuPage& page);
void SpHandlerSave(MenuPage& page);
void SpSaveChoice(TControl& button);
void SpCardReturn(TControl& button);
void SpCardReturnNoFormat(TControl& button);
void SpNameConfig(TControl*);
/// The first "Combination%d" that no listed combination uses; empty with all four in use.
std::string SpFreeCombinationName();
/// The digits after the last non-digit of a combination name, at least its last character.
std::string SpCombinationNumber(std::string_view name);

// ---- The connection test

void SpEnterTest(int left);
void SpTest(MenuPage& page);
void SpShowTestError();
void SpMakeBountyRecord();

// ---- The AOL set-up

inline constexpr int kAolFieldLength = 16;
inline constexpr int kAolDialTextLength = 32;
/// The progress icons of page 206.
inline constexpr int kAolStepIcons = 3;

void SpAolCheckPassword(TControl*);
void SpAolNoDialOptions(TControl& button);
void SpAolDialOptionsNext(TControl& button);
void SpAolOutsideLineNext(TControl*);
void SpAolCallWaitingNext(TControl*);
void SpAolAreaCodeNext(TControl& button);
void SpAolDialOneNext(TControl& button);
void SpAolPickCountry(TControl& button);
void SpHandlerAolConnect(MenuPage& page);
void SpHandlerAolNumbers(MenuPage& page);
void SpShowPrimaryRange(MenuPage& page);
void SpShowSecondaryRange(MenuPage& page);
void SpAolPickPrimary(TControl& list);
void SpAolPickSecondary(TControl& list);
void SpAolShowDetails(TControl& control);
void SpAolInfoPage(TControl& button);
void SpAolCloseDetails(TControl& button);
void SpShowInfoScreen(MenuPage& page);
void SpShowAreaCodeOptions(MenuPage& page);
void SpShowDialOneOptions(MenuPage& page);
/// Page 212's lines: the two numbers as the modem dials them, and where they are.
void SpComposeAolNumbers();
/// The dial-up record that the connection test uses, from the numbers and options chosen.
void SpMakeAolRecord();
/// Puts a loaded AOL setting into the AOL pages.
void SpLoadAolSetting();
/// Empties the AOL pages for a new setting.
void SpClearAol();
void SpAolPageEnter(int left, int page);
void SpAolPageShown(int page);

// ---- Building

void SpBuildConnectionPages();
void SpBuildDialUpPages();
void SpBuildCardPages();
void SpBuildTestPages();
void SpCreateAolMenus();

}  // namespace konfigo

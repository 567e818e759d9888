// The AOL dial-up set-up, the one ISP whose access numbers are looked up live: the screen name and password, the
// area code, the dialing options, a sign-up call that fetches the numbers of the area, the choice of a primary and a
// secondary number, the numbers as the modem will dial them, and the record that the connection test uses.

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/SetupSettings.h"
#include "konfigo/setup/access/AolNames.h"
#include "konfigo/setup/access/GanRetriever.h"
#include "konfigo/setup/transport/Connections.h"
#include "konfigo/setup/transport/Transactions.h"
#include "konfigo/setup/wizard/Wizard.h"
#include "konfigo/shell/app/Main.h"

namespace konfigo {
namespace {

using namespace host::netcnf;

constexpr size_t kMaxNumbers = 256;
// Negative like a failed lookup, so the lookup page's test for a status below 1 covers these too.
constexpr int kNoWorker = -100, kPostFailed = -101;
constexpr int kShownRows = 6;
// A chat script: expect nothing, send ATX3, wait for OK, then send nothing more. ATX3 makes a
// modem dial without waiting for a dial tone, which a voicemail signal on the line can disguise.
constexpr std::string_view kVoicemailChat = "\"\" ATX3 OK \\c";
// A comma makes the modem pause before the next digit. Pulse dialing has no star key, so *70 is
// dialled as 1170 there.
constexpr std::string_view kDefaultOutsideLine = "9,", kDefaultCallWaiting = "*70,", kPulseCallWaiting = "1170,";

// The values are button indices on the dialing options page. The first four are saved and restored
// around the sign-up call; the last two are shown only when that page is opened from the composed
// numbers.
enum DialOption : int {
  kOutsideLine = 0,
  kCallWaiting = 1,
  kNoTouchTone = 2,
  kVoicemail = 3,
  kDialAreaCode = 4,
  kDialOne = 5,
};
// Indexes the buttons of both row pages as well as the record and caption arrays built for them,
// so the order must match.
enum Row : int { kPrimaryRow = 0, kSecondaryRow = 1 };
// kIdle matches no working step of either page handler, so a handler set to it does nothing more.
enum ConnectStep : int { kPrepare = 0, kDial = 1, kDialing = 2, kLookup = 3, kIdle = 9 };
enum LookupStep : int { kStart = 0, kWait = 1, kShow = 2 };

// kLookupFrames must stay at kStepFrames times the four progress texts, since the frame number
// divided by kStepFrames picks the text.
constexpr int kDialDelayFrames = 60, kDialingFrames = 300, kStepFrames = 60, kLookupFrames = 240;
constexpr int kWaitFrames = 120, kAnimationFrames = 15, kAnimationPictures = 8;

/// One number as the pages show it.
struct SpAolNumber {
  static constexpr size_t kNameSize = 64, kTextSize = 32;
  std::string name, area, number, city, state, country, speed, network;
  bool dialAreaCode = false;
};

/// The four dialing options, the two prefix texts and page 213's focus, as saved before the sign-up call.
struct SpDialOptionsSaved {
  std::array<int, 4> options{};
  std::string outsideLine, callWaiting;
  TControl* focus = nullptr;
};

struct AolState {
  // Sized in advance rather than reserved, because the job writes into existing elements and
  // reports how many count through `status`.
  std::vector<GanNumberEntry> results = std::vector<GanNumberEntry>(kMaxNumbers);
  std::vector<SpAolNumber> numbers;
  // The job's own copy of the entered area code, taken before the job is posted.
  std::string area;
  std::string country = "US";
  NetTransaction* job = nullptr;
  // Written by the job, the done flag last; read once it is set.
  bool done = false;
  // The number of entries found when positive; zero or a negative code means the lookup gave
  // nothing to show.
  int status = 0;
  // Set when the sign-up call is started and cleared when it is hung up, so that a later clean-up
  // doesn't hang up a second time.
  bool connectionRunning = false;
  // Remembers which list the details belong to, since the current page no longer tells once the
  // details are open.
  bool detailsFromPrimary = true;
  /// The profile name of the loaded AOL setting, whose other fields a new name keeps.
  std::string profileTemplate;
  // Lets the options survive the sign-up call: taken on entering the connect page and put back
  // when the primary list is shown.
  SpDialOptionsSaved saved;
};

AolState& Aol() { return host::Device<AolState>(); }

void Tick(int page, int index, bool on) { SpButton(page, index).iconState = on ? 1 : 0; }

bool Option(DialOption option) { return SpTicked(sp::kAolDialOptions, option); }
// Tested beside the tick, because hiding an option leaves its tick as it was.
bool Shown(DialOption option) { return SpButton(sp::kAolDialOptions, option).visible != 0; }

/// Whether a text would end the modem's dial command early: after a ';' the modem takes commands again, and a
/// control character ends the command line, so what follows either would run as a command of its own.
bool EndsDialCommand(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return c == ';' || byte < 0x20 || byte == 0x7F;
  });
}

// A code other than these two is shown as it came.
std::string CountryName(std::string_view code) {
  if (code == "US") return "United States";
  if (code == "CA") return "Canada";
  return std::string(code);
}

SpAolNumber DisplayRecord(const GanNumberEntry& entry) {
  SpAolNumber record;
  record.name = GANRetriever::CopyText(entry.city + " " + entry.number, SpAolNumber::kNameSize);
  record.area = GANRetriever::CopyText(entry.area, SpAolNumber::kTextSize);
  record.number = GANRetriever::CopyText(entry.number, SpAolNumber::kTextSize);
  record.city = GANRetriever::CopyText(entry.city, SpAolNumber::kTextSize);
  record.state = GANRetriever::CopyText(entry.state, SpAolNumber::kTextSize);
  record.country = GANRetriever::CopyText(CountryName(entry.country), SpAolNumber::kTextSize);
  record.speed = GANRetriever::CopyText(entry.modemType, SpAolNumber::kTextSize);
  record.network = GANRetriever::CopyText(entry.network, SpAolNumber::kTextSize);
  record.dialAreaCode = entry.dialAreaCode;
  return record;
}

std::string ListLine(const SpAolNumber& record) {
  char line[160];
  // The tab separates the number from the place, as in "(415) 555-0100", tab, "San Francisco, CA".
  // A line too long for the buffer is cut by snprintf.
  std::snprintf(line, sizeof line, "(%s) %s\t%s, %s", record.area.c_str(), record.number.c_str(), record.city.c_str(),
                record.state.c_str());
  return line;
}

/// The three digits of page 203's area code, after its opening bracket.
std::string EnteredArea() {
  const std::string& text = SpEdit(sp::kAolAreaCode, 0).Value();
  // "(415)" gives "415". A text of one character or none gives an empty string, which keeps substr
  // from starting past the end.
  return text.size() > 1 ? text.substr(1, std::min<size_t>(3, text.size() - 1)) : std::string();
}

// Compares at most the first three characters, so two empty codes count as equal.
bool SpSameAreaCode(std::string_view a, std::string_view b) { return a.substr(0, 3) == b.substr(0, 3); }

/// Whether a number needs its area code dialled: another area than the caller's, or the service says so.
bool NeedsAreaCode(const SpAolNumber& record) {
  return !SpSameAreaCode(EnteredArea(), record.area) || record.dialAreaCode;
}

/// The chosen primary, and the secondary or null for "None".
const SpAolNumber* Primary() {
  const auto& numbers = Aol().numbers;
  // The cursor can index `numbers` directly because the list and the vector are filled row for
  // row. The pointer returned lasts until the vector is next refilled.
  const int line = SpList(sp::kAolPrimary).cursor;
  return line >= 0 && line < static_cast<int>(numbers.size()) ? &numbers[static_cast<size_t>(line)] : nullptr;
}
const SpAolNumber* Secondary() {
  const auto& numbers = Aol().numbers;
  // With a single number there is nothing left for a secondary, wherever the cursor stands.
  if (numbers.size() < 2) return nullptr;
  const int line = SpList(sp::kAolSecondary).cursor;
  // "None" is the row after the last number, so it fails this range test. With three numbers the
  // rows are 0 to 2, and "None" at 3 gives null.
  return line >= 0 && line < static_cast<int>(numbers.size()) ? &numbers[static_cast<size_t>(line)] : nullptr;
}

// The outside line comes first, as the call waiting code has to reach the phone company's line.
// With both defaults ticked the prefix is "9,*70,".
std::string OutsidePrefix() {
  std::string prefix;
  if (Option(kOutsideLine)) prefix += SpEdit(sp::kAolOutsideLine, 0).Value();
  if (Option(kCallWaiting)) prefix += SpEdit(sp::kAolCallWaiting, 0).Value();
  return prefix;
}

/// "(%s) %s" when the area code is dialled, else the bare number.
std::string WithAreaCode(const SpAolNumber& record, bool areaCode) {
  return areaCode ? "(" + record.area + ") " + record.number : record.number;
}

void ShowFailure(std::string_view title, std::string_view message) {
  MenuState& menu = Menu();
  if (menu.shared.failureTitle) menu.shared.failureTitle->SetText(title);
  menu.failureMessage = std::string(message);
  menu.overlay.failureState = kOverlayStep;
}

/// Hangs the sign-up call up, when it runs.
void EndSignupCall() {
  AolState& aol = Aol();
  // The lookup page hangs up by itself and clears the flag, so after a normal lookup this returns
  // here.
  if (!aol.connectionRunning) return;
  aol.connectionRunning = false;
  NetShutdown();
  NetConnectStart(true);
}

/// Lights icon `icon` of page 206; 0 puts all three back to their off pictures.
void SpAolStepIcons(int icon) {
  MenuPage& page = SpPage(sp::kAolConnect);
  // Each icon has two neighbouring pictures, off then on. Icon 2 uses first + 2 when off and first
  // + 3 when lit. Graphic 0 isn't a step icon, so counting starts at 1, and lighting one icon
  // leaves the earlier ones lit.
  const int first = MenuArt().dialFrame + 1;
  for (int n = 1; n <= kAolStepIcons && static_cast<size_t>(n) < page.graphics.size(); ++n) {
    TGraphic& picture = *page.graphics[static_cast<size_t>(n)];
    if (icon == 0) picture.texture = first + 2 * (n - 1);
    if (icon == n) picture.texture = first + 2 * (n - 1) + 1;
  }
}

TString& Progress() { return SpText(sp::kAolConnect, 1); }

// Leaves out the area code and "1" options, which depend on the numbers chosen after the call.
void SpSaveDialOptions() {
  SpDialOptionsSaved& saved = Aol().saved;
  for (int i = 0; i < 4; ++i) saved.options[static_cast<size_t>(i)] = SpButton(sp::kAolDialOptions, i).iconState;
  saved.outsideLine = SpEdit(sp::kAolOutsideLine, 0).Value();
  saved.callWaiting = SpEdit(sp::kAolCallWaiting, 0).Value();
  saved.focus = SpPage(sp::kAolDialOptions).rememberedFocus;
}

void SpRestoreDialOptions() {
  const SpDialOptionsSaved& saved = Aol().saved;
  for (int i = 0; i < 4; ++i) SpButton(sp::kAolDialOptions, i).iconState = saved.options[static_cast<size_t>(i)];
  SpEdit(sp::kAolOutsideLine, 0).Value() = saved.outsideLine;
  SpEdit(sp::kAolCallWaiting, 0).Value() = saved.callWaiting;
  if (saved.focus) SpPage(sp::kAolDialOptions).rememberedFocus = saved.focus;
  // Rebuilds the back chain from the ticks just restored, so it must follow the loop above. With
  // only call waiting ticked, the country page goes back to call waiting, and call waiting back to
  // the dialing options.
  SpPage(sp::kAolCountry).backPage = Option(kCallWaiting)   ? sp::kAolCallWaiting
                                     : Option(kOutsideLine) ? sp::kAolOutsideLine
                                                            : sp::kAolGetNumbers;
  SpPage(sp::kAolCallWaiting).backPage = Option(kOutsideLine) ? sp::kAolOutsideLine : sp::kAolDialOptions;
  Wizard().SpDialReturnPage = sp::kAolCountry;
  SpPage(sp::kAolDialOptions).backPage = sp::kAolGetNumbers;
  // These two make sense once numbers are chosen, so they are hidden again for a new round.
  for (DialOption option : {kDialAreaCode, kDialOne}) SpButton(sp::kAolDialOptions, option).visible = 0;
}

/// Where the dialing options go after the outside line and the call waiting.
void GoAfterCallWaiting() {
  if (Option(kDialAreaCode) && Shown(kDialAreaCode)) return MenuGoto(sp::kAolAreaCodeRows, true, true);
  if (Option(kDialOne) && Shown(kDialOne)) return MenuGoto(sp::kAolDialOneRows, true, true);
  MenuGoto(Wizard().SpDialReturnPage, true, true);
}

void UntickRows(int page) {
  for (Row row : {kPrimaryRow, kSecondaryRow}) Tick(page, row, false);
}

void FocusFirstRows() {
  SpFocusButton(sp::kAolAreaCodeRows, kPrimaryRow);
  SpFocusButton(sp::kAolDialOneRows, kPrimaryRow);
}

// ---- The lookup

void SpAolGanJob(void*) {
  AolState& aol = Aol();
  const int result = GanGetAccessNumbers("US,CA", aol.area, aol.results);
  aol.status = result;
  aol.done = true;
}

// A failure to start is reported through `done` and `status`, just as if the job had ended, so the
// lookup page needs one path for every outcome. The flags are reset and the area copied before the
// job is posted, because the job may run at once.
void SpAolGan() {
  AolState& aol = Aol();
  aol.done = false;
  aol.status = 0;
  aol.area = EnteredArea();
  // Frees both workers as well as creating them, so the allocation below finds one.
  NetStartup();
  host::Print("SpAolGan(): Network_AllocateTransaction()...\n");
  aol.job = Network_AllocateTransaction();
  if (!aol.job) {
    aol.done = true;
    aol.status = kNoWorker;
    return;
  }
  host::Print("SpAolGan(): Network_Transaction()...\n");
  if (Network_Transaction(aol.job, SpAolGanJob, nullptr) != 0) {
    Network_DeallocateTransaction(aol.job);
    aol.job = nullptr;
    aol.done = true;
    aol.status = kPostFailed;
  }
}

/// The display records and both lists from the lookup's results; a number that would end the dial command is left
/// out.
void FillNumberLists() {
  AolState& aol = Aol();
  aol.numbers.clear();
  TPagingListBox& primary = SpList(sp::kAolPrimary);
  TPagingListBox& secondary = SpList(sp::kAolSecondary);
  primary.Clear();
  secondary.Clear();
  // A negative status gives a negative count and leaves the lists empty; a count above the
  // vector's size is cut to it.
  const int count = std::min(aol.status, static_cast<int>(aol.results.size()));
  int dropped = 0;
  for (int i = 0; i < count; ++i) {
    const GanNumberEntry& entry = aol.results[static_cast<size_t>(i)];
    if (EndsDialCommand(entry.area) || EndsDialCommand(entry.number)) {
      ++dropped;
      // A dropped entry goes into none of the three containers, which keeps their rows aligned. If
      // entry 1 of 0 to 2 is dropped, row 1 is entry 2 in both lists and in `numbers`.
      continue;
    }
    aol.numbers.push_back(DisplayRecord(entry));
    primary.AddItem(ListLine(aol.numbers.back()));
    secondary.AddItem(ListLine(aol.numbers.back()));
  }
  if (dropped) host::Printf("SpHandlerAolNumbers(): %d numbers that cannot be dialled left out\n", dropped);
}

/// A fresh dial-up record in `last_data` with the modem, the dialing kind, the prefix and the voicemail chat.
NetCnfData& StartDialUpRecord() {
  NetCnfManager& m = NetManager();
  NetCnfData& last = m.last_data;
  NetDataClear(last);
  NetDataClear(m.temp_data);
  last.connection_type = kDialUpConnection;
  last.dialing_type = Option(kNoTouchTone) ? 1 : 0;
  last.aux_word = 10;
  last.Set(kVendor, m.dev_vendor_copy);
  last.Set(kProduct, m.dev_product_copy);
  // The prefix has a field of its own, so the phone numbers in the record are stored without it.
  last.Set(kOutsideNumber, OutsidePrefix());
  if (Option(kVoicemail)) last.Set(kChatAdditions, kVoicemailChat);
  return last;
}

/// The dial-up record of the sign-up call.
void MakeSignupRecord() {
  const SetupSettings& settings = Settings();
  // The dial step waits for an idle or failed state, so a state left from an earlier connection is
  // reset here.
  NetManager().connect_state = ConnectState::kIdle;
  NetCnfData& last = StartDialUpRecord();
  last.Set(kAuthName, settings.signupUser);
  last.Set(kAuthKey, settings.signupPassword);
  const std::string* dial = GanDialNumber(Aol().country);
  // A country without a sign-up number leaves the phone field empty.
  last.Set(kPhone1, dial ? *dial : std::string());
}

}  // namespace

// ---- Account and options

void SpAolCheckPassword(TControl*) { SpCheckPasswords(sp::kAolAccount, sp::kAolAreaCode); }

void SpAolNoDialOptions(TControl&) {
  // The area code and "1" options are left alone; they are set from the chosen numbers.
  for (DialOption option : {kOutsideLine, kCallWaiting, kNoTouchTone, kVoicemail}) {
    Tick(sp::kAolDialOptions, option, false);
  }
  MenuGoto(sp::kAolCountry, true, true);
}

void SpAolDialOptionsNext(TControl&) {
  // Written anew on each pass, so the code follows the touch-tone choice: "1170," for pulse and
  // "*70," for tone. A text edited earlier is replaced.
  SpEdit(sp::kAolCallWaiting, 0).Value() = std::string(Option(kNoTouchTone) ? kPulseCallWaiting : kDefaultCallWaiting);
  // An unticked option overrules its rows, so the ticks for the single numbers are taken off with
  // it.
  if (!Option(kDialAreaCode)) UntickRows(sp::kAolAreaCodeRows);
  if (!Option(kDialOne)) UntickRows(sp::kAolDialOneRows);
  if (Option(kOutsideLine)) return MenuGoto(sp::kAolOutsideLine, true, true);
  if (Option(kCallWaiting)) return MenuGoto(sp::kAolCallWaiting, true, true);
  GoAfterCallWaiting();
}

void SpAolOutsideLineNext(TControl*) {
  if (Option(kCallWaiting)) return MenuGoto(sp::kAolCallWaiting, true, true);
  GoAfterCallWaiting();
}

void SpAolCallWaitingNext(TControl*) { GoAfterCallWaiting(); }

void SpAolAreaCodeNext(TControl&) {
  if (Option(kDialOne) && Shown(kDialOne)) return MenuGoto(sp::kAolDialOneRows, true, true);
  MenuGoto(Wizard().SpDialReturnPage, true, true);
}

void SpAolDialOneNext(TControl&) { MenuGoto(Wizard().SpDialReturnPage, true, true); }

void SpAolPickCountry(TControl& button) {
  // The country must be set before the connect page is entered, as that page looks up the sign-up
  // number by it.
  Aol().country = button.target == 1 ? "CA" : "US";
  MenuGoto(sp::kAolConnect, true, true);
}

// ---- The sign-up call and the lookup

void SpHandlerAolConnect(MenuPage& page) {
  AolState& aol = Aol();
  NetCnfManager& m = NetManager();
  TInstruction* cancel = page.captions[2];
  ++page.entryState2;
  switch (page.entryState) {
    case kPrepare:
      if (cancel) cancel->visible = 1;
      MakeSignupRecord();
      page.entryState2 = 0;
      page.entryState = kDial;
      return;
    case kDial:
      if (page.entryState2 < kDialDelayFrames) return;
      SpAolStepIcons(1);
      // Waits while a connection is in any other state, so the call isn't started over one in
      // progress.
      if (m.connect_state != ConnectState::kIdle && m.connect_state != ConnectState::kFailed) return;
      aol.connectionRunning = true;
      NetConnectStart(false);
      NetStartup();
      page.entryState2 = 0;
      page.entryState = kDialing;
      return;
    case kDialing:
      // Gives the call 300 frames before its state is looked at. After that the state is checked
      // on each pass, and anything but a failure, a missing device or a started connection keeps
      // waiting.
      if (page.entryState2 < kDialingFrames) return;
      Progress().SetText("Step 2: Dialing to get AOL Access Numbers...");
      if (m.connect_state == ConnectState::kFailed || m.connect_state == ConnectState::kNoDevice) {
        // The message is fetched while the failed connection is still up and shown after it has
        // been taken down.
        NetGetChapMessage();
        aol.connectionRunning = false;
        NetShutdown();
        NetConnectStart(true);
        ShowFailure("Connection Failure", NetChapState().NetChapText);
        page.entryState = kIdle;
      } else if (m.connect_state == ConnectState::kStarted) {
        // Ends the workers begun with the call; SpAolGan creates new ones for the lookup.
        NetShutdown();
        SpAolGan();
        page.entryState2 = 0;
        page.entryState = kLookup;
        // The cancel hint goes away once the lookup has been posted.
        if (cancel) cancel->visible = 0;
      }
      return;
    case kLookup: {
      // The count was raised before the switch, so 1 is taken off to start at frame 0.
      const int frame = page.entryState2 - 1;
      constexpr std::string_view kSteps[] = {"Step 3: Connected...", "Step 4: Talking to network...",
                                             "Step 5: Connecting to AOL...", "Step 6: Checking password..."};
      // Must come before the text is chosen: frame 240 would give index 4, past the four texts.
      if (frame >= kLookupFrames) {
        page.entryState = kIdle;
        MenuGoto(sp::kAolLookup, true, true);
        return;
      }
      // The texts follow the clock, not the lookup, which is already running. Frame 130 gives
      // index 2, "Step 5".
      Progress().SetText(kSteps[frame / kStepFrames]);
      if (frame == 0) SpAolStepIcons(2);
      if (frame == 3 * kStepFrames) SpAolStepIcons(3);
      return;
    }
    default:
      return;
  }
}

void SpHandlerAolNumbers(MenuPage& page) {
  AolState& aol = Aol();
  switch (page.entryState) {
    case kStart:
      page.entryState = kWait;
      page.entryState2 = 0;
      return;
    case kWait: {
      ++page.entryState2;
      MenuPage& self = SpPage(sp::kAolLookup);
      if (!self.graphics.empty()) {
        self.graphics[0]->texture =
            MenuArt().dialAnimation + (page.entryState2 / kAnimationFrames) % kAnimationPictures;
      }
      // Shows the animation for at least 120 frames, one full round of eight pictures at 15 frames
      // each, even if the job ends sooner. Past that it waits for the job, whose results mustn't
      // be read before `done`.
      if (page.entryState2 < kWaitFrames || !aol.done) return;
      host::Printf("aol_gan_status = %i\n", aol.status);
      // The job is null when no worker could be had. The worker is given back before the shutdown
      // ends its thread.
      if (aol.job) Network_DeallocateTransaction(aol.job);
      aol.job = nullptr;
      aol.connectionRunning = false;
      NetShutdown();
      NetConnectStart(true);
      // Zero counts as a failure too: the lookup worked but found no numbers. Just the bad area
      // code has a text of its own.
      if (aol.status < 1) {
        ShowFailure("Get Access Numbers Failed",
                    aol.status == kGanStatusNoArea ? std::string_view("Invalid area code.") : std::string_view());
        page.entryState = kIdle;
        return;
      }
      page.entryState = kShow;
      return;
    }
    case kShow:
      FillNumberLists();
      page.entryState = kIdle;
      // Reached when the lookup found numbers but all of them were left out as impossible to dial.
      if (aol.numbers.empty()) {
        ShowFailure("Get Access Numbers Failed", "");
        return;
      }
      MenuGoto(sp::kAolPrimary, true, true);
      return;
    default:
      return;
  }
}

// ---- Choosing the numbers

namespace {

void ShowRange(int pageNumber) {
  const TPagingListBox& list = SpList(pageNumber);
  // Rows are shown counted from 1. With 14 numbers, 6 rows and top at 6, the text says 7 - 12 of
  // 14; with top at 12 the count caps it at 13 - 14. An empty list gives 0 - 0 of 0.
  const int first = list.Count() == 0 ? 0 : list.top + 1;
  const int last = std::min({list.top + list.rows, list.Count(), first + kShownRows - 1});
  char text[80];
  std::snprintf(text, sizeof text, "Access Numbers %i - %i of %i:", first, last, list.Count());
  SpText(pageNumber, 1).SetText(text);
  SpText(pageNumber, 2).visible = list.Count() >= kShownRows ? 1 : 0;
}

void SpShowAolDetails(const SpAolNumber& record) {
  const std::string* values[] = {&record.name,  &record.area,    &record.number, &record.city,
                                 &record.state, &record.country, &record.speed,  &record.network};
  // The values go to texts 9 to 16 in this order, so the array must match the page's layout.
  for (size_t i = 0; i < std::size(values); ++i) SpText(sp::kAolDetails, static_cast<int>(9 + i)).SetText(*values[i]);
}

/// Ticks a number's rows on pages 216 and 217 as its area code asks.
void SetRows(Row row, const SpAolNumber* record) {
  // Without a record both ticks come off. The "1" starts out with the same answer as the area
  // code, and the user can change each on its own page.
  const bool areaCode = record && NeedsAreaCode(*record);
  Tick(sp::kAolAreaCodeRows, row, areaCode);
  Tick(sp::kAolDialOneRows, row, areaCode);
}

}  // namespace

void SpShowPrimaryRange(MenuPage&) { ShowRange(sp::kAolPrimary); }

void SpShowSecondaryRange(MenuPage&) {
  ShowRange(sp::kAolSecondary);
  // Hides the text on "None", which has no details to open.
  SpText(sp::kAolSecondary, 3).visible = Secondary() ? 1 : 0;
}

void SpAolPickPrimary(TControl& control) {
  auto& list = static_cast<TPagingListBox&>(control);
  AolState& aol = Aol();
  const SpAolNumber* primary = Primary();
  if (!primary) return SpRefuse();
  SetRows(kPrimaryRow, primary);
  TPagingListBox& secondary = SpList(sp::kAolSecondary);
  // Rebuilt at each choice, so "None" stands once at the end. The primary's row is marked, and the
  // secondary page refuses a marked row, which keeps one number from being chosen twice.
  secondary.Clear();
  for (const SpAolNumber& record : aol.numbers) secondary.AddItem(ListLine(record));
  secondary.AddItem("None");
  secondary.SetMarked(list.cursor);
  // Row 0 is the marked one here, so the cursor is moved down from the top.
  if (list.cursor == 0) secondary.CursorDown(false);
  // A single number leaves no secondary to choose, so that page is passed over and the options
  // follow the primary row alone.
  if (aol.numbers.size() == 1) {
    SetRows(kSecondaryRow, nullptr);
    FocusFirstRows();
    Tick(sp::kAolDialOptions, kDialAreaCode, SpTicked(sp::kAolAreaCodeRows, kPrimaryRow));
    Tick(sp::kAolDialOptions, kDialOne, SpTicked(sp::kAolDialOneRows, kPrimaryRow));
    MenuGoto(sp::kAolNumbers, true, true);
    return;
  }
  MenuGoto(sp::kAolSecondary, true, true);
}

void SpAolPickSecondary(TControl& control) {
  auto& list = static_cast<TPagingListBox&>(control);
  if (list.Count() == 0 || list.cursor == list.marked) return SpRefuse();
  const SpAolNumber* secondary = Secondary();
  SetRows(kSecondaryRow, secondary);
  // With "None" chosen the secondary boxes are hidden, so the focus mustn't stay on them.
  if (!secondary) FocusFirstRows();
  // The option covers both numbers: it is ticked when either row is, and the row pages then decide
  // for each number.
  Tick(sp::kAolDialOptions, kDialAreaCode,
       SpTicked(sp::kAolAreaCodeRows, kPrimaryRow) || SpTicked(sp::kAolAreaCodeRows, kSecondaryRow));
  Tick(sp::kAolDialOptions, kDialOne,
       SpTicked(sp::kAolDialOneRows, kPrimaryRow) || SpTicked(sp::kAolDialOneRows, kSecondaryRow));
  MenuGoto(sp::kAolNumbers, true, true);
}

void SpAolShowDetails(TControl&) {
  AolState& aol = Aol();
  const int current = Menu().current;
  // Updated only on one of the two lists; from another page the last choice stands.
  if (current == sp::kAolPrimary || current == sp::kAolSecondary) aol.detailsFromPrimary = current == sp::kAolPrimary;
  // "None" has no details to show, and the page says so by hiding its [S] hint; the press is not refused.
  const SpAolNumber* record = aol.detailsFromPrimary ? Primary() : Secondary();
  if (!record) return;
  SpShowAolDetails(*record);
  SpPage(sp::kAolDetails).backPage = aol.detailsFromPrimary ? sp::kAolPrimary : sp::kAolSecondary;
  MenuGoto(sp::kAolDetails, true, true);
}

void SpAolCloseDetails(TControl&) {
  MenuGoto(Aol().detailsFromPrimary ? sp::kAolPrimary : sp::kAolSecondary, true, true);
}

void SpAolInfoPage(TControl&) { MenuGoto(sp::kAolCharges, true, true); }

void SpShowInfoScreen(MenuPage&) {
  const TPagingListBox& list = SpList(sp::kAolCharges);
  // Keeps the divisions below from dividing by zero. With 10 rows, 25 lines and top at 10 the text
  // is "Screen 2 of 3", the count of screens being rounded up.
  const int rows = std::max(list.rows, 1);
  char text[40];
  std::snprintf(text, sizeof text, "Screen %i of %i", list.top / rows + 1, (list.Count() + rows - 1) / rows);
  SpText(sp::kAolCharges, 1).SetText(text);
}

// ---- The numbers as dialled

void SpComposeAolNumbers() {
  const AolState& aol = Aol();
  // Rows whose option was taken off are cleared first, because the lines below read the rows and
  // not the options.
  if (!Option(kDialAreaCode)) UntickRows(sp::kAolAreaCodeRows);
  if (!Option(kDialOne)) UntickRows(sp::kAolDialOneRows);
  const std::string prefix = OutsidePrefix();
  const auto lines = [&](const SpAolNumber& record, Row row) {
    // Builds the text for display, such as "9,*70,1 (415) 555-0100". The stored record writes the
    // number its own way and keeps the prefix apart.
    std::string dialled = prefix;
    if (SpTicked(sp::kAolDialOneRows, row)) dialled += "1 ";
    dialled += WithAreaCode(record, SpTicked(sp::kAolAreaCodeRows, row));
    char where[160];
    std::snprintf(where, sizeof where, "%s, %s (%s), %s", record.city.c_str(), record.state.c_str(),
                  record.area.c_str(), record.country.c_str());
    return std::pair<std::string, std::string>(dialled, where);
  };
  std::pair<std::string, std::string> first, second;
  if (const SpAolNumber* primary = Primary()) first = lines(*primary, kPrimaryRow);
  if (const SpAolNumber* secondary = Secondary()) {
    second = lines(*secondary, kSecondaryRow);
  } else {
    // Tells a lookup that gave too few numbers from a choice of "None".
    second.first = aol.numbers.size() < 2 ? "No secondary number available" : "No secondary number selected";
  }
  const std::string* texts[] = {&first.first, &first.second, &second.first, &second.second};
  for (int i = 0; i < 4; ++i) SpText(sp::kAolNumbers, 2 + i).SetText(*texts[i]);
}

void SpShowAreaCodeOptions(MenuPage&) {
  const SpAolNumber* records[] = {Primary(), Secondary()};
  for (Row row : {kPrimaryRow, kSecondaryRow}) {
    TButton& box = SpButton(sp::kAolAreaCodeRows, row);
    const SpAolNumber* record = records[row];
    box.visible = record ? 1 : 0;
    if (!record) continue;
    // The caption previews the number under the box's present tick, so it has to be set again when
    // the tick changes.
    box.SetText("Dial the Area Code before the\naccess number.\n" + WithAreaCode(*record, box.iconState != 0));
  }
}

void SpShowDialOneOptions(MenuPage&) {
  const SpAolNumber* records[] = {Primary(), Secondary()};
  constexpr std::string_view kCaptions[] = {"Dial \"1\" before the primary access number.\n",
                                            "Dial \"1\" before the secondary access number.\n"};
  for (Row row : {kPrimaryRow, kSecondaryRow}) {
    TButton& box = SpButton(sp::kAolDialOneRows, row);
    const SpAolNumber* record = records[row];
    box.visible = record ? 1 : 0;
    if (!record) continue;
    // Combines this page's "1" with the area code tick of the other page, so the preview shows
    // both choices.
    box.SetText(std::string(kCaptions[row]) + (box.iconState ? "1 " : "") +
                WithAreaCode(*record, SpTicked(sp::kAolAreaCodeRows, row)));
  }
}

// ---- The setting

void SpMakeAolRecord() {
  WizardState& w = Wizard();
  NetCnfData& last = StartDialUpRecord();
  // Joins the ticked parts with dashes: "1-415-555-0100" with both, "415-555-0100" with the area
  // code alone. A missing record gives an empty text, which leaves the second phone field empty
  // for "None".
  const auto dialled = [](const SpAolNumber* record, Row row) {
    if (!record) return std::string();
    std::string number = SpTicked(sp::kAolDialOneRows, row) ? "1-" : "";
    if (SpTicked(sp::kAolAreaCodeRows, row)) number += record->area + "-";
    return number + record->number;
  };
  w.SpPrimaryNumber = dialled(Primary(), kPrimaryRow);
  w.SpSecondaryNumber = dialled(Secondary(), kSecondaryRow);
  last.Set(kPhone1, w.SpPrimaryNumber);
  last.Set(kPhone2, w.SpSecondaryNumber);
  std::string name, key;
  const AolState& aol = Aol();
  // The template is used just for a loaded setting. SpClearAol empties it, so a name entered
  // afresh is made without one.
  const std::string* profileTemplate = w.SpAolSetting && !aol.profileTemplate.empty() ? &aol.profileTemplate : nullptr;
  AolMakeProfileName(SpEdit(sp::kAolAccount, 0).Value(), profileTemplate, name, host::netcnf::kTextSize);
  AolMakeKey(SpEdit(sp::kAolAccount, 1).Value(), key, host::netcnf::kTextSize);
  last.Set(kAuthName, name);
  last.Set(kAuthKey, key);
  w.SpAolTestFlow = true;
}

void SpLoadAolSetting() {
  NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  AolState& aol = Aol();
  w.SpAolSetting = true;
  // Keeps the full profile name before the loaded record's name is replaced by the bare screen
  // name below.
  aol.profileTemplate = std::string(m.loaded_data.Get(kAuthName));
  std::string screenName;
  if (AolGetProfileField(aol.profileTemplate, screenName, host::netcnf::kTextSize) == 0) {
    m.loaded_data.Set(kAuthName, screenName);
  }
  const std::string password(m.loaded_data.Get(kAuthKey));
  // A stored prefix means dialing options were used, so the focus goes to the second button
  // instead of the first.
  SpFocusButton(sp::kAolGetNumbers, m.loaded_data.Get(kOutsideNumber).empty() ? 0 : 1);
  for (int page : {sp::kAolAccount, sp::kAccess}) {
    SpEdit(page, 0).Value() = screenName;
    SpEdit(page, 1).Value() = password;
    // The password fills its repeat field as well, so an unchanged setting has two matching
    // entries.
    SpEdit(page, 2).Value() = password;
  }
  SpFocusButton(sp::kOwnIsp, 0);
}

void SpClearAol() {
  Aol().profileTemplate.clear();
  for (int i = 0; i < 3; ++i) SpEdit(sp::kAolAccount, i).Value().clear();
  // Keeps the opening bracket that EnteredArea steps over.
  SpEdit(sp::kAolAreaCode, 0).Value() = "(   )";
  SpEdit(sp::kAolOutsideLine, 0).Value() = std::string(kDefaultOutsideLine);
  SpEdit(sp::kAolCallWaiting, 0).Value() = std::string(kDefaultCallWaiting);
  for (int i = 0; i <= kDialOne; ++i) Tick(sp::kAolDialOptions, i, false);
  for (int page : {sp::kAolAreaCodeRows, sp::kAolDialOneRows}) UntickRows(page);
  SpFocusButton(sp::kAolNumbers, 0);
  Aol().saved = SpDialOptionsSaved{};
  // Comes after the fields and ticks are reset, so that a later restore brings back these defaults
  // and not older choices.
  SpSaveDialOptions();
}

void SpAolPageEnter(int left, int page) {
  WizardState& w = Wizard();
  switch (page) {
    case sp::kAolGetNumbers:
      SpFocusButton(page, 0);
      break;
    case sp::kAolCountry:
      // Coming back from the call or the lookup keeps the earlier back page, so going back doesn't
      // lead into the call again.
      if (left != sp::kAolConnect && left != sp::kAolLookup) SpPage(page).backPage = left;
      Shell().musicEnabled = true;
      SpFocusButton(page, 0);
      break;
    case sp::kAolConnect:
      Progress().SetText("Step 1: Initializing network adaptor's modem...");
      SpAolStepIcons(0);
      // Saved before the call starts, as the primary list restores these options when it is shown.
      SpSaveDialOptions();
      Aol().connectionRunning = false;
      Shell().musicEnabled = false;
      break;
    case sp::kAolPrimary:
      SpShowPrimaryRange(SpPage(page));
      // Removes the mark of the earlier primary until a new one is picked.
      SpList(sp::kAolSecondary).SetMarked(-1);
      Shell().musicEnabled = true;
      break;
    case sp::kAolSecondary:
      SpShowSecondaryRange(SpPage(page));
      break;
    case sp::kAolCharges:
      SpShowInfoScreen(SpPage(page));
      break;
    case sp::kAolDialOptions: {
      // Opened from the composed numbers, the page offers the area code and "1" options as well
      // and returns there. From elsewhere it hides them and leads on to the country page.
      const bool fromNumbers = left == sp::kAolNumbers;
      w.SpDialReturnPage = fromNumbers ? sp::kAolNumbers : sp::kAolCountry;
      for (DialOption option : {kDialAreaCode, kDialOne}) SpButton(page, option).visible = fromNumbers ? 1 : 0;
      SpPage(page).backPage = left;
      break;
    }
    case sp::kAolOutsideLine:
    case sp::kAolCallWaiting:
      SpPage(page).backPage = left;
      break;
    case sp::kAolAreaCodeRows:
      SpShowAreaCodeOptions(SpPage(page));
      SpPage(page).backPage = left;
      break;
    case sp::kAolDialOneRows:
      SpShowDialOneOptions(SpPage(page));
      SpPage(page).backPage = left;
      break;
    case sp::kAolNumbers:
      SpComposeAolNumbers();
      // Skips the secondary list on the way back when a single number meant it was never offered.
      SpPage(page).backPage = Aol().numbers.size() == 1 ? sp::kAolPrimary : sp::kAolSecondary;
      SpFocusButton(page, 0);
      break;
    default:
      break;
  }
}

void SpAolPageShown(int page) {
  switch (page) {
    case sp::kAolCountry:
      break;
    case sp::kAolPrimary:
      Shell().musicEnabled = true;
      NetDataClear(Wizard().tested_data);
      // Puts back the options and back pages, which may have changed when the options were opened
      // from the composed numbers.
      SpRestoreDialOptions();
      EndSignupCall();
      break;
    case sp::kAolDialOptions:
      // The back page tells where the options were opened from. For the composed numbers the texts
      // are built again, which also clears the rows of unticked options.
      if (SpPage(page).backPage == sp::kAolNumbers) {
        SpComposeAolNumbers();
        SpFocusButton(sp::kAolNumbers, 0);
      } else {
        SpFocusButton(sp::kAolGetNumbers, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace konfigo

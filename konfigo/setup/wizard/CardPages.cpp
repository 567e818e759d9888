// The memory card in MEMORY CARD slot 1 as the wizard sees it: the checks before reading or writing, the problem
// pages and their way back, the list of ISP settings with load, NEW and delete, the naming of a new setting, the
// removal of another console's settings, and the final save.

#include <algorithm>

#include "host/card/Card.h"
#include "host/kernel/System.h"
#include "konfigo/setup/access/AolNames.h"
#include "konfigo/setup/registration/RpCardFiles.h"
#include "konfigo/setup/wizard/Wizard.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/menu/CardCheck.h"

namespace konfigo {
namespace {

namespace card = host::card;
using host::netcnf::kAttachIfc;
using host::netcnf::kProduct;
using host::netcnf::kVendor;

// Port 0, slot 0, the same card that the handlers select through Card().port.
constexpr card::Slot kSlot1{0, 0};
// The KB that RunCardCheck takes off the space needed when a network configuration is on the card
// already.
constexpr int kConfigKb = 52;
// A file that bears the name of its folder. RunCardCheck looks for the file, while the removal of
// another console's data works on the folder.
constexpr std::string_view kSetupFolderFile = "/BAQZRT-52847SUD1/BAQZRT-52847SUD1";
constexpr std::string_view kSetupFolder = "/BAQZRT-52847SUD1";
constexpr int kListEntries = 32;
// Room for four settings and DELETE. With fewer settings, NEW and DELETE take the two places after
// the last one.
constexpr int kSettingButtons = 5;
// Targets 1 to kMaxSettings stand for a setting's place plus one. These two lie outside that
// range, so one handler can tell the three kinds of button apart; kDeleteTarget has to stay above
// kMaxSettings.
constexpr int kNewTarget = 0, kDeleteTarget = 10;
constexpr std::string_view kNoHardware = "has not been set";

// Running means to call again on the next frame. Diverted means that a jump to a problem page has
// been made. Passed means that the card has room; the caller must then set the next state itself,
// since the check leaves the counter at its last step.
enum class CardCheck { Running, Diverted, Passed };

// Where the problem pages lead: `card` after a missing card, a full card or a failed format,
// `noFormat` after DO NOT FORMAT, and `formatted` once a format has ended.
struct ReturnPages {
  int card, noFormat, formatted;
};

// An unformatted card still counts as usable, so that formatting can be offered. Results below
// kUnformatted do not, nor does a device of another type in the slot.
bool NoUsableCard(int result, const card::Info& info) {
  return result < card::kUnformatted || info.type != card::Type::Card;
}

/// The card check in steps `first` to `first` + 2 of a page's step counter.
CardCheck RunCardCheck(MenuPage& page, int first, ReturnPages pages, const char* fullLog) {
  // A call does at most one step and returns to the frame loop, so the progress is kept in the
  // page's counter. Step 0 sets up, step 1 sends the request, step 2 waits for the answer. The
  // request fills cardInfo, which lives in the wizard state because it is read on a later call.
  WizardState& w = Wizard();
  const int step = page.entryState - first;
  if (step == 0) {
    // Stored before anything can fail, because SpCardReturn, SpCardReturnNoFormat and
    // SpHandlerFormat read them later, from other pages.
    w.SpCardReturnPage = pages.card, w.SpCardNoFormatPage = pages.noFormat, w.SpCardFormattedPage = pages.formatted;
    Card().port = 0;
    // What is on the card already needs no new room: a network configuration takes 52 KB off the
    // full amount, the setup file another kRegistrationKb. Starting from the full amount on each
    // check keeps the deductions from adding up over repeated checks.
    w.cardNeededKb = kSpaceNeededKb;
    if (MCNetConfigExists()) {
      host::Print("net config exists\n");
      w.cardNeededKb -= kConfigKb;
    }
    if (MCFileExists(kSetupFolderFile)) w.cardNeededKb -= kRegistrationKb;
    ++page.entryState;
  } else if (step == 1) {
    // A request that is not accepted leaves the counter alone, so the next frame tries again.
    if (card::GetInfo(kSlot1, &w.cardInfo)) ++page.entryState;
  } else if (step == 2) {
    const auto answer = card::Poll();
    if (!answer) return CardCheck::Running;
    // The order of the tests matters: first whether there is a card, then whether it is formatted,
    // then its free space, since each relies on the one before.
    if (NoUsableCard(*answer, w.cardInfo)) {
      MenuGoto(sp::kNoCard, true, true);
      return CardCheck::Diverted;
    }
    if (!w.cardInfo.formatted) {
      MenuGoto(sp::kUnformatted, true, true);
      return CardCheck::Diverted;
    }
    // `fullLog` is null or a format with two %d, for free and needed space in that order. A caller
    // that passes its own text gets no log line for a check that finds enough room.
    if (!fullLog) host::Printf("card has %d, needs %d\n", w.cardInfo.freeKb, w.cardNeededKb);
    if (w.cardInfo.freeKb < w.cardNeededKb) {
      host::Printf(fullLog ? fullLog : "MC FULL in sp, card has %d, needs %d\n", w.cardInfo.freeKb, w.cardNeededKb);
      MenuGoto(sp::kCardFull, true, true);
      return CardCheck::Diverted;
    }
    return CardCheck::Passed;
  }
  return CardCheck::Running;
}

/// One card request polled a frame at a time: true once it has answered, with `result`.
bool Answered(int& result) {
  const auto answer = card::Poll();
  if (!answer) return false;
  result = *answer;
  return true;
}

// A negative slot, given when no setting is highlighted, empties both lines. A setting without a
// known combination shows no number, and its hardware line says kNoHardware.
void ShowSlotTexts(int slot) {
  const WizardState& w = Wizard();
  TString& number = SpText(sp::kConfigList, 1);
  TString& hardware = SpText(sp::kConfigList, 2);
  if (slot < 0) {
    number.SetText("");
    hardware.SetText("");
    return;
  }
  const auto index = static_cast<size_t>(slot);
  number.SetText(w.slotNumber[index].empty() ? "" : "#" + w.slotNumber[index]);
  hardware.SetText("Hardware: " + w.slotHardware[index]);
}

// Rebuilds the buttons of the list and of the delete page from the settings found. With two
// settings, buttons 0 and 1 carry their names and the targets 1 and 2, button 2 is NEW, button 3
// is DELETE and button 4 is hidden.
void FillSettingButtons() {
  const NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  const int count = std::min(m.ifc_menu_max, kMaxSettings);
  // Hides the buttons first, since an earlier and longer list may have left some showing. The loop
  // ends at kMaxSettings, so the last button of the list is dealt with further down.
  for (int i = 0; i < kMaxSettings; ++i) {
    SpButton(sp::kConfigList, i).target = kDeleteTarget;
    SpButton(sp::kConfigList, i).visible = 0;
    SpButton(sp::kDeleteWhich, i).visible = 0;
    host::Printf("counter = %d, ifc_menu_max = %d\n", i, m.ifc_menu_max);
  }
  for (int i = 0; i < count; ++i) {
    const std::string& name = m.ifc_list[static_cast<size_t>(i)].usr_name;
    for (int page : {sp::kConfigList, sp::kDeleteWhich}) {
      TButton& button = SpButton(page, i);
      button.SetText(name);
      button.target = i + 1;
      button.visible = 1;
    }
    // The old records have to go here, because RecordCombination fills a slot just when its number
    // is empty.
    w.slotNumber[static_cast<size_t>(i)].clear();
    w.slotHardware[static_cast<size_t>(i)] = kNoHardware;
    w.slotCombination[static_cast<size_t>(i)].clear();
  }
  if (count < kMaxSettings) {
    SpText(sp::kConfigList, 0).SetText("Here you can create, edit, or delete an\nInternet Service Provider setting.");
    TButton& add = SpButton(sp::kConfigList, count);
    add.SetText("NEW"), add.target = kNewTarget, add.visible = 1;
    TButton& remove = SpButton(sp::kConfigList, count + 1);
    remove.SetText("DELETE"), remove.target = kDeleteTarget, remove.visible = 1;
    // With three settings DELETE itself stands on the last button, which must then stay visible.
    // With fewer, that button may still show from a fuller list.
    if (count + 1 < kSettingButtons - 1) SpButton(sp::kConfigList, kSettingButtons - 1).visible = 0;
  } else {
    SpText(sp::kConfigList, 0).SetText("Here you can edit, or delete an\nInternet Service Provider setting.");
    TButton& remove = SpButton(sp::kConfigList, kSettingButtons - 1);
    remove.SetText("DELETE"), remove.target = kDeleteTarget, remove.visible = 1;
  }
}

/// Takes the loaded combination's number and hardware into the slot of the setting that it attaches.
void RecordCombination(const std::string& envName) {
  // The link runs from the combination to the setting: its kAttachIfc value is compared with each
  // sys_name. A slot that has a number is passed over, so if two combinations attach the same
  // setting, the first one loaded counts. Call this before the next load starts, while loaded_data
  // still belongs to `envName`.
  const NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  const std::string_view attached = m.loaded_data.Get(kAttachIfc);
  for (size_t i = 0; i < m.ifc_list.size() && i < kMaxSettings; ++i) {
    if (m.ifc_list[i].sys_name != attached || !w.slotNumber[i].empty()) continue;
    w.slotNumber[i] = SpCombinationNumber(envName);
    w.slotCombination[i] = envName;
    w.slotHardware[i] = std::string(m.loaded_data.Get(kVendor)) + "/" + std::string(m.loaded_data.Get(kProduct));
  }
}

/// The combination of setting `slot`: the one that attaches it, else (when none was found) the one at its place.
int CombinationOf(int slot) {
  // Gives an index into env_list, or -1. With two combinations listed and no name recorded, slot 1
  // gives 1 and slot 2 gives -1, so callers must test the result before they use it.
  const NetCnfManager& m = NetManager();
  const std::string& name = Wizard().slotCombination[static_cast<size_t>(slot)];
  for (size_t i = 0; i < m.env_list.size(); ++i) {
    if (!name.empty() && m.env_list[i].usr_name == name) return static_cast<int>(i);
  }
  return slot < static_cast<int>(m.env_list.size()) ? slot : -1;
}

// Opens the question about leaving without saving, unless help, the exit question, this question
// or a popup is open, so that two overlays never start on top of each other from here.
void AskExitWithoutSaving() {
  MenuOverlayState& overlay = Menu().overlay;
  if (overlay.helpState || overlay.exitConfirmState || overlay.exitNoSaveState || overlay.popupState) return;
  overlay.exitNoSaveState = kOverlayStep;
  MenuPlay(kSoundConfirm);
}

// Puts the full kSpaceNeededKb, not the reduced amount of a check, in place of the first "%i". The
// texts are made when the pages are built and so cannot follow a later check.
std::string WithSpace(std::string_view text) {
  std::string result(text);
  if (const size_t at = result.find("%i"); at != std::string::npos) {
    result.replace(at, 2, std::to_string(kSpaceNeededKb));
  }
  return result;
}

}  // namespace

// Takes the digits at the end: "Combination12" gives "12". A name that does not end in a digit
// gives its last character, so "Home" gives "e". The result is empty just for an empty name, which
// matters to RecordCombination, where an empty number marks a free slot.
std::string SpCombinationNumber(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.size() && !name.empty()) --start;
  return std::string(name.substr(start));
}

// Tries the numbers from 1 to kMaxSettings and returns the first name not listed, so gaps are used
// again: with 1 and 3 taken, the result is "Combination2". When all are taken the result is empty,
// which the caller has to test.
std::string SpFreeCombinationName() {
  const NetCnfManager& m = NetManager();
  for (int k = 1; k <= kMaxSettings; ++k) {
    const std::string name = "Combination" + std::to_string(k);
    // Any combination listed holds its name, whichever database it was found in.
    const bool used =
        std::ranges::any_of(m.env_list, [&](const NetCnfListEntry& entry) { return entry.usr_name == name; });
    if (!used) return name;
  }
  return {};
}

// ---- Checks

void SpHandlerCardRequired(MenuPage& page) {
  // State 0 waits for the user, whose press of CONTINUE sets state 1. States 1 to 3 are the card
  // check, 4 passes one frame, 5 starts the configuration check and 6 waits for its result.
  NetCnfManager& m = NetManager();
  switch (page.entryState) {
    case 0:
      return;
    case 1:
    case 2:
    case 3: {
      // After a format the wizard goes to kLegal and not back to this page: a freshly formatted
      // card cannot hold another console's settings, so that check is not needed.
      const CardCheck check = RunCardCheck(page, 1, {sp::kCardRequired, sp::kCardRequired, sp::kLegal}, nullptr);
      if (check == CardCheck::Passed) page.entryState = 4;
      return;
    }
    case 4:
      page.entryState = 5;
      return;
    case 5:
      host::Print("checking config\n");
      NetCardCheckStart();
      page.entryState = 6;
      return;
    default:
      // The answer comes through card_check_result: -1 leads to the page about another console, 1
      // goes on, and with other values the page keeps waiting.
      if (m.card_check_result == -1) MenuGoto(sp::kOtherConsole, true, true);
      if (m.card_check_result == 1) MenuGoto(sp::kLegal, true, true);
      return;
  }
}

void SpHandlerAccessData(MenuPage& page) {
  // Done on each frame of the page, before the list can open, so both lists begin at their first
  // button whatever was highlighted the last time.
  SpFocusButton(sp::kConfigList, 0);
  SpFocusButton(sp::kDeleteWhich, 0);
  SpCheckCardAndList(page);
}

void SpCheckCardAndList(MenuPage& page) {
  // States 0 to 2 check the card, 3 and 4 update the lists, 5 and 6 load the combinations one
  // after another, and 7 opens the setting list. 99 has no case of its own, so nothing more
  // happens after a jump.
  NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  switch (page.entryState) {
    case 0:
    case 1:
    case 2:
      if (RunCardCheck(page, 0, {sp::kAccessData, sp::kAccessData, sp::kAccessData}, nullptr) == CardCheck::Passed) {
        page.entryState = 3;
      }
      return;
    case 3:
      NetListUpdateStart();
      page.entryState = 4;
      return;
    case 4:
      if (m.viewer_init != 0) return;
      // Without settings there is no list to show, so the user goes straight to naming one. BACK
      // must then lead to kLegal, because kAccessData would find no settings again and return to
      // the name page. State 7 restores the usual way back.
      if (m.ifc_menu_max <= 0) {
        SpPage(sp::kConfigName).backPage = sp::kLegal;
        SpEdit(sp::kConfigName, 0).Value().clear();
        MenuGoto(sp::kConfigName, true, true);
        page.entryState = 99;
        return;
      }
      FillSettingButtons();
      // From here on cardEntries is the index of the combination to load next. They are all loaded
      // because the attached setting and the hardware are read from loaded data, not from the
      // list.
      w.cardEntries = 0;
      page.entryState = 5;
      return;
    case 5:
      if (w.cardEntries >= static_cast<int>(m.env_list.size())) {
        page.entryState = 7;
        return;
      }
      NetSetEnvName(m.env_list[static_cast<size_t>(w.cardEntries)].usr_name);
      NetLoadEnvStart();
      page.entryState = 6;
      return;
    case 6:
      // Above 0 the load is still running, 0 is success, below 0 is failure. A combination that
      // fails is passed over, and its setting keeps kNoHardware unless another combination
      // attaches it.
      if (NetLoadEnvState() > 0) return;
      if (NetLoadEnvState() == 0) RecordCombination(m.env_list[static_cast<size_t>(w.cardEntries)].usr_name);
      ++w.cardEntries;
      page.entryState = 5;
      return;
    case 7:
      SpPage(sp::kConfigName).backPage = sp::kAccessData;
      SpText(sp::kConfigList, 1).SetText("");
      SpText(sp::kConfigList, 2).SetText("");
      MenuGoto(sp::kConfigList, true, true);
      page.entryState = 99;
      return;
    default:
      return;
  }
}

// ---- The setting list

void SpHandlerConfigList(MenuPage& page) {
  NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  switch (page.entryState) {
    // Looks on each frame for the focused button that stands for a setting. NEW and DELETE fail
    // the target test, since 0 and 10 lie outside 1 to kMaxSettings; the slot then stays -1 and
    // the texts are emptied.
    case 0: {
      int slot = -1;
      for (int i = 0; i < kSettingButtons; ++i) {
        const TButton& button = SpButton(sp::kConfigList, i);
        if (button.focused && button.visible && i < m.ifc_menu_max && button.target >= 1 &&
            button.target <= kMaxSettings) {
          slot = i;
        }
      }
      ShowSlotTexts(slot);
      return;
    }
    case 1:
      SpClear();
      NetLoadEnvStart();
      page.entryState = 2;
      return;
    case 2: {
      w.SpAolSetting = false;
      const int state = NetLoadEnvState();
      if (state > 0) return;
      // Set after a failed load too: the setting exists on the card, so SpSaveChoice still asks
      // before it is replaced. The set-up then goes on without SpFill2, with the entries as
      // SpClear left them.
      w.SpSettingLoaded = true;
      if (state < 0) {
        host::Print("Error loading configuration!\n");
      } else {
        SpFill2();
        // The authentication name decides: kAolNameValid makes this an AOL setting, and
        // SpLoadAolSetting then runs on top of SpFill2.
        const int aol = AolCheckProfileName(m.loaded_data.Get(host::netcnf::kAuthName));
        host::Printf("aol = %d\n", aol);
        if (aol == kAolNameValid) {
          w.SpAolSetting = true;
          host::Print("AOL Configuration\n");
          SpLoadAolSetting();
        }
      }
      page.entryState = 3;
      MenuGoto(sp::kConnectionType, true, true);
      return;
    }
    default:
      return;
  }
}

void SpPickConfig(TControl& button) {
  MenuPage& page = SpPage(sp::kConfigList);
  // Presses are ignored once a load is under way, as they would set other names in the middle of
  // it.
  if (page.entryState != 0) return;
  NetCnfManager& m = NetManager();
  const int target = button.target;
  if (target >= 1 && target <= kMaxSettings) {
    host::Printf("param = %d\n", target);
    // Targets count from 1, list places from 0. The names are set here first, and state 1 then
    // makes SpHandlerConfigList start the load.
    const auto index = static_cast<size_t>(target - 1);
    if (index < m.ifc_list.size()) NetSetIfcName(m.ifc_list[index].usr_name);
    if (const int combination = CombinationOf(target - 1); combination >= 0) {
      NetSetEnvName(m.env_list[static_cast<size_t>(combination)].usr_name);
    }
    page.entryState = 1;
  } else if (target == kNewTarget) {
    SpEdit(sp::kConfigName, 0).Value().clear();
    Wizard().SpSettingLoaded = false;
    Wizard().SpAolSetting = false;
    MenuGoto(sp::kConfigName, true, true);
  } else {
    MenuGoto(sp::kDeleteWhich, true, true);
  }
}

void SpNameConfig(TControl*) {
  const NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  const std::string name = SpEdit(sp::kConfigName, 0).Value();
  for (const NetCnfListEntry& entry : m.ifc_list) {
    if (entry.usr_name == name) MenuGoto(sp::kNameExists, true, true);
  }
  w.SpAolSetting = false;
  w.SpSettingLoaded = false;
  NetSetIfcName(name);
  if (const std::string combination = SpFreeCombinationName(); !combination.empty()) NetSetEnvName(combination);
  SpClear();
  MenuGoto(sp::kHaveIsp, true, true);
}

// ---- Deleting

void SpPickDeleteConfig(TControl& button) {
  const NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  const int target = button.target;
  host::Printf("param = %d\n", target);
  const auto index = static_cast<size_t>(target - 1);
  // Target 0 would become a huge unsigned index, and the second test catches a place beyond the
  // list.
  if (target < 1 || index >= m.ifc_list.size()) return SpRefuse();
  // Button 1 is DELETE, and its label takes the name of the setting so that the user sees what
  // will go. Nothing is removed yet: the places and names are stored for SpHandlerDeleteConfig.
  SpButton(sp::kDeleteSure, 1).SetText("DELETE: " + m.ifc_list[index].usr_name);
  w.deleteIfc = target - 1;
  w.deleteEnv = CombinationOf(target - 1);
  NetSetIfcName(m.ifc_list[index].usr_name);
  if (w.deleteEnv >= 0) NetSetEnvName(m.env_list[static_cast<size_t>(w.deleteEnv)].usr_name);
  MenuGoto(sp::kDeleteSure, true, true);
}

namespace {

/// The steps of deleting one setting: its IFC entry, its DEV entry when no other setting uses it, its ENV entry,
/// and the whole database when it was the last.
enum DeleteConfigStep : int {
  kDeleteAskCard = 0,
  kDeleteCardAnswer = 1,
  kDeleteScan = 2,
  kDeleteIfc = 3,
  kDeleteDevice = 4,
  kDeleteEnv = 5,
  kDeleteEnvDone = 6,
  kDeleteCheckLast = 7,
  kDeleteDatabase = 8,
  kDeleteReturn = 9,
  // This step and kDeleteLeft have no case in the handler and fall to its default, so nothing runs
  // a second time after a jump.
  kDeleteReturned = 10,
  kDeleteLeft = 99,
};

}  // namespace

void SpHandlerDeleteConfig(MenuPage& page) {
  // Works from what SpPickDeleteConfig stored. The deletions are tasks, started in one state and
  // awaited in a later one before the next begins. A task state above 0 means that it is still
  // running; any other value lets the sequence go on.
  NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  int result = 0;
  switch (page.entryState) {
    case kDeleteAskCard:
      if (card::GetInfo(kSlot1, &w.cardInfo)) page.entryState = kDeleteCardAnswer;
      return;
    case kDeleteCardAnswer:
      if (!Answered(result)) return;
      if (NoUsableCard(result, w.cardInfo)) {
        // This handler does not use RunCardCheck, so it stores the way back from the problem page
        // itself.
        w.SpCardReturnPage = sp::kAccessData;
        MenuGoto(sp::kNoCard, true, true);
        page.entryState = kDeleteLeft;
        return;
      }
      // Counted before anything is deleted: 1 means that this combination is the last one, and
      // kDeleteCheckLast then removes the whole database.
      w.envCountBeforeDelete = m.env_menu_max;
      // The scan has to run while the IFC entry still exists. The count of the device's users then
      // includes the setting being deleted, so 1 means that no other setting needs the device,
      // while with 2 the DEV entry stays.
      NetAttachScanStart();
      page.entryState = kDeleteScan;
      return;
    case kDeleteScan:
      if (NetAttachScanState() != 0) return;
      host::Printf("num of dups = %d\n", NetCountDevUsers());
      page.entryState = kDeleteIfc;
      return;
    case kDeleteIfc:
      host::Print("Delete IFC\n");
      NetDeleteIfcStart(w.deleteIfc);
      page.entryState = kDeleteDevice;
      return;
    case kDeleteDevice:
      if (NetDeleteIfcState() > 0) return;
      w.deleteDevice = false;
      if (NetCountDevUsers() == 1) {
        for (size_t i = 0; i < m.dev_list.size(); ++i) {
          // The deletion takes a place in dev_list, but current_dev holds a sys_name, hence the
          // search. If no entry matches, deleteDevice stays false and nothing is started.
          if (m.dev_list[i].sys_name != m.current_dev) continue;
          host::Print("Delete DEV\n");
          NetDeleteDevStart(static_cast<int>(i));
          w.deleteDevice = true;
          break;
        }
      }
      page.entryState = kDeleteEnv;
      return;
    case kDeleteEnv:
      // Waits just when a device deletion was started; deleteDevice was reset in the step before,
      // so an earlier run cannot mislead it.
      if (w.deleteDevice && NetDeleteDevState() > 0) return;
      host::Print("Delete ENV\n");
      NetDeleteEnvStart(w.deleteEnv);
      page.entryState = kDeleteEnvDone;
      return;
    case kDeleteEnvDone:
      if (NetDeleteEnvState() > 0) return;
      host::Print("Delete completed\n");
      page.entryState = kDeleteCheckLast;
      return;
    case kDeleteCheckLast:
      host::Printf("env_menu_max = %d\n", m.env_menu_max);
      host::Printf("ifc_menu_max = %d\n", m.ifc_menu_max);
      host::Printf("dev_menu_max = %d\n", m.dev_menu_max);
      if (w.envCountBeforeDelete != 1) {
        host::Print("Done deleting\n");
        page.entryState = kDeleteReturn;
        return;
      }
      host::Print("No configs left, deleting RIRERUZI folder\n");
      Net_Delete_All();
      page.entryState = kDeleteDatabase;
      return;
    case kDeleteDatabase:
      // A failed removal of the whole database still returns to the list, which shows what is left.
      if (m.delete_flag == kDeleteAllDone || m.delete_flag == kTaskFailed) page.entryState = kDeleteReturn;
      return;
    case kDeleteReturn:
      // kAccessData reads the card again, so the list is rebuilt from what is left, or the name
      // page opens if nothing is.
      MenuGoto(sp::kAccessData, true, true);
      page.entryState = kDeleteReturned;
      return;
    default:
      return;
  }
}

void SpConfirmDeleteCardData(TControl&) {
  // The state leaves 0 with the first press, so a second one cannot start the removal again. The
  // handler has no case for 0 and rests until then.
  MenuPage& page = SpPage(sp::kDeleteOther);
  if (page.entryState != 0) return;
  Net_Delete_All();
  page.entryState = 1;
}

void SpHandlerDeleteCardData(MenuPage& page) {
  NetCnfManager& m = NetManager();
  WizardState& w = Wizard();
  // Static, because the listing is requested on one frame and read on later ones; an ordinary
  // local array would be gone by then.
  static std::array<card::DirectoryEntry, kListEntries> entries;
  int result = 0;
  switch (page.entryState) {
    case 1:
      if (m.delete_flag == kTaskFailed) {
        // The other console's database could not be removed: back to the card page, to try another card.
        MenuGoto(sp::kCardRequired, true, true);
        page.entryState = 99;
        return;
      }
      // The network database goes first. The setup folder is listed once that task reports
      // kDeleteAllDone.
      if (m.delete_flag != kDeleteAllDone) return;
      if (card::List(kSlot1, std::string(kSetupFolder) + "/*", false, entries)) page.entryState = 2;
      return;
    case 2:
      if (!Answered(result)) return;
      // An absent folder has nothing to remove.
      w.cardEntries = std::max(result, 0);
      // A negative result skips the folder. With 5 entries, state 3 works down from index 4, and
      // state 4 ends the loop once the count is below 3, so entries 0 and 1 are not deleted by
      // name. With fewer than 3, the folder itself is removed at once.
      page.entryState = result < 0 ? 7 : w.cardEntries >= 3 ? 3 : 5;
      return;
    case 3: {
      --w.cardEntries;
      const std::string path = std::string(kSetupFolder) + "/" + entries[static_cast<size_t>(w.cardEntries)].name;
      if (card::Delete(kSlot1, path)) page.entryState = 4;
      return;
    }
    case 4:
      if (!Answered(result)) return;
      page.entryState = w.cardEntries >= 3 ? 3 : 5;
      return;
    case 5:
      if (card::Delete(kSlot1, kSetupFolder)) page.entryState = 6;
      return;
    case 6:
      if (!Answered(result)) return;
      page.entryState = 7;
      return;
    case 7:
      MenuGoto(sp::kLegal, true, true);
      page.entryState = 99;
      return;
    default:
      return;
  }
}

// ---- Formatting and saving

void SpHandlerFormat(MenuPage& page) {
  WizardState& w = Wizard();
  int result = 0;
  switch (page.entryState) {
    case 0:
      Card().port = 0, Card().slot = 0;
      if (card::GetInfo(kSlot1, &w.cardInfo)) page.entryState = 1;
      return;
    case 1:
      if (!Answered(result)) return;
      // The card is looked at again, as it may have been changed since the question was asked. One
      // that is formatted by now is not formatted again but leads to kFormatFailed, so its data is
      // not erased.
      if (NoUsableCard(result, w.cardInfo)) {
        MenuGoto(sp::kNoCard, true, true);
      } else if (w.cardInfo.formatted) {
        MenuGoto(sp::kFormatFailed, true, true);
      } else {
        MCFormat();
        page.entryState = 2;
        return;
      }
      page.entryState = 99;
      return;
    case 2:
      host::Printf("mc called = %d\n", Card().formatPending ? 1 : 0);
      // The format goes on over several frames, and formatPending tells when it has ended. The
      // page opened next was stored by the check that found the card unformatted.
      if (Card().formatPending) return;
      MenuGoto(w.SpCardFormattedPage, true, true);
      page.entryState = 99;
      return;
    default:
      return;
  }
}

void SpHandlerSave(MenuPage& page) {
  NetCnfManager& m = NetManager();
  switch (page.entryState) {
    case 0:
    case 1:
    case 2:
      // All three ways back are this page itself, so once the problem is dealt with, the save
      // begins again with a new check.
      if (RunCardCheck(page, 0, {sp::kSaving, sp::kSaving, sp::kSaving}, "MC FULL in SP, card has %d, needs %d\n") ==
          CardCheck::Passed) {
        page.entryState = 3;
      }
      return;
    case 3:
      NetSaveStart();
      page.entryState = 4;
      return;
    case 4: {
      const int state = NetSaveState();
      // The save gives 0 or more while it works and a negative value at its end, for success as
      // well as for failure.
      if (state >= 0) return;
      page.entryState = 5;
      // Space can still run out although the check passed. kCardFull then leads back to this page,
      // through the return page that the check stored.
      if (state == kTaskFailed && m.save_error == kSaveNoSpace) {
        host::Print("MC FULL in Net\n");
        MenuGoto(sp::kCardFull, true, true);
      } else if (state == kSaveDone) {
        host::Print("Writing config files was successful\n");
        MenuGoto(sp::kWelcome, true, true);
      } else {
        host::Print("Writing config files was unsuccessful\n");
        if (state == kTaskFailed) host::Printf("Net error = %d\n", m.save_error);
        MenuGoto(sp::kSaveError, true, true);
      }
      return;
    }
    default:
      return;
  }
}

void SpConfirmDeleteConfig(TControl&) { MenuGoto(sp::kDeleteConfig, true, true); }
// A setting loaded from the card would replace the saved one, so the user is asked first. A new
// one goes straight to saving.
void SpSaveChoice(TControl&) { MenuGoto(Wizard().SpSettingLoaded ? sp::kOverwrite : sp::kSaving, true, true); }
// The target is read when the button is pressed, not when the page is built, because several pages
// share the problem pages.
void SpCardReturn(TControl&) { MenuGoto(Wizard().SpCardReturnPage, true, true); }
void SpCardReturnNoFormat(TControl&) { MenuGoto(Wizard().SpCardNoFormatPage, true, true); }

// ---- The pages

void SpBuildCardPages() {
  SpMake({sp::kCardRequired,
          "Memory Card Required",
          {"HELP", "MAIN MENU", "", "CONTINUE"},
          0,
          WithSpace("Your setting is saved on a memory card\n(DZ2) in MEMORY CARD slot 1, with at\nleast %iKB "
                    "free.\n\nInsert the memory card (DZ2) and\npress the [X] button to continue."),
          "Settings are saved on the memory\ncard (DZ2) in MEMORY CARD slot 1.\n\n\n\n\n\nPress the [T1] button to "
          "exit Help."});
  // Starts the check from state 0 alone, so a press while it runs does not restart it.
  auto startCheck = [](TControl&) {
    if (SpPage(sp::kCardRequired).entryState == 0) SpPage(sp::kCardRequired).entryState = 1;
  };
  SpAddDefault(0, startCheck);
  // The second way to continue may come without a control, and then nothing is started.
  MenuBuildingPage().continueTarget = [startCheck](TControl* control) {
    if (control) startCheck(*control);
  };
  SpOnFrame(sp::kCardRequired, SpHandlerCardRequired);

  SpMake({sp::kNoCard,
          "No Memory Card",
          {"HELP", "MAIN MENU", "", "CONTINUE"},
          0,
          WithSpace("Unable to find a memory card (DZ2) in\nMEMORY CARD slot 1.\n\nPlease insert a memory card "
                    "(DZ2) with\nat least %iKB free and press the [X]\nbutton to continue."),
          "No memory card (DZ2) was detected\nin MEMORY CARD slot 1.\n\n\n\n\n\nPress the [T1] button to exit "
          "Help."});
  SpAddDefault(0, SpCardReturn);

  SpMake({sp::kCardFull,
          "Memory Card Full",
          {"HELP", "MAIN MENU", "", "CONTINUE"},
          0,
          WithSpace("The memory card (DZ2) in MEMORY CARD\nslot 1 does not have enough free space.\n\nPlease insert "
                    "a memory card (DZ2)\nwith at least %iKB free and press\nthe [X] button to continue."),
          WithSpace("The memory card (DZ2) that you have\ninserted is full. Insert a memory\ncard (DZ2) with at least "
                    "%iKB\nfree to proceed.\n\n\n\nPress the [T1] button to exit Help.")});
  SpAddDefault(0, SpCardReturn);

  // DO NOT FORMAT goes to the page that the check stored. FORMAT has a fixed page, whose handler
  // does the work.
  SpMakeChoicePage(
      {sp::kUnformatted,
       "Unformatted Memory Card",
       {"HELP", "MAIN MENU", "BACK", "OK"},
       sp::kCardRequired,
       "Your memory card (DZ2) in MEMORY\nCARD slot 1 is unformatted.\n\nSelect FORMAT to format it, or insert "
       "a\ndifferent memory card (DZ2) and select\nDO NOT FORMAT.",
       "Formatting erases everything on the\nmemory card (DZ2).\n\n\n\n\n\nPress the [T1] button to exit Help."},
      290, {{"DO NOT FORMAT", 0, SpCardReturnNoFormat}, {"FORMAT", sp::kFormatting}});

  SpMake({sp::kFormatting,
          "Formatting Memory Card",
          {"", "", "", ""},
          0,
          "Formatting the memory card (DZ2).\n\nPlease do not remove the memory card\n(DZ2) from MEMORY CARD slot 1.",
          ""});
  SpOnFrame(sp::kFormatting, SpHandlerFormat);

  Wizard().saveHelp =
      SpMake({sp::kSave,
              "SP Save",
              {"HELP", "MAIN MENU", "", "SAVE"},
              0,
              "Press the [X] button to save your\nISP setting.",
              "Removing the memory card (DZ2)\nwhile saving may result in data\ncorruption.\n\n\n\n\nPress the [T1] "
              "button to exit Help."});
  SpAddDefault(0, SpSaveChoice);
  MenuBuildingPage().screen->SetAction(Action::Start, [](TControl&) { AskExitWithoutSaving(); });

  SpMakeInfoPage(
      {sp::kSaveError,
       "SP Save Error",
       {"HELP", "MAIN MENU", "", "CONTINUE"},
       0,
       "Your ISP setting could not be saved.\n\nPress the [X] button to try again.",
       "Check that the memory card (DZ2) is\nin MEMORY CARD slot 1 and is not\nremoved while saving.\n\n\n\n\n"
       "Press the [T1] button to exit Help."},
      sp::kSave);

  SpMake({sp::kFormatFailed,
          "Could Not Format Memory Card",
          {"", "MAIN MENU", "", "CONTINUE"},
          0,
          "Failed to format memory card (DZ2).\n\n\n\n\n\nPress the [X] button to continue.",
          ""});
  SpAddDefault(0, SpCardReturn);

  SpMake({sp::kSaving,
          "Saving to Memory Card",
          {"", "", "", ""},
          0,
          "Saving your ISP setting.\n\nPlease do not remove the memory card\n(DZ2) from MEMORY CARD slot 1.",
          ""});
  SpOnFrame(sp::kSaving, SpHandlerSave);

  SpMake({sp::kConfigList,
          "Config Screen 1",
          {"HELP", "MAIN MENU", "BACK", "OK"},
          sp::kLegal,
          "Here you can create, edit, or delete an\nInternet Service Provider setting.",
          "Choose a setting to edit it, NEW to\nmake another, or DELETE to remove\none. A memory card (DZ2) holds "
          "up\nto four settings.\n\n\n\nPress the [T1] button to exit Help."});
  // Five buttons, then the highlighted setting's number and hardware, all above the frame's rule over the legend.
  constexpr int kFirstButtonY = 176, kButtonPitch = 27, kNumberY = 314, kHardwareY = 338;
  // These two become texts 1 and 2, after the body at 0. ShowSlotTexts and SpCheckCardAndList
  // address them by these numbers, so their order must stay.
  MenuStr("", 100, kNumberY, Align::Left);
  MenuStr("", 100, kHardwareY, Align::Left);
  // The buttons stand at y 176 to 176 + 27 * 4 = 284, above the number at 314. They stay hidden
  // until FillSettingButtons gives them a label and a target.
  for (int i = 0; i < kSettingButtons; ++i) {
    SpAddButton("", kFirstButtonY + kButtonPitch * i, kDeleteTarget, SpPickConfig).visible = 0;
  }
  SpOnFrame(sp::kConfigList, SpHandlerConfigList);

  // The back page given here is a start value: SpCheckCardAndList sets it to kLegal or
  // kAccessData, depending on whether there are settings.
  SpMakeFieldPage(
      {sp::kConfigName,
       "Config Screen 2",
       {"HELP", "MAIN MENU", "BACK", ""},
       sp::kAccessData,
       "Enter a name for your new ISP setting.",
       "The name may hold up to 20\ncharacters, but no comma and no\nbackslash.\n\n\n\n\nPress the [T1] button "
       "to exit Help."},
      1, SpNameConfig);
  // The help text above names the same limit of 20, so the two have to change together.
  SpAddField("Name:", 180, 0, "name", 20).mask = "R";

  SpMakeInfoPage(
      {sp::kOtherConsole,
       "Found Different Configuration",
       {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
       sp::kCardRequired,
       "The memory card (DZ2) in MEMORY CARD\nslot 1 holds network settings that\nwere made on another "
       "console.\n\nPress the [X] button to continue.",
       "Network settings can be used only\non the console that made them.\n\n\n\n\n\nPress the [T1] button to "
       "exit Help."},
      sp::kDeleteOther);

  // DELETE has no target page, since the removal runs on this page: SpConfirmDeleteCardData starts
  // it, and the frame handler leads on to kLegal, or to kCardRequired if the database could not be
  // removed.
  SpMakeChoicePage(
      {sp::kDeleteOther,
       "Delete Different Configuration",
       {"", "MAIN MENU", "BACK", "OK"},
       sp::kOtherConsole,
       "Delete the other console's network\nsettings from this memory card (DZ2)?\n\nChoose DO NOT DELETE to "
       "insert\nanother memory card (DZ2).",
       ""},
      290, {{"DO NOT DELETE", sp::kCardRequired}, {"DELETE", 0, SpConfirmDeleteCardData}});
  SpOnFrame(sp::kDeleteOther, SpHandlerDeleteCardData);

  SpMake({sp::kNameExists,
          "Configuration Name Exists",
          {"HELP", "MAIN MENU", "BACK", ""},
          sp::kConfigName,
          "A setting of that name exists already.\n\nPress the [T] button to choose\nanother name.",
          "Each ISP setting on the memory card\n(DZ2) needs a name of its own.\n\n\n\n\n\nPress the [T1] button to "
          "exit Help."});

  SpMake({sp::kDeleteWhich,
          "Delete Which Config?",
          {"HELP", "MAIN MENU", "BACK", "OK"},
          sp::kAccessData,
          "Which ISP setting do you want to\ndelete?",
          "The setting is removed from the\nmemory card (DZ2).\n\n\n\n\n\nPress the [T1] button to exit Help."});
  // Targets count from 1, as SpPickDeleteConfig expects. FillSettingButtons shows as many buttons
  // as there are settings.
  for (int i = 0; i < kMaxSettings; ++i) SpAddButton("", 200 + 34 * i, i + 1, SpPickDeleteConfig).visible = 0;

  // DELETE must stay the second button, because SpPickDeleteConfig writes the name of the setting
  // on button 1.
  SpMakeChoicePage({sp::kDeleteSure,
                    "Delete Config Sure?",
                    {"HELP", "MAIN MENU", "BACK", "OK"},
                    sp::kDeleteWhich,
                    "Are you sure that you want to delete\nthis ISP setting?",
                    "A deleted setting cannot be brought\nback.\n\n\n\n\n\nPress the [T1] button to exit Help."},
                   260, {{"DO NOT DELETE", sp::kAccessData}, {"DELETE", sp::kDeleteConfig, SpConfirmDeleteConfig}});

  SpMakeInfoPage({sp::kLegal,
                  "Legal Warning",
                  {"HELP", "MAIN MENU", "BACK", "CONTINUE"},
                  sp::kCardRequired,
                  "Your ISP may charge for the time that\nyou are connected. Telephone charges\nmay apply to dial-up "
                  "connections.\n\nPress the [X] button to continue.",
                  "Check the charges with your ISP\nand your telephone company.\n\n\n\n\n\nPress the [T1] button to "
                  "exit Help."},
                 sp::kAccessData);

  SpMake({sp::kOverwrite,
          "Overwrite Warning?",
          {"", "MAIN MENU", "BACK", "OK"},
          sp::kSave,
          "The setting that you edited will\nreplace the one saved on the memory\ncard (DZ2).",
          ""});
  // Asks about leaving without saving, while BACK returns to the save page with the changes still
  // unsaved.
  SpAddButton("DO NOT OVERWRITE", 260, 0, [](TControl&) { AskExitWithoutSaving(); });
  SpAddButton("OVERWRITE", 300, sp::kSaving);

  // This page and kAccessData have no legend and no buttons: the user waits while the frame
  // handler works, and the handler makes the jump to the next page.
  SpMake({sp::kDeleteConfig, "Config Handler ", {"", "", "", ""}, 0, "Deleting the ISP setting...", ""});
  SpOnFrame(sp::kDeleteConfig, SpHandlerDeleteConfig);

  SpMake({sp::kAccessData, "Config Handler ", {"", "", "", ""}, 0, "Reading the memory card (DZ2)...", ""});
  SpOnFrame(sp::kAccessData, SpHandlerAccessData);
}

}  // namespace konfigo

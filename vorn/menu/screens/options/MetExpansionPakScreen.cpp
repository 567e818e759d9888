/*
 * Runs a disc exchange as a chain of per-frame steps between two fades. Enter blacks out the
 * menus, OnFadeOutDone arms the prompt time, and Update lets Waiting open the first box and then
 * start StepExchange, which keeps its place in step and takes the next code from MetDiscSwap.
 * MetDiscSwap reaches the drive through whatever MetDiscDrive is set. The dialogue callbacks steer
 * the chain from the side, by opening further boxes and setting scanning. Finish ends the
 * exchange; Leave and OnFadeInDone then hand over to the next screens.
 */
#include "vorn/menu/screens/options/MetExpansionPakScreen.h"

#include "host/disc/Drive.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Archives.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/platform/file/Async.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/script/AlbumCache.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetExpansionPakScreen);

namespace {

// OnDialogDone and OnDialogShown tell by these keys which box is reporting, so each box needs a
// key of its own.
constexpr const char* kPrepareKey = "expansion_prepare";
constexpr const char* kCheckKey = "expansion_check";
constexpr const char* kLoadKey = "expansion_load";
constexpr const char* kDoneKey = "expansion_done";
constexpr const char* kNetErrorKey = "expansion_net_error";
constexpr const char* kNetMain = "MetNetMainScreen";

constexpr int kNetDiscBack = 335;
constexpr int kNetDiscRequired = 336;
constexpr int kPrepare = 337;
constexpr int kInsert = 338;
constexpr int kFailed = 339;
constexpr int kScanning = 340;
constexpr int kDiscName = 341;
constexpr int kLoaded = 342;

MetDiscDrive gConsoleDrive;
MetDiscDrive* gDrive = &gConsoleDrive;

}  // namespace

bool MetDiscDrive::Busy() { return host::disc::Busy(); }
bool MetDiscDrive::Ready() { return host::disc::Ready(); }
MetDiscDrive::Disc MetDiscDrive::Type() {
  switch (host::disc::GetType()) {
    case host::disc::Type::None:
      return Disc::None;
    case host::disc::Type::GameCd:
      return Disc::GameCd;
    case host::disc::Type::GameDvd:
      return Disc::GameDvd;
    default:
      return Disc::Other;
  }
}
bool MetDiscDrive::Stop() { return host::disc::StartStop(); }
bool MetDiscDrive::Tray(bool open) {
  // The tray moves only while the drive runs no command.
  if (host::disc::Busy()) return false;
  if (open) {
    host::disc::OpenTray();
  } else {
    host::disc::CloseTray();
  }
  return true;
}
void MetDiscDrive::SetMedia(bool dvd) {
  host::disc::SetMediaMode(dvd ? host::disc::Media::Dvd : host::disc::Media::Cd);
}
MetDiscDrive* MetDiscDrive::Get() { return gDrive; }
// The pointer is stored without taking ownership, so a drive put in here must outlive its use. The
// fallback keeps Get from returning null, which its callers rely on.
void MetDiscDrive::Set(MetDiscDrive* drive) { gDrive = drive ? drive : &gConsoleDrive; }

// The drive state is left alone here; ResetOpen and ResetClose put it back to Start before an
// opening or a closing.
void MetDiscSwap::Reset() {
  waitCount = 0;
  waitLimit = kWaitLimit;
  driveControl = ConfigBootMode() == BootMode::CdOnly ? 1 : 0;
  noDisc = 0;
}

int MetDiscSwap::CheckArchives() {
  // Reads still queued need the archives, so the queue is drained first, over as many frames as it
  // takes. A failed close gives the same code and is simply tried again.
  if (AsyncQueueCounts().pending > 0) {
    AsyncService();
    return kNotClosed;
  }
  return CloseArk() ? kClosed : kNotClosed;
}

int MetDiscSwap::WaitTrayOpen() {
  if (!driveControl) {
    driveState = Drive::TrayOpen;
    return kTrayOpen;
  }
  MetDiscDrive* drive = MetDiscDrive::Get();
  switch (driveState) {
    case Drive::Start:
      // An empty drive has nothing to stop: the test short-circuits and no stop request is sent.
      if (drive->Type() == MetDiscDrive::Disc::None || drive->Stop()) {
        driveState = Drive::Stopping;
        return kOpening;
      }
      driveState = Drive::Start;
      return kOpenRefused;
    case Drive::Stopping:
      if (drive->Busy()) return kOpening;
      driveState = Drive::OpeningTray;
      return kOpening;
    case Drive::OpeningTray:
      if (drive->Tray(true)) return kTrayOpen;
      driveState = Drive::Start;
      return kOpenRefused;
    default:
      return kOpening;
  }
}

int MetDiscSwap::DiscTypeCheck() {
  MetDiscDrive* drive = MetDiscDrive::Get();
  switch (drive->Type()) {
    case MetDiscDrive::Disc::None:
      noDisc = 1;
      return kNoDisc;
    case MetDiscDrive::Disc::GameCd:
      drive->SetMedia(false);
      return kDiscReady;
    case MetDiscDrive::Disc::GameDvd:
      drive->SetMedia(true);
      return kDiscReady;
    default:
      return kBadDisc;
  }
}

// Call again each frame while it returns kClosing. With a limit of 1800, a drive that stays
// unready gives kClosing for 1801 calls after the tray closes; the 1802nd finds waitCount at 1801
// and checks the disc regardless.
int MetDiscSwap::WaitDiscReady() {
  if (!driveControl) {
    driveState = Drive::Ready;
    return kDiscReady;
  }
  MetDiscDrive* drive = MetDiscDrive::Get();
  switch (driveState) {
    case Drive::Start:
      if (!drive->Busy()) driveState = Drive::ClosingTray;
      return kClosing;
    case Drive::ClosingTray:
      if (!drive->Tray(false)) return kCloseRefused;
      waitCount = 0;
      driveState = Drive::SpinningUp;
      return kClosing;
    case Drive::SpinningUp:
      if (waitCount > waitLimit) driveState = Drive::Ready;  // gives up waiting and looks at the disc anyway
      if (drive->Ready()) {
        driveState = Drive::Ready;
        return kClosing;
      }
      ++waitCount;
      if (driveState != Drive::Ready) return kClosing;
      return DiscTypeCheck();
    case Drive::Ready:
      return DiscTypeCheck();
    default:
      return kClosing;
  }
}

// Reports kTrayOpen until a controlled drive is ready, so the caller can poll it while the player
// changes the disc.
int MetDiscSwap::CheckDiscType() {
  if (!driveControl || !MetDiscDrive::Get()->Ready()) return kTrayOpen;
  return DiscTypeCheck();
}

int MetDiscSwap::Remount() {
  if (driveControl && !MetDiscDrive::Get()->Ready()) return kNotMountable;
  if (!InitArk()) return kBadDisc;
  ScriptExec(ExprId::InitNewAlbum);
  return kMounted;
}

MetExpansionPakScreen::MetExpansionPakScreen(MetRenderer* renderer, int loadZone)
    : MetFadeScreen(renderer, loadZone, "dlg", "metagame/Shared", "dialogue") {}

MetScreen* MetExpansionPakScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetExpansionPakScreen(renderer, loadZone);
}

void MetExpansionPakScreen::Enter() {
  // The screen shows nothing of its own: only the black fade and the dialogue box above it.
  step = 0;
  swap.Reset();
  // Enter can run again on the same object, so flags left from an earlier exchange have to go.
  running = scanning = done = retry = trayHandled = 0;
  promptAt = startAt = 0.0f;
  fader->FadeOut(this, 1, kFadeTime, renderer->GetClock());
}

void MetExpansionPakScreen::Leave() { fader->FadeIn(this, 0, kFadeTime, renderer->GetClock()); }

// Arms the chain of times. With the fade done at 1000, the prepare box opens at 1010 and running
// is set at 1130, or at the first update after each time.
void MetExpansionPakScreen::OnFadeOutDone() { promptAt = renderer->GetClock() + kPromptDelay; }

void MetExpansionPakScreen::OpenPrepare() {
  MetMsgScreen::OpenProgress(kPrepareKey, MetGetText(MetText::kVornatica), MetGetText(kPrepare), this);
  // The black fade would otherwise cover the box.
  if (MetScreen* box = FindScreen(MetMsgScreen::kName)) renderer->RaiseView(box->GetView());
}

bool MetExpansionPakScreen::MustReturnNetDisc() const {
  const GlobalSettings* settings = GlobalSettings::Get();
  const bool expansion = settings && AlbumCache::AlbumNum() != settings->albumNumber;
  return TheApp().GetPlayMode() == static_cast<int>(PlayMode::Net) && expansion &&
         MetSharedState::Get()->nextScreen != kNetMain;
}

// A failed attempt takes precedence over the net case. The net box offers Continue alone, while
// the others have a second button.
void MetExpansionPakScreen::OpenCheck() {
  const ZuStr heading = MetGetText(MetText::kVornatica);
  if (retry) {
    MetMsgScreen::Ask(kCheckKey, heading, MetGetText(kFailed), {MetText::kRetry, MetText::kCancel}, this);
  } else if (MustReturnNetDisc()) {
    MetMsgScreen::Ask(kCheckKey, heading, MetGetText(kNetDiscBack), {MetText::kContinue}, this);
  } else {
    MetMsgScreen::Ask(kCheckKey, heading, MetGetText(kInsert), {MetText::kContinue, MetText::kCancel}, this);
  }
}

void MetExpansionPakScreen::Update(float now) {
  // Comes before the early return because the fade that Leave starts runs when done is already
  // set.
  fader->Update(now);
  if (done || Waiting(now) || !running) return;
  StepExchange();
}

// Zero means that no time is set. The prompt comes before the start, since opening the box is what
// arms startAt.
bool MetExpansionPakScreen::Waiting(float now) {
  if (promptAt != 0.0f) {
    if (promptAt <= now) {
      promptAt = 0.0f;
      OpenPrepare();
      startAt = renderer->GetClock() + kStartDelay;
    }
    return true;
  }
  if (startAt != 0.0f) {
    if (startAt <= now) {
      startAt = 0.0f;
      running = 1;
    }
    return true;
  }
  return false;
}

// One call may pass through several of these tests, so their order matters. Without drive control,
// the first call goes from kNotClosed through kClosed to kTrayOpen, the second hides the box, and
// later ones idle until scanning is set. Then one call yields kDiscReady and the next remounts and
// finishes.
void MetExpansionPakScreen::StepExchange() {
  if (step == MetDiscSwap::kNotClosed) step = swap.CheckArchives();
  if (step == MetDiscSwap::kClosed) {
    // A retry arrives with the state of the last closing, such as Ready, for which WaitTrayOpen
    // would return kOpening forever.
    swap.ResetOpen();
    step = swap.WaitTrayOpen();
    if (step == MetDiscSwap::kOpenRefused) step = MetDiscSwap::kBadDisc;
    // A refusal falls through to the restart below within the same call.
    if (step != MetDiscSwap::kBadDisc) return;
  }
  if (step == MetDiscSwap::kOpening) {
    step = swap.WaitTrayOpen();
    // A drive that refuses to stop or to open counts as a failed exchange, which starts over with the tray.
    if (step == MetDiscSwap::kOpenRefused) step = MetDiscSwap::kBadDisc;
  }
  // Done once per attempt: the check box uses the same message screen, and without the flag the
  // next frame would hide it too.
  if (step == MetDiscSwap::kTrayOpen && !trayHandled) {
    HideScreen(MetMsgScreen::kName);
    trayHandled = 1;
    return;
  }
  if (scanning) {
    if (step == MetDiscSwap::kTrayOpen) {
      // The opening leaves the state at OpeningTray, which WaitDiscReady would answer with
      // kClosing on every call.
      swap.ResetClose();
      step = swap.WaitDiscReady();
      return;
    }
  } else if (step == MetDiscSwap::kTrayOpen) {
    // Covers a player who closes the tray by hand before answering the check box: once the drive
    // is ready, the disc is examined without a close request.
    step = swap.CheckDiscType();
    if (step == MetDiscSwap::kDiscReady) {
      MetMsgScreen::OpenProgress(kLoadKey, MetGetText(MetText::kVornatica), MetGetText(kScanning), this);
    }
    return;
  }
  if (step == MetDiscSwap::kClosing) step = swap.WaitDiscReady();
  // After a refused tray close the remount waits for a drive that is ready, so the player can close it by hand.
  if (step == MetDiscSwap::kCloseRefused || step == MetDiscSwap::kDiscReady) step = swap.Remount();
  // Tries the mount again each frame until the drive is ready, but only once the scan box is up.
  if (step == MetDiscSwap::kNotMountable && scanning) {
    step = swap.Remount();
    return;
  }
  // Starts over from closing the archives. With retry set, the next check box reports the failure;
  // running stays set, so the start delay is not repeated.
  if (step == MetDiscSwap::kBadDisc || step == MetDiscSwap::kNoDisc) {
    scanning = 0;
    running = 1;
    retry = 1;
    trayHandled = 0;
    step = MetDiscSwap::kNotClosed;
    OpenPrepare();
    return;
  }
  if (step == MetDiscSwap::kMounted) Finish();
}

void MetExpansionPakScreen::Finish() {
  MetSessionTable::FillStages();
  MetSessionTable::FillArenas();
  // Update stops calling StepExchange from here on, so the tables and campaigns are refreshed once
  // per exchange.
  done = 1;
  if (VornAssetManager* assets = TheVornAssetManager()) {
    for (const auto& persona : assets->GetPrefabVornVector()) {
      if (persona) persona->campaign.SyncWithLevelList();
    }
  }
  for (const auto& persona : MetSharedState::PersonaList()) {
    if (persona) persona->campaign.SyncWithLevelList();
  }
  for (const auto& persona : MetSharedState::CardProfileList()) {
    if (persona) persona->campaign.SyncWithLevelList();
  }
  const ZuStr message = FormatZuStr("%s  \"%s\"  %s", MetGetText(kDiscName).c_str(),
                                    ScriptEvalString(ExprId::AlbumName).c_str(), MetGetText(kLoaded).c_str());
  MetMsgScreen::AskOrUpdate(kDoneKey, MetGetText(MetText::kVornatica), message, {MetText::kContinue}, this);
}

void MetExpansionPakScreen::OnDialogShown(const ZuStr& key) {
  if (key == kLoadKey) scanning = 1;
}

void MetExpansionPakScreen::OnDialogDone(const ZuStr& key, int) {
  if (key == kPrepareKey) {
    OpenCheck();
  } else if (key == kCheckKey) {
    // Every answer goes on to the scan; the tray is closed once the box is up.
    scanning = 0;
    MetMsgScreen::OpenProgress(kLoadKey, MetGetText(MetText::kVornatica), MetGetText(kScanning), this);
  } else if (key == kDoneKey) {
    // Asked again now that the new disc is mounted, because the album number may have changed with
    // it.
    if (MustReturnNetDisc()) {
      MetMsgScreen::Ask(kNetErrorKey, MetGetText(MetText::kError), MetGetText(kNetDiscRequired), {MetText::kOk}, this);
    } else {
      LeaveTowards(kExitForward, {});
    }
  } else if (key == kNetErrorKey) {
    step = MetDiscSwap::kNotClosed;
    swap.Reset();
    running = scanning = done = retry = trayHandled = 0;
    // A prompt time that is already due makes the next update arm startAt, so the exchange begins
    // again after the usual start delay.
    promptAt = renderer->GetClock();
    OpenPrepare();
  } else {
    LeaveTowards(kExitBack, {});
  }
}

void MetExpansionPakScreen::OnFadeInDone() {
  renderer->RemoveScreen(this);
  const ZuStr& next = MetSharedState::Get()->nextScreen;
  if (next == kNetMain) {
    // next refers to this same string and changes with it, so the calls below name kNetMain
    // directly.
    MetSharedState::Get()->nextScreen = kName;
    ShowScreen("MetHelpScreen");
    ShowScreen(kNetMain);
    FocusScreen(kNetMain);
  } else if (next == "MetNetServerScreen" || next == "MetNetLobrinScreen" || exitDirection != kExitBack) {
    ShowScreen("MetHelpScreen");
    ShowScreen("MetLeftGizmoSmallScreen");
    ShowScreen("MetTopLogoScreen");
    ShowScreen("MetMainScreen");
    FocusScreen("MetMainScreen");
  } else {
    ShowScreen("MetHelpScreen");
    ShowScreen("MetRightGizmoScreen");
    ShowScreen("MetConfigOptionsButtonsScreen");
    FocusScreen("MetConfigOptionsButtonsScreen");
  }
}

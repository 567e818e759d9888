/*
 * Carries the menu's slow work as small state machines driven by shared variables. A screen writes
 * a request, the owning loop acts on it in a later pass, and the loop writes back the state that
 * the screen polls. Music holds back the controls pictures: loading one starts only while the
 * music request is idle. A card check takes its request from 3 through 4, and 9 for a formatted
 * card, back to 0. The load thread raises its flag after its last resource is in place.
 */
#include "kioska/app/Workers.h"

#include <span>

#include "host/base/Format.h"
#include "host/card/Card.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "kioska/app/Boot.h"
#include "kioska/app/MenuData.h"
#include "kioska/app/Proc.h"
#include "kioska/app/SoundManager.h"
#include "kioska/res/ResMan.h"

namespace kioska {
namespace {

constexpr float kMusicPeriod = 0.1f;
constexpr int kFullMusicVolume = 4095;
// Compared with the freeKb that the card reports: 94 is too little, 95 is enough.
constexpr int kCardMinimumUnits = 95;
constexpr int kCardListEntries = 8;

// Volatile, as MusicPlay and MusicStop spin on it until the music thread changes it, and so must
// read it afresh on each turn.
volatile int gMusicRequest = 0;
// -1 while no stream is held. A pause keeps the handle and a stop drops it, which is how
// StartMusic knows whether to open the file.
int gMusicHandle = -1;
float gMusicClock = 0;
volatile bool gLoaded = false;
// Keeps the one-time part of the loading from running twice when MenuLoadThread is entered again;
// ResetMenuWorkers clears it.
bool gLoadedOnce = false;
ControlsPages gControls;
CardCheck gCards;

SoundManager* Sound() { return TheSoundManager(); }

// A play after a pause goes on with the stream already open. The volume is set again at the end
// because both pause and stop turn it to 0.
void StartMusic() {
  SoundManager* sound = Sound();
  if (!sound) return;
  sound->SndSetting(kFullMusicVolume, 0);
  if (gMusicHandle == -1) {
    gMusicHandle = kMusicStream;
    host::Printf("WavStreamOpen returned %d\n", sound->WavStreamOpen(gMusicHandle, DataPath("data/hs.wav")));
    sound->WavStreamPlay(gMusicHandle);
  } else {
    sound->WavStreamPlay(gMusicHandle);
  }
  sound->WavStreamVolume(gMusicHandle, kFullMusicVolume);
}

}  // namespace

// The wait lets a pending stop finish; a play written over it would keep the stream that was to be
// dropped. A pending pause is not waited for but replaced by the play.
void MusicPlay() {
  while (gMusicRequest == static_cast<int>(MusicRequest::Stop)) host::Yield();
  if (gMusicRequest != static_cast<int>(MusicRequest::Playing)) gMusicRequest = static_cast<int>(MusicRequest::Play);
}

// A pending play is first let through to Playing, the one state that is turned into a request
// here. When the music is idle, or a pause or stop is already pending, nothing changes.
void MusicStop(bool close) {
  while (gMusicRequest == static_cast<int>(MusicRequest::Play)) host::Yield();
  if (gMusicRequest == static_cast<int>(MusicRequest::Playing)) {
    gMusicRequest = static_cast<int>(close ? MusicRequest::Stop : MusicRequest::Pause);
  }
}

int MusicState() {
  switch (static_cast<MusicRequest>(gMusicRequest)) {
    case MusicRequest::Idle:
      return 0;
    case MusicRequest::Playing:
      return 1;
    default:
      return -1;
  }
}

MusicRequest GetMusicRequest() { return static_cast<MusicRequest>(gMusicRequest); }

void MenuMusicThread() {
  for (;;) {
    host::Yield();
    const float now = GetTimeSec();
    // Requests are looked at no more than once in 0.1 seconds, so the waits in MusicPlay and
    // MusicStop can last about that long.
    if (now - gMusicClock <= kMusicPeriod) continue;
    gMusicClock = now;
    SoundManager* sound = Sound();
    switch (static_cast<MusicRequest>(gMusicRequest)) {
      case MusicRequest::Playing:
        // A stream that is found not playing, as at its end, is opened again from the file, which
        // keeps the music going round.
        if (sound && sound->WavStreamStatus(gMusicHandle) != host::tonvark::kStreamPlaying) {
          sound->SndSetting(kFullMusicVolume, 0);
          sound->WavStreamOpen(gMusicHandle, DataPath("data/hs.wav"));
          sound->WavStreamPlay(gMusicHandle);
          sound->WavStreamVolume(gMusicHandle, kFullMusicVolume);
        }
        break;
      case MusicRequest::Stop:
        if (sound) {
          sound->WavStreamStop(gMusicHandle);
          sound->WavStreamVolume(gMusicHandle, 0);
        }
        gMusicHandle = -1;
        // Written after the stream has been dealt with, since Idle releases a waiting MusicPlay
        // and lets BackgroundLoadThread begin.
        gMusicRequest = static_cast<int>(MusicRequest::Idle);
        break;
      case MusicRequest::Pause:
        if (sound) {
          sound->WavStreamPause(gMusicHandle);
          sound->WavStreamVolume(gMusicHandle, 0);
        }
        gMusicRequest = static_cast<int>(MusicRequest::Idle);
        break;
      case MusicRequest::Play:
        StartMusic();
        gMusicRequest = static_cast<int>(MusicRequest::Playing);
        break;
      case MusicRequest::Idle:
        break;
    }
  }
}

void MenuLoadThread() {
  MenuData& menu = Menu();
  if (!gLoadedOnce) {
    gLoadedOnce = true;
    if (SoundManager* sound = Sound()) {
      const uint32_t bank = sound->SndLoadBank("data/nsetup");
      sound->SndBankSetting(1, bank);
      sound->SndSetting(kFullMusicVolume, 0);
    }
    LoadAppInfo();
    if (TheResMan()->Load("menu_res") < 0)
      host::Halt("The menu archive's resource set menu_res is missing or damaged.");
    menu.MakeTrayOpen();
    menu.mainBg.assign(size_t(GsScreenWidth()) * GsScreenHeight() * 3, 0);
    menu.demoBg.assign(menu.mainBg.size(), 0);
    menu.MakeLogos();
    menu.MakeChoices();
  }
  menu.demosSelection = 0;
  menu.testSelection = 0;
  BgLoad("mainBg", &menu.mainBg);
  BgLoad("demoBg", &menu.demoBg);
  menu.MakeDemoSprites();
  menu.LayOutDemos();
  host::Print("load finished\n");
  // Raised last, as MenuLoaded tells others that the backgrounds and demo sprites are there.
  gLoaded = true;
  for (;;) host::Yield();
}

std::string ControlsImage(std::string_view application, int page) {
  return host::Format("%s_control%d", std::string(application).c_str(), page);
}

void BackgroundLoadThread() {
  for (;;) {
    host::Yield();
    if (gControls.state != PageState::Wanted || MusicState() != 0) continue;
    BgLoad(ControlsImage(gControls.application, gControls.page), &gControls.image);
    // Set after BgLoad returns: it yields between rows, and a screen could otherwise show a
    // half-copied picture.
    gControls.state = PageState::Loaded;
  }
}

void CardStatusThread() {
  namespace card = host::card;
  // Card calls finish in a later pass, where Poll reports it, so what they fill must outlive the
  // pass that starts them.
  static card::Info info;
  static std::array<card::DirectoryEntry, kCardListEntries> entries;
  for (;;) {
    host::Yield();
    // CardCheckNext changes the port only while the request is 0, so this stays the same port's
    // entry through a whole check.
    CardStatus& status = gCards.status[gCards.port];
    switch (gCards.request) {
      case 3:
        card::GetInfo({gCards.port, 0}, &info);
        gCards.request = 4;
        break;
      case 4: {
        const std::optional<int> done = card::Poll();
        if (!done) break;
        gCards.type = static_cast<int>(info.type);
        gCards.freeUnits = info.freeKb;
        gCards.formatted = info.formatted;
        if (info.type == card::Type::Card && info.formatted) {
          card::List({gCards.port, 0}, "Online/*", false, entries);
          gCards.request = 9;
          break;
        }
        status = info.type == card::Type::Card ? CardStatus::Unformatted : CardStatus::NoCard;
        gCards.request = 0;
        break;
      }
      case 9: {
        const std::optional<int> done = card::Poll();
        if (!done) break;
        // One match settles the check whatever the free space. A result of 0 or kNoEntry means no
        // match, and only then does the space decide.
        if (*done > 0) {
          status = CardStatus::OnlineData;
          gCards.request = 0;
        } else if (*done < 0 && *done != card::kNoEntry) {
          gCards.request = 15;
        } else {
          status = gCards.freeUnits < kCardMinimumUnits ? CardStatus::NotEnoughSpace : CardStatus::Space;
          gCards.request = 0;
        }
        break;
      }
      default:
        break;
    }
  }
}

bool MenuLoaded() { return gLoaded; }

void ResetMenuWorkers() {
  gMusicRequest = 0;
  gMusicHandle = -1;
  gMusicClock = 0;
  gLoaded = false;
  gLoadedOnce = false;
  gControls = {};
  gCards = {};
}

ControlsPages& Controls() { return gControls; }
CardCheck& Cards() { return gCards; }

std::string_view CardStatusName(CardStatus status) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "Unknown",        "No Card", "Not Enough Free Space", "Unformatted Card", "Existing Configuration Data",
      "Space Available"};
  // A negative status becomes a huge index and so gets the first name, like a value above 5.
  const auto index = static_cast<size_t>(status);
  return index < kNames.size() ? kNames[index] : kNames[0];
}

// The port starts at 1, so the first call asks for port 0, the next one made when idle for port 1,
// and so on in turn. The answer is what the last finished check of port 0 left, not the check just
// begun.
CardStatus CardCheckNext() {
  if (gCards.request == 0) {
    gCards.port = 1 - gCards.port;
    gCards.request = 3;
  }
  return gCards.status[0];
}

}  // namespace kioska

/*
 * Implements the menu's screens as message functions for the process loop, along with the helpers
 * that queue and leave them. Screens share pictures and selections through Menu() and choose the
 * program to start through Launch().curApp. A change of screens raises the pad focus, fades the
 * current state out and queues what follows; the fade in then calls a screen function without a
 * slot, and that call lowers the focus again. If a leaving screen queues nothing, ProcRun returns
 * after its state and the launcher starts curApp.
 */
#include "kioska/app/Screens.h"

#include <memory>

#include "host/disc/FileService.h"
#include "host/gfx/Dma.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "kioska/app/Boot.h"
#include "kioska/app/Fade.h"
#include "kioska/app/Launcher.h"
#include "kioska/app/MenuData.h"
#include "kioska/app/Pad.h"
#include "kioska/app/SoundManager.h"
#include "kioska/app/Text.h"
#include "kioska/app/Workers.h"
#include "kioska/gfx/Font.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Scratchpad.h"
#include "kioska/movie/Movie.h"
#include "kioska/res/ResMan.h"

namespace kioska {

using namespace host::gfx;

namespace {

constexpr float kLegalSeconds = 5.0f;
// In seconds; it has to be longer than the fade out that a text screen ends with.
constexpr float kPushedAway = 100.0f;
constexpr int kClickChannel = 0, kClickNote = 70, kClickVelocity = 100;
constexpr int kTrayOpen = 1;
constexpr const char* kMenuFont = "morvel";
constexpr const char* kIntroMovie = "movies/net.pss";
constexpr const char* kHelpMovie = "movies/hlp.pss";
constexpr const char* kTrayText =
    "^S1.0 1.0 The disc tray has been opened.\nPress the   button on the DoriZovevud 2\n"
    "to close the disc tray and try to continue.";
constexpr int kTrayTextY = 180;
constexpr int kTraySize = 24;
/// The eject button's picture, in the gap of three spaces of the text's second line.
constexpr int kTrayX = 192, kTrayY = 203;

struct TestRecord {
  int up, down, left, right;
  int x, y;
  std::string_view sprite;
  std::string_view movie;
};
constexpr TestRecord kTestTable[] = {{-1, -1, 1, 1, 15, 143, "view", kHelpMovie}};
constexpr int kTestRecords = static_cast<int>(std::size(kTestTable));

/// The selection clamped into the one-record table.
const TestRecord& CurrentTest() {
  // The clamp is written back: the section table's selection 1 for the test suite becomes 0 here,
  // the only index there is.
  int& selection = Menu().testSelection;
  selection = std::clamp(selection, 0, kTestRecords - 1);
  return kTestTable[selection];
}

/// The screen that a returning application comes back to, and the selection on it.
struct Section {
  std::string_view application;
  ProcFn screen;
  int selection;
};
// The names must equal those in Apps(), since PickSection compares them exactly.
constexpr Section kSectionTable[] = {
    {"setup", MainMenuScreen, 0}, {"vornatica", DemosScreen, 0}, {"bvk2002", DemosScreen, 1},
    {"chat", DemosScreen, 2},     {"testsuite", TestScreen, 1},
};

struct LoadingRecord {
  float start = 0;
  int arrow = 0;
};

struct MovieRecord {
  bool skippable = false;
  std::string name;
};

// Enter starts these threads and exit destroys them, so they have to outlive a single message.
// They cannot live in the slot's record, because std::any takes only copyable types and a
// unique_ptr is not one.
std::unique_ptr<host::Thread> gLoadThread;
std::unique_ptr<host::Thread> gCardThread;

int Describe(const char* text) {
  host::Print(text);
  return kProcDescribed;
}

/// The legal screens' backdrop: a shaded, blended strip over the whole screen.
void DrawBackdrop() {
  constexpr uint32_t kDepth = 1000;
  const auto point = [](int x, int y) {
    return Xyz{x * kSubpixels + GsOffsetX(), y * kSubpixels + GsOffsetY(), kDepth};
  };
  const auto colour = [](int r, int g, int b, int a) { return Rgbaq{r, g, b, a, 0.0f}; };
  // Four corners make one strip. The colour register holds until it is written again, so both
  // bottom corners take the transparent black, and the blue thins out downwards from alpha 80 and
  // 120 at the top.
  PacketWriter packet(Scratchpad());
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::Alpha_1, kBlendOver)
      .Set(Reg::Prim, Prim{.type = PrimType::TriangleStrip, .iip = true, .abe = true})
      .Set(Reg::Rgbaq, colour(30, 30, 120, 80))
      .Set(Reg::Xyz2, point(0, 0))
      .Set(Reg::Rgbaq, colour(30, 30, 120, 120))
      .Set(Reg::Xyz2, point(GsScreenWidth(), 0))
      .Set(Reg::Rgbaq, colour(0, 0, 0, 0))
      .Set(Reg::Xyz2, point(0, GsScreenHeight()))
      .Set(Reg::Xyz2, point(GsScreenWidth(), GsScreenHeight()))
      .CloseGif();
  GsSync();
  SendScratchpad(packet);
}

void DrawText(std::string_view name, float scale, int y) {
  txFont* font = Menu().font;
  Text* text = TheResMan() ? TheResMan()->GetText(name) : nullptr;
  if (!font || !text) return;
  font->SetScale(scale, scale);
  font->DrawCentered(text->GetText(), y);
  font->SetScale(1.0f, 1.0f);
}

void DrawMainMenu() {
  MenuData& menu = Menu();
  BgDraw(&menu.mainBg);
  if (menu.choices[menu.mainSelection]) menu.choices[menu.mainSelection]->Draw(1.0f, 1.0f);
}

}  // namespace

// The tray and pad checks ignore the focus level, so a caller that stayed would queue the detour
// again every frame; on true it must end itself, as MainMenuScreen does with kProcDone. The screen
// to return to is a state of its own behind the notice, and so begins when the notice ends.
bool LeftForTrayOrPad(ProcFn back) {
  if (GetTrayStatus() == kTrayOpen) {
    MusicStop(true);
    LeaveTo([back] { ProcNewState(TrayOpenScreen), ProcNewState(back); }, back);
    return true;
  }
  if (!PadReady()) {
    LeaveTo([back] { ProcNewState(NoControllerScreen), ProcNewState(back); }, back);
    return true;
  }
  return false;
}

// True means answered, with the answer in result; on false, result is left as the caller set it.
// The faded-in message arrives without a slot, so a screen has to call this before it touches its
// slot.
bool CommonMessage(int message, const char* name, int& result) {
  if (message == kProcDescribe) {
    result = Describe(name);
    return true;
  }
  if (message == kProcFadedIn) {
    PadFocusLower(0);
    result = 0;
    return true;
  }
  return false;
}

// Once this returns false the slot is known to be non-null, and enter and draw have been dealt
// with.
bool MusicPageMessage(int message, const char* name, const Proc* slot, void (*draw)(), int& result) {
  if (CommonMessage(message, name, result)) return true;
  result = 0;
  if (!slot) return true;
  if (message == kProcEnter) {
    MusicPlay();
    return true;
  }
  if (message == kProcDraw) {
    draw();
    return true;
  }
  return false;
}

// An unknown name leaves curApp as it was. The index is the position in Apps(), which the launcher
// turns into a path and PickSection, after the program's return, into a screen.
void FindApp(std::string_view name) {
  const std::vector<AppInfo>& apps = Apps();
  for (size_t i = 0; i < apps.size(); ++i) {
    if (apps[i].name == name) {
      Launch().curApp = static_cast<int>(i);
      return;
    }
  }
}

void PlayClick() {
  if (SoundManager* sound = TheSoundManager())
    sound->SndMidiNote(true, kClickChannel, kClickNote, kClickVelocity, false);
}

// Raising the focus mutes the level 0 queries during the change, which also keeps a second press
// from queueing the screens twice. The callback gets kProcFadedIn and has to lower the focus, or
// the next screen hears no buttons. The fade out belongs to the current state, while the fade in
// is started after the new states have been queued.
void LeaveTo(const std::function<void()>& queue, ProcFn callback, float fadeIn, float fadeOut) {
  PadFocusRaise(1);
  FadeStart(0, 0, 0, 0, kOpaque, true, nullptr, 0, ProcCurrentState(), fadeOut);
  queue();
  FadeStart(0, 0, 0, kOpaque, 0, false, callback, kProcFadedIn, nullptr, fadeIn);
}

void QueueScreen(ProcFn screen, float fadeIn) {
  ProcNewState(screen);
  FadeStart(0, 0, 0, kOpaque, 0, false, screen, kProcFadedIn, nullptr, fadeIn);
}

// The names are cut to 11 and 7 characters, so a longer one would be looked up by its beginning.
// The pointer leads into the new slot's record and lets the caller set position and centring
// before the state runs; it is null when the ring is full.
TxtScreenRecord* TxtScreenStart(std::string_view text, std::string_view font, uint16_t skipMask, ProcFn next,
                                float timeout, float fade) {
  TxtScreenRecord record{.text = std::string(text.substr(0, 11)),
                         .font = std::string(font.substr(0, 7)),
                         .timeout = timeout,
                         .fade = fade,
                         .skipMask = skipMask,
                         .next = next};
  Proc* slot = ProcNewState(TxtScreen, record);
  return slot ? &slot->Data<TxtScreenRecord>() : nullptr;
}

bool MovieScreenStart(std::string_view movie, bool skippable) {
  if (movie.size() > kMovieNameSize) {
    host::Printf("Error: movie name too long: %.*s\n", static_cast<int>(movie.size()), movie.data());
    return false;
  }
  return ProcNewState(MovieScreen, MovieRecord{skippable, std::string(movie)}) != nullptr;
}

void MenuInit(bool firstTime, int exitWhy) {
  host::Printf("MenuInit: FirstTime = %d, CurApp = %d, ExitWhy = %d.\n", firstTime, Launch().curApp, exitWhy);
  PadFocusRaise(1);
  if (firstTime) {
    // The first state lasts until both of its procs are done: the legal text's five seconds and
    // the loading, whichever takes longer. LegalScreen is entered first, so its clock also covers
    // the work in LoadGlobalData's enter.
    ProcAdd(LegalScreen);
    ProcAdd(LoadGlobalData);
    if (TxtScreenRecord* legal2 = TxtScreenStart("legal2", kMenuFont, kPadCross, nullptr, 10.0f, kFadeTime)) {
      legal2->y = 150;
      legal2->centred = true;
    }
    MovieScreenStart(kIntroMovie, true);
    ProcNewState(MainMenuScreen);
    FadeStart(0, 0, 0, kOpaque, 0, false, MainMenuScreen, kProcFadedIn, nullptr, kSlowFadeTime);
    return;
  }
  // ProcAdd goes to the last queued state, so the order matters. With the help movie queued, that
  // is the movie's own state: the film plays in the enter of slot 0 before loading starts in slot
  // 1, and the empty first state passes after one frame. Otherwise loading takes the first state.
  if (exitWhy == kExitPlayHelpMovie) MovieScreenStart(kHelpMovie, true);
  ProcAdd(LoadGlobalData);
  ProcNewState(PickSection);
}

int LegalScreen(ProcState*, Proc* slot, int message) {
  switch (message) {
    case kProcEnter:
      slot->Data<float>() = GetTimeSec();
      return 0;
    case kProcDraw:
      DrawBackdrop();
      DrawText("legal", 0.8f, 100);
      return 0;
    case kProcStep:
      return GetTimeSec() - slot->Data<float>() > kLegalSeconds ? kProcDone : kProcContinue;
    case kProcDescribe:
      return Describe("Legal\n");
    default:
      return 0;
  }
}

int LoadGlobalData(ProcState*, Proc* slot, int message) {
  static bool loadedResources = false;
  MenuData& menu = Menu();
  if (!slot) return 0;
  LoadingRecord& record = slot->Data<LoadingRecord>();
  switch (message) {
    case kProcEnter:
      record.start = GetTimeSec();
      // The flag lasts as long as the program: a second enter skips this block and uses the
      // sprites and font already in the menu record. The resource set comes first because the
      // sprites and the font are looked up by name in what is loaded.
      if (!loadedResources) {
        loadedResources = true;
        if (TheResMan()->Load("load_res") < 0)
          host::Halt("The menu archive's resource set load_res is missing or damaged.");
        menu.loading = MakeSprite("loading");
        menu.loadingArrow = MakeSprite("loadingarrow");
        menu.font = TheResMan()->GetFont(kMenuFont);
        if (!menu.font || !menu.font->Loaded()) host::Halt("The menu font morvel is missing or damaged.");
      }
      GsSetClearColor(0, 0, 0);
      SetFlipPeriod(2);
      gLoadThread = std::make_unique<host::Thread>(host::Processor::Ee, "MenuLoadThread", 16, MenuLoadThread);
      return 0;
    case kProcDraw:
      menu.loading->SetLoc(167, 380);
      menu.loading->Draw(1.0f, 1.0f);
      // The counter runs 0, 3, up to 198 and wraps after 67 frames. Below 128 the arrows fade and
      // drift apart: at 60 the alpha is 68, the left arrow is at x 137 and the right one at 405.
      // The last 24 frames show none.
      if (record.arrow < 128) {
        Sprite& arrow = *menu.loadingArrow;
        arrow.SetAlpha(128 - record.arrow);
        arrow.SetFlip(false, false);
        arrow.SetLoc(167 - record.arrow / 2, 380);
        arrow.Draw(1.0f, 1.0f);
        arrow.SetFlip(true, false);
        arrow.SetLoc(375 + record.arrow / 2, 380);
        arrow.Draw(1.0f, 1.0f);
      }
      record.arrow += 3;
      if (record.arrow >= 201) record.arrow = 0;
      return 0;
    case kProcStep:
      return MenuLoaded() ? kProcDone : kProcContinue;
    case kProcExit:
      host::Print("LoadGlobalData complete.\n");
      gLoadThread.reset();
      return 0;
    case kProcDescribe:
      return Describe("LoadGlobalData\n");
    default:
      return 0;
  }
}

int PickSection(ProcState*, Proc*, int message) {
  switch (message) {
    case kProcEnter: {
      const int current = Launch().curApp;
      // The range check keeps a bad index away from the list; such an index ends in the main menu,
      // like an application without a section.
      const std::string name = current >= 0 && current < static_cast<int>(Apps().size()) ? Apps()[current].name : "";
      ProcFn screen = MainMenuScreen;
      const auto section = std::ranges::find(kSectionTable, name, &Section::application);
      if (section != std::end(kSectionTable)) {
        screen = section->screen;
        if (screen == DemosScreen) Menu().demosSelection = section->selection;
        if (screen == TestScreen) Menu().testSelection = section->selection;
      } else {
        host::Print("unknown section\n");
      }
      QueueScreen(screen, kSlowFadeTime);
      return 0;
    }
    case kProcStep:
      return kProcDone;
    case kProcDescribe:
      return Describe("PickSection\n");
    default:
      return 0;
  }
}

int TxtScreen(ProcState* state, Proc* slot, int message) {
  if (!slot) {
    if (message == kProcFadedIn) PadFocusLower(0);
    return 0;
  }
  TxtScreenRecord& record = slot->Data<TxtScreenRecord>();
  switch (message) {
    case kProcEnter:
      PadFocusRaise(1);
      record.shownAt = GetTimeSec();
      FadeStart(0, 0, 0, kOpaque, 0, false, TxtScreen, kProcFadedIn, state, record.fade);
      return 0;
    case kProcDraw: {
      txFont* font = TheResMan()->GetFont(record.font);
      Text* text = TheResMan()->GetText(record.text);
      if (!font || !text) return 0;
      if (record.centred) {
        font->DrawCentered(text->GetText(), record.y);
      } else {
        font->Draw(text->GetText(), record.x, record.y);
      }
      return 0;
    }
    case kProcStep:
      if (PadPressed(record.skipMask, 0) || GetTimeSec() - record.shownAt > record.timeout) {
        // Leaving must start only once, though this step keeps running during the fade. Focus 1
        // mutes the skip button, and the moved start time stops the timeout: shown at 20 with a
        // limit of 10, the age at 30.1 becomes -89.9 seconds.
        PadFocusRaise(1);
        record.shownAt += kPushedAway;
        FadeStart(0, 0, 0, 0, kOpaque, true, nullptr, 0, state, record.fade);
        if (record.next) QueueScreen(record.next, record.fade);
      }
      return kProcContinue;
    case kProcDescribe:
      host::Printf("TxtScreen: name = %s, timeout = %f\n", record.text.c_str(), record.timeout);
      return kProcDescribed;
    default:
      return 0;
  }
}

int MainMenuScreen(ProcState*, Proc* slot, int message) {
  int result = 0;
  if (MusicPageMessage(message, "Menu\n", slot, DrawMainMenu, result)) return result;
  MenuData& menu = Menu();
  switch (message) {
    case kProcStep:
      if (LeftForTrayOrPad(MainMenuScreen)) return kProcDone;
      if (PadPressed(kPadLeft)) {
        PlayClick();
        menu.mainSelection = menu.mainSelection == 0 ? kMainChoices - 1 : menu.mainSelection - 1;
      } else if (PadPressed(kPadRight)) {
        PlayClick();
        menu.mainSelection = (menu.mainSelection + 1) % kMainChoices;
      } else if (PadPressed(kPadCross)) {
        PlayClick();
        switch (menu.mainSelection) {
          case 0:
            // This choice queues nothing, so the main menu is the last state: once it has ended,
            // ProcRun returns and the launcher starts application 0.
            MusicStop(false);
            PadFocusRaise(1);
            FadeStart(0, 0, 0, 0, kOpaque, true, nullptr, 0, ProcCurrentState(), kFadeTime);
            Launch().curApp = 0;
            break;
          case 1:
            LeaveTo([] { ProcNewState(DemosScreen); }, DemosScreen, kSlowFadeTime);
            break;
          default:
            MusicStop(true);
            LeaveTo(
                [] {
                  MovieScreenStart(CurrentTest().movie, true);
                  ProcNewState(MainMenuScreen);
                },
                MainMenuScreen, kSlowFadeTime, kSlowFadeTime);
            break;
        }
      }
      return kProcContinue;
    default:
      return 0;
  }
}

int MovieScreen(ProcState*, Proc* slot, int message) {
  if (!slot) return 0;
  MovieRecord& record = slot->Data<MovieRecord>();
  switch (message) {
    case kProcEnter: {
      // This holds up the whole process loop until the music has ended, so whoever queues a movie
      // while music plays must call MusicStop first, as the help choice and the test screen do.
      while (MusicState() != 0) {
        host::Print("waiting for music stop...\n");
        host::Yield();
      }
      const std::string path = DataPath(record.name);
      const int file = path.empty() ? -1 : host::file::Open(path, host::file::kRead);
      // A movie that cannot be opened is skipped: the step still answers Done and the following
      // state begins.
      if (file < 0) {
        host::Printf("<%s> does not exist, skipping movie.\n", path.c_str());
        return 0;
      }
      host::file::Close(file);
      // The movie plays inside enter, with its own focus level: 0 lets default-level queries
      // through, 1 mutes them. Lowering to 0 and then raising sets an exact level, since a raise
      // only takes the larger value. The saved level comes back afterwards, so a muted change of
      // screens stays muted until its fade in reports.
      const int focus = PadFocusLevel();
      PadFocusLower(0);
      if (!record.skippable) PadFocusRaise(1);
      MoviePlay(path, BootOnHost() ? kMovieSquareDumps : 0);
      PadFocusLower(0);
      PadFocusRaise(focus);
      return 0;
    }
    case kProcStep:
      return kProcDone;
    case kProcDescribe:
      host::Printf("Movie: name = %s\n", record.name.c_str());
      return kProcDescribed;
    default:
      return 0;
  }
}

int TrayOpenScreen(ProcState*, Proc*, int message) {
  int result = 0;
  if (CommonMessage(message, "TrayOpen\n", result)) return result;
  switch (message) {
    case kProcDraw: {
      txFont* font = Menu().font;
      Sprite* tray = Menu().trayOpen.get();
      if (!font) return 0;
      font->DrawCentered(kTrayText, kTrayTextY);
      if (!tray) return 0;
      tray->SetLoc(kTrayX, kTrayY);
      tray->SetSize(kTraySize, kTraySize);
      tray->SetZ(font->GetParams()->z);
      tray->Draw(1.0f, 1.0f);
      return 0;
    }
    case kProcStep:
      return GetTrayStatus() == kTrayOpen ? kProcContinue : kProcDone;
    default:
      return 0;
  }
}

int NoControllerScreen(ProcState*, Proc*, int message) {
  int result = 0;
  if (CommonMessage(message, "NoController\n", result)) return result;
  switch (message) {
    case kProcDraw:
      if (txFont* font = Menu().font) font->DrawCentered("^S1.0 1.0 No analog controller (TOLMAGRIP^MR 2).", 180);
      return 0;
    case kProcStep:
      // Ready takes 60 stable frames in a row, so the notice stays a little longer than the
      // controller is away.
      return PadReady() ? kProcDone : kProcContinue;
    default:
      return 0;
  }
}

int TestScreen(ProcState*, Proc* slot, int message) {
  int result = 0;
  if (CommonMessage(message, "Test\n", result) || !slot) return result;
  static std::unique_ptr<Sprite> sprite;
  const TestRecord& test = CurrentTest();
  switch (message) {
    case kProcEnter:
      MusicPlay();
      sprite = MakeSprite(test.sprite, test.x, test.y);
      return 0;
    case kProcDraw:
      BgDraw(nullptr);
      if (sprite) sprite->Draw(1.0f, 1.0f);
      return 0;
    case kProcStep: {
      if (PadPressed(kPadTriangle)) {
        PlayClick();
        LeaveTo([] { ProcNewState(MainMenuScreen); }, MainMenuScreen);
        return kProcContinue;
      }
      if (PadPressed(kPadCross)) {
        PlayClick();
        MusicStop(false);
        PadFocusRaise(1);
        FadeStart(0, 0, 0, 0, kOpaque, true, nullptr, 0, ProcCurrentState(), kFadeTime);
        // With a movie, the test screen is queued again behind it; without one nothing follows, so
        // the ring ends and the launcher starts the test suite.
        if (!test.movie.empty()) {
          MovieScreenStart(test.movie, true);
          QueueScreen(TestScreen);
        } else {
          FindApp("testsuite");
        }
        return kProcContinue;
      }
      const std::pair<uint16_t, int> moves[] = {
          {kPadUp, test.up}, {kPadDown, test.down}, {kPadLeft, test.left}, {kPadRight, test.right}};
      for (const auto& [button, neighbour] : moves) {
        // The one record names neighbour 1 for left and right, which is not below kTestRecords,
        // also 1, so these presses leave the selection alone.
        if (PadPressed(button) && neighbour != -1 && neighbour < kTestRecords) {
          PlayClick();
          Menu().testSelection = neighbour;
        }
      }
      return kProcContinue;
    }
    default:
      return 0;
  }
}

int CardCheckScreen(ProcState*, Proc* slot, int message) {
  int result = 0;
  if (CommonMessage(message, "CardCheck\n", result) || !slot) return result;
  float& lastAsk = slot->Data<float>();
  switch (message) {
    case kProcEnter:
      gCardThread = std::make_unique<host::Thread>(host::Processor::Ee, "CardStatusThread", 16, CardStatusThread);
      return 0;
    case kProcDraw: {
      DrawBackdrop();
      const CardStatus status = Cards().status[Cards().port];
      if (status == CardStatus::NoCard) DrawText("nocard", 0.8f, 100);
      if (status == CardStatus::NotEnoughSpace) DrawText("nospace", 0.8f, 100);
      return 0;
    }
    case kProcStep: {
      // Asks at most ten times a second; the record starts at 0, so the first question goes out as
      // soon as the clock is past 0.1 seconds.
      if (GetTimeSec() - lastAsk > 0.1f) {
        lastAsk = GetTimeSec();
        CardCheckNext();
      }
      const int status = static_cast<int>(Cards().status[Cards().port]);
      // Statuses 1 and 2 wait for Cross, asked at level 1 so that it is heard even with the focus
      // raised to 1; from 3 on the check passes at once, and 0 keeps waiting. Passing on carries
      // the state's other procs into the next one, while this proc gets its exit and drops the
      // card thread.
      if (status >= 3 || ((status == 1 || status == 2) && PadPressed(kPadCross, 1))) return kProcPassOn;
      return kProcContinue;
    }
    case kProcExit:
      gCardThread.reset();
      return 0;
    default:
      return 0;
  }
}

}  // namespace kioska

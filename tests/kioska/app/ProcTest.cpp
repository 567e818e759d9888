/*
 * Runs the menu's ring of states and checks what their procs are told and which screens get
 * queued. ProcInit leaves one empty state, ProcAdd fills the newest state, ProcNewState opens
 * another behind it, and ProcRun works through them until they have ended. Small recording procs
 * write what they hear into the shared gHeard, which SetUp clears for each test. The screen tests
 * do without ProcRun: they call a screen's function directly and look at what it left in
 * ProcLastState.
 */
#include <gtest/gtest.h>

#include "host/disc/Drive.h"
#include "host/input/Pad.h"
#include "host/kernel/Interrupts.h"
#include "kioska/app/Fade.h"
#include "kioska/app/Launcher.h"
#include "kioska/app/MenuData.h"
#include "kioska/app/Pad.h"
#include "kioska/app/Proc.h"
#include "kioska/app/Screens.h"
#include "kioska/app/Workers.h"
#include "kioska/res/ResMan.h"
#include "tests/kioska/Fixtures.h"

namespace kioska {
namespace {

/// What the procs of a test were told, in order.
std::vector<std::string> gHeard;

// Gives the same result for each step and notes the messages by number, except drawing: 0 is
// enter, 3 is exit, 9 and 10 are the tray opening and closing. The letter tells the instances
// apart in gHeard.
template <int kStepResult, char kName>
int Recorder(ProcState*, Proc* slot, int message) {
  if (message == kProcStep) {
    gHeard.push_back(std::string(1, kName) + " step " + std::to_string(slot->runCount));
    return kStepResult;
  }
  if (message != kProcDraw) gHeard.push_back(std::string(1, kName) + " " + std::to_string(message));
  return 0;
}

/// Steps on twice, then ends.
int Twice(ProcState*, Proc* slot, int message) {
  if (message == kProcEnter) gHeard.push_back("t 0");
  if (message == kProcExit) gHeard.push_back("t 3");
  // The run count starts at 0, so the steps at 0 and 1 go on and the step at 2 ends the proc.
  return message == kProcStep && slot->runCount >= 2 ? kProcDone : kProcContinue;
}

class MenuProcRing : public test::kioska::MenuDisplay {
 protected:
  void SetUp() override {
    MenuDisplay::SetUp();
    gHeard.clear();
    ProcInit();
  }
};

TEST_F(MenuProcRing, EndsAStateWhoseProcsAllIdleAfterOneFrame) {
  ProcAdd(Recorder<kProcIdle, 'a'>);
  ProcAdd(Recorder<kProcIdle, 'b'>);
  ProcRun();
  EXPECT_EQ(gHeard, (std::vector<std::string>{"a 0", "b 0", "a step 0", "b step 0", "a 3", "b 3"}));
}

// Twice has stepped once when `a` passes on. Beside `n` it steps at counts 1 and 2, which gives
// `n` its two steps. An idle step does not raise the run count, so both are noted as `n step 0`.
TEST_F(MenuProcRing, CarriesTheOtherProcsIntoTheNextStateWithoutANewEnter) {
  ProcAdd(Recorder<kProcPassOn, 'a'>);
  ProcAdd(Twice);
  ProcNewState(Recorder<kProcIdle, 'n'>);
  ProcRun();
  // The carried proc keeps its run count and keeps the new state alive until it ends.
  EXPECT_EQ(gHeard,
            (std::vector<std::string>{"a 0", "t 0", "a step 0", "a 3", "n 0", "n step 0", "n step 0", "t 3", "n 3"}));
}

TEST_F(MenuProcRing, TellsEveryProcOnceWhenTheTrayOpensAndCloses) {
  ProcAdd(Twice);
  ProcAdd(Recorder<kProcContinue, 'r'>);
  // Two frames with the tray open; it closes before the third, and the state ends after the fourth.
  ProcAdd([](ProcState*, Proc* slot, int message) -> int {
    if (message == kProcStep && slot->runCount == 1) host::disc::CloseTray();
    return message == kProcStep && slot->runCount >= 3 ? kProcEndState : kProcContinue;
  });
  // This state is still waiting behind the running one when the tray opens, so it must not hear of
  // it.
  ProcNewState(Recorder<kProcIdle, 'x'>);
  host::disc::OpenTray();
  ProcRun();
  const auto count = [](const std::string& what) { return std::ranges::count(gHeard, what); };
  EXPECT_EQ(count("r 9"), 1);
  EXPECT_EQ(count("r 10"), 1);
  EXPECT_EQ(count("x 9"), 0);
}

TEST_F(MenuProcRing, RefusesASixteenthState) {
  // ProcInit has already opened one state, so fifteen more are granted; the next request gets null
  // and a message.
  for (int i = 0; i < 15; ++i) ASSERT_NE(ProcNewState(Recorder<kProcIdle, 's'>), nullptr) << i;
  TakeText();
  EXPECT_EQ(ProcNewState(Recorder<kProcIdle, 's'>), nullptr);
  EXPECT_EQ(TakeText(), "Error: proc table full.\n");
  // The newest state already holds its `s`, so six procs and one more fill its eight slots, and
  // the ninth proc gets null.
  for (int i = 0; i < 6; ++i) ProcAdd(Recorder<kProcIdle, 'f'>);
  EXPECT_NE(ProcAdd(Recorder<kProcIdle, 'f'>), nullptr);
  EXPECT_EQ(ProcAdd(Recorder<kProcIdle, 'f'>), nullptr);
}

// Answers the describe message with a line of its own. A proc that does not return kProcDescribed,
// such as Recorder, appears in the dump as Anonymous.
int Named(ProcState*, Proc*, int message) {
  if (message != kProcDescribe) return kProcIdle;
  host::Print("Named.\n");
  return kProcDescribed;
}

// The dump names each state by index and address and each proc by its function's address, from the running state on.
TEST_F(MenuProcRing, DumpsTheRingWithTheAddressesOfItsStatesAndFunctions) {
  ProcAdd(Named);
  ProcAdd(Recorder<kProcIdle, 'a'>);
  ProcNewState(Named);
  TakeText();
  ProcDump();
  const auto hex = [](const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return std::string(text);
  };
  // The states lie side by side in one array, so state 0 sits directly before the last one.
  const ProcState* first = ProcLastState() - 1;
  const std::string named = hex(reinterpret_cast<const void*>(&Named));
  const std::string recorder = hex(reinterpret_cast<const void*>(&Recorder<kProcIdle, 'a'>));
  std::string expected = " -- state 00 (" + hex(first) + ") --\nProc " + named + ": Named.\nProc " + recorder +
                         ": Anonymous.\n -- state 01 (" + hex(ProcLastState()) + ") --\nProc " + named + ": Named.\n";
  // Unused states are dumped as well, as bare headings. The last state has index 1, so state i
  // lies i - 1 places after it.
  for (int i = 2; i < kProcStates; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, " -- state %02d (%s) --\n", i, hex(ProcLastState() + (i - 1)).c_str());
    expected += line;
  }
  EXPECT_EQ(TakeText(), expected);
}

TEST_F(MenuProcRing, RefusesAMovieNameLongerThanItsScreenTakes) {
  // A name of exactly the limit is still taken; one character more is refused.
  EXPECT_TRUE(MovieScreenStart(std::string(kMovieNameSize, 'm'), true));
  TakeText();
  EXPECT_FALSE(MovieScreenStart(std::string(kMovieNameSize + 1, 'm'), true));
  EXPECT_NE(TakeText().find("movie name too long"), std::string::npos);
}

TEST_F(MenuProcRing, CountsTimeInFields) {
  // Sixty fields make a second, so 120 of them are 2.0.
  for (int i = 0; i < 120; ++i) host::WaitVBlank();
  EXPECT_FLOAT_EQ(GetTimeSec(), 2.0f);
}

TEST_F(MenuProcRing, FadesRampTheirAlphaAndEndTheirState) {
  const FadeRecord fade{.start = 10.0f, .duration = 0.2f, .fromAlpha = 0, .toAlpha = 128};
  // Half of the 0.2 seconds gives half of 128, and after the end the alpha stays at its target.
  EXPECT_EQ(FadeAlphaAt(fade, 10.1f), 64);
  EXPECT_EQ(FadeAlphaAt(fade, 10.0f), 0);
  EXPECT_EQ(FadeAlphaAt(fade, 11.0f), 128);

  // Static, so that the callback can reach it without a capture, and therefore cleared by hand in
  // case the test runs again.
  static std::vector<std::pair<bool, int>> callbacks;
  callbacks.clear();
  FadeStart(
      0, 0, 0, 0, kOpaque, true,
      [](ProcState* state, Proc* slot, int message) {
        callbacks.emplace_back(state == nullptr && slot == nullptr, message);
        return 0;
      },
      42, nullptr, 0.2f);
  const float start = GetTimeSec();
  ProcRun();
  const float took = GetTimeSec() - start;
  EXPECT_GE(took, 0.2f);
  EXPECT_LT(took, 0.3f);
  // The callback runs once, with null for both state and slot and with the 42 given to FadeStart
  // as its message.
  EXPECT_EQ(callbacks, (std::vector<std::pair<bool, int>>{{true, 42}}));
}

TEST_F(MenuProcRing, PicksTheSectionOfTheApplicationThatHasEnded) {
  const struct {
    const char* application;
    ProcFn screen;
    int demosSelection;
  } cases[] = {
      {"setup", MainMenuScreen, -1},   {"vornatica", DemosScreen, 0},  {"bvk2002", DemosScreen, 1},
      {"chat", DemosScreen, 2},        {"brovik", MainMenuScreen, -1}, {"testsuite", TestScreen, -1},
      {"unknown", MainMenuScreen, -1},
  };
  std::vector<AppInfo> apps;
  for (const auto& c : cases) apps.push_back({c.application, "cdrom0:\\X.ELF;1", AppKind::Program});
  SetApps(apps);
  for (size_t i = 0; i < std::size(cases); ++i) {
    ProcInit();
    // Starting from -1 shows whether the section set a selection: only the three that lead to the
    // demos may change it.
    Menu().demosSelection = -1;
    // curApp is an index into the list given to SetApps, which has the order of the cases.
    Launch().curApp = static_cast<int>(i);
    PickSection(nullptr, nullptr, kProcEnter);
    const auto& procs = ProcLastState()->procs;
    EXPECT_EQ(procs[0].fn, cases[i].screen) << cases[i].application;
    EXPECT_EQ(procs[1].fn, FadeProc) << cases[i].application;
    EXPECT_EQ(Menu().demosSelection, cases[i].demosSelection) << cases[i].application;
  }
  SetApps({});
  ResetMenu();
}

TEST_F(MenuProcRing, QueuesTheTermsAndTheControlsWithoutAFadeInOfTheirOwn) {
  namespace pad = host::pad;
  PadInit();
  const auto frame = [] {
    host::WaitVBlank();
    PadUpdate();
  };
  while (!PadReady()) frame();
  // Gives a screen one step with a fresh press. The release and the frame after it are needed, or
  // the next call would find the button held and see no edge.
  const auto press = [&](ProcFn screen, Proc* slot) {
    pad::SetButtons(0, pad::kCross, true);
    frame();
    const int result = screen(ProcCurrentState(), slot, kProcStep);
    pad::SetButtons(0, pad::kCross, false);
    frame();
    return result;
  };
  ResetMenuWorkers();
  SetApps({{"vornatica", "cdrom0:\\VORN\\VORN.ELF;1", AppKind::Program},
           {"tidewalk", "cdrom0:\\TIDE.ELF;1", AppKind::Program}});
  const struct {
    int selection;
    ProcFn queued;
  } cases[] = {{0, VornAcceptScreen}, {1, ControlsScreen}};
  for (const auto& c : cases) {
    ProcInit();
    // An earlier screen may have raised the focus, which would hide the press from a reader at
    // level 0.
    PadFocusLower(0);
    Menu().demosSelection = c.selection;
    press(DemosScreen, ProcAdd(DemosScreen));
    // The demos page fades out in its own state; the next screen stands alone in the state after it.
    const auto& queued = ProcLastState()->procs;
    EXPECT_EQ(queued[0].fn, c.queued) << c.selection;
    // The empty second slot means that no FadeProc was queued beside the screen, unlike in the
    // sections PickSection sets up.
    EXPECT_EQ(queued[1].fn, nullptr) << c.selection;
  }

  // Accepted on their last page, the terms pass to the controls screen, which again comes without a fade-in: it
  // fades its first picture in once that has loaded, and takes input only then.
  ProcInit();
  PadFocusLower(0);
  Menu().demosSelection = 0;
  press(DemosScreen, ProcAdd(DemosScreen));
  Proc* terms = &ProcLastState()->procs[0];
  VornAcceptScreen(nullptr, terms, kProcEnter);
  EXPECT_EQ(PadFocusLevel(), 0) << "the terms take input at once";
  int result = kProcContinue;
  // Allows six presses at most and stops at the first answer other than kProcContinue.
  for (int page = 0; page <= 5 && result == kProcContinue; ++page) result = press(VornAcceptScreen, terms);
  EXPECT_EQ(result, kProcDone);
  const auto& controls = ProcLastState()->procs;
  EXPECT_EQ(controls[0].fn, ControlsScreen);
  EXPECT_EQ(controls[1].fn, nullptr);

  // The applications, the menu's data and the pad are shared with other tests, so they are put
  // back here.
  SetApps({});
  ResetMenu();
  PadClose();
}

}  // namespace
}  // namespace kioska

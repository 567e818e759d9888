/*
 * Tests the application from launch to exit: its callbacks and main loop, the parsing of the
 * server file and launch arguments, the loading of modules and archives, and a full boot that
 * returns to the menu. The loop tests swap in a manager that writes a letter for each call, then
 * move the console's time by hand and compare the letters. Tests of code that ends the program
 * catch the stop and read the arguments it would pass on.
 */
#include <gmock/gmock.h>

#include "host/kernel/Clock.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "tests/support/TestConsole.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "vorn/core/RendererBase.h"
#include "vorn/core/app/Archives.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/app/HandOver.h"
#include "vorn/core/app/IopModules.h"
#include "vorn/core/app/VornMain.h"
#include "vorn/core/time/Clock.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/net/lobby/InternetConnectionManager.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/render/core/Manager.h"

namespace {

using namespace std::chrono_literals;
/// The console synth leaves the sound driver running, as for the rest of a run; each test's console needs one bound
/// to its own sound service.
class StartUp : public test::ConsoleTest {
 protected:
  ~StartUp() override { SoundDriverShutDown(); }
};

/// Logs f for a frame, i for an input tick and m for the menus.
struct LoggingManager : test::QuietGameManager {
  // With two letters logged, the call asks the loop to stop and then logs its own, which shows
  // whether a frame survives the request.
  void Update() override {
    if (log.size() == 2) TheApp().StopMainLoop();
    log += 'f';
  }
  void TimedUpdate() override { log += 'i'; }
  void DrawMenus() override {
    // Logs before it calls back into loading, so a menu drawn from inside itself would show as a
    // second m.
    log += 'm';
    test::RunFor(drawTime);
    Rnd::LoadCallback();
  }

  // Static because the application makes and owns the manager; tests reach the log without a
  // pointer to it. It outlives each test, so the fixture clears it.
  static inline std::string log;
  static inline host::Time drawTime;
};

class MainLoopTest : public test::ConsoleTest {
 protected:
  MainLoopTest() {
    LoggingManager::log.clear();
    LoggingManager::drawTime = 0ms;
    host::LoadModule("ezmidi.irx");
    TheApp().Create([]() -> std::unique_ptr<GameManager> { return std::make_unique<LoggingManager>(); });
  }
  ~MainLoopTest() override {
    TheApp().Destroy();
    SoundDriverShutDown();
  }

  // Lets `gap` pass, calls the hook once and empties the log, so each expectation sees the letters
  // of its own call alone.
  static std::string After(host::Time gap, void (*hook)()) {
    test::RunFor(gap);
    hook();
    return std::exchange(LoggingManager::log, {});
  }
  // Due at once, but the p appears only when a hook next runs the scheduler.
  static void PostMark() {
    TheApp().GetTimer()->PostIn(Sch::MakeCommand("Mark", [] { LoggingManager::log += 'p'; }), 0);
  }
};

TEST_F(MainLoopTest, JobsRunEveryFourMillisecondsAndAreNotMadeUp) {
  PostMark();
  EXPECT_EQ(After(0ms, Rnd::DrawCallback), "ip");
  PostMark();
  // Three milliseconds are too few for a tick, so the mark waits; the next millisecond completes
  // the four and runs both, input first.
  EXPECT_EQ(After(3ms, Rnd::DrawCallback), "");
  EXPECT_EQ(After(1ms, Rnd::DrawCallback), "ip");
  PostMark();
  // Twenty milliseconds would hold five ticks, yet one i is logged and the call after it finds
  // nothing owed.
  EXPECT_EQ(After(20ms, Rnd::DrawCallback), "ip");
  EXPECT_EQ(After(0ms, Rnd::DrawCallback), "");
}

TEST_F(MainLoopTest, SettingTheTimerBackDoesNotStallInput) {
  EXPECT_EQ(After(5s, Rnd::DrawCallback), "i");
  // If ticks were timed by this clock, setting it from about five seconds back to zero would hold
  // input up until it had caught up.
  TheApp().GetScheduler()->GetTimer().Set(0);
  EXPECT_EQ(After(4ms, Rnd::DrawCallback), "i");
}

TEST_F(MainLoopTest, ALongLoadDrawsTheMenusButNotFromInsideThemselves) {
  EXPECT_EQ(After(100ms, Rnd::LoadCallback), "m");
  // The menus were just drawn, so 17 ms is too soon; the one more below makes 18 and draws them
  // again.
  EXPECT_EQ(After(17ms, Rnd::LoadCallback), "");
  // Drawing now takes longer than that gap, so the load callback inside `DrawMenus` would be due
  // to draw; the single m shows that it is held back.
  LoggingManager::drawTime = 30ms;
  EXPECT_EQ(After(1ms, Rnd::LoadCallback), "m");
}

TEST_F(MainLoopTest, StoppingLetsTheFrameFinish) {
  // The third frame requests the stop and still logs its f; a fourth f would mean that the request
  // was missed.
  TheApp().RunMainLoop();
  EXPECT_EQ(LoggingManager::log, "fff");
}

TEST_F(StartUp, TheServerFileGivesBothValuesOrNeither) {
  const std::string longAddress(130, 'a');
  const std::string longLine = "IP " + longAddress + "\nPORT 2000\n";
  // The first three characters are skipped whatever they are and a space ends the address, so
  // "xyzlobby more" gives "lobby". An address of 130 characters is cut to 124, and its port then
  // reads as 0. Without a second line the address is dropped as well.
  const struct {
    const char* text;
    std::string address;
    int port;
  } cases[] = {{"IP 10.0.0.1\nPORT 2000\n", "10.0.0.1", 2000},
               {longLine.c_str(), longAddress.substr(0, 124), 0},
               {"xyzlobby more\r\nPORT 2000", "lobby", 200},
               {"IP 10.0.0.1\nPORT lobby\n", "10.0.0.1", 0},
               {"IP 10.0.0.1\nPORT  -12x\n", "10.0.0.1", -12},
               {"IP 10.0.0.1\n", "", 0},
               {"I\nP\n", "", 0},
               {"", "", 0}};
  for (const auto& c : cases) {
    const ServerEndpoint server = ParseServerFile(c.text);
    EXPECT_EQ(server.address, c.address) << c.text;
    EXPECT_EQ(server.port, c.port) << c.text;
  }
}

TEST_F(StartUp, TheMenuGetsItsArgumentsBackWithTheResult) {
  const char* argv[] = {"vorn", "1", "12x", "0", "0", "0", "0", "100", "65537", "100", "7"};
  const HandOver handOver = ParseLaunchArgs(11, argv);
  // Digits are not checked: '1' and '2' make 12, then 'x' adds 120 - 48 = 72 to 120, which gives
  // 192.
  EXPECT_EQ(handOver.values.aspect, 120 + 'x' - '0');
  EXPECT_EQ(handOver.values.spare[1], 1);

  // The launch words go back as the text they came in, "12x" and "65537" included; the result 3
  // replaces the word at index 9.
  const auto stop = test::CatchStop([&] { ReturnToMenu(handOver, 3); });
  EXPECT_EQ(stop->text, "cdrom0:\\KIOSKA\\KIOSKA.ELF;1");
  EXPECT_THAT(stop->arguments, testing::ElementsAre("vorn", "1", "12x", "0", "0", "0", "0", "100", "65537", "3", "7"));
  // With two words there is no index 9, and the result is left out instead of lengthening the
  // list.
  EXPECT_EQ(test::CatchStop([&] { ReturnToMenu(ParseLaunchArgs(2, argv), 3); })->arguments.size(), 2u);
}

TEST_F(StartUp, ModulesLoadOnceAndArchivesCloseUntilNoneIsLeft) {
  UseSampleDisc();
  RebootIop();
  LoadIopModules();
  // Asking for a module again still yields a positive id, while the count below stays at 20.
  EXPECT_GT(LoadIopModule("padman"), 0);
  EXPECT_EQ(host::ResidentModules().size(), 20u) << Text();

  ASSERT_TRUE(InitArk()) << Text();
  // False means that this call closed an archive, true that it found none to close.
  EXPECT_FALSE(CloseArk());
  EXPECT_TRUE(CloseArk());

  // An archive with an open entry loses one entry a call and stays open; a call that closed no archive answers true.
  constexpr const char* kRootEntry = "Global/GrvScript.py";
  ASSERT_TRUE(InitArk()) << Text();
  // Look-ups go by the path an archive was opened with, and start-up may have used either of
  // these.
  const char* root = ArkfileFind("ark/root.ark") ? "ark/root.ark" : "vorn/ark/root.ark";
  ASSERT_TRUE(ArkfileFind(root));
  // Two opens of one entry count as two, so the root archive needs three calls: one for each open
  // and one for itself.
  ASSERT_GT(ArkOpenEntry(kRootEntry), 0);
  ASSERT_GT(ArkOpenEntry(kRootEntry), 0);
  EXPECT_FALSE(CloseArk()) << "levels and arenas are closed";
  EXPECT_TRUE(CloseArk()) << "only an entry was closed";
  EXPECT_TRUE(ArkfileFind(root));
  EXPECT_FALSE(CloseArk()) << "this call closes the archive";
  EXPECT_TRUE(CloseArk());
  EXPECT_FALSE(ArkfileFind(root));
}

TEST_F(StartUp, TheProgramBootsFromTheSampleDiscRunsFramesAndReturnsToTheMenu) {
  UseSampleDisc();
  std::vector<std::string> words = {"vorn", "1", "0", "0", "0", "0", "0", "100", "0", "100", "2"};
  // `argv` points into the strings of `words`, which therefore must not change or go away while
  // the program runs.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());

  // The menus would quit after a while; here the loop is told to stop. By then the menus hear the connection manager.
  host::Alarm quit;
  MsgSink* connectionSink = nullptr;
  MsgSink* menuRenderer = nullptr;
  quit.After(5s, [&] {
    // Setting a sink returns the one before it, so the sink is read by taking it out and is put
    // back at once.
    connectionSink = InternetConnectionManager::SetSink(nullptr);
    InternetConnectionManager::SetSink(connectionSink);
    // Noted while the program is up, because the way out tears these objects down; afterwards the
    // pointers are only compared.
    menuRenderer = TheApp().GetMetaGameWorld()->GetRenderer();
    TheApp().StopMainLoop();
  });
  const auto stop = test::CatchStop([&] { VornMain(static_cast<int>(argv.size()), argv.data()); });
  ASSERT_EQ(stop->reason, host::Stop::Reason::Execute) << stop->text;
  EXPECT_GE(host::Now(), 5s);
  EXPECT_EQ(stop->arguments.at(9), "3");
  EXPECT_THAT(Text(), testing::HasSubstr("VORN session beginning"));
  EXPECT_THAT(Text(), testing::Not(testing::HasSubstr("ERROR")));
  EXPECT_EQ(TheApp().GetServerPort(), 2000);
  ASSERT_NE(menuRenderer, nullptr);
  EXPECT_EQ(connectionSink, menuRenderer);
  EXPECT_EQ(InternetConnectionManager::Instance(), nullptr) << "shut down on the way out";
}

}  // namespace

/*
 * Checks the zu commands that steer time, the running game, recordings, screen dumps and saved
 * render objects, mostly by evaluating a Python call and comparing the text of its answer or
 * error. The Commands fixture runs the app with its default game manager, while Replays swaps in
 * one that writes down its requests. A test that needs a song creates a TwoBars locally; the
 * commands that need one answer with an error until it exists. Music time is moved by stepping the
 * scheduler's clock, so that scripts come due at known points.
 */
#include <gmock/gmock.h>

#include "host/disc/FileService.h"
#include "host/modules/Loader.h"
#include "tests/support/vorn/HostBoot.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/Debug.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Clock.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameParams.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/AGfxFile.h"
#include "vorn/script/ScriptEval.h"
#include "vorn/script/ScriptSong.h"

namespace {

using namespace std::chrono_literals;

/// A song of two bars that repeat.
struct TwoBars : ScriptSong {
  // The clock hangs on the app's scheduler, so a song can be made only after the app is created
  // and must go before it is destroyed. As a local of a test it dies before the fixture's
  // destructor runs.
  TwoBars() { clock.Start(); }
  Sch::TickClock& GetClock() override { return clock; }
  // Bars 0, 1, 2, 3 read as 0, 1, 0, 1.
  int NormalizeBar(int bar) const override { return bar % 2; }

  Sch::TickClock clock{*TheApp().GetScheduler()};
};

class Commands : public test::VornTest {
 protected:
  Commands() {
    // note() logs the tick at which it is called, so the log shows both the order of the scripts
    // and the time each of them saw.
    StartPython("log = []\ndef note(): log.append(zu.clock('tick'))");
    host::LoadModule("ezmidi.irx");
    TheApp().Create();
  }
  ~Commands() override { TheApp().Destroy(); }

  // Moving the clock does not by itself run what has come due; the poll after it does that.
  static void Step(int milliseconds) {
    EXPECT_EQ(Eval("zu.clock('step', " + std::to_string(milliseconds) + ")"), "None");
    TheApp().GetScheduler()->Poll();
  }
};

TEST_F(Commands, PostedScriptsRunAtTheirTicksUnlessCancelled) {
  const TwoBars song;
  // Posted out of order on purpose. ids[2] belongs to tick 720, which therefore never shows up in
  // the log.
  ScriptExecString("ids = [zu.post_script(tick, 'note()') for tick in (960, 480, 720, 2400)]; zu.cancel_cmd(ids[2])");
  Step(400);
  EXPECT_EQ(Eval("log"), "[]");
  Step(1700);
  // One step passes both 480 and 960, yet each script sees its own tick rather than the time at
  // the end of the step. The tuple is evaluated from left to right, so killsch drops the script
  // still waiting for 2400 after the log and the bar have been read.
  EXPECT_EQ(Eval("log, zu.clock('song_bar'), zu.killsch()"), "([480, 960], 1, None)");
  Step(2000);
  // The song has moved on from bar 1 to bar 2, which TwoBars folds back to 0.
  EXPECT_EQ(Eval("log, zu.clock('song_bar')"), "([480, 960], 0)");
}

TEST_F(Commands, PausedMusicTimeMovesOnlyByItsSteps) {
  const Timer& timer = TheApp().GetScheduler()->GetTimer();
  // The surplus argument to pause is accepted and ignored.
  ScriptExecString("zu.clock('pause', 'and more')");
  const Sch::Time paused = timer.Now();
  test::RunFor(50ms);
  EXPECT_EQ(timer.Now(), paused);
  ScriptExecString("zu.clock('step', 100)");
  test::RunFor(50ms);
  EXPECT_EQ(timer.Now(), paused + 100 * Sch::kMillisecond);
  EXPECT_FALSE(timer.IsRunning());
  ScriptExecString("zu.clock('start')");
  test::RunFor(30ms);
  // 100 ms from the step and 30 ms since the start; the two waits of 50 ms during the pause add
  // nothing.
  EXPECT_EQ(timer.Now(), paused + 130 * Sch::kMillisecond);
}

TEST_F(Commands, TheClockAnswersAndRefusesWhatItCannotDo) {
  EXPECT_EQ(Eval("zu.clock('tempo')"), "RuntimeError: no game is running");
  const TwoBars song;
  // The rows share one song and run in order, so a tempo set by one row is what later rows start
  // from. Setting it returns None, which is false in Python, so the `or` goes on to read the value
  // back.
  const std::pair<const char*, const char*> cases[] = {
      {"zu.clock('tempo')", "500000"},
      {"zu.clock('tempo', 600000) or zu.clock('tempo')", "600000"},
      {"zu.clock('tempo', 0)", "TypeError: requires a tempo above 0"},
      {"zu.clock('tempo', -1) or zu.clock('tempo')", "-1"},
      {"zu.clock('step')", "TypeError: requires 2nd arg: milliseconds"},
      {"zu.clock('Pause')", "TypeError: requires 1st arg: pause, start, step, tempo, tick, song_bar"},
      {"zu.post_script(1)", "TypeError: requres 2 arg: tick, script"},
  };
  for (const auto& [call, answer] : cases) EXPECT_EQ(Eval(call), answer) << call;
}

TEST_F(Commands, GameCommandsCheckTheirArgumentsAndNeedAGame) {
  // No song exists here. A wrong argument count is reported ahead of the missing game:
  // add_juice(1, 2) is a TypeError, while add_juice(1) gets as far as the RuntimeError. The rows
  // that answer None are commands that put up with having no game.
  const std::pair<const char*, const char*> cases[] = {
      {"zu.add_juice()", "TypeError: wrong # args for add_juice"},
      {"zu.add_juice(1, 2)", "TypeError: wrong # args for add_juice"},
      {"zu.enable_freestyle(0)", "TypeError: wrong # args for enable_freestyle"},
      {"zu.track_ctrl('enable')", "TypeError: wrong # args for track_ctrl"},
      {"zu.freeze_juice(7)", "None"},
      {"zu.track_ctrl('enable', 2)", "None"},
      {"zu.add_juice(1)", "RuntimeError: no game is running"},
      {"zu.advance_section(3840)", "RuntimeError: no game is running"},
      {"zu.enable_freestyle(0, 1920)", "RuntimeError: no game is running"},
      {"zu.set_loop_mode(5)", "RuntimeError: no game is running"},
      {"zu.set_ghost_mode(0)", "RuntimeError: no game is running"},
      {"zu.set_volume('bg', 2, 90)", "RuntimeError: no game is running"},
      {"zu.do_win_with_points_cheat()", "TypeError: wrong # args for do_win_with_points_cheat"},
      {"zu.cheat_unlockstages(1, 2, 3)", "None"},
      {"zu.cheat_win()", "None"},
      {"zu.activate_listen_mode()", "None"},
      {"zu.enable_team_vorns()", "None"},
      {"zu.input('enable', 0)", "TypeError: wrong # args for input"},
      {"zu.input('enable', 0, 'rot')", "TypeError: bad Event Type"},
      {"zu.input('enable', 0, 'rotLx')", "None"},
      {"zu.display_text('a', 'b')", "TypeError: wrong # args for display_text"},
      {"zu.display_text('hello')", "None"},
      {"zu.test()", "TypeError: requires 1 arg (name of test)"},
      {"zu.test('PlayMapLinear')", "ok"},
      {"zu.test('PlayMap')",
       "NameError: wrong arg: test \"PlayMap\" does not exist\nvalid tests are:\n  PlayMapLinear"},
  };
  for (const auto& [call, answer] : cases) EXPECT_EQ(Eval(call), answer) << call;
  // Starts from a known 0, so that the 1 read below can only come from the command; the flag is
  // global and is put back afterwards.
  SetPlayWinSequence(0);
  EXPECT_EQ(Eval("zu.do_win_sequence_cheat()"), "None");
  EXPECT_EQ(GetPlayWinSequence(), 1);
  SetPlayWinSequence(0);
}

/// Notes down what the scripts ask of the game manager.
struct Recorder : test::QuietGameManager {
  static std::unique_ptr<GameManager> Create() { return std::make_unique<Recorder>(); }
  void StartRecording() override { asked.push_back("record"); }
  void StartPlayback(const ZuStr& file, bool ignoreAutoexec) override {
    asked.push_back(std::string("play ") + file.c_str() + (ignoreAutoexec ? " without autoexec" : ""));
  }
  // Static because the app builds the manager through Create and the tests hold no pointer to it.
  // It outlives each test, so the fixture has to clear it.
  static inline std::vector<std::string> asked;
};

class Replays : public test::VornTest {
 protected:
  Replays() {
    StartPython("");
    host::LoadModule("ezmidi.irx");
    TheApp().Create(Recorder::Create);
    Recorder::asked.clear();
  }
  ~Replays() override { TheApp().Destroy(); }
};

TEST_F(Replays, TheSecondArgumentAloneSkipsTheStartUpFunction) {
  const std::pair<const char*, const char*> cases[] = {
      {"zu.capture(1, 'x')", "None"},
      {"zu.recreate('rec.bin')", "None"},
      {"zu.recreate('rec.bin', 0)", "None"},
      {"zu.recreate('rec.bin', 1, 2)", "None"},
      {"zu.recreate()", "TypeError: requres arg: filename [ignore-autoexec]"},
      {"zu.recreate(5)", "TypeError: CXX: type error."},
      {"zu.stop_game(1)", "TypeError: requires 0 args"},
      {"zu.stop_game()", "None"},
  };
  for (const auto& [call, answer] : cases) EXPECT_EQ(Eval(call), answer) << call;
  // Four entries for eight calls: the refused ones leave no trace. The skip hangs on there being
  // exactly two arguments, not on the value of the second: 0 skips the start-up function, while
  // three arguments do not.
  EXPECT_THAT(Recorder::asked,
              testing::ElementsAre("record", "play rec.bin", "play rec.bin without autoexec", "play rec.bin"));
}

TEST_F(Commands, ScreenDumpsAreNumberedSixteenBitPicturesOfTheFrame) {
  Ps& device = Ps::Device();
  device.Init(640, 448, 16);
  // Opaque blue, a colour whose place in the pixel shows whether the channels were written in the
  // right order.
  device.SetClearColor({0, 0, 1, 1});
  device.SwapBuffers();
  device.BeginFrame();
  device.CloseTags();
  device.EndFrame(true);
  ScriptExecString("zu.screen_dump(); zu.screen_dump(7)");
  // A file that cannot be written costs its number, and the command still answers None.
  host::file::MakeDirectory("host0:scrndump_3.bmp");
  EXPECT_EQ(Eval("zu.screen_dump()"), "None");
  EXPECT_EQ(Eval("zu.screen_dump()"), "None");
  const test::HostBoot fromTheHost;
  for (const char* name : {"scrndump_1.bmp", "scrndump_2.bmp", "scrndump_4.bmp"}) {
    ImageDesc image;
    ASSERT_EQ(LoadImageFile(name, image), ImageError::None) << name;
    EXPECT_EQ(image.format, ImageFormat::Rgba16) << name;
    EXPECT_EQ(std::pair(image.width, image.height), std::pair(640, 448));
    // The last pixel of the picture, so a dump cut short would show. Full blue in five bits is 31,
    // which widens to 31 * 8 = 248 = 0xF8 in the third byte; the mask drops the alpha.
    EXPECT_EQ(ACanvas::Create(image, false)->Get32(639, 447) & 0xFFFFFF, 0xF80000u) << name;
  }
}

TEST_F(Commands, RenderObjectsAreSavedOnTheHostAndAFileThatCannotBeWrittenIsOnlyReported) {
  host::file::MakeDirectory("host0:tunnel");
  EXPECT_EQ(Eval("zu.save_rnd()"), "None");
  // A missing file counts as empty, so this fails both when nothing was written and when the file
  // has no content.
  EXPECT_GT(host::file::Load("host0:tunnel/livegame.rnd").value_or(host::Bytes()).size(), 0u);
  // A folder where the file should go cannot be written over.
  ASSERT_EQ(host::file::Remove("host0:tunnel/livegame.rnd"), 0);
  host::file::MakeDirectory("host0:tunnel/livegame.rnd");
  EXPECT_EQ(Eval("zu.save_rnd()"), "None");
  EXPECT_THAT(std::string(TheDebug.LastNotice().View()),
              testing::ContainsRegex("Could not open file: .*tunnel/livegame.rnd"));
}

}  // namespace

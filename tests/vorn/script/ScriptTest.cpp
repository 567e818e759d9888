/*
 * Covers the bridge between the program and Python: starting the shell, importing scripts from
 * mounted archives, evaluating expressions into C++ values, registering commands and reporting
 * errors. Most tests call StartPython with a start-up script and extra files, then compare the
 * text that Eval returns. Errors in program-driven scripts halt the program, and HaltMessage turns
 * that halt into text to compare. Album values are checked last, as a cache in front of Python
 * calls.
 */
#include <gmock/gmock.h>

#include "tests/support/vorn/VornTest.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/ExprTable.h"
#include "vorn/core/Zone.h"
#include "vorn/script/AlbumCache.h"
#include "vorn/script/PyShell.h"
#include "vorn/script/ScriptEval.h"
#include "vorn/script/ScriptObject.h"
#include "vorn/script/ZuModule.h"

namespace {

using test::HaltMessage;
using testing::ElementsAre;
using testing::HasSubstr;
using Script = test::VornTest;

// Constructing a command at file scope is enough to put it into the zu module for every test here.
// The text is the TypeError given for a wrong number of arguments, and the optional parameter may
// be left out by the script.
const ZuCommand kRepeat("test_repeat", "requires a letter", [](const ZuStr& letter, std::optional<int> count) {
  return ZuStr(count.value_or(1), letter[0]);
});
// A C++ exception that leaves a command reaches the script as a RuntimeError with the exception's
// own text.
const ZuCommand kThrow("test_throw", [] { throw std::out_of_range("too far"); });

/// A new expression of that text.
int Expr(const char* text) {
  static int id = 50000;
  SetExprString(++id, text);
  return id;
}

TEST_F(Script, ImportsFromTheArchivesAndTheStandardLibrary) {
  StartPython(
      "import json, tools, kit.part\nprint('starting')",
      {{"scripts/zu/tools.py", "answer = 42"}, {"scripts/kit/__init__.py", ""}, {"scripts/kit/part.py", "n = 7"}});
  PyShell::Create();
  // The start-up script has printed once, although the shell is asked for again after StartPython.
  EXPECT_EQ(TakeText(), "starting\n");
  EXPECT_EQ(Eval("json.dumps([tools.answer, kit.part.n])"), "[42, 7]");
  // The last two entries are what let `kit` be found under scripts and `tools` under scripts/zu.
  EXPECT_EQ(Eval("sys.path[2:]"), "['', '', 'scripts', 'scripts/zu']");
  EXPECT_EQ(Eval("__import__('absent')"), "ModuleNotFoundError: No module named 'absent'");
  // In CPython the id of an object is its address, so this checks that objects of many sizes start
  // on 16-byte boundaries.
  EXPECT_EQ(Eval("all(id(bytes(n)) % 16 == 0 for n in range(2, 99))"), "True");
}

TEST_F(Script, TheModuleHoldsTheProgramsSeventyCommands) {
  StartPython("");
  // Must stay in alphabetical order with single spaces, since it is compared with a sorted, joined
  // list. A new command needs an entry here and a higher count below.
  const char* const names =
      "activate_all_access_mode activate_listen_mode activate_practice_mode activator activator_label add_juice "
      "add_powerup advance_section analog_stick_setmat analog_stick_setshow anim_frame anim_minmax anim_offset "
      "anim_speed cancel_cmd capture cheat_unlockstages cheat_win clear_album_cache clock controller_setshow crates "
      "display_text do_arena_state_cycle_cheat do_big_gem_mode_cheat do_enable_all_tracks_cheat "
      "do_expansion_pack_toggle_cheat do_no_lattice_mode_cheat do_powerup_cheat do_win_sequence_cheat "
      "do_win_with_points_cheat enable_freestyle enable_powerup_cheats enable_team_vorns fade_activator freeze_juice "
      "get_vorn_root highlight_setshow highlight_slide highlight_snap hud_enable input killsch lsdmode memlog_term "
      "midi nolattice nowring post_script rec_info recreate save_rnd screen_dump sections seeker select_powerup "
      "set_ghost_mode set_loop_mode set_volume spew stop_all_midi stop_game synth_cmd test test_arena test_gw "
      "test_map trace track_ctrl zone_dump";
  // Leaves out Python's own module attributes and the two commands that this file registers.
  ScriptExecString(
      "commands = sorted(n for n in dir(zu) if not n.startswith('__') and n not in ('test_repeat', 'test_throw'))");
  EXPECT_EQ(Eval("len(commands)"), "70");
  EXPECT_EQ(Eval("' '.join(commands)"), names);
  EXPECT_EQ(Eval("any(getattr(zu, n).__doc__ for n in commands)"), "False");
}

TEST_F(Script, RunsTheSampleDiscsStartUpScriptInItsZone) {
  ZoneEnable(true);
  ZoneCreateDefaults();
  MountSampleDisc();
  StartPython();
  ScriptExec(ExprId::Autoexec);
  ScriptExecString("import events; hits = []; events.set_handlers(on_health=hits.append)");
  ScriptExec(ExprId::OnHealth, -3);
  // No handler was set for this event, so it must pass quietly and leave the list of hits alone.
  ScriptExec(ExprId::OnMiss);
  EXPECT_EQ(Eval("hits"), "[-3]");
  // The disc boots into the menus; the default parameters serve the script-driven start.
  EXPECT_FALSE(ScriptEvalBool(ExprId::SkipMetagame));
  EXPECT_EQ(Eval("len(default_game_params)"), "5");
}

TEST_F(Script, ConvertsResultsAndStopsOnTheWrongKind) {
  StartPython("");
  EXPECT_EQ(ScriptEvalInt(Expr("7.9")), 7);
  // The arguments are formatted into the text first: -2 * 10 + 1 = -19.
  EXPECT_EQ(ScriptEvalInt(Expr("%d * 10 + %u"), -2, 1), -19);
  // Begins with an element to show that the list is replaced, not added to.
  std::vector<ZuStr> texts{"old"};
  ScriptEvalStringList(texts, Expr("('a', 'b')"));
  EXPECT_THAT(texts, ElementsAre("a", "b"));
  std::vector<int> numbers;
  ScriptEvalIntList(numbers, Expr("[1, 2.5, True]"));
  EXPECT_THAT(numbers, ElementsAre(1, 2, 1));

  EXPECT_TRUE(ScriptEvalBool(Expr("7.9")));
  // The value goes through an integer, so 0.5 becomes 0 and is false here, although Python itself
  // would call it true. 7.9 becomes 7 and is true.
  EXPECT_FALSE(ScriptEvalBool(Expr("0.5")));
  ScriptEvalStringList(texts, Expr("'xy'"));
  EXPECT_THAT(texts, ElementsAre("x", "y")) << "a string is a sequence of its characters";
  ScriptEvalIntList(numbers, Expr("[]"));
  EXPECT_THAT(numbers, testing::IsEmpty());

  EXPECT_EQ(HaltMessage([] { ScriptEvalString(Expr("None")); }), "None does not evaluate to a ZuStr");
  EXPECT_EQ(HaltMessage([] { ScriptEvalInt(Expr("[]")); }), "[] does not evaluate to an int");
  EXPECT_EQ(HaltMessage([&] { ScriptEvalIntList(numbers, Expr("5")); }), "5 does not evaluate to a sequence");
  EXPECT_EQ(HaltMessage([&] { ScriptEvalStringList(texts, Expr("['a', 2, 'c']")); }),
            "['a', 2, 'c'] does not evaluate to a sequence");
  // The list is filled as the sequence is read, so a halt midway leaves it partly filled; the 'xy'
  // result from before is gone.
  EXPECT_THAT(texts, ElementsAre("a")) << "the elements before the one of the wrong kind";
}

TEST_F(Script, TheShellStartsOnceAndAnswersByMode) {
  StartPython("runs = globals().get('runs', 0) + 1\ndef triple(n): return 3 * n");
  PyShell::Create();
  EXPECT_EQ(Eval("runs"), "1");
  EXPECT_EQ(PyToInt(PyShell::Get().Run("triple(1)", PyShell::Mode::Expression)), 3);
  // The same text yields 3 as an expression, but statements give no value back.
  EXPECT_TRUE(PyShell::Get().Run("triple(1)", PyShell::Mode::Statements).isNone());
  EXPECT_TRUE(PyShell::Get().Run("", PyShell::Mode::Statements).isNone());
  EXPECT_THAT(HaltMessage([] { PyShell::Get().Run("", PyShell::Mode::Expression); }), HasSubstr("SyntaxError"));
}

TEST_F(Script, NoArgumentCanRunCode) {
  StartPython("def get_met_string(key): return key\ndef set_remix_playback(on): pass");
  // Pasted raw into a Python string literal, these would close it, swallow its closing quote or
  // break its line; the last has a byte that is not UTF-8 and a %s that a second round of
  // formatting would consume. Each must come back unchanged.
  for (const char* name : {"x' + str(1) + '", "back\\", "two\nlines\"", "caf\xE9 100%s"})
    EXPECT_EQ(ScriptEvalString(ExprId::MetString, name), name);
  ScriptExec(ExprId::SetRemixPlayback, "1");
  // This argument is held to a narrower form: "1" is taken, a call is refused with a halt.
  EXPECT_THAT(HaltMessage([] { ScriptExec(ExprId::SetRemixPlayback, "print(1)"); }), HasSubstr("is not given"));
}

TEST_F(Script, ReportsAnErrorWithItsTraceback) {
  StartPython("def fail():\n raise NameError('100%d')");
  const std::string report = HaltMessage([] { ScriptExecString("fail()"); });
  // The %d must survive, which shows that the message is not used as a format.
  EXPECT_THAT(report, testing::StartsWith("<class 'NameError'>\n100%d\n"));
  EXPECT_THAT(report, HasSubstr("\"Global/GrvScript.py\", line 3, in fail"));
}

TEST_F(Script, AScriptThatCannotBeLoadedStopsWithItsName) {
  StartPython("", {{"scripts/garbled.py", "def broken(:\n    pass\n"},
                   {"scripts/undecodable.py", "name = '\xFF\xFE'\n"},
                   {"scripts/cut.py", "first = 1\nsecond = fir"},
                   {"scripts/outer.py", "import cut\n"},
                   {"scripts/short.py", "__all__ = ['first', 'second']\nfirst = 1\n"},
                   {"scripts/user.py", "from short import second\n"}});
  // An import names the innermost script that it could not load, and a script that lacks a name asked of it is named
  // too; any other error names no file.
  const struct {
    const char* statement;
    const char* named;
  } cases[] = {{"import garbled", "scripts/garbled.py"},
               {"import undecodable", "scripts/undecodable.py"},
               {"import cut", "scripts/cut.py"},
               {"import outer", "scripts/cut.py"},
               {"from short import *", "scripts/short.py"},
               {"import short; short.third", "scripts/short.py"},
               {"import user", "scripts/short.py"},
               {"from json import nothing", nullptr},
               {"zu.no_such_command", nullptr},
               {"unknown_name", nullptr}};
  // All cases run in one shell. Python forgets a module whose import failed, so `import outer`
  // runs cut.py afresh and fails there again, though `import cut` came before it.
  for (const auto& c : cases) {
    const std::string report = HaltMessage([&] { ScriptExecString(c.statement); });
    EXPECT_THAT(report, testing::StartsWith("<class ")) << c.statement;
    if (c.named) {
      EXPECT_THAT(report, testing::EndsWith("\nwhile reading " + std::string(c.named) + "\n")) << c.statement;
    } else {
      EXPECT_THAT(report, testing::Not(HasSubstr("while reading"))) << c.statement;
    }
  }
}

TEST_F(Script, ReportsAnErrorWithoutItsHelper) {
  // Mounts the start-up script alone instead of going through StartPython. Without the helper the
  // report shrinks to the error's class, its message and the file, with no line or function.
  Mount({{"Global/GrvScript.py", "1 / 0"}});
  EXPECT_EQ(HaltMessage(PyShell::Create), "<class 'ZeroDivisionError'>\ndivision by zero\nGlobal/GrvScript.py");
}

TEST_F(Script, NamesAMissingStartUpScript) {
  // With nothing mounted, the halt has to say which file was looked for.
  Mount({});
  EXPECT_THAT(HaltMessage(PyShell::Create), HasSubstr("Global/GrvScript.py"));
}

TEST_F(Script, CommandsCheckAndConvertTheirArguments) {
  StartPython("");
  // A wrong count gives the command's own text, a wrong type the general one. A float given for an
  // int is cut, so 3.7 repeats three times.
  const std::pair<const char*, const char*> cases[] = {
      {"zu.test_repeat('a', 3.7)", "aaa"},
      {"zu.test_repeat('a')", "a"},
      {"zu.test_repeat()", "TypeError: requires a letter"},
      {"zu.test_repeat('a', 1, 2)", "TypeError: requires a letter"},
      {"zu.test_repeat(5)", "TypeError: CXX: type error."},
      {"zu.test_throw()", "RuntimeError: too far"},
      {"zu.get_vorn_root(1, 2)", ""},
      {"zu.spew()", "Spew Connections:\n"},
      {"zu.spew('a')", "TypeError: requires arguments: ZuStr, ZuStr"},
      {"zu.trace(5)", "None"},
      {"zu.memlog_term()", "None"},
  };
  for (const auto& [call, answer] : cases) EXPECT_EQ(Eval(call), answer) << call;
  // Printed by trace and memlog_term, in the order of the rows; spew returned its text instead of
  // printing it. The total counts 16 bytes more per block: 8192 * (2048 + 16) = 16908288.
  EXPECT_THAT(Text(), testing::StartsWith("5\n\nAble to allocate 8192 blocks of size 2048 (16908288 bytes total)\n"));
}

TEST_F(Script, AlbumValuesAreAskedOnceUntilCleared) {
  // Each song id request raises `asked`, and both functions mix it into their results, so a value
  // that was asked for again differs from a cached one.
  StartPython(R"(
asked = 0
class Level:
    stage = 2
    def get_song_id(self):
        global asked
        asked += 1
        return 10 + asked
level_list = {'one': Level()}
def get_stage_beatval(stage, index): return 100 * stage + 10 * index + asked
)");
  EXPECT_EQ(AlbumCache::StageBeatval(2, 1), 210);
  EXPECT_EQ(AlbumCache::LevelStage("one"), 2);
  EXPECT_EQ(AlbumCache::LevelSongId("one"), 11);
  // `asked` is 1 by now, so a fresh call would give 200 + 10 + 1 = 211; 210 shows that the cache
  // answered.
  EXPECT_EQ(AlbumCache::StageBeatval(2, 1), 210);
  ScriptExecString("zu.clear_album_cache()");
  EXPECT_EQ(AlbumCache::LevelSongId("one"), 12);
  // Clearing drops both kinds of value. The song id before it was asked anew and raised `asked` to
  // 2, hence 200 + 10 + 2.
  EXPECT_EQ(AlbumCache::StageBeatval(2, 1), 212);
}

}  // namespace

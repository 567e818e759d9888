/*
 * Starts whole console programs from a command line and checks their exit status, error output and
 * files. Boot hands the line to RunProgram and ends the process with its result, so those runs
 * stand inside EXPECT_EXIT, and what happens in the child's memory is lost to the test. The input
 * tests instead build an InputScript in the test's own process and move console time with RunFor,
 * looking at pads, keyboard, card and disc between the script's moments. The HandOver tests cover
 * the command line that carries options between programs, and the paths that name a program.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "host/base/Sanitizer.h"
#include "host/card/Card.h"
#include "host/console/DataLock.h"
#include "host/console/Executables.h"
#include "host/console/InputScript.h"
#include "host/console/Program.h"
#include "host/disc/Drive.h"
#include "host/gfx/Picture.h"
#include "host/input/Keyboard.h"
#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "host/kernel/Sync.h"
#include "host/kernel/Thread.h"
#include "sampledisc/DiscBuilder.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using testing::ExitedWithCode;
using Words = std::vector<std::string>;

class Launcher : public test::ConsoleTest {
 protected:
  Launcher() {
    sampledisc::DiscBuilder disc;
    disc.Add("README.TXT", Bytes{'h', 'i'});
    disc.WriteImage(Path("disc.iso"));
  }

  std::string Path(const std::string& name) const { return Directory() / name; }

  // Writes to the same file each time, so a later call replaces the lines of an earlier one.
  std::string InputFile(std::string_view lines) const {
    test::WriteFile(Path("input.txt"), lines);
    return Path("input.txt");
  }

  /// Ends the process, like a program's `main`.
  void Boot(Words line, const std::function<void(Words)>& program) const {
    // These go before the test's own words, because a `--` among those ends the options.
    line.insert(line.begin(), {"program", "--headless", "--data", Path("data")});
    if (std::ranges::count(line, "--disc") == 0) line.insert(line.begin() + 1, {"--disc", Path("disc.iso")});
    // The pointers lead into `line`, Boot's own copy, which lives until the process ends.
    std::vector<char*> argv;
    for (std::string& word : line) argv.push_back(word.data());
    std::_Exit(RunProgram(static_cast<int>(argv.size()), argv.data(), [&](int count, char** arguments) {
      program({arguments, arguments + count});
      return 0;
    }));
  }
};

void RunForEver(const Words&) {
  for (;;) Delay(1ms);
}

TEST_F(Launcher, RefusesBadInputWithOneLine) {
  test::WriteFile(Path("damaged.iso"), std::string(50'000, 'x'));
  const struct {
    Words line;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--boot", "sh"}, "--boot"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--address", "here"}, "--address"},
      {{"--map-port", "80"}, "--map-port"},
      {{"--map-port", "80=http"}, "--map-port"},
      {{"--datagram-loss", "101"}, "--datagram-loss"},
      {{"--disc", Path("missing.iso")}, "missing.iso"},
      {{"--disc", Path("damaged.iso")}, "damaged.iso"},
      {{"--wav", Path("no/folder.wav")}, "folder.wav"},
      {{"--input", Path("missing.txt")}, "missing.txt"},
      {{"--input", InputFile("# fine\n\n10 press 1 crass\n")}, "input.txt:3: expected a button"},
  };
  for (const auto& c : cases) {
    // The pattern spans the whole error output: one line, with nothing before or after it.
    EXPECT_EXIT(Boot(c.line, [](const Words&) {}), ExitedWithCode(1),
                std::string("^console: [^\n]*") + c.message + "[^\n]*\n$");
  }
}

TEST_F(Launcher, SwitchesOffOnTimeWithItsFilesComplete) {
  // The shot is due at 500 ms, the very moment of the time limit, and must still be written.
  const Words line{"--seconds", "0.5", "--wav", Path("out.wav"), "--input", InputFile("500 shot " + Path("out.png"))};
  EXPECT_EXIT(Boot(line, RunForEver), ExitedWithCode(0), "^$");
  EXPECT_TRUE(gfx::LoadPng(Path("out.png")));
  constexpr size_t kHeader = 44;
  // Half a second at 48,000 frames a second is 24,000 frames, of 4 bytes each.
  EXPECT_EQ(std::filesystem::file_size(Path("out.wav")), kHeader + 24'000 * 4);

  // A later program goes on with the same recording.
  EXPECT_EXIT(Boot({"--seconds", "1", "--wav", Path("out.wav"), "--resume-time", "500000000"}, RunForEver),
              ExitedWithCode(0), "^$");
  // The time limit counts from the first program's start: resumed at 0.5 s with a limit of 1 s,
  // the second run adds 24,000 frames, and no second header.
  EXPECT_EQ(std::filesystem::file_size(Path("out.wav")), kHeader + 48'000 * 4);
}

TEST_F(Launcher, OneDataFolderServesOneConsoleAtATime) {
  std::filesystem::create_directories(Path("data"));
  const int held = LockDataFolder(Path("data"), -1);
  EXPECT_EXIT(Boot({"--seconds", "0.1"}, RunForEver), ExitedWithCode(1),
              "^console: " + Path("data") + ": another console is using this data folder[^\n]*\n$");
  // The descriptor that holds the lock keeps it, as the next program after load-and-execute does.
  EXPECT_EQ(LockDataFolder(Path("data"), held), held);
  // Given the number of the descriptor that holds the lock, the program runs where the one before
  // it was refused.
  EXPECT_EXIT(Boot({"--seconds", "0.1", "--data-lock", std::to_string(held)}, RunForEver), ExitedWithCode(0), "^$");
  close(held);
  EXPECT_EXIT(Boot({"--seconds", "0.1"}, RunForEver), ExitedWithCode(0), "^$");

  // A console that dies leaves the folder free.
  const pid_t child = fork();
  if (child == 0) {
    LockDataFolder(Path("data"), -1);
    // SIGKILL cannot be caught, so no code of the child's gets to release the lock, nor does the
    // child run on into the rest of the test.
    raise(SIGKILL);
  }
  int status = 0;
  // The lock is free only once the child is dead, so the wait has to come before the next attempt
  // to take it.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  close(LockDataFolder(Path("data"), -1));
}

TEST_F(Launcher, HaltsWithStatusOne) {
  // Words after `--` belong to the program: here `--wav` reaches it as its second word and is not
  // taken for an option that lacks its value.
  EXPECT_EXIT(Boot({"--boot", "vorn", "--", "--wav"}, [](Words words) { Halt(words.at(0) + " " + words.at(1)); }),
              ExitedWithCode(1), "VORN.ELF;1 --wav");
  // Nothing signals the semaphore. The console must halt and name it; idling until the time limit
  // would end with status 0.
  EXPECT_EXIT(Boot({"--seconds", "60"}, [](const Words&) { Semaphore("a miracle").Wait(); }), ExitedWithCode(1),
              "waits for a miracle");
}

TEST_F(Launcher, UnwindsTheProgramBeforeSwitchingOff) {
  // Whichever thread switches off, the main thread's frames release what they own first, so that a sanitized build's
  // leak check finds nothing.
  const std::string mark = Path("unwound");
  // The file tells the test's process that the destructor ran in the child.
  struct Unwound {
    std::string path;
    ~Unwound() { test::WriteFile(path, "yes"); }
  };
  const struct {
    const char* how;
    Words line;
    bool fromAnotherThread;
  } cases[] = {{"time limit", {"--seconds", "0.1"}, false}, {"another thread", {}, true}};
  for (const auto& c : cases) {
    // Without this the file from the first case would satisfy the second.
    std::filesystem::remove(mark);
    EXPECT_EXIT(Boot(c.line,
                     [&](const Words& words) {
                       const Unwound guard{mark};
                       const auto held = std::make_unique<std::vector<int>>(1000);
                       Thread other;
                       // This case has no time limit, so only the thread's PowerOff can end
                       // RunForEver.
                       if (c.fromAnotherThread) other = Thread(Processor::Ee, "off", 2, [] { PowerOff(); });
                       RunForEver(words);
                     }),
                ExitedWithCode(0), "^$")
        << c.how;
    EXPECT_TRUE(std::filesystem::exists(mark)) << c.how;
  }
}

// The limit of 0.1 s passes during the destructor's delay of 1 s. Destructors are noexcept by
// default, so an exception leaving this one would end in std::terminate; the exit must still be
// orderly.
TEST_F(Launcher, SwitchesOffWhereTheProgramCannotUnwind) {
  struct WaitsAsItGoes {
    ~WaitsAsItGoes() { Delay(1s); }
  };
  EXPECT_EXIT(Boot({"--seconds", "0.1"}, [](const Words&) { const WaitsAsItGoes waits; }), ExitedWithCode(0), "^$");
}

#ifdef HOST_ADDRESS_SANITIZER
// Only a sanitized build checks for leaks.
TEST_F(Launcher, FailsAProgramThatLeaks) {
  const auto leak = [](const Words&) { static_cast<void>(std::make_unique<std::vector<int>>(1000).release()); };
  EXPECT_EXIT(Boot({}, leak), ExitedWithCode(1), "console: the program has leaked memory");
}
#endif

TEST_F(Launcher, RunsAtRealTimeWithAnAddress) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(Boot({"--address", "127.0.0.2", "--seconds", "0.5"}, RunForEver), ExitedWithCode(0), "");
  // Starting the process only adds to the time measured, so there is just a lower bound, with 10
  // ms of slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 490ms);
}

TEST_F(Launcher, InputPlaysInOrderOfTime) {
  InputScript script(InputFile("300 release 2 cross\r\n0 plug 2\n200 press 2 cross\n400 tray open\n500 power"));
  script.Start(0);
  // The script counts pads from 1 and the socket's port from 0, so `press 2` is port 1.
  const pad::Socket second{.port = 1};
  pad::Open(second);
  // The lines stand out of order in the file: 250 ms falls between the press at 200 and the
  // release at 300.
  test::RunFor(250ms);
  EXPECT_EQ(pad::Read(second).value().Buttons(), pad::kCross);
  test::RunFor(200ms);
  EXPECT_EQ(pad::Read(second).value().Buttons(), 0);
  EXPECT_TRUE(disc::TrayIsOpen());
  EXPECT_EQ(test::CatchStop([] { test::RunFor(1s); }).value().reason, Stop::Reason::PowerOff);
}

TEST_F(Launcher, InputThatFollowsItsFilePlaysLinesAddedWhileItRuns) {
  const std::string file = InputFile("100 press 2 cross\n0 plug 2\n");
  InputScript script(file, true);
  script.Start(0);
  const pad::Socket second{.port = 1};
  pad::Open(second);
  const auto buttons = [&] { return pad::Read(second).value().Buttons(); };
  const auto add = [&](std::string_view lines) { std::ofstream(file, std::ios::app) << lines; };
  test::RunFor(150ms);
  EXPECT_EQ(buttons(), pad::kCross);
  // A moment that has passed plays at once; a line is read only once it is whole.
  add("120 release 2 cross\n300 press 2 circle\n350 press 2 squ");
  // At 150 ms the release for 120 is overdue and plays at once. The line for 350 has no line end
  // yet, so the check at 350 ms still sees circle alone.
  test::RunFor(100ms);
  EXPECT_EQ(buttons(), 0);
  test::RunFor(100ms);
  EXPECT_EQ(buttons(), pad::kCircle);
  add("are\n");
  test::RunFor(100ms);
  EXPECT_EQ(buttons(), pad::kCircle | pad::kSquare);
  add("500 press 2 crass\n");
  const std::optional<Stop> stop = test::CatchStop([] { test::RunFor(100ms); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, Stop::Reason::Halt);
  // Numbering runs on through added lines: two at first, three more with the completed `square`,
  // then this one.
  EXPECT_THAT(stop->text, testing::HasSubstr("input.txt:6: expected a button"));
}

TEST_F(Launcher, InputPlaysSticksKeysCardsAndDiscs) {
  sampledisc::DiscBuilder other;
  other.Add("OTHER.TXT", Bytes{'o'});
  other.WriteImage(Path("other.iso"));
  test::WriteFile(card::Folder({}) / "SAVE", "kept");
  UseDisc(Path("disc.iso"));
  InputScript script(
      InputFile("0 stick 1 left 10 250\n0 key down shift\n50 key up shift\n50 type aB\n100 pull 1\n"
                "200 insert 1\n300 insert 1 unformatted\n400 tray open\n400 disc " +
                Path("other.iso") + "\n500 tray close"));
  script.Start(0);
  const pad::Socket first{};
  pad::Open(first);
  ASSERT_TRUE(test::RunUntil([&] { return pad::SetMainMode(first, pad::Type::Analog); }));
  test::RunFor(20ms);
  // The shift is released at 50 ms, so it must be read before. The later checks also rely on this
  // start: 150 ms on, it is past the pull at 100 but not yet at the insert at 200.
  ASSERT_LT(Now(), 50ms);
  const pad::Report report = pad::Read(first).value();
  EXPECT_EQ(report.Stick(pad::Axis::LeftX), 10);
  EXPECT_EQ(report.Stick(pad::Axis::LeftY), 250);
  EXPECT_EQ(keyboard::Read(0).value().modifiers & keyboard::kShift, 0x02);
  test::RunFor(50ms);
  keyboard::SetCodeType(keyboard::CodeType::Converted);
  std::string typed;
  while (const auto packet = keyboard::Read(0)) {
    if (packet->keys.empty()) break;
    typed += static_cast<char>(packet->keys[0]);
  }
  EXPECT_EQ(typed, "aB");

  const auto cardInfo = [] {
    card::Info info;
    EXPECT_TRUE(card::GetInfo({}, &info));
    // Braces evaluate from left to right, so Wait finishes the request before `formatted` is read;
    // parentheses would not promise that order.
    return std::pair{card::Wait(), info.formatted};
  };
  test::RunFor(100ms);
  EXPECT_EQ(cardInfo().first, card::kNoCard);
  test::RunFor(100ms);
  EXPECT_TRUE(std::filesystem::exists(card::Folder({}) / "SAVE"));
  EXPECT_EQ(cardInfo(), std::pair(int{card::kChanged}, true));
  test::RunFor(100ms);
  EXPECT_EQ(cardInfo(), std::pair(int{card::kUnformatted}, false));
  EXPECT_FALSE(std::filesystem::exists(card::Folder({}) / "SAVE"));

  EXPECT_TRUE(disc::Search("README.TXT"));
  test::RunFor(200ms);
  EXPECT_FALSE(disc::TrayIsOpen());
  EXPECT_TRUE(disc::Search("OTHER.TXT"));
  EXPECT_FALSE(disc::Search("README.TXT"));
}

TEST_F(Launcher, LaterProgramFindsWhatEarlierInputLeftBehind) {
  InputScript script(
      InputFile("0 plug 3\n0 key down shift\n0 key down 4\n1 shot " + Path("again.png") + "\n2 power\n3 unplug 3"));
  // The 5 counts lines already played, up to `2 power`; it is not a time. The unplug at 3 ms is
  // still to come, while the shot and the power-off must not happen again.
  script.Start(5);
  EXPECT_TRUE(pad::IsPlugged(2));
  // The held key is still held, also when the program restarts the I/O processor, so it repeats with shift; but it
  // was typed to the earlier program.
  ResetIop();
  keyboard::SetRepeat(3, 1);
  const auto keys = [] { return keyboard::Read(0).value().keys; };
  // Each read counts towards the repeat: this is the first, the next finds no key, and the third
  // brings the held one.
  EXPECT_EQ(keyboard::Read(0).value().modifiers, 0x02);
  EXPECT_THAT(keys(), testing::IsEmpty());
  EXPECT_THAT(keys(), testing::ElementsAre(0x04));
  test::RunFor(1s);
  EXPECT_FALSE(pad::IsPlugged(2));
  EXPECT_FALSE(std::filesystem::exists(Path("again.png")));
}

TEST_F(Launcher, InputRefusesBadLines) {
  for (const char* line : {"press 1 cross", "-1 power", "1x power", "1", "1 jump", "1 press 5 cross", "1 press 1",
                           "1 press 1 cross now", "1 stick 1 left 0 256", "1 shot", "1 disc missing.iso"}) {
    EXPECT_THROW(InputScript{InputFile(line)}, std::runtime_error) << line;
  }
  // What the error quotes of a line reaches a terminal: its raw bytes come escaped.
  const struct {
    std::string_view line;
    std::string_view quoted;
  } raw[] = {{"1 press 1 cro\x01ss\xff", R"(not "cro\x01ss\xff")"},
             {"1 \x1b[2Jpower", R"(not "\x1b[2Jpower")"},
             {"1x power", R"(not "1x")"},
             {"1 power \"now\\\t\x7f", R"(unexpected "\"now\\\x09\x7f")"}};
  // Quotes and backslashes inside the quoted piece are escaped as well, and a tab comes as \x09.
  for (const auto& c : raw) {
    try {
      InputScript{InputFile(c.line)};
      ADD_FAILURE() << c.quoted;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(std::string(c.quoted)));
      EXPECT_FALSE(std::ranges::any_of(std::string_view(error.what()), [](char b) {
        // Where char is signed, a byte such as 0xFF is negative and would pass for a control
        // character without the cast.
        return static_cast<unsigned char>(b) < ' ' || b == '\x7f';
      })) << c.quoted;
    }
  }
}

TEST(HandOver, CarriesEveryOption) {
  const Options before{
      "a b.iso",           "vorn", "data", true, "in",  1.25, "w", "127.0.0.3", {"--", "", "-1"}, 12345, 7,
      {"80=8080", "81=1"}, true,   10,     100,  "log", true, 9};
  const Words line = before.ToCommandLine();
  std::vector<const char*> argv{"vorn"};
  for (const std::string& word : line) argv.push_back(word.c_str());
  // The name given here differs from the `vorn` in the options, so the comparison fails if it
  // replaces the one on the line.
  EXPECT_TRUE(Options::Parse(static_cast<int>(argv.size()), argv.data(), "kioska") == before);
}

TEST(HandOver, KnowsOnlyOurThreePrograms) {
  // Letter case, a doubled backslash and a missing `;1` make no difference; below, a known name on
  // another device is refused.
  EXPECT_EQ(ExecutableAt(R"(cdrom0:\\konfigo\KONFIGO.ELF)"), ExecutableNamed("konfigo"));
  for (const char* path : {R"(cdrom0:\TESTSUIT\TSTSUITE.ELF;1)", "host0:VORN/VORN.ELF", "/bin/sh", ""}) {
    EXPECT_EQ(ExecutableAt(path), nullptr) << path;
  }
}

}  // namespace
}  // namespace host

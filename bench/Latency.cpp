// A remix of the first song, played in a real window on a virtual display, with a sound server's null sink as the
// sound device, which plays at real time: keys go in through the X test extension at known moments of the steady
// clock, and the launcher's timing log tells when each press was first read, at what console time, and what sound the
// device had played by then. The menus are walked by an input file, so that only the song's presses are measured.
//
//   latency-mean, latency-max  ms from sending the key to the program's first read of it, which judges it
//   sound-behind               ms, the most that the console time of a read stood ahead of the sound played
//   underruns                  times the device ran dry during the song
//   drift                      ms over the song between console time and the sound played: how much further ahead
//                              the console stood at the last ten presses than at the first ten
//   device-speed               the sound played over the steady clock's time, in percent: 100 for real time
//   window-read-max            ms from sending the key to the window's reading it, at the most
//   judged-after-moment-max    console ms from the moment that the key was given to its judgement, at the most: the
//                              rest of the latency is the console catching up with the wall clock

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/MenuWalks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// When the remix's jam is under way, and how long it is played: the whole song.
constexpr int kJam = test::walk::kTitle + 26000;
constexpr int kJamLength = 62000;
constexpr auto kPressEvery = 250ms;
constexpr auto kHoldFor = 60ms;
constexpr int kMenuTapMs = 100;
constexpr int kFirstDisplay = 90;
/// Above the launcher's own threads, which wait for the servers.
constexpr int kServerPriority = 20;
/// The presses at each end of the song that the drift compares.
constexpr size_t kEnds = 10;

fs::path BuildFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

int64_t Nanoseconds(Clock::time_point when) { return when.time_since_epoch().count(); }

/// A child process, ended when this goes.
class Child {
 public:
  Child(const std::vector<std::string>& words, const std::vector<std::string>& environment, const fs::path& output) {
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    mPid = fork();
    if (mPid < 0) throw std::runtime_error("cannot start " + words[0]);
    if (mPid == 0) {
      for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
      // Both streams into the one file, through the one file description.
      if (freopen(output.c_str(), "w", stdout) && dup2(STDOUT_FILENO, STDERR_FILENO) >= 0) execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (mPid > 0 && !mStatus) {
      kill(mPid, SIGTERM);
      waitpid(mPid, nullptr, 0);
    }
  }

  pid_t Pid() const { return mPid; }
  /// The exit status once it has ended.
  std::optional<int> Ended() {
    int status = 0;
    if (!mStatus && waitpid(mPid, &status, WNOHANG) == mPid) mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return mStatus;
  }

 private:
  pid_t mPid = -1;
  std::optional<int> mStatus;
};

/// Runs every thread of a server before ordinary work, where the system allows it, as a console's display and sound
/// would be: on a busy machine a server that waits its turn leaves the console's keys and sound waiting too. The sound
/// server keeps its own thread for the device at real time, but not the one that takes the sound from its clients.
void GoFirst(pid_t process) {
  const sched_param parameter{.sched_priority = kServerPriority};
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
    sched_setscheduler(std::stoi(task.path().filename().string()), SCHED_FIFO, &parameter);
  }
}

template <class Ready>
void WaitFor(const char* what, Ready ready, std::chrono::seconds limit = 20s) {
  for (const auto end = Clock::now() + limit; !ready();) {
    if (Clock::now() > end) throw std::runtime_error(std::string("gave up waiting for ") + what);
    std::this_thread::sleep_for(20ms);
  }
}

/// A display number that nobody uses.
int FreeDisplay() {
  for (int number = kFirstDisplay; number < kFirstDisplay + 100; ++number) {
    if (!fs::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
        !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
      return number;
  }
  throw std::runtime_error("no free display number");
}

struct Line {
  std::string kind;
  int64_t wall = 0, console = 0;
  int64_t pressedAt = 0, played = 0;
  int64_t moment = 0;  ///< of a key: the console time that it is handed over at
};

std::vector<Line> ReadLog(const fs::path& file) {
  std::vector<Line> lines;
  std::ifstream stream(file);
  for (std::string text; std::getline(stream, text);) {
    std::istringstream words(text);
    Line line;
    int player = 0;
    words >> line.kind >> line.wall >> line.console;
    if (line.kind == "press") words >> player >> line.pressedAt >> line.played;
    if (line.kind == "key") words >> line.moment;
    if (words) lines.push_back(line);
  }
  return lines;
}

void Run(const fs::path& folder) {
  const int display = FreeDisplay();
  const std::string displayName = ":" + std::to_string(display);
  Child screen({"Xvfb", displayName, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, folder / "xvfb.txt");
  Display* x = nullptr;
  WaitFor("the virtual display", [&] { return (x = XOpenDisplay(displayName.c_str())) != nullptr; });
  GoFirst(screen.Pid());

  const fs::path sound = folder / "sound";
  fs::create_directories(sound);
  const std::string socket = (sound / "socket").string();
  Child server(
      {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--load",
       "module-null-sink sink_name=bench", "--load", "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
      {"HOME=" + sound.string(), "XDG_RUNTIME_DIR=" + sound.string()}, folder / "server.txt");
  WaitFor("the sound server", [&] { return fs::exists(socket); });
  GoFirst(server.Pid());

  std::string input;
  test::walk::ToRemix([&](int time, const char* button, int pad) {
    const std::string which = std::to_string(pad) + " " + button + "\n";
    input += std::to_string(time) + " press " + which + std::to_string(time + kMenuTapMs) + " release " + which;
  });
  std::ofstream(folder / "input.txt") << input;
  const fs::path log = folder / "timing.txt";
  const std::string seconds = std::to_string((kJam + kJamLength + 2000) / 1000.0);
  Child console(
      {(BuildFolder() / "console").string(), "--disc", (BuildFolder().parent_path() / "sample-disc.iso").string(),
       "--boot", "vorn", "--data", (folder / "data").string(), "--input", (folder / "input.txt").string(),
       "--timing-log", log.string(), "--seconds", seconds},
      {"DISPLAY=" + displayName, "PULSE_SERVER=unix:" + socket, "SDL_AUDIODRIVER=pulseaudio", "SDL_VIDEODRIVER=x11"},
      folder / "console.txt");

  // Keys go to the window under the pointer; the window stands in the middle of the screen.
  XTestFakeMotionEvent(x, -1, 640, 512, CurrentTime);
  XFlush(x);
  const KeyCode square = XKeysymToKeycode(x, XK_j);

  // The console's clock against the steady clock, from the last press of the walk that it has read.
  std::optional<Line> walkPress;
  WaitFor(
      "the menus",
      [&] {
        if (console.Ended())
          throw std::runtime_error("the launcher ended early:\n" + test::ReadTextFile(folder / "console.txt"));
        const std::vector<Line> lines = ReadLog(log);
        int presses = 0;
        for (const Line& line : lines) presses += line.kind == "press";
        if (presses >= 10) walkPress = lines.back();
        return walkPress.has_value();
      },
      120s);
  const Clock::time_point jamStart =
      Clock::time_point(std::chrono::nanoseconds(walkPress->wall + (int64_t{kJam} * 1'000'000 - walkPress->console)));

  // The keys go at their moments however busy the machine.
  GoFirst(getpid());
  std::vector<Clock::time_point> sent;
  for (Clock::time_point next = jamStart; next < jamStart + std::chrono::milliseconds(kJamLength);
       next += kPressEvery) {
    std::this_thread::sleep_until(next);
    // Taken before the key goes, so that the time that the display server takes counts too.
    sent.push_back(Clock::now());
    XTestFakeKeyEvent(x, square, True, CurrentTime);
    XFlush(x);
    std::this_thread::sleep_until(next + kHoldFor);
    XTestFakeKeyEvent(x, square, False, CurrentTime);
    XFlush(x);
  }
  WaitFor(
      "the launcher to switch off", [&] { return console.Ended().has_value(); }, 30s);
  if (*console.Ended() != 0)
    throw std::runtime_error("the launcher failed:\n" + test::ReadTextFile(folder / "console.txt"));
  XCloseDisplay(x);

  std::vector<Line> reads, keys;
  int underruns = 0;
  for (const Line& line : ReadLog(log)) {
    if (line.wall < Nanoseconds(sent.front())) continue;
    if (line.kind == "press") reads.push_back(line);
    if (line.kind == "key") keys.push_back(line);
    if (line.kind == "underrun" && line.wall <= Nanoseconds(sent.back() + kPressEvery)) ++underruns;
  }
  if (reads.size() != sent.size() || keys.size() != sent.size()) {
    throw std::runtime_error("sent " + std::to_string(sent.size()) + " presses; the window read " +
                             std::to_string(keys.size()) + " and the program " + std::to_string(reads.size()));
  }
  double sum = 0, largest = 0, behind = 0, windowLargest = 0, consoleLargest = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    const double latency = (reads[i].wall - Nanoseconds(sent[i])) / 1e6;
    sum += latency;
    largest = std::max(largest, latency);
    windowLargest = std::max(windowLargest, (keys[i].wall - Nanoseconds(sent[i])) / 1e6);
    consoleLargest = std::max(consoleLargest, (reads[i].console - keys[i].moment) / 1e6);
    behind = std::max(behind, (reads[i].console - reads[i].played) / 1e6);
  }
  const auto ahead = [&](size_t from) {
    double total = 0;
    for (size_t i = from; i < from + kEnds; ++i) total += (reads[i].console - reads[i].played) / 1e6;
    return total / kEnds;
  };
  const double drift = ahead(reads.size() - kEnds) - ahead(0);
  const double speed = 100.0 * (reads.back().played - reads.front().played) / (reads.back().wall - reads.front().wall);
  std::printf("latency-mean %.2f ms\n", sum / static_cast<double>(sent.size()));
  std::printf("latency-max %.2f ms\n", largest);
  std::printf("sound-behind %.2f ms\n", behind);
  std::printf("underruns %d count\n", underruns);
  std::printf("drift %.2f ms\n", drift);
  std::printf("device-speed %.2f %%\n", speed);
  std::printf("presses %zu count\n", sent.size());
  std::printf("window-read-max %.2f ms\n", windowLargest);
  std::printf("judged-after-moment-max %.2f ms\n", consoleLargest);
}

}  // namespace

/// With a folder named, the run's files stay there to be looked at.
int main(int argc, char** argv) {
  std::string failure;
  {
    const test::TemporaryDirectory scratch;
    try {
      const fs::path folder = argc > 1 ? fs::absolute(argv[1]) : scratch.Path();
      fs::create_directories(folder);
      Run(folder);
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "latency: %s\n", failure.c_str());
    return 1;
  }
}

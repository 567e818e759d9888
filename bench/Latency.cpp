// The first song played as a solo game on EASY, whole, in a real window on a virtual display, with a sound server's
// null sink as the sound device, which plays at real time. A headless run of the same menu walk tells when the song
// starts; then every gem is pressed, and every turn from track to track made, through the X test extension at its
// moment of the steady clock, and the launcher's timing log tells when each press was first read, at what console
// time, and what sound the device had played by then. The menus are walked by an input file, so that only the song's
// presses are measured; a key that the console ignores, sent in the count-in, ties the song's console time to the
// steady clock. In a window computing takes the wall clock's time, so the song need not start at the console time that
// it does headless: the window's own recording, as it stands at that key, places the song's count-in, and the presses
// follow it.
//
//   latency-mean, latency-max  ms from sending the key to the program's first read of it, which judges it; keys sent
//                              together count once, when the last of them is read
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
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/sound/WavWriter.h"
#include "tests/playthroughs/SoloGame.h"
#include "tests/support/Files.h"
#include "tests/support/MenuWalks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// How long a key is held, at most: less when the same key comes again sooner.
constexpr int kHoldMs = 60;
constexpr int kRepeatGapMs = 20;
/// The headless run goes this far past the game's start, to hear the count-in; the window runs this far past the song.
constexpr int kListenMs = 3000;
constexpr int kAfterSongMs = 2000;
/// How far into the count-in the clock key goes.
constexpr int kProbeMs = 500;
/// The window's count-in may begin so far from the headless one's at most: later, and the recording does not hold its
/// start yet when the clock key has been read, its last 40 ms or so still in the writer's buffer.
constexpr int kSongShiftLimitMs = 400;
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

/// A recording of the console's sound, as the playthroughs read theirs.
class Recording {
 public:
  explicit Recording(const fs::path& file) : mBytes(test::ReadFile(file)) {}

  /// How much it holds, so far.
  int Milliseconds() const {
    return static_cast<int>((std::max(mBytes.size(), host::WavWriter::kHeaderBytes) - host::WavWriter::kHeaderBytes) /
                            kBytesPerMs);
  }

  /// Interleaved stereo samples from one console millisecond to another.
  std::vector<int16_t> Sound(int from, int to) const {
    const size_t begin = host::WavWriter::kHeaderBytes + from * kBytesPerMs;
    const size_t end = host::WavWriter::kHeaderBytes + to * kBytesPerMs;
    if (to < from || end > mBytes.size()) throw std::runtime_error("the recording ends too soon");
    std::vector<int16_t> samples((end - begin) / sizeof(int16_t));
    std::memcpy(samples.data(), mBytes.data() + begin, end - begin);
    return samples;
  }

 private:
  static constexpr size_t kBytesPerMs = 48 * 2 * sizeof(int16_t);
  host::Bytes mBytes;
};

/// The keys of the song, at console milliseconds.
struct Plan {
  struct Key {
    int time;
    std::string button;
  };
  std::vector<Key> keys;

  void Tap(int time, const std::string& button, int = 1) { keys.push_back({time, button}); }
};

KeySym KeyOf(const std::string& button) {
  static const std::map<std::string, KeySym> kKeys = {
      {"square", XK_j}, {"triangle", XK_k}, {"circle", XK_l}, {"left", XK_Left}, {"right", XK_Right}};
  const auto found = kKeys.find(button);
  if (found == kKeys.end()) throw std::runtime_error("no key for " + button);
  return found->second;
}

/// Presses sent together, and when each of their keys goes up.
struct Group {
  int time = 0;
  std::vector<std::pair<KeyCode, int>> keys;  ///< with the console millisecond of the release
};

std::vector<Group> GroupsOf(Display* x, const Plan& plan) {
  std::map<int, Group> groups;
  for (size_t i = 0; i < plan.keys.size(); ++i) {
    const Plan::Key& key = plan.keys[i];
    int release = key.time + kHoldMs;
    for (size_t j = i + 1; j < plan.keys.size(); ++j) {
      if (plan.keys[j].button == key.button && plan.keys[j].time > key.time)
        release = std::min(release, plan.keys[j].time - kRepeatGapMs);
    }
    Group& group = groups[key.time];
    group.time = key.time;
    group.keys.emplace_back(XKeysymToKeycode(x, KeyOf(key.button)), release);
  }
  std::vector<Group> ordered;
  for (auto& [time, group] : groups) ordered.push_back(std::move(group));
  return ordered;
}

std::string Walk(int& taps) {
  std::string input;
  taps = 0;
  test::walk::ToSoloGame(
      [&](int time, const char* button, int pad) {
        const std::string which = std::to_string(pad) + " " + button + "\n";
        input += std::to_string(time) + " press " + which + std::to_string(time + kMenuTapMs) + " release " + which;
        ++taps;
      },
      test::walk::Skill::Easy);
  return input;
}

/// A headless run of the menu walk, whose recording tells when the song starts.
test::solo::SongClock HearSong(const fs::path& folder, const std::string& input) {
  fs::create_directories(folder);
  std::ofstream(folder / "input.txt") << input;
  constexpr int kEnd = test::walk::kSoloGameStart + kListenMs;
  Child run({(BuildFolder() / "console").string(), "--headless", "--disc",
             (BuildFolder().parent_path() / "sample-disc.iso").string(), "--boot", "vorn", "--data",
             (folder / "data").string(), "--input", (folder / "input.txt").string(), "--wav",
             (folder / "sound.wav").string(), "--seconds", std::to_string(kEnd / 1000.0)},
            {}, folder / "console.txt");
  WaitFor(
      "the headless run", [&] { return run.Ended().has_value(); }, 300s);
  if (*run.Ended() != 0)
    throw std::runtime_error("the headless run failed:\n" + test::ReadTextFile(folder / "console.txt"));
  const std::optional<test::solo::SongClock> clock =
      test::solo::HearSong(Recording(folder / "sound.wav"), test::solo::FirstSong(), test::walk::kTitle + 15000, kEnd);
  if (!clock) throw std::runtime_error("the headless run played no count-in");
  return *clock;
}

void Run(const fs::path& folder) {
  int walkTaps = 0;
  const std::string input = Walk(walkTaps);
  const test::solo::SongClock song = HearSong(folder / "headless", input);
  Plan plan;
  test::solo::PlayPlan(plan, song, test::solo::GemsOf(test::solo::FirstSong(), test::solo::kEasy),
                       test::solo::kWinningPlan);
  const int songEnd = song.At(static_cast<int>(test::solo::kWinningPlan.size()) * 2 * test::solo::kBar);
  const int countIn = static_cast<int>(std::lround(song.tickZero - test::solo::kCountInTicks * song.msPerTick));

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

  std::ofstream(folder / "input.txt") << input;
  const fs::path log = folder / "timing.txt";
  const std::string seconds = std::to_string((songEnd + kAfterSongMs) / 1000.0);
  Child console(
      {(BuildFolder() / "console").string(), "--disc", (BuildFolder().parent_path() / "sample-disc.iso").string(),
       "--boot", "vorn", "--data", (folder / "data").string(), "--input", (folder / "input.txt").string(),
       "--timing-log", log.string(), "--wav", (folder / "sound.wav").string(), "--seconds", seconds},
      {"DISPLAY=" + displayName, "PULSE_SERVER=unix:" + socket, "SDL_AUDIODRIVER=pulseaudio", "SDL_VIDEODRIVER=x11"},
      folder / "console.txt");

  // Keys go to the window under the pointer; the window stands in the middle of the screen.
  XTestFakeMotionEvent(x, -1, 640, 512, CurrentTime);
  XFlush(x);
  const std::vector<Group> groups = GroupsOf(x, plan);
  const KeyCode probe = XKeysymToKeycode(x, XK_F5);

  const auto ended = [&] {
    if (console.Ended())
      throw std::runtime_error("the launcher ended early:\n" + test::ReadTextFile(folder / "console.txt"));
  };
  // The console's clock against the steady clock, roughly, from the last press of the walk that it has read.
  std::optional<Line> walkPress;
  WaitFor(
      "the menus",
      [&] {
        ended();
        const std::vector<Line> lines = ReadLog(log);
        int presses = 0;
        for (const Line& line : lines) presses += line.kind == "press";
        if (presses >= walkTaps) walkPress = lines.back();
        return walkPress.has_value();
      },
      120s);
  const auto wallAt = [](const Line& line, int ms) {
    return Clock::time_point(std::chrono::nanoseconds(line.wall + (int64_t{ms} * 1'000'000 - line.console)));
  };

  // Then exactly, after the song's load, from a key that the console reads and ignores: its moment is the console time
  // of the steady clock's moment that it was read at.
  GoFirst(getpid());
  std::this_thread::sleep_until(wallAt(*walkPress, countIn + kProbeMs));
  const int64_t probeSent = Nanoseconds(Clock::now());
  XTestFakeKeyEvent(x, probe, True, CurrentTime);
  XTestFakeKeyEvent(x, probe, False, CurrentTime);
  XFlush(x);
  std::optional<Line> probeRead;
  WaitFor("the clock key", [&] {
    ended();
    for (const Line& line : ReadLog(log)) {
      if (line.kind == "key" && line.wall >= probeSent) probeRead = Line{.wall = line.wall, .console = line.moment};
    }
    return probeRead.has_value();
  });
  // The count-in has sounded for about half a second by now, in the window's recording too.
  const Recording soFar(folder / "sound.wav");
  constexpr int kListenFrom = test::walk::kTitle + 15000;
  if (soFar.Milliseconds() <= kListenFrom) {
    throw std::runtime_error("the window's recording holds only " + std::to_string(soFar.Milliseconds()) +
                             " ms when its count-in should have begun");
  }
  const std::optional<test::solo::SongClock> heard =
      test::solo::HearSong(soFar, test::solo::FirstSong(), kListenFrom, soFar.Milliseconds());
  if (!heard || std::abs(heard->tickZero - song.tickZero) > kSongShiftLimitMs) {
    throw std::runtime_error("the window's song was heard to start at " +
                             (heard ? std::to_string(heard->tickZero) + " ms" : "no time") +
                             ", too far from the headless one's at " + std::to_string(song.tickZero) + " ms");
  }
  const int shift = static_cast<int>(std::lround(heard->tickZero - song.tickZero));

  // The keys go at their moments however busy the machine.
  std::vector<Clock::time_point> sent;
  std::multimap<Clock::time_point, KeyCode> releases;
  const auto release = [&](Clock::time_point until) {
    for (auto next = releases.begin(); next != releases.end() && next->first <= until; next = releases.erase(next)) {
      std::this_thread::sleep_until(next->first);
      XTestFakeKeyEvent(x, next->second, False, CurrentTime);
      XFlush(x);
    }
  };
  for (const Group& group : groups) {
    const Clock::time_point when = wallAt(*probeRead, group.time + shift);
    release(when);
    std::this_thread::sleep_until(when);
    // Taken before the keys go, so that the time that the display server takes counts too.
    sent.push_back(Clock::now());
    for (const auto& [key, up] : group.keys) {
      XTestFakeKeyEvent(x, key, True, CurrentTime);
      releases.emplace(wallAt(*probeRead, up + shift), key);
    }
    XFlush(x);
  }
  release(Clock::time_point::max());
  {
    std::ofstream file(folder / "sent.txt");
    for (const Clock::time_point when : sent) file << Nanoseconds(when) << '\n';
  }
  WaitFor(
      "the launcher to switch off", [&] { return console.Ended().has_value(); }, 30s);
  if (*console.Ended() != 0)
    throw std::runtime_error("the launcher failed:\n" + test::ReadTextFile(folder / "console.txt"));
  XCloseDisplay(x);

  // Each group's reads fall before the next group is sent: the last read of its keys is when the group was seen.
  std::vector<Line> reads(sent.size()), keys(sent.size());
  std::vector<size_t> keyCount(sent.size());
  int underruns = 0;
  for (const Line& line : ReadLog(log)) {
    if (line.wall < Nanoseconds(sent.front())) continue;
    if (line.kind == "underrun" && line.wall <= Nanoseconds(sent.back()) + 1'000'000'000) ++underruns;
    const size_t group =
        std::upper_bound(sent.begin(), sent.end(), Clock::time_point(std::chrono::nanoseconds(line.wall))) -
        sent.begin() - 1;
    if (line.kind == "press") reads[group] = line;
    if (line.kind == "key") {
      keys[group] = line;
      ++keyCount[group];
    }
  }
  size_t keysSent = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    keysSent += groups[i].keys.size();
    if (reads[i].wall == 0 || keyCount[i] != groups[i].keys.size()) {
      throw std::runtime_error("of the presses sent at " + std::to_string(groups[i].time) + " ms, the window read " +
                               std::to_string(keyCount[i]) + " of " + std::to_string(groups[i].keys.size()) +
                               (reads[i].wall == 0 ? " and the program none" : ""));
    }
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
  std::printf("keys %zu count\n", keysSent);
  std::printf("window-read-max %.2f ms\n", windowLargest);
  std::printf("judged-after-moment-max %.2f ms\n", consoleLargest);
}

}  // namespace

/// With a folder named, the run's files stay there to be looked at, sent.txt among them: the steady clock's nanoseconds
/// at which each group of keys was sent, beside the launcher's timing log.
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

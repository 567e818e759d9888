// The first song played as a solo game on EASY, whole, in a real window on a virtual display, with a sound server's
// null sink as the sound device, which plays at real time. What the sink plays is recorded from its monitor, each
// piece stamped on the steady clock as it comes, and the console's own recording is found in it sample for sample: so
// the benchmark hears the song as a player would. A headless run of the same menu walk tells where the song lies in
// the console's time; then every gem is pressed, and every turn from track to track made, through the X test extension
// at the moment when the sink plays that gem's sound. The launcher's timing log tells when each press was first read,
// and at what moment of the console its player heard it, which is the moment that the catcher judges. The menus are
// walked by an input file, so that only the song's presses are measured; a key that the console ignores, sent in the
// count-in, tells when the window's song has begun.
//
//   latency-mean, latency-max  ms from sending the key to the program's first read of it, which judges it; keys sent
//                              together count once, when the last of them is read
//   heard-offset-mean          console ms from each gem to the moment that its press is judged at, signed: late is
//   heard-offset-max           positive; the max is the largest by size, with its sign
//   gaps, gap-ms, gap-max      the dropouts in what the sink played during the song: zeros where the console's
//                              recording has sound, or a jump against it; their count, total ms and largest ms
//   device-speed               the frames that the sink played over the steady clock's time, in percent: 100 for real
//                              time
//   window-read-max            ms from sending the key to the window's reading it, at the most
//   judged-after-moment-max    console ms from the moment that the key was given to its read, at the most: the rest of
//                              the latency is the console catching up with the wall clock
//
// With LATENCY_SERVERS=ordinary in the environment the display and sound servers run as ordinary work, as on most
// desktops; else before it.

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
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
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
  int64_t pressedAt = 0;
  int64_t heardAt = 0;  ///< of a press: the console time that its player heard, which it is judged at
  int64_t moment = 0;   ///< of a key: the console time that it is handed over at
};

std::vector<Line> ReadLog(const fs::path& file) {
  std::vector<Line> lines;
  std::ifstream stream(file);
  for (std::string text; std::getline(stream, text);) {
    std::istringstream words(text);
    Line line;
    int player = 0;
    words >> line.kind >> line.wall >> line.console;
    if (line.kind == "press") words >> player >> line.pressedAt >> line.heardAt;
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

/// What the sink plays, read from its monitor as it comes, each piece stamped on the steady clock.
class Monitor {
 public:
  static constexpr int kRate = 48000;

  Monitor(const std::string& socket, const std::vector<std::string>& environment, const fs::path& errors) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
    mPid = fork();
    if (mPid < 0) throw std::runtime_error("cannot start parec");
    if (mPid == 0) {
      for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
      // Its own latency, whatever the console's stream is asked to keep.
      unsetenv("PULSE_LATENCY_MSEC");
      dup2(ends[1], STDOUT_FILENO);
      close(ends[0]);
      close(ends[1]);
      if (freopen(errors.c_str(), "w", stderr)) {
        execlp("parec", "parec", ("--server=unix:" + socket).c_str(), "--device=bench.monitor", "--raw",
               "--format=s16le", "--rate=48000", "--channels=2", "--latency-msec=2", nullptr);
      }
      _exit(127);
    }
    close(ends[1]);
    mFile = ends[0];
    mReader = std::thread([this] { Read(); });
  }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;
  ~Monitor() {
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
    mReader.join();
    close(mFile);
  }

  pid_t Pid() const { return mPid; }

  /// Interleaved stereo samples so far.
  std::vector<int16_t> Samples() const {
    const std::scoped_lock hold(mLock);
    return mSamples;
  }
  int64_t Frames() const {
    const std::scoped_lock hold(mLock);
    return std::ssize(mSamples) / 2;
  }

  /// When the sink played frame 0, at the playing speed of real time: a frame comes no sooner than it is played, so
  /// it is the earliest that any piece came, less its frames, over the pieces of the last `over` seconds.
  Clock::time_point Start(std::chrono::seconds over = 5s) const {
    const std::scoped_lock hold(mLock);
    std::optional<Clock::time_point> earliest;
    if (mStamps.empty()) throw std::runtime_error("the sink's monitor has sent nothing");
    for (auto stamp = mStamps.rbegin(); stamp != mStamps.rend() && stamp->second > mStamps.back().second - over;
         ++stamp) {
      const Clock::time_point start = stamp->second - FramesTime(stamp->first);
      earliest = earliest ? std::min(*earliest, start) : start;
    }
    return *earliest;
  }

  /// The frames played over the steady clock's time between two frames, each placed as `Start` places it.
  double Speed(int64_t from, int64_t to) const {
    const auto placed = [&](int64_t frame) {
      const std::scoped_lock hold(mLock);
      std::optional<Clock::duration> earliest;
      for (const auto& [frames, when] : mStamps) {
        if (frames < frame || frames > frame + 5 * kRate) continue;
        const Clock::duration start = when - FramesTime(frames) - Clock::time_point{};
        earliest = earliest ? std::min(*earliest, start) : start;
      }
      if (!earliest) throw std::runtime_error("the sink's monitor has no stamps there");
      return std::chrono::duration<double>(*earliest + FramesTime(frame)).count();
    };
    return static_cast<double>(to - from) / kRate / (placed(to) - placed(from));
  }

  /// The frames and stamps, for a look afterwards.
  void Save(const fs::path& sound, const fs::path& stamps) const {
    const std::scoped_lock hold(mLock);
    std::ofstream(sound, std::ios::binary)
        .write(reinterpret_cast<const char*>(mSamples.data()), std::ssize(mSamples) * sizeof(int16_t));
    std::ofstream file(stamps);
    for (const auto& [frames, when] : mStamps) file << frames << ' ' << Nanoseconds(when) << '\n';
  }

  static Clock::duration FramesTime(int64_t frames) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(frames * 1'000'000'000 / kRate));
  }

 private:
  void Read() {
    std::vector<int16_t> piece(4096);
    for (ssize_t got; (got = read(mFile, piece.data(), piece.size() * sizeof(int16_t))) > 0;) {
      const Clock::time_point now = Clock::now();
      const std::scoped_lock hold(mLock);
      mPartial.insert(mPartial.end(), reinterpret_cast<uint8_t*>(piece.data()),
                      reinterpret_cast<uint8_t*>(piece.data()) + got);
      const size_t whole = mPartial.size() / 4 * 4;
      const size_t before = mSamples.size();
      mSamples.resize(before + whole / 2);
      std::memcpy(mSamples.data() + before, mPartial.data(), whole);
      mPartial.erase(mPartial.begin(), mPartial.begin() + static_cast<ptrdiff_t>(whole));
      mStamps.emplace_back(std::ssize(mSamples) / 2, now);
    }
  }

  pid_t mPid = -1;
  int mFile = -1;
  mutable std::mutex mLock;
  std::vector<uint8_t> mPartial;
  std::vector<int16_t> mSamples;
  std::vector<std::pair<int64_t, Clock::time_point>> mStamps;  ///< frames so far, and when they had come
  std::thread mReader;
};

/// Where a stretch of the console's sound lies in the sink's: the monitor's frame less the console's.
class Alignment {
 public:
  Alignment(const std::vector<int16_t>& console, const std::vector<int16_t>& sink) : mConsole(console), mSink(sink) {}

  bool Frame(int64_t sinkFrame, int64_t shift) const {
    const int64_t consoleFrame = sinkFrame - shift;
    if (consoleFrame < 0 || 2 * consoleFrame + 1 >= std::ssize(mConsole) || 2 * sinkFrame + 1 >= std::ssize(mSink))
      return false;
    return mConsole[2 * consoleFrame] == mSink[2 * sinkFrame] &&
           mConsole[2 * consoleFrame + 1] == mSink[2 * sinkFrame + 1];
  }
  bool Stretch(int64_t sinkFrame, int64_t shift, int frames) const {
    for (int i = 0; i < frames; ++i) {
      if (!Frame(sinkFrame + i, shift)) return false;
    }
    return true;
  }
  bool Silent(int64_t sinkFrame, int frames) const {
    for (int64_t i = 2 * sinkFrame; i < 2 * (sinkFrame + frames) && i < std::ssize(mSink); ++i) {
      if (mSink[i] != 0) return false;
    }
    return true;
  }
  /// The shift, nearest `near`, at which the console's stretch from `consoleFrame` is in the sink.
  std::optional<int64_t> Place(int64_t consoleFrame, int frames, int64_t near, int64_t reach) const {
    for (int64_t distance = 0; distance <= reach; ++distance) {
      for (const int64_t shift : {near + distance, near - distance}) {
        if (Stretch(consoleFrame + shift, shift, frames)) return shift;
      }
    }
    return std::nullopt;
  }
  /// The shift, nearest `near`, at which the stretch of the sink from `sinkFrame` is the console's.
  std::optional<int64_t> Find(int64_t sinkFrame, int frames, int64_t near, int64_t reach) const {
    for (int64_t distance = 0; distance <= reach; ++distance) {
      for (const int64_t shift : {near + distance, near - distance}) {
        if (Stretch(sinkFrame, shift, frames)) return shift;
      }
    }
    return std::nullopt;
  }

 private:
  const std::vector<int16_t>& mConsole;
  const std::vector<int16_t>& mSink;
};

struct Gaps {
  int count = 0;
  double totalMs = 0, largestMs = 0;
};

/// Walks what the sink played from one frame to another against the console's recording: where a frame differs, the
/// sink played zeros or the console's sound jumped, and the walk finds the console's sound again past it.
Gaps FindGaps(const Alignment& alignment, int64_t from, int64_t to, int64_t shift) {
  constexpr int kMatch = 96;  ///< 2 ms: enough that a match is the place
  constexpr int64_t kReach = 2 * Monitor::kRate;
  Gaps gaps;
  for (int64_t frame = from; frame < to;) {
    if (alignment.Frame(frame, shift)) {
      ++frame;
      continue;
    }
    int64_t zeros = 0;
    while (frame + zeros < to && alignment.Silent(frame + zeros, 1) && !alignment.Frame(frame + zeros, shift)) ++zeros;
    int64_t resumed = frame + zeros;
    std::optional<int64_t> found;
    // Sound that the sink lost, or that it played later; a stretch of silence matches anywhere, so it is skipped.
    for (; resumed < to; resumed += kMatch) {
      if (alignment.Silent(resumed, kMatch)) continue;
      if ((found = alignment.Find(resumed, kMatch, shift + zeros, kReach))) break;
    }
    if (!found) break;
    // The zeros and the jump, whichever is longer, from the first frame that differed.
    int64_t first = resumed;
    while (first > frame && alignment.Frame(first - 1, *found)) --first;
    const int64_t lost = std::max({first - frame, std::abs(*found - shift), int64_t{1}});
    const double ms = 1000.0 * static_cast<double>(lost) / Monitor::kRate;
    ++gaps.count;
    gaps.totalMs += ms;
    gaps.largestMs = std::max(gaps.largestMs, ms);
    shift = *found;
    frame = std::max(first, frame + 1);
  }
  return gaps;
}

/// The console's recording as it grows, read on from where the last look left off.
class GrowingRecording {
 public:
  explicit GrowingRecording(const fs::path& file) : mFile(file, std::ios::binary) {}

  const std::vector<int16_t>& Samples() {
    mFile.clear();
    mFile.seekg(0, std::ios::end);
    const auto size = static_cast<size_t>(mFile.tellg());
    const size_t have = host::WavWriter::kHeaderBytes + mSamples.size() * sizeof(int16_t);
    if (size >= have + 4) {
      const size_t more = (size - have) / 4 * 4;
      const size_t before = mSamples.size();
      mSamples.resize(before + more / sizeof(int16_t));
      mFile.seekg(static_cast<std::streamoff>(have));
      mFile.read(reinterpret_cast<char*>(mSamples.data() + before), static_cast<std::streamsize>(more));
    }
    return mSamples;
  }

 private:
  std::ifstream mFile;
  std::vector<int16_t> mSamples;
};

std::vector<int16_t> ConsoleSamples(const fs::path& file) {
  const host::Bytes bytes = test::ReadFile(file);
  if (bytes.size() < host::WavWriter::kHeaderBytes) return {};
  std::vector<int16_t> samples((bytes.size() - host::WavWriter::kHeaderBytes) / sizeof(int16_t) / 2 * 2);
  std::memcpy(samples.data(), bytes.data() + host::WavWriter::kHeaderBytes, samples.size() * sizeof(int16_t));
  return samples;
}

void Run(const fs::path& folder) {
  const char* servers = std::getenv("LATENCY_SERVERS");
  const bool serversFirst = !servers || std::string_view(servers) != "ordinary";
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
  if (serversFirst) GoFirst(screen.Pid());

  const fs::path sound = folder / "sound";
  fs::create_directories(sound);
  const std::string socket = (sound / "socket").string();
  const std::vector<std::string> soundHome = {"HOME=" + sound.string(), "XDG_RUNTIME_DIR=" + sound.string()};
  std::vector<std::string> serverWords = {"pulseaudio",
                                          "-n",
                                          "--daemonize=no",
                                          "--exit-idle-time=-1",
                                          "--disable-shm=yes",
                                          "--load",
                                          "module-null-sink sink_name=bench",
                                          "--load",
                                          "module-native-protocol-unix auth-anonymous=1 socket=" + socket};
  if (!serversFirst) serverWords.insert(serverWords.begin() + 1, {"--realtime=no", "--high-priority=no"});
  Child server(serverWords, soundHome, folder / "server.txt");
  WaitFor("the sound server", [&] { return fs::exists(socket); });
  if (serversFirst) GoFirst(server.Pid());
  // The ear goes first in any case: it stands for the player.
  Monitor monitor(socket, soundHome, folder / "monitor.txt");
  WaitFor("the sink's monitor", [&] { return monitor.Frames() > 0; });
  GoFirst(monitor.Pid());

  std::ofstream(folder / "input.txt") << input;
  const fs::path log = folder / "timing.txt";
  const std::string seconds = std::to_string((songEnd + kAfterSongMs) / 1000.0);
  const fs::path recording = folder / "sound.wav";
  Child console(
      {(BuildFolder() / "console").string(), "--disc", (BuildFolder().parent_path() / "sample-disc.iso").string(),
       "--boot", "vorn", "--data", (folder / "data").string(), "--input", (folder / "input.txt").string(),
       "--timing-log", log.string(), "--wav", recording.string(), "--seconds", seconds},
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
  const auto roughWallAt = [](const Line& line, int ms) {
    return Clock::time_point(std::chrono::nanoseconds(line.wall + (int64_t{ms} * 1'000'000 - line.console)));
  };

  // Half a second into the count-in, after the song's load, a key that the console reads and ignores: by the time that
  // it has been read, the window's recording and the sink hold the count-in's start.
  GoFirst(getpid());
  std::this_thread::sleep_until(roughWallAt(*walkPress, countIn + kProbeMs));
  const int64_t probeSent = Nanoseconds(Clock::now());
  XTestFakeKeyEvent(x, probe, True, CurrentTime);
  XTestFakeKeyEvent(x, probe, False, CurrentTime);
  XFlush(x);
  WaitFor("the clock key", [&] {
    ended();
    for (const Line& line : ReadLog(log)) {
      if (line.kind == "key" && line.wall >= probeSent) return true;
    }
    return false;
  });
  std::this_thread::sleep_for(100ms);
  const Recording soFar(recording);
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

  // The count-in as the sink played it: its first stretch of sound, found in the monitor near where the console's
  // frames stand against the sink's now, less the lag of a few tens of milliseconds.
  const std::vector<int16_t> consoleSoFar = ConsoleSamples(recording);
  const std::vector<int16_t> sinkSoFar = monitor.Samples();
  const Alignment early(consoleSoFar, sinkSoFar);
  constexpr int kPerMs = Monitor::kRate / 1000;
  int64_t countInFrame = int64_t{countIn + shift} * kPerMs;
  while (countInFrame < std::ssize(consoleSoFar) / 2 && consoleSoFar[2 * countInFrame] == 0) ++countInFrame;
  // The count-in's beats sound alike, and lie hundreds of milliseconds apart.
  constexpr int kCountInMatch = 20 * kPerMs;
  constexpr int kCountInReach = 200 * kPerMs;
  std::optional<int64_t> sinkShift =
      early.Place(countInFrame, kCountInMatch, std::ssize(sinkSoFar) / 2 - std::ssize(consoleSoFar) / 2, kCountInReach);
  if (!sinkShift) throw std::runtime_error("the sink has not played the window's count-in");
  const int64_t firstShift = *sinkShift;

  // The keys go when the sink plays their gems, however busy the machine. The sink keeps a clock of its own, which may
  // run a little apart from the steady clock, so its start is placed afresh from the last few seconds for each key.
  Clock::time_point sinkStart = monitor.Start();
  const auto heardAt = [&](int consoleMs) {
    return sinkStart + Monitor::FramesTime(int64_t{consoleMs} * kPerMs + *sinkShift);
  };
  std::vector<Clock::time_point> sent;
  std::multimap<Clock::time_point, KeyCode> releases;
  const auto release = [&](Clock::time_point until) {
    for (auto next = releases.begin(); next != releases.end() && next->first <= until; next = releases.erase(next)) {
      std::this_thread::sleep_until(next->first);
      XTestFakeKeyEvent(x, next->second, False, CurrentTime);
      XFlush(x);
    }
  };
  // A gap in what the sink played puts the console's sound later: the sink's sound of a moment ago, found again in
  // the console's, tells by how much.
  GrowingRecording growing(recording);
  constexpr int kLookBack = 300 * kPerMs;
  constexpr int kLookFrames = 10 * kPerMs;
  const auto follow = [&] {
    const std::vector<int16_t> sink = monitor.Samples();
    const int64_t frame = std::ssize(sink) / 2 - kLookBack;
    const Alignment now(growing.Samples(), sink);
    if (frame < 0 || now.Silent(frame, kLookFrames)) return;
    if (const std::optional<int64_t> found = now.Find(frame, kLookFrames, *sinkShift, 200 * kPerMs)) sinkShift = found;
  };
  for (const Group& group : groups) {
    follow();
    sinkStart = monitor.Start(2s);
    const Clock::time_point when = heardAt(group.time + shift);
    release(when);
    std::this_thread::sleep_until(when);
    // Taken before the keys go, so that the time that the display server takes counts too.
    sent.push_back(Clock::now());
    for (const auto& [key, up] : group.keys) {
      XTestFakeKeyEvent(x, key, True, CurrentTime);
      releases.emplace(heardAt(up + shift), key);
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
  for (const Line& line : ReadLog(log)) {
    if (line.wall < Nanoseconds(sent.front())) continue;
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
  monitor.Save(folder / "sink.raw", folder / "stamps.txt");
  std::ofstream(folder / "alignment.txt")
      << "sink-shift " << *sinkShift << "\nsink-start " << Nanoseconds(sinkStart) << "\nshift " << shift << '\n';
  std::ofstream offsets(folder / "offsets.txt");
  double sum = 0, largest = 0, windowLargest = 0, consoleLargest = 0, offsetSum = 0, offsetLargest = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    const double latency = (reads[i].wall - Nanoseconds(sent[i])) / 1e6;
    sum += latency;
    largest = std::max(largest, latency);
    windowLargest = std::max(windowLargest, (keys[i].wall - Nanoseconds(sent[i])) / 1e6);
    consoleLargest = std::max(consoleLargest, (reads[i].console - keys[i].moment) / 1e6);
    const double offset = reads[i].heardAt / 1e6 - (groups[i].time + shift);
    offsets << groups[i].time + shift << ' ' << Nanoseconds(sent[i]) << ' ' << reads[i].heardAt << ' ' << offset
            << '\n';
    offsetSum += offset;
    if (std::abs(offset) > std::abs(offsetLargest)) offsetLargest = offset;
  }

  // What the sink played of the song, from the count-in to the last bar.
  const std::vector<int16_t> consoleSound = ConsoleSamples(recording);
  const std::vector<int16_t> sinkSound = monitor.Samples();
  const Alignment whole(consoleSound, sinkSound);
  const int64_t from = int64_t{countIn + shift} * kPerMs + firstShift;
  const int64_t to = std::min<int64_t>(int64_t{songEnd + shift} * kPerMs + *sinkShift, std::ssize(sinkSound) / 2);
  const Gaps gaps = FindGaps(whole, from, to, firstShift);
  const double speed = 100.0 * monitor.Speed(from, to - 5 * Monitor::kRate);

  const auto count = static_cast<double>(sent.size());
  std::printf("latency-mean %.2f ms\n", sum / count);
  std::printf("latency-max %.2f ms\n", largest);
  std::printf("heard-offset-mean %.2f ms\n", offsetSum / count);
  std::printf("heard-offset-max %.2f ms\n", offsetLargest);
  std::printf("gaps %d count\n", gaps.count);
  std::printf("gap-ms %.2f ms\n", gaps.totalMs);
  std::printf("gap-max %.2f ms\n", gaps.largestMs);
  std::printf("device-speed %.3f %%\n", speed);
  std::printf("presses %zu count\n", sent.size());
  std::printf("keys %zu count\n", keysSent);
  std::printf("window-read-max %.2f ms\n", windowLargest);
  std::printf("judged-after-moment-max %.2f ms\n", consoleLargest);
}

}  // namespace

/// With a folder named, the run's files stay there to be looked at, beside the launcher's timing log and both
/// recordings (sink.raw is what the sink played, with stamps.txt: its frames so far and the steady clock's nanoseconds
/// at which they had come): sent.txt, the steady clock's nanoseconds at which each group of keys was sent, and
/// offsets.txt, for each group the console ms of its gem, when it was sent, the console nanoseconds that it was judged
/// at and the offset in ms.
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

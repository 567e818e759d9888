#pragma once

// Plays a game of vorn on the sample disc in the real launcher, headless but with every picture drawn and the sound
// mixed, and measures how much faster than real time the game itself runs; the menus and the loading before it are
// left out.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace bench {

/// Pad input as the launcher's input file takes it, in milliseconds of console time.
class PadInput {
 public:
  PadInput& Tap(int time, const std::string& button, int pad = 1) {
    const std::string which = std::to_string(pad) + " " + button + "\n";
    mText += std::to_string(time) + " press " + which + std::to_string(time + kTapTime) + " release " + which;
    return *this;
  }
  PadInput& Plug(int pad) {
    mText += "0 plug " + std::to_string(pad) + "\n";
    return *this;
  }
  const std::string& Text() const { return mText; }

 private:
  static constexpr int kTapTime = 100;
  std::string mText;
};

struct GameRun {
  double timesRealTime = 0;
  double peakMegabytes = 0;
};

namespace detail {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// The launcher beside this program, in the build's bin folder, and the disc it builds.
inline fs::path BuildFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

}  // namespace detail

namespace detail {

/// Runs the launcher in `folder` with `input` until `gameEnd`. The game's time is told from the menus' by a
/// screenshot at `gameStart`, whose file appears when the console reaches it. Both are in milliseconds of console time.
inline GameRun PlayGameIn(const fs::path& folder, const PadInput& input, int gameStart, int gameEnd) {
  std::ofstream(folder / "input.txt") << input.Text() << gameStart << " shot start.png\n";
  const std::string launcher = (BuildFolder() / "console").string();
  const std::string disc = (BuildFolder().parent_path() / "sample-disc.iso").string();
  std::vector<std::string> words{
      launcher,    "--headless", "--every-picture", "--disc",    disc,
      "--boot",    "vorn",       "--data",          "data",      "--input",
      "input.txt", "--wav",      "sound.wav",       "--seconds", std::to_string(gameEnd / 1000.0)};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the launcher");
  if (child == 0) {
    if (chdir(folder.c_str()) == 0 && freopen("text.txt", "w", stdout) && freopen("errors.txt", "w", stderr)) {
      execv(argv[0], argv.data());
    }
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  std::optional<Clock::time_point> started;
  while (true) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0) throw std::runtime_error("lost the launcher");
    if (!started && fs::exists(folder / "start.png")) started = Clock::now();
    usleep(2000);
  }
  const Clock::time_point ended = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !started) {
    const fs::path errors = folder / "errors.txt";
    const std::string how = !WIFEXITED(status)         ? "was stopped by a signal"
                            : WEXITSTATUS(status) != 0 ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                                       : "ended before the game began";
    throw std::runtime_error("the launcher " + how + "\n" + (fs::exists(errors) ? test::ReadTextFile(errors) : ""));
  }
  const std::chrono::duration<double> wall = ended - *started;
  // ru_maxrss is in kilobytes.
  return {(gameEnd - gameStart) / 1000.0 / std::max(wall.count(), 1e-3), static_cast<double>(usage.ru_maxrss) / 1024};
}

}  // namespace detail

/// Plays the game in a folder of its own, so that runs side by side keep apart, and removes the folder with all it
/// holds when the run ends, as it does when the run fails: then the launcher's errors go to standard error and the
/// program ends with status 1.
inline GameRun PlayGame(const std::string& name, const PadInput& input, int gameStart, int gameEnd) {
  GameRun run;
  std::string failure;
  {
    const test::TemporaryDirectory scratch;
    try {
      run = detail::PlayGameIn(scratch.Path(), input, gameStart, gameEnd);
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.c_str());
    std::exit(1);
  }
  return run;
}

inline void Print(const std::string& name, const GameRun& run) {
  std::printf("%s %.2f x-real-time\n", name.c_str(), run.timesRealTime);
  std::printf("%s-peak-memory %.0f MB\n", name.c_str(), run.peakMegabytes);
}

}  // namespace bench

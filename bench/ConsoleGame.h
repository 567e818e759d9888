#pragma once

// Plays a game of vorn on the sample disc in the real launcher, headless but with every picture drawn and the sound
// mixed, and measures how much faster than real time the game itself runs; the menus and the loading before it are
// left out.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

/// Runs the launcher with `input` until `gameEnd`. The game's time is told from the menus' by a screenshot at
/// `gameStart`, whose file appears when the console reaches it. Both are in milliseconds of console time.
inline GameRun PlayGame(const std::string& name, PadInput input, int gameStart, int gameEnd) {
  namespace fs = detail::fs;
  const fs::path folder = fs::temp_directory_path() / ("bench_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "input.txt") << input.Text() << gameStart << " shot start.png\n";
  const std::string launcher = (detail::BuildFolder() / "console").string();
  const std::string disc = (detail::BuildFolder().parent_path() / "sample-disc.iso").string();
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
  std::optional<detail::Clock::time_point> started;
  while (true) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0) throw std::runtime_error("lost the launcher");
    if (!started && fs::exists(folder / "start.png")) started = detail::Clock::now();
    usleep(2000);
  }
  const detail::Clock::time_point ended = detail::Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !started) {
    throw std::runtime_error("the launcher failed; see " + (folder / "errors.txt").string());
  }
  fs::remove_all(folder);
  const std::chrono::duration<double> wall = ended - *started;
  // ru_maxrss is in kilobytes.
  return {(gameEnd - gameStart) / 1000.0 / std::max(wall.count(), 1e-3), static_cast<double>(usage.ru_maxrss) / 1024};
}

inline void Print(const std::string& name, const GameRun& run) {
  std::printf("%s %.2f x-real-time\n", name.c_str(), run.timesRealTime);
  std::printf("%s-peak-memory %.0f MB\n", name.c_str(), run.peakMegabytes);
}

}  // namespace bench

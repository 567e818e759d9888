#pragma once

// Plays a game of vorn on the sample disc in the real launcher, headless but with every picture drawn and the sound
// mixed, and measures how much faster than real time the game itself runs. The menus and the loading before it are
// measured apart and left out: the launcher runs once to the game's start and once to its end.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

struct Launch {
  double seconds = 0;
  double peakMegabytes = 0;
};

/// The launcher beside this program, in the build's bin folder, and the disc it builds.
inline fs::path BuildFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

inline Launch RunLauncher(const fs::path& folder, int milliseconds) {
  fs::remove_all(folder / "data");
  const std::string launcher = (BuildFolder() / "console").string();
  const std::string disc = (BuildFolder().parent_path() / "sample-disc.iso").string();
  std::vector<std::string> words{
      launcher,    "--headless", "--every-picture", "--disc",    disc,
      "--boot",    "vorn",       "--data",          "data",      "--input",
      "input.txt", "--wav",      "sound.wav",       "--seconds", std::to_string(milliseconds / 1000.0)};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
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
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the launcher failed; see " + (folder / "errors.txt").string());
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  // ru_maxrss is in kilobytes.
  return {wall.count(), static_cast<double>(usage.ru_maxrss) / 1024};
}

}  // namespace detail

/// Runs the launcher with `input` to `gameStart` and again to `gameEnd`, both in milliseconds of console time.
inline GameRun PlayGame(const std::string& name, const PadInput& input, int gameStart, int gameEnd) {
  const detail::fs::path folder = detail::fs::temp_directory_path() / ("bench_" + name);
  detail::fs::create_directories(folder);
  std::ofstream(folder / "input.txt") << input.Text();
  const detail::Launch before = detail::RunLauncher(folder, gameStart);
  const detail::Launch whole = detail::RunLauncher(folder, gameEnd);
  detail::fs::remove_all(folder);
  const double gameSeconds = (gameEnd - gameStart) / 1000.0;
  return {gameSeconds / std::max(whole.seconds - before.seconds, 1e-3), whole.peakMegabytes};
}

inline void Print(const std::string& name, const GameRun& run) {
  std::printf("%s %.2f x-real-time\n", name.c_str(), run.timesRealTime);
  std::printf("%s-peak-memory %.0f MB\n", name.c_str(), run.peakMegabytes);
}

}  // namespace bench

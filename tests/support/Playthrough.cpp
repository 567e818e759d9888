/*
 * Runs the launcher as a child process in a folder of its own and judges it by the files it leaves
 * there. Input lines and options gather in members until Start writes the input, forks and becomes
 * the launcher in the child. Wait or Ended then reaps that child, after which mProcess is 0 again.
 * The readers of text, screenshots and sound go by the files alone, and ConsoleTime does so while
 * the console still runs. The share functions at the end turn pictures into fractions that a test
 * can compare.
 */
#include "tests/support/Playthrough.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>

#include "host/base/ByteReader.h"
#include "host/sound/WavWriter.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using host::gfx::Picture;

constexpr int kTapTime = 100;
// One millisecond holds 48 frames of two 16-bit samples, 192 bytes.
constexpr size_t kSoundBytesPerMillisecond = 48 * 2 * sizeof(int16_t);
constexpr size_t kRiffHeaderSize = 12;
constexpr int kSignalStatus = 128;
constexpr int kDarkLevel = 80;
constexpr int kVisibleDifference = 24;

/// In the child: becomes the launcher, and dies with the test.
[[noreturn]] void BecomeConsole(const fs::path& directory, const std::vector<char*>& argv) {
  // The setting survives execv, so a test that crashes leaves no console running.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (chdir(directory.c_str()) == 0) {
    // This comes after chdir, so the relative names land in the run's folder. creat empties an
    // existing file, so each start begins with blank text.
    dup2(creat("text.txt", 0644), STDOUT_FILENO);
    dup2(creat("errors.txt", 0644), STDERR_FILENO);
    execv(argv[0], argv.data());
  }
  perror(argv[0]);
  // Reached only when chdir or execv failed. _exit skips the exit handlers and the buffered output
  // that the child inherited from the test at fork.
  _exit(EXIT_FAILURE);
}

// Steps from chunk to chunk by their lengths until the one named "data". A data chunk is returned
// only if the reader is still Ok after it, so a damaged one ends in the exception.
host::ByteView SamplesOf(host::ByteView wav) {
  host::ByteReader reader(wav);
  for (reader.Skip(kRiffHeaderSize); reader.Ok();) {
    const bool isData = reader.FixedText(4) == "data";
    const host::ByteView chunk = reader.Take(reader.U32());
    if (isData && reader.Ok()) return chunk;
  }
  throw std::runtime_error("the recording is damaged");
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalStatus + WTERMSIG(status); }

/// The largest difference in any one channel.
int Distance(uint32_t a, uint32_t b) {
  int largest = 0;
  // The bytes are widened to int before the subtraction, so a negative difference is kept for abs.
  // The top byte takes no part.
  for (const int shift : {0, 8, 16}) largest = std::max(largest, std::abs(uint8_t(a >> shift) - uint8_t(b >> shift)));
  return largest;
}

// Clips the area at the right and bottom edges: 100 columns from x = 600 in a picture 640 wide
// count as 40. An area with no pixels throws, which also keeps the division from being by zero.
template <class Predicate>
double Share(const Picture& picture, Area area, Predicate counts) {
  int total = 0;
  int counted = 0;
  for (int y = area.y; y < std::min(picture.height, area.y + area.height); ++y) {
    for (int x = area.x; x < std::min(picture.width, area.x + area.width); ++x, ++total) counted += counts(x, y);
  }
  if (total == 0) throw std::runtime_error("the area lies outside the picture");
  return static_cast<double>(counted) / total;
}

}  // namespace

Playthrough::Playthrough(std::string program, const std::string& name)
    : mProgram(std::move(program)),
      mDirectory(SampleDiscPath().parent_path() / "playthroughs" /
                 testing::UnitTest::GetInstance()->current_test_info()->name() / name) {
  // Files of an earlier run of the same test go first, so that none can be mistaken for a result
  // of this one.
  fs::remove_all(mDirectory);
  fs::create_directories(mDirectory);
}

Playthrough::~Playthrough() {
  // A test may leave before it waited for its console; the child is killed and reaped here before
  // its files are removed.
  if (mProcess != 0) {
    kill(mProcess, SIGKILL);
    Wait();
  }
  if (testing::Test::HasFailure()) return;
  // What a passing run leaves is looked at seldom: its recording and disc images, the bulk of it, go.
  std::error_code error;
  for (const auto& file : fs::directory_iterator(mDirectory, error)) {
    const fs::path extension = file.path().extension();
    if (extension == ".wav" || extension == ".iso") fs::remove(file.path(), error);
  }
}

Playthrough& Playthrough::Input(std::string_view lines) {
  mInput.append(lines).push_back('\n');
  // Before Start, or without FollowInput, the lines stay in mInput for the next Start to write.
  if (mFollowsInput && mProcess != 0) {
    // The console takes a line once it is whole.
    std::ofstream(mDirectory / "input.txt", std::ios::app) << std::exchange(mInput, {}) << std::flush;
  }
  return *this;
}

Playthrough& Playthrough::FollowInput() {
  mFollowsInput = true;
  return Options({"--follow-input"});
}

Playthrough& Playthrough::Tap(int time, const std::string& button, int pad) {
  const std::string which = std::to_string(pad) + " " + button;
  // Tap(3000, "start") adds "3000 press 1 start" and "3100 release 1 start".
  return At(time, "press " + which).At(time + kTapTime, "release " + which);
}

Playthrough& Playthrough::Options(const std::vector<std::string>& words) {
  mOptions.insert(mOptions.end(), words.begin(), words.end());
  return *this;
}

int Playthrough::Run(int duration) {
  Start(duration);
  return Wait();
}

void Playthrough::Start(int duration) {
  WriteFile(mDirectory / "input.txt", std::exchange(mInput, {}));
  std::vector<std::string> line{mLauncher, "--headless", "--boot", mProgram};
  line.insert(line.end(), {"--data", "data", "--input", "input.txt", "--wav", "sound.wav"});
  line.insert(line.end(), {"--seconds", std::to_string(duration / 1000.0)});
  line.insert(line.end(), mOptions.begin(), mOptions.end());
  std::vector<char*> argv;
  // argv points into the strings of line, so line must be complete by now and stay unchanged until
  // execv.
  for (std::string& word : line) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t process = fork();
  if (process < 0) throw std::runtime_error("cannot start the console");
  if (process == 0) BecomeConsole(mDirectory, argv);
  mProcess = process;
}

void Playthrough::Kill() {
  // mProcess stays set, since the killed child still has to be reaped by Wait or Ended.
  if (mProcess != 0) kill(mProcess, SIGKILL);
}

// Hands out a status once: first the one that Ended stored, otherwise that of the child it waits
// for. With no child left, as on a second call, it returns -1.
int Playthrough::Wait() {
  if (mStatus) return *std::exchange(mStatus, std::nullopt);
  // A stopped child never ends.
  Pause(false);
  int status = 0;
  if (mProcess == 0 || waitpid(std::exchange(mProcess, 0), &status, 0) < 0) return -1;
  return ExitStatus(status);
}

bool Playthrough::Ended() {
  if (mStatus) return true;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs, which gives false here. With no child at
  // all the answer is true.
  if (mProcess == 0 || waitpid(mProcess, &status, WNOHANG) != mProcess) return mProcess == 0;
  mProcess = 0;
  mPaused = false;
  // A child can be reaped only once, so its status is kept here for a later Wait.
  mStatus = ExitStatus(status);
  return true;
}

void Playthrough::Pause(bool paused) {
  if (mProcess == 0 || paused == mPaused) return;
  kill(mProcess, paused ? SIGSTOP : SIGCONT);
  mPaused = paused;
}

int Playthrough::ConsoleTime() const {
  std::error_code error;
  const auto bytes = fs::file_size(mDirectory / "sound.wav", error);
  // Until the file exists and has its whole header, no time has passed. After that, 192000 bytes
  // of samples mean 1000 ms.
  if (error || bytes < host::WavWriter::kHeaderBytes) return 0;
  return static_cast<int>((bytes - host::WavWriter::kHeaderBytes) / kSoundBytesPerMillisecond);
}

std::string Playthrough::Text() const { return ReadTextFile(mDirectory / "text.txt"); }

std::string Playthrough::Errors() const { return ReadTextFile(mDirectory / "errors.txt"); }

Picture Playthrough::Shot(const std::string& name) const {
  auto picture = host::gfx::LoadPng(mDirectory / (name + ".png"));
  if (!picture) throw std::runtime_error("no screenshot \"" + name + "\" was taken");
  return std::move(*picture);
}

std::vector<int16_t> Playthrough::Sound(int from, int to) const {
  const host::Bytes wav = ReadFile(mDirectory / "sound.wav");
  host::ByteReader reader(SamplesOf(wav));
  reader.Seek(from * kSoundBytesPerMillisecond);
  // Counts the values of both channels: 1000 to 1500 ms seeks to byte 192000 and reads 500 * 192 /
  // 2 = 48000 values.
  std::vector<int16_t> samples((to - from) * kSoundBytesPerMillisecond / sizeof(int16_t));
  for (int16_t& sample : samples) sample = reader.I16();
  if (!reader.Ok()) throw std::runtime_error("the recording ends before " + std::to_string(to) + " ms");
  return samples;
}

double Playthrough::Loudness(int from, int to) const {
  const std::vector<int16_t> samples = Sound(from, to);
  double energy = 0;
  for (const int16_t sample : samples) energy += sample * sample;
  return std::sqrt(energy / samples.size()) / -INT16_MIN;
}

fs::path Playthrough::CardPath(const std::string& path) const {
  // Appending an absolute path would replace everything before it, so relative_path takes off the
  // leading slash.
  return mDirectory / "data" / "card1" / fs::path(path).relative_path();
}

double LitShare(const Picture& picture, Area area) {
  // The distance from black is the brightest channel, so one channel above 80 is enough to count
  // as lit.
  return Share(picture, area, [&](int x, int y) { return Distance(picture.At(x, y), 0) > kDarkLevel; });
}

double ColourShare(const Picture& picture, uint32_t colour, Area area) {
  return Share(picture, area, [&](int x, int y) { return Distance(picture.At(x, y), colour) <= kVisibleDifference; });
}

double ChangedShare(const Picture& before, const Picture& after, Area area) {
  // Pictures of different sizes count as wholly changed, and their pixels are never compared.
  if (before.width != after.width || before.height != after.height) return 1;
  return Share(before, area,
               [&](int x, int y) { return Distance(before.At(x, y), after.At(x, y)) > kVisibleDifference; });
}

}  // namespace test

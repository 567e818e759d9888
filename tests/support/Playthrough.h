#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "host/gfx/Picture.h"
#include "tests/support/Files.h"

namespace test {

/// A headless run of the real launcher on the sample disc, and what it leaves behind. Times are in milliseconds of
/// console time. The files stay in the build folder, under playthroughs/<test name>/<name>, to be looked at; once the
/// test has passed, the sound recording and any disc image there are removed, for they are large.
///
///     Playthrough run("vorn");
///     run.Tap(3000, "start").Shoot(5000, "menu");
///     ASSERT_EQ(run.Run(6000), 0) << run.Errors();
///     EXPECT_GT(LitShare(run.Shot("menu")), 0.1);
class Playthrough {
 public:
  /// Consoles that run in one test need different names.
  explicit Playthrough(std::string program, const std::string& name = "console");
  Playthrough(const Playthrough&) = delete;
  Playthrough& operator=(const Playthrough&) = delete;
  ~Playthrough();

  /// Adds lines to the input file, in any order of time. Once a console that follows its input has started, they go
  /// to its file at once and play as soon as the console reads them: a test can answer what it sees.
  Playthrough& Input(std::string_view lines);
  Playthrough& At(int time, const std::string& event) { return Input(std::to_string(time) + " " + event); }
  /// Presses a button for a tenth of a second.
  Playthrough& Tap(int time, const std::string& button, int pad = 1);
  Playthrough& Shoot(int time, const std::string& name) { return At(time, "shot " + name + ".png"); }
  /// Further words for the launcher's command line.
  Playthrough& Options(const std::vector<std::string>& words);
  /// The console reads the lines added to its input file while it runs.
  Playthrough& FollowInput();
  /// Another copy of the launcher, which starts the programs beside it.
  void UseLauncher(std::filesystem::path launcher) { mLauncher = std::move(launcher); }

  /// Runs the console for `duration` and returns its exit status (128 + n after signal n). This uses up the input;
  /// the cards stay, so the next run is the same console switched on again.
  int Run(int duration);
  /// The two halves of Run, for consoles that run side by side.
  void Start(int duration);
  int Wait();
  /// Ends a started console at once, as a crash or a pulled plug would: nothing of it runs on. Wait then gives
  /// 128 + 9.
  void Kill();
  /// Whether a started console has ended; it does not wait.
  bool Ended();
  /// Stops a started console where it stands, or lets it go on. A console that runs at real time does not race to make
  /// up for the pause.
  void Pause(bool paused);
  /// How far a started console has come, in milliseconds of console time, by the length of its sound recording.
  int ConsoleTime() const;

  const std::filesystem::path& Directory() const { return mDirectory; }
  /// The console text, and what went to standard error.
  std::string Text() const;
  std::string Errors() const;
  host::gfx::Picture Shot(const std::string& name) const;
  /// Left and right samples in turn.
  std::vector<int16_t> Sound(int from, int to) const;
  /// The root mean square of that stretch; full scale is 1.
  double Loudness(int from, int to) const;
  /// Where a file of the card in slot 1 lies.
  std::filesystem::path CardPath(const std::string& path = "") const;

 private:
  std::filesystem::path mLauncher = ProgramPath("console");
  std::string mProgram;
  std::filesystem::path mDirectory;
  std::string mInput;
  std::vector<std::string> mOptions;
  pid_t mProcess = 0;
  bool mPaused = false;
  bool mFollowsInput = false;
  /// The status of a console that Ended found ended, for Wait.
  std::optional<int> mStatus;
};

/// Part of a picture; by default, all of it.
struct Area {
  int x = 0;
  int y = 0;
  int width = INT16_MAX;
  int height = INT16_MAX;
};

/// Shares of the pixels in `area`, from 0 to 1: those clearly brighter than a dark ground, those near a colour
/// (0x00BBGGRR), and those that differ visibly between two pictures.
double LitShare(const host::gfx::Picture& picture, Area area = {});
double ColourShare(const host::gfx::Picture& picture, uint32_t colour, Area area = {});
double ChangedShare(const host::gfx::Picture& before, const host::gfx::Picture& after, Area area = {});

/// Whether a console's text holds `part`.
inline bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace test

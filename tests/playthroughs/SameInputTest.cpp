// The same input, played headless from a new data folder twice, gives the same pictures and the same sound, byte for
// byte: nothing depends on the time of day, a random seed or the timing of threads.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/playthroughs/SoloGame.h"
#include "tests/support/Playthrough.h"

namespace {

namespace fs = std::filesystem;

/// The screenshots of a run, by name, and its recording.
std::map<std::string, host::Bytes> Outputs(const test::Playthrough& run) {
  std::map<std::string, host::Bytes> files;
  for (const auto& entry : fs::directory_iterator(run.Directory())) {
    const fs::path& path = entry.path();
    if (path.extension() == ".png" || path.extension() == ".wav") {
      files[path.filename().string()] = test::ReadFile(path);
    }
  }
  return files;
}

/// Runs `script` twice on fresh consoles and compares what they leave.
template <class Script>
void RunTwice(const std::string& program, int duration, Script&& script) {
  std::map<std::string, host::Bytes> outputs[2];
  for (int round = 0; round < 2; ++round) {
    test::Playthrough run(program, program + std::to_string(round + 1));
    script(run);
    ASSERT_EQ(run.Run(duration), 0) << run.Errors();
    outputs[round] = Outputs(run);
  }
  ASSERT_TRUE(outputs[0].contains("sound.wav"));
  ASSERT_GT(outputs[0].size(), 2u) << "screenshots";
  ASSERT_EQ(outputs[0].size(), outputs[1].size());
  for (const auto& [name, bytes] : outputs[0]) {
    EXPECT_TRUE(outputs[1][name] == bytes) << program << ": " << name << " differs";
  }
}

TEST(playthrough, same_input_twice) {
  {
    SCOPED_TRACE("the disc menu: legal screens, the intro movie and the menu");
    RunTwice("kioska", 14000, [](test::Playthrough& run) {
      run.Shoot(1500, "legal").Tap(8000, "cross").Shoot(9300, "intro").Shoot(12500, "menu");
    });
  }
  {
    SCOPED_TRACE("the game: the intro, the menus, a saved profile and a solo game under way");
    const int start = test::walk::kSoloGameStart;
    RunTwice("vorn", start + 12000, [&](test::Playthrough& run) {
      test::solo::WalkToSoloGame(run);
      run.Shoot(9000, "intro").Shoot(test::walk::kTitle + 3400, "profile").Shoot(test::walk::kTitle + 12900, "songs");
      run.Shoot(start + 3000, "count-in").Shoot(start + 11000, "playing");
      // A few presses in the game, caught or missed, with their sounds.
      for (int time = start + 8000; time < start + 11000; time += 250) run.Tap(time, "triangle");
    });
  }
}

}  // namespace

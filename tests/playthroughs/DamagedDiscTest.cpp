#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/support/DamagedDisc.h"
#include "tests/support/MenuWalks.h"
#include "tests/support/Playthrough.h"

namespace test {
namespace {

/// The console names the file as the program asks for it, which folds no case.
std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST(DamagedDisc, AMenuFileTheFontsOrASongsPicturesStopTheConsoleWithTheirName) {
  // Each file is asked for at a moment: the main menu and the fonts at switching on, the song's pictures when the
  // loading screen of the first solo game starts to load.
  constexpr int kLoading = walk::kSoloGameStart - 1000;
  constexpr int kSoon = 3000;
  const struct {
    const char* path;
    int asked;
  } files[] = {{"metagame/_solo/gen/2_main.rnd.gz", 0},
               {"metagame/fonts/gen/fonts.rnd.gz", 0},
               {"levels/neon/images/gen/images.rnd.gz", kLoading}};
  for (const auto& file : files) {
    for (const Damage damage : {Damage::Cut, Damage::Garbled}) {
      const std::string label = std::string(file.path) + (damage == Damage::Cut ? " cut" : " garbled");
      Playthrough run("vorn", std::to_string(&file - files) + (damage == Damage::Cut ? "cut" : "garbled"));
      WriteDamagedSampleDisc(run.Directory() / "damaged.iso", file.path, damage);
      run.Options({"--disc", run.Directory() / "damaged.iso"});
      walk::ToSoloGame(run);
      EXPECT_EQ(run.Run(walk::kSoloGameStart + 20000), 1) << label;
      EXPECT_LT(run.ConsoleTime(), file.asked + kSoon) << label;
      EXPECT_TRUE(Has(Lower(run.Errors()), file.path)) << label << ": " << run.Errors();
    }
  }
}

}  // namespace
}  // namespace test

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>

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

/// A file of vorn's, and the moment of console time at which it is asked for.
struct AskedFile {
  const char* path;
  int asked;
};

/// Plays into the first solo game on copies of the disc with each file cut and garbled in turn: the console stops
/// soon after the file is asked for, with status 1 and the file's name.
void ExpectEachDamagedCopyToStop(std::span<const AskedFile> files) {
  constexpr int kSoon = 3000;
  for (const AskedFile& file : files) {
    for (const Damage damage : {Damage::Cut, Damage::Garbled}) {
      const std::string label = std::string(file.path) + (damage == Damage::Cut ? " cut" : " garbled");
      Playthrough run("vorn", std::to_string(&file - files.data()) + (damage == Damage::Cut ? "cut" : "garbled"));
      WriteDamagedSampleDisc(run.Directory() / "damaged.iso", file.path, damage);
      run.Options({"--disc", run.Directory() / "damaged.iso"});
      walk::ToSoloGame(run);
      EXPECT_EQ(run.Run(walk::kSoloGameStart + 20000), 1) << label;
      EXPECT_LT(run.ConsoleTime(), file.asked + kSoon) << label;
      EXPECT_TRUE(Has(Lower(run.Errors()), file.path)) << label << ": " << run.Errors();
    }
  }
}

TEST(DamagedDisc, AMenuFileTheFontsOrASongsPicturesStopTheConsoleWithTheirName) {
  // The menu screens, the title bar, the fonts and their picture are asked for at switching on, the song's pictures
  // when the loading screen of the first solo game starts to load.
  constexpr int kLoading = walk::kSoloGameStart - 1000;
  // The screens that the main menu leads to load after it, as the intro movie plays.
  constexpr int kBehindTheMenu = 5000;
  const AskedFile files[] = {
      {"metagame/_solo/gen/2_main.rnd.gz", 0},         {"metagame/_solo/gen/stage_sel.rnd.gz", kBehindTheMenu},
      {"metagame/shared/gen/screen_title.rnd.gz", 0},  {"metagame/fonts/gen/fonts.rnd.gz", 0},
      {"metagame/fonts/gen/met_glyphs_bmp.abm.gz", 0}, {"levels/neon/images/gen/images.rnd.gz", kLoading}};
  ExpectEachDamagedCopyToStop(files);
}

TEST(DamagedDisc, TheMenuOrASongsSoundBankStopsTheConsoleWithItsName) {
  // The menu bank is asked for once the intro movie has played, the song's bank when the first solo game is built.
  constexpr int kIntroPlayed = walk::kTitle - 2000;
  constexpr int kBuilt = walk::kSoloGameStart;
  const AskedFile files[] = {{"sound/menu.head", kIntroPlayed},
                             {"sound/menu.body", kIntroPlayed},
                             {"levels/neon/bank.head", kBuilt},
                             {"levels/neon/bank.body", kBuilt}};
  ExpectEachDamagedCopyToStop(files);
}

}  // namespace
}  // namespace test

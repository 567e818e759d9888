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
  // The menu screens, the title bar, the fonts and the menus' pictures are asked for at switching on, the song's
  // pictures when the loading screen of the first solo game starts to load.
  constexpr int kLoading = walk::kSoloGameStart - 1000;
  // The screens that the main menu leads to load after it, as the intro movie plays.
  constexpr int kBehindTheMenu = 5000;
  // The song list shows the highlighted song's picture, the arena list the arena's.
  constexpr int kSongList = walk::kTitle + 11400;
  constexpr int kArenaList = walk::kTitle + 13000;
  // A picture garbled in mid-stream may still unpack whole, to the length its trailer claims, and only its checksum
  // tells: the glow is such a file.
  const AskedFile files[] = {{"metagame/_solo/gen/2_main.rnd.gz", 0},
                             {"metagame/_solo/gen/stage_sel.rnd.gz", kBehindTheMenu},
                             {"metagame/shared/gen/screen_title.rnd.gz", 0},
                             {"metagame/fonts/gen/fonts.rnd.gz", 0},
                             {"metagame/fonts/gen/met_glyphs_bmp.abm.gz", 0},
                             {"metagame/shared/gen/met_glow_bmp.abm.gz", 0},
                             {"levels/neon/images/gen/images.rnd.gz", kLoading},
                             {"levels/neon/images/gen/neon_pic_bmp.abm.gz", kSongList},
                             {"arenas/grid/gen/as_grid_bmp.abm.gz", kArenaList}};
  ExpectEachDamagedCopyToStop(files);
}

TEST(DamagedDisc, AGarbledDemoRecordingStopsTheConsoleWithItsName) {
  // Left alone, the title screen plays the disc's recorded demo game, whose commands the garble hits. A recording cut
  // short replays its beginning, which is what its end of data means.
  constexpr int kDemoLoaded = 47000;
  Playthrough run("vorn");
  WriteDamagedSampleDisc(run.Directory() / "damaged.iso", "rec.bin", Damage::Garbled);
  run.Options({"--disc", run.Directory() / "damaged.iso"});
  EXPECT_EQ(run.Run(kDemoLoaded + 10000), 1);
  EXPECT_LT(run.ConsoleTime(), kDemoLoaded + 1000);
  EXPECT_TRUE(Has(run.Errors(), "while reading rec.bin")) << run.Errors();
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

TEST(DamagedDisc, KonfigosArchiveFormOrKeyboardsStopItWithTheirName) {
  // konfigo reads them all as it starts: its archive's directory, the registration form inside it, and the two
  // on-screen keyboards.
  struct Case {
    const char* path;
    Damage damage;
    const char* says;
  };
  const Case cases[] = {
      {"konfigo/dat.big", Damage::Cut, "DAT.BIG;1 is damaged or cut short"},
      {"konfigo/dat.big:xml/RpForm.xml", Damage::Cut, "big0:xml/RpForm.xml is missing or damaged"},
      {"konfigo/dat.big:xml/RpForm.xml", Damage::Garbled, "big0:xml/RpForm.xml is missing or damaged"},
      {"konfigo/osk/qwerty.txt", Damage::Cut, "osk/qwerty.txt is no usable keyboard"},
      {"konfigo/osk/qwerty.txt", Damage::Garbled, "osk/qwerty.txt is no usable keyboard"},
      {"konfigo/osk/numpad.txt", Damage::Cut, "osk/numpad.txt is no usable keyboard"}};
  for (const Case& c : cases) {
    const std::string label = std::string(c.path) + (c.damage == Damage::Cut ? " cut" : " garbled");
    Playthrough run("konfigo", "konfigo" + std::to_string(&c - cases));
    WriteSampleDiscWithDamagedFile(run.Directory() / "damaged.iso", c.path, c.damage);
    run.Options(
        {"--disc", run.Directory() / "damaged.iso", "--", "0", "1", "0", "60", "900", "1", "100", "0", "100", "2"});
    EXPECT_EQ(run.Run(5000), 1) << label;
    EXPECT_LT(run.ConsoleTime(), 2000) << label;
    EXPECT_TRUE(Has(run.Errors(), c.says)) << label << ": " << run.Errors();
  }
}

}  // namespace
}  // namespace test

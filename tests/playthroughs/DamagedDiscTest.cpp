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
/// soon after the file is asked for, with status 1 and the file's name, after `naming` when one is given.
void ExpectEachDamagedCopyToStop(std::span<const AskedFile> files, const std::string& naming = "") {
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
      EXPECT_TRUE(Has(Lower(run.Errors()), naming + file.path)) << label << ": " << run.Errors();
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

TEST(DamagedDisc, AScriptThatTheStartUpScriptImportsStopsTheConsoleWithItsName) {
  // The start-up script imports them, directly or through another script, as the console switches on. The
  // interpreter's message may name the script or only its importer; the stop names the damaged one.
  const AskedFile files[] = {
      {"scripts/events.py", 0}, {"scripts/arenas.py", 0}, {"scripts/tutorials.py", 0}, {"scripts/sound.py", 0}};
  ExpectEachDamagedCopyToStop(files, "while reading ");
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

TEST(DamagedDisc, AChartCutShortBringsTheMenusBackWithABoxThatNamesTheLevel) {
  // Each song is started from the menus that lead to it: the first song of SOLO's GAME, of its REMIX, and the game
  // tutorial from the main menu's TUTORIALS. The menus come back to the song list, the remix choice and the main menu,
  // whose lists lie under the box and move with down once it has gone.
  struct Case {
    const char* path;
    void (*walk)(Playthrough&);
    int started;
    Area list;
  };
  const Case cases[] = {
      {"levels/neon/game.mid",
       [](Playthrough& run) { walk::ToSoloGame(run); },
       walk::kTitle + 14500,
       {50, 145, 160, 125}},
      {"levels/neon/jam.mid", [](Playthrough& run) { walk::ToRemix(run); }, walk::kTitle + 14000, {200, 172, 240, 66}},
      {"levels/tutorial/game.mid",
       [](Playthrough& run) {
         walk::Steps(run, walk::kTitle, {{0, "start"}, {1500, "cross"}, {3000, "cross"}});
       },
       walk::kTitle + 3000,
       {200, 145, 240, 175}}};
  // The box's pink OK button and its line of text.
  constexpr Area kOk{250, 240, 140, 20};
  constexpr Area kLine{90, 180, 460, 22};
  for (const Case& c : cases) {
    Playthrough run("vorn", "chart" + std::to_string(&c - cases));
    WriteDamagedSampleDisc(run.Directory() / "damaged.iso", c.path, Damage::Cut);
    run.Options({"--disc", run.Directory() / "damaged.iso"});
    c.walk(run);
    run.Shoot(c.started + 7000, "box");
    run.Tap(c.started + 8000, "cross").Shoot(c.started + 9500, "answered");
    run.Tap(c.started + 10000, "down").Shoot(c.started + 11500, "moved");
    ASSERT_EQ(run.Run(c.started + 12000), 0) << c.path << ": " << run.Errors();
    EXPECT_TRUE(Has(run.Text(), "cannot be played")) << c.path;
    const host::gfx::Picture box = run.Shot("box");
    const host::gfx::Picture answered = run.Shot("answered");
    EXPECT_GT(ColourShare(box, walk::kHighlight, kOk), 0.6) << c.path << ": the box's OK";
    EXPECT_LT(ColourShare(answered, walk::kHighlight, kOk), 0.2) << c.path << ": cross closed it";
    EXPECT_GT(ChangedShare(box, answered, kLine), 0.05) << c.path << ": its words";
    EXPECT_GT(ChangedShare(answered, run.Shot("moved"), c.list), 0.05) << c.path << ": the menu has the pad again";
  }
}

}  // namespace
}  // namespace test

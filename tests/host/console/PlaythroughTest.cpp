/*
 * Runs the real launcher through a chain of programs and checks that clock, pad input and sound go
 * on across each hand-over; a second test checks the picture measures on tiny images.
 */
#include <gtest/gtest.h>

#include "sampledisc/DiscBuilder.h"
#include "tests/support/Playthrough.h"

namespace test {
namespace {

TEST(HandOver, CarriesClockInputAndSoundFromProgramToProgram) {
  const TemporaryDirectory programs;
  std::filesystem::copy(ProgramPath("console"), programs.Path());
  for (const char* name : {"kioska", "vorn"}) std::filesystem::copy(ProgramPath("relay"), programs.Path() / name);
  sampledisc::DiscBuilder disc;
  disc.Add("README.TXT", "hi");
  disc.WriteImage(programs.Path() / "disc.iso");

  Playthrough run("kioska");
  run.UseLauncher(programs.Path() / "console");
  run.Options({"--disc", programs.Path() / "disc.iso"});
  run.At(50, "plug 2").At(150, "unplug 2").Shoot(400, "last");
  ASSERT_EQ(run.Run(500), 0) << run.Errors();

  // Arguments steer the relay: none starts VORN, one starts OTHER.ELF, which is refused, and the
  // menu then gets two and stays.
  EXPECT_EQ(run.Text(), R"(0 ms, pad 2 out: cdrom0:\KIOSKA\KIOSKA.ELF;1
100 ms, pad 2 in: cdrom0:\VORN\VORN.ELF;1 7
200 ms, pad 2 out: cdrom0:\KIOSKA\KIOSKA.ELF;1 cdrom0:\OTHER.ELF;1 8
)");
  EXPECT_EQ(run.Errors(), "console: cdrom0:\\OTHER.ELF;1 is not a program that this console runs; back to the menu.\n");
  // Three turns hum for 100 ms each, at a quarter of full scale.
  EXPECT_NEAR(run.Loudness(0, 300), 0.25, 0.01);
  EXPECT_EQ(run.Loudness(320, 500), 0);
  EXPECT_EQ(LitShare(run.Shot("last")), 0);
}

TEST(PictureChecks, MeasureTheGivenArea) {
  const host::gfx::Picture dark{2, 2, {0x101010, 0x101010, 0x101010, 0x101010}};
  // The 0x181818 pixel is too close to 0x101010 to count as lit or changed.
  const host::gfx::Picture lit{2, 2, {0x0000FF, 0x181818, 0x101010, 0x101010}};
  EXPECT_EQ(LitShare(lit), 0.25);
  EXPECT_EQ(ColourShare(lit, 0x0008F0, {.height = 1}), 0.5);
  EXPECT_EQ(ChangedShare(dark, lit), 0.25);
  EXPECT_EQ(ChangedShare(dark, lit, {.x = 1}), 0);
}

}  // namespace
}  // namespace test

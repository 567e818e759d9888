/*
 * Checks how play maps turn a running bar number into a bar of the song, for a linear form, a ring
 * and a ring that repeats its sections. Sections are added by their end bars, and a linear map
 * needs Finish before it is asked anything. Links and laps are read from the current level's
 * script, so those tests choose a level first.
 */
#include "tests/vorn/music/MusicTest.h"
#include "vorn/music/playmap/PlayMapLinear.h"
#include "vorn/music/playmap/PlayMapRing.h"
#include "vorn/script/ScriptObject.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using PlayMaps = test::MusicTest;

PlayMapLinear ThreeSections(bool readLinks = false) {
  PlayMapLinear map(readLinks);
  // Ends are exclusive: the sections are bars 0 to 3, 4 to 7 and 8 to 15, and one pass takes 16
  // bars.
  for (const int end : {4, 8, 16}) map.AddSection(end, "");
  for (const int section : {0, 1, 2}) map.AppendInstance(section);
  map.Finish();
  return map;
}

TEST_F(PlayMaps, TheFormRepeatsAndKeepsCountingWhileItForgets) {
  PlayMapLinear map = ThreeSections();
  EXPECT_THAT(map.Occurrences(5, 0, 40), ElementsAre(5, 21, 37));
  EXPECT_EQ(map.InstanceInPass(20), 1);
  // Bar 16 is itself a boundary, but the next start lies strictly after it.
  EXPECT_EQ(std::pair(map.SectionBoundaryAtOrAfter(16), map.NextSectionStart(16)), std::pair(16, 20));
  EXPECT_EQ(std::pair(map.SectionBoundaryAtOrAfter(17), map.SectionStart(31)), std::pair(20, 24));
  for (int bar = 0; bar < 400; ++bar) ASSERT_EQ(map.Normalize(bar), bar % 16);
  // 404 is 25 passes of three instances and one section more: 25 * 3 + 1 = 76.
  EXPECT_EQ(map.RunningInstance(404), 76);
  // Late in the play, from an instance start, inside one and past the last bar asked about.
  const struct { int from, to, first; } late[] = {{389, 420, 389}, {390, 406, 405}, {405, 406, 405}, {406, 421, -1}};
  for (const auto& c : late) {
    const std::vector<int>& bars = map.Occurrences(5, c.from, c.to);
    EXPECT_EQ(bars.empty() ? -1 : bars.front(), c.first) << c.from;
  }
  EXPECT_LT(map.FormIndexAt(404), 27);
  EXPECT_LT(map.Normalize(INT32_MIN), 16);
}

TEST_F(PlayMaps, AHeldSectionRepeatsUntilItIsReleased) {
  PlayMapLinear map = ThreeSections();
  // The answer is whether the section was held before the call. Held, bars 4 to 7 come round every
  // four bars.
  EXPECT_FALSE(map.ToggleHold(5));
  EXPECT_THAT(map.Occurrences(5, 6, 18), ElementsAre(9, 13, 17));
  EXPECT_TRUE(map.IsHeld(13));
  EXPECT_TRUE(map.ToggleHold(13));
  EXPECT_FALSE(map.ReleaseHold(13));
  // After the release the repetition under way, bars 12 to 15, is played out before the form goes
  // on.
  EXPECT_EQ(std::pair(map.Normalize(15), map.Normalize(16)), std::pair(7, 8));
}

TEST_F(PlayMaps, RefusesAFormThatCannotBePlayed) {
  PlayMapLinear map(false);
  map.AddSection(4, "");
  EXPECT_THAT(test::HaltMessage([&] { map.AddSection(4, ""); }), HasSubstr("is empty"));
  EXPECT_THAT(test::HaltMessage([&] { map.AppendInstance(1); }), HasSubstr("unknown section"));
  EXPECT_THAT(test::HaltMessage([&] { map.Finish(); }), HasSubstr("form is empty"));
}

TEST_F(PlayMaps, LinksAndLapsComeFromTheScript) {
  ChooseLevel("neon");
  ScriptExecString(
      "current_level.get_linked_sections = lambda track: {1: [[0, 2], []], 2: [[1, 99], [1, 2]]}.get(track, [])");
  const PlayMapLinear map = ThreeSections(true);
  // Section 0 is linked to section 2, which starts at 8, so bar 1 leads to 9 and back.
  EXPECT_EQ(std::tuple(map.LinkedPosition(1, 1), map.LinkedPosition(9, 1), map.LinkedPosition(1, 0)),
            std::tuple(9, 1, 1));
  EXPECT_EQ(map.LinkedPosition(5, 2), 5) << "the first link of a section holds, also when it leads nowhere";
  // Sections that are not integers are refused, out of the constructor.
  for (const char* links : {"[['0', '2']]", "[[0.0, 2.9]]"}) {
    ScriptExecString(std::string("current_level.get_linked_sections = lambda track: ") + links);
    EXPECT_THROW(ThreeSections(true), Py::Exception) << links;
    PyErr_Clear();
  }

  ScriptExecString("current_level.get_num_laps = lambda: 3");
  PlayMapRing ring;
  ring.AddSection(16, "");
  ring.SetStart(4);
  // Started at 4, the ring is back at bar 0 after 12 bars, and three laps make 48.
  EXPECT_EQ(std::pair(ring.Normalize(12), ring.PlayLength()), std::pair(0, 48));
  EXPECT_THAT(ring.Occurrences(0, 0, 40), ElementsAre(12, 28));
}

TEST_F(PlayMaps, TheRepeatRingRepeatsEachSectionUntilItIsClosed) {
  ChooseLevel("neon");
  EXPECT_EQ(Eval("[pair for pair in zu.test_map() if not pair or pair[0] in (10, 15, 54, 55, 80, 101)]"),
            "[(10, 5), (15, 10), (54, 19), (55, 20), (80, 0), (101, 1), None]");

  PlayMapRepeatRing ring;
  for (const int end : {5, 10, 20, 25}) ring.AddSectionEnd(end);
  ring.SetStart(10);
  ring.ReleaseHold(12);
  // Play begins at song bar 10, so 11 comes at 1 and, one repetition of ten bars later, at 11. The
  // release at 12 lets the ring move on at 20.
  EXPECT_THAT(ring.Occurrences(11, 0, 60), ElementsAre(1, 11));
}

}  // namespace

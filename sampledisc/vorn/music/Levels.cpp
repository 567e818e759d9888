/*
 * Writes out the songs as text patterns and hands them over, through Levels() for the playable
 * ones and MenuSong() for the menus. Each song function builds a fresh Song from its sections, the
 * parts that become the player's tracks, and a backing. The order and number of a level's parts
 * matter, since LevelMidi gives them channels in turn and looks up their panning by channel.
 */
#include "sampledisc/vorn/music/Levels.h"

namespace sampledisc {
namespace {

using enum Instrument;
using enum Voicing;

// Semitones above the root as single hexadecimal digits, so `a` is 10 and `b` is 11: this scale is
// 0, 2, 3, 5, 7, 8, 10.
constexpr std::string_view kMinor = "023578a";
constexpr std::string_view kDorian = "023579a";
constexpr std::string_view kMajor = "024579b";

std::vector<SongSection> PopForm() { return {{"Verse", 8, false}, {"Chorus", 16, true}, {"Outro", 8, false}}; }

/// What is heard before the player has caught anything: the harmony and a pulse.
std::vector<SongPart> Backing(int padOctave, std::string_view pulse) {
  // One note held through the sixteen steps of a bar. Pad and pulse each give the same pattern
  // twice, so their rhythm does not change between sections.
  constexpr std::string_view kWholeBar = "0---------------";
  // As the pulse is a Kit part, AddBacking adds a drum note at the start of each section, which
  // the pattern need not contain.
  return {{"pad", Pad, Chords, padOctave, {kWholeBar, kWholeBar}}, {"pulse", Kit, Drums, 0, {pulse, pulse}}};
}

// clang-format off
Song Neon() {
  // In a level, every part needs a note that starts in each bar, because ChooseGems and LaneKeys
  // begin from the bar's first onset. Six parts, the axe and the turntable fill the eight entries
  // of the panning list. Drums and bass come first because the first two entries are the middle.
  return {124, 33, kMinor, 0, {"0052", "5602"}, PopForm(), {
      {"Drums", Kit, Drums, 0,
       {"k...c...k...c... k...c...k...c..k / ....k.......k... / ..h...h...h...o.",
        "k...c...k...c... k...c...k...c... k...c...k...c... k...c...k.s.c.ss / ....k.......k... / h.o.h.o.h.o.h.oh"}},
      {"Bass", AcidBass, Figure, 0,
       {"0-.0..7.0-.0.47. 0-.0..7.0-.4.2-.",
        "0.7.0.70.07.0.7. 0.7.0.70.07.4.2."}},
      {"Stabs", Stab, Chords, 2,
       {"0-.0-.0-....2-.. 0-.0-.0-..2.0-..",
        "0-.0-.2-..0-.2-. 0-.0-.2-..4-2-0."}},
      {"Lead", SawLead, Melody, 3,
       {"4--.2.4.7---6-4. 2--.0.2.4-----.. 5--.4.2.0---2-4. 4--.2.1.2-----..",
        "7--7--9-7-5-4-5- 6--6--8-6-4-3-4- 7--7--9-b-9-7-6- 6--4--2-4-----.."}},
      {"Arp", Pluck, Figure, 3,
       {"0.4.7.4.2.4.7.4.",
        "047404742474047. 0474047497427420"}},
      {"Voice", Choir, Figure, 2,
       {"4-----..2---4--- 7-------4-----..",
        "7---4---7-9-7--- 4-----2-4-------"}}},
      Backing(2, "z.zzr.zzz.zzr.zz")};
}

// Drums and Congas share the Kit but are separate tracks, each with gems of its own.
Song Lowtide() {
  return {96, 38, kDorian, 26, {"0033", "2630"},
      {{"Verse", 8, false}, {"Chorus", 12, true}, {"Outro", 4, false}}, {
      {"Drums", Kit, Drums, 0,
       {"k...s..k.kk.s... k...s..k..k.s..s / h.h.h.h.h.h.h.hh",
        "k..ks..k.kk.s... k..ks..k..k.s.ut / h.hhh.h.h.hhh.o."}},
      {"Bass", RoundBass, Figure, 0,
       {"0--...0.67..4-2. 0--...0..4.3.2-.",
        "0-.0..4.7-.4..2. 0-.0..4.7.6.4-2."}},
      {"Keys", Piano, Chords, 2,
       {"2-----.2..0---.. 2--...2-.4-.2-..",
        "2--2--..0-.2---. 2--2--..4-.2-0-."}},
      {"Lead", PulseLead, Melody, 2,
       {"7-.9-.7.6-4---.. 4.6.7-9-7-----.. a-.9-.7.5-7---.. 5.4.3-2-3-----..",
        "9--b--9-8-6---4. 6--8--a-8-6---.. 7--a--c-a-7-5-7. 9-8-7-4-7-----.."}},
      {"Congas", Kit, Drums, 0,
       {"t..u..b.t.u...b. t..u..b.t.uu.b..",
        "b.u.tub.b.u.t.uu"}},
      {"Voice", Choir, Figure, 2,
       {"4-------2---0--- 2---4---------..",
        "4-----2-0---2--- 4--2--4-------.."}}},
      Backing(1, "z.z.r.z.z.z.r.zz")};
}

// The layers between slashes may differ in length: the second drum pattern has four bars, then one
// and one. ChooseGems prefers the leading layer, so the gems follow that line first.
Song Skyline() {
  return {138, 36, kMajor, 0, {"5304", "0453"}, PopForm(), {
      {"Drums", Kit, Drums, 0,
       {"k...s...k.k.s... k...s..kk...s.s. / h.h.h.h.h.h.h.o.",
        "k...s...k...s... k...s...k...s... k...s...k...s... k...s...k.ssuutt / ....k.......k... / ..o...o...o...o."}},
      {"Bass", RoundBass, Figure, 0,
       {"0.0.0.7.0.0.4.7.",
        "0.77.07.0.77.04."}},
      {"Organ", Organ, Chords, 2,
       {"0--...0-..2-..0. 0--...0-..2-0-..",
        "0-.0-.0-2-.2-.0."}},
      {"Lead", PulseLead, Melody, 2,
       {"9-..9.8.7-5-7--- 7-..7.5.3-5-7--- 9-..9.8.7-4-7-9- 8-----6-4-----..",
        "b--9--7-9-b-e--- d--b--8-b-----8- c--b--9-7-9-c--- c-b-a-9-7---8---"}},
      {"Bells", Bell, Figure, 3,
       {"7..4..2.4..2..0.",
        "0.2.4.7.9.7.4.2."}},
      {"Voice", Choir, Figure, 2,
       {"2-------4-----..",
        "4---2---4-7-4--- 4-----2-0-----.."}}},
      Backing(2, "z.z.r.zzz.z.r.zz")};
}

// Seven parts fit here because the level swaps banks and so has no axe; with the turntable they
// make eight. Its four sections use the four brightness values of SectionBank once each.
Song Undertow() {
  return {160, 29, kMinor, 0, {"0056", "0534"},
      {{"Verse", 8, false}, {"Drop", 12, true}, {"Break", 8, false}, {"Finale", 12, true}}, {
      {"Drums", Kit, Drums, 0,
       {"k...s.....k.s... k...s..s..k...s. / h.h.h.h.h.h.h.h.",
        "k.k.s..s.sk.s... k.k.s..s.sk.s.ss / h.h.h.hhh.h.h.o."}},
      {"Bass", GrowlBass, Figure, 1,
       {"0-----0---..2-4- 0-----0---4-2-0-",
        "0--0--7-0--0--4- 0--0--7-4-2-0---"}},
      {"Stabs", Stab, Chords, 2,
       {"0-....2-....0-.. 0-....2-..4-..2.",
        "2-.2-.0-..2-4-.."}},
      {"Lead", SawLead, Melody, 3,
       {"7-----4---6-7--- 9---8-7-4-----.. 5-----7---9-7--- 8---6---4---6---",
        "7--9--b-9-7-4-7- 5--7--9-c---b-9- a--9--7-5---7-a- b-----8-6---4---"}},
      {"Arp", Pluck, Figure, 3,
       {"0.4.7.0.4.7.9.7.",
        "7.4.0.4.7.9.7.42"}},
      {"Toms", Kit, Drums, 0,
       {"t..u..t...b...b. t..u..t...u.u.t.",
        "b.t.u.b.t.u.b.uu"}},
      {"Voice", Choir, Figure, 2,
       {"7-------4-------",
        "7-----9-7---4--- 4-----2-4-----.."}}},
      Backing(2, "z.z.r.z.z.z.r.z.")};
}

// Both tutorials use this song, and as lessons they take their easy gems from kLessonEasy, up to
// three a bar instead of two.
Song FirstSteps() {
  return {100, 31, kMajor, 0, {"0034", "5340"}, {{"Verse", 8, false}, {"Chorus", 8, true}, {"Outro", 8, false}}, {
      {"Drums", Kit, Drums, 0, {"k...s...k...s... / h.h.h.h.h.h.h.h.", "k...s...k.k.s... / h.h.h.h.h.h.h.o."}},
      {"Bass", RoundBass, Figure, 0, {"0--.4--.7--.4-2.", "0-0.4--.7-7.4--."}},
      {"Keys", Piano, Chords, 2, {"0-------2---0---", "0---2---4---2---"}},
      {"Lead", PulseLead, Melody, 3, {"4---2---0---2-4- 7-------4-----.. 5---3---5---7-5- 4-------1-----..",
                                      "5---7---9---7-5- 5---3---7-----.. 4---6---8---6-4- 7-------4-----.."}},
      {"Bells", Bell, Figure, 3, {"0...4...7...4...", "7...4...2...4.7."}},
      {"Voice", Choir, Figure, 2, {"4-------2-------", "2-------4-------"}}},
      Backing(2, "z.z.r.z.z.z.r.z.")};
}

// Drums must stay the last part, since MenuSong removes the last one for the calm version. The
// levels put them first instead.
Song MenuGroove() {
  return {112, 38, kMinor, 12, {"0526", "0526"}, {{"Loop", 4, false}}, {
      {"Arp", Pluck, Figure, 2, {"0.47.4.79.7.4.2.", ""}},
      {"Keys", Piano, Chords, 1, {"2-----.2--..4---", ""}},
      {"Bass", RoundBass, Figure, 0, {"0--...0...0.4-7.", ""}},
      {"Drums", Kit, Drums, 0, {"k...c..k..k.c... / ..h...h...h...o.", ""}}},
      Backing(2, "z.zzz.zzz.zzz.zz")};
}
// clang-format on

}  // namespace

// The table is built on the first call and lives until the program ends, so the span stays valid.
// A name is also a folder and must be unique, and one that starts with `tutorial` makes the level
// a lesson.
std::span<const Level> Levels() {
  static const Level kLevels[] = {
      {"neon", "Neon Mile", "Sodium Lamps", "House", "Four on the floor, and a bass line with a bite.", false, Neon()},
      {"lowtide", "Low Tide", "Harbour Loafers", "Funk", "A lazy swing. Stay behind the beat.", false, Lowtide()},
      {"skyline", "Skyline", "Rooftop Relay", "Synth Pop", "Bright, quick and all chorus.", false, Skyline()},
      {"undertow", "Undertow", "Ninth Fathom", "Drum & Bass", "Broken beats at full speed.", true, Undertow()},
      {"tutorial", "First Steps", "Vorn", "Lesson", "Learn to catch the music.", false, FirstSteps()},
      {"tutorialrmx", "First Remix", "Vorn", "Lesson", "Learn to make it your own.", false, FirstSteps()},
  };
  return kLevels;
}

Song MenuSong(bool calm) {
  Song song = MenuGroove();
  // This drops the drums from the parts, but the backing keeps its pulse and the loop its four
  // bars.
  if (calm) song.parts.pop_back();
  return song;
}

}  // namespace sampledisc

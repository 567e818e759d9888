/*
 * Checks how a standard MIDI file becomes a playable level and how the finished tracks answer
 * questions about it. Most tests write a small file in memory, run it through the converter into a
 * fresh LevelBuilder, then look at the error report and the tracks. Others fill a LevelBuilder by
 * hand, to pin down the lookups and the bar playback without a converter between. Ticks here count
 * 480 to a quarter note and 1920 to a bar, and tempos are microseconds per quarter note, so 120
 * beats a minute is 500,000.
 */
#include "host/disc/FileService.h"
#include "sampledisc/vorn/music/LevelMidi.h"
#include "tests/support/Damage.h"
#include "tests/vorn/music/MusicTest.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/ExprTable.h"
#include "vorn/music/level/BarSequencer.h"
#include "vorn/music/level/LevelConverter.h"
#include "vorn/music/level/Quantizer.h"
#include "vorn/platform/file/SysFile.h"

namespace {

using sampledisc::MidiTrack;
using testing::ElementsAre;
using testing::HasSubstr;

// Holds the level and the report of the latest conversion. The level scripts must have a level
// chosen before a conversion asks them anything, so the constructor picks one, and a test that
// needs another chooses it itself.
class Levels : public test::MusicTest {
 protected:
  Levels() { ChooseLevel("neon"); }

  // Rebuilds mLevel in place with 8 tracks, so tracks and riffs taken from an earlier conversion
  // dangle after this call. The result tells only whether the file could be read: a file that
  // breaks the format's musical rules still returns true, and its faults are in mReport.
  bool Convert(host::ByteView file, LevelConverter::Setup setup = {}) {
    LevelConverter converter(mLevel.emplace(8), setup);
    const bool sound = converter.Convert("levels/a.b/song.mid", file);
    mReport = converter.GetReport().c_str();
    return sound;
  }

  // Puts a tempo track in front, which spares the caller the missing-tempo error and makes the
  // caller's first track number 1 in the report, as in "ErrT1". The assertion leaves only this
  // helper when it fails; the calling test carries on.
  void ConvertTracks(std::vector<MidiTrack> tracks, LevelConverter::Setup setup = {}) {
    tracks.insert(tracks.begin(), MidiTrack("conductor").Tempo(120));
    ASSERT_TRUE(Convert(sampledisc::WriteMidiFile(tracks), setup));
  }

  static std::vector<int> TicksOf(const Riff* riff) {
    std::vector<int> ticks;
    for (const auto& event : riff->Events()) ticks.push_back(event.tick);
    return ticks;
  }

  std::optional<LevelBuilder> mLevel;
  std::string mReport;
};

TEST_F(Levels, EverySampleLevelConvertsCleanlyAndCanBePlayedInEveryBar) {
  std::set<TrackMode> modes;
  for (const sampledisc::Level& level : sampledisc::Levels()) {
    ChooseLevel(std::string(level.name));
    // Starts again at 0 for each level, so the easiest pass must have at least one gem and each
    // harder one more than the pass before.
    int gemsBefore = 0;
    for (const int difficulty : {0, 1, 2, 3}) {
      const bool jam = difficulty == 3;
      SCOPED_TRACE(std::string(level.name) + " " + std::to_string(difficulty));
      ScriptExec(ExprId::SetRuleset, jam ? "jam" : "game");
      // The fourth pass is the jam, which takes gem difficulty 3 % 3 = 0.
      ScriptExec(ExprId::SetGemDifficulty, difficulty % 3);
      ASSERT_TRUE(Convert(SysLoadFile(ScriptEvalString(ExprId::MidiFile).c_str()).value(), {.jam = jam}));
      ASSERT_EQ(mReport, "levels/a.b/song.mid is free of Errors, You Rock.\n");
      EXPECT_EQ(mLevel->GetTempoMap()->GetTempo(), 60'000'000u / level.song.tempo);

      int gems = 0;
      for (int index = 0; index < mLevel->GetNumTracks(); ++index) {
        const TrackData& track = *mLevel->GetTrack(index);
        modes.insert(track.GetMode());
        // Vocal tracks skip the bar loop through its condition; their mode is still counted above.
        for (int bar = 0; bar < mLevel->GetSongLength() && track.GetMode() != TrackMode::Vocal; ++bar) {
          // Tracks that are not caught have no gems to look up, so a riff must wait at tick 0 of
          // every bar in all three lanes.
          if (track.GetMode() != TrackMode::Catch) {
            for (const int lane : {0, 1, 2}) ASSERT_FALSE(track.RiffInRecord(bar, 0, lane)->IsEmpty());
            continue;
          }
          ASSERT_FALSE(track.BarGems(bar).empty());
          gems += track.BarGems(bar).size();
          // A second event at tick 0 means that the riff sounds as soon as its gem is hit, with
          // the first event, such as a program change, not pushing the note back. The at() throws
          // if a riff has fewer than two events.
          for (const auto& [tick, lane] : track.BarGems(bar))
            ASSERT_EQ(TicksOf(track.RiffInRecord(bar, tick, lane)).at(1), 0);
        }
      }
      // In the jam the left side is already true, so neither the comparison nor the exchange runs.
      // Otherwise exchange hands back the last pass's count while storing this one.
      EXPECT_TRUE(jam || gems > std::exchange(gemsBefore, gems));
    }
  }
  EXPECT_EQ(modes.size(), 5u);
}

TEST_F(Levels, TheScriptsAnswerEveryQuestionAboutALevel) {
  int asked = 0;
  for (int id = 0; id <= 10011; ++id) {
    std::string text = GetExprString(static_cast<ExprId>(id)).c_str();
    const bool aboutLevel =
        text.starts_with("current_") || text.starts_with("level_list") || text.ends_with("fb_info()");
    if (!aboutLevel || id == 502 || id == 503 || id == 506) continue;  // banks of software synthesisers
    // Fills the two-character placeholders so that the text can be evaluated: "f('%s', %d)" would
    // become "f('neon', 1)". The loop ends because neither filling contains a percent sign.
    for (size_t at; (at = text.find('%')) != std::string::npos;)
      text.replace(at, 2, text[at + 1] == 's' ? "neon" : "1");
    EXPECT_THAT(Eval(text), testing::Not(HasSubstr("Error"))) << text;
    ++asked;
  }
  // Keeps the test from passing on nothing, should the filter above stop matching the scripts'
  // texts.
  EXPECT_GT(asked, 60);
}

// The file has 96 ticks to a quarter note, so its ticks are multiplied by 5. It also carries a
// chunk of unknown type and a system exclusive event, which must not disturb the notes, and its
// later notes leave out the status byte.
TEST_F(Levels, ReadsRunningStatusAndAnotherDivision) {
  // clang-format off
  const host::Bytes file = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
      'X', 'F', 'I', 'H', 0, 0, 0, 1, 9, 0,
      'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0, 0, 0xFF, 0x2F, 0,
      'M', 'T', 'r', 'k', 0, 0, 0, 31, 0, 0xFF, 3, 4, 'B', 'G', '_', 'x', 0, 0xF0, 2, 1, 0xF7,
      96, 0x93, 60, 100, 0x81, 0x40, 60, 90, 0, 60, 0, 48, 60, 0, 0, 0xFF, 0x2F, 0};
  // clang-format on
  ASSERT_TRUE(Convert(file));
  EXPECT_THAT(mReport, HasSubstr("You Rock"));
  EXPECT_EQ(mLevel->GetTempoMap()->GetTempo(), 600'000u);
  std::vector<std::array<int, 3>> notes;
  for (const auto& [tick, message] : mLevel->GetBackingTrack(0)->BarMidi(0)) {
    notes.push_back({tick, message->As<NoteMsg>()->velocity, message->As<NoteMsg>()->duration});
  }
  // Both notes have the same pitch and overlap up to tick 288. The first note-off, at 288, ends
  // the older note: (288 - 96) * 5 = 960. The second, at 336, ends the newer: (336 - 288) * 5 =
  // 240. Pairing them the other way round would give 1200 and 0.
  EXPECT_THAT(notes, ElementsAre(std::array{480, 100, 960}, std::array{1440, 90, 240}));

  // The last 4 bytes are the end-of-track event, so the last track is now shorter than the length
  // its header gives.
  EXPECT_FALSE(Convert(host::ByteView(file).first(file.size() - 4)));
  EXPECT_THAT(TakeText(), HasSubstr("song.mid is damaged"));
  host::Bytes noDivision = file;
  // Bytes 12 and 13 are the division; byte 12 is 0 already, so this makes the whole division 0.
  noDivision[13] = 0;
  EXPECT_FALSE(Convert(noDivision));

  // A tempo of 0 is a tempo event all the same: the level keeps its tempo, and the file has its marker.
  host::Bytes stillTempo = file;
  // The three tempo bytes start at 36: 14 bytes of header, 10 of the unknown chunk, 8 of track
  // header and 4 that lead the tempo event.
  std::fill_n(stillTempo.begin() + 36, 3, 0);
  ASSERT_TRUE(Convert(stillTempo));
  EXPECT_EQ(mReport, "levels/a.b/song.mid is free of Errors, You Rock.\n");
  EXPECT_EQ(mLevel->GetTempoMap()->GetTempo(), 500'000u);
}

TEST_F(Levels, SurvivesDamagedFiles) {
  sampledisc::Level level = sampledisc::Levels()[0];
  level.song.sections = {{"", 2, false}};
  // Convert's result is dropped on purpose: a damaged copy may be read or refused, and the test
  // asks only that the call comes back.
  test::FeedDamagedCopies(LevelMidi(level, sampledisc::Ruleset::Jam), [&](host::ByteView file) { Convert(file); });
}

TEST_F(Levels, ReportsBreachesOfTheFormat) {
  // A sound gem track to spoil: one gem in lane 0 at tick 480, 60 ticks long. Pitches 60, 64 and
  // 67 stand for lanes 0, 1 and 2.
  const auto gems = [] { return MidiTrack("t1_d:Drums").Note(480, 60, 60); };
  const auto riffs = [](const char* name = "t1_catch") { return MidiTrack(name).Program(0, 1); };
  // Positions in the report count bars and beats from 1 and ticks from 0: 2450 = 1920 + 480 + 50
  // reads "2:2.50". In the last row only the gem at 480 is in lane 0, so those at 600, 700 and 800
  // stay in its set, and the riff at 800 is one too many.
  const struct {
    std::vector<MidiTrack> tracks;
    const char* line;
  } cases[] = {
      {{gems().Note(2450, 1, 96)}, "ErrT1 [t1_d:Drums] at Tick 2:2.50 - Gem found in incorrect octave\n"},
      {{gems().Note(960, 1, 95)}, "must be C, E, or G"},
      {{gems().Note(480, 90, 64)}, "Gems cannot overlap."},
      {{gems().Control(0, 1, 1)}, "CC message -- ignored"},
      {{MidiTrack("t9_axe")}, "Track number invalid"},
      {{MidiTrack("t1_x:What")}, "Unrecognized instrument letter-code."},
      {{MidiTrack("t1axe").Note(0, 1, 60)}, "Track Type not recognized"},
      {{MidiTrack("bg_a").Control(0, 11, 1)}, "Expression CC"},
      {{riffs("t1_axe").Note(0, 1, 60)}, "No gem found for Midi Note"},
      {{gems(), riffs().Note(0, 1, 60)}, "extends into subsequent Riff"},
      {{gems(), riffs().Control(480, 102, 3)}, "Illegal value for Quantization CC"},
      {{riffs("t1_axe").Bend(0, 8192)}, "No gem found for PitchBend"},
      {{gems(), MidiTrack("t1_catch").Note(480, 1, 60)}, "Program Change not specified"},
      {{gems().Note(960, 1, 60), riffs().Note(960, 1, 60)}, "1:2.0 - Found a gem with no midi events"},
      {{gems().Note(600, 1, 64).Note(700, 1, 67).Note(800, 1, 64), riffs("T1_PITCH").Note(800, 1, 60)},
       "Too many riffs in riffset"},
  };
  for (const auto& c : cases) {
    ConvertTracks(c.tracks);
    EXPECT_THAT(mReport, HasSubstr(c.line));
    EXPECT_TRUE(mReport.ends_with("song.mid has Errors, you fail to rock.\n")) << c.line;
  }

  // A track of no known type still has its channel checked. A track without a name is reported under the name of
  // the track before it.
  // clang-format off
  const host::Bytes twoChannels = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xE0,
      'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0,
      'M', 'T', 'r', 'k', 0, 0, 0, 21, 0, 0xFF, 3, 5, 't', '1', 'a', 'x', 'e',
      0, 0x90, 60, 100, 0, 0x91, 60, 100, 0, 0xFF, 0x2F, 0,
      'M', 'T', 'r', 'k', 0, 0, 0, 8, 0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0};
  // clang-format on
  ASSERT_TRUE(Convert(twoChannels));
  // The type error comes once per note, hence twice for track 1 and once for track 2. The second
  // note of track 1 also changes channel, and that line follows its type line.
  EXPECT_THAT(mReport, HasSubstr("ErrT1 [t1axe] at Tick 1:1.0 - Track Type not recognized for this track.\n"
                                 "ErrT1 [t1axe] at Tick 1:1.0 - Track Type not recognized for this track.\n"
                                 "ErrT1 [t1axe] at Tick 1:1.0 - Channel cannot change mid-track.\n"
                                 "ErrT2 [t1axe] at Tick 1:1.0 - Track Type not recognized for this track.\n"));

  TheBootConfig.levelErrorReport = true;
  // With the switch on, the converter also writes its report to a file named after the song, with
  // "err" for "mid".
  ConvertTracks({});
  EXPECT_EQ(host::AsText(host::file::Load("host0:song.err").value()), mReport);
}

/// Each event as "b" and a bank select, "p" and a program, or "n" and a note.
std::vector<std::string> Described(const MuseEvents& events) {
  // Messages of other kinds add nothing to the list, so a comparison with it does not notice them.
  // Control changes are not filtered by number: "b0" and "b32" are the two halves of a bank
  // select.
  std::vector<std::string> described;
  for (const auto& [tick, message] : events) {
    if (const auto* note = message->As<NoteMsg>()) described.push_back("n" + std::to_string(note->pitch));
    if (const auto* midi = message->As<StdMidiMsg>()) {
      if (midi->Command() == MidiCommand::Program) described.push_back("p" + std::to_string(midi->data1));
      if (midi->Command() == MidiCommand::Control)
        described.push_back("b" + std::to_string(midi->data1) + "=" + std::to_string(midi->data2));
    }
  }
  return described;
}

TEST_F(Levels, NotesSelectTheBankOfTheirSectionWhereBanksAreSwapped) {
  ScriptExecString("current_level._swaps_banks = True");
  std::vector<int> bounds;
  ScriptEvalIntList(bounds, ExprId::SectionBoundaries);
  // The first boundary is the bar where the second section begins, so this is that section's first
  // tick.
  const int second = bounds.at(0) * Sch::kTicksPerBar;
  const auto gems = [&] { return MidiTrack("t1_b:Bass").Note(0, 10, 60).Note(second, 10, 60); };
  const auto riffs = [&](const char* name) {
    return MidiTrack(name).Program(0, 7).Note(0, 10, 40).Note(second, 10, 41);
  };
  // Each riff track takes its gems from the gem track just before it, which is why gems() comes
  // twice.
  ConvertTracks({MidiTrack("bg_x").Note(0, 10, 60).Note(480, 10, 61).Note(second, 10, 62), gems(), riffs("t1_pitch"),
                 gems(), riffs("t2_axe")});

  const TrackData& backing = *mLevel->GetBackingTrack(0);
  // The bank is selected once, before the first note of the section; the note at 480 needs no
  // further select.
  EXPECT_THAT(Described(backing.BarMidi(0)), ElementsAre("b0=0", "b32=0", "n60", "n61"));
  EXPECT_THAT(Described(backing.BarMidi(bounds[0])), ElementsAre("b0=0", "b32=1", "n62"));
  const TrackData& pitch = *mLevel->GetTrack(0);
  // Each riff carries its own bank and program, since it may be played without the riffs before
  // it.
  EXPECT_THAT(Described(pitch.RiffAt(100, 0)->Events()), ElementsAre("b0=0", "b32=0", "p7", "n40"));
  EXPECT_THAT(Described(pitch.RiffAt(second + 100, 0)->Events()), ElementsAre("b0=0", "b32=1", "p7", "n41"));
  EXPECT_THAT(Described(mLevel->GetTrack(1)->RiffAt(second + 100, 0)->Events()), ElementsAre("p7", "n41"))
      << "an axe keeps its bank";
}

// A set's tick is the converter's, not the track's: riffs before a track's first lane-0 gem join the set last opened.
TEST_F(Levels, ARiffSetWithoutALaneZeroGemJoinsTheSetLastOpened) {
  // The first track's gem at 960 opens a set there. The second track's only gem is in lane 1 at
  // 3000 and opens none, so its riff is found from 960 on and not at 959.
  ConvertTracks({MidiTrack("t1_g:Lead").Note(960, 480, 60), MidiTrack("t1_pitch").Program(0, 1).Note(960, 10, 50),
                 MidiTrack("t2_g:Lead").Note(3000, 480, 64), MidiTrack("t2_pitch").Program(0, 1).Note(3000, 10, 50)});
  const TrackData& second = *mLevel->GetTrack(1);
  EXPECT_EQ(second.RiffAt(959, 1), nullptr);
  ASSERT_TRUE(second.RiffAt(960, 1));
  EXPECT_EQ(second.RiffAt(960, 1)->GetId(), 1);
  EXPECT_EQ(mLevel->GetTrack(0)->RiffAt(960, 0)->GetId(), 0);
}

TEST_F(Levels, TheLastTempoHoldsAndAFileWithoutOneEndsWithThatAlone) {
  ConvertTracks({MidiTrack("control").Tempo(100)});
  EXPECT_EQ(mLevel->GetTempoMap()->GetTempo(), 600'000u);
  // Calls Convert directly, because ConvertTracks would add a tempo. The file still counts as
  // readable, and the report lacks the usual closing line.
  ASSERT_TRUE(Convert(sampledisc::WriteMidiFile(std::vector<MidiTrack>{MidiTrack("conductor")})));
  EXPECT_EQ(mReport, "ErrT0 [Overall File] at Tick 1:1.0 - Tempo Marker not found.\n");
  EXPECT_EQ(mLevel->GetTempoMap()->GetTempo(), 500'000u);
}

TEST_F(Levels, ABendBeforeTheFirstGemOpensItsRiff) {
  ConvertTracks(
      {MidiTrack("t1_d:Drums").Note(480, 60, 60), MidiTrack("t1_catch").Program(0, 1).Bend(0, 9000).Note(480, 1, 60)});
  EXPECT_THAT(mReport, HasSubstr("ErrT2 [t1_catch] at Tick 1:1.0 - No gem found for this midi event.\n"));
  EXPECT_THAT(mReport, testing::Not(HasSubstr("PitchBend")));
  // The bend at 0 is reported for want of a gem but kept in the riff of the gem at 480, at tick 0
  // instead of 480 ticks before the riff starts.
  const Riff* riff = mLevel->GetTrack(0)->RiffInRecord(0, 480, 0);
  ASSERT_TRUE(riff);
  const auto* bend = riff->Events().front().value->As<StdMidiMsg>();
  ASSERT_TRUE(bend);
  EXPECT_EQ(riff->Events().front().tick, 0);
  // A bend's 14 bits are sent low half first: 9000 = 70 * 128 + 40, so the data bytes are 40 and
  // 70.
  EXPECT_EQ((std::array<int, 3>{bend->status, bend->data1, bend->data2}), (std::array{0xE0, 9000 & 0x7F, 9000 >> 7}));
}

TEST_F(Levels, GemsAreFoundAndScoredThroughThePlayMap) {
  MidiTrack gems("t1_d:Drums"), notes("t1_catch", 3);
  for (const int tick : {0, 480, 720, 770, 6 * 1920}) {
    gems.Note(tick, 10, tick == 480 ? 67 : 60);
    notes.Note(tick, 1, 40);
  }
  ConvertTracks({gems, notes.Program(0, 1).Note(2, 1, 41).Note(30, 1, 42).Note(31, 1, 43)}, {.soloPlay = false});
  const TrackData& track = *mLevel->GetTrack(0);
  // The play map repeats the recorded bars, and 32 bars on the first bar comes round again.
  // Answers are in playing time: the gem recorded at 770 is reported at pass + 770.
  const int pass = 32 * 1920;

  EXPECT_EQ(std::pair(track.GemAt(pass + 480), track.GemAt(481)), std::pair(2, -1));
  EXPECT_EQ(track.PrevGemTick(pass + 3000)->tick, pass + 770);
  // The searches are bounded. From the start of bar 2 the gems of bar 0 are out of reach, and from
  // the last tick of bar 2 so is the gem in bar 6, which the next tick, in bar 3, does find.
  EXPECT_FALSE(track.PrevGemTick(2 * 1920) || track.PrevGemTick(-1) || track.NextGem(3 * 1920 - 1));
  EXPECT_EQ(track.NextGem(3 * 1920)->tick, 6 * 1920);
  // Five events: the program, then the notes written at 0, 2, 30 and 31. The note at 2 is drawn
  // back to 0 and the one at 31 moves to 32.
  EXPECT_THAT(TicksOf(track.RiffAt(479, 0)), ElementsAre(0, 0, 0, 30, 32));
  EXPECT_EQ(track.Points(0), 5);  // weights 1, 2, 3 and 5
  EXPECT_EQ(mLevel->GetTrack(1)->Points(0), 7);
  // The step here is 120 ticks, and the change-over lies a little past the midpoint of 1980: 1987
  // still goes back, 1988 goes on.
  EXPECT_EQ(Quantizer(track).Quantize(1987), 1920);
  EXPECT_EQ(Quantizer(track).Quantize(1988), 2040);

  // The callback is asked by bar, and a gem's tick counts from the start of its bar. An empty
  // optional gives no phrase for that bar.
  mLevel->GetTrack(1)->ImportPhrases([](int bar) {
    return bar == 3 ? std::optional(std::vector<TrackGem>{{240, 1}}) : std::nullopt;
  });
  EXPECT_EQ(std::pair(mLevel->GetTrack(1)->GemAt(3 * 1920 + 240), mLevel->GetTrack(1)->Points(3)), std::pair(1, 2));
}

TEST_F(Levels, AnAxeSustainsLongNotesAndKeepsItsChordsSorted) {
  ConvertTracks({MidiTrack("t1_g:Axe").Note(0, 1920, 60), MidiTrack("t1_axe").Program(0, 1).Note(0, 1920, 50),
                 MidiTrack("t1_harmony").Note(4080, 1, 67).Note(4080, 1, 60)});
  const TrackData& track = *mLevel->GetTrack(0);
  const MuseEvents& riff = track.RiffAt(9 * 1920, 0)->Events();
  EXPECT_TRUE(riff.front().value->Is<SustainNoteMsg>());
  // The sounding note lasts one tick longer than the 1920 written.
  EXPECT_EQ(riff.back().value->As<NoteMsg>()->duration, 1921);
  EXPECT_EQ(track.HarmonyAt(4079), nullptr);
  // A chord holds until another replaces it, so the one from 4080 still answers in bar 20, with
  // its pitches in rising order though the file has 67 first.
  EXPECT_THAT(*track.HarmonyAt(20 * 1920), ElementsAre(60, 67));
}

TEST_F(Levels, TheBuilderMakesBackingTracksOnFirstUseAndKeepsTheDefaultTempo) {
  LevelBuilder& level = mLevel.emplace(3);
  EXPECT_EQ(level.GetTempoMap()->GetTempo(), 500'000u);
  EXPECT_EQ(level.GetTrack(2)->GetNumber(), 2);
  TrackData* late = level.BeginTrack(LevelBuilder::TrackKind::Backing, 2);
  EXPECT_EQ(level.GetNumBackingTracks(), 3);
  EXPECT_EQ(level.GetBackingTrack(2), late);
  EXPECT_EQ(late->GetNumber(), TrackData::kNoNumber);
  // Asking for backing track 2 grows the list to three but makes only that one; callers must
  // expect null for the gaps.
  EXPECT_FALSE(level.GetBackingTrack(0) || level.GetBackingTrack(1));
  EXPECT_EQ(level.BeginTrack(LevelBuilder::TrackKind::Control), level.BeginTrack(LevelBuilder::TrackKind::Control));
  EXPECT_EQ(level.BeginTrack(LevelBuilder::TrackKind::None), nullptr);
}

TEST_F(Levels, TracksKeepTheOrderOfOneTickAndReplaceChordsAndRiffSetsSetThere) {
  TrackData& track = *mLevel.emplace(1).GetTrack(0);
  const Sch::Tick end = mLevel->GetSongLength() * Sch::kTicksPerBar;
  track.AddMidi(1920 + 5, 0xB0, 7, 1);
  track.AddMidi(1920 + 5, 0xB0, 7, 2);
  track.AddMidi(end, 0xB0, 7, 3);  // past the song: dropped
  track.AddHarmony(4080, {60, 64});
  track.AddHarmony(4080, {62});
  track.AddRiff(100, MakeRef<Riff>(0));
  track.AddRiff(100, MakeRef<Riff>(1));
  track.AddRiff(300, MakeRef<Riff>(2));

  std::vector<int> values;
  // Packs tick and value into one number: tick 5 of the bar with value 1 gives 51. Ticks from
  // BarMidi count from the start of the bar.
  for (const auto& [tick, message] : track.BarMidi(1)) values.push_back(tick * 10 + message->As<StdMidiMsg>()->data2);
  EXPECT_THAT(values, ElementsAre(51, 52));
  EXPECT_TRUE(track.BarMidi(mLevel->GetSongLength() - 1).empty());
  EXPECT_EQ(track.HarmonyAt(4079), nullptr);
  EXPECT_THAT(*track.HarmonyAt(4080), ElementsAre(62));
  EXPECT_THAT(*track.HarmonyAt(5 * 1920 + 7), ElementsAre(62));
  // The set at 100 holds both riffs; the one at 300 replaces it from there on, also in later bars.
  EXPECT_EQ(std::pair(track.RiffAt(299, 0)->GetId(), track.RiffAt(299, 1)->GetId()), std::pair(0, 1));
  // A new set replaces the old one whole: lanes that it leaves empty do not fall back to the riffs
  // set at 100.
  EXPECT_EQ(track.RiffAt(300, 0), nullptr);
  EXPECT_EQ(track.RiffAt(3 * 1920, 2)->GetId(), 2);
  EXPECT_FALSE(track.RiffAt(99, 0) || track.RiffAt(300, 4));
}

TEST_F(Levels, ABarSequencerPlaysEachBarOnTimeAndStoppingEndsTheBarsToCome) {
  TrackData& track = *mLevel.emplace(1).GetTrack(0);
  // The events below reach into bar 2, and a track drops what lies past the end of the song.
  ASSERT_GE(mLevel->GetSongLength(), 3);
  track.AddMidi(1920, 0x90, 60, 90);
  track.AddMidi(1920, 0xB0, 7, 100);
  track.AddMidi(1920 + 480, 0x80, 60, 0);
  track.AddMidi(2 * 1920, 0x90, 62, 90);

  // The clock's tick when a message arrives, its stamp and its status.
  struct Stamps : MsgSink {
    explicit Stamps(const Sch::TickClock& clock) : clock(clock) {}
    void OnMsg(Message& message) override {
      const auto& midi = *message.As<StdMidiMsg>();
      heard.push_back({clock.GetTick(), midi.time, midi.status, midi.data1});
    }
    // Kept by reference, so that each message is noted with the tick at which it really arrives.
    // Comparing that with the message's own stamp shows that it was neither early nor late.
    const Sch::TickClock& clock;
    std::vector<std::array<int, 4>> heard;
  } running(mClock), stopped(mClock);
  const auto bars = MakeRef<BarSequencer>(&mClock, &track, &running, true);
  const auto stops = MakeRef<BarSequencer>(&mClock, &track, &stopped, true);
  At(1920, [&] {
    bars->Start();
    stops->Start();
    EXPECT_EQ(running.heard.size(), 2u) << "the events at the bar's first tick are sent at once";
  });
  // Falls inside bar 1, before its event at 2400 and before bar 2, so it separates the bar under
  // way from the bars to come.
  At(2000, [&] { stops->Stop(); });
  // The scheduled lambdas refer to locals of this test, so they have to run before it returns.
  RunTo(4000);
  bars->Stop();

  using Heard = std::array<int, 4>;
  const std::vector<Heard> firstBar = {{1920, 1920, 0x90, 60}, {1920, 1920, 0xB0, 7}, {2400, 2400, 0x80, 60}};
  EXPECT_EQ(stopped.heard, firstBar) << "the bar that has begun plays on";
  std::vector<Heard> bothBars = firstBar;
  bothBars.push_back({3840, 3840, 0x90, 62});
  EXPECT_EQ(running.heard, bothBars);
  // Nothing may stay scheduled after both have stopped, or a later task would reach for sinks that
  // are gone.
  EXPECT_EQ(mScheduler.Count(), 0);
}

TEST_F(Levels, OnlyANormalGameSingsVocalTracksAsCatchTracks) {
  struct Case {
    LevelConverter::Setup setup;
    TrackMode mode;
  } const cases[] = {{{}, TrackMode::Catch}, {{.jam = true}, TrackMode::Vocal}, {{.noGame = true}, TrackMode::Vocal}};
  // The tracks are the same each time; only the setup decides whether the voice is caught as gems
  // or sung.
  for (const Case& c : cases) {
    ConvertTracks({MidiTrack("t1_v:Voice").Note(0, 10, 60), MidiTrack("t1_vocal").Program(0, 1).Note(0, 10, 50)},
                  c.setup);
    EXPECT_EQ(mLevel->GetTrack(0)->GetMode(), c.mode) << c.setup.jam << c.setup.noGame;
  }
}

}  // namespace

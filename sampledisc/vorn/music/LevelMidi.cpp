#include "sampledisc/vorn/music/LevelMidi.h"

#include <array>
#include <set>
#include <string>

#include "host/modules/synth/Midi.h"

namespace sampledisc {
namespace {

constexpr int kGemLength = kStepTicks / 2;

struct Difficulty {
  int gap;  ///< The least distance between gems.
  size_t gemsPerBar;
};
/// EASY asks for a bar's first note and the one on its third beat at most, so that a newcomer's phrase of two bars
/// holds four gems or fewer; NORMAL and HARD follow the parts more closely.
constexpr Difficulty kDifficulties[] = {{2 * kBeatTicks, 2}, {kBeatTicks / 2, 5}, {kStepTicks * 3 / 4, 8}};
/// The tutorials' lessons are told on three gems a bar a beat apart at most, which lets a bar's last gem go by while
/// others are caught.
constexpr Difficulty kLessonEasy = {kBeatTicks, 3};
constexpr int kHardest = 2;

// Gems

/// The notes of a bar that could carry a gem: of those that start together, the first written.
std::vector<SongNote> OnsetsIn(const std::vector<SongNote>& notes, int bar) {
  std::vector<SongNote> onsets;
  for (const SongNote& note : notes) {
    if (note.tick / kBarTicks == bar && (onsets.empty() || onsets.back().tick != note.tick)) onsets.push_back(note);
  }
  return onsets;
}

/// The bar's first note, and as many more as fit: the leading pattern's before the others, strong beats before weak.
std::vector<SongNote> ChooseGems(std::vector<SongNote> onsets, const Difficulty& difficulty) {
  std::stable_sort(onsets.begin() + 1, onsets.end(), [](const SongNote& a, const SongNote& b) {
    const auto weakness = [](const SongNote& note) { return -std::countr_zero<unsigned>(note.tick / kStepTicks); };
    return std::pair(a.layer, weakness(a)) < std::pair(b.layer, weakness(b));
  });
  std::vector<SongNote> gems = {onsets.front()};
  for (const SongNote& note : onsets) {
    const auto crowds = [&](const SongNote& gem) { return std::abs(gem.tick - note.tick) < difficulty.gap; };
    const bool crowdsNextBar = kBarTicks - note.tick % kBarTicks < difficulty.gap;
    if (gems.size() < difficulty.gemsPerBar && !crowdsNextBar && std::ranges::none_of(gems, crowds)) {
      gems.push_back(note);
    }
  }
  return gems;
}

/// Up to three keys that stand for a bar, from low to high.
std::array<uint8_t, kLanes> LaneKeys(const std::vector<SongNote>& onsets) {
  std::set<uint8_t> distinct;
  for (const SongNote& note : onsets) distinct.insert(note.key);
  const std::vector<uint8_t> keys(distinct.begin(), distinct.end());
  return {keys.front(), keys[keys.size() / 2], keys.back()};
}

/// Low notes lie to the left and high ones to the right.
int LaneOf(uint8_t key, const std::array<uint8_t, kLanes>& laneKeys) {
  return std::ranges::min_element(laneKeys, {}, [&](int laneKey) { return std::abs(laneKey - key); }) -
         laneKeys.begin();
}

/// The letter that chooses a track's icon.
char IconOf(Instrument instrument) {
  using enum Instrument;
  switch (instrument) {
    case Kit:
      return 'd';
    case AcidBass:
    case RoundBass:
    case GrowlBass:
      return 'b';
    case Guitar:
      return 'g';
    case Choir:
      return 'v';
    case Turntable:
      return 'f';
    default:
      return 's';
  }
}

/// Writes a level's MIDI tracks, one score track after the other, each on a channel of its own.
class Arranger {
 public:
  Arranger(const Level& level, Ruleset ruleset) : mSong(level.song), mLesson(level.IsTutorial()) {
    mTracks.emplace_back(level.title).Tempo(mSong.tempo);
    for (const SongPart& part : mSong.parts) {
      if (ruleset == Ruleset::Game || part.instrument == Instrument::Choir) {
        AddCatchTrack(part);
      } else {
        AddPitchTrack(part);
      }
    }
    if (!level.swapsBanks) AddAxeTrack();
    AddScratchTrack();
    for (const SongPart& part : mSong.backing) AddBacking(part);
    AddCountIn();
  }

  host::Bytes File() const { return WriteMidiFile(mTracks); }

 private:
  /// Good until the next track is added.
  MidiTrack& AddTrack(std::string_view word) {
    return mTracks.emplace_back("t" + std::to_string(mChannel + 1) + "_" + std::string(word), mChannel);
  }

  MidiTrack& AddGemTrack(Instrument instrument, std::string_view name) {
    return AddTrack(std::string{IconOf(instrument), ':'}.append(name));
  }

  static MidiTrack& Select(MidiTrack& track, Instrument instrument) {
    return track.Program(0, static_cast<uint8_t>(instrument));
  }

  static void AddNotes(MidiTrack& track, const std::vector<SongNote>& notes) {
    for (const SongNote& note : notes) track.Note(note.tick, note.duration, note.key, note.velocity);
  }

  /// Drums and bass stay in the middle, and the other tracks fan out.
  void FinishScoreTrack() {
    constexpr uint8_t kPans[] = {64, 64, 46, 72, 88, 54, 76, 50};
    AddTrack("data").Control(0, host::midi::kPan, kPans[mChannel]);
    ++mChannel;
  }

  void AddGems(MidiTrack& track, const std::vector<SongNote>& notes, int difficulty, int grid = 1) const {
    const Difficulty& choice = mLesson && difficulty == 0 ? kLessonEasy : kDifficulties[difficulty];
    for (int bar = 0; bar < mSong.Bars(); ++bar) {
      const std::vector<SongNote> onsets = OnsetsIn(notes, bar);
      for (const SongNote& gem : ChooseGems(onsets, choice)) {
        track.Note(gem.tick / grid * grid, kGemLength, GemKey(difficulty, LaneOf(gem.key, LaneKeys(onsets))));
      }
    }
  }

  void AddCatchTrack(const SongPart& part) {
    const std::vector<SongNote> notes = NotesOf(mSong, part);
    MidiTrack& gems = AddGemTrack(part.instrument, part.name);
    for (int difficulty = 0; difficulty <= kHardest; ++difficulty) AddGems(gems, notes, difficulty);
    AddNotes(Select(AddTrack(part.instrument == Instrument::Choir ? "vocal" : "catch"), part.instrument), notes);
    FinishScoreTrack();
  }

  /// Each bar offers three of the sounds that the part has there; ghost notes show how the song uses them.
  void AddPitchTrack(const SongPart& part) {
    constexpr int kNoteLength = 2 * kStepTicks - 16;
    const std::vector<SongNote> notes = NotesOf(mSong, part);
    const auto riffTick = [](int bar, int lane) { return bar * kBarTicks + lane * kBeatTicks; };

    MidiTrack& gems = AddGemTrack(part.instrument, part.name);
    for (int bar = 0; bar < mSong.Bars(); ++bar) {
      for (int lane = 0; lane < kLanes; ++lane) gems.Note(riffTick(bar, lane), kNoteLength, GemKey(0, lane));
    }
    MidiTrack& riffs = Select(AddTrack("pitch"), part.instrument);
    for (int bar = 0; bar < mSong.Bars(); ++bar) {
      const std::vector<SongNote> onsets = OnsetsIn(notes, bar);
      for (int lane = 0; const uint8_t key : LaneKeys(onsets)) {
        const SongNote& model = *std::ranges::find(onsets, key, &SongNote::key);
        for (const SongNote& note : notes) {
          if (note.tick != model.tick || note.layer != model.layer) continue;
          riffs.Note(riffTick(bar, lane), kNoteLength, note.key, 112);
        }
        ++lane;
      }
    }
    AddGems(AddTrack("ghost"), notes, kHardest, kStepTicks);
    FinishScoreTrack();
  }

  /// A held note, a rocking figure and a run, which the game bends onto each bar's chord.
  void AddAxeTrack() {
    struct AxeRiff {
      int tick, length;
      std::vector<int> steps;
    };
    const AxeRiff riffs[kLanes] = {{0, 2 * kBeatTicks, {4}},
                                   {2 * kBeatTicks, 2 * kBeatTicks, {0, 4, 2, 4}},
                                   {4 * kBeatTicks, kBeatTicks, {0, 2, 4, 7}}};
    constexpr int kOctave = 2;

    MidiTrack& gems = AddGemTrack(Instrument::Guitar, "Axe");
    for (int lane = 0; lane < kLanes; ++lane) gems.Note(riffs[lane].tick, riffs[lane].length, GemKey(0, lane));
    MidiTrack& notes = Select(AddTrack("axe"), Instrument::Guitar);
    for (const AxeRiff& riff : riffs) {
      const int each = riff.length / riff.steps.size();
      for (int i = 0; const int step : riff.steps) {
        notes.Note(riff.tick + each * i++, each - 8, mSong.ChordKey(0, step, kOctave), 116);
      }
    }
    MidiTrack& harmony = AddTrack("harmony");
    for (int bar = 0; bar < mSong.Bars(); ++bar) {
      for (const int step : {0, 2, 4, 7, 9, 11, 14}) {
        harmony.Note(bar * kBarTicks, kBeatTicks, mSong.ChordKey(bar, step, kOctave));
      }
    }
    FinishScoreTrack();
  }

  void AddScratchTrack() {
    MidiTrack& gems = AddGemTrack(Instrument::Turntable, "Scratch");
    for (int lane = 0; lane < kLanes; ++lane) gems.Note(lane * kBeatTicks, kBeatTicks, GemKey(0, lane));
    MidiTrack& riffs = Select(AddTrack("scratch"), Instrument::Turntable);
    for (int lane = 0; lane < kLanes; ++lane) riffs.Note(lane * kBeatTicks, kBeatTicks - 8, kTurntableKeys[lane], 120);
    FinishScoreTrack();
  }

  void AddBacking(const SongPart& part) {
    MidiTrack& track = mTracks.emplace_back("bg_" + std::string(part.name), mChannel++);
    AddNotes(Select(track, part.instrument), NotesOf(mSong, part));
    if (part.instrument != Instrument::Kit) return;
    for (int bar = 0; const SongSection& section : mSong.sections) {
      track.Note(bar * kBarTicks, kStepTicks, DrumKey('x'));
      bar += section.bars;
    }
  }

  /// A pulse that thickens and ends in a roll.
  void AddCountIn() {
    Song countIn = mSong;
    countIn.sections = {{"", kCountInBars, false}};
    constexpr std::string_view kPattern =
        "x............... k.......k....... k...k...k...k... k...k...s.s.ssss / r.z.r.z.r.z.r.z.";
    MidiTrack& track = Select(mTracks.emplace_back("intro", mChannel++), Instrument::Kit);
    AddNotes(track, NotesOf(countIn, {"", Instrument::Kit, Voicing::Drums, 0, {kPattern, ""}}));
  }

  const Song& mSong;
  bool mLesson;
  std::vector<MidiTrack> mTracks;
  int mChannel = 0;
};

}  // namespace

uint8_t GemKey(int difficulty, int lane) {
  constexpr uint8_t kEasyKeys[kLanes] = {60, 64, 67};
  return kEasyKeys[lane] + 12 * difficulty;
}

host::Bytes LevelMidi(const Level& level, Ruleset ruleset) { return Arranger(level, ruleset).File(); }

std::vector<Instrument> LevelInstruments(const Level& level) {
  std::vector<Instrument> instruments = {Instrument::Kit, Instrument::Turntable};
  if (!level.swapsBanks) instruments.push_back(Instrument::Guitar);
  for (const SongPart& part : level.song.parts) instruments.push_back(part.instrument);
  for (const SongPart& part : level.song.backing) instruments.push_back(part.instrument);
  return instruments;
}

}  // namespace sampledisc

/*
 * Turns a MIDI file into the tracks of a level builder. `Convert` runs the reader, which calls the
 * `On` methods track by track; a track's name at tick 0 sets its type, and the type decides
 * whether its events go to the track, to a riff or to the gem lists. `mTrack` holds the state of
 * one track, while the gems, the score index and the instrument outlive it, so a gem track must
 * come before the riff track that uses its gems. Musical errors are reported and reading goes on;
 * only damage makes the conversion fail.
 */
#include "vorn/music/level/LevelConverter.h"

#include <charconv>

#include "host/modules/synth/Midi.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/script/ScriptEval.h"

namespace {

namespace midi = host::midi;
using TrackKind = LevelBuilder::TrackKind;

constexpr uint8_t kQuantizationController = 102;
constexpr uint8_t kActivenessController = 106;

constexpr std::pair<uint8_t, const char*> kForbiddenControllers[] = {
    {105, "ErrorThreshold CC -- obsolete"},
    {104, "ScoreThreshold CC -- obsolete"},
    {107, "Gem controller -- obsolete"},
    {midi::kExpression, "Expression CC -- not allowed. Use volume"}};

/// In the order of `InstrumentCode`.
constexpr std::string_view kInstrumentLetters = "dbsgvf";

}  // namespace

bool LevelConverter::Convert(const ZuStr& fileName, host::ByteView data) {
  mBankSwapping = !ScriptEvalBool(ExprId::IsTutorial) && ScriptEvalBool(ExprId::UseBankSwapping);
  ZuMemStream stream(fileName, data);
  // The numbers in a MIDI file are big-endian.
  stream.SetSwap(true);
  ZuChunkReader chunks(stream, false);
  Mid::Reader(chunks, *this, EventOrder).Read();
  // The points need complete tracks, so this has to wait until the whole file is read.
  mBuilder.Finish(mSetup.soloPlay);

  mReport.SetTrack(0, "Overall File");
  // A missing tempo goes into the report but does not fail the conversion: the builder still has
  // its default tempo.
  if (mTempoSeen) {
    mReport.Summarise(fileName);
  } else {
    mReport.Error(0, "Tempo Marker not found.");
  }
  mReport.Save(fileName);
  if (mDamage) ConsolePrintf("The level file %s is damaged. %s\n", fileName.c_str(), mDamage);
  return !mDamage;
}

// Compares by kind alone, not by time. Note-offs rank first and note-ons last of the listed kinds,
// so an old note ends, and controllers and programs are set, before a new note starts. A kind not
// in the table ranks after them all.
bool LevelConverter::EventOrder(const Mid::Event& a, const Mid::Event& b) {
  static constexpr uint8_t kOrder[] = {midi::kNoteOff,         midi::kControlChange, midi::kProgramChange,
                                       midi::kChannelPressure, midi::kPitchBend,     midi::kKeyPressure,
                                       midi::kNoteOn};
  return std::ranges::find(kOrder, midi::KindOf(a.status)) < std::ranges::find(kOrder, midi::KindOf(b.status));
}

void LevelConverter::OnDamage(const char* description) {
  mReport.Error(0, description);
  // The first damage is kept for the console; later ones appear in the report only.
  if (!mDamage) mDamage = description;
}

void LevelConverter::OnTempo(Sch::Tick, int microsecondsPerBeat) {
  // A tempo of 0 still counts as a marker found. The tick is ignored, so the last non-zero tempo
  // holds for the whole level.
  mTempoSeen = true;
  // A tempo of 0 would stop the song's clock dead; the level keeps the tempo it has.
  if (microsecondsPerBeat != 0) mBuilder.SetTempo(microsecondsPerBeat);
}

// Tracks and their names

void LevelConverter::OnTrackBegin(uint8_t track) {
  // Drops the channel, program, bank, open notes and chord of the previous track. `mGems` stays,
  // as the next track may need it.
  mTrack = {};
  mTrack.number = track;
  mReport.SetTrackNumber(track);
}

void LevelConverter::OnText(Sch::Tick tick, std::string_view text, uint8_t metaType) {
  if (metaType != Mid::kTrackNameType || tick != 0) return;
  // The first recognized name wins. A name that gave no type leaves `None`, so another name at
  // tick 0 may still set one.
  if (mTrack.type != Type::None) return mReport.Error(0, "Track Type can only be set once");
  mReport.SetTrack(mTrack.number, ZuStr(text));
  mTrack.type = ParseTrackName(ZuStr(text));
  ApplyTrackType();
}

LevelConverter::Type LevelConverter::ParseTrackName(const ZuStr& name) {
  const ZuStr lower = name.Lower();
  // Track 0 is the conductor whatever its name is, so this test comes before those on the name.
  if (mTrack.number == 0) return Type::Conductor;
  if (lower == "control") return Type::Control;
  if (lower == "intro") return Type::Intro;
  if (lower.View().starts_with("bg_")) return Type::Backing;
  if (lower.View().starts_with('t')) return ParseScoreTrackName(name);
  mReport.Error(0, "Unrecognized Track Type");
  return Type::None;
}

/// "t", a digit, a separator and a word.
LevelConverter::Type LevelConverter::ParseScoreTrackName(const ZuStr& name) {
  constexpr int kWordStart = 3;
  // Stays 0 when no number follows the letter, and the range check then rejects the name.
  int number = 0;
  std::from_chars(name.c_str() + 1, name.c_str() + name.Length(), number);
  if (number < 1 || number > mBuilder.GetNumTracks()) {
    mReport.Error(0, "Track number invalid or out or range.");
    return Type::None;
  }
  // Names count from 1 and the builder from 0: "T2 catch" gives index 1, and its word "catch"
  // starts at position 3.
  mScoreIndex = number - 1;

  // The minimum keeps the start inside a short name: "t1" gives an empty word and so no type.
  const ZuStr word(name.Lower(), std::min(kWordStart, name.Length()));
  // A vocal track is played as a catch track unless the setup is a jam or has no game.
  const std::pair<const char*, Type> words[] = {
      {"axe", Type::Axe},         {"pitch", Type::Pitch},
      {"scratch", Type::Scratch}, {"catch", Type::Catch},
      {"data", Type::Data},       {"harmony", Type::Harmony},
      {"ghost", Type::Ghost},     {"vocal", mSetup.jam || mSetup.noGame ? Type::Vocal : Type::Catch}};
  for (const auto& [text, type] : words) {
    if (word == text) return type;
  }
  // Nothing is reported here; `CheckChannel` does that at the track's first channel event.
  if (word.Length() < 2 || word[1] != ':') return Type::None;

  // The letter's position is the code: "d" gives 0 and "g" gives 3.
  const size_t code = kInstrumentLetters.find(word[0]);
  if (code == std::string_view::npos) {
    mReport.Error(0, "Unrecognized instrument letter-code.");
    return Type::None;
  }
  // Kept outside `mTrack`, because a later instrument track hands the code and name to its data.
  mInstrumentCode = static_cast<InstrumentCode>(code);
  mInstrumentName = ZuStr(name, kWordStart + 1);
  return Type::Gems;
}

void LevelConverter::ApplyTrackType() {
  const auto begin = [this](TrackKind kind, int index) { mTrack.data = mBuilder.BeginTrack(kind, index); };
  // Starts from empty lists, so gems left from an earlier track do not mix with the new ones.
  if (IsGemTrack()) mGems = {};
  switch (mTrack.type) {
    case Type::Axe:
      return BeginInstrumentTrack(TrackMode::Axe);
    case Type::Pitch:
      return BeginInstrumentTrack(TrackMode::Pitch);
    case Type::Scratch:
      return BeginInstrumentTrack(TrackMode::Scratch);
    case Type::Vocal:
      return BeginInstrumentTrack(TrackMode::Vocal);
    case Type::Catch:
      return BeginInstrumentTrack(TrackMode::Catch);
    case Type::Data:
    case Type::Harmony:
    case Type::Ghost:
      return begin(TrackKind::Score, mScoreIndex);
    case Type::Backing:
      // The current count is the next free index, so each backing track is appended; intro tracks
      // work the same way.
      return begin(TrackKind::Backing, mBuilder.GetNumBackingTracks());
    case Type::Intro:
      return begin(TrackKind::Intro, mBuilder.GetNumIntroTracks());
    case Type::Control:
      return begin(TrackKind::Control, 0);
    default:
      return begin(TrackKind::None, 0);
  }
}

void LevelConverter::BeginInstrumentTrack(TrackMode mode) {
  // Not null, since `ParseScoreTrackName` has checked the index against the number of score
  // tracks.
  mTrack.data = mBuilder.BeginTrack(TrackKind::Score, mScoreIndex);
  mTrack.data->SetMode(mode);
  mTrack.data->SetInstrument(mInstrumentCode, mInstrumentName);
  // Only catch tracks follow the chosen difficulty; the other modes read the gems of the lowest
  // octave.
  ChooseGems(mode == TrackMode::Catch ? ScriptEvalInt(ExprId::GemDifficulty) : 0);
}

void LevelConverter::ChooseGems(int difficulty) {
  if (difficulty < 0 || difficulty >= kDifficulties) return mReport.Error(0, "Gem difficulty must be in range [0,2]");
  // A view into `mGems`, not a copy, so the lists must not change while this track is read. After
  // a bad difficulty it stays empty, and the track's notes find no riff.
  mTrack.gemsLeft = mGems[difficulty];
}

bool LevelConverter::IsRiffTrack() const {
  using enum Type;
  return mTrack.type == Axe || mTrack.type == Pitch || mTrack.type == Scratch || mTrack.type == Catch;
}

bool LevelConverter::PairsNotes() const {
  using enum Type;
  // These types need a note's duration, so the note waits for its note-off. Harmony collects
  // chords instead, and the remaining types pass note-ons and note-offs straight through.
  return IsRiffTrack() || IsGemTrack() || mTrack.type == Vocal || mTrack.type == Backing || mTrack.type == Intro;
}

void LevelConverter::OnTrackEnd() {
  // The last chord has no later note to push it out.
  FlushChord();
  if (mTrack.type == Type::Axe && mTrack.riff && mTrack.riff->GetLength() == 0) {
    mReport.Error(0, "Length must be set for axe riffs.");
  } else if (!mTrack.openNotes.empty()) {
    mReport.Error(0, "Some Note-Ons were not matched by Note-Offs");
  } else if (IsRiffTrack()) {
    // The gems are used up, so the next riff track needs a gem track of its own.
    mGems = {};
  }
}

// Channel events

/// A track of no known type is reported, and still has its channel checked.
void LevelConverter::CheckChannel(Sch::Tick tick, uint8_t channel) {
  if (mTrack.type == Type::None) mReport.Error(tick, "Track Type not recognized for this track.");
  if (IsGemTrack()) return;
  // The first event fixes the channel, and a later change is reported without dropping the event.
  // Riff code reads `*mTrack.channel` unchecked, so handlers must call this method first.
  if (!mTrack.channel) {
    mTrack.channel = channel;
    if (mTrack.data) mTrack.data->SetChannel(channel);
  } else if (mTrack.channel != channel) {
    mReport.Error(tick, "Channel cannot change mid-track.");
  }
}

void LevelConverter::OnNoteOn(Sch::Tick tick, uint8_t note, uint8_t velocity, uint8_t channel) {
  CheckChannel(tick, channel);
  if (mTrack.type == Type::Harmony) {
    // Notes on one tick form a chord, and a note on another tick closes it: 60 and 64 at tick 0,
    // then 67 at tick 480, stores the first two as a harmony at tick 0.
    if (tick != mTrack.chord.tick) FlushChord();
    mTrack.chord.tick = tick;
    mTrack.chord.value.push_back(note);
  } else if (PairsNotes()) {
    mTrack.openNotes.push_back({tick, note, velocity});
  } else {
    AddTrackMidi(tick, midi::Status(midi::kNoteOn, channel), note, velocity);
  }
}

void LevelConverter::OnNoteOff(Sch::Tick tick, uint8_t note, uint8_t channel) {
  CheckChannel(tick, channel);
  if (mTrack.type == Type::Harmony) return;
  if (!PairsNotes()) return AddTrackMidi(tick, midi::Status(midi::kNoteOff, channel), note, 0);

  // Takes the oldest open note of this pitch. If 60 starts at ticks 0 and 100, a note-off at 240
  // closes the first with a duration of 240.
  const auto found = std::ranges::find(mTrack.openNotes, note, &OpenNote::note);
  if (found == mTrack.openNotes.end()) return mReport.Error(tick, "Found note-off, but no corresponding note-on.");
  // Copied before the erase, which invalidates the iterator.
  const OpenNote open = *found;
  mTrack.openNotes.erase(found);

  if (IsGemTrack()) {
    GemNote(open.tick, note, tick - open.tick);
  } else if (IsRiffTrack()) {
    AddRiffNote(open, tick - open.tick, channel);
  } else {
    AddTrackNote(open, tick - open.tick, channel);
  }
}

void LevelConverter::OnControlChange(Sch::Tick tick, uint8_t controller, uint8_t value, uint8_t channel) {
  if (TakesOnlyNotes()) return mReport.Error(tick, "CC message -- ignored in this track");
  CheckChannel(tick, channel);
  if (!CheckController(tick, controller, value)) return;
  AddMidi(tick, {midi::Status(midi::kControlChange, channel), controller, value}, "No gem found for Control Change");
}

/// Deals with the controllers that are not music. True for all others.
bool LevelConverter::CheckController(Sch::Tick tick, uint8_t controller, uint8_t value) {
  constexpr uint8_t kCoarsestGrid = 16;
  const auto forbidden = std::ranges::find(kForbiddenControllers, controller, &std::pair<uint8_t, const char*>::first);
  if (forbidden != std::end(kForbiddenControllers)) {
    mReport.Error(tick, forbidden->second);
  } else if (controller == kActivenessController) {
    // Accepted on riff tracks without any effect here, and reported elsewhere.
    if (!IsRiffTrack()) mReport.Error(tick, "Activeness CC -- not supported here");
  } else if (IsRiffTrack() && controller == midi::kVolume) {
    mReport.Error(tick, "Volume CC -- ignored. Should be in data track");
  } else if (IsRiffTrack() && controller == kQuantizationController) {
    // Allows 1, 2, 4, 8 and 16; 0 and 12 are not powers of two, and 32 is too large. With
    // `jam16ths` a legal value is checked but not used.
    if (!std::has_single_bit(value) || value > kCoarsestGrid) {
      mReport.Error(tick, "Illegal value for Quantization CC");
    } else if (!mSetup.jam16ths) {
      mTrack.data->SetQuantization(tick, value);
    }
  } else {
    return true;
  }
  return false;
}

void LevelConverter::OnProgramChange(Sch::Tick tick, uint8_t program, uint8_t channel) {
  if (TakesOnlyNotes()) return mReport.Error(tick, "Program Change message -- ignored in this track");
  CheckChannel(tick, channel);
  if (IsRiffTrack()) {
    // Held back so that `EnsureRiffProgram` can write it into each riff that gets a note.
    mTrack.program = program;
  } else {
    AddTrackMidi(tick, midi::Status(midi::kProgramChange, channel), program, 0);
  }
}

void LevelConverter::OnPitchBend(Sch::Tick tick, uint8_t lsb, uint8_t msb, uint8_t channel) {
  if (TakesOnlyNotes()) return mReport.Error(tick, "Pitchbend message -- ignored in this track");
  CheckChannel(tick, channel);
  const Mid::Event bend{midi::Status(midi::kPitchBend, channel), lsb, msb};
  // The missing message is never used, as `AddMidi` needs one only on a riff track.
  if (!IsRiffTrack()) return AddMidi(tick, bend, nullptr);
  // Unlike a controller, a bend before its riff's gem is kept: the riff plays it at its start.
  FindRiff(tick);
  if (!mTrack.riff) return mReport.Error(tick, "No gem found for PitchBend");
  mTrack.riff->AddMidi(tick - mTrack.riffTick, midi::kPitchBend, lsb, msb, *mTrack.channel);
}

void LevelConverter::AddTrackMidi(Sch::Tick tick, uint8_t status, uint8_t data1, uint8_t data2) {
  // Tracks without data, such as one of no known type, drop the event here.
  if (mTrack.data) mTrack.data->AddMidi(tick, status, data1, data2);
}

/// To the riff on a riff track, and to the track itself elsewhere.
void LevelConverter::AddMidi(Sch::Tick tick, const Mid::Event& event, const char* withoutGem) {
  if (!IsRiffTrack()) return AddTrackMidi(tick, event.status, event.data1, event.data2);
  FindRiff(tick);
  if (!mTrack.riff || tick < mTrack.riffTick) return mReport.Error(tick, withoutGem);
  // Riff events count from their gem: with a gem at tick 960, a controller at 1000 is stored at
  // 40. The channel is taken off the status and passed separately.
  mTrack.riff->AddMidi(tick - mTrack.riffTick, midi::KindOf(event.status), event.data1, event.data2, *mTrack.channel);
}

void LevelConverter::AddTrackNote(const OpenNote& note, Sch::Tick duration, uint8_t channel) {
  // The bank is empty at first and so differs from any value, which makes the first note write
  // one; later notes write it only when it changes.
  if (mBankSwapping && mTrack.bank != BankAt(note.tick)) {
    mTrack.bank = BankAt(note.tick);
    AddTrackMidi(note.tick, midi::Status(midi::kControlChange, channel), midi::kBankCoarse, 0);
    AddTrackMidi(note.tick, midi::Status(midi::kControlChange, channel), midi::kBankFine, *mTrack.bank);
  }
  mTrack.data->AddNote(note.tick, note.note, note.velocity, duration, channel);
}

void LevelConverter::FlushChord() {
  // The exchange leaves the chord empty, so flushing twice adds nothing more.
  if (!mTrack.chord.value.empty()) mTrack.data->AddHarmony(mTrack.chord.tick, std::exchange(mTrack.chord.value, {}));
}

// Gems and riffs

void LevelConverter::GemNote(Sch::Tick tick, uint8_t note, Sch::Tick duration) {
  constexpr int kEasiestOctave = 5;
  constexpr int kNotesPerOctave = 12;
  static constexpr int kLanePitches[] = {0, 4, 7};
  // The octave gives the difficulty and the pitch within it the lane: note 64 is difficulty 0,
  // lane 1, and note 91 is difficulty 2, lane 2. Note 62 fits no lane.
  const int difficulty = note / kNotesPerOctave - kEasiestOctave;
  if (difficulty < 0 || difficulty >= kDifficulties) return mReport.Error(tick, "Gem found in incorrect octave");
  const int lane = std::ranges::find(kLanePitches, note % kNotesPerOctave) - kLanePitches;
  if (lane == std::ssize(kLanePitches)) return mReport.Error(tick, "Gem track notes must be C, E, or G");
  std::vector<GemDefinition>& gems = mGems[difficulty];
  // Start ticks must rise strictly, as `FindRiff` walks the list in order. Gems arrive at their
  // note-offs, so with gems at 0 to 480 and 100 to 200, the shorter is stored first and the longer
  // refused.
  if (!gems.empty() && gems.back().tick >= tick) return mReport.Error(tick, "Gems cannot overlap.");

  gems.push_back({tick, lane, duration});
  if (mTrack.type == Type::Ghost && mSetup.jam && difficulty == kDifficulties - 1) mTrack.data->AddGem(tick, lane);
}

void LevelConverter::AddRiffNote(const OpenNote& note, Sch::Tick duration, uint8_t channel) {
  FindRiff(note.tick);
  if (!mTrack.riff) return mReport.Error(note.tick, "No gem found for Midi Note");
  // A note arrives only at its note-off, by which time another event may have moved on to the next
  // riff. Its offset would then be negative.
  if (note.tick < mTrack.riffTick) return mReport.Error(note.tick, "MidiNote duration extends into subsequent Riff");
  EnsureRiffProgram(note.tick);

  // A long axe note is placed at the riff's start, whatever its own offset, with a sustain message
  // before it and one tick added to its duration.
  if (mTrack.type == Type::Axe && duration >= Sch::kTicksPerBar) {
    mTrack.riff->Add(SustainNoteMsg(Sch::kUnsetTick, note.note), 0, false);
    mTrack.riff->AddNote(0, note.note, note.velocity, AddTicks(duration, 1), channel);
  } else {
    mTrack.riff->AddNote(note.tick - mTrack.riffTick, note.note, note.velocity, duration, channel);
  }
}

/// Moves on to the riff of the last gem at or before a tick.
void LevelConverter::FindRiff(Sch::Tick tick) {
  // Only a riff opened during this call can be passed over empty. With the current gem at 0,
  // others at 480 and 960 and an event at 1000, the riff at 480 is opened, then reported when 960
  // opens. Holding a reference keeps a new riff from reusing the address compared below.
  const RefPtr<Riff> filled = mTrack.riff;
  // Opens the first riff even when its gem lies after the tick, so callers must still compare the
  // tick with `riffTick`.
  if (!mTrack.riff && !mTrack.gemsLeft.empty()) OpenNextRiff();
  while (!mTrack.gemsLeft.empty() && mTrack.gemsLeft.front().tick <= tick) {
    if (mTrack.riff != filled) mReport.Error(mTrack.riffTick, "Found a gem with no midi events");
    OpenNextRiff();
  }
  if (!mTrack.riff || tick < mTrack.riffTick) mReport.Error(tick, "No gem found for this midi event.");
}

void LevelConverter::OpenNextRiff() {
  constexpr int kRiffsInSet = 3;
  // There must be a gem left; both calls in `FindRiff` check this.
  const GemDefinition gem = mTrack.gemsLeft.front();
  mTrack.gemsLeft = mTrack.gemsLeft.subspan(1);
  mTrack.riffTick = gem.tick;
  mTrack.programWritten = false;

  if (mTrack.type == Type::Catch) {
    mTrack.riff = MakeRef<Riff>(gem.lane);
    mTrack.data->AddGem(gem.tick, gem.lane, mTrack.riff);
  } else {
    // Lane 0 starts a new set, and any other lane continues it. Lanes 0, 1, 2 at ticks 0, 480, 960
    // give riffs 0 to 2, all in the set at tick 0; another gem outside lane 0 would get index 3
    // and be refused.
    if (gem.lane == 0) mRiffSetTick = gem.tick;
    mTrack.riffIndexInSet = gem.lane == 0 ? 0 : mTrack.riffIndexInSet + 1;
    mTrack.riff = MakeRef<Riff>(mTrack.riffIndexInSet);
    // A riff too many is filled like any other, and then dropped.
    if (mTrack.riffIndexInSet < kRiffsInSet) {
      mTrack.data->AddRiff(mRiffSetTick, mTrack.riff);
    } else {
      mReport.Error(gem.tick, "Too many riffs in riffset\n");
    }
  }
  // The length of the gem's own note sets the length of its riff, whatever notes the riff
  // receives.
  mTrack.riff->SetLength(gem.length);
}

void LevelConverter::EnsureRiffProgram(Sch::Tick tick) {
  if (!mTrack.program) return mReport.Error(tick, "Program Change not specified for Riffs");
  // Tests and sets the flag in one step, so only the first note of a riff writes the program, at
  // that note's offset and not at the riff's start.
  if (std::exchange(mTrack.programWritten, true)) return;

  const auto add = [&](uint8_t kind, uint8_t data1, uint8_t data2) {
    mTrack.riff->AddMidi(tick - mTrack.riffTick, kind, data1, data2, *mTrack.channel);
  };
  // The bank goes before the program change, because a MIDI bank select takes effect with the next
  // program change.
  if (mBankSwapping && mTrack.type != Type::Axe && mTrack.type != Type::Scratch) {
    add(midi::kControlChange, midi::kBankCoarse, 0);
    add(midi::kControlChange, midi::kBankFine, BankAt(tick));
  }
  add(midi::kProgramChange, *mTrack.program, 0);
}

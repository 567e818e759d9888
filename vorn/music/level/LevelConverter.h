#pragma once

#include <array>
#include <span>

#include "vorn/music/level/LevelBuilder.h"
#include "vorn/music/level/LevelReport.h"
#include "vorn/music/level/MidiReader.h"

/// Turns a level's MIDI file into its tracks. Each MIDI track's name says what it is; a track of gem definitions cuts
/// the instrument track after it into riffs. Breaches of the format are reported, and never stop the conversion.
/// A converter serves one conversion.
class LevelConverter : private Mid::Receiver {
 public:
  /// The game that the level is converted for.
  struct Setup {
    bool jam = false;
    /// Neither a normal game nor a jam is set up: vocal tracks stay vocal, as in a jam; only a normal game sings them
    /// as catch tracks.
    bool noGame = false;
    bool soloPlay = true;
    /// Ignores the file's quantization, which leaves every bar's grid at sixteenths.
    bool jam16ths = false;
  };

  LevelConverter(LevelBuilder& builder, const Setup& setup) : mBuilder(builder), mSetup(setup) {}

  /// False, after a line on the console, when the file is damaged as a MIDI file. The level then has what was readable.
  bool Convert(const ZuStr& fileName, host::ByteView data);
  const ZuStr& GetReport() const { return mReport.Text(); }

  /// At one tick notes end first, then settings change, and new notes start last.
  static bool EventOrder(const Mid::Event& a, const Mid::Event& b);

 private:
  static constexpr int kDifficulties = 3;

  enum class Type {
    None,
    Conductor,
    Axe,
    Pitch,
    Scratch,
    Vocal,
    Data,
    Harmony,
    Catch,
    Backing,
    Intro,
    Control,
    Gems,
    Ghost
  };

  struct GemDefinition {
    Sch::Tick tick;
    int lane;
    Sch::Tick length;
  };

  struct OpenNote {
    Sch::Tick tick;
    uint8_t note, velocity;
  };

  /// What starts afresh with each MIDI track.
  struct TrackState {
    int number = 0;
    Type type = Type::None;
    TrackData* data = nullptr;  ///< Null when the events have nowhere to go.
    std::optional<uint8_t> channel;
    std::vector<OpenNote> openNotes;
    std::optional<int> bank;
    TickObj<Harmony> chord{};

    std::span<const GemDefinition> gemsLeft;
    RefPtr<Riff> riff;
    Sch::Tick riffTick = 0;
    int riffIndexInSet = 0;
    std::optional<uint8_t> program;
    bool programWritten = false;
  };

  void OnTrackBegin(uint8_t track) override;
  void OnText(Sch::Tick tick, std::string_view text, uint8_t metaType) override;
  void OnNoteOn(Sch::Tick tick, uint8_t note, uint8_t velocity, uint8_t channel) override;
  void OnNoteOff(Sch::Tick tick, uint8_t note, uint8_t channel) override;
  void OnControlChange(Sch::Tick tick, uint8_t controller, uint8_t value, uint8_t channel) override;
  void OnProgramChange(Sch::Tick tick, uint8_t program, uint8_t channel) override;
  void OnPitchBend(Sch::Tick tick, uint8_t lsb, uint8_t msb, uint8_t channel) override;
  void OnTempo(Sch::Tick tick, int microsecondsPerBeat) override;
  void OnTrackEnd() override;
  void OnDamage(const char* description) override;

  Type ParseTrackName(const ZuStr& name);
  Type ParseScoreTrackName(const ZuStr& name);
  void ApplyTrackType();
  void BeginInstrumentTrack(TrackMode mode);
  void ChooseGems(int difficulty);

  bool IsRiffTrack() const;
  bool IsGemTrack() const { return mTrack.type == Type::Gems || mTrack.type == Type::Ghost; }
  bool TakesOnlyNotes() const { return IsGemTrack() || mTrack.type == Type::Harmony; }
  bool PairsNotes() const;

  void CheckChannel(Sch::Tick tick, uint8_t channel);
  bool CheckController(Sch::Tick tick, uint8_t controller, uint8_t value);
  void AddTrackMidi(Sch::Tick tick, uint8_t status, uint8_t data1, uint8_t data2);
  void AddMidi(Sch::Tick tick, const Mid::Event& event, const char* withoutGem);
  void AddTrackNote(const OpenNote& note, Sch::Tick duration, uint8_t channel);
  void AddRiffNote(const OpenNote& note, Sch::Tick duration, uint8_t channel);
  void GemNote(Sch::Tick tick, uint8_t note, Sch::Tick duration);
  void FlushChord();

  void FindRiff(Sch::Tick tick);
  void OpenNextRiff();
  void EnsureRiffProgram(Sch::Tick tick);
  int BankAt(Sch::Tick tick) { return mBuilder.GetPlayMap()->IndexOf(tick / Sch::kTicksPerBar); }

  LevelBuilder& mBuilder;
  Setup mSetup;
  LevelReport mReport;
  bool mBankSwapping = false;
  bool mTempoSeen = false;
  const char* mDamage = nullptr;

  int mScoreIndex = 0;
  InstrumentCode mInstrumentCode = InstrumentCode::Drums;
  ZuStr mInstrumentName;
  std::array<std::vector<GemDefinition>, kDifficulties> mGems;
  Sch::Tick mRiffSetTick = -1;  ///< Where the last lane-0 gem of any track opened a riff set.
  TrackState mTrack;
};

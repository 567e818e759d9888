#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "vorn/core/ZuStr.h"
#include "vorn/music/level/Riff.h"
#include "vorn/music/playmap/PlayMap.h"

class Player;

enum class TrackMode { Axe = 1, Pitch = 2, Scratch = 3, Vocal = 4, Catch = 5 };
/// Chooses a track's icon.
enum class InstrumentCode { Drums = 0, Bass = 1, Synth = 2, Guitar = 3, Vocal = 4, Effects = 5 };

/// The notes of a chord, in ascending order.
using Harmony = std::vector<uint8_t>;
/// A gem's tick and lane.
using TrackGem = TickObj<int>;

/// The largest score of any bar of a level.
class MaxBarScore {
 public:
  void Update(int score) { mValue = std::max(mValue, score); }
  int GetPadded() const { return mValue * 3 / 2; }

 private:
  int mValue = 0;
};

/// What a track asks of the game's rules.
class TrackOwner {
 public:
  virtual bool IsTrackEnabled(int track, int playBar) = 0;
  virtual void EnableMgrUpdate(int track, int songBar, Player* previousOwner) = 0;

 protected:
  ~TrackOwner() = default;
};

/// One track of a level, bar by bar: its gems, riffs, chords, own events, grid and points. It is built with ticks of
/// the song, and what lies outside the song is dropped. It is asked with ticks and bars of the play, unless a name says
/// otherwise, and finds their place in the song through the play map.
class TrackData {
 public:
  /// The number of backing, intro and control tracks.
  static constexpr int kNoNumber = -1;
  static constexpr int kNoGem = -1;

  TrackData(int number, PlayMap& playMap, MaxBarScore& maxBarScore);

  void SetOwner(TrackOwner* owner) { mOwner = owner; }
  void SetChannel(uint8_t channel) { mChannel = channel; }
  void SetMode(TrackMode mode) { mMode = mode; }
  void SetInstrument(InstrumentCode code, const ZuStr& name);

  /// Riffs added at one tick make a set. Like a chord, it stays in force until the next.
  void AddRiff(Sch::Tick tick, RefPtr<Riff> riff);
  void AddHarmony(Sch::Tick tick, Harmony harmony);
  /// The riff, if there is one, is in force for the rest of the bar or until the next gem's.
  void AddGem(Sch::Tick tick, int lane, RefPtr<Riff> riff = nullptr);
  void AddMidi(Sch::Tick tick, uint8_t status, uint8_t data1, uint8_t data2);
  void AddNote(Sch::Tick tick, uint8_t note, uint8_t velocity, Sch::Tick duration, uint8_t channel);
  void SetQuantization(Sch::Tick tick, Sch::Tick grid);

  /// Works out the points of a score track's bars.
  void Finish(bool soloPlay);
  /// Adds and scores the gems of a remix. `gemsOf` gives a song bar's, at offsets, or nothing when it has no phrase.
  void ImportPhrases(const std::function<std::optional<std::vector<TrackGem>>(int songBar)>& gemsOf);

  int GetNumber() const { return mNumber; }
  uint8_t GetChannel() const { return mChannel; }
  TrackMode GetMode() const { return mMode; }
  InstrumentCode GetInstrumentCode() const { return mInstrumentCode; }
  const ZuStr& GetInstrumentName() const { return mInstrumentName; }
  PlayMap& GetPlayMap() const { return mPlayMap; }

  /// The lane of the gem exactly at a tick, or `kNoGem`.
  int GemAt(Sch::Tick tick) const;
  /// The last gem at or before a tick, in its bar or the one before.
  std::optional<TrackGem> PrevGemTick(Sch::Tick tick) const;
  /// The first gem at or after a tick, in its bar or the next three.
  std::optional<TrackGem> NextGem(Sch::Tick tick) const;

  /// These are null when there is none.
  const Harmony* HarmonyAt(Sch::Tick tick) const;
  Riff* RiffAt(Sch::Tick tick, int slot) const;
  Riff* RiffInBar(int bar, Sch::Tick offset, int slot) const { return RiffIn(BarAt(bar), offset, slot); }
  Riff* RiffInRecord(int songBar, Sch::Tick offset, int slot) const { return RiffIn(SongBar(songBar), offset, slot); }

  Sch::Tick Quantization(int bar) const { return BarAt(bar).quantization; }
  int Points(int bar) const { return BarAt(bar).points.value_or(mMaxBarScore.GetPadded()); }
  int CatchPoints(int bar) const { return BarAt(bar).catchPoints; }

  /// Ticks in these lists are offsets in the bar.
  const MuseEvents& MidiAt(int bar) const { return BarAt(bar).midi; }
  const MuseEvents& BarMidi(int songBar) const { return SongBar(songBar).midi; }
  const std::vector<TrackGem>& GemsAt(int bar) const { return BarAt(bar).gems; }
  const std::vector<TrackGem>& BarGems(int songBar) const { return SongBar(songBar).gems; }

  int SectionIndex(int bar) const { return mPlayMap.IndexOf(mPlayMap.Normalize(bar)); }
  bool IsSectionStart(int bar) const { return mPlayMap.IsSectionStart(bar); }
  int SectionStart(int bar) const { return mPlayMap.SectionStart(bar); }
  int SectionEnd(int bar) const { return mPlayMap.SectionBoundaryAtOrAfter(bar); }
  int NextSectionStart(int bar) const { return mPlayMap.NextSectionStart(bar); }

  /// These two need an owner.
  bool IsEnabled(int bar) const { return mOwner->IsTrackEnabled(mNumber, bar); }
  /// The enable manager weighs the change at the song's first bar.
  void UpdateEnables(Player* previousOwner) const { mOwner->EnableMgrUpdate(mNumber, 0, previousOwner); }

  void Print(std::ostream& out) const;

 private:
  struct BarRecord {
    Sch::Tick quantization = Sch::kTicksPerBeat / 4;
    std::optional<int> points = 0;  ///< None: more than the level's best bar is worth.
    int catchPoints = 0;
    std::vector<TickObj<const Harmony*>> harmonies;
    std::vector<TickObj<const RiffSet*>> riffSets;
    MuseEvents midi;
    std::vector<TrackGem> gems;
  };

  /// Null outside the song.
  BarRecord* Locate(Sch::Tick songTick);
  /// An empty record outside the song, and before the play.
  const BarRecord& SongBar(int songBar) const;
  const BarRecord& BarAt(int bar) const { return SongBar(bar < 0 ? bar : mPlayMap.Normalize(bar)); }
  static Riff* RiffIn(const BarRecord& bar, Sch::Tick offset, int slot);

  template <class T>
  void SetFromThereOn(std::vector<TickObj<T>> BarRecord::*list, Sch::Tick tick, T value);
  void AddEvent(Sch::Tick tick, const MuseMsg& message);

  int mNumber;
  PlayMap& mPlayMap;
  MaxBarScore& mMaxBarScore;
  TrackOwner* mOwner = nullptr;
  uint8_t mChannel = 0;
  TrackMode mMode = TrackMode::Pitch;
  InstrumentCode mInstrumentCode = InstrumentCode::Drums;
  ZuStr mInstrumentName;

  std::vector<BarRecord> mBars;
  std::deque<RiffSet> mRiffSets;
  std::deque<Harmony> mHarmonies;
  TickObj<RiffSet*> mOpenRiffSet{-1, nullptr};
};

/*
 * Files a track's music by bar, with each entry's tick counted from the start of its bar, so that
 * a lookup searches one bar or a few. Additions go by song tick, and those outside the song are
 * dropped. Bars hold only pointers to riff sets and chords, which live in containers of the track,
 * so those must keep their elements in place as they grow. Scoring comes after the gems are in,
 * because it works from them.
 */
#include "vorn/music/level/TrackData.h"

#include <ostream>

#include "vorn/core/ExprId.h"
#include "vorn/script/ScriptEval.h"

namespace {

using Sch::kTicksPerBar;

Sch::Tick OffsetOf(Sch::Tick tick) { return tick % kTicksPerBar; }

/// Says what a bar is worth: gems weigh more the finer the division they lie on.
class BarScorer {
 public:
  BarScorer() {
    ScriptEvalIntList(mWeights, ExprId::PointsPerPeriod);
    // Missing weights count as 0 and surplus ones are dropped, so each period has exactly one.
    mWeights.resize(std::size(kPeriods));
    ScriptEvalIntList(mThresholds, ExprId::ScoreBoundaries);
  }

  int Score(const std::vector<TrackGem>& gems) const {
    int64_t sum = 0;
    for (const TrackGem& gem : gems) {
      // A gem takes the weight of the first period that divides its offset: 480 takes the third,
      // 720 the fourth. The final period of 1 divides everything, so the search always finds one.
      sum += mWeights[std::ranges::find_if(kPeriods, [&](int period) { return gem.tick % period == 0; }) - kPeriods];
    }
    // The score is the number of thresholds reached: a sum of 20 against 10, 20 and 30 scores 2.
    return std::ranges::count_if(mThresholds, [&](int threshold) { return threshold <= sum; });
  }

 private:
  static constexpr int kPeriods[] = {1920, 960, 480, 240, 120, 1};

  std::vector<int> mWeights, mThresholds;
};

/// The tables are read on first use and kept for the rest of the run.
const BarScorer& Scorer() {
  static const BarScorer scorer;
  return scorer;
}

const char* NameOf(TrackMode mode) {
  switch (mode) {
    case TrackMode::Axe:
      return "axe";
    case TrackMode::Pitch:
      return "riff";
    case TrackMode::Catch:
      return "catch";
    default:
      return "none";
  }
}

void PrintValue(std::ostream& out, int lane) { out << lane; }
void PrintValue(std::ostream& out, const RiffSet* set) { set->Print(out); }
void PrintValue(std::ostream& out, const std::unique_ptr<MuseMsg>& message) { message->Print(out); }

void PrintValue(std::ostream& out, const Harmony* harmony) {
  for (const char* separator = ""; const int note : *harmony) out << std::exchange(separator, " ") << note;
}

template <class T>
void PrintList(std::ostream& out, const char* label, const std::vector<TickObj<T>>& list) {
  out << label << '(';
  for (const TickObj<T>& entry : list) {
    PrintValue(out << '[' << entry.tick << ": ", entry.value);
    out << ']';
  }
  out << ")\n";
}

}  // namespace

// The bars are counted once, here, so the play map needs its full length before a track is made.
TrackData::TrackData(int number, PlayMap& playMap, MaxBarScore& maxBarScore)
    : mNumber(number), mPlayMap(playMap), mMaxBarScore(maxBarScore), mBars(playMap.GetLength()) {}

void TrackData::SetInstrument(InstrumentCode code, const ZuStr& name) {
  mInstrumentCode = code;
  mInstrumentName = name;
}

TrackData::BarRecord* TrackData::Locate(Sch::Tick songTick) {
  // The sign is tested first because division rounds towards zero, which would put tick -1 in bar
  // 0.
  return songTick >= 0 && songTick / kTicksPerBar < std::ssize(mBars) ? &mBars[songTick / kTicksPerBar] : nullptr;
}

const TrackData::BarRecord& TrackData::SongBar(int songBar) const {
  static const BarRecord kEmpty;
  return songBar >= 0 && songBar < std::ssize(mBars) ? mBars[songBar] : kEmpty;
}

// Enters the value at the tick and again at the start of each later bar, so a lookup needs to
// search only its own bar.
template <class T>
void TrackData::SetFromThereOn(std::vector<TickObj<T>> BarRecord::*list, Sch::Tick tick, T value) {
  Sch::Tick offset = OffsetOf(tick);
  for (size_t bar = tick / kTicksPerBar; bar < mBars.size(); ++bar) {
    SetAtTick(mBars[bar].*list, std::exchange(offset, 0), value);
  }
}

void TrackData::AddRiff(Sch::Tick tick, RefPtr<Riff> riff) {
  if (!Locate(tick)) return;
  // Riffs of one tick share a set and have to be added in a row, because only the latest set is
  // remembered.
  if (tick != mOpenRiffSet.tick) {
    mOpenRiffSet = {tick, &mRiffSets.emplace_back()};
    SetFromThereOn<const RiffSet*>(&BarRecord::riffSets, tick, mOpenRiffSet.value);
  }
  mOpenRiffSet.value->riffs.at(riff->GetId()) = riff;
}

void TrackData::AddHarmony(Sch::Tick tick, Harmony harmony) {
  if (!Locate(tick)) return;
  // The pitch pickers snap notes to a chord by searching it in ascending order.
  std::ranges::sort(harmony);
  SetFromThereOn<const Harmony*>(&BarRecord::harmonies, tick, &mHarmonies.emplace_back(std::move(harmony)));
}

// A riff given with a gem gets a set of its own, entered only in the gem's bar; unlike a set from
// `AddRiff`, it is not carried into later bars.
void TrackData::AddGem(Sch::Tick tick, int lane, RefPtr<Riff> riff) {
  BarRecord* bar = Locate(tick);
  if (!bar) return;
  InsertAfterEqual(bar->gems, OffsetOf(tick), lane);
  if (!riff) return;
  RiffSet& set = mRiffSets.emplace_back();
  set.riffs.at(riff->GetId()) = riff;
  InsertAfterEqual<const RiffSet*>(bar->riffSets, OffsetOf(tick), &set);
}

void TrackData::AddMidi(Sch::Tick tick, uint8_t status, uint8_t data1, uint8_t data2) {
  AddEvent(tick, StdMidiMsg(status, data1, data2));
}

void TrackData::AddNote(Sch::Tick tick, uint8_t note, uint8_t velocity, Sch::Tick duration, uint8_t channel) {
  AddEvent(tick, NoteMsg(note, velocity, duration, channel));
}

void TrackData::AddEvent(Sch::Tick tick, const MuseMsg& message) {
  if (BarRecord* bar = Locate(tick)) InsertAfterEqual(bar->midi, OffsetOf(tick), message.CloneFor(OffsetOf(tick)));
}

void TrackData::SetQuantization(Sch::Tick tick, Sch::Tick grid) {
  if (BarRecord* bar = Locate(tick)) bar->quantization = grid;
}

// Call this once the gems are in. Freestyle bars have a fixed worth in solo play and none of their
// own otherwise, and they leave the highest bar score alone; other bars are scored by their gems.
void TrackData::Finish(bool soloPlay) {
  if (mNumber == kNoNumber) return;
  const int freestylePoints = ScriptEvalInt(ExprId::FreestylePoints);
  const int catchPoints = ScriptEvalInt(ExprId::CatchPoints);
  const bool freestyle = mMode == TrackMode::Axe || mMode == TrackMode::Pitch || mMode == TrackMode::Scratch;
  const BarScorer& scorer = Scorer();
  for (BarRecord& bar : mBars) {
    bar.catchPoints = catchPoints;
    if (freestyle) {
      bar.points = soloPlay ? std::optional(freestylePoints) : std::nullopt;
    } else {
      mMaxBarScore.Update(bar.points.emplace(scorer.Score(bar.gems)));
    }
  }
}

void TrackData::ImportPhrases(const std::function<std::optional<std::vector<TrackGem>>(int songBar)>& gemsOf) {
  const int catchPoints = ScriptEvalInt(ExprId::CatchPoints);
  const BarScorer& scorer = Scorer();
  for (int songBar = 0; songBar < std::ssize(mBars); ++songBar) {
    const auto gems = gemsOf(songBar);
    // No value leaves the bar as it is, while an empty list still has it scored.
    if (!gems) continue;
    for (const TrackGem& gem : *gems) AddGem(AddTicks(songBar * kTicksPerBar, gem.tick), gem.value);
    BarRecord& bar = mBars[songBar];
    mMaxBarScore.Update(bar.points.emplace(scorer.Score(bar.gems)));
    bar.catchPoints = catchPoints;
  }
}

int TrackData::GemAt(Sch::Tick tick) const {
  const TrackGem* gem = LastAtOrBefore(GemsAt(tick / kTicksPerBar), OffsetOf(tick));
  return gem && gem->tick == OffsetOf(tick) ? gem->value : kNoGem;
}

std::optional<TrackGem> TrackData::PrevGemTick(Sch::Tick tick) const {
  for (const int bar : {tick / kTicksPerBar, tick / kTicksPerBar - 1}) {
    const Sch::Tick start = bar * kTicksPerBar;
    // For the bar before, `tick - start` is at least a whole bar, so that bar's last gem is found.
    if (const TrackGem* gem = LastAtOrBefore(GemsAt(bar), tick - start)) return TrackGem{start + gem->tick, gem->value};
  }
  return std::nullopt;
}

std::optional<TrackGem> TrackData::NextGem(Sch::Tick tick) const {
  constexpr int kSearchBars = 4;
  // The tick's own bar counts as one of the four. In later bars `tick - start` is negative, so
  // their first gem is found.
  for (int bar = tick / kTicksPerBar; bar < tick / kTicksPerBar + kSearchBars; ++bar) {
    const Sch::Tick start = bar * kTicksPerBar;
    const std::vector<TrackGem>& gems = GemsAt(bar);
    const auto gem = FirstAtOrAfter(gems, tick - start);
    if (gem != gems.end()) return TrackGem{start + gem->tick, gem->value};
  }
  return std::nullopt;
}

const Harmony* TrackData::HarmonyAt(Sch::Tick tick) const {
  const auto* entry = LastAtOrBefore(BarAt(tick / kTicksPerBar).harmonies, OffsetOf(tick));
  return entry ? entry->value : nullptr;
}

Riff* TrackData::RiffAt(Sch::Tick tick, int slot) const { return RiffInBar(tick / kTicksPerBar, OffsetOf(tick), slot); }

Riff* TrackData::RiffIn(const BarRecord& bar, Sch::Tick offset, int slot) {
  // The result is null when no set has started by the offset, the slot is out of range or the slot
  // is empty.
  const auto* entry = LastAtOrBefore(bar.riffSets, offset);
  return entry && slot >= 0 && slot < RiffSet::kSlots ? entry->value->riffs[slot].get() : nullptr;
}

void TrackData::Print(std::ostream& out) const {
  // Printed for a bar that has no points of its own.
  constexpr int kDerivedPoints = -33;
  out << "TrackData[" << mNumber << "]\nChan = " << int{mChannel} << ". Mode = " << NameOf(mMode) << '\n';
  for (int index = 0; const BarRecord& bar : mBars) {
    out << "Bar# " << index++ << "\nquant = " << int{bar.quantization}
        << ". points = " << bar.points.value_or(kDerivedPoints) << ". \n";
    PrintList(out, "harms: ", bar.harmonies);
    PrintList(out, "riffs: ", bar.riffSets);
    PrintList(out, "midi: ", bar.midi);
    PrintList(out, "gems: ", bar.gems);
  }
}

#pragma once

#include <cstdint>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Tick.h"

class Phrase;
class PhraseMgr;
class Quantizer;
class TrackData;
enum class TrackMode;

/// What applies a section's jam effects when its bar starts.
class EffectTarget {
 public:
  virtual void ApplyMask(uint64_t mask) = 0;

 protected:
  ~EffectTarget() = default;
};

/// Sounds a track's phrases, each bar at most once: stored music on axe and vocal tracks, the riffs of the phrase's
/// gems on riff and scratch tracks, and the level's own riffs where a catch track's bar has been captured.
class PhrasePlayer : public MsgSource, public MsgSink {
 public:
  PhrasePlayer(PhraseMgr& phraseMgr, const Quantizer& quantizer, const TrackData& track);

  void SetEffectTarget(EffectTarget* target) { mEffectTarget = target; }

  /// At the start of every bar.
  void PlayBar(int bar);
  /// The bar's gems at or after `from`, sounding `offset` ticks early.
  void PlayFrom(int bar, Sch::Tick from, Sch::Tick offset);
  /// Ends what the track sounds.
  void Silence(Sch::Tick tick);

  void OnMsg(Message&) override {}

 private:
  void PlayPhraseGems(int bar, const Phrase& phrase, Sch::Tick from, Sch::Tick offset);
  void PlayTrackGems(int bar, const Phrase& phrase, Sch::Tick from, Sch::Tick offset);

  PhraseMgr& mPhraseMgr;
  const Quantizer& mQuantizer;
  const TrackData& mTrack;
  TrackMode mTrackMode;
  EffectTarget* mEffectTarget = nullptr;
  int mLastBar = -1;
};

/// Carries out a neutralizer aimed at a catch track: the captured phrases of the next five bars go back to nobody,
/// and their owners lose the points they earned with them.
class PhraseNeutralizer : public MsgSource, public MsgSink {
 public:
  static constexpr int kBars = 5;

  PhraseNeutralizer(const TrackData& track, PhraseMgr& phraseMgr);

  void OnMsg(Message& message) override;

 private:
  int mTrack;
  int mPlayLength;
  PhraseMgr& mPhraseMgr;
};

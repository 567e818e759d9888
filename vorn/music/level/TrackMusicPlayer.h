#pragma once

#include "vorn/music/level/BarSequencer.h"
#include "vorn/music/muse/MidiFilters.h"
#include "vorn/music/muse/Mixer.h"
#include "vorn/music/muse/MuseSynth.h"

/// Plays a track that no player plays: a backing track, an intro track or the control track. Its bars pass through a
/// disabler, a muse synth and a mixer.
class TrackMusicPlayer {
 public:
  /// An intro track is played from its first bar, wherever the play map stands.
  TrackMusicPlayer(const TrackData& track, bool intro, Sch::TickClock* clock, const MixerGame& game);
  ~TrackMusicPlayer() { Stop(); }

  /// Through the mixer.
  void AttachSynth(MsgSink* synth);
  /// Past the mixer.
  void AddMuseSink(MsgSink* sink) { mMuseSynth.AddSink(sink); }
  /// Lets the mixer hear how many tracks are captured.
  void ListenTo(MsgSource& source) { source.AddSink(&mMixer); }

  /// Takes the clock's present tick for the first of the play.
  void Start();
  void Stop();

  /// Of notes; controllers and programs always pass.
  void EnableMidi() { mDisabler.Enable(); }
  void DisableMidi() { mDisabler.Disable(); }

 private:
  const TrackData& mTrack;
  bool mIntro;
  Sch::TickClock* mClock;
  Mixer mMixer;
  MuseSynth mMuseSynth;
  MidiDisabler mDisabler{true};
  RefPtr<BarSequencer> mSequencer;
};

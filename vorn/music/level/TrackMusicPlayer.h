#pragma once

#include <memory>

#include "vorn/music/level/BarSequencer.h"
#include "vorn/music/muse/MidiFilters.h"
#include "vorn/music/muse/Mixer.h"
#include "vorn/music/muse/MuseSynth.h"

/// Plays a track that no player plays: a backing track, an intro track or the control track. Its bars pass through a
/// disabler, a muse synth and a mixer. Give it its track before anything else.
class TrackMusicPlayer {
 public:
  /// `index` is the track's number among the level's tracks of its kind. An intro track is played from its first bar,
  /// wherever the play map stands.
  TrackMusicPlayer(int index, bool intro, Sch::TickClock* clock, const MixerGame& game);
  ~TrackMusicPlayer() { Stop(); }

  /// Also makes the mixer, on the track's channel.
  void SetTrack(const TrackData& track);
  /// Through the mixer.
  void AttachSynth(MsgSink* synth);
  /// Past the mixer.
  void AddMuseSink(MsgSink* sink) { mMuseSynth.AddSink(sink); }
  /// Lets the mixer hear how many tracks are captured.
  void ListenTo(MsgSource& source) { source.AddSink(mMixer.get()); }

  /// Plays the track from tick 0, after the channel state of the song's bars before the play map's start.
  void Start();
  /// Nothing more is played.
  void Stop();

  /// Of notes; controllers and programs always pass.
  void EnableMidi() { mDisabler.Enable(); }
  void DisableMidi() { mDisabler.Disable(); }

  int GetIndex() const { return mIndex; }

 private:
  int mIndex;
  const TrackData* mTrack = nullptr;
  bool mIntro;
  Sch::TickClock* mClock;
  const MixerGame& mGame;
  // Declared so that the disabler goes first and the mixer last.
  std::unique_ptr<Mixer> mMixer;
  MuseSynth mMuseSynth;
  MidiDisabler mDisabler{true};
  RefPtr<BarSequencer> mSequencer;
};

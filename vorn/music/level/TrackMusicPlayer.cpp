#include "vorn/music/level/TrackMusicPlayer.h"

TrackMusicPlayer::TrackMusicPlayer(const TrackData& track, bool intro, Sch::TickClock* clock, const MixerGame& game)
    : mTrack(track),
      mIntro(intro),
      mClock(clock),
      mMixer(Mixer::kNoTrack, track.GetChannel(), game),
      mMuseSynth(clock) {
  mDisabler.AddSink(&mMuseSynth);
}

void TrackMusicPlayer::AttachSynth(MsgSink* synth) {
  mMuseSynth.AddSink(&mMixer);
  mMixer.SetOutput(synth);
}

void TrackMusicPlayer::Start() {
  Stop();
  MidiChase chase;
  for (int bar = 0; bar < mTrack.GetPlayMap().GetStart(); ++bar) chase.ReceiveRange(mTrack.BarMidi(bar));
  chase.Chase(&mMuseSynth);

  mSequencer = MakeRef<BarSequencer>(mClock, &mTrack, &mDisabler, mIntro);
  mSequencer->Start(0);
}

void TrackMusicPlayer::Stop() {
  if (mSequencer) mSequencer->Stop();
  mSequencer.reset();
}

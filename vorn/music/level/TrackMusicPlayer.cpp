/*
 * Wires a track's bars through the disabler, muse synth and mixer, and restores the channel state
 * before playing them.
 */
#include "vorn/music/level/TrackMusicPlayer.h"

TrackMusicPlayer::TrackMusicPlayer(int index, bool intro, Sch::TickClock* clock, const MixerGame& game)
    : mIndex(index), mIntro(intro), mClock(clock), mGame(game), mMuseSynth(clock) {
  mDisabler.AddSink(&mMuseSynth);
}

void TrackMusicPlayer::SetTrack(const TrackData& track) {
  mTrack = &track;
  mMixer = std::make_unique<Mixer>(Mixer::kNoTrack, track.GetChannel(), mGame);
}

void TrackMusicPlayer::AttachSynth(MsgSink* synth) {
  mMuseSynth.AddSink(mMixer.get());
  mMixer->SetOutput(synth);
}

void TrackMusicPlayer::Start() {
  Stop();
  MidiChase chase;
  // Only the last value of each controller, the program and the bend survive from these bars. They
  // must reach the synth before the sequencer's first events.
  for (int bar = 0; bar < mTrack->GetPlayMap().GetStart(); ++bar) chase.ReceiveRange(mTrack->BarMidi(bar));
  chase.Chase(&mMuseSynth);

  mSequencer = MakeRef<BarSequencer>(mClock, mTrack, &mDisabler, mIntro);
  mSequencer->Start(0);
}

void TrackMusicPlayer::Stop() {
  if (mSequencer) mSequencer->Stop();
  mSequencer.reset();
}

#pragma once

#include "vorn/music/muse/MuseSynth.h"
#include "vorn/music/muse/Sequencer.h"

/// Plays one note, and ends it two ticks early so that the same key can follow at once.
class NotePlayer final : public MusePlayer {
 public:
  NotePlayer(const NoteMsg& note, MuseParent* parent, Sch::TickClock* clock)
      : mNote(note), mParent(parent), mClock(clock) {}
  ~NotePlayer() override { Stop(); }

  void Play(MsgSink* output) override;
  void Stop() override;
  bool IsExclusive() const override { return false; }

 private:
  void SendNoteOff(Sch::Tick tick);

  NoteMsg mNote;
  MuseParent* mParent;
  Sch::TickClock* mClock;
  MsgSink* mOutput = nullptr;  ///< Set while the note sounds.
  Sch::CmdID mId;
};

/// Plays a phrase through a synth of its own. It has started when its first note sounds, and has finished when a note
/// ends with nothing left to play.
class MultiMusePlayer final : public MuseSynth, public MusePlayer {
 public:
  MultiMusePlayer(RefPtr<MultiMuse> phrase, MuseParent* parent, Sch::TickClock* clock)
      : MuseSynth(clock), mPhrase(std::move(phrase)), mParent(parent), mSequencer(mPhrase->Events()) {}

  void Play(MsgSink* output) override;
  void Stop() override;
  bool IsExclusive() const override { return true; }

  void PlayerStarted(MusePlayer* player) override;
  void PlayerFinished(MusePlayer* player) override;

 private:
  RefPtr<MultiMuse> mPhrase;
  MuseParent* mParent;
  Sequencer mSequencer;
  bool mStarted = false;
  bool mRunning = false;  ///< From `Play` until it ends or is stopped.
};

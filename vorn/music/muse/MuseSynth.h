#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Clock.h"

class SynthSustainer;

/// Sends whatever it receives to all its sinks.
class MsgSplitter : public MsgSink, public MsgSource {
 public:
  void OnMsg(Message& message) override { Send(message); }
};

/// Plays a note or a phrase over time. Destroying it stops it.
class MusePlayer {
 public:
  MusePlayer() : mId(++sLastId) {}
  virtual ~MusePlayer() = default;
  MusePlayer(const MusePlayer&) = delete;
  MusePlayer& operator=(const MusePlayer&) = delete;

  /// Counts the players made in this run, from 1.
  int Id() const { return mId; }

  virtual void Play(MsgSink* output) = 0;
  virtual void Stop() = 0;
  /// Whether its first sound cuts off the parent's other players.
  virtual bool IsExclusive() const = 0;

 private:
  inline static int sLastId = 0;
  int mId;
};

class MuseParent {
 public:
  virtual void PlayerStarted(MusePlayer* player) = 0;
  /// May destroy the player, which must not touch itself afterwards.
  virtual void PlayerFinished(MusePlayer* player) = 0;

 protected:
  ~MuseParent() = default;
};

/// Turns music messages into plain MIDI for its sinks: a `NoteMsg` becomes a note-on and a later note-off, and a
/// `MultiMuseMsg` plays its phrase in place of all that sounds. An `AllNotesOffMsg` ends everything.
/// So does destroying the synth, so its sinks must outlive it.
class MuseSynth : public MuseParent, public MsgSink {
 public:
  explicit MuseSynth(Sch::TickClock* clock);
  ~MuseSynth() override;

  void AddSink(MsgSink* sink) { mSplitter.AddSink(sink); }
  /// From now on a `SustainNoteMsg` holds its note.
  void EnableSustain();

  void OnMsg(Message& message) override;
  void PlayerStarted(MusePlayer* player) override;
  void PlayerFinished(MusePlayer* player) override;

 protected:
  Sch::TickClock* GetClock() const { return mClock; }
  bool HasPlayers() const { return !mPlayers.empty(); }
  void StopPlayers();

 private:
  void Launch(std::unique_ptr<MusePlayer> player);
  MsgSink* Output();

  Sch::TickClock* mClock;
  MsgSplitter mSplitter;
  std::unique_ptr<SynthSustainer> mSustainer;
  std::vector<std::unique_ptr<MusePlayer>> mPlayers;
};

#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

#include "host/base/ByteReader.h"
#include "vorn/core/stream/Chunk.h"
#include "vorn/core/time/Tick.h"
#include "vorn/music/level/MidiEvents.h"

namespace Mid {

/// Hears what a `Reader` finds. Ticks are 480 to the beat, whatever the file's division.
class Receiver {
 public:
  virtual ~Receiver() = default;

  virtual void OnTrackBegin(uint8_t /*track*/) {}
  virtual void OnNoteOn(Sch::Tick, uint8_t /*note*/, uint8_t /*velocity*/, uint8_t /*channel*/) {}
  /// Also for a note-on of velocity 0.
  virtual void OnNoteOff(Sch::Tick, uint8_t /*note*/, uint8_t /*channel*/) {}
  virtual void OnControlChange(Sch::Tick, uint8_t /*controller*/, uint8_t /*value*/, uint8_t /*channel*/) {}
  virtual void OnProgramChange(Sch::Tick, uint8_t /*program*/, uint8_t /*channel*/) {}
  virtual void OnPitchBend(Sch::Tick, uint8_t /*lsb*/, uint8_t /*msb*/, uint8_t /*channel*/) {}
  virtual void OnTempo(Sch::Tick, int /*microsecondsPerBeat*/) {}
  virtual void OnText(Sch::Tick, std::string_view /*text*/, uint8_t /*metaType*/) {}
  virtual void OnTrackEnd() {}
  virtual void OnFileEnd() {}
  /// The file is not sound. What can still be read follows.
  virtual void OnDamage(const char* /*description*/) {}
};

struct Event {
  uint8_t status, data1, data2;
};

/// Turns the chunks of a Standard MIDI File, from a stream that swaps bytes, into calls on a receiver.
class Reader {
 public:
  using EventOrder = bool (*)(const Event& a, const Event& b);

  /// With an order, the channel events of one tick are held back and sorted; meta events never are.
  Reader(ZuChunkReader& chunks, Receiver& receiver, EventOrder order = nullptr)
      : mChunks(chunks), mReceiver(receiver), mOrder(order) {}

  void Read();

 private:
  bool ReadChunk();
  void ReadHeader(host::ByteReader in);
  void ReadTrack(host::ByteReader in);
  /// False at the end of the track.
  bool ReadEvent(host::ByteReader& in);
  bool ReadSystem(host::ByteReader& in, uint8_t status, Sch::Tick tick);
  void AddEvent(Sch::Tick tick, const Event& event);
  void FlushPending();
  void Dispatch(Sch::Tick tick, const Event& event);

  ZuChunkReader& mChunks;
  Receiver& mReceiver;
  EventOrder mOrder;

  int mDivision = 0;  ///< 0 until a header has been accepted.
  int mTrackNumber = 0;
  int64_t mElapsed = 0;
  uint8_t mRunningStatus = 0;
  std::vector<Event> mPending;
  Sch::Tick mPendingTick = 0;
};

/// A position as measure and beat, which count from 1, and tick.
class MBT {
 public:
  MBT(Sch::Tick tick, int beatsPerMeasure, int ticksPerBeat)
      : mMeasure(tick / (beatsPerMeasure * ticksPerBeat) + 1),
        mBeat(tick % (beatsPerMeasure * ticksPerBeat) / ticksPerBeat + 1),
        mTick(tick % ticksPerBeat) {}

  int GetMeasure() const { return mMeasure; }
  int GetBeat() const { return mBeat; }
  int GetTick() const { return mTick; }
  void Print(std::ostream& out) const;

 private:
  int mMeasure, mBeat, mTick;
};

}  // namespace Mid

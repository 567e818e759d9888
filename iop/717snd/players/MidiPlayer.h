#pragma once

#include "host/base/ByteReader.h"
#include "iop/717snd/players/Sound.h"

namespace snd717 {

class MultiMidi;

/// Plays a track of MIDI events on a bank's tone groups, which the programs select. Damaged data ends it.
class MidiPlayer : public Sound {
 public:
  static constexpr int kChannels = 16;

  /// A loop count of 0 plays until stopped. With an `owner` it is one of that sound's segments.
  MidiPlayer(Engine& engine, const Origin& origin, const PlayRequest& request, const MidiBlock& block, int loopCount,
             MultiMidi* owner = nullptr);

  bool Uses(const void* data) const override { return data == &mBlock || data == mBank || Sound::Uses(data); }
  void Serve() override;

  void NoteOn(int channel, int key, int velocity);
  void NoteOff(int channel, int key);
  /// `value` is 0 to 0x3FFF.
  void PitchBend(int channel, int value);
  void ReleaseSustain(int channel);
  void ResetChannels() { mChannels = {}; }
  void SetMuted(int channel, bool muted) { mChannels.at(channel).muted = muted; }

 private:
  struct Channel {
    int program = 0, volume = kMaxVolume, pan = 0, bend = 0;
    bool sustain = false, muted = false;
  };

  void Shape(VoiceRecord& voice) const override;

  // False ends the sound.
  bool Advance();
  bool SetTempo(uint32_t tempo);
  bool RunEvent();
  bool RunController(int channel, int controller, int value);
  bool RunSystemExclusive();
  bool RunMetaEvent();

  uint32_t ReadNumber();
  int64_t TicksFor(int64_t midiTicks) const;

  const MidiBlock& mBlock;
  const Bank* mBank;
  MultiMidi* mOwner;
  host::ByteReader mEvents;
  int mLoopCount;
  std::array<Channel, kChannels> mChannels;
  uint8_t mStatus = 0;
  bool mBegun = false;

  int64_t mTempo = 0;
  int64_t mWait = 0;                      ///< ticks
  int64_t mCarry = 0, mUnitsPerTick = 0;  ///< hundredths of a MIDI tick
};

}  // namespace snd717

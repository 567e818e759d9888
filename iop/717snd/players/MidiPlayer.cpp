/*
 * Plays a stream of MIDI events against the engine's clock. After the first call, Serve counts the
 * wait down by one tick and, once it is over, runs events until the next one lies in the future.
 * Notes start and release voices through Sound, controllers change the channel state that Shape
 * reads, and script messages go to the owning multi-MIDI sound. A false result from a handler
 * travels up through Advance to Serve, which stops the sound.
 */
#include "iop/717snd/players/MidiPlayer.h"

#include "iop/717snd/Engine.h"
#include "iop/717snd/players/MultiMidi.h"

namespace snd717 {
namespace {

constexpr int64_t kTickMicroseconds = 4170;
constexpr int kMaxEventsPerTick = 4096;

enum Status : uint8_t {
  kNoteOff = 0x80,
  kNoteOn = 0x90,
  kKeyPressure = 0xA0,
  kController = 0xB0,
  kProgram = 0xC0,
  kKeyRelease = 0xD0,
  kPitchBend = 0xE0,
  kSystemExclusive = 0xF0,
  kEndOfExclusive = 0xF7,
  kMeta = 0xFF,
};
enum Controller { kBankSelect = 0, kVolume = 7, kPan = 10, kSustain = 64 };
constexpr uint8_t kScriptMark = 0x75, kEndOfTrack = 0x2F, kTempo = 0x51;

}  // namespace

MidiPlayer::MidiPlayer(Engine& engine, const Origin& origin, const PlayRequest& request, const MidiBlock& block,
                       int loopCount, MultiMidi* owner)
    : Sound(engine, owner ? Kind::Segment : Kind::Midi, origin, request),
      mBlock(block),
      mBank(block.bank),
      mOwner(owner),
      mEvents(block.events, std::endian::big),
      mLoopCount(loopCount) {}

void MidiPlayer::Serve() {
  if (!Advance()) Stop(Ending::Release);
}

bool MidiPlayer::Advance() {
  if (std::exchange(mBegun, true)) {
    --mWait;
  } else {
    if (!SetTempo(mBlock.tempo)) return false;
    mWait = TicksFor(ReadNumber());
  }
  for (int events = 0; mWait <= 0; ++events) {
    // The cap ends a track that loops without time passing, which would otherwise never leave this
    // loop. Active is asked because an event can stop this very sound.
    if (events == kMaxEventsPerTick || !RunEvent() || !mEvents.Ok() || !Active()) return false;
    mCarry += int64_t{ReadNumber()} * 100;
    // Waits are rounded up to whole ticks, and the carry takes back what that adds. At 400 units a
    // tick, a gap of 5 MIDI ticks makes 500 units and a wait of 2 ticks, leaving -300. A following
    // gap of 2 brings that to -100, less than half a tick, so its event runs at once.
    if (mCarry < mUnitsPerTick / 2) continue;
    mWait = TicksFor(mCarry / 100);
    mCarry -= mWait * mUnitsPerTick;
  }
  return true;
}

bool MidiPlayer::SetTempo(uint32_t tempo) {
  const int tens = mBlock.ticksPerQuarter / 10;
  // Both quotients are divisors later on, so a resolution below 10 or a tempo below a tenth of it
  // is refused.
  if (tens == 0 || tempo / tens == 0) return false;
  mTempo = tempo;
  // With 480 MIDI ticks to a quarter and a tempo of 500000, this is 4170000 / (500000 / 48) = 400,
  // or 4 MIDI ticks for each engine tick.
  mUnitsPerTick = kTickMicroseconds * 1000 / (tempo / tens);
  return true;
}

int64_t MidiPlayer::TicksFor(int64_t midiTicks) const {
  return (mTempo * midiTicks / mBlock.ticksPerQuarter + kTickMicroseconds - 1) / kTickMicroseconds;
}

// Seven bits a byte, highest first, with the top bit set on all but the last: 0x81 0x48 is 200. A
// fourth byte that still has it fails the reader.
uint32_t MidiPlayer::ReadNumber() {
  uint32_t number = 0;
  for (int bytes = 0; bytes < 4; ++bytes) {
    const uint8_t byte = mEvents.U8();
    number = number << 7 | (byte & 0x7F);
    if (byte < 0x80) return number;
  }
  mEvents.Fail();
  return 0;
}

bool MidiPlayer::RunEvent() {
  // The copy of the reader peeks. A byte below 0x80 is left in place as data for the last status,
  // so repeated events may omit theirs.
  if (host::ByteReader(mEvents).U8() >= kNoteOff) mStatus = mEvents.U8();
  if (mStatus == kSystemExclusive) return RunSystemExclusive();
  if (mStatus == kMeta) return RunMetaEvent();

  const int kind = mStatus & 0xF0, channel = mStatus & 0x0F;
  const int first = mEvents.U8() & 0x7F;
  const int second = kind == kProgram || kind == kKeyRelease ? 0 : mEvents.U8() & 0x7F;
  switch (kind) {
    case kNoteOn:
      NoteOn(channel, first, second);
      return true;
    case kNoteOff:
    case kKeyRelease:
      NoteOff(channel, first);
      return true;
    case kController:
      return RunController(channel, first, second);
    case kProgram:
      mChannels[channel].program = first;
      return true;
    case kPitchBend:
      PitchBend(channel, second << 7 | first);
      return true;
    default:
      return kind == kKeyPressure;
  }
}

bool MidiPlayer::RunController(int channel, int controller, int value) {
  if (controller == kBankSelect) mBank = mEngine.library.FindByNumber(static_cast<uint8_t>(value));
  if (controller == kVolume) mChannels[channel].volume = value;
  if (controller == kPan) mChannels[channel].pan = MidiPanAngle(value);
  if (controller == kSustain) {
    mChannels[channel].sustain = value >= 64;
    if (value < 64) ReleaseSustain(channel);
  }
  // NoteOn dereferences the bank, so selecting one that is not loaded has to end the sound here.
  return mBank != nullptr;
}

bool MidiPlayer::RunSystemExclusive() {
  const ByteView rest = mBlock.events.subspan(mEvents.Position());
  const ByteView message = mEvents.Take(std::ranges::find(rest, kEndOfExclusive) - rest.begin());
  mEvents.Skip(1);
  if (!mOwner || message.empty() || message[0] != kScriptMark) return true;
  return mOwner->RunScript(message.subspan(1), *this);
}

bool MidiPlayer::RunMetaEvent() {
  const uint8_t type = mEvents.U8();
  if (type == kEndOfTrack) {
    mEvents.Seek(0);
    // The count includes the pass just finished: 1 ends here, 2 plays once more, and 0 is never
    // counted down.
    return mLoopCount == 0 || --mLoopCount > 0;
  }
  host::ByteReader data(mEvents.Take(ReadNumber()), std::endian::big);
  if (type != kTempo) return true;
  const uint32_t high = data.U8();
  return SetTempo(high << 16 | data.U16());
}

void MidiPlayer::NoteOn(int channel, int key, int velocity) {
  if (velocity == 0) return NoteOff(channel, key);
  if (mChannels.at(channel).muted) return;
  // These fields must be set before Shape runs, since it picks the channel by them. NoteOff later
  // finds the voice by its channel and pitch. Muting a channel stops new notes but leaves sounding
  // ones alone.
  StartToneGroup(*mBank, mChannels[channel].program, key, [=](VoiceRecord& voice) {
    voice.channel = channel;
    voice.velocity = velocity;
    voice.pitch = key * kFinesPerNote;
  });
}

void MidiPlayer::NoteOff(int channel, int key) {
  ForEachVoice([&](int voice) {
    VoiceRecord& record = mEngine.voices[voice];
    if (record.channel != channel || record.pitch != key * kFinesPerNote) return;
    // While the pedal is down the voice is just marked, and ReleaseSustain keys it off later.
    record.sustained = mChannels[channel].sustain;
    if (!record.sustained) mEngine.voices.KeyOff(voice);
  });
}

void MidiPlayer::PitchBend(int channel, int value) {
  // Stretches 14 bits to the signed 16-bit range: 0 gives -32768, 0x3FFF gives 32767 and 0x2000
  // gives 1.
  mChannels.at(channel).bend = value * 0xFFFF / 0x3FFF - 0x8000;
  ForEachVoice([&](int voice) {
    if (mEngine.voices[voice].channel != channel) return;
    mEngine.voices[voice].bend = mChannels[channel].bend;
    mEngine.voices.WritePitch(voice);
  });
}

void MidiPlayer::ReleaseSustain(int channel) {
  ForEachVoice([&](int voice) {
    if (mEngine.voices[voice].channel == channel && mEngine.voices[voice].sustained) mEngine.voices.KeyOff(voice);
  });
}

void MidiPlayer::Shape(VoiceRecord& voice) const {
  const Channel& channel = mChannels[voice.channel];
  const int played = channel.volume * voice.velocity / kMaxVolume;
  const int volume = LinearVolume(played, voice.toneGroupVolume, voice.tone.volume, mVolume);
  voice.gains = mEngine.mixer.Pan(volume, channel.pan + mPan + voice.toneGroupPan + voice.tone.pan, voice.gains);
  voice.bend = channel.bend;
  voice.modifier = mModifier;
}

}  // namespace snd717

/*
 * Turns MIDI messages into voice settings. A key becomes a stroke, each matching zone of the
 * channel's bank turns the stroke into one or two notes, and each note takes over a voice. Echoes
 * are strokes that wait in a list until Advance has counted down their time. Volume, pitch and
 * cutoff are worked out anew from the note and its channel at each refresh, so a controller also
 * reaches notes that already sound. The caller must keep calling Advance, or echoes never come due
 * and sweeps stand still.
 */
#include "host/modules/synth/MidiSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "host/base/ByteReader.h"

namespace host {
namespace {

using namespace std::chrono_literals;

/// The volume of a note at its loudest, which leaves room for many at once.
constexpr float kLoudestNote = 0.8f * kFullVolume;

// The bend at either end of the wheel. Data bytes 0 and 64 make 64 << 7 = 8192, the centre, hence
// no bend; 0 and 0 make -2 semitones.
constexpr float kBendSemitones = 2;
constexpr int kBendCentre = 8192;

constexpr auto kEchoDelay = 180ms;
constexpr int kEchoRepeats = 2;
constexpr float kEchoGain = 0.5f;
constexpr float kChorusDetune = 0.14f;
constexpr float kChorusGain = 0.7f;
/// How far echoes and chorus copies lie to the sides.
constexpr int kSpread = 40;

constexpr auto kSweepPeriod = 1000ms;
constexpr float kLowestCutoff = 220;
constexpr float kCutoffOctaves = 4.5f;

// Maps 0 to 127 onto 0 to 1. Larger data bytes, which a stream may carry, count as 127.
float Share(uint8_t value) { return static_cast<float>(std::min(value, midi::kMaxValue)) / midi::kMaxValue; }

}  // namespace

MidiSynth::MidiSynth(SoundProcessor& processor, VoiceMask voices) : mProcessor(processor) {
  // One note for each granted voice, and the list never grows, so the mask sets how many notes can
  // sound at once. It needs at least one voice before a note starts, as LeastMissedNote must find
  // something.
  for (int voice = 0; voice < kVoices; ++voice) {
    if (voices & VoiceBit(voice)) mNotes.push_back({voice});
  }
}

void MidiSynth::AttachBank(int port, SoundBank bank, uint32_t bodyAddress) {
  // Replaces a bank already on the port. Sounding notes carry their own copy of their zone, so
  // they do not depend on the old entry.
  mBanks.insert_or_assign(port, Bank{std::move(bank), bodyAddress});
}

void MidiSynth::DetachBank(int port) {
  mBanks.erase(port);
  for (const Note& note : mNotes) {
    // Goes by the port the note started on, since its channel may have moved to another port.
    // Stop, not KeyOff, because a fading release would still read the bank's memory.
    if (note.port == port) VoiceOf(note).Stop();
  }
}

void MidiSynth::Send(uint8_t status, uint8_t data1, uint8_t data2) {
  const uint8_t channel = midi::ChannelOf(status);
  switch (midi::KindOf(status)) {
    case midi::kNoteOn:
      return PlayKey(channel, data1, data2);
    case midi::kNoteOff:
      return PlayKey(channel, data1, 0);
    case midi::kControlChange:
      return Control(channel, data1, data2);
    case midi::kProgramChange:
      mChannels[channel].program = data1;
      return;
    case midi::kPitchBend:
      // The second data byte holds the upper seven bits. 127 and 127 give 16383, so 2 * 8191 /
      // 8192, just short of two semitones.
      mChannels[channel].bend = kBendSemitones * ((data2 << 7 | data1) - kBendCentre) / kBendCentre;
      return RefreshChannel(channel);
  }
}

void MidiSynth::SendStream(ByteView messages) {
  for (ByteReader in(messages); !in.AtEnd();) {
    const uint8_t status = in.U8();
    const uint8_t data1 = in.U8();
    const uint8_t data2 = midi::HasSecondDataByte(status) ? in.U8() : 0;
    // A message cut off at the end of the stream is dropped rather than played with made-up bytes.
    if (in.Ok()) Send(status, data1, data2);
  }
}

void MidiSynth::Advance(std::chrono::nanoseconds elapsed) {
  for (Echo& echo : mEchoes) {
    // A paused channel's echoes stop counting, so they keep their distance from the held notes.
    if (!IsPaused(echo.stroke.channel)) echo.wait -= elapsed;
    if (echo.wait <= 0ns) Play(echo.stroke);
  }
  // Removed only after the loop, since erasing inside it would upset the iteration. Whatever
  // remains has time left, so an echo plays once.
  std::erase_if(mEchoes, [](const Echo& echo) { return echo.wait <= 0ns; });

  mSweepTime = (mSweepTime + elapsed) % kSweepPeriod;
  for (uint8_t channel = 0; channel < midi::kChannels; ++channel) {
    // Only filtered channels change with time; the others are refreshed when a message alters
    // them.
    if (mChannels[channel].filter) RefreshChannel(channel);
  }
}

void MidiSynth::SetPausedChannels(uint16_t channels) {
  mPausedChannels = channels;
  RefreshAll();
}

void MidiSynth::SetMono(bool mono) {
  mMono = mono;
  RefreshAll();
}

void MidiSynth::Stop() {
  // Without this, waiting echoes would start new notes after the stop.
  mEchoes.clear();
  for (const Note& note : mNotes) VoiceOf(note).Stop();
}

/// Velocity 0 releases the key.
void MidiSynth::PlayKey(uint8_t channel, uint8_t key, uint8_t velocity) {
  Stroke stroke{channel, key, Share(velocity)};
  Play(stroke);
  if (!mChannels[channel].echo) return;
  // A release is echoed too, as a stroke with gain 0, so each echo lasts as long as its note. At
  // gain 1 the copies are 0.5 after 180 ms to the left and 0.25 after 360 ms to the right.
  while (++stroke.copy <= kEchoRepeats) {
    stroke.gain *= kEchoGain;
    stroke.panShift = stroke.copy % 2 ? -kSpread : kSpread;
    mEchoes.push_back({kEchoDelay * stroke.copy, stroke});
  }
}

void MidiSynth::Control(uint8_t channel, uint8_t controller, uint8_t value) {
  Channel& state = mChannels[channel];
  const bool on = value >= midi::kCentre;
  switch (controller) {
    case midi::kBankFine:
      // Acts on later strokes; notes that sound stay with the bank they started from.
      state.port = value;
      return;
    case midi::kAllNotesOff:
      return ReleaseChannel(channel);
    case midi::kChorusSwitch:
      state.chorus = on;
      return;
    case midi::kEchoSwitch:
      // Echoes that have begun, or are about to, would never hear of their note's end.
      if (state.echo && !on) ReleaseChannel(channel);
      state.echo = on;
      return;
    case midi::kVolume:
      state.volume = value;
      break;
    case midi::kExpression:
      state.expression = value;
      break;
    case midi::kPan:
      state.pan = value;
      break;
    case midi::kFilterSwitch:
      state.filter = on;
      // Switching the filter either way forgets the set cutoff, so it sweeps until controller 74
      // sends a new one.
      state.cutoff.reset();
      break;
    case midi::kFilterCutoff:
      state.cutoff = value;
      break;
    case midi::kResetControllers:
      // Port, program, volume and pan survive a reset. Fields not named here take their defaults,
      // such as expression 127 and bend 0.
      state = {.port = state.port, .program = state.program, .volume = state.volume, .pan = state.pan, .cutoff = {}};
      break;
    default:
      return;
  }
  RefreshChannel(channel);
}

void MidiSynth::Play(const Stroke& stroke) {
  // Comes first for starts and ends alike: a repeated key releases its former note, and a stroke
  // with gain 0 needs nothing more.
  ReleaseKey(stroke);
  const Channel& channel = mChannels[stroke.channel];
  const auto bank = mBanks.find(channel.port);
  if (stroke.gain == 0 || bank == mBanks.end()) return;

  for (const BankZone& zone : bank->second.header.zones) {
    if (!zone.Holds(channel.program, stroke.key)) continue;
    for (Note& note : mNotes) {
      const bool sameGroup = note.stroke.channel == stroke.channel && note.zone.chokeGroup == zone.chokeGroup;
      if (zone.chokeGroup != 0 && sameGroup) Release(note);
    }
    // Only the stroke as played is doubled by chorus. Echoes stay single, which saves voices.
    if (!channel.chorus || stroke.copy > 0) {
      StartVoice(stroke, zone, bank->second.bodyAddress);
      continue;
    }
    for (const int side : {-1, 1}) {
      // The pair keeps copy 0, so the key's release finds both. They are detuned by 0.14 semitones
      // down and up, at 0.7 of the gain each.
      StartVoice({stroke.channel, stroke.key, stroke.gain * kChorusGain, side * kChorusDetune, side * kSpread}, zone,
                 bank->second.bodyAddress);
    }
  }
}

void MidiSynth::StartVoice(const Stroke& stroke, const BankZone& zone, uint32_t bodyAddress) {
  Note& note = LeastMissedNote();
  // The whole record is replaced except for the voice, which belongs to this entry for good. The
  // new serial makes it the youngest.
  note = {note.voice, stroke, zone, mChannels[stroke.channel].port, true, ++mNotesStarted};
  Voice& voice = VoiceOf(note);
  voice.SetStartAddress(bodyAddress + zone.offset);
  voice.SetEnvelope(zone.envelope);
  voice.SetReverb(zone.reverb);
  // Volume, pitch and filter must be set before KeyOn, or the note would begin with those of the
  // voice's last note. On a paused channel it starts held.
  Refresh(note);
  voice.KeyOn();
}

void MidiSynth::ReleaseKey(const Stroke& stroke) {
  for (Note& note : mNotes) {
    const Stroke& other = note.stroke;
    // Comparing the copy keeps a key's release from ending its echoes early; their own delayed
    // release does that.
    const bool sameKey = other.channel == stroke.channel && other.key == stroke.key && other.copy == stroke.copy;
    if (sameKey && !note.zone.ignoresNoteOff) Release(note);
  }
}

void MidiSynth::ReleaseChannel(uint8_t channel) {
  std::erase_if(mEchoes, [&](const Echo& echo) { return echo.stroke.channel == channel; });
  for (Note& note : mNotes) {
    if (note.stroke.channel == channel) Release(note);
  }
}

void MidiSynth::Release(Note& note) {
  // Clearing the flag in the same step sends KeyOff once per note, however many releases arrive.
  if (std::exchange(note.held, false)) VoiceOf(note).KeyOff();
}

/// The oldest of the silent voices, else of the released ones, else of all.
MidiSynth::Note& MidiSynth::LeastMissedNote() {
  return *std::ranges::min_element(mNotes, {}, [this](const Note& note) {
    const bool sounding = VoiceOf(note).IsSounding();
    // False sorts before true. A silent voice with serial 9 is chosen before a released one with
    // serial 2, and that one before a held one with serial 1.
    return std::tuple(sounding, sounding && note.held, note.serial);
  });
}

void MidiSynth::Refresh(const Note& note) {
  const bool paused = IsPaused(note.stroke.channel);
  Voice& voice = VoiceOf(note);
  voice.SetVolume(paused ? StereoVolume{} : VolumeOf(note));
  // Pitch 0 keeps the voice at its place in the sample, so the note goes on from there when the
  // pause ends.
  voice.SetPitch(paused ? 0 : PitchOf(note));
  voice.SetLowPass(CutoffOf(mChannels[note.stroke.channel]));
}

void MidiSynth::RefreshChannel(uint8_t channel) {
  for (const Note& note : mNotes) {
    // Silent voices are left out, as StartVoice refreshes a note itself before it sounds.
    if (note.stroke.channel == channel && VoiceOf(note).IsSounding()) Refresh(note);
  }
}

void MidiSynth::RefreshAll() {
  for (uint8_t channel = 0; channel < midi::kChannels; ++channel) RefreshChannel(channel);
}

StereoVolume MidiSynth::VolumeOf(const Note& note) const {
  const Channel& channel = mChannels[note.stroke.channel];
  const float level =
      kLoudestNote * note.stroke.gain * Share(note.zone.volume) * Share(channel.volume) * Share(channel.expression);
  // Both pans are centred on 64, hence the two centres taken off. Two centred pans with a shift of
  // -40 give -40, and -40 / 63 is about -0.63.
  const int offCentre = note.zone.pan + channel.pan + note.stroke.panShift - 2 * midi::kCentre;
  const float side = mMono ? 0 : std::clamp(offCentre / (midi::kCentre - 1.0f), -1.0f, 1.0f);
  // A quarter circle from left to right keeps the loudness even: the centre gives cosine and sine
  // of 45 degrees, about 0.71 each, and full left gives 1 and 0. Mono puts every note at the
  // centre.
  const float angle = (side + 1) * std::numbers::pi_v<float> / 4;
  return {static_cast<int>(std::lround(level * std::cos(angle))),
          static_cast<int>(std::lround(level * std::sin(angle)))};
}

int MidiSynth::PitchOf(const Note& note) const {
  const double semitones =
      note.stroke.key - note.zone.rootKey + note.stroke.detune + mChannels[note.stroke.channel].bend;
  // Twelve semitones above the root key double the pitch, and a sample recorded at half of
  // kSampleRate halves it. Very high keys stop at kMaxPitch.
  const double pitch = std::exp2(semitones / 12) * kUnitPitch * note.zone.sampleRate / kSampleRate;
  return static_cast<int>(std::lround(std::min<double>(pitch, kMaxPitch)));
}

float MidiSynth::CutoffOf(const Channel& channel) const {
  if (!channel.filter) return 0;
  const float phase = std::chrono::duration<float>(mSweepTime) / kSweepPeriod;
  // The sweep falls from 1 to 0 in the first half of its period and rises again in the second, so
  // it wraps without a jump.
  const float opening = channel.cutoff ? Share(*channel.cutoff) : std::fabs(2 * phase - 1);
  // Equal steps of the controller are equal musical intervals: opening 0 gives 220, 0.5 about 1047
  // and 1 about 4978.
  return kLowestCutoff * std::exp2(opening * kCutoffOctaves);
}

}  // namespace host

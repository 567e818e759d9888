/*
 * Lays sound banks, MIDI blocks and stereo streams out as bytes. Parts are built in buffers of
 * their own, so that their sizes and offsets are known when the header of the file is written. For
 * a bank, WriteSoundBank starts the head of the body, one of two table writers adds the records
 * and then goes back to fill in counts and offsets, and the samples follow the body.
 */
#include "sampledisc/media/SoundLibraryFiles.h"

#include "host/base/ByteWriter.h"
#include "host/disc/IsoImage.h"
#include "sampledisc/media/AdpcmEncoder.h"

namespace sampledisc {
namespace {

using namespace snd717;
using host::ByteWriter;

constexpr uint32_t kBankHeaderBytes = 32, kBodyHeadBytes = 52, kGrainBytes = 40, kToneBytes = 24;
constexpr uint32_t kMidiHeaderBytes = 16, kTrackHeadBytes = 40;

void WriteTone(ByteWriter& out, const Tone& tone) {
  out.U8(tone.priority).I8(tone.volume).I8(tone.centreNote).I8(tone.centreFine).I16(tone.pan);
  out.U8(tone.lowestNote).U8(tone.highestNote).I8(tone.bendDown).I8(tone.bendUp);
  out.U16(tone.envelope.word1).U16(tone.envelope.word2).U16(tone.reverb).U32(tone.sample).U32(0);
}

void WriteSound(ByteWriter& out, const SoundRecord& sound) {
  out.Write(sound.type).U32(0).U32(sound.reference);
  if (sound.type == SoundType::Midi || sound.type == SoundType::MultiMidi) {
    out.U32(sound.midiId);
  } else {
    // These four single bytes take the room of the 32-bit MIDI id, so both kinds of record have
    // the same length.
    out.U8(static_cast<uint8_t>(sound.type)).U8(sound.toneGroup).U8(sound.note).I8(sound.fine);
  }
  out.I16(sound.volume).U8(sound.loopCount).U8(sound.group).I16(sound.pan).U8(sound.index).Fill(5);
}

void WriteGrain(ByteWriter& out, const Grain& grain) {
  const size_t end = out.Position() + kGrainBytes;
  out.Write(grain.type).I16(grain.delay).U16(0);
  if (grain.type == GrainType::Tone) {
    WriteTone(out, grain.tone);
  } else if (const LfoSettings& lfo = grain.lfo; grain.type == GrainType::Lfo) {
    out.U8(lfo.slot).Write(lfo.target).U8(lfo.otherSlot).Write(lfo.waveform).I16(lfo.duty).I16(lfo.depth);
    // Bit 0 holds the inversion and bit 1 the random phase, so both together give 3.
    out.U16(lfo.inverted | lfo.randomPhase << 1).U16(lfo.startPhase).I32(lfo.rate);
  } else {
    for (int16_t parameter : grain.parameters) out.I16(parameter);
  }
  // Pads every grain to the 40 bytes that the grain offsets and count rely on. The fields must not
  // run past `end`, or the unsigned difference wraps round.
  out.Fill(end - out.Position());
}

void WriteToneTables(ByteWriter& body, const Bank& bank) {
  body.Seek(kBodyHeadBytes);
  for (const SoundRecord& sound : bank.storedSounds) WriteSound(body, sound);
  // Tone offsets count from the start of the body, so the place of the tone table must be known
  // before the groups are written. With two groups of 8 bytes at 100, the tones start at 116; if
  // the first group has three, those of the second start at 116 + 3 * 24 = 188.
  const size_t groupTable = body.Position(), toneTable = groupTable + bank.toneGroups.size() * 8;
  ByteWriter tones;
  for (const ToneGroup& group : bank.toneGroups) {
    body.U8(group.tones.size()).U8(group.volume).I16(group.pan).U32(toneTable + tones.Position());
    for (const Tone& tone : group.tones) WriteTone(tones, tone);
  }
  body.Append(tones.View());
  body.Seek(20).U16(bank.storedSounds.size()).U16(bank.toneGroups.size()).U16(tones.Position() / kToneBytes);
  // These four words end at byte 44, where WriteSoundBank has already put the size of the samples.
  body.Seek(28).U32(kBodyHeadBytes).U32(groupTable).U32(toneTable).U32(bank.spuAddress);
}

void WriteBlockTables(ByteWriter& body, const Bank& bank) {
  body.Seek(kBodyHeadBytes);
  ByteWriter grains;
  for (const BlockRecord& block : bank.blocks) {
    // Unlike a tone's offset, a grain offset counts from the start of the grain area: after a
    // first block of three grains, the second gets 120.
    body.U8(block.volume)
        .U8(block.group)
        .I16(block.pan)
        .U16(block.grains.size())
        .U16(block.flags)
        .U32(grains.Position());
    for (const Grain& grain : block.grains) WriteGrain(grains, grain);
  }
  const size_t grainArea = body.Position();
  body.Append(grains.View());
  body.Seek(22).U16(bank.blocks.size()).U16(grains.Position() / kGrainBytes);
  body.Seek(28).U32(kBodyHeadBytes).U32(grainArea).U32(bank.spuAddress);
}

Bytes WriteMidiBlock(const MidiBlock& block) {
  ByteWriter out;
  if (!block.isMulti) {
    out.Text("MID ").Seek(8).U32(block.id).Seek(16).U32(block.bankId).Seek(24).U32(kTrackHeadBytes);
    return out.Seek(32)
        .U32(block.tempo)
        .U16(block.ticksPerQuarter)
        .Seek(kTrackHeadBytes)
        .Append(block.events)
        .Release();
  }
  out.Text("MMID").Seek(7).U8(block.segments.size()).U32(block.id).U32(0);
  // Segment offsets count from the start of this block and pass over its 16-byte head and the
  // offset table. With two segments the first lies at 16 + 2 * 4 = 24; if it is 42 bytes long, it
  // is padded to 44 and the second lies at 68.
  const size_t first = out.Position() + block.segments.size() * sizeof(uint32_t);
  ByteWriter tracks;
  for (const MidiBlock& segment : block.segments) {
    out.U32(first + tracks.Position());
    tracks.Append(WriteMidiBlock(segment)).Align(4);
  }
  return out.Append(tracks.View()).Release();
}

}  // namespace

Bytes WriteSoundBank(const Bank& bank, const Bytes& samples) {
  constexpr uint32_t kKind = 1, kVersion = 2, kAllocatesSpuMemory = 4;
  ByteWriter body;
  body.Text(bank.isBlockBank ? "SBlk" : "SBv2").U32(0).U32(bank.allocatesSpuMemory ? kAllocatesSpuMemory : 0);
  body.U32(bank.id).U8(bank.number).Seek(44).U32(samples.size()).U32(0);
  (bank.isBlockBank ? WriteBlockTables : WriteToneTables)(body, bank);

  const size_t bodySize = body.View().size();
  ByteWriter file;
  file.U32(kKind)
      .U32(kVersion)
      .U32(kBankHeaderBytes)
      .U32(bodySize)
      .U32(kBankHeaderBytes + bodySize)
      .U32(samples.size());
  return file.Seek(kBankHeaderBytes).Append(body.View()).Append(samples).Release();
}

Bytes WriteMidiData(const MidiBlock& block) {
  const Bytes bytes = WriteMidiBlock(block);
  return ByteWriter().Seek(8).U32(kMidiHeaderBytes).U32(bytes.size()).Append(bytes).Release();
}

Bytes WriteStereoStream(std::span<const float> left, std::span<const float> right, uint32_t bufferBytes,
                        uint32_t headerOffset) {
  constexpr uint8_t kVolume = 127;
  constexpr int16_t kLeftPan = 270, kRightPan = 90;
  constexpr uint32_t kSkippedHeaderBytes = 48;
  std::array sides{EncodeAdpcm(left), EncodeAdpcm(right)};
  const uint32_t samplesBytes = sides[0].size();
  // The silence goes in after `samplesBytes` was taken, so the size in the header leaves it out.
  for (Bytes& side : sides) side.insert(side.begin(), headerOffset + kSkippedHeaderBytes, 0);
  ByteWriter file;
  file.Seek(headerOffset)
      .Text(" KPV")
      .U32(samplesBytes)
      .U32(host::disc::kSectorSize)
      .U32(bufferBytes)
      .U32(host::kSampleRate)
      .U32(sides.size());
  file.U8(kVolume).U8(0).I16(kLeftPan).U8(kVolume).U8(0).I16(kRightPan).Align(host::disc::kSectorSize);

  // The sides take turns by half a buffer, whatever the header calls its interleave.
  const size_t turn = bufferBytes / 2, size = host::RoundUp(sides[0].size(), turn);
  for (Bytes& side : sides) side.resize(size);
  for (size_t at = 0; at < size; at += turn) {
    for (const Bytes& side : sides) file.Append(host::ByteView(side).subspan(at, turn));
  }
  return file.Release();
}

}  // namespace sampledisc

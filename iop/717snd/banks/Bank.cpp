/*
 * Decodes raw bank bodies and MIDI data into records. Bank::Parse picks one of two table readers
 * by the magic, and both move a single ByteReader about with Seek. Most reads go unchecked on the
 * spot: Ok() is asked at the end, and data that ran short is dropped whole. Sample addresses come
 * out relative, and Bank::Place makes them absolute once the sound memory is known.
 */
#include "iop/717snd/banks/Bank.h"

#include "host/base/ByteReader.h"

namespace snd717 {
namespace {

using host::ByteReader;

constexpr size_t kSoundBytes = 28, kToneGroupBytes = 8, kToneBytes = 24, kBlockBytes = 12, kGrainBytes = 40;
constexpr size_t kGrainParametersAt = 8;
constexpr uint32_t kAllocatesSpuMemory = 4;

/// Calls `read` with the body at each of `count` records.
template <class Read>
auto ReadTable(ByteReader& in, size_t offset, size_t count, size_t stride, Read read) {
  std::vector<decltype(read(in))> table;
  // Each record gets its own Seek, so a nested table may leave the reader anywhere: with offset 64
  // and stride 28, record 2 starts at 120. Stopping at the first failed read keeps a huge count in
  // a short body from filling memory.
  for (size_t i = 0; i < count && in.Ok(); ++i) table.push_back(read(in.Seek(offset + i * stride)));
  return table;
}

Tone ReadTone(ByteReader& in) {
  // Braces evaluate their reads from left to right, so this order is the order in the data.
  return {in.U8(),
          in.I8(),
          in.I8(),
          in.I8(),
          in.I16(),
          in.U8(),
          in.U8(),
          in.I8(),
          in.I8(),
          {in.U16(), in.U16()},
          (in.U16() & 1) != 0,
          in.U32()};
}

SoundRecord ReadSound(ByteReader& in) {
  SoundRecord sound{.type = in.Read<SoundType>()};
  in.Skip(4);
  sound.reference = in.U32();
  sound.midiId = in.U32();
  // In any other sound, the same word holds these.
  sound.toneGroup = static_cast<uint8_t>(sound.midiId >> 8);
  // A word of 0x053C0200 gives group 2, note 60 and fine tuning 5.
  sound.note = static_cast<uint8_t>(sound.midiId >> 16);
  sound.fine = static_cast<int8_t>(sound.midiId >> 24);
  sound.volume = in.I16();
  sound.loopCount = in.U8();
  sound.group = in.U8();
  sound.pan = in.I16();
  sound.index = in.U8();
  return sound;
}

LfoSettings ReadLfo(ByteReader& in) {
  LfoSettings lfo{.slot = in.U8()};
  lfo.target = in.Read<LfoSettings::Target>();
  lfo.otherSlot = in.U8();
  lfo.waveform = in.Read<LfoSettings::Waveform>();
  lfo.duty = in.I16();
  lfo.depth = in.I16();
  const uint16_t flags = in.U16();
  lfo.inverted = flags & 1;
  lfo.randomPhase = flags & 2;
  lfo.startPhase = in.U16();
  lfo.rate = in.I32();
  return lfo;
}

Grain ReadGrain(ByteReader& in) {
  const size_t start = in.Position();
  Grain grain{in.Read<GrainType>(), in.I16()};
  in.Seek(start + kGrainParametersAt);
  if (grain.type == GrainType::Tone) {
    grain.tone = ReadTone(in);
  } else if (grain.type == GrainType::Lfo) {
    grain.lfo = ReadLfo(in);
  } else {
    grain.parameters = {in.I16(), in.I16(), in.I16()};
  }
  return grain;
}

void ReadToneBank(ByteReader& in, Bank& bank) {
  const uint16_t soundCount = in.Seek(20).U16(), groupCount = in.U16();
  const uint32_t soundTable = in.Seek(28).U32(), groupTable = in.U32();
  bank.spuAddress = in.Seek(40).U32();
  // The stored copy stays as read, since Library::Link starts from it each time.
  bank.sounds = bank.storedSounds = ReadTable(in, soundTable, soundCount, kSoundBytes, ReadSound);
  bank.toneGroups = ReadTable(in, groupTable, groupCount, kToneGroupBytes, [&](ByteReader&) {
    const uint8_t count = in.U8();
    ToneGroup group{in.U8(), in.I16()};
    group.tones = ReadTable(in, in.U32(), count, kToneBytes, [&](ByteReader&) { return ReadTone(in); });
    return group;
  });
}

void ReadBlockBank(ByteReader& in, Bank& bank) {
  const uint16_t soundCount = in.Seek(22).U16();
  const size_t soundTable = in.Seek(28).U32(), grainArea = in.U32();
  bank.spuAddress = in.U32();
  bank.blocks = ReadTable(in, soundTable, soundCount, kBlockBytes, [&](ByteReader&) {
    BlockRecord block{in.U8(), in.U8(), in.I16()};
    const uint8_t count = in.U8();
    in.Skip(1);
    block.flags = in.U16();
    // Grain offsets count from the grain area, a tone group's from the start of the body: area 256
    // and offset 80 give 336.
    block.grains = ReadTable(in, grainArea + in.U32(), count, kGrainBytes, [&](ByteReader&) { return ReadGrain(in); });
    return block;
  });
}

std::optional<MidiBlock> ParseTrack(ByteView bytes) {
  ByteReader in(bytes);
  if (in.FixedText(4) != "MID ") return std::nullopt;
  MidiBlock block{
      .id = in.Seek(8).U32(), .bankId = in.Seek(16).U32(), .tempo = in.Seek(32).U32(), .ticksPerQuarter = in.U16()};
  in.Seek(in.Seek(24).U32());
  // The events are a view into the caller's bytes, which must outlive the block.
  block.events = in.Take(in.Remaining());
  if (!in.Ok()) return std::nullopt;
  return block;
}

}  // namespace

std::optional<Bank> Bank::Parse(ByteView body) {
  ByteReader in(body);
  const std::string_view magic = in.FixedText(4);
  if (magic != "SBlk" && magic != "SBv2") return std::nullopt;
  Bank bank{.isBlockBank = magic == "SBlk"};
  bank.allocatesSpuMemory = in.Seek(8).U32() & kAllocatesSpuMemory;
  bank.id = in.U32();
  bank.number = in.U8();
  bank.spuSize = in.Seek(44).U32();
  (bank.isBlockBank ? ReadBlockBank : ReadToneBank)(in, bank);
  if (!in.Ok()) return std::nullopt;
  return bank;
}

// Adds to what is there, so it may run only once for a bank: sample 0x100 at address 0x5000
// becomes 0x5100, and a second call would shift it again.
void Bank::Place(uint32_t address) {
  spuAddress = address;
  for (ToneGroup& group : toneGroups) {
    for (Tone& tone : group.tones) tone.sample += address;
  }
  for (BlockRecord& block : blocks) {
    for (Grain& grain : block.grains) grain.tone.sample += address;
  }
}

std::optional<MidiBlock> MidiBlock::Parse(ByteView bytes) {
  ByteReader in(bytes);
  if (in.FixedText(4) != "MMID") return ParseTrack(bytes);
  // The count is signed, so a byte above 127 reads as negative and gives no segments.
  const int count = in.Seek(7).I8();
  MidiBlock block{.isMulti = true, .id = in.U32()};
  in.Seek(16);
  for (int i = 0; i < count; ++i) {
    // An offset past the end is cut to the end, since subspan may not start beyond it. ParseTrack
    // refuses the MMID magic, so segments never nest.
    auto segment = ParseTrack(bytes.subspan(std::min<size_t>(in.U32(), bytes.size())));
    if (!segment) return std::nullopt;
    block.segments.push_back(std::move(*segment));
  }
  if (!in.Ok()) return std::nullopt;
  return block;
}

}  // namespace snd717

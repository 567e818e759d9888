#pragma once

// Sound banks and MIDI data as the players see them. Parsing checks every count and offset; a sample address
// may name any place in sound memory.

#include <array>
#include <optional>
#include <vector>

#include "host/sound/Envelope.h"
#include "iop/717snd/engine/Resources.h"

namespace snd717 {

struct Bank;
struct MidiBlock;

struct Tone {
  uint8_t priority = 0;
  int8_t volume = 127;
  int8_t centreNote = -60;  ///< negated for a sample at 48 kHz; otherwise it is at 44.1 kHz
  int8_t centreFine = 0;
  int16_t pan = 0;
  uint8_t lowestNote = 0, highestNote = 127;
  int8_t bendDown = 0, bendUp = 0;
  host::Envelope envelope;
  bool reverb = false;
  uint32_t sample = 0;  ///< in the bank's sample data; in sound memory once the bank is loaded
};

struct ToneGroup {
  uint8_t volume = 127;
  int16_t pan = 0;
  std::vector<Tone> tones;
};

enum class SoundType : uint32_t {
  None,
  Tone,
  SingleTone,
  LoopedTone,
  Midi,
  MultiMidi,
  // Another bank's sound, with its own settings (Copy) or with this record's (Alias).
  CopyById,
  AliasById,
  CopyByNumber,
  AliasByNumber,
  // None, Tone and SingleTone on another bank's tone groups.
  ForeignNone,
  ForeignTone,
  ForeignSingleTone,
};

/// A sound of a tone bank.
struct SoundRecord {
  bool IsTone() const { return type >= SoundType::Tone && type <= SoundType::LoopedTone; }

  SoundType type = SoundType::None;
  uint32_t reference = 0;  ///< another bank's id or number
  uint32_t midiId = 0;
  uint8_t toneGroup = 0, note = 60;
  int8_t fine = 0;
  int16_t volume = 127;
  uint8_t loopCount = 0, group = 0;
  int16_t pan = 0;
  uint8_t index = 0;  ///< a MIDI segment, or the sound referred to

  Bank* bank = nullptr;  ///< whose tone groups it plays; none until the banks are linked
  const MidiBlock* midi = nullptr;
};

enum class GrainType : uint32_t {
  Nothing,
  Tone,
  Lfo = 4,
  StartChild,
  StopChild,
  FirstUnused,
  LastUnused = 19,
  LoopStart = 21,
  LoopEnd,
  LoopBreak,
  End,
  RandomPick,
  RandomWait,
  RandomBend,
  SetBend,
  AddBend,
  SetRegister,
  RandomRegister,
  Increment,
  Decrement,
  Test,
  Label,
  GoTo,
  RandomGoTo,
  WaitForVoices,
  SequentialPick,
  AddRegister,
  ReleaseVoices,
  CutVoices,
  ReleasePart,
};

struct LfoSettings {
  enum class Target : uint8_t { None, Volume, Pan, Modifier, Bend, OtherRate, OtherDepth };
  enum class Waveform : uint8_t { None, Sine, Square, Triangle, Sawtooth, Random };

  uint8_t slot = 0, otherSlot = 0;
  Target target = Target::None;
  Waveform waveform = Waveform::None;
  int16_t duty = 0, depth = 0;
  bool inverted = false, randomPhase = false;
  uint16_t startPhase = 0;
  int32_t rate = 0;
};

/// One step of a block sound.
struct Grain {
  GrainType type = GrainType::Nothing;
  int16_t delay = 0;                    ///< ticks before it runs
  std::array<int16_t, 3> parameters{};  ///< a pick keeps its last choice in the third
  Tone tone;
  LfoSettings lfo;
};

struct BlockRecord {
  static constexpr uint16_t kLooped = 1, kSingle = 2, kDistancePan = 4;

  uint8_t volume = 127, group = 0;
  int16_t pan = 0;
  uint16_t flags = 0;
  std::vector<Grain> grains;
};

struct Bank {
  /// Nothing when the body is damaged.
  static std::optional<Bank> Parse(ByteView body);
  /// Makes the tones' sample addresses absolute.
  void Place(uint32_t address);

  bool isBlockBank = false;
  uint32_t id = 0;
  uint8_t number = 0;
  bool allocatesSpuMemory = true;
  uint32_t spuAddress = 0, spuSize = 0;

  std::vector<SoundRecord> storedSounds, sounds;  ///< as in the file, and as linked
  std::vector<ToneGroup> toneGroups;
  std::vector<BlockRecord> blocks;

  IopBlock memory;  ///< holds the body; its address is the bank's handle
  IopAddress ownMidi;
};

/// A track of MIDI events, or a multi-MIDI block whose segments are such tracks.
struct MidiBlock {
  /// Nothing when the block is damaged. The events stay in `bytes`.
  static std::optional<MidiBlock> Parse(ByteView bytes);

  bool isMulti = false;
  uint32_t id = 0, bankId = 0;
  uint32_t tempo = 0;  ///< microseconds a quarter note
  uint16_t ticksPerQuarter = 0;
  ByteView events;
  std::vector<MidiBlock> segments;

  Bank* bank = nullptr;
  IopBlock memory;  ///< as for a bank; a segment has none
};

}  // namespace snd717

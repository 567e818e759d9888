#pragma once

// Writers of the files that the sound library module plays.

#include <span>

#include "iop/717snd/banks/Bank.h"
#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// The file of a bank's stored sounds and tone groups, or of its blocks. Its tones point into `samples`.
Bytes WriteSoundBank(const snd717::Bank& bank, const Bytes& samples);

/// The file of a MIDI track or of a multi-MIDI block.
Bytes WriteMidiData(const snd717::MidiBlock& block);

/// A stereo stream at 48 kHz, for a streamer with buffers of `bufferBytes`. Both sides have the same length. The header
/// lies `headerOffset` bytes (a multiple of 16) into the first sector, and each side begins with silence that its voice
/// passes over: the header's offset and 48 bytes.
Bytes WriteStereoStream(std::span<const float> left, std::span<const float> right, uint32_t bufferBytes,
                        uint32_t headerOffset = 0);

}  // namespace sampledisc

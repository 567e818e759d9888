#pragma once

// The buffers between a cutscene's file and its decoders: the read ring of raw program stream, the video ring that
// the picture decoder pulls through the to-IPU DMA channel, and the audio stream that gathers the PCM packets and
// moves them into a buffer of the I/O processor, which the sound processor plays round and round.

#include <cstdint>
#include <memory>

#include "host/movie/IpuInputRing.h"
#include "host/movie/SoundStream.h"
#include "host/movie/StreamRings.h"

/// Reports a cutscene's problem on the console.
void CutsceneError(const char* text);

/// The ring that file reads land in. Reads of 65536 bytes never cross its end, which is five of them.
using CutsceneReadRing = host::movie::ReadRing;

/// The video elementary stream on its way to the decoder, through the to-IPU DMA channel. Both threads of the player
/// use it, under its lock.
using CutsceneVideoRing = host::movie::IpuInputRing;
inline constexpr uint32_t kCutsceneVideoUnits = 256;
inline constexpr uint32_t kCutsceneStamps = 512;

/// A cutscene's sound, on core 1: the header of the PCM stream is set aside, and the sound processor plays the rest.
using CutsceneAudioStream = host::movie::SoundStream;

/// The stream, or null, with a message, when the I/O processor has no room. Once it is gone, the master volumes are 0.
std::unique_ptr<CutsceneAudioStream> CreateCutsceneAudio();

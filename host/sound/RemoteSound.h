#pragma once

// The main processor's remote access to the sound processor, with which movies play their sound. Each call takes as
// long as a round trip to the I/O processor.

#include "host/memory/Memory.h"
#include "host/sound/SoundTypes.h"

namespace host::remote_sound {

/// Opens both cores' PCM inputs to the speakers. Voices that are playing go on.
void Init();

/// Up to `kFullVolume`. Core 1's governs all sound, so whoever plays after a movie has muted it must raise it again.
void SetMasterVolume(int core, StereoVolume volume);
/// Up to `kFullLevel`.
void SetInputVolume(int core, StereoVolume volume);

/// Plays a buffer round and round from `start` on; SoundCore says how the samples lie. False when it is outside memory.
bool StartBlockTransfer(int core, IopAddress buffer, uint32_t size, IopAddress start);
/// Both give the address of the 1024-byte block that is playing.
IopAddress StopBlockTransfer(int core);
IopAddress BlockTransferPosition(int core);

/// Copies from the I/O processor's memory into sound memory. False when either range is outside its memory.
bool VoiceTransfer(IopAddress source, uint32_t soundAddress, uint32_t size);

}  // namespace host::remote_sound

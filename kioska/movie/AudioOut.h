#pragma once

// A movie's sound, as the menu plays it: on core 0, with the I/O processor's buffers and the stream's header printed.
// Display and sound start together once the I/O processor's buffer has been filled once.

#include <memory>

#include "host/movie/SoundStream.h"

namespace kioska {

using AudioOut = host::movie::SoundStream;

/// The menu's movie sound. Without the I/O processor's buffers, which Ok tells, the movie plays silent.
std::unique_ptr<AudioOut> MakeAudioOut();
/// Moves what it can of the sound to the I/O processor; once a pass of the player's loop.
inline void AudioOutPump(AudioOut& audio) { audio.Service(); }

}  // namespace kioska

#pragma once

/// Plays an MPEG program stream full screen, with its 16-bit PCM sound when `withAudio`, until it ends or CROSS or
/// START skips it (from the eleventh picture on). It takes the display, the GIF and to-IPU channels and the sound
/// processor's block input while it runs, and returns once all is torn down; the caller then restarts its own
/// graphics. A name with a device whose file is missing plays nothing.
void PlayCutscene(const char* name, bool withAudio);

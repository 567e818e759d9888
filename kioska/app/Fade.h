#pragma once

// Every change of screen is a fade: a proc that lays a flat colour over the whole frame with an alpha that ramps from
// one value to another (0 clear, 128 opaque) over a given time, and then ends its state or calls another proc back.
// Beside it, two debugging tools: reading video memory back, and saving the display to a TGA file.

#include <cstdint>
#include <string_view>

#include "host/base/Bytes.h"
#include "kioska/app/Proc.h"

namespace kioska {

inline constexpr float kFadeTime = 0.2f;
inline constexpr float kSlowFadeTime = 0.5f;
inline constexpr int kOpaque = 128;

struct FadeRecord {
  float start = 0;
  float duration = kFadeTime;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t alpha = 0;
  uint8_t fromAlpha = 0, toAlpha = 0;
  bool endsState = false;
  ProcFn callback = nullptr;
  int callbackMessage = 0;
};

/// Adds a fade to `state` (null: the last queued state); it starts at `from` even when added to the running state.
Proc* FadeStart(int red, int green, int blue, int from, int to, bool endsState, ProcFn callback, int message,
                ProcState* state, float duration);
int FadeProc(ProcState* state, Proc* slot, int message);
/// The alpha of a fade at a time.
uint8_t FadeAlphaAt(const FadeRecord& fade, float now);

/// Copies a rectangle of video memory into `destination`; a rectangle of more than 0x7FFF quadwords stops the program.
void GsReadback(host::ByteSpan destination, int block, int format, int x, int y, int width, int height,
                int bufferWidthPixels);
/// Saves both fields (640 x 480) or one frame buffer (640 x 448) as a 32-bit TGA.
void VramDumpInterlaced(std::string_view path);
void VramDumpProgressive(std::string_view path);

}  // namespace kioska

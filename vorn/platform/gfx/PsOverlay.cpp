// The graphics device's diagnostic overlay, and its built-in font.

#include <algorithm>
#include <cctype>

#include "host/base/Float.h"
#include "host/base/Format.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/platform/gfx/VramMgr.h"
#include "vorn/render/core/Profiler.h"

namespace gfx = host::gfx;
using host::Format;
using host::ToInt;

namespace {

/// A line strip. Its points count halves of the character's box, from the top left.
struct Glyph {
  char character;
  struct {
    uint8_t x, y;
  } points[6];
};

// Shapes with fewer than six points repeat some, since the text tag takes exactly six per
// character: L is (0,0), (0,2), (2,2) and then (2,2) three more times. Letters exist as capitals
// only.
constexpr Glyph kFont[] = {
    {'A', {{0, 2}, {1, 0}, {2, 2}, {0, 1}, {0, 1}, {0, 1}}}, {'B', {{0, 2}, {0, 0}, {2, 0}, {0, 1}, {2, 2}, {0, 2}}},
    {'C', {{2, 0}, {0, 1}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}}, {'D', {{0, 2}, {0, 0}, {2, 1}, {0, 2}, {0, 2}, {0, 2}}},
    {'E', {{2, 0}, {0, 0}, {1, 1}, {0, 2}, {2, 2}, {2, 2}}}, {'F', {{0, 2}, {0, 1}, {1, 1}, {0, 1}, {0, 0}, {2, 0}}},
    {'G', {{1, 0}, {0, 1}, {1, 2}, {2, 1}, {2, 1}, {2, 1}}}, {'H', {{0, 0}, {0, 2}, {0, 1}, {2, 1}, {2, 0}, {2, 2}}},
    {'I', {{0, 0}, {2, 0}, {1, 0}, {1, 2}, {0, 2}, {2, 2}}}, {'J', {{2, 0}, {2, 2}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    {'K', {{2, 0}, {0, 2}, {0, 0}, {2, 2}, {2, 2}, {2, 2}}}, {'L', {{0, 0}, {0, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}},
    {'M', {{0, 2}, {0, 0}, {1, 1}, {2, 0}, {2, 2}, {2, 2}}}, {'N', {{0, 2}, {0, 0}, {2, 2}, {2, 0}, {2, 0}, {2, 0}}},
    {'O', {{1, 0}, {0, 1}, {1, 2}, {2, 1}, {1, 0}, {1, 0}}}, {'P', {{0, 2}, {0, 0}, {2, 0}, {0, 1}, {0, 1}, {0, 1}}},
    {'Q', {{1, 2}, {2, 1}, {1, 0}, {0, 1}, {1, 2}, {2, 2}}}, {'R', {{0, 2}, {0, 0}, {2, 0}, {0, 1}, {2, 2}, {2, 2}}},
    {'S', {{2, 0}, {0, 1}, {2, 1}, {0, 2}, {0, 2}, {0, 2}}}, {'T', {{0, 0}, {1, 0}, {1, 2}, {1, 0}, {2, 0}, {2, 0}}},
    {'U', {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {2, 0}, {2, 0}}}, {'V', {{0, 0}, {1, 2}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}},
    {'W', {{0, 0}, {0, 2}, {1, 1}, {2, 2}, {2, 0}, {2, 0}}}, {'X', {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 2}, {0, 2}}},
    {'Y', {{0, 0}, {1, 1}, {1, 2}, {1, 1}, {2, 0}, {2, 0}}}, {'Z', {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {2, 2}, {2, 2}}},
    {'.', {{1, 1}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}}}, {'/', {{0, 2}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}},
    {'0', {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {0, 0}}}, {'1', {{1, 0}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}}},
    {'2', {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 2}, {2, 2}}}, {'3', {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {0, 2}}},
    {'4', {{0, 0}, {0, 1}, {2, 1}, {2, 0}, {2, 2}, {2, 2}}}, {'5', {{2, 0}, {0, 0}, {0, 1}, {2, 1}, {2, 2}, {0, 2}}},
    {'6', {{0, 0}, {0, 2}, {2, 2}, {2, 1}, {0, 1}, {0, 1}}}, {'7', {{0, 0}, {2, 0}, {0, 2}, {0, 2}, {0, 2}, {0, 2}}},
    {'8', {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {0, 0}, {0, 0}}}, {'9', {{2, 2}, {2, 0}, {0, 0}, {0, 1}, {2, 1}, {2, 1}}},
};

// The order here is the order of the lines on the screen. A new counter shows up once it has an
// entry.
constexpr std::pair<const char*, int PsFrameStats::*> kCounters[] = {
    {"points", &PsFrameStats::points},
    {"draws", &PsFrameStats::draws},
    {"clippedtris", &PsFrameStats::clippedTris},
    {"tris", &PsFrameStats::tris},
    {"splittris", &PsFrameStats::splitTris},
    {"clippedlines", &PsFrameStats::clippedLines},
    {"lines", &PsFrameStats::lines},
    {"clippedsprites", &PsFrameStats::clippedSprites},
    {"sprites", &PsFrameStats::sprites},
    {"verts", &PsFrameStats::verts},
    {"tags", &PsFrameStats::tags},
    {"packets", &PsFrameStats::packets},
    {"mats", &PsFrameStats::mats},
    {"litverts", &PsFrameStats::litVerts},
};

constexpr Vector4 kWhite{1, 1, 1, 1};
constexpr Vector4 kBarGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Vector4 kGridGrey{0.25f, 0.25f, 0.25f, 1};

constexpr int kMargin = 30;
constexpr float kCharacterSize = 8;
constexpr float kLineHeight = 20;
constexpr float kBarHeight = 10;
constexpr float kGridMs = 5;
constexpr float kShortestShownMs = 0.05f;
constexpr int kFpsFromRight = 192;

// Window coordinates are unsigned 16-bit sixteenths of a pixel, so 12 pixels give 192.
int Sixteenths(float pixels) { return ToInt<uint16_t>(pixels * gfx::kSubpixels); }

uint64_t Position(int x, int y) { return gfx::Pack(gfx::Xyz{x, y, 0xFFFF}); }

// Five frames in 100 ms give 50. A time of zero, as before anything has been measured, gives 0
// instead of a division by zero.
int PerSecond(int frames, float milliseconds) { return milliseconds == 0 ? 0 : ToInt(1000 * frames / milliseconds); }

}  // namespace

// The middle of the window is the middle of the screen, so at a width of 640 the left edge is 320
// - 30 = 290 pixels left of it.
Ps::Box Ps::OverlayCorner() const {
  const auto edge = [](int size) { return static_cast<float>(gfx::kWindowCentre - size / 2 + kMargin); };
  return {edge(Width()), edge(Height()), kCharacterSize, kCharacterSize};
}

void Ps::OpenTextTag() {
  // This has to come before the tag: SetReg may open a tag of its own, which would close the text
  // tag. For the same reason no register should be set until the text is done.
  DisableDepthTest();
  // Eight registers fill four quadwords, just what PrintText adds per character: one for primitive
  // and colour, three for the points.
  OpenGifTag(gfx::GifTag::Of(gfx::GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2,
                                                     Reg::Xyz2, Reg::Xyz2}));
}

void Ps::OpenRectTag() {
  DisableDepthTest();
  // Four registers fill the two quadwords that DrawRect adds.
  OpenGifTag(gfx::GifTag::Of(gfx::GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2}));
}

void Ps::PrintText(std::string_view text, const Box& box, const Vector4& colour) {
  int pen = Sixteenths(box.x);
  // The character is unsigned because std::toupper is undefined for negative values other than
  // EOF.
  for (const unsigned char character : text) {
    const Glyph* glyph = std::ranges::find(kFont, std::toupper(character), &Glyph::character);
    if (glyph == std::end(kFont)) {
      // A space or any character without a glyph moves the pen by two widths, against one and a
      // half for a drawn one: 16 and 12 pixels at the usual size.
      pen += Sixteenths(2 * box.width);
      continue;
    }
    const auto point = [&](int i) {
      // Points count half boxes, so a 2 in a box 8 pixels wide lands 8 pixels to the right.
      return Position(pen + Sixteenths(glyph->points[i].x * box.width / 2),
                      Sixteenths(box.y + glyph->points[i].y * box.height / 2));
    };
    // Each character writes PRIM again, which begins a new strip and keeps it from being joined to
    // the one before.
    Add(Quadword::OfHalves(gfx::Pack(gfx::Prim{gfx::PrimType::LineStrip}), gfx::Pack(ToRgbaq(colour))));
    for (const int i : {0, 2, 4}) Add(Quadword::OfHalves(point(i), point(i + 1)));
    pen += Sixteenths(1.5f * box.width);
    // The check comes after a whole character, so the tag's loops stay complete. If the packet is
    // sent, the same tag is opened again for the next character.
    Flush(true, true);
  }
}

void Ps::DrawRect(const Box& box, const Vector4& colour) {
  Add(Quadword::OfHalves(gfx::Pack(gfx::Prim{gfx::PrimType::Sprite}), gfx::Pack(ToRgbaq(colour))));
  Add(Quadword::OfHalves(Position(Sixteenths(box.x), Sixteenths(box.y)),
                         Position(Sixteenths(box.x + box.width), Sixteenths(box.y + box.height))));
  Flush(true, true);
}

void Ps::PrintFrameStats() {
  OpenTextTag();
  Box box = OverlayCorner();
  const auto printLine = [&](const char* name, int value) {
    PrintText(Format("%s %d", name, value), box, kWhite);
    box.y += kLineHeight;
  };
  printLine("fps", PerSecond(1, TheProfiler.LastMilliseconds(Profiler::kFrame)));
  // These are the counts so far in this frame. They include the overlay's own text tag, opened
  // above.
  for (const auto& [name, counter] : kCounters) printLine(name, mFrameStats.*counter);
  int loads, blocks;
  mVram->GetLastFrameLoads(loads, blocks);
  // Blocks are 256 bytes, so 40 of them show as 10.
  printLine("vramk", blocks * gfx::kBlockSize / 1024);
}

void Ps::PrintTimers(float fullScaleMs) {
  const Box corner = OverlayCorner();
  // The full scale takes 95 percent of the width: at 640 pixels and 20 ms that is 608 / 20 = 30.4
  // pixels per millisecond.
  const float pixelsPerMs = host::Divide(Width() * 0.95f, fullScaleMs);
  const auto top = [&](int slot) { return corner.y + kLineHeight * slot; };

  // Bars and grid are all drawn before the names, so one tag serves all rectangles and the text
  // lies on top.
  OpenRectTag();
  for (int slot = 0; slot < Profiler::kNumSlots; ++slot) {
    DrawRect({corner.x, top(slot), TheProfiler.LastMilliseconds(slot) * pixelsPerMs, kBarHeight}, kBarGrey);
  }
  // A full scale of 20 ms gives lines at 0, 5, 10 and 15, but none at 20. The test against the
  // width bounds the loop when the scale is very large.
  for (int line = 0; line < Width() && line * kGridMs < fullScaleMs; ++line) {
    DrawRect({corner.x + line * kGridMs * pixelsPerMs, corner.y, 1, top(Profiler::kNumSlots) - corner.y}, kGridGrey);
  }

  OpenTextTag();
  for (int slot = 0; slot < Profiler::kNumSlots; ++slot) {
    const char* name = TheProfiler.LastSlots()[slot].name.c_str();
    const float ms = TheProfiler.LastMilliseconds(slot);
    // Times under 0.05 ms would be printed as 0.0, so such a slot shows its name alone.
    PrintText(ms >= kShortestShownMs ? Format("%s %.1f", name, ms) : name,
              {corner.x + 1, top(slot) + 1, corner.width, corner.height}, kWhite);
  }
}

void Ps::PrintFps() {
  FrameRate& rate = mFrameRate;
  rate.frameMs += TheProfiler.LastMilliseconds(Profiler::kFrame);
  rate.syncMs += TheProfiler.LastMilliseconds(Profiler::kSwap);
  if (--rate.countdown == 0) {
    // The new value is built from the old sums before it replaces them, and the fields not named
    // return to their defaults, which restarts the countdown at 5 and the sums at 0. Between
    // updates the last averages stay on the screen, and until the fifth call both are 0.
    rate = {.lastFps = PerSecond(kFramesPerAverage, rate.frameMs), .lastSync = ToInt(rate.syncMs / kFramesPerAverage)};
  }
  Box box = OverlayCorner();
  // Only the horizontal place changes. The line stays at the height of the overlay's corner.
  box.x = gfx::kWindowCentre + Width() / 2 - kFpsFromRight;
  OpenTextTag();
  PrintText(Format("fps %d sync %d", rate.lastFps, rate.lastSync), box, kWhite);
}

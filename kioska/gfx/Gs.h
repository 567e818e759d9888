#pragma once

// The menu's picture: a 640 x 448 interlaced display with two 32-bit frame buffers and a 24-bit depth buffer, the flip
// that swaps them at a vertical blank, and the few drawing operations that screens use directly. The display shows
// each frame twice, merged half and half, the second copy one line down and half a pixel right, which softens it.
//
// A screen pixel (x, y) goes to the GS as x * 16 + GsOffsetX(), y * 16 + GsOffsetY(). Packets are built at the start
// of the scratchpad; every sender waits for the GS paths (GsSync) before it writes there again.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/gfx/Display.h"
#include "host/gfx/DoubleBuffer.h"
#include "kioska/gfx/Vram.h"

namespace kioska {

/// The display record: both buffers' display and drawing environments, and where the buffers lie.
struct GsDoubleBuffer {
  std::array<host::gfx::DisplayEnvironment, 2> display;
  std::array<host::gfx::DrawEnvironment, 2> draw;  ///< the same for both contexts
  host::gfx::Rgbaq clearColour{0, 0, 0, 0, 1.0f};
  int width = 0;
  int height = 0;
  VramBlock frame[2];
  VramBlock depth;
};

/// A full-screen background: width x height pixels of red, green, blue bytes, top row first.
using BgImage = std::vector<uint8_t>;

// ---- Display

void GsInit(int width, int height);
void GsShutdown();
/// Shows the buffer that was being drawn and begins drawing, after a clear, into the other. Returns GsFlipIndex.
int GsFlip();

int GsScreenWidth();
int GsScreenHeight();
int GsOffsetX();
int GsOffsetY();
int GsFlipIndex();
inline int GsFrontIndex() { return GsFlipIndex(); }
inline int GsBackIndex() { return 1 - GsFlipIndex(); }
int GsFrontTBP();
int GsBackTBP();
int GsZBufTBP();
const GsDoubleBuffer& GsRecord();

/// Whether the next flips merge in the first read circuit.
int GsSetMerge(bool on);
/// Rebuilds both drawing environments with the depth method (0 off, 2 greater or equal); returns the previous one.
int GsSetZTest(int method);
void GsSetClearColor(int red, int green, int blue);
/// Waits until the GS paths are idle. Transfers here are over when their send returns, so this never waits.
void GsSync();

void GsDefDispEnvs(GsDoubleBuffer& record, int page0, int page1);
void GsDefDrawEnvs(GsDoubleBuffer& record, int page0, int page1, int depthPage, int method);
void GsPutDispEnv(GsDoubleBuffer& record, int buffer, bool merge);
void GsPutDrawEnv(GsDoubleBuffer& record, int buffer, bool withClear);

// ---- Drawing

/// Fills all of video memory (1024 x 1024 32-bit pixels) with one colour.
void GsClearVram(int red, int green, int blue, int alpha);
void GsSetRegister(host::gfx::Reg reg, uint64_t value);
/// ALPHA_1, PABE, FBA_1 and, as the fourth pair, TEXA.
void GsSetBlend(uint64_t alpha, uint64_t pabe, uint64_t fba, uint64_t texa);
uint64_t GsSetZMask(bool mask);
/// Draws into the texture that a TEX0 value names, until GsRestoreTarget.
void GsSetRenderTarget(const host::gfx::Tex0& target);
void GsRestoreTarget(bool withClear);
/// A flat, alpha-blended rectangle in screen pixels.
void GsDrawRect(int x0, int y0, int x1, int y1, uint32_t z, int red, int green, int blue, int alpha);
/// The displayed frame, shifted by two texels, blended over the one being drawn.
void GsDrawFrontOverlay(int alpha);
void GsClearZ();

/// Reads a 640 x 448 24-bit bottom-up TGA member of the menu archive into `buffer` (null: the default buffer).
/// A missing member, or one of the wrong size, depth or length, leaves the buffer as it was. False then.
bool BgLoad(std::string_view name, BgImage* buffer = nullptr);
void BgFree();
/// Copies a background into the drawing buffer; null draws the default one, if there is one.
void BgDraw(const BgImage* buffer = nullptr);

}  // namespace kioska

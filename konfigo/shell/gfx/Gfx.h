#pragma once

// konfigo's graphics layer: the video memory layout, the double-buffered display, and the command ring through which
// all drawing reaches the graphics system. A packet is reserved with GfxAlloc, written, and closed with GfxCommit,
// which sends it as soon as the one before it has gone. The display flips on the first vertical blank after
// GfxEndFrame once nothing is left to send; the flip packet clears the new drawing buffer, and GfxBeginFrame waits
// for it. Nothing may be drawn between GfxEndFrame and the next GfxBeginFrame.
//
// Coordinates are pixels of the 640 x 448 screen; primitive coordinates put 2048 at its centre.

#include <array>
#include <cstdint>

#include "host/gfx/Display.h"
#include "host/gfx/Packet.h"
#include "host/kernel/Interrupts.h"
#include "host/memory/Memory.h"

namespace konfigo {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 448;
/// From screen pixels to primitive coordinates.
inline constexpr int kOffsetX = 2048 - kScreenWidth / 2;
inline constexpr int kOffsetY = 2048 - kScreenHeight / 2;

enum class PixelFormat : int8_t { Ct32 = 0, Ct24 = 1, Ct16 = 2 };
enum class DisplayMode : int32_t { Progressive = 0, Interlaced = 1, FlickerFilter = 2 };
inline constexpr int8_t kNoDepth = -1;

struct GfxConfig {
  uint16_t displayWidth = kScreenWidth, displayHeight = kScreenHeight;
  uint16_t drawWidth = kScreenWidth, drawHeight = kScreenHeight;
  PixelFormat displayFormat = PixelFormat::Ct32;
  PixelFormat drawFormat = PixelFormat::Ct32;
  int8_t depthFormat = '2';  ///< '0' 32-bit, '1' 24-bit, '2' 16-bit, or kNoDepth
  uint64_t drawTest = 0x30000;
  DisplayMode mode = DisplayMode::FlickerFilter;

  // Filled by GfxSetup, in 32-bit words of video memory.
  std::array<uint32_t, 2> displayAddress{}, drawAddress{};
  uint32_t depthAddress = 0;
  uint32_t wordsUsed = 0;
  bool copyMode = false;
  bool ditherOnCopy = false;
};

struct GfxState {
  GfxConfig config;
  std::array<host::gfx::DisplayEnvironment, 2> display{};
  host::EeBuffer ring;
  size_t ringQuadwords = 0;
  int writeSlot = 0, sendSlot = 0;
  size_t tag = 0;  ///< the current DMA tag, in quadwords from the packet's start
  size_t requested = 0;
  bool busy = false, flipPacket = false, frameReady = false;
  int displayIndex = 0;
  host::EeBuffer flipArea;
  /// The drawing registers that the last flip set for the draw buffer.
  host::gfx::Frame drawFrame{};
  host::gfx::Zbuf drawZbuf{};
  host::gfx::Scissor drawScissor{};
  host::gfx::XyOffset drawOffset{};
  host::InterruptHandler vblank, dmaEnd;
  uint16_t flipTime = 0, dmaEndTime = 0, gpuTime = 0;
};

GfxState& Gfx();

void GfxInit();
/// False, with nothing set up, for an unknown pixel or depth format.
bool GfxSetup(GfxConfig& config, size_t ringWords);
void GfxStart();
void GfxShutdown();
void GfxBeginFrame();
void GfxEndFrame();
/// Room for a packet of `words` 64-bit words, its DMA tag included. Halts when that exceeds the ring: no caller asks
/// for so much, and none could draw without the room.
host::gfx::PacketWriter GfxAlloc(size_t words);
void GfxCommit(host::gfx::PacketWriter& packet);
/// Closes the data written since the current DMA tag, and opens the next tag.
void GfxDmaTag(host::gfx::PacketWriter& packet, bool continues);
/// Appends an upload of `quadwords` from main memory, referenced in place.
void GfxUploadImage(host::gfx::PacketWriter& packet, host::EeAddress source, size_t quadwords,
                    host::gfx::BitBltBuf buffer, host::gfx::TrxPos position, host::gfx::TrxReg size);
/// Appends an upload of an image stored as consecutive 16 x 16 blocks of 32-bit pixels, referenced in place; the
/// blocks go left to right, then top to bottom, from `position`'s destination over `size`.
void GfxUploadBlocks(host::gfx::PacketWriter& packet, host::EeAddress source, host::gfx::BitBltBuf buffer,
                     host::gfx::TrxPos position, host::gfx::TrxReg size);
/// An upload outside the ring, for the loading screen.
void GfxUploadNow(host::EeAddress source, size_t quadwords, host::gfx::BitBltBuf buffer, host::gfx::TrxPos position,
                  host::gfx::TrxReg size);
void GfxSetScissor(int x, int y, int width, int height);
void GfxResetScissor();
void GfxFlip();
void GfxShowTiming();

}  // namespace konfigo

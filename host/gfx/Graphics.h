#pragma once

// The graphics system, as far as programs reach it without DMA.
//
// Drawing is put off until its result is looked at: by the window, a screenshot, a read-back or a texture. What is
// cleared away before that is never drawn. So a picture that is not shown costs little, and no program can tell.

#include <span>

#include "host/base/Bytes.h"
#include "host/gfx/Quadword.h"
#include "host/gfx/Registers.h"

namespace host::gfx {

/// Makes the VIF and the GIF forget half-received packets, and the VIF its settings.
void ResetPaths();
/// Also resets the drawing registers and blanks the display. Video memory keeps its contents.
void ResetGraphics();

/// Draws GIF data from ordinary memory, as if it had come over the GIF channel, but without an interrupt.
void SendToGif(std::span<const Quadword> packet);

/// A rectangle of a buffer in video memory.
struct ImageArea {
  int block = 0;
  int bufferWidth = 1;  ///< in kWidthUnit
  Psm psm = Psm::Ct32;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// The size of a pixel in a transfer; 0 for an unknown format.
int BitsPerPixel(Psm psm);

/// Both happen at once. Rows are tightly packed, 4-bit pixels low half first; a short buffer ends the transfer early.
void UploadImage(const ImageArea& area, ByteView pixels);
void ReadImage(const ImageArea& area, ByteSpan pixels);
/// The next bytes of a read-back that a packet began by writing TRXDIR.
void ReceiveImage(ByteSpan pixels);

/// A write to FINISH sets this event. While it is enabled, Interrupt::Graphics follows a moment later.
bool FinishEvent();
void ClearFinishEvent();
void EnableFinishInterrupt(bool enabled);
bool FinishInterruptEnabled();

/// The value last written to a register.
uint64_t PeekRegister(Reg reg);

/// How many threads draw, the caller's included; one a core at first. The pixels do not depend on it.
void SetDrawingThreads(int count);
/// Draws all that was put off.
void FinishDrawing();

}  // namespace host::gfx

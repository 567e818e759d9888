#include "vorn/platform/gfx/BootDisplay.h"

#include "host/gfx/DoubleBuffer.h"
#include "host/gfx/Graphics.h"
#include "host/kernel/Interrupts.h"

namespace gfx = host::gfx;

void StartBootDisplay() {
  gfx::ResetGraphics();
  gfx::DoubleBuffer buffers(gfx::Scan::InterlacedFrame, {640, 224, gfx::Psm::Ct32, gfx::DepthTest::GreaterEqual});
  buffers.clearColour = {64, 64, 128};
  buffers.BeginDrawing(0);
  buffers.Show(0);
  host::WaitVBlank();
}

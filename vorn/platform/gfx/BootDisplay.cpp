/*
 * Paints the screen blue through a temporary double buffer and keeps the boot console's text in
 * one shared object. The console is only a string of characters here, and nothing in this code
 * draws it.
 */
#include "vorn/platform/gfx/BootDisplay.h"

#include "host/gfx/DoubleBuffer.h"
#include "host/gfx/Graphics.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"

namespace gfx = host::gfx;

namespace {

constexpr int kBootWidth = 640;
constexpr int kBootHeight = 224;
constexpr gfx::Rgbaq kBootBlue{64, 64, 128};

BootConsole& Console() { return host::Device<BootConsole>(); }

}  // namespace

const BootConsole& TheBootConsole() { return Console(); }

void StartBootDisplay() {
  InitBootDisplay();
  OpenBootConsole();
  ClearBootConsole();
}

void InitBootDisplay() {
  gfx::ResetGraphics();
  gfx::DoubleBuffer buffers(gfx::Scan::InterlacedFrame,
                            {kBootWidth, kBootHeight, gfx::Psm::Ct32, gfx::DepthTest::GreaterEqual});
  buffers.clearColour = kBootBlue;
  buffers.BeginDrawing(0);
  buffers.Show(0);
  host::WaitVBlank();
}

void OpenBootConsole() {
  BootConsole& console = Console();
  // This makes 75 * 30 = 2250 spaces, the size that ClearBootConsole later keeps.
  console.characters.assign(BootConsole::kColumns * BootConsole::kRows, ' ');
  console.open = true;
}

void ClearBootConsole() {
  BootConsole& console = Console();
  // A closed console has no characters and stays that way.
  if (console.open) console.characters.assign(console.characters.size(), ' ');
}

void CloseBootConsole() { Console() = {}; }

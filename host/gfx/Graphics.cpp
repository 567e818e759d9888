/*
 * Passes each request straight on to the GS device or to the VIF and GIF paths, and keeps no state
 * of its own.
 */
#include "host/gfx/Graphics.h"

#include "host/gfx/Display.h"
#include "host/gfx/device/Gs.h"
#include "host/gfx/device/PathsThread.h"
#include "host/gfx/device/Vif.h"

namespace host::gfx {

void ResetPaths() { GetPaths() = {}; }

void ResetGraphics() {
  ResetPaths();
  GetGs().Reset();
  PutDisplay({});
}

void SendToGif(std::span<const Quadword> packet) {
  // The packet is fed here directly only if HandToPaths does not take it.
  if (!HandToPaths(PathTarget::Gif, BytesOf(packet))) GetPaths().gif.Feed(BytesOf(packet));
}

void UploadImage(const ImageArea& area, ByteView pixels) {
  ImageTransfer transfer(area);
  GetGs().Upload(transfer, pixels);
}

// Uses a transfer of its own that lasts for this call, whereas ReceiveImage goes on with the one
// that the GS holds.
void ReadImage(const ImageArea& area, ByteSpan pixels) {
  ImageTransfer transfer(area);
  GetGs().ReadBack(transfer, pixels);
}

void ReceiveImage(ByteSpan pixels) { GetGs().ReadImage(pixels); }

bool FinishEvent() { return GetGs().finishEvent; }
void ClearFinishEvent() { GetGs().finishEvent = false; }
void EnableFinishInterrupt(bool enabled) { GetGs().finishInterruptEnabled = enabled; }
bool FinishInterruptEnabled() { return GetGs().finishInterruptEnabled; }

uint64_t PeekRegister(Reg reg) { return GetGs().Registers()[reg]; }

void SetDrawingThreads(int count) { GetGs().Queue().SetThreads(count); }
void FinishDrawing() { GetGs().Queue().FinishAll(); }

}  // namespace host::gfx

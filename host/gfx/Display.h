#pragma once

// What the screen shows: two circuits read video memory, and their pictures are merged.
// Vertical blanks and the field come from host/kernel/Interrupts.h.

#include <functional>
#include <memory>

#include "host/gfx/Picture.h"
#include "host/gfx/Registers.h"

namespace host::gfx {

enum class Scan {
  Progressive,
  InterlacedField,  ///< each field shows every other line of a full-height buffer
  InterlacedFrame,  ///< each field shows a whole buffer of half the height
};

struct DisplayEnvironment {
  PMode pmode;
  SMode2 smode2;
  DispFb dispfb1;
  DisplayArea display1;
  DispFb dispfb2;
  DisplayArea display2;
  uint32_t bgcolor = 0;  ///< red in the low byte

  /// Circuit 2 alone shows a buffer at page 0 over the whole screen. Circuit 1 is set up alike, but switched off.
  static DisplayEnvironment Default(Scan scan, Psm psm, int width, int height);

  void SetPage(int page) { dispfb1.fbp = dispfb2.fbp = page; }
};

void PutDisplay(const DisplayEnvironment& environment);
const DisplayEnvironment& CurrentDisplay();

/// The picture on the screen now, with the lines of a half-height buffer doubled; black while the display is off.
Picture CaptureScreen();

class VideoMemory;

/// What the screen shows at a moment, kept so that its picture can be made later, on any thread: the same picture that
/// CaptureScreen would have given then.
class ScreenSnapshot {
 public:
  /// The first time, it does the drawing that the picture still waits for.
  Picture ToPicture();

 private:
  friend ScreenSnapshot SnapshotScreen();

  DisplayEnvironment mDisplay;
  std::shared_ptr<VideoMemory> mMemory;        ///< a copy of the pages that the drawing below touches, and those shown
  std::function<void(VideoMemory&)> mDrawing;  ///< what is still to be drawn into the copy
};

/// Takes the screen now: it copies the video memory shown as it stands, and the drawing that the screen still waits
/// for, which the picture does later; it leaves out reading the circuits. So the console does not wait for drawing.
ScreenSnapshot SnapshotScreen();

}  // namespace host::gfx

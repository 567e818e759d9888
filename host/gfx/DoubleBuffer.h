#pragma once

// The usual register settings for drawing into a buffer, and for showing two buffers in turn.

#include <array>

#include "host/gfx/Display.h"
#include "host/gfx/Packet.h"

namespace host::gfx {

struct BufferFormat {
  int width = 0;
  int height = 0;
  Psm psm = Psm::Ct32;
  DepthTest depthTest = DepthTest::Never;  ///< Never stands for no depth buffer
  Psm depthPsm = Psm::Z24;

  /// Pages that one colour buffer takes.
  int Pages() const;
};

struct DrawEnvironment {
  Frame frame;
  Zbuf zbuf;
  XyOffset xyoffset;
  Scissor scissor;
  bool prmodecont = true;
  bool colclamp = true;
  bool dthe = false;
  PixelTest test;

  /// A buffer at page 0 with its depth buffer behind a second one, centred in the window; dithered when 16-bit.
  static DrawEnvironment Default(const BufferFormat& format);

  /// The register writes, in the order of the fields.
  std::array<Quadword, 8> Writes(Context context = Context::First) const;
  /// The writes that then fill the first context's scissor rectangle with `colour` and depth 0.
  std::array<Quadword, 6> ClearWrites(Rgbaq colour) const;

  void Put(Context context = Context::First) const;
};

/// Two colour buffers from page 0 on, and a depth buffer behind them. Index i shows, or draws into, buffer i.
struct DoubleBuffer {
  DoubleBuffer() = default;
  DoubleBuffer(Scan scan, const BufferFormat& format);

  void Show(int index) const { PutDisplay(display[index]); }
  /// Makes a buffer the first context's target, and clears it.
  void BeginDrawing(int index) const;
  /// Shows one buffer and begins drawing into the other.
  void Swap(int shown) const;

  std::array<DisplayEnvironment, 2> display;
  std::array<DrawEnvironment, 2> draw;
  Rgbaq clearColour;
};

}  // namespace host::gfx

// Creation, palettes, clipping, single pixels and rectangles.

#include "vorn/render/image/ACanvas.h"

#include <algorithm>

#include "vorn/render/image/ACanvasFormats.h"

namespace {

// Borrowed and never deleted here, so it must stay alive while canvases use it. GetPalette reads
// it afresh on each call, so a change reaches canvases without their own palette at once.
APalette* gDefaultPalette = nullptr;

}  // namespace

std::unique_ptr<ACanvas> ACanvas::Create(const ImageDesc& desc, bool allocate) {
  ImageDesc image = desc;
  if (allocate) {
    // Init is given only the format, the key flag and the size, so the three fields below are
    // carried over by hand. The palette object is shared with `desc`, not copied.
    if (!image.Init(nullptr, desc.format, desc.keyed, desc.width, desc.height).pixels) return nullptr;
    image.oddNibble = desc.oddNibble;
    image.key = desc.key;
    image.palette = desc.palette;
  }
  switch (image.format) {
    case ImageFormat::Indexed4:
      return std::make_unique<ACanvasLin4>(image);
    case ImageFormat::Indexed8:
    case ImageFormat::Indexed8Rle:
      return std::make_unique<ACanvasLin8>(image);
    case ImageFormat::Rgba16:
      return std::make_unique<ACanvasLin15>(image);
    case ImageFormat::Rgb24:
      return std::make_unique<ACanvasLin24>(image);
    case ImageFormat::Rgba32:
      return std::make_unique<ACanvasLin32>(image);
  }
  return nullptr;
}

std::unique_ptr<ACanvas> ACanvas::CreateCompatible(const ImageDesc& desc) {
  ImageDesc decoded = desc;
  if (decoded.format == ImageFormat::Indexed8Rle) decoded.format = ImageFormat::Indexed8;
  return Create(decoded, true);
}

std::unique_ptr<ACanvas> ACanvas::CreateView(const ImageDesc& parent, int x, int y, int width, int height) {
  // A view needs rows at fixed places in memory, which a run-length stream lacks. The test relies
  // on the plain formats coming before the run-length one in the enumeration, as does GetImage.
  if (parent.format >= ImageFormat::Indexed8Rle) return nullptr;
  ImageDesc view;
  view.InitSub(parent, x, y, width, height);
  return Create(view, false);
}

void ACanvas::SetDefaultPalette(APalette* palette) { gDefaultPalette = palette; }

APalette* ACanvas::GetDefaultPalette() { return gDefaultPalette; }

APalette* ACanvas::GetPalette() const { return mDesc.palette ? mDesc.palette.get() : gDefaultPalette; }

APalette* ACanvas::SourcePalette(const ImageDesc& src) const { return src.palette ? src.palette.get() : GetPalette(); }

void ACanvas::SetPaletteEntries(const uint32_t* colours, int first, int n) {
  // Other pictures may share the palette and then see the new entries too. A canvas that was using
  // the default palette stops doing so here, and the default keeps its colours.
  if (!mDesc.palette) mDesc.palette = std::make_shared<APalette>();
  mDesc.palette->SetEntries(colours, first, n);
}

int ACanvas::OutCode(int x, int y) const {
  // Right and bottom are exclusive: with a clip from 0 to 10, x = 9 is inside and x = 10 is
  // kRight. Off a corner two bits are set, so (-1, -1) gives kLeft | kAbove = 5.
  return (x < mClip.left ? kLeft : 0) | (x >= mClip.right ? kRight : 0) | (y < mClip.top ? kAbove : 0) |
         (y >= mClip.bottom ? kBelow : 0);
}

bool ACanvas::ClipRect(ARect& rect) const {
  // The caller's rectangle is overwritten even when nothing is left of it.
  rect = ARect::Intersect(rect, mClip);
  return !rect.IsEmpty();
}

bool ACanvas::ClipHSpan(int y, int& x0, int& x1) const {
  if (y < mClip.top || y >= mClip.bottom) return false;
  x0 = std::max(x0, mClip.left);
  x1 = std::min(x1, mClip.right);
  return x0 < x1;
}

bool ACanvas::ClipVSpan(int x, int& y0, int& y1) const {
  if (x < mClip.left || x >= mClip.right) return false;
  y0 = std::max(y0, mClip.top);
  y1 = std::min(y1, mClip.bottom);
  return y0 < y1;
}

// With the clip starting at 0, a picture 10 wide at x = -3 comes back 7 wide at x = 0, its pixels
// starting at the old column 3. It stays untouched if none of it is visible. It must not be
// run-length, since the cut is made by moving the pixel pointer.
bool ACanvas::ClipImage(ImageDesc& image, int& x, int& y) const {
  ARect visible{x, y, x + image.width, y + image.height};
  if (!ClipRect(visible)) return false;
  ImageDesc part;
  part.InitSub(image, visible.left - x, visible.top - y, visible.right - visible.left, visible.bottom - visible.top);
  image.pixels = part.pixels;
  image.oddNibble = part.oddNibble;
  image.width = part.width;
  image.height = part.height;
  x = visible.left;
  y = visible.top;
  return true;
}

void ACanvas::PutIndex(int x, int y, uint8_t index) {
  if (InClip(x, y)) PutIndexUnclipped(x, y, index);
}

void ACanvas::Put15(int x, int y, uint16_t colour) {
  if (InClip(x, y)) Put15Unclipped(x, y, colour);
}

void ACanvas::PutRGB(int x, int y, Rgb colour) {
  if (InClip(x, y)) PutRGBUnclipped(x, y, colour);
}

void ACanvas::Put32(int x, int y, uint32_t colour) {
  if (InClip(x, y)) Put32Unclipped(x, y, colour);
}

void ACanvas::PutNative(int x, int y, uint32_t value) {
  if (InClip(x, y)) PutNativeUnclipped(x, y, value);
}

void ACanvas::FillRect(ARect rect) {
  if (ClipRect(rect)) FillRectUnclipped(rect);
}

void ACanvas::HLine(int y, int x0, int x1) {
  if (ClipHSpan(y, x0, x1)) HLineUnclipped(y, x0, x1);
}

void ACanvas::VLine(int x, int y0, int y1) {
  if (ClipVSpan(x, y0, y1)) VLineUnclipped(x, y0, y1);
}

void ACanvas::FrameRectUnclipped(const ARect& rect) {
  HLineUnclipped(rect.top, rect.left, rect.right);
  HLineUnclipped(rect.bottom - 1, rect.left, rect.right);
  // The sides start and stop one row in, as the two rows above already hold the corners. In a
  // frame one or two rows high they come out empty.
  VLineUnclipped(rect.left, rect.top + 1, rect.bottom - 1);
  VLineUnclipped(rect.right - 1, rect.top + 1, rect.bottom - 1);
}

void ACanvas::FrameRect(const ARect& rect) {
  // Each side is clipped by itself. Clipping the rectangle first would draw edges along the clip
  // border where the frame has none.
  HLine(rect.top, rect.left, rect.right);
  HLine(rect.bottom - 1, rect.left, rect.right);
  VLine(rect.left, rect.top + 1, rect.bottom - 1);
  VLine(rect.right - 1, rect.top + 1, rect.bottom - 1);
}

void ACanvas::RemapRectUnclipped(const ARect& rect, const AIndexTable& table) {
  // Each pixel is read before it is overwritten, so one pass in place is enough.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) PutIndexUnclipped(x, y, table[GetIndexUnclipped(x, y)]);
}

void ACanvas::RemapRect(ARect rect, const AIndexTable& table) {
  if (ClipRect(rect)) RemapRectUnclipped(rect, table);
}

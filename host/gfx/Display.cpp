#include "host/gfx/Display.h"

#include "host/gfx/device/Gs.h"
#include "host/gfx/device/Report.h"
#include "host/kernel/Device.h"

namespace host::gfx {
namespace {

constexpr int kClocksPerLine = 2560;
constexpr int kFirstClock = 636;
constexpr int kFirstFieldLine = 25;
/// A buffer with no more lines than this fills only one field.
constexpr int kFieldLines = 256;
constexpr int kBlankWidth = 640;
constexpr int kBlankHeight = 448;
constexpr uint32_t kRgb = 0x00FF'FFFF;

/// A read circuit that is switched on.
class Circuit {
 public:
  Circuit(const DispFb& source, const DisplayArea& area, const SMode2& mode)
      : mSource(source),
        mLayout(source.fbp * kBlocksPerPage, source.fbw, source.psm),
        mWidth((area.dw + 1) / (area.magh + 1)),
        mHeight(area.dh + 1),
        mRepeat((area.magv + 1) * (mode.interlaced && mode.ffmd ? 2 : 1)) {
    if (!mode.interlaced && mHeight <= kFieldLines) {
      mHeight *= 2;
      mRepeat *= 2;
    }
    if (mLayout.Bits() < 16) ReportOnce("cannot show pixel format 0x%02X", static_cast<int>(source.psm));
    const int lines = (mHeight + mRepeat - 1) / mRepeat;
    mMemory = &GetGs().MemoryFor(mLayout.PagesTouched(source.dbx, source.dby, source.dbx + mWidth, source.dby + lines));
  }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  /// Puts this circuit's 32-bit pixels at the start of a line of the screen, and returns that part.
  std::span<uint32_t> Read(int y, std::span<uint32_t> line) const {
    line = line.first(y < mHeight ? mWidth : 0);
    mMemory->ReadRun(mLayout, mSource.dbx, mSource.dby + y / mRepeat, line);
    if (mLayout.Bits() == 16) {
      for (uint32_t& pixel : line) pixel = WidenRgb(pixel) | pixel >> 15 << 31;
    }
    return line;
  }

 private:
  DispFb mSource;
  Layout mLayout;
  int mWidth, mHeight, mRepeat;
  const VideoMemory* mMemory;
};

/// From `under` at weight 0 to `over` at weight 256.
uint32_t Mix(uint32_t under, uint32_t over, uint32_t weight) {
  const auto mix = [&](uint32_t mask) {
    return ((under & mask) * (256 - weight) + (over & mask) * weight) >> 8 & mask;
  };
  return mix(0xFF00FF) | mix(0x00FF00);
}

void Merge(const PMode& mode, std::span<const uint32_t> over, std::span<uint32_t> line) {
  const uint32_t fixedWeight = mode.alp + (mode.alp == 255);
  for (size_t x = 0; x < over.size(); ++x) {
    line[x] = Mix(line[x], over[x], mode.mmod ? fixedWeight : std::min(2 * (over[x] >> 24), 256u));
  }
}

}  // namespace

DisplayEnvironment DisplayEnvironment::Default(Scan scan, Psm psm, int width, int height) {
  const bool interlaced = scan != Scan::Progressive;
  const int magnification = (kClocksPerLine + width - 1) / width;
  const int lines = scan == Scan::InterlacedFrame && height <= kFieldLines ? 2 * height : height;
  const DispFb source{.fbw = (width + kWidthUnit - 1) / kWidthUnit, .psm = psm};
  const DisplayArea area{.dx = kFirstClock,
                         .dy = interlaced ? 2 * kFirstFieldLine : kFirstFieldLine,
                         .magh = magnification - 1,
                         .dw = width * magnification - 1,
                         .dh = lines - 1};
  return {{.en2 = true, .crtmd = 1, .mmod = true, .amod = true},
          {interlaced, scan != Scan::InterlacedField},
          source,
          area,
          source,
          area};
}

void PutDisplay(const DisplayEnvironment& environment) {
  DisplayEnvironment& current = Device<DisplayEnvironment>() = environment;
  const auto cutToFields = []<class T>(T& fields) { fields = Unpack<T>(Pack(fields)); };
  cutToFields(current.pmode);
  cutToFields(current.dispfb1), cutToFields(current.display1);
  cutToFields(current.dispfb2), cutToFields(current.display2);
}

const DisplayEnvironment& CurrentDisplay() { return Device<DisplayEnvironment>(); }

Picture CaptureScreen() {
  const DisplayEnvironment& display = CurrentDisplay();
  std::optional<Circuit> over, under;
  if (display.pmode.en1) over.emplace(display.dispfb1, display.display1, display.smode2);
  if (display.pmode.en2 && !display.pmode.slbg) under.emplace(display.dispfb2, display.display2, display.smode2);

  Picture picture{std::max(over ? over->Width() : 0, under ? under->Width() : 0),
                  std::max(over ? over->Height() : 0, under ? under->Height() : 0)};
  if (picture.width == 0) return {kBlankWidth, kBlankHeight, std::vector<uint32_t>(kBlankWidth * kBlankHeight)};
  picture.pixels.assign(picture.width * picture.height, display.bgcolor);

  std::vector<uint32_t> overLine(picture.width);
  for (int y = 0; y < picture.height; ++y) {
    const std::span line = std::span(picture.pixels).subspan(y * picture.width, picture.width);
    if (under) under->Read(y, line);
    if (over) Merge(display.pmode, over->Read(y, overLine), line);
    for (uint32_t& pixel : line) pixel &= kRgb;
  }
  return picture;
}

}  // namespace host::gfx

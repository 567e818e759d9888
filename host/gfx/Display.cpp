#include "host/gfx/Display.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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

/// Where the screen begins: the top left corner of the circuits that are on, in video clocks and in the lines that
/// DISPLAY counts.
struct Origin {
  int clock = 0;
  int line = 0;
};

/// A read circuit that is switched on.
class Circuit {
 public:
  /// `memoryFor` gives the video memory that holds the pages that it is given, with their drawing done.
  template <class MemoryFor>
  Circuit(const DispFb& source, const DisplayArea& area, const SMode2& mode, const MemoryFor& memoryFor)
      : mSource(source),
        mArea(area),
        mLayout(source.fbp * kBlocksPerPage, source.fbw, source.psm),
        mClocksPerPixel(area.magh + 1),
        mWidth((area.dw + 1) / mClocksPerPixel),
        mHeight(area.dh + 1),
        mRepeat((area.magv + 1) * (mode.interlaced && mode.ffmd ? 2 : 1)) {
    if (!mode.interlaced && mHeight <= kFieldLines) {
      mHeight *= 2;
      mRepeat *= 2;
      mLinesPerUnit = 2;
    }
    if (mLayout.Bits() < 16) ReportOnce("cannot show pixel format 0x%02X", static_cast<int>(source.psm));
    const int lines = (mHeight + mRepeat - 1) / mRepeat;
    mMemory = &memoryFor(mLayout.PagesTouched(source.dbx, source.dby, source.dbx + mWidth, source.dby + lines));
    mPixels.resize(mWidth);
  }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int Clock() const { return mArea.dx; }
  int Line() const { return mArea.dy * mLinesPerUnit; }

  /// Puts the circuit where DISPLAY says, relative to the screen's origin: whole pixels, and the clocks of a pixel
  /// that are left over, which shift it by part of a pixel.
  void Place(const Origin& origin) {
    const int clocks = mArea.dx - origin.clock;
    mShift = clocks / mClocksPerPixel;
    mPartClocks = clocks % mClocksPerPixel;
    mTop = Line() - origin.line;
  }

  /// Fills a line of the screen with this circuit's 32-bit pixels, and `cover` with how much of each screen pixel
  /// it covers, from 0 to 256.
  void Read(int y, std::span<uint32_t> line, std::span<uint32_t> cover) {
    std::ranges::fill(cover, 0u);
    const int row = y - mTop;
    if (row < 0 || row >= mHeight) return;
    mMemory->ReadRun(mLayout, mSource.dbx, mSource.dby + row / mRepeat, mPixels);
    if (mLayout.Bits() == 16) {
      for (uint32_t& pixel : mPixels) pixel = WidenRgb(pixel) | pixel >> 15 << 31;
    }
    const int width = static_cast<int>(line.size());
    if (mPartClocks == 0) {
      for (int x = std::max(mShift, 0); x < std::min(mShift + mWidth, width); ++x) {
        line[x] = mPixels[x - mShift];
        cover[x] = 256;
      }
      return;
    }
    // A screen pixel takes its first clocks from the circuit's pixel before and the rest from the one that begins in
    // it.
    const uint32_t before = mPartClocks * 256 / mClocksPerPixel;
    for (int x = std::max(mShift, 0); x < std::min(mShift + mWidth + 1, width); ++x) {
      const int j = x - mShift;
      const bool hasBefore = j > 0, hasOwn = j < mWidth;
      if (hasBefore && hasOwn) {
        line[x] = MixAll(mPixels[j - 1], mPixels[j], 256 - before);
        cover[x] = 256;
      } else {
        line[x] = mPixels[hasOwn ? j : j - 1];
        cover[x] = hasOwn ? 256 - before : before;
      }
    }
  }

 private:
  /// From `under` at weight 0 to `over` at weight 256, alpha too.
  static uint32_t MixAll(uint32_t under, uint32_t over, uint32_t weight) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t a = under >> shift & 0xFF, b = over >> shift & 0xFF;
      mixed |= (a * (256 - weight) + b * weight) >> 8 << shift;
    }
    return mixed;
  }

  DispFb mSource;
  DisplayArea mArea;
  Layout mLayout;
  int mClocksPerPixel;
  int mWidth, mHeight, mRepeat;
  int mLinesPerUnit = 1;
  int mShift = 0, mPartClocks = 0, mTop = 0;
  const VideoMemory* mMemory;
  std::vector<uint32_t> mPixels;
};

/// From `under` at weight 0 to `over` at weight 256.
uint32_t Mix(uint32_t under, uint32_t over, uint32_t weight) {
  const auto mix = [&](uint32_t mask) {
    return ((under & mask) * (256 - weight) + (over & mask) * weight) >> 8 & mask;
  };
  return mix(0xFF00FF) | mix(0x00FF00);
}

/// Circuit 2, or the background colour, where circuit 2 does not cover the screen.
void Underlay(std::span<const uint32_t> under, std::span<const uint32_t> cover, std::span<uint32_t> line) {
  for (size_t x = 0; x < line.size(); ++x) line[x] = Mix(line[x], under[x], cover[x]);
}

void Merge(const PMode& mode, std::span<const uint32_t> over, std::span<const uint32_t> cover,
           std::span<uint32_t> line) {
  const uint32_t fixedWeight = mode.alp + (mode.alp == 255);
  for (size_t x = 0; x < line.size(); ++x) {
    if (cover[x] == 0) continue;
    const uint32_t weight = mode.mmod ? fixedWeight : std::min(2 * (over[x] >> 24), 256u);
    line[x] = Mix(line[x], over[x], weight * cover[x] >> 8);
  }
}

/// Video memory for snapshots, which goes back to the spares when its snapshot goes: a new one would cost more to clear
/// than a screen costs to copy. Snapshots go on other threads.
std::shared_ptr<VideoMemory> SpareMemory() {
  static std::mutex lock;
  static std::vector<std::unique_ptr<VideoMemory>> spares;
  std::unique_ptr<VideoMemory> memory;
  {
    const std::scoped_lock hold(lock);
    if (!spares.empty()) {
      memory = std::move(spares.back());
      spares.pop_back();
    }
  }
  if (!memory) memory = std::make_unique<VideoMemory>();
  return std::shared_ptr<VideoMemory>(memory.release(), [](VideoMemory* spare) {
    const std::scoped_lock hold(lock);
    spares.emplace_back(spare);
  });
}

/// The picture that `display` makes of video memory, which `memoryFor` gives as a circuit needs it.
template <class MemoryFor>
Picture Compose(const DisplayEnvironment& display, const MemoryFor& memoryFor) {
  std::optional<Circuit> over, under;
  if (display.pmode.en1) over.emplace(display.dispfb1, display.display1, display.smode2, memoryFor);
  if (display.pmode.en2 && !display.pmode.slbg)
    under.emplace(display.dispfb2, display.display2, display.smode2, memoryFor);

  Picture picture{std::max(over ? over->Width() : 0, under ? under->Width() : 0),
                  std::max(over ? over->Height() : 0, under ? under->Height() : 0)};
  if (picture.width == 0) return {kBlankWidth, kBlankHeight, std::vector<uint32_t>(kBlankWidth * kBlankHeight)};
  picture.pixels.assign(picture.width * picture.height, display.bgcolor);

  Origin origin{INT_MAX, INT_MAX};
  for (const std::optional<Circuit>* circuit : {&over, &under}) {
    if (*circuit) origin = {std::min(origin.clock, (*circuit)->Clock()), std::min(origin.line, (*circuit)->Line())};
  }
  if (over) over->Place(origin);
  if (under) under->Place(origin);

  std::vector<uint32_t> read(picture.width), cover(picture.width);
  for (int y = 0; y < picture.height; ++y) {
    const std::span line = std::span(picture.pixels).subspan(y * picture.width, picture.width);
    if (under) {
      under->Read(y, read, cover);
      Underlay(read, cover, line);
    }
    if (over) {
      over->Read(y, read, cover);
      Merge(display.pmode, read, cover, line);
    }
    for (uint32_t& pixel : line) pixel &= kRgb;
  }
  return picture;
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
  return Compose(CurrentDisplay(), [](const PageSet& pages) -> const VideoMemory& { return GetGs().MemoryFor(pages); });
}

ScreenSnapshot SnapshotScreen() {
  ScreenSnapshot snapshot;
  const DisplayEnvironment& display = snapshot.mDisplay = CurrentDisplay();
  // The pages that the circuits show are copied as they stand, which takes far less time than reading them through the
  // circuits, with those that the drawing which they still wait for touches; and that drawing is copied, to be done
  // into the copy where the picture is made. So the console goes on at once, and draws none of it unless it reads
  // those pages itself.
  std::shared_ptr<VideoMemory> copy = SpareMemory();
  bool on = false;
  PageSet shown;
  const auto note = [&](const PageSet& pages) -> const VideoMemory& {
    on = true;
    shown |= pages;
    return *copy;
  };
  if (display.pmode.en1) Circuit(display.dispfb1, display.display1, display.smode2, note);
  if (display.pmode.en2 && !display.pmode.slbg) Circuit(display.dispfb2, display.display2, display.smode2, note);
  if (!on) return snapshot;
  auto drawing = std::make_shared<DrawQueue::Copy>(GetGs().Queue().CopyFor(shown, *copy));
  if (!drawing->Empty()) snapshot.mDrawing = [drawing](VideoMemory& memory) { drawing->DrawInto(memory); };
  snapshot.mMemory = std::move(copy);
  return snapshot;
}

// A circuit that is on asked for the memory when the snapshot was taken, so the copy is there.
Picture ScreenSnapshot::ToPicture() {
  if (mDrawing) std::exchange(mDrawing, nullptr)(*mMemory);
  return Compose(mDisplay, [this](const PageSet&) -> const VideoMemory& { return *mMemory; });
}

}  // namespace host::gfx

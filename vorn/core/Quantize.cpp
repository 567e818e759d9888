/*
 * Maps a 32-bit picture onto a small palette made from base colours. Each base colour becomes an
 * entry of peak brightness and direction, and each entry fills 16 palette colours of rising
 * brightness. A pixel takes the entry nearest in direction, and its own brightness picks the
 * shade. BuildPalette and IndexOf must see the same entries in the same order, because an index is
 * the entry's position times 16 plus the shade.
 */
#include "vorn/core/Quantize.h"

#include <algorithm>

#include "host/base/Float.h"
#include "vorn/core/Console.h"
#include "vorn/render/image/ImageDesc.h"

namespace {

constexpr int kShades = 16;
constexpr size_t kMostEntries = APalette::kSize / kShades;
// One seventeenth, so the last of the 16 shades has 15/17 of its entry's full brightness.
constexpr float kShadeStep = 0.05882353f;
constexpr float kSameDirection = 0.02f;
constexpr uint8_t kTransparentIndex = 0;
constexpr uint8_t kBlackIndex = 16;
constexpr uint32_t kOpaque = 0x80000000;

PaletteEntry EntryOf(float r, float g, float b) {
  const float max = std::max({r, g, b});
  // Black has no direction and would divide by zero, so it gets a peak of 0 and the direction of
  // white. For example, (0.5, 0.25, 0) becomes peak 0.5 and direction (1, 0.5, 0).
  return max > 0 ? PaletteEntry{max, r / max, g / max, b / max} : PaletteEntry{0, 1, 1, 1};
}

float Distance(const PaletteEntry& a, const PaletteEntry& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

uint32_t Shade(const PaletteEntry& entry, float brightness) {
  const auto channel = [&](float value) -> uint32_t {
    return host::ToInt<uint8_t>(entry.max * value * brightness * 255.0f);
  };
  // Red goes into the lowest byte and blue into the third.
  return kOpaque | channel(entry.b) << 16 | channel(entry.g) << 8 | channel(entry.r);
}

uint8_t IndexOf(const uint8_t* rgba, std::span<const PaletteEntry> entries) {
  if (entries.empty() || rgba[3] == 0) return kTransparentIndex;
  const PaletteEntry pixel = EntryOf(rgba[0], rgba[1], rgba[2]);
  const auto nearest = std::ranges::min_element(entries, {}, [&](const auto& entry) { return Distance(entry, pixel); });
  // Pixel channels run to 255 but entry peaks to 1, so a step of 1/17 takes 255 over a peak of 1
  // to shade 15. A pixel brighter than its entry allows goes beyond that and is held at 15 below.
  const int shade = nearest->max > 0 ? host::ToInt(pixel.max / nearest->max * kShadeStep + 0.5f) : 0;
  // Shade 0 of the first entry would be index 0, which is transparent, so dark pixels of all
  // entries share the one opaque black.
  if (shade == 0) return kBlackIndex;
  return static_cast<uint8_t>((nearest - entries.begin()) * kShades + std::min(shade, kShades - 1));
}

}  // namespace

void AddPaletteColor(std::vector<PaletteEntry>& entries, float r, float g, float b) {
  const PaletteEntry added = EntryOf(r, g, b);
  for (PaletteEntry& entry : entries) {
    if (Distance(entry, added) >= kSameDirection) continue;
    if (entry.max < added.max) entry = added;
    // A near match ends the search even when nothing was replaced, so a dimmer duplicate takes up
    // no room.
    return;
  }
  if (entries.size() < kMostEntries) entries.push_back(added);
}

void BuildPalette(std::span<const PaletteEntry> entries, APalette& palette) {
  int count = 0;
  for (const PaletteEntry& entry : entries.first(std::min(entries.size(), kMostEntries))) {
    float brightness = 0;
    for (int shade = 0; shade < kShades; ++shade, brightness += kShadeStep) {
      palette.colours[count++] = Shade(entry, brightness);
    }
  }
  // With fewer than two entries the loop has not reached colour 16, so black is set here and the
  // count below is at least 17.
  palette.colours[kBlackIndex] = kOpaque;
  palette.colours[kTransparentIndex] = 0;
  palette.count = std::max(count, kBlackIndex + 1);
}

void QuantizeImage(const ImageDesc& source, ImageDesc& target, std::span<const BaseColour> colours) {
  if (source.format != ImageFormat::Rgba32 || target.format != ImageFormat::Indexed8 || target.width < source.width ||
      target.height < source.height) {
    Fatal("QuantizeImage: needs a 32-bit source and an 8-bit target that holds it\n");
  }
  std::vector<PaletteEntry> entries;
  for (const BaseColour& colour : colours) AddPaletteColor(entries, colour.r, colour.g, colour.b);
  // An existing palette is refilled in place, so whatever else shares it gets the new colours too.
  if (!target.palette) target.palette = std::make_shared<APalette>();
  BuildPalette(entries, *target.palette);

  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) target.Row(y)[x] = IndexOf(source.Row(y) + x * sizeof(uint32_t), entries);
  }
}

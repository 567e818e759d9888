#pragma once

// Turns a 32-bit picture into indices over a palette of a few base colours, each in 16 shades.

#include <span>
#include <vector>

struct APalette;
struct ImageDesc;

/// Channels from 0 to 1.
struct BaseColour {
  float r, g, b;
};

/// A colour as its brightest channel and its direction, in which that channel is 1.
struct PaletteEntry {
  float max, r, g, b;
};

/// Of two colours with the same direction the brighter stays. A 17th direction finds no room and is left out.
void AddPaletteColor(std::vector<PaletteEntry>& entries, float r, float g, float b);

/// Entry i fills the colours from 16 i on, dark to bright. Colour 0 is transparent and colour 16 black.
void BuildPalette(std::span<const PaletteEntry> entries, APalette& palette);

/// Fills the pixels and the palette of `target`, an 8-bit picture at least as large as `source`.
void QuantizeImage(const ImageDesc& source, ImageDesc& target, std::span<const BaseColour> colours);

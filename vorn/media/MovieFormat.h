#pragma once

// A ".mmv" movie is a sequence of timed chunks: "MOVS", a "MOVT" for each picture track, then the data.

#include <cstdint>
#include <string_view>

/// Four characters as they read from a file, the first in the low byte.
constexpr uint32_t MovieTagOf(std::string_view text) {
  uint32_t tag = 0;
  for (int i = 3; i >= 0; --i) tag = tag << 8 | static_cast<uint8_t>(text[i]);
  return tag;
}

enum class MovieTag : uint32_t {
  Start = MovieTagOf("MOVS"),
  Track = MovieTagOf("MOVT"),
  Frame = MovieTagOf("FRAM"),
  Palette = MovieTagOf("PALL"),
  Blank = MovieTagOf("BLAK"),  ///< The payload is a 32-bit colour.
  Loop = MovieTagOf("LOOP"),   ///< Its time is the length of one pass.
  SoundHeader = MovieTagOf("SNDH"),
  SoundBody = MovieTagOf("SNDB"),
  SoundPage = MovieTagOf("SNDP"),
};

inline constexpr int kMovieTracks = 16;

struct MovieChunkHeader {
  static constexpr int kSize = 16;

  MovieTag tag;
  uint32_t track;
  uint32_t size;  ///< Of the payload.
  int32_t ticks;  ///< In the unit of the movie's owner.
};

/// What is used of a "MOVT" payload. A track is present when it has a width.
struct MovieTrackInfo {
  static constexpr int kSize = 44;
  static constexpr int kWidthOffset = 4;

  int16_t width = 0;
  int16_t height = 0;
};

/// Offsets in a "FRAM" payload, which begins with the picture's column and row as 16 bits each.
namespace MovieFrame {
inline constexpr int kFlags = 8;
inline constexpr int kImage = 12;  ///< A stored `ImageDesc`.
inline constexpr int kPixels = 36;
}  // namespace MovieFrame

/// Offsets in a "PALL" payload, which begins with a 32-bit count.
namespace MoviePalette {
inline constexpr int kFlags = 4;
inline constexpr int kEntries = 8;
inline constexpr int kMaxEntries = 256;
}  // namespace MoviePalette

#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "host/sound/SoundTypes.h"
#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

inline constexpr double kMoviePicturesPerSecond = 30000.0 / 1001;

struct MoviePixel {
  uint8_t red = 0, green = 0, blue = 0;
};

struct Movie {
  int width = 640, height = 480;  ///< multiples of 16, up to 720 by 480
  int pictures = 0;
  /// Fills a picture, row by row; it starts black.
  std::function<void(int picture, std::span<MoviePixel> pixels)> draw;
  /// Gives each frame of the sound in turn, at 48 kHz; without it the movie has no sound stream.
  /// The players stop feeding sound once the file is read, so keep the last half second silent.
  std::function<host::StereoSample(int frame)> sound;
  int quantiser = 4;  ///< 2, the finest, to 31
};

/// The movie as a program stream. The same movie always gives the same bytes.
Bytes EncodeMovie(const Movie& movie);

}  // namespace sampledisc

/*
 * Hands the encoder two callbacks that compute each pixel and sample from the picture or frame
 * number alone, so no state passes between calls.
 */
#include "tests/support/TestMovie.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace test {

using sampledisc::MoviePixel;

sampledisc::Bytes TestMovie(int pictures, bool band) {
  constexpr int kBandRows = 16, kBandStep = 4;
  return sampledisc::EncodeMovie({
      .width = kMovieWidth,
      .height = kMovieHeight,
      .pictures = pictures,
      .draw =
          [band](int picture, std::span<MoviePixel> pixels) {
            for (int i = 0; i < kMovieWidth * kMovieHeight; ++i) {
              pixels[i] = i % kMovieWidth < kMovieWidth / 2 ? MoviePixel{255, 255, 255} : MoviePixel{230, 20, 20};
            }
            if (!band) return;
            // The level is 252 at picture 63 and stays at 255 from picture 64 on; without the cap
            // the cast would wrap to 0.
            const auto level = static_cast<uint8_t>(std::min(255, kBandStep * picture));
            // The band is the last 16 rows, 2048 pixels, over both halves.
            std::fill(pixels.end() - kMovieWidth * kBandRows, pixels.end(), MoviePixel{level, level, level});
          },
      .sound =
          [](int frame) {
            const auto value = static_cast<int16_t>(
                kMovieToneAmplitude * std::sin(2 * std::numbers::pi * kMovieToneHz * frame / host::kSampleRate));
            return host::StereoSample{value, value};
          },
  });
}

}  // namespace test

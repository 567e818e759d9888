#pragma once

#include "sampledisc/media/MovieEncoder.h"

namespace test {

/// The test movie's picture size and its tone.
inline constexpr int kMovieWidth = 128, kMovieHeight = 96;
inline constexpr double kMovieToneHz = 440;
inline constexpr int kMovieToneAmplitude = 8000;

/// A movie of `pictures` pictures, white on the left half and red on the right, with a steady tone. With `band`, a
/// band along the bottom brightens picture by picture, so that the picture shown tells how far the movie has come.
sampledisc::Bytes TestMovie(int pictures, bool band = false);

}  // namespace test

#pragma once

// The vector unit's standard microprogram: it transforms, lights, clips and draws the batches that a renderer unpacks
// into the double buffer. A start code begins a pass and reads that pass's constants from the half it finds filled;
// each continue code draws the next batch, in the other half, with the constants kept from the start.
//
// Layouts, in quadwords from the start of the half (qN is quadword N):
// - Triangles (kTextured, kUntextured): q0 the inverse guard ratios, q1-4 object to clip, q5 the colour scale, q6 and
//   q7 the screen scale and offset (fog scale and offset in w), q8-10 the texture matrix (rows u, v and offset), q11
//   the triangle tag, q12 the tag for clipped fans, q13 the light vector, q14-16 emissive, ambient and diffuse, q17
//   the flags (vertex emissive, ambient, diffuse, alpha). q18 holds (V, T, lighting entry, clip); then V vertices of
//   four quadwords (position, normal, colour, texture coordinates; the last is not read untextured) and T triangles,
//   whose x, y and z are the corners' offsets from q19. With clip set, triangles are cut at the near and far planes and
//   at the guard band.
// - Lines (kLines): q0-3 object to clip, q4 the tag, q5 and q6 the screen, q7 the colour as integers, q8 (V, E), the
//   positions at 9 + 2i and then E pairs of offsets from q9. A line with an end outside the guard band is dropped.
// - Sprites (kSprites): q0-3 world to clip, q4 the colour scale, q5 the tag, q6 and q7 the screen, q8 the clip scale of
//   a sprite's size; q9 the count n, then n pairs (colour; centre with half the size in w). A sprite whose centre is
//   outside the guard band, or whose corners leave the window coordinates, is dropped.
// - Instances (kInstances): q0-3 world to clip, q4 the colour scale, q5 and q6 the screen, q7-9 the texture matrix,
//   q10 the tag, q11-13 emissive, ambient and diffuse, q14 the flags, q15 (V, T, lighting entry, A), the vertices from
//   16 and the triangles after them; every packet has its count at A, followed by that many transforms of four
//   quadwords. Triangles that leave the guard band are dropped.
//
// Lighting entries, chosen by the batch: kUnlit takes the vertex colour; kDirectional adds to the emissive colour
// the ambient and the diffuse colour times the cosine towards the light vector; kPoint does the same towards the point
// in the light vector, both terms weakened linearly to nothing at its range in w; kEmissive gives the emissive colour
// alone. Flags replace the emissive colour by the vertex colour, multiply ambient or diffuse by it, and take the
// vertex alpha in place of the diffuse alpha. Results are clamped to 0..1.
//
// No constant says which faces are back faces, so both sides are drawn.

#include <functional>

namespace host::gfx {

class VectorUnit;

namespace program {

inline constexpr int kTextured = 0;
inline constexpr int kLines = 450;
inline constexpr int kSprites = 600;
inline constexpr int kUnlit = 750;
inline constexpr int kDirectional = 760;
inline constexpr int kPoint = 860;
inline constexpr int kInit = 960;
inline constexpr int kEmissive = 980;
inline constexpr int kInstances = 1030;
inline constexpr int kUntextured = 1230;

}  // namespace program

/// Loads every entry of the standard microprogram.
void LoadStandardProgram(VectorUnit& unit);
/// A fresh routine for one of the entries that a start code may name; null for any other.
std::function<void(VectorUnit&)> StandardRoutine(int entry);

}  // namespace host::gfx

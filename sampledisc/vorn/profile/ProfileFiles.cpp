/*
 * Draws an avatar maker's pictures from formulas and writes ready-made profiles and a save icon,
 * so no art has to be supplied. Outlines are functions giving a signed distance, and Designs()
 * holds them in one table that the rest builds on: InventoryPieces() publishes the names and
 * sizes, AddInventory() turns the shapes into textures, and the profile writer looks pieces up by
 * name in the same list. A name or position changed in that table therefore reaches the textures,
 * the inventory and the profiles alike. The drawing functions return an image that points into a
 * buffer owned by the caller, so an image is valid until that buffer is filled again.
 */
#include "sampledisc/vorn/profile/ProfileFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/scene/Scene.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/profile/avatar/VornAppearance.h"
#include "vorn/render/image/APalette.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace sampledisc {
namespace {

/// The avatar pictures' side, and how far in front of the avatar their camera stands: close enough that the tallest
/// pre-made avatar, from its legs to its horns, fills most of the picture.
constexpr int kPersonaSize = 128;
constexpr float kPersonaCameraDistance = 240;
constexpr int kSpectrumWidth = 256;
constexpr int kSpectrumHeight = 16;
constexpr int kFrameSize = 64;
// The slot textures made in AddInventory() are numbered from 1 to this count, not from 0.
constexpr int kPersonaSlots = 4;
constexpr int32_t kProfileVersion = 2;
/// A campaign with no level records yet: its version and a count of 0. The game fills in its levels on loading.
constexpr int32_t kCampaignVersion = 2;
constexpr float kPi = 3.14159265f;

using Shape = std::function<float(float x, float y)>;  ///< below 0 inside, on [-1, 1] squared, y up

// The true distance to the rim, in units where the picture is 2 wide: a circle of radius 0.9 gives
// -0.9 at its centre, 0 on its rim and rising positive values outside.
float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
/// Below 0 inside as far as to the nearest side, so that a box is shaded like every other shape.
float Box(float x, float y, float cx, float cy, float hx, float hy, float round = 0) {
  // The box is shrunk by `round` and the last subtraction grows it back with curved corners. With
  // hx 0.7, hy 0.85 and round 0.6, the middle of the right side has qx 0.6 and qy -0.25, so the
  // result is 0.6 + 0 - 0.6 = 0, on the edge. At the centre it is 0 - 0.1 - 0.6 = -0.7, the way to
  // the nearest side. `round` has to stay within the smaller half side, or the box comes out
  // larger than hx and hy say.
  const float qx = std::abs(x - cx) - hx + round, qy = std::abs(y - cy) - hy + round;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
}
// The smaller distance wins, so a point counts as inside when either shape holds it.
float Union(float a, float b) { return std::min(a, b); }
float Cut(float a, float b) { return std::max(a, -b); }
// The tip is at `top` and the full width at `bottom`, so `top` has to be the greater. Callers pass
// -y to turn it over, and then both limits are in flipped terms: (x, -y, 0.92, -0.3, ...) has its
// tip at y = -0.92 and its base at y = 0.3. There is no centre to pass, so callers shift x or y
// themselves.
float Triangle(float x, float y, float top, float bottom, float halfWidth) {
  // Beyond the tip and the base the value jumps straight to 1, and inside it is measured sideways
  // to the slanting sides. The base thus ends in a hard line, which many designs cover with
  // another shape.
  if (y > top || y < bottom) return 1;
  // The half width falls evenly from halfWidth at the bottom to 0 at the tip: with limits 0.7 and
  // -0.7 and a halfWidth of 0.55, it is 0.275 at y = 0.
  const float half = halfWidth * (top - y) / (top - bottom);
  return std::abs(x) - half;
}

/// An ellipse's distance, close enough to the true one near its edge for smooth outlines.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  // Scales the ellipse to a unit circle, measures there and scales back by the smaller radius,
  // which is exact along the short axis and too small along the long one. Both radii must stay
  // above 0; designs that let a radius vary with y, such as 0.62 - 0.12 * y, keep it positive over
  // the whole picture.
  return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * std::min(rx, ry);
}

/// A piece: its outline, and inside it optionally a lighter patch (a belly, a glint) and dark marks (pupils).
struct PieceDesign {
  InventoryPiece piece;
  Shape shape;
  // An empty function means no patch; PieceImage() tests for that before calling it, and likewise
  // for `ink`.
  Shape light = nullptr;
  Shape ink = nullptr;
};

/// A body stamp: 128 pixels, coloured and open to RANDOMIZE, with a lighter belly unless it has none.
PieceDesign Body(
    const char* name, Shape outline,
    Shape belly = [](float x, float y) { return Ellipse(x, y, 0, -0.22f, 0.34f, 0.3f); }) {
  // "egg" becomes "vorn_body_eggBcr.tex". Leaving out the belly gives the default one, whereas
  // passing nullptr gives an empty function and so no belly, as the star, the donut and the moon
  // do.
  return {{std::string("vorn_body_") + name + "Bcr.tex", 128}, std::move(outline), std::move(belly)};
}

/// A 64-pixel piece of any other kind, coloured and open to RANDOMIZE: "vorn_<stem><letter>cr.tex".
PieceDesign Piece(const std::string& stem, char letter, Shape outline, Shape light = nullptr, Shape ink = nullptr) {
  // Stem "head_cat" with letter 'H' gives "vorn_head_catHcr.tex". The ending must stay four
  // characters long, because AddInventory() cuts off exactly that many to form the bitmap's name.
  return {{"vorn_" + stem + letter + "cr.tex", 64}, std::move(outline), std::move(light), std::move(ink)};
}
PieceDesign Head(const char* name, Shape outline) {
  return Piece(std::string("head_") + name, 'H', std::move(outline));
}
// The second shape goes to the dark marks, not to the lighter patch: the nullptr in the call skips
// `light`, which comes before `ink` in Piece().
PieceDesign Eyes(const char* name, Shape outline, Shape pupils = nullptr) {
  return Piece(std::string("eyes_") + name, 'E', std::move(outline), nullptr, std::move(pupils));
}
PieceDesign Nose(const char* name, Shape outline, Shape light = nullptr, Shape ink = nullptr) {
  return Piece(std::string("nose_") + name, 'N', std::move(outline), std::move(light), std::move(ink));
}
PieceDesign Mouth(const char* name, Shape outline, Shape light = nullptr) {
  return Piece(std::string("mouth_") + name, 'M', std::move(outline), std::move(light));
}
/// A detail's stem names its kind (deco, horn, antenna, crown, spikes), as its letter does.
PieceDesign Detail(const char* stem, Shape outline, char letter, Shape light = nullptr) {
  return Piece(stem, letter, std::move(outline), std::move(light));
}
PieceDesign Logo(const char* name, Shape outline, Shape light = nullptr, Shape ink = nullptr) {
  return Piece(std::string("logo_") + name, 'L', std::move(outline), std::move(light), std::move(ink));
}

// The table is built on the first call and lives as long as the program, so references into it
// stay valid. Its order is passed on unchanged by InventoryPieces(), so a new piece belongs at the
// end; one put in between would shift the position of those after it.
const std::vector<PieceDesign>& Designs() {
  static const std::vector<PieceDesign> designs = {
      {{"vorn_body_roundBcr.tex", 128},
       [](float x, float y) { return Box(x, y, 0, -0.05f, 0.7f, 0.85f, 0.6f); },
       [](float x, float y) { return Circle(x * 1.25f, y, 0, -0.2f, 0.5f); }},
      {{"vorn_body_bellBcr.tex", 128},
       [](float x, float y) { return Union(Circle(x, y, 0, 0.35f, 0.5f), Box(x, y, 0, -0.4f, 0.75f, 0.5f, 0.3f)); },
       [](float x, float y) { return Circle(x * 1.1f, y, 0, -0.35f, 0.42f); }},
      {{"vorn_body_pebbleBcr.tex", 128},
       [](float x, float y) { return Circle(x * 0.8f, y, 0, 0, 0.75f); },
       [](float x, float y) { return Circle(x, y, 0, -0.18f, 0.42f); }},
      {{"vorn_head_roundHcr.tex", 64}, [](float x, float y) { return Circle(x, y, 0, 0, 0.9f); }},
      {{"vorn_head_boxHcr.tex", 64}, [](float x, float y) { return Box(x, y, 0, 0, 0.85f, 0.75f, 0.25f); }},
      {{"vorn_eyes_dotsEcr.tex", 64},
       [](float x, float y) { return Union(Circle(x, y, -0.45f, 0, 0.38f), Circle(x, y, 0.45f, 0, 0.38f)); },
       nullptr,
       [](float x, float y) { return Union(Circle(x, y, -0.38f, -0.06f, 0.17f), Circle(x, y, 0.52f, -0.06f, 0.17f)); }},
      {{"vorn_eyes_visorEcr.tex", 64},
       [](float x, float y) { return Box(x, y, 0, 0, 0.9f, 0.26f, 0.24f); },
       [](float x, float y) { return Box(x, y, -0.35f, 0.08f, 0.3f, 0.05f, 0.05f); }},
      {{"vorn_eyes_oneEcr.tex", 64},
       [](float x, float y) { return Circle(x, y, 0, 0, 0.75f); },
       nullptr,
       [](float x, float y) { return Circle(x, y, 0.08f, -0.05f, 0.32f); }},
      {{"vorn_nose_buttonNcr.tex", 64}, [](float x, float y) { return Circle(x, y, 0, 0, 0.45f); }},
      {{"vorn_nose_beakNcr.tex", 64}, [](float x, float y) { return Triangle(x, y, 0.7f, -0.7f, 0.55f); }},
      {{"vorn_mouth_smileMcr.tex", 64},
       [](float x, float y) { return Cut(Circle(x, y, 0, 0.5f, 0.9f), Circle(x, y, 0, 0.8f, 0.95f)); }},
      {{"vorn_mouth_ohMcr.tex", 64},
       [](float x, float y) { return Cut(Circle(x, y, 0, 0, 0.6f), Circle(x, y, 0, 0, 0.3f)); }},
      {{"vorn_deco_starDcr.tex", 64},
       [](float x, float y) {
         // The radius swings between 0.2 and 0.9 five times round the circle. The cosine peaks at
         // angle 0, so one tip points to the right.
         const float angle = std::atan2(y, x), radius = 0.55f + 0.35f * std::cos(5 * angle);
         return std::hypot(x, y) - radius;
       }},
      {{"vorn_deco_ringDcr.tex", 64},
       [](float x, float y) { return Cut(Circle(x, y, 0, 0, 0.9f), Circle(x, y, 0, 0, 0.6f)); }},
      {{"vorn_horn_curlRcr.tex", 64},
       [](float x, float y) { return Cut(Circle(x, y, 0.2f, 0, 0.8f), Circle(x, y, 0.5f, 0.1f, 0.65f)); }},
      {{"vorn_horn_spikeRcr.tex", 64}, [](float x, float y) { return Triangle(x, y, 0.95f, -0.95f, 0.4f); }},
      {{"vorn_antenna_ballAcr.tex", 64},
       [](float x, float y) { return Union(Circle(x, y, 0, 0.6f, 0.3f), Box(x, y, 0, -0.2f, 0.13f, 0.7f)); }},
      {{"vorn_antenna_forkAcr.tex", 64},
       [](float x, float y) {
         return Union(Box(x, y, 0, -0.4f, 0.12f, 0.55f),
                      Union(Box(x, y, -0.35f, 0.4f, 0.12f, 0.45f), Box(x, y, 0.35f, 0.4f, 0.12f, 0.45f)));
       }},
      {{"vorn_crown_pointsCcr.tex", 64},
       [](float x, float y) {
         // The cosine peaks at x = 0 and x = ±0.8 and is 0 at x = ±0.4, which makes three teeth
         // reaching y = 0.75 with gaps down to 0.3.
         const float teeth = 0.3f + 0.45f * std::abs(std::cos(x * 2.5f * kPi / 2));
         // The teeth start at -0.3, below the band's top at -0.2, so the two overlap without a
         // gap. Their value is a flat -0.1, deeper than the outline is wide, so they are evenly
         // shaded and carry no dark rim of their own.
         return Union(Box(x, y, 0, -0.5f, 0.9f, 0.3f), y < teeth && std::abs(x) < 0.9f && y > -0.3f ? -0.1f : 1.0f);
       }},
      {{"vorn_crown_bandCcr.tex", 64}, [](float x, float y) { return Box(x, y, 0, 0, 0.95f, 0.35f, 0.1f); }},
      {{"vorn_spikes_rowScr.tex", 64},
       [](float x, float y) {
         // Repeats the same tooth every 0.5 across, with `local` running from -0.25 to 0.25 in it.
         // Adding 1 keeps the argument at 0 or above, as fmod would return negative remainders for
         // negative x.
         const float local = std::fmod(x + 1, 0.5f) - 0.25f;
         // At the foot, y = -0.6, a tooth is 0.25 wide to either side, so neighbours just touch;
         // at y = 0.9 the width reaches 0, and above that the result is positive, outside.
         return y < -0.6f ? 1.0f : std::abs(local) - 0.25f * (0.9f - y) / 1.5f;
       }},
      {{"vorn_spikes_fanScr.tex", 64},
       [](float x, float y) {
         // Angles are taken from a pivot low in the picture, at (0, -0.8), from which the blades
         // spread.
         const float angle = std::atan2(y + 0.8f, x);
         // Drops what is more than 1.6 from the pivot or within 0.3 radians of the horizontal,
         // which also removes the negative angles below the pivot before fmod sees them. Blades
         // repeat every 0.5 radians and are 0.12 wide to either side. The result is in radians,
         // not a length, so edges soften differently near the pivot and far from it.
         return std::hypot(x, y + 0.8f) > 1.6f || angle < 0.3f || angle > kPi - 0.3f
                    ? 1.0f
                    : std::abs(std::fmod(angle, 0.5f) - 0.25f) - 0.12f;
       }},
      {{"vorn_legs_stubLcr.tex", 64},
       [](float x, float y) {
         return Union(Box(x, y, -0.45f, 0, 0.22f, 0.8f, 0.2f), Box(x, y, 0.45f, 0, 0.22f, 0.8f, 0.2f));
       }},
      {{"vorn_legs_wheelLcr.tex", 64},
       [](float x, float y) { return Cut(Circle(x, y, 0, 0, 0.9f), Circle(x, y, 0, 0, 0.35f)); }},
      // Bodies of every other build, so that the maker offers a full grid of them; after the pieces above, whose ids
      // stay as they were.
      Body("egg", [](float x, float y) { return Ellipse(x, y, 0, -0.05f, 0.62f - 0.12f * y, 0.9f); }),
      Body("bean",
           [](float x, float y) {
             return Union(Ellipse(x, y, -0.22f, 0.15f, 0.5f, 0.7f), Ellipse(x, y, 0.25f, -0.2f, 0.55f, 0.65f));
           }),
      Body("pear", [](float x, float y) { return Union(Circle(x, y, 0, 0.42f, 0.4f), Circle(x, y, 0, -0.3f, 0.65f)); }),
      Body("block", [](float x, float y) { return Box(x, y, 0, 0, 0.75f, 0.85f, 0.15f); }),
      Body("barrel", [](float x, float y) { return Box(x, y, 0, 0, 0.7f, 0.88f, 0.45f); }),
      Body("cone",
           [](float x, float y) {
             // The box, from y = -0.87 to -0.57, covers the triangle's base at -0.6 and gives the
             // cone a rounded foot.
             return Union(Triangle(x, y, 0.92f, -0.6f, 0.8f), Box(x, y, 0, -0.72f, 0.8f, 0.15f, 0.1f));
           }),
      Body("diamond", [](float x, float y) { return (std::abs(x) / 0.8f + std::abs(y) / 0.95f - 1) * 0.6f; }),
      Body("heart",
           [](float x, float y) {
             // Two circles make the lobes. The triangle is turned over by -y, with its tip at y =
             // -0.92 and its base at y = 0.3, up among the circles. The other hearts here are
             // built in the same way.
             return Union(Union(Circle(x, y, -0.38f, 0.32f, 0.47f), Circle(x, y, 0.38f, 0.32f, 0.47f)),
                          Triangle(x, -y, 0.92f, -0.3f, 0.82f));
           }),
      Body("cloud",
           [](float x, float y) {
             return Union(Union(Circle(x, y, -0.45f, -0.1f, 0.42f), Circle(x, y, 0.45f, -0.1f, 0.42f)),
                          Union(Circle(x, y, 0, 0.25f, 0.52f), Circle(x, y, 0, -0.38f, 0.45f)));
           }),
      Body(
          "star",
          [](float x, float y) {
            // Taking a quarter turn off the cosine's argument makes it peak at 90 degrees (5 * 90
            // - 90 = 360), so a tip points straight up. The radius runs from 0.46 to 0.9.
            return std::hypot(x, y) - (0.68f + 0.22f * std::cos(5 * std::atan2(y, x) - kPi / 2));
          },
          nullptr),
      Body("blob",
           [](float x, float y) {
             const float a = std::atan2(y, x);
             // The angle is multiplied by whole numbers, so the outline closes where atan2 jumps
             // from pi to -pi; a factor such as 2.5 would leave a step on the left side. The
             // radius cannot pass 0.74 + 0.1 + 0.06 = 0.9, which keeps the blob in the picture.
             return std::hypot(x, y) - (0.74f + 0.1f * std::sin(3 * a) + 0.06f * std::cos(5 * a));
           }),
      Body("tall", [](float x, float y) { return Box(x, y, 0, 0, 0.45f, 0.92f, 0.4f); }),
      Body("wide", [](float x, float y) { return Box(x, y, 0, -0.1f, 0.92f, 0.6f, 0.5f); }),
      Body(
          "donut", [](float x, float y) { return Cut(Circle(x, y, 0, 0, 0.88f), Circle(x, y, 0, 0.05f, 0.32f)); },
          nullptr),
      Body("gem",
           [](float x, float y) { return std::max(std::abs(x) * 0.866f + std::abs(y) * 0.5f, std::abs(y)) - 0.82f; }),
      Body("pill",
           [](float x, float y) {
             // Turns the axes by 45 degrees, so that an upright box function draws a slanted pill
             // from lower left to upper right. The factor is 1 / sqrt(2), which leaves lengths
             // unchanged.
             const float along = (x + y) * 0.7071f, across = (y - x) * 0.7071f;
             return Box(along, across, 0, 0, 0.95f, 0.45f, 0.45f);
           }),
      Body(
          "moon", [](float x, float y) { return Cut(Circle(x, y, 0, 0, 0.88f), Circle(x, y, 0.45f, 0.28f, 0.62f)); },
          nullptr),
      Body("snowman",
           [](float x, float y) { return Union(Circle(x, y, 0, -0.35f, 0.56f), Circle(x, y, 0, 0.48f, 0.4f)); }),
      Body("dome",
           [](float x, float y) {
             // The largest of several distances is the part they share: below a wide circle whose
             // top is at y = 0.8, above a floor at y = -0.78 and between sides at x = ±0.92.
             return std::max({Circle(x, y, 0, -0.6f, 1.4f), -0.78f - y, std::abs(x) - 0.92f});
           }),
      Body("drop",
           [](float x, float y) { return Union(Circle(x, y, 0, -0.28f, 0.62f), Triangle(x, y, 0.95f, -0.1f, 0.52f)); }),
      Body("squircle",
           [](float x, float y) {
             // A circle's formula with fourth powers instead of squares, which gives flat sides
             // and full corners. The edge is at 0.82 on the axes and at about 0.69 in both x and y
             // on the diagonal, where a circle would be at 0.58.
             return std::pow(std::pow(std::abs(x), 4.0f) + std::pow(std::abs(y), 4.0f), 0.25f) - 0.82f;
           }),
      // Heads, faces, details and logos of every other kind, so that each of the maker's grids is full.
      Head("oval", [](float x, float y) { return Ellipse(x, y, 0, 0, 0.62f, 0.9f); }),
      Head("wide", [](float x, float y) { return Ellipse(x, y, 0, 0, 0.92f, 0.58f); }),
      Head("egg", [](float x, float y) { return Ellipse(x, y, 0, 0, 0.68f + 0.22f * y, 0.9f); }),
      Head("acorn",
           [](float x, float y) { return Union(Ellipse(x, y, 0, -0.2f, 0.6f, 0.7f), Ellipse(x, y, 0, 0.35f, 0.85f, 0.42f)); }),
      Head("diamond", [](float x, float y) { return (std::abs(x) / 0.85f + std::abs(y) / 0.92f - 1) * 0.6f; }),
      Head("hex", [](float x, float y) { return std::max(std::abs(y) * 0.866f + std::abs(x) * 0.5f, std::abs(x)) - 0.82f; }),
      Head("octagon",
           [](float x, float y) { return std::max({std::abs(x), std::abs(y), (std::abs(x) + std::abs(y)) * 0.7071f}) - 0.8f; }),
      Head("cat",
           [](float x, float y) {
             // The ears are one triangle drawn twice, with x shifted by 0.5 either way: passing x
             // + 0.5 moves the shape to the left.
             return Union(Circle(x, y, 0, -0.15f, 0.72f),
                          Union(Triangle(x + 0.5f, y, 0.95f, 0.2f, 0.32f), Triangle(x - 0.5f, y, 0.95f, 0.2f, 0.32f)));
           }),
      Head("bear",
           [](float x, float y) {
             return Union(Circle(x, y, 0, -0.12f, 0.7f),
                          Union(Circle(x, y, -0.58f, 0.55f, 0.3f), Circle(x, y, 0.58f, 0.55f, 0.3f)));
           }),
      Head("mushroom",
           [](float x, float y) {
             // The cap is an ellipse kept only above y = -0.05. The stem reaches up to y = -0.03,
             // just past that cut, so the two join.
             return Union(std::max(Ellipse(x, y, 0, -0.05f, 0.95f, 0.9f), -0.05f - y), Box(x, y, 0, -0.45f, 0.38f, 0.42f, 0.15f));
           }),
      Head("bulb",
           [](float x, float y) { return Union(Circle(x, y, 0, 0.2f, 0.68f), Box(x, y, 0, -0.65f, 0.32f, 0.28f, 0.08f)); }),
      Head("heart",
           [](float x, float y) {
             return Union(Union(Circle(x, y, -0.42f, 0.3f, 0.5f), Circle(x, y, 0.42f, 0.3f, 0.5f)),
                          Triangle(x, -y, 0.95f, -0.3f, 0.88f));
           }),
      Head("shield",
           [](float x, float y) { return Union(Box(x, y, 0, 0.45f, 0.8f, 0.42f, 0.1f), Triangle(x, -y, 0.95f, -0.1f, 0.8f)); }),
      Head("screen",
           [](float x, float y) { return Union(Box(x, y, 0, 0.1f, 0.9f, 0.62f, 0.12f), Box(x, y, 0, -0.72f, 0.3f, 0.12f)); }),
      Head("lemon", [](float x, float y) { return std::max(Circle(x, y, 0, -0.55f, 1.08f), Circle(x, y, 0, 0.55f, 1.08f)); }),
      Head("pumpkin",
           [](float x, float y) {
             return Union(Ellipse(x, y, 0, -0.05f, 0.42f, 0.75f),
                          Union(Ellipse(x, y, -0.42f, -0.08f, 0.45f, 0.68f), Ellipse(x, y, 0.42f, -0.08f, 0.45f, 0.68f)));
           }),
      Head("squircle",
           [](float x, float y) { return std::pow(std::pow(std::abs(x), 4.0f) + std::pow(std::abs(y), 4.0f), 0.25f) - 0.8f; }),
      Head("peak", [](float x, float y) { return Union(Triangle(x, y, 0.95f, -0.2f, 0.8f), Circle(x, y, 0, -0.25f, 0.62f)); }),
      Head("ghost",
           [](float x, float y) {
             // Above y = 0.1 the outline is a circle, below it straight sides with the same 0.78
             // reach, so the halves meet without a step. The hem swings 0.12 about y = -0.9 and
             // repeats every 0.5 across.
             return y > 0.1f ? Circle(x, y, 0, 0.1f, 0.78f)
                             : std::max(std::abs(x) - 0.78f, -0.9f + 0.12f * std::cos(x * 4 * kPi) - y);
           }),
      Head("robot",
           [](float x, float y) { return Union(Box(x, y, 0, 0, 0.68f, 0.72f, 0.06f), Box(x, y, 0, 0.05f, 0.92f, 0.2f, 0.06f)); }),
      Head("flower",
           [](float x, float y) { return std::hypot(x, y) - (0.72f + 0.18f * std::cos(6 * std::atan2(y, x))); }),
      Head("alien", [](float x, float y) { return Ellipse(x, y, 0, 0.05f, 0.58f + 0.32f * y, 0.9f); }),
      Eyes("sleepy",
           [](float x, float y) {
             // Each eye is a circle cut level with its own centre at y = 0.1, leaving the lower
             // half.
             return Union(std::max(Circle(x, y, -0.45f, 0.1f, 0.38f), y - 0.1f), std::max(Circle(x, y, 0.45f, 0.1f, 0.38f), y - 0.1f));
           }),
      Eyes(
          "tall", [](float x, float y) { return Union(Ellipse(x, y, -0.35f, 0, 0.26f, 0.6f), Ellipse(x, y, 0.35f, 0, 0.26f, 0.6f)); },
          [](float x, float y) { return Union(Ellipse(x, y, -0.3f, 0.12f, 0.14f, 0.3f), Ellipse(x, y, 0.4f, 0.12f, 0.14f, 0.3f)); }),
      Eyes(
          "angry",
          [](float x, float y) {
            // A slanted lid cuts each circle. For the left eye it passes y = 0.25 above the centre
            // and drops to 0.01 at the inner end, x = -0.05, while the outer end stays higher; the
            // right eye has the slope reversed.
            return Union(std::max(Circle(x, y, -0.45f, 0, 0.4f), y - 0.25f + 0.6f * (x + 0.45f)),
                         std::max(Circle(x, y, 0.45f, 0, 0.4f), y - 0.25f - 0.6f * (x - 0.45f)));
          },
          [](float x, float y) { return Union(Circle(x, y, -0.4f, -0.12f, 0.15f), Circle(x, y, 0.4f, -0.12f, 0.15f)); }),
      Eyes(
          "glasses",
          [](float x, float y) {
            return Union(Union(Circle(x, y, -0.48f, 0, 0.42f), Circle(x, y, 0.48f, 0, 0.42f)), Box(x, y, 0, 0.08f, 0.2f, 0.07f));
          },
          [](float x, float y) { return Union(Circle(x, y, -0.48f, 0, 0.3f), Circle(x, y, 0.48f, 0, 0.3f)); }),
      Eyes("shades",
           [](float x, float y) {
             return Union(Union(Box(x, y, -0.48f, 0, 0.4f, 0.26f, 0.2f), Box(x, y, 0.48f, 0, 0.4f, 0.26f, 0.2f)),
                          Box(x, y, 0, 0.12f, 0.2f, 0.06f));
           },
           [](float x, float y) { return Union(Box(x, y, -0.55f, 0.1f, 0.18f, 0.05f, 0.04f), Box(x, y, 0.41f, 0.1f, 0.18f, 0.05f, 0.04f)); }),
      Eyes("hearts",
           [](float x, float y) {
             // Draws one small heart about `cx`, reading the current x and y by reference, so it
             // is of use only within this call.
             const auto heart = [&](float cx) {
               return Union(Union(Circle(x, y, cx - 0.17f, 0.12f, 0.2f), Circle(x, y, cx + 0.17f, 0.12f, 0.2f)),
                            Triangle(x - cx, -y, 0.48f, -0.12f, 0.36f));
             };
             return Union(heart(-0.48f), heart(0.48f));
           }),
      Eyes(
          "three",
          [](float x, float y) {
            return Union(Union(Circle(x, y, -0.6f, -0.1f, 0.28f), Circle(x, y, 0.6f, -0.1f, 0.28f)), Circle(x, y, 0, 0.3f, 0.3f));
          },
          [](float x, float y) {
            return Union(Union(Circle(x, y, -0.55f, -0.14f, 0.12f), Circle(x, y, 0.65f, -0.14f, 0.12f)), Circle(x, y, 0.05f, 0.26f, 0.13f));
          }),
      Nose(
          "snout", [](float x, float y) { return Ellipse(x, y, 0, 0, 0.6f, 0.42f); }, nullptr,
          [](float x, float y) { return Union(Ellipse(x, y, -0.22f, 0, 0.09f, 0.16f), Ellipse(x, y, 0.22f, 0, 0.09f, 0.16f)); }),
      Nose("drop", [](float x, float y) { return Union(Circle(x, y, 0, -0.25f, 0.38f), Triangle(x, y, 0.6f, -0.1f, 0.3f)); }),
      Nose("long", [](float x, float y) { return Box(x, y, 0, -0.05f, 0.17f, 0.75f, 0.17f); }),
      Nose("wedge", [](float x, float y) { return Triangle(x, -y, 0.5f, -0.5f, 0.6f); }),
      Mouth("grin", [](float x, float y) { return std::max(Circle(x, y, 0, 0.2f, 0.75f), y - 0.2f); },
            [](float x, float y) { return Box(x, y, 0, 0.08f, 0.6f, 0.08f); }),
      Mouth("frown", [](float x, float y) { return Cut(Circle(x, y, 0, -0.5f, 0.9f), Circle(x, y, 0, -0.8f, 0.95f)); }),
      Mouth("flat", [](float x, float y) { return Box(x, y, 0, 0, 0.7f, 0.1f, 0.1f); }),
      Mouth("zigzag",
            [](float x, float y) {
              // Gives a zigzag between -0.1 and 0.1. The added 2 keeps fmod's argument positive
              // for the whole picture and, being a multiple of the 0.4 period, does not move the
              // pattern.
              const float along = std::abs(std::fmod(x + 2.0f, 0.4f) - 0.2f) - 0.1f;
              // The line climbs at 45 degrees, so the vertical gap is scaled by 0.7 to come close
              // to the true distance; otherwise the stroke would look thinner than its 0.1 half
              // width. The second term ends it at x = ±0.75.
              return std::max(std::abs(y - along) * 0.7f - 0.1f, std::abs(x) - 0.75f);
            }),
      Mouth("fangs",
            [](float x, float y) {
              // The fangs hang from y = 0.4 down to -0.3, and their bases lie within the bar,
              // which spans 0.35 to 0.55.
              return Union(Box(x, y, 0, 0.45f, 0.75f, 0.1f, 0.08f),
                           Union(Triangle(x + 0.35f, -y, 0.3f, -0.4f, 0.18f), Triangle(x - 0.35f, -y, 0.3f, -0.4f, 0.18f)));
            }),
      Mouth("moustache",
            [](float x, float y) {
              // The centre's height falls with the square of x, from 0.05 in the middle to -0.11
              // at x = 0.8, so the ends droop.
              return Union(Ellipse(x, y, -0.38f, 0.05f - 0.25f * x * x, 0.42f, 0.2f), Ellipse(x, y, 0.38f, 0.05f - 0.25f * x * x, 0.42f, 0.2f));
            }),
      Detail("deco_heart",
             [](float x, float y) {
               return Union(Union(Circle(x, y, -0.36f, 0.28f, 0.42f), Circle(x, y, 0.36f, 0.28f, 0.42f)),
                            Triangle(x, -y, 0.85f, -0.28f, 0.74f));
             },
             'D'),
      Detail("deco_bolt",
             [](float x, float y) {
               // The offset in x grows with y, which leans both boxes to the right. The upper one
               // is centred on x = 0.15 at the middle of the picture and the lower one on -0.15,
               // and the flat bar bridges the sideways step between them.
               return Union(Union(Box(x - 0.15f - 0.35f * y, y, 0, 0.45f, 0.2f, 0.45f),
                                  Box(x + 0.15f - 0.35f * y, y, 0, -0.45f, 0.2f, 0.45f)),
                            Box(x, y, 0, 0, 0.36f, 0.1f));
             },
             'D'),
      Detail("deco_spot", [](float x, float y) { return Circle(x, y, 0, 0, 0.55f); }, 'D',
             [](float x, float y) { return Circle(x, y, -0.15f, 0.15f, 0.2f); }),
      Detail("deco_plus", [](float x, float y) { return Union(Box(x, y, 0, 0, 0.8f, 0.25f, 0.08f), Box(x, y, 0, 0, 0.25f, 0.8f, 0.08f)); },
             'D'),
      Detail("deco_gem", [](float x, float y) { return (std::abs(x) / 0.6f + std::abs(y) / 0.9f - 1) * 0.5f; }, 'D',
             [](float x, float y) { return (std::abs(x + 0.12f) / 0.2f + std::abs(y - 0.2f) / 0.35f - 1) * 0.15f; }),
      Detail("deco_moon", [](float x, float y) { return Cut(Circle(x, y, 0, 0, 0.8f), Circle(x, y, 0.38f, 0.2f, 0.62f)); }, 'D'),
      Detail("horn_tusk",
             [](float x, float y) { return std::max(Cut(Circle(x, y, -0.5f, -0.3f, 1.1f), Circle(x, y, -0.75f, -0.25f, 0.95f)), -y - 0.7f); },
             'R'),
      Detail("horn_nub", [](float x, float y) { return Union(Triangle(x, y, 0.5f, -0.6f, 0.5f), Circle(x, y, 0, -0.5f, 0.48f)); }, 'R'),
      Detail("antenna_spring",
             [](float x, float y) {
               // A band 0.12 wide to either side follows a sine, one full wave for every 0.5 of
               // height.
               const float coil = std::abs(x - 0.22f * std::sin(y * 4 * kPi)) - 0.12f;
               // The coil is kept between y = -0.85 and 0.55, which runs into the ball, whose
               // lowest point is at 0.42.
               return Union(Circle(x, y, 0, 0.68f, 0.26f), std::max(coil, std::abs(y + 0.15f) - 0.7f));
             },
             'A'),
      Detail("antenna_star",
             [](float x, float y) {
               // The star sits at (0, 0.5), so y - 0.5 has to be used in both the length and the
               // angle; changing one alone would distort it. One tip points up, as on the body
               // star.
               const float star = std::hypot(x, y - 0.5f) - (0.28f + 0.14f * std::cos(5 * std::atan2(y - 0.5f, x) - kPi / 2));
               return Union(star, Box(x, y, 0, -0.35f, 0.12f, 0.6f));
             },
             'A'),
      Detail("crown_tiara",
             [](float x, float y) {
               // The band is the gap between two ellipses, cut off below y = -0.5. The jewel sums
               // |x| and |y| over its half sizes, which is 1 on a diamond's edge; the factor 0.15
               // brings that back to roughly a distance, so that its edge and outline match the
               // other pieces.
               return Union(std::max(Cut(Ellipse(x, y, 0, -0.6f, 0.95f, 0.75f), Ellipse(x, y, 0, -0.7f, 0.75f, 0.6f)), -0.5f - y),
                            (std::abs(x) / 0.22f + std::abs(y - 0.22f) / 0.3f - 1) * 0.15f);
             },
             'C'),
      Detail("crown_halo", [](float x, float y) { return Cut(Ellipse(x, y, 0, 0, 0.92f, 0.38f), Ellipse(x, y, 0, 0, 0.65f, 0.18f)); },
             'C'),
      Detail("spikes_fin", [](float x, float y) { return std::max(Circle(x, y, 0.9f, -0.7f, 1.55f), -0.7f - y); }, 'S'),
      Detail("spikes_mohawk",
             [](float x, float y) {
               return Union(Union(Union(Circle(x, y, -0.6f, 0.2f, 0.26f), Circle(x, y, -0.2f, 0.3f, 0.28f)),
                                  Union(Circle(x, y, 0.2f, 0.3f, 0.28f), Circle(x, y, 0.6f, 0.2f, 0.26f))),
                            Box(x, y, 0, -0.25f, 0.85f, 0.4f, 0.1f));
             },
             'S'),
      Logo("note",
           [](float x, float y) {
             return Union(Union(Ellipse(x, y, -0.15f, -0.55f, 0.35f, 0.26f), Box(x, y, 0.14f, 0.15f, 0.07f, 0.7f)),
                          Box(x, y, 0.38f, 0.7f, 0.24f, 0.14f, 0.1f));
           }),
      Logo("notes",
           [](float x, float y) {
             // The beam is a slightly rising stripe limited to 0.5 either side of x = 0.16, that
             // is from -0.34 to 0.66, exactly the centres of the two stems. Moving a stem means
             // moving the beam's limits too.
             return Union(Union(Ellipse(x, y, -0.55f, -0.55f, 0.28f, 0.2f), Ellipse(x, y, 0.45f, -0.4f, 0.28f, 0.2f)),
                          Union(Union(Box(x, y, -0.34f, 0.15f, 0.06f, 0.68f), Box(x, y, 0.66f, 0.28f, 0.06f, 0.68f)),
                                std::max(std::abs(y - 0.82f - 0.13f * (x - 0.16f)) - 0.12f, std::abs(x - 0.16f) - 0.5f)));
           }),
      Logo("arrow", [](float x, float y) { return Union(Triangle(x, y, 0.9f, 0.1f, 0.75f), Box(x, y, 0, -0.4f, 0.25f, 0.5f)); }),
      Logo("chevrons",
           [](float x, float y) {
             // The middle of this stroke follows y = 0.15 - 0.8 * |x|, an angle pointing up; the
             // next one is the same line raised by 0.65.
             const float v = std::abs(y + 0.2f + std::abs(x) * 0.8f - 0.35f) - 0.15f;
             const float w = std::abs(y - 0.45f + std::abs(x) * 0.8f - 0.35f) - 0.15f;
             return std::max(Union(v, w), std::abs(x) - 0.8f);
           }),
      Logo("cross",
           [](float x, float y) {
             const float a = (x + y) * 0.7071f, b = (y - x) * 0.7071f;
             return Union(Box(a, b, 0, 0, 0.9f, 0.2f, 0.06f), Box(a, b, 0, 0, 0.2f, 0.9f, 0.06f));
           }),
      Logo("sun",
           [](float x, float y) {
             // The rays reach 0.9 where the cosine is at full strength, twelve times round, and
             // fall back to 0.6 between.
             const float rays = std::hypot(x, y) - 0.9f + 0.3f * (1 - std::abs(std::cos(6 * std::atan2(y, x))));
             // The rays are kept beyond 0.55, which leaves a clear ring round the disc of 0.45. As
             // they never fall below 0.6, a thin band joins them at the root.
             return Union(Circle(x, y, 0, 0, 0.45f), std::max(rays, 0.55f - std::hypot(x, y)));
           }),
      Logo("flame",
           [](float x, float y) {
             const float tongues = Union(Triangle(x + 0.4f, y, 0.45f, -0.3f, 0.22f), Triangle(x - 0.4f, y, 0.45f, -0.3f, 0.22f));
             // Shifting x by a sine of the height makes the middle tongue sway.
             return Union(Union(Circle(x, y, 0, -0.4f, 0.52f), Triangle(x - 0.15f * std::sin(y * 5), y, 0.95f, -0.4f, 0.5f)),
                          tongues);
           }),
      Logo("leaf",
           [](float x, float y) {
             // In axes turned by 45 degrees, two unit circles with centres 0.6 either side share a
             // lens 0.8 long and 0.4 wide each way from the middle, pointing to the upper right.
             const float a = (x + y) * 0.7071f, b = (y - x) * 0.7071f;
             return std::max(Circle(a, b, 0, -0.6f, 1.0f), Circle(a, b, 0, 0.6f, 1.0f));
           }),
      Logo("flower",
           [](float x, float y) { return std::hypot(x, y) - (0.62f + 0.3f * std::cos(5 * std::atan2(y, x))); }, nullptr,
           [](float x, float y) { return Circle(x, y, 0, 0, 0.22f); }),
      Logo("target",
           [](float x, float y) {
             const float r = std::hypot(x, y);
             // Rings repeat every 0.3 and are 0.08 wide to either side: 0.07 to 0.23, 0.37 to 0.53
             // and 0.67 to 0.83, with 0.9 cutting off the next. The last term fills the hole in
             // the first ring and makes it a solid disc.
             return Union(std::max(std::abs(std::fmod(r, 0.3f) - 0.15f) - 0.08f, r - 0.9f), r - 0.1f);
           }),
      Logo("checker",
           [](float x, float y) {
             return Union(Union(Box(x, y, -0.42f, 0.42f, 0.38f, 0.38f), Box(x, y, 0.42f, -0.42f, 0.38f, 0.38f)),
                          Cut(Box(x, y, 0, 0, 0.95f, 0.95f), Box(x, y, 0, 0, 0.85f, 0.85f)));
           }),
      Logo("stripes",
           [](float x, float y) {
             return std::max(Circle(x, y, 0, 0, 0.9f), std::abs(std::fmod(y + 2.0f, 0.45f) - 0.225f) - 0.12f);
           }),
      Logo("wave",
           [](float x, float y) { return std::max(std::abs(y - 0.35f * std::sin(x * 1.6f * kPi)) * 0.6f - 0.12f, std::abs(x) - 0.9f); }),
      Logo("zigzag",
           [](float x, float y) {
             // Twice as steep as a 45-degree zigzag and running from -0.3 to 0.3, hence the
             // stronger scaling of the vertical gap in the next step.
             const float tooth = std::abs(std::fmod(x + 2.0f, 0.6f) - 0.3f) * 2 - 0.3f;
             return std::max(std::abs(y - tooth) * 0.55f - 0.12f, std::abs(x) - 0.9f);
           }),
      Logo("spiral",
           [](float x, float y) {
             // `a` runs from 0 to 1 over a full turn, starting and ending on the left.
             const float r = std::hypot(x, y), a = std::atan2(y, x) / (2 * kPi) + 0.5f;
             // Over one turn the band moves out by 0.25, the same as its spacing, so the arms meet
             // where the angle wraps; the two numbers must stay equal. Adding 1 keeps fmod's
             // argument positive.
             const float turn = std::abs(std::fmod(r - 0.25f * a + 1.0f, 0.25f) - 0.125f) - 0.075f;
             return std::max(turn, r - 0.9f);
           }),
      Logo("triangle",
           [](float x, float y) { return Cut(Triangle(x, y, 0.9f, -0.75f, 0.95f), Triangle(x, y, 0.4f, -0.5f, 0.55f)); }),
      Logo("hexring",
           [](float x, float y) {
             const float hex = std::max(std::abs(x) * 0.866f + std::abs(y) * 0.5f, std::abs(y));
             // Both outlines use one measure at different sizes, so the ring's two edges run
             // parallel.
             return Cut(hex - 0.85f, hex - 0.5f);
           }),
      Logo("starring",
           [](float x, float y) {
             const float star = std::hypot(x, y) - (0.45f + 0.22f * std::cos(5 * std::atan2(y, x) - kPi / 2));
             return Union(Cut(Circle(x, y, 0, 0, 0.95f), Circle(x, y, 0, 0, 0.8f)), star);
           }),
      Logo("heartring",
           [](float x, float y) {
             const float heart = Union(Union(Circle(x, y, -0.4f, 0.3f, 0.48f), Circle(x, y, 0.4f, 0.3f, 0.48f)),
                                       Triangle(x, -y, 0.92f, -0.3f, 0.84f));
             // Inside the heart but no deeper than 0.22, which leaves a band along its outline: a
             // depth of 0.1 gives -0.1, inside, and a depth of 0.3 gives 0.08, outside.
             return std::max(heart, -heart - 0.22f);
           }),
      Logo("infinity",
           [](float x, float y) {
             return Union(Cut(Circle(x, y, -0.45f, 0, 0.45f), Circle(x, y, -0.45f, 0, 0.25f)),
                          Cut(Circle(x, y, 0.45f, 0, 0.45f), Circle(x, y, 0.45f, 0, 0.25f)));
           }),
      Logo("bars",
           [](float x, float y) {
             return Union(Union(Box(x, y, -0.55f, -0.45f, 0.15f, 0.4f), Box(x, y, 0, -0.2f, 0.15f, 0.65f)),
                          Box(x, y, 0.55f, 0.05f, 0.15f, 0.85f));
           }),
      Logo("dots",
           [](float x, float y) {
             return Union(Union(Circle(x, y, 0, 0.45f, 0.3f), Circle(x, y, -0.45f, -0.35f, 0.3f)), Circle(x, y, 0.45f, -0.35f, 0.3f));
           }),
  };
  return designs;
}

/// A piece's picture is 8 bits a pixel, to keep the inventory small in memory: the first indexes are greys, opaque, and
/// the others the outline's grey at rising opacity, which is all that a piece's soft edge holds.
constexpr int kGreys = 192, kEdges = APalette::kSize - kGreys;
// Used both for the see-through palette entries and for the dark rim in PieceImage(). The two have
// to agree, or the outline would change shade where it starts to fade.
constexpr float kOutlineGrey = 0.22f;

std::shared_ptr<APalette> PiecePalette() {
  const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  const auto grey = [&](float level, float alpha) {
    // Opacity goes in the top byte. The three colour bytes are equal, so their order does not
    // matter.
    return byte(alpha) << 24 | byte(level) << 16 | byte(level) << 8 | byte(level);
  };
  auto palette = std::make_shared<APalette>();
  // Index 0 is black and index kGreys - 1 is white, all opaque.
  for (int i = 0; i < kGreys; ++i) palette->colours[i] = grey(static_cast<float>(i) / (kGreys - 1), 1);
  // The first of these entries, index kGreys, is fully transparent, which is why PieceImage()
  // fills its background with it.
  for (int i = 0; i < kEdges; ++i)
    palette->colours[kGreys + i] = grey(kOutlineGrey, static_cast<float>(i) / (kEdges - 1));
  palette->count = APalette::kSize;
  return palette;
}

/// Grey where the shape is, lit from the upper left, with a dark outline, a lighter patch and dark marks: a piece
/// takes its colour from the avatar and keeps its outline and its shading.
ImageDesc PieceImage(const PieceDesign& design, std::vector<uint8_t>& storage) {
  const int size = design.piece.size;
  ImageDesc image;
  // Sets the row length and total size that the buffer and the pixel addresses below rely on, so
  // it has to come first.
  image.InitEmpty(ImageFormat::Indexed8, size, size);
  // Transparent where nothing is drawn.
  storage.assign(image.size, kGreys);
  image.palette = PiecePalette();
  // The rim and `pixel` are both in shape units, where the picture is 2 wide. The rim is therefore
  // 1.75 pixels at any size: 0.055 for a 64-pixel piece and 0.027 for one of 128.
  const float rim = 3.5f / static_cast<float>(size);
  const float pixel = 2.0f / static_cast<float>(size);
  // How far inside a shape a point lies, from 0 on its edge to 1 a pixel in, for smooth edges.
  const auto inside = [&](const Shape& shape, float x, float y) {
    // A point right on the edge gives 0.5, half a pixel outside gives 0 and half a pixel inside
    // gives 1. An empty shape gives 0 throughout, so the blends below leave the grey alone.
    return shape ? std::clamp(-shape(x, y) / pixel + 0.5f, 0.0f, 1.0f) : 0.0f;
  };
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Samples the middle of the pixel and turns rows, which count downwards, into y pointing up:
      // in a 64-pixel piece the first pixel lies at about (-0.984, 0.984).
      const float x = (px + 0.5f) / size * 2 - 1, y = 1 - (py + 0.5f) / size * 2;
      const float distance = design.shape(x, y);
      const float coverage = std::clamp(-distance / pixel + 0.5f, 0.0f, 1.0f);
      // The buffer already holds the transparent index here, so there is nothing to write.
      if (coverage <= 0) continue;
      const float depth = std::clamp(-distance / 0.3f, 0.0f, 1.0f);
      const float highlight = std::clamp(1 - std::hypot(x + 0.3f, y - 0.35f) / 1.3f, 0.0f, 1.0f);
      // Starts from 0.6 at the edge and brightens quickly with depth, in full from 0.3 inside, and
      // again near (-0.3, 0.35). The parts can add up to 1.02, hence the cap.
      float grey = std::min(1.0f, 0.6f + 0.22f * std::sqrt(depth) + 0.2f * highlight * highlight);
      grey += (0.98f - grey) * inside(design.light, x, y);
      // Blended after the lighter patch, so that a mark lying over a patch stays dark.
      grey += (0.1f - grey) * inside(design.ink, x, y);
      // The outline, darker than any shading.
      grey += (kOutlineGrey - grey) * std::clamp((distance + rim) / pixel + 0.5f, 0.0f, 1.0f);
      // A pixel that rounds to full coverage takes an opaque grey, and any other an edge entry,
      // where its shading is dropped. The slightest coverage rounds to 0 and lands on the
      // transparent index.
      const long edge = std::lround(coverage * (kEdges - 1));
      storage[static_cast<size_t>(py) * image.rowBytes + px] =
          static_cast<uint8_t>(edge < kEdges - 1 ? kGreys + edge : std::lround(grey * (kGreys - 1)));
    }
  }
  // The image does not own its pixels: `storage` must outlive it and stay unchanged while it is in
  // use.
  image.pixels = storage.data();
  return image;
}

/// Hue from left to right; from white at the top through the full colour to dark at the bottom.
ImageDesc SpectrumImage(std::vector<uint8_t>& storage) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgb24, kSpectrumWidth, kSpectrumHeight);
  storage.assign(image.size, 0);
  for (int y = 0; y < kSpectrumHeight; ++y) {
    const float v = (y + 0.5f) / kSpectrumHeight;
    for (int x = 0; x < kSpectrumWidth; ++x) {
      // Runs from 0 up to just short of 6, so the red at the left edge is not repeated at the
      // right.
      const float hue = static_cast<float>(x) / kSpectrumWidth * 6;
      // Three clamped ramps: red is full at hue 0, green at 2 and blue at 4, and halfway between
      // two of these both are full, as at hue 1, which is yellow.
      const float channel[3] = {std::clamp(std::abs(hue - 3) - 1, 0.0f, 1.0f),
                                std::clamp(2 - std::abs(hue - 2), 0.0f, 1.0f),
                                std::clamp(2 - std::abs(hue - 4), 0.0f, 1.0f)};
      uint8_t* pixel = &storage[static_cast<size_t>(y) * image.rowBytes + x * 3];
      for (int c = 0; c < 3; ++c) {
        // The halves meet at v = 0.5, where both give the plain channel. Above, a channel is drawn
        // towards white; below, it is scaled down from 1.0 to about 0.44 in the last row, so the
        // bottom is dark but not black.
        const float value = v < 0.5f ? 1 - (1 - channel[c]) * (v * 2) : channel[c] * (1.6f - v * 1.2f);
        pixel[c] = static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255);
      }
    }
  }
  image.pixels = storage.data();
  return image;
}

ImageDesc FrameImage(std::vector<uint8_t>& storage) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgba32, kFrameSize, kFrameSize);
  storage.assign(image.size, 0);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      // Counts pixels to the nearest side, 0 for the outermost, so the test below leaves a border
      // 4 pixels wide and keeps the middle transparent.
      const int edge = std::min({x, y, kFrameSize - 1 - x, kFrameSize - 1 - y});
      if (edge > 3) continue;
      // Takes rows to be exactly 4 bytes a pixel, with nothing between them.
      uint8_t* pixel = &storage[(static_cast<size_t>(y) * kFrameSize + x) * 4];
      pixel[0] = 255;
      pixel[1] = 80;
      pixel[2] = 200;
      pixel[3] = 255;
    }
  }
  image.pixels = storage.data();
  return image;
}

// A picture of zero bytes that reserves a texture of the given format and size, to be drawn into
// later.
ImageDesc BlankImage(ImageFormat format, int size, std::vector<uint8_t>& storage) {
  ImageDesc image;
  image.InitEmpty(format, size, size);
  storage.assign(image.size, 0);
  image.pixels = storage.data();
  // An indexed picture gets a palette of its own at full count, with no colours set here.
  if (image.IsIndexed()) {
    image.palette = std::make_shared<APalette>();
    image.palette->count = APalette::kSize;
  }
  return image;
}

// Pre-made avatars

struct Placed {
  // Must be spelled exactly as in Designs(); AssetNamed() throws for any other name.
  const char* piece;
  // Face() fills `u` with a hue from 0 to 1, and `x` and `y` place the piece relative to the
  // avatar's origin, with y up.
  float u, v, x, y;
  bool mirrored = false;
};

struct Prefab {
  const char* name;
  std::vector<Placed> pieces;  ///< front first
};

/// Stands for the inventory's assets while the profiles are written: the writer needs only their names.
const VornAsset* AssetNamed(const std::string& name) {
  // Callers keep the returned pointer, and a map's entries do not move when others are added. A
  // vector in its place would leave earlier pointers dangling as it grew.
  static std::map<std::string, VornAsset> assets;
  const auto known = std::ranges::any_of(InventoryPieces(), [&](const InventoryPiece& p) { return p.name == name; });
  // Stops the build of the disc on a misspelt piece, instead of writing a profile that names an
  // asset the inventory does not hold.
  if (!known) throw std::logic_error("a pre-made avatar uses the unknown piece " + name);
  VornAsset& asset = assets[name];
  asset.name = ZuStr(name);
  return &asset;
}

/// Eight faces from one table: a body, a head, eyes, a mouth and one or two decorations, in turn.
std::vector<Placed> Face(int n) {
  static const char* const bodies[] = {"vorn_body_roundBcr.tex", "vorn_body_bellBcr.tex", "vorn_body_pebbleBcr.tex"};
  static const char* const heads[] = {"vorn_head_roundHcr.tex", "vorn_head_boxHcr.tex"};
  static const char* const eyes[] = {"vorn_eyes_dotsEcr.tex", "vorn_eyes_visorEcr.tex", "vorn_eyes_oneEcr.tex"};
  static const char* const mouths[] = {"vorn_mouth_smileMcr.tex", "vorn_mouth_ohMcr.tex"};
  static const char* const tops[] = {"vorn_antenna_ballAcr.tex", "vorn_horn_curlRcr.tex",    "vorn_crown_pointsCcr.tex",
                                     "vorn_spikes_fanScr.tex",   "vorn_antenna_forkAcr.tex", "vorn_crown_bandCcr.tex"};
  // Steps round the colour circle by 0.37 and wraps: 0.13, 0.5, 0.87, then 1.24, which becomes
  // 0.24. Neighbouring faces thus differ clearly in colour.
  const float hue = std::fmod(0.13f + n * 0.37f, 1.0f);
  // The hue across the circle, for parts that should stand out from the head and body: 0.87 gives
  // 1.37, which wraps to 0.37.
  const float other = std::fmod(hue + 0.5f, 1.0f);
  // Listed front first, so the eyes lie over the head and the body is behind. The tables have 2, 3
  // or 6 entries, so the choice of parts repeats after six faces; the colours, legs and horns then
  // keep such faces apart. `n` must not be negative, as it indexes the tables.
  std::vector<Placed> pieces = {
      {eyes[n % 3], 0.05f, 0.05f, 0, 30},
      {mouths[n % 2], other, 0.7f, 0, 8},
      {"vorn_nose_buttonNcr.tex", other, 0.5f, 0, 18},
      {heads[n % 2], hue, 0.35f, 0, 28},
      {tops[n % 6], other, 0.4f, 0, 62},
      {bodies[n % 3], hue, 0.62f, 0, -34},
  };
  // Added at the end and so behind the body, for n = 1, 5, 9 and so on.
  if (n % 4 == 1) pieces.push_back({"vorn_legs_stubLcr.tex", hue, 0.8f, 0, -80});
  if (n % 5 == 2) {
    // Both horns go in at the front, before the eyes, one mirrored on the right and its twin on
    // the left. They appear for n = 2, 7, 12 and so on.
    pieces.insert(pieces.begin(), {"vorn_horn_spikeRcr.tex", other, 0.3f, 34, 50, true});
    pieces.insert(pieces.begin(), {"vorn_horn_spikeRcr.tex", other, 0.3f, -34, 50});
  }
  return pieces;
}

// Both lists are built once, on the first call, and the reference stays valid for the rest of the
// program.
const std::vector<Prefab>& PrefabList(bool team) {
  static const std::vector<Prefab> players = [] {
    std::vector<Prefab> list;
    for (const char* name : {"BLIP", "ZOOMA", "KRUNCH", "MELLO", "TWANG", "FIZZ", "ORBO", "DUBBS"})
      list.push_back({name, Face(static_cast<int>(list.size()))});
    return list;
  }();
  // The credits' names: the makers of this disc, none of them a real person.
  static const std::vector<Prefab> teamList = [] {
    // Faces are numbered from 3 here, so the first of these avatars looks like the fourth of the
    // players' list.
    std::vector<Prefab> list;
    for (const char* name : {"Ada Quill",  "Bram Tesco",  "Cyra Moss",  "Dov Kettle", "Esme Rook",   "Fenn Hollow",
                             "Gus Vayne",  "Hana Prill",  "Ivo Marsh",  "Juno Bask",  "Kit Farrow",  "Lio Penn",
                             "Mira Quell", "Nico Brandt", "Oona Vale",  "Pim Archer", "Quin Sorrel", "Rhea Tamsin",
                             "Sol Ferris", "Tova Lind",   "Ugo Brisk",  "Vera Croft", "Wren Oakes",  "Xan Delph",
                             "Yara Finch", "Zed Marlow",  "Ash Kimble", "Bo Lantern", "Cleo Winter"})
      list.push_back({name, Face(static_cast<int>(list.size()) + 3)});
    return list;
  }();
  return team ? teamList : players;
}

// Writes the number of profiles and then the profiles one after another with no lengths between
// them, so the order and width of each value must match what the game reads.
Bytes ProfileFile(const std::vector<Prefab>& prefabs) {
  IOBMemStream out;
  out << static_cast<int32_t>(prefabs.size());
  for (const Prefab& prefab : prefabs) {
    // Made anew for each profile, so no pieces carry over from the one before.
    VornAppearance appearance;
    appearance.SetUsername(prefab.name);
    for (const Placed& placed : prefab.pieces) {
      VornAssetInstance piece;
      piece.SetAsset(AssetNamed(placed.piece));
      piece.u = placed.u;
      piece.v = placed.v;
      if (placed.mirrored) piece.Mirror();
      piece.SetPosition(false, placed.x, placed.y, VornAssetInstance::kDepth);
      // Added in the list's order, front first.
      appearance.GetAvatar().AddInstance(piece, true);
    }
    // The profile's version, then an empty campaign: its version and a count of 0. The braces fix
    // the 0 at four bytes, like the two versions before it.
    out << kProfileVersion << kCampaignVersion << int32_t{0};
    appearance.SavePersona(out);
    // A fixed text rather than the current time, so the same input gives the same bytes.
    out << ZuStr("12/21/02  10:55");
  }
  // Copies the bytes out, as the stream they are read from ends with this function.
  return {out.View().begin(), out.View().end()};
}

}  // namespace

// Publishes the table without its shapes, in the same order. AssetNamed() checks names against it.
const std::vector<InventoryPiece>& InventoryPieces() {
  static const std::vector<InventoryPiece> pieces = [] {
    std::vector<InventoryPiece> list;
    for (const PieceDesign& design : Designs()) list.push_back(design.piece);
    return list;
  }();
  return pieces;
}

void AddInventory(VornFiles& files) {
  Scene scene("MetaGame/persona/", "vorn_maker_inventory_assets.rnd");
  // One buffer serves all the pictures in turn. Each drawing function refills it, so a texture
  // must be done with its pixels by the time ImageTexture() returns.
  std::vector<uint8_t> pixels;
  Rnd::Mat* prototype = scene.Material("vorn_maker_prototype_material", {1, 1, 1, 1}, nullptr);
  // Each piece shows the colour that the avatar gives it, which the avatar drawing puts into the vertices.
  Rnd::Mat::Lighting painted;
  painted.vertEmissive = true;
  prototype->SetLighting(painted);
  prototype->AddStage();
  // The pieces are drawn from the back to the front, each over the ones before it.
  scene.Quad("vorn_maker_prototype_mesh", nullptr, 1, 1, prototype)
      ->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  scene.ImageTexture("spectrum.bmp", "spectrum.bmp", SpectrumImage(pixels));
  scene.ImageTexture("vorn_frame.bmp", "vorn_frame.bmp", FrameImage(pixels));

  // Added empty. The camera below draws it, so whatever is hung on it ends up in the target
  // texture.
  Rnd::View* hangPoint = scene.View("0_vorn_hangpoint.view");
  Rnd::Tex* target = scene.ImageTexture("persona_texburn_prototype_texture.tex", "persona_texburn_prototype.bmp",
                                        BlankImage(ImageFormat::Rgba32, kPersonaSize, pixels));
  // Stands on the negative y axis at the set distance, facing the avatar at the origin.
  Rnd::Cam* camera = scene.Camera("persona_texburn_1.cam", nullptr, {0, -kPersonaCameraDistance, 0}, 0.9f);
  camera->SetTargetTex(target);
  // The target's memory may have served other pictures since the last burn: it is wiped to transparent first.
  Rnd::Mat* wipe = scene.Material("persona_texburn_wipe.mat", {0, 0, 0, 0}, nullptr, Rnd::Mat::Blend::Src);
  // Placed at y = 50, on the far side of the avatar from the camera, and made far larger than the
  // avatar so as to cover the whole view.
  Rnd::Mesh* backdrop = scene.Quad("persona_texburn_wipe.mesh", nullptr, 1000, 1000, wipe, {0, 50, 0});
  backdrop->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
  // The backdrop has to be added before the hang point: in the other order the wipe would erase
  // the avatar just drawn.
  camera->AddDraw(backdrop);
  camera->AddDraw(hangPoint);
  for (int slot = 1; slot <= kPersonaSlots; ++slot) {
    const std::string name = "persona_texburn_texture_" + std::to_string(slot);
    // These are indexed, unlike the target, which is drawn to in full colour.
    scene.ImageTexture((name + ".tex").c_str(), name + ".bmp", BlankImage(ImageFormat::Indexed8, kPersonaSize, pixels));
  }
  for (const PieceDesign& design : Designs()) {
    // Swaps the four-character ending: "vorn_body_eggBcr.tex" becomes "vorn_body_eggBcr.bmp". A
    // name shorter than four characters would make the length wrap round.
    const std::string file = design.piece.name.substr(0, design.piece.name.size() - 4) + ".bmp";
    scene.ImageTexture(design.piece.name.c_str(), file, PieceImage(design, pixels));
  }
  // Comes last, once the scene holds all its objects.
  scene.AddTo(files);
}

// Both files have the same layout and differ only in their list: the players' avatars first, then
// the team's.
void AddPrefabProfiles(VornFiles& files) {
  files.Add("metagame/persona/pre_fab_personas/pers_DZ2.dat", ProfileFile(PrefabList(false)));
  files.Add("metagame/persona/pre_fab_personas/teamvorn_pers_DZ2.dat", ProfileFile(PrefabList(true)));
}

void AddSaveIcon(VornFiles& files) {
  // The console's save browser shows it; vorn only copies its bytes, which need no meaning of their own here.
  Bytes icon;
  // A fixed start, so the icon comes out the same on every run.
  uint32_t state = 0x1CE5EED;
  for (int i = 0; i < 4096; ++i) {
    // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
    // steps.
    icon.push_back(static_cast<uint8_t>(state >> 16));
  }
  files.Add("mc/vorn1.icn", icon);
}

}  // namespace sampledisc

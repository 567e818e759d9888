/*
 * Builds seven short full-screen movies with synthesised sound and adds them to the disc. For
 * each, a background with the text and fixed art is painted once, a scene function draws the
 * moving parts of one picture over a copy of it, and a list of notes is mixed into stereo samples
 * on demand; Encode hands all three to the movie encoder. Scenes and sound keep no state between
 * calls: a picture follows from its number and a sample from its frame. The network and help
 * movies time their notes by the constants that time their pictures, so both sides must change
 * together.
 */
#include "sampledisc/kioska/Movies.h"

#include <cmath>
#include <numbers>

#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/media/MovieEncoder.h"

namespace sampledisc {
namespace {

constexpr int kWidth = 720, kHeight = 480;
constexpr int kNetPictures = 60;
/// Long enough to read each of its three lines in turn.
constexpr int kHelpPictures = 300;
constexpr int kDemoPictures = 150;
// Length of the fade at each end, in pictures; FadeBrightness divides by it, so it must stay above
// zero.
constexpr int kFadePictures = 8;
/// The menu shows the middle 640 x 448 of a picture.
constexpr float kCentreX = kWidth / 2.0f, kCentreY = kHeight / 2.0f;
constexpr const char* kFace = "DejaVuSans-Bold.ttf";
constexpr const char* kBodyFace = "DejaVuSans.ttf";

// Draws a thick line as two triangles that share a diagonal. (nx, ny) is the line's normal, half
// the thickness long: from (0, 0) to (10, 0) with thickness 4 it is (0, 2), so the corners lie at
// y = 2 and y = -2. The ends are cut square at the two points.
void Line(RgbaCanvas& canvas, float x0, float y0, float x1, float y1, float thickness, Rgba colour) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The floor keeps the division below defined when both points coincide; the normal is then zero
  // and nothing is drawn.
  const float length = std::max(std::hypot(dx, dy), 1e-3f);
  const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  canvas.Triangle(x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, colour);
  canvas.Triangle(x0 + nx, y0 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, colour);
}

/// A soft bell: a few partials that die away.
struct Note {
  double start;  ///< seconds
  double frequency;
  double level;
  double pan;  ///< -1 left to 1 right
};

// Sums the notes that sound at one frame. It works from the frame number alone, so frames may be
// asked for in any order and the notes need no sorting.
host::StereoSample Mix(const std::vector<Note>& notes, int frame) {
  const double t = static_cast<double>(frame) / host::kSampleRate;
  double left = 0, right = 0;
  for (const Note& note : notes) {
    const double age = t - note.start;
    // A note is skipped before its start and dropped after 1.5 seconds, when its envelope has sunk
    // to exp(-6), about 0.25 % of its level.
    if (age < 0 || age > 1.5) continue;
    // The level climbs over the first 5 ms; starting at full strength could be heard as a click.
    const double attack = std::min(1.0, age / 0.005);
    const double envelope = attack * std::exp(-age * 4.0);
    const double phase = 2 * std::numbers::pi * note.frequency * age;
    const double value =
        note.level * envelope * (std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase));
    // Pan splits the value linearly: at -0.5 the left channel gets 0.75 of it and the right 0.25,
    // and at 0 each gets half.
    left += value * (1 - note.pan) / 2;
    right += value * (1 + note.pan) / 2;
  }
  // Notes that overlap can add up past full scale, so the sum is clamped before the cast, which
  // could not hold a larger value.
  const auto sample = [](double v) { return static_cast<int16_t>(std::clamp(v * 32767, -32767.0, 32767.0)); };
  return {sample(left), sample(right)};
}

/// Seconds of sound that `pictures` cover, less the half second that players cut short.
double SoundSeconds(int pictures) { return pictures / kMoviePicturesPerSecond - 0.5; }

// The returned function owns its notes, so it may outlive the caller's list. From `end` on,
// counted in frames, it gives silence: a two-second movie sounds for 1.5 seconds.
std::function<host::StereoSample(int)> Sound(std::vector<Note> notes, int pictures) {
  return [notes = std::move(notes), end = SoundSeconds(pictures) * host::kSampleRate](int frame) {
    if (frame >= end) return host::StereoSample{};
    return Mix(notes, frame);
  };
}

/// A full-screen movie drawn over one background, fading in and out at its ends.
Bytes Encode(const RgbaCanvas& background, int pictures, const std::function<void(RgbaCanvas&, int picture)>& draw,
             std::vector<Note> notes) {
  // The picture callback holds `background` and `draw` by reference, so it is valid only during
  // this call. Each picture starts from a fresh copy of the background; without the copy the
  // moving parts would leave trails.
  return EncodeMovie({.width = kWidth,
                      .height = kHeight,
                      .pictures = pictures,
                      .draw =
                          [&](int picture, std::span<MoviePixel> pixels) {
                            RgbaCanvas canvas = background;
                            draw(canvas, picture);
                            CopyToMovie(canvas, FadeBrightness(picture, pictures, kFadePictures), pixels);
                          },
                      .sound = Sound(std::move(notes), pictures),
                      .quantiser = 5});
}

// ---- The network movie: the console in the middle, and signals running out to its peers.

constexpr int kPeers = 6;
// Radius of the ring of peers, in pixels. Its centre lies 20 below the middle of the picture, an
// offset that NetBackground and DrawNet both write out and must share.
constexpr float kRingRadius = 140;
// Peers take these in turn by k % 3, so two opposite peers, such as 0 and 3, have the same colour.
constexpr std::array<Rgba, 3> kPeerColours = {palette::kCyan, palette::kMagenta, palette::kLime};

// Starts at -pi/2, which is the top because y grows downwards, and goes clockwise in steps of 60
// degrees.
float PeerAngle(int k) { return static_cast<float>(2 * std::numbers::pi * k / kPeers - std::numbers::pi / 2); }

// Paints what stays still: the title, the spokes from the console to each peer and the ring that
// joins the peers.
RgbaCanvas NetBackground() {
  RgbaCanvas canvas(kWidth, kHeight, palette::kGround);
  canvas.VerticalGradient(palette::kGround, {0.07f, 0.09f, 0.20f});
  const Typeface title(kFace, 40), body(kBodyFace, 20);
  canvas.CentredText(title, "Network set-up", 92, palette::kWhite);
  canvas.CentredText(body, "Connect your console to the internet", 440, palette::kMuted);
  for (int k = 0; k < kPeers; ++k) {
    const float x = kCentreX + kRingRadius * std::cos(PeerAngle(k)),
                y = kCentreY + 20 + kRingRadius * std::sin(PeerAngle(k));
    Line(canvas, kCentreX, kCentreY + 20, x, y, 3, Scaled(palette::kMuted, 0.35f));
    // The remainder joins the last peer back to peer 0 and closes the ring.
    const int next = (k + 1) % kPeers;
    Line(canvas, x, y, kCentreX + kRingRadius * std::cos(PeerAngle(next)),
         kCentreY + 20 + kRingRadius * std::sin(PeerAngle(next)), 2, Scaled(palette::kMuted, 0.2f));
  }
  return canvas;
}

// Draws the pulsing console, then for each peer its travelling signal and, over that, the peer
// itself, so that a signal slips under its peer as it lands.
void DrawNet(RgbaCanvas& canvas, int picture) {
  const float t = picture / static_cast<float>(kNetPictures);
  const float cy = kCentreY + 20;
  canvas.Glow(kCentreX, cy, 90, 90, Scaled(palette::kYellow, 0.35f + 0.15f * std::sin(t * 12)));
  canvas.Disc(kCentreX, cy, 26, palette::kYellow);
  canvas.Disc(kCentreX, cy, 34, palette::kYellow, 3);
  for (int k = 0; k < kPeers; ++k) {
    const float x = kCentreX + kRingRadius * std::cos(PeerAngle(k)), y = cy + kRingRadius * std::sin(PeerAngle(k));
    const Rgba colour = kPeerColours[k % kPeerColours.size()];
    // Each signal leaves the console in turn and lights its peer when it arrives.
    const float phase = t * 2.5f - k * 0.22f;
    // The whole part of `phase` counts the trips made and the fraction is the way covered on this
    // one. A trip takes 1 / 2.5 of the movie, 24 pictures, and each peer starts 0.22 of a trip
    // after the one before.
    const float travel = phase - std::floor(phase);
    // The fraction lies between 0 and 1 for a negative phase too, so peers that have not begun
    // must be told apart here. Peer 5 first runs at t = 1.1 / 2.5 = 0.44, from picture 27.
    const bool running = phase >= 0;
    if (running) {
      canvas.Disc(kCentreX + (x - kCentreX) * travel, cy + (y - cy) * travel, 7, palette::kWhite);
    }
    // Brightest at travel 0, where one trip ends and the next begins, and gone after a third of
    // the way.
    const float lit = running ? std::max(0.0f, 1.0f - travel * 3) : 0.0f;
    canvas.Disc(x, y, 18 + 6 * lit, Scaled(colour, 0.55f + 0.45f * lit));
    canvas.Disc(x, y, 18 + 6 * lit, colour, 2);
  }
}

std::vector<Note> NetNotes() {
  // An arpeggio up a major ninth chord, one note a peer.
  const double notes[] = {261.63, 329.63, 392.00, 493.88, 587.33, 659.26};
  std::vector<Note> out;
  for (int k = 0; k < kPeers; ++k) {
    // The time at which peer k's first trip ends, from the same 0.22 and 2.5 as in DrawNet. The
    // note starts at half of it: 0.4 s for peer 0 and 0.84 s for peer 5. Unhalved, peer 5's would
    // fall at 1.68 s, after the sound has stopped at 1.5 s.
    const double arrives = (k * 0.22 + 1.0) / 2.5 * (kNetPictures / kMoviePicturesPerSecond);
    out.push_back({arrives * 0.5, notes[k], 0.22, (k % 2 ? 0.5 : -0.5)});
  }
  // A bass note under the whole run, an octave below the first peer's.
  out.push_back({0.0, 130.81, 0.25, 0});
  return out;
}

// ---- The help movie: the three buttons of the menu, each shown in turn.

struct HelpRow {
  const char* text;
  Rgba colour;
};
// The position in this table is also the key to a row's symbol in DrawSymbol and to its chime in
// HelpNotes. A new row needs an entry in both: DrawSymbol gives any row past 1 the triangle, and
// the chimes are indexed without a check.
constexpr std::array<HelpRow, 3> kRows = {{
    {"Move with the arrows", palette::kCyan},
    {"Choose with cross", palette::kCrossButton},
    {"Go back with triangle", palette::kTriangleButton},
}};
constexpr float kRowTop = 190, kRowStep = 78;

// Draws a row's symbol around (cx, cy). The background and the moving picture both call it with
// the same centre, so the lit symbol falls exactly on the resting one.
void DrawSymbol(RgbaCanvas& canvas, int row, float cx, float cy, Rgba colour) {
  switch (row) {
    case 0:  // arrows
      canvas.Triangle(cx, cy - 20, cx - 12, cy - 6, cx + 12, cy - 6, colour);
      canvas.Triangle(cx, cy + 20, cx - 12, cy + 6, cx + 12, cy + 6, colour);
      break;
    case 1:  // cross
      Line(canvas, cx - 11, cy - 11, cx + 11, cy + 11, 5, colour);
      Line(canvas, cx - 11, cy + 11, cx + 11, cy - 11, 5, colour);
      break;
    default:  // triangle
      Line(canvas, cx, cy - 13, cx - 13, cy + 10, 4, colour);
      Line(canvas, cx - 13, cy + 10, cx + 13, cy + 10, 4, colour);
      Line(canvas, cx + 13, cy + 10, cx, cy - 13, 4, colour);
  }
}

RgbaCanvas HelpBackground() {
  RgbaCanvas canvas(kWidth, kHeight, palette::kGround);
  canvas.VerticalGradient(palette::kGround, {0.08f, 0.06f, 0.16f});
  const Typeface title(kFace, 44), body(kBodyFace, 26);
  canvas.CentredText(title, "Help", 110, palette::kYellow);
  canvas.RoundRect(130, 150, 590, 410, 22, palette::kPanel);
  for (size_t row = 0; row < kRows.size(); ++row) {
    const float y = kRowTop + kRowStep * row;
    canvas.Disc(200, y + 12, 26, Scaled(kRows[row].colour, 0.25f));
    DrawSymbol(canvas, static_cast<int>(row), 200, y + 12, kRows[row].colour);
    canvas.Text(body, kRows[row].text, 250, static_cast<int>(y + 22), palette::kWhite);
  }
  return canvas;
}

// Splits the movie into equal parts, one a row: pictures 0 to 99 give row 0, 100 to 199 row 1 and
// 200 to 299 row 2. The product is taken before the division, which would otherwise give 0 for
// each picture; the minimum holds later numbers on the last row.
int HelpRowAt(int picture) { return std::min<int>(kRows.size() - 1, picture * kRows.size() / kHelpPictures); }

// Lights the row whose turn it is with a glow, its symbol and a frame, at the positions that
// HelpBackground used.
void DrawHelp(RgbaCanvas& canvas, int picture) {
  const int row = HelpRowAt(picture);
  const float y = kRowTop + kRowStep * row;
  // Swings between 0.5 and 1, once in about 31 pictures, or roughly a second.
  const float pulse = 0.75f + 0.25f * std::sin(picture * 0.2f);
  Rgba glow = kRows[row].colour;
  // The glow is weakened through its alpha, so the panel shows through. Scaled would darken the
  // colour and leave the alpha as it is.
  glow.a = 0.45f * pulse;
  canvas.Glow(200, y + 12, 60, 45, glow);
  // The symbol again over its glow, at its full colour.
  DrawSymbol(canvas, row, 200, y + 12, kRows[row].colour);
  canvas.RoundRect(150, y - 24, 570, y + 48, 16, Scaled(kRows[row].colour, pulse), 3);
}

std::vector<Note> HelpNotes() {
  const double chimes[] = {523.25, 659.26, 783.99};
  std::vector<Note> out;
  for (size_t row = 0; row < kRows.size(); ++row) {
    // The moment the row is lit: 0, 3.33 and 6.67 seconds, matching pictures 0, 100 and 200 in
    // HelpRowAt.
    const double at = row * (kHelpPictures / kMoviePicturesPerSecond) / kRows.size();
    out.push_back({at, chimes[row], 0.3, 0});
    // A quieter echo 80 ms later, a fifth higher and a little to the right.
    out.push_back({at + 0.08, chimes[row] * 1.5, 0.12, 0.3});
  }
  return out;
}

// ---- The demos' movies: each a few seconds of its own scene, under its title, with a little tune.

constexpr float kHorizon = 300;

// Like the other scenes, takes t as the part of the movie that has passed, from 0 to just under 1,
// and draws only over what the background holds.
void Tidewalk(RgbaCanvas& canvas, float t) {
  // Waves roll in under a low sun; a walker strolls along the shore.
  canvas.Glow(kCentreX + 120, kHorizon - 40, 70, 70, Scaled(palette::kYellow, 0.8f));
  for (int band = 0; band < 5; ++band) {
    // Lower bands count as nearer: they move faster and, below, are drawn brighter.
    const float y = kHorizon + band * 26, speed = 1.5f + band * 0.6f;
    const Rgba colour = Scaled(palette::kLime, 0.25f + band * 0.12f);
    for (float x = 40; x < 680; x += 6) {
      canvas.Disc(x, y + 6 * std::sin(x * 0.025f - t * speed * 6 + band), 2.2f, colour);
    }
  }
  const float walker = 60 + t * 560, step = std::sin(t * 60);
  // The body is 4 pixels higher when the legs are furthest apart; y grows downwards, hence the
  // negative factor.
  canvas.Disc(walker, kHorizon - 30 + std::abs(step) * -4, 9, palette::kWhite);
  Line(canvas, walker, kHorizon - 22, walker - 6 * step, kHorizon - 2, 4, palette::kWhite);
  Line(canvas, walker, kHorizon - 22, walker + 6 * step, kHorizon - 2, 4, palette::kWhite);
}

void Gloamcat(RgbaCanvas& canvas, float t) {
  // Stars come out over the roofs while a cat on the ridge blinks.
  for (int k = 0; k < 24; ++k) {
    // Multiplying k and taking the remainder scatters the stars yet gives each the same place in
    // every picture. Random places would make them jump.
    const float x = 60 + (k * 97) % 600, y = 60 + (k * 53) % 170;
    const float twinkle = 0.5f + 0.5f * std::sin(t * 20 + k * 1.7f);
    canvas.Disc(x, y, 1.5f + twinkle * 1.5f, Scaled(palette::kWhite, 0.4f + 0.6f * twinkle));
  }
  // The cat and moon stand over the middle roof: its left edge is 40 + 2 * 130 = 300 and its ridge
  // 65 further, at 365. Moving the roofs means moving this too.
  const float cx = 365, cy = kHorizon - 70;
  // The rising moon, against which the cat sits.
  canvas.Glow(cx, cy, 120, 120, Scaled(palette::kOrange, 0.3f));
  canvas.Disc(cx, cy, 70, {1.0f, 0.82f, 0.55f});
  for (int roof = 0; roof < 5; ++roof) {
    const float left = 40 + roof * 130;
    canvas.Triangle(left, kHorizon + 40, left + 65, kHorizon - 10 - (roof % 2) * 30, left + 130, kHorizon + 40,
                    Scaled(palette::kOrange, 0.25f));
    canvas.RoundRect(left + 10, kHorizon + 40, left + 120, 440, 2, Scaled(palette::kOrange, 0.18f));
  }
  canvas.Disc(cx, cy + 26, 30, palette::kGround);
  canvas.Disc(cx, cy - 14, 22, palette::kGround);
  canvas.Triangle(cx - 20, cy - 24, cx - 16, cy - 50, cx - 4, cy - 32, palette::kGround);
  canvas.Triangle(cx + 20, cy - 24, cx + 16, cy - 50, cx + 4, cy - 32, palette::kGround);
  // Shut for the last 15 % of each fifth of the movie: about 4 pictures in 30.
  const bool blink = std::fmod(t * 5, 1.0f) > 0.85f;
  for (int side : {-1, 1}) {
    if (blink) {
      Line(canvas, cx + side * 9 - 4, cy - 14, cx + side * 9 + 4, cy - 14, 2, palette::kOrange);
    } else {
      canvas.Disc(cx + side * 9, cy - 14, 4, palette::kOrange);
    }
  }
}

void ZephyrRun(RgbaCanvas& canvas, float t) {
  // Wind streaks race past a runner who leans into them.
  for (int k = 0; k < 18; ++k) {
    const float y = 150 + (k * 37) % 230, length = 60 + (k * 29) % 90, speed = 900 + (k * 131) % 600;
    // Runs left from 700 to -60 and wraps. The menu shows columns 40 to 680, so a streak starts
    // beyond the right edge; k * 211 keeps the streaks apart.
    const float x = 700 - std::fmod(t * speed * 3 + k * 211, 760);
    Line(canvas, x, y, x + length, y, 2 + k % 3, Scaled(palette::kYellow, 0.3f + 0.05f * (k % 5)));
  }
  canvas.RoundRect(40, 400, 680, 406, 3, Scaled(palette::kYellow, 0.5f));
  // One sine moves all four limbs. Each pair takes it with opposite signs, and the first arm
  // swings against the first leg.
  const float stride = std::sin(t * 70), cx = 330, hip = 340;
  canvas.Disc(cx + 14, hip - 62, 12, palette::kWhite);
  Line(canvas, cx + 10, hip - 48, cx, hip, 6, palette::kWhite);
  Line(canvas, cx, hip, cx + 28 * stride, hip + 56, 5, palette::kWhite);
  Line(canvas, cx, hip, cx - 28 * stride, hip + 56, 5, palette::kWhite);
  Line(canvas, cx + 8, hip - 38, cx + 8 - 30 * stride, hip - 10, 4, palette::kWhite);
  Line(canvas, cx + 8, hip - 38, cx + 8 + 30 * stride, hip - 10, 4, palette::kWhite);
}

void MossMarch(RgbaCanvas& canvas, float t) {
  // A line of little moss folk marches over the hills.
  constexpr Rgba kMoss{0.6f, 0.8f, 1.0f};
  // Height of the ground at x. The hills and the walkers both use it, so the feet follow the
  // slope.
  const auto hill = [](float x) { return kHorizon + 30 + 40 * std::sin(x * 0.012f) + 18 * std::sin(x * 0.031f); };
  for (float x = 40; x < 680; x += 4) canvas.RoundRect(x, hill(x), x + 4, 440, 0, Scaled(palette::kLime, 0.22f));
  for (int k = 0; k < 7; ++k) {
    // Walkers are 90 apart on a loop of 680. Seven take up 630, so the first does not catch the
    // last when it wraps.
    const float x = std::fmod(t * 520 + k * 90, 680) + 20, bob = std::abs(std::sin(t * 50 + k));
    const float y = hill(x) - 16 - bob * 6;
    canvas.Disc(x, y, 12, Scaled(kMoss, 0.9f));
    canvas.Disc(x - 4, y - 3, 2.5f, palette::kGround);
    canvas.Disc(x + 4, y - 3, 2.5f, palette::kGround);
    canvas.Disc(x, y - 16, 4, palette::kLime);
  }
}

void BrovikCup(RgbaCanvas& canvas, float t) {
  // The cup final: a striker shoots twice at the far goal, past a keeper who dives the wrong way, under the cup.
  constexpr float kFar = 232, kNear = 432, kFarHalf = 190, kNearHalf = 330;
  // Half the pitch's width at height y, widening towards the viewer: 190 at y = 232, 260 at 332
  // and 330 at 432.
  const auto edge = [&](float y) { return kFarHalf + (kNearHalf - kFarHalf) * (y - kFar) / (kNear - kFar); };
  for (int stripe = 0; stripe < 6; ++stripe) {
    // Each stripe is a trapezium made of two triangles; its edges follow `edge`, so neighbouring
    // stripes meet.
    const float top = kFar + (kNear - kFar) * stripe / 6, bottom = kFar + (kNear - kFar) * (stripe + 1) / 6;
    const Rgba grass = Scaled(palette::kMagenta, stripe % 2 ? 0.16f : 0.22f);
    canvas.Triangle(kCentreX - edge(top), top, kCentreX + edge(top), top, kCentreX + edge(bottom), bottom, grass);
    canvas.Triangle(kCentreX - edge(top), top, kCentreX + edge(bottom), bottom, kCentreX - edge(bottom), bottom, grass);
  }
  const Rgba chalk = Scaled(palette::kWhite, 0.55f);
  Line(canvas, kCentreX - kFarHalf, kFar, kCentreX + kFarHalf, kFar, 2, chalk);
  Line(canvas, kCentreX - kFarHalf, kFar, kCentreX - kNearHalf, kNear, 2, chalk);
  Line(canvas, kCentreX + kFarHalf, kFar, kCentreX + kNearHalf, kNear, 2, chalk);
  // The goal's box and the goal, its net a grid behind the posts.
  Line(canvas, kCentreX - 110, kFar, kCentreX - 130, kFar + 40, 2, chalk);
  Line(canvas, kCentreX + 110, kFar, kCentreX + 130, kFar + 40, 2, chalk);
  Line(canvas, kCentreX - 130, kFar + 40, kCentreX + 130, kFar + 40, 2, chalk);
  constexpr float kPost = 60, kBar = kFar - 46;
  for (float x = kCentreX - kPost; x <= kCentreX + kPost; x += 10)
    Line(canvas, x, kBar + 2, x, kFar, 1, Scaled(palette::kWhite, 0.25f));
  for (float y = kBar + 8; y < kFar; y += 8)
    Line(canvas, kCentreX - kPost, y, kCentreX + kPost, y, 1, Scaled(palette::kWhite, 0.25f));
  // Two shots, each a kick, a flight and the net lit.
  const float shot = t * 2, phase = shot - std::floor(shot);
  const int which = static_cast<int>(shot);
  const float aim = which % 2 ? 38.0f : -34.0f;
  // 0 until phase 0.2, when the kick ends, and 1 from 0.75, when the flash begins; at 0.475 the
  // ball is half-way.
  const float flight = std::clamp((phase - 0.2f) / 0.55f, 0.0f, 1.0f);
  // Drawn after the net and before the posts, so that it lights the net and leaves the frame on
  // top.
  if (phase > 0.75f) {
    Rgba flash = palette::kMagenta;
    flash.a = 0.9f * (1 - (phase - 0.75f) / 0.25f);
    canvas.Glow(kCentreX + aim, kBar + 24, 90, 40, flash);
  }
  Line(canvas, kCentreX - kPost, kFar, kCentreX - kPost, kBar, 4, palette::kWhite);
  Line(canvas, kCentreX + kPost, kFar, kCentreX + kPost, kBar, 4, palette::kWhite);
  Line(canvas, kCentreX - kPost, kBar, kCentreX + kPost, kBar, 4, palette::kWhite);
  // The keeper, who guesses the other side.
  const float dive = std::clamp((phase - 0.35f) / 0.3f, 0.0f, 1.0f) * (aim > 0 ? -34.0f : 30.0f);
  const float kx = kCentreX + dive, ky = kFar - 4;
  canvas.Disc(kx + dive * 0.3f, ky - 30 + std::abs(dive) * 0.25f, 6, palette::kYellow);
  Line(canvas, kx + dive * 0.2f, ky - 24, kx, ky - 8, 4, palette::kYellow);
  Line(canvas, kx, ky - 8, kx - 6, ky, 3, palette::kYellow);
  Line(canvas, kx, ky - 8, kx + 6, ky, 3, palette::kYellow);
  Line(canvas, kx + dive * 0.2f, ky - 20, kx + dive * 0.9f - 10, ky - 30, 3, palette::kYellow);
  Line(canvas, kx + dive * 0.2f, ky - 20, kx + dive * 0.9f + 10, ky - 30, 3, palette::kYellow);
  // The ball: from the spot to the net, high over the grass, its shadow below it.
  constexpr float kSpotX = kCentreX - 20, kSpotY = 352;
  // `groundY` is the ball's place without its height and `lift` raises it from there. Half-way,
  // groundY is 284 and lift 70, so the ball is drawn at 214.
  const float bx = kSpotX + (kCentreX + aim - kSpotX) * flight, groundY = kSpotY + (kBar + 30 - kSpotY) * flight;
  const float lift = phase < 0.75f ? 70 * std::sin(std::numbers::pi_v<float> * flight) : 0;
  const float size = 11 - 6 * flight;
  // groundY ends at 216, up in the net; the maximum holds the shadow near the foot of the goal, at
  // 230.
  canvas.Disc(bx, std::max(groundY, kFar - 2.0f) + size * 0.6f, size, Scaled(palette::kGround, 0.6f));
  canvas.Disc(bx, groundY - lift, size, palette::kWhite);
  canvas.Disc(bx, groundY - lift, size * 0.45f, Scaled(palette::kMagenta, 0.8f));
  // The striker, whose leg swings through the ball and back.
  const float swing = std::clamp((phase - 0.05f) / 0.15f, 0.0f, 1.0f);
  const float sx = kSpotX - 36 + 14 * std::min(swing * 2, 1.0f), hip = 368;
  canvas.Disc(sx + 2, hip - 58, 11, palette::kWhite);
  Line(canvas, sx, hip - 46, sx, hip, 7, palette::kMagenta);
  Line(canvas, sx, hip, sx - 10, hip + 44, 5, palette::kWhite);
  // The leg's angle from straight down, in radians: -0.9 is drawn back, 1.1 is reached at phase
  // 0.2 as the ball leaves, and it returns to -0.9 between 0.3 and 0.5.
  const float kick = -0.9f + 2.0f * swing - 2.0f * std::clamp((phase - 0.3f) / 0.2f, 0.0f, 1.0f);
  Line(canvas, sx, hip, sx + 44 * std::sin(kick), hip + 44 * std::cos(kick), 5, palette::kWhite);
  Line(canvas, sx, hip - 40, sx - 26, hip - 20, 4, palette::kWhite);
  Line(canvas, sx, hip - 40, sx + 24, hip - 26, 4, palette::kWhite);
  // The cup, over the goal, catching the light.
  const float cx = kCentreX + 230, cy = 180;
  constexpr Rgba kGold{1.0f, 0.80f, 0.30f};
  canvas.Glow(cx, cy, 46, 46, Scaled(kGold, 0.25f + 0.2f * std::sin(t * 18)));
  canvas.Triangle(cx - 22, cy - 22, cx + 22, cy - 22, cx, cy + 8, kGold);
  canvas.Disc(cx, cy - 22, 22, kGold);
  canvas.RoundRect(cx - 3, cy + 4, cx + 3, cy + 22, 1, kGold);
  canvas.RoundRect(cx - 14, cy + 22, cx + 14, cy + 30, 2, kGold);
  canvas.Disc(cx - 24, cy - 16, 9, kGold, 3);
  canvas.Disc(cx + 24, cy - 16, 9, kGold, 3);
}

// What sets one demo's movie apart. `name` also becomes the file name through DemoMoviePath, so
// changing it moves the file.
struct DemoMovie {
  const char* name;  ///< the demo's entry in the menu's application table
  const char* title;
  const char* line;
  Rgba colour;
  void (*scene)(RgbaCanvas&, float t);
  double root;  ///< the tune's key, in hertz
};
constexpr DemoMovie kDemoMovies[] = {
    {"tidewalk", "Tidewalk", "A walk along the shore at low tide", palette::kLime, Tidewalk, 293.66},
    {"gloamcat", "Gloamcat", "A cat who wakes at dusk", palette::kOrange, Gloamcat, 246.94},
    {"zephyr", "Zephyr Run", "Race the wind across the plain", palette::kYellow, ZephyrRun, 329.63},
    {"brovik", "Brovik Cup", "Two shots at the cup final", palette::kMagenta, BrovikCup, 220.00},
    {"mossmarch", "Moss March", "Lead the moss folk over the hills", {0.6f, 0.8f, 1.0f}, MossMarch, 261.63},
};

RgbaCanvas DemoBackground(const DemoMovie& demo) {
  RgbaCanvas canvas(kWidth, kHeight, palette::kGround);
  canvas.VerticalGradient(Scaled(demo.colour, 0.12f), palette::kGround);
  const Typeface title(kFace, 40), body(kBodyFace, 20);
  canvas.CentredText(title, demo.title, 80, demo.colour);
  canvas.CentredText(body, demo.line, 112, palette::kMuted);
  canvas.CentredText(body, "A taste of the demo", 452, Scaled(palette::kMuted, 0.8f));
  return canvas;
}

/// A pentatonic tune over the demo's key, one note a beat, with a low note on each bar.
std::vector<Note> DemoNotes(const DemoMovie& demo) {
  constexpr int kSteps[] = {0, 2, 4, 7, 9, 12, 9, 7, 4, 7, 9, 12, 14, 12, 9, 7};
  constexpr double kBeat = 0.3;
  std::vector<Note> notes;
  // No note starts in the last second of the sound, which lets the tune die away: five seconds
  // give 3.5 here, so 12 beats, the last at 3.3 s.
  const double end = SoundSeconds(kDemoPictures) - 1.0;
  for (int beat = 0; beat * kBeat < end; ++beat) {
    // The whole hertz of the root choose where in the steps a tune begins, so the demos differ in
    // more than key. Tidewalk's 293 % 16 = 5 starts on step 12, an octave above its root.
    const int step = kSteps[(beat + static_cast<int>(demo.root)) % std::size(kSteps)];
    notes.push_back({beat * kBeat, demo.root * std::pow(2.0, step / 12.0), 0.18, beat % 2 ? 0.4 : -0.4});
    if (beat % 4 == 0) notes.push_back({beat * kBeat, demo.root / 2, 0.22, 0});
  }
  return notes;
}

// The scene gets picture / 150, which ends at 149 / 150 and never reaches 1; BrovikCup's shot
// number therefore stays 0 or 1.
Bytes DemoMovieFile(const DemoMovie& demo) {
  return Encode(
      DemoBackground(demo), kDemoPictures,
      [&](RgbaCanvas& canvas, int picture) { demo.scene(canvas, picture / static_cast<float>(kDemoPictures)); },
      DemoNotes(demo));
}

}  // namespace

// Relative to the menu's folder; AddKioskaMovies puts "kioska/" in front. The name is not checked
// against the table.
std::string DemoMoviePath(std::string_view demo) { return "movies/" + std::string(demo) + ".pss"; }

Bytes NetMovie() { return Encode(NetBackground(), kNetPictures, DrawNet, NetNotes()); }

Bytes HelpMovie() { return Encode(HelpBackground(), kHelpPictures, DrawHelp, HelpNotes()); }

// Draws and encodes each movie afresh on every call; nothing is kept between calls.
void AddKioskaMovies(DiscBuilder& disc) {
  disc.Add("kioska/movies/net.pss", NetMovie());
  disc.Add("kioska/movies/hlp.pss", HelpMovie());
  for (const DemoMovie& demo : kDemoMovies)
    disc.Add(std::string("kioska/") + DemoMoviePath(demo.name), DemoMovieFile(demo));
}

}  // namespace sampledisc

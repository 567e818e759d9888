#include "sampledisc/kioska/Movies.h"

#include <cmath>
#include <numbers>

#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/media/MovieEncoder.h"

namespace sampledisc {
namespace {

constexpr int kWidth = 720, kHeight = 480;
constexpr int kPictures = 60;
constexpr int kFadePictures = 8;
/// The menu shows the middle 640 x 448 of a picture.
constexpr float kCentreX = kWidth / 2.0f, kCentreY = kHeight / 2.0f;
constexpr const char* kFace = "DejaVuSans-Bold.ttf";
constexpr const char* kBodyFace = "DejaVuSans.ttf";

void Line(RgbaCanvas& canvas, float x0, float y0, float x1, float y1, float thickness, Rgba colour) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::max(std::hypot(dx, dy), 1e-3f);
  const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  canvas.Triangle(x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, colour);
  canvas.Triangle(x0 + nx, y0 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, colour);
}

/// Fades in and out at the ends.
float Brightness(int picture) { return FadeBrightness(picture, kPictures, kFadePictures); }

/// A soft bell: a few partials that die away.
struct Note {
  double start;  ///< seconds
  double frequency;
  double level;
  double pan;  ///< -1 left to 1 right
};

host::StereoSample Mix(const std::vector<Note>& notes, int frame) {
  const double t = static_cast<double>(frame) / host::kSampleRate;
  double left = 0, right = 0;
  for (const Note& note : notes) {
    const double age = t - note.start;
    if (age < 0 || age > 1.5) continue;
    const double attack = std::min(1.0, age / 0.005);
    const double envelope = attack * std::exp(-age * 4.0);
    const double phase = 2 * std::numbers::pi * note.frequency * age;
    const double value =
        note.level * envelope * (std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase));
    left += value * (1 - note.pan) / 2;
    right += value * (1 + note.pan) / 2;
  }
  const auto sample = [](double v) { return static_cast<int16_t>(std::clamp(v * 32767, -32767.0, 32767.0)); };
  return {sample(left), sample(right)};
}

/// Seconds of sound that the picture count covers, less the half second that players cut short.
constexpr double kSoundSeconds = kPictures / kMoviePicturesPerSecond - 0.5;

std::function<host::StereoSample(int)> Sound(std::vector<Note> notes) {
  return [notes = std::move(notes)](int frame) {
    if (frame >= kSoundSeconds * host::kSampleRate) return host::StereoSample{};
    return Mix(notes, frame);
  };
}

// ---- The network movie: the console in the middle, and signals running out to its peers.

constexpr int kPeers = 6;
constexpr float kRingRadius = 140;
constexpr std::array<Rgba, 3> kPeerColours = {palette::kCyan, palette::kMagenta, palette::kLime};

float PeerAngle(int k) { return static_cast<float>(2 * std::numbers::pi * k / kPeers - std::numbers::pi / 2); }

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
    const int next = (k + 1) % kPeers;
    Line(canvas, x, y, kCentreX + kRingRadius * std::cos(PeerAngle(next)),
         kCentreY + 20 + kRingRadius * std::sin(PeerAngle(next)), 2, Scaled(palette::kMuted, 0.2f));
  }
  return canvas;
}

void DrawNet(const RgbaCanvas& background, int picture, std::span<MoviePixel> pixels) {
  RgbaCanvas canvas = background;
  const float t = picture / static_cast<float>(kPictures);
  const float cy = kCentreY + 20;
  canvas.Glow(kCentreX, cy, 90, 90, Scaled(palette::kYellow, 0.35f + 0.15f * std::sin(t * 12)));
  canvas.Disc(kCentreX, cy, 26, palette::kYellow);
  canvas.Disc(kCentreX, cy, 34, palette::kYellow, 3);
  for (int k = 0; k < kPeers; ++k) {
    const float x = kCentreX + kRingRadius * std::cos(PeerAngle(k)), y = cy + kRingRadius * std::sin(PeerAngle(k));
    const Rgba colour = kPeerColours[k % kPeerColours.size()];
    // Each signal leaves the console in turn and lights its peer when it arrives.
    const float phase = t * 2.5f - k * 0.22f;
    const float travel = phase - std::floor(phase);
    const bool running = phase >= 0;
    if (running) {
      canvas.Disc(kCentreX + (x - kCentreX) * travel, cy + (y - cy) * travel, 7, palette::kWhite);
    }
    const float lit = running ? std::max(0.0f, 1.0f - travel * 3) : 0.0f;
    canvas.Disc(x, y, 18 + 6 * lit, Scaled(colour, 0.55f + 0.45f * lit));
    canvas.Disc(x, y, 18 + 6 * lit, colour, 2);
  }
  CopyToMovie(canvas, Brightness(picture), pixels);
}

std::vector<Note> NetNotes() {
  // An arpeggio up a major ninth chord, one note a peer.
  const double notes[] = {261.63, 329.63, 392.00, 493.88, 587.33, 659.26};
  std::vector<Note> out;
  for (int k = 0; k < kPeers; ++k) {
    const double arrives = (k * 0.22 + 1.0) / 2.5 * (kPictures / kMoviePicturesPerSecond);
    out.push_back({arrives * 0.5, notes[k], 0.22, (k % 2 ? 0.5 : -0.5)});
  }
  out.push_back({0.0, 130.81, 0.25, 0});
  return out;
}

// ---- The help movie: the three buttons of the menu, each shown in turn.

struct HelpRow {
  const char* text;
  Rgba colour;
};
constexpr std::array<HelpRow, 3> kRows = {{
    {"Move with the arrows", palette::kCyan},
    {"Choose with cross", palette::kLime},
    {"Go back with triangle", palette::kMagenta},
}};
constexpr float kRowTop = 190, kRowStep = 78;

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

int HelpRowAt(int picture) { return std::min<int>(kRows.size() - 1, picture * kRows.size() / kPictures); }

void DrawHelp(const RgbaCanvas& background, int picture, std::span<MoviePixel> pixels) {
  RgbaCanvas canvas = background;
  const int row = HelpRowAt(picture);
  const float y = kRowTop + kRowStep * row;
  const float pulse = 0.6f + 0.4f * std::sin(picture * 0.45f);
  canvas.Glow(200, y + 12, 60, 45, Scaled(kRows[row].colour, 0.5f * pulse));
  canvas.RoundRect(150, y - 24, 570, y + 48, 16, Scaled(kRows[row].colour, pulse), 3);
  CopyToMovie(canvas, Brightness(picture), pixels);
}

std::vector<Note> HelpNotes() {
  const double chimes[] = {523.25, 659.26, 783.99};
  std::vector<Note> out;
  for (size_t row = 0; row < kRows.size(); ++row) {
    const double at = row * (kPictures / kMoviePicturesPerSecond) / kRows.size() * 0.8;
    out.push_back({at, chimes[row], 0.3, 0});
    out.push_back({at + 0.08, chimes[row] * 1.5, 0.12, 0.3});
  }
  return out;
}

}  // namespace

Bytes NetMovie() {
  const RgbaCanvas background = NetBackground();
  return EncodeMovie({.width = kWidth,
                      .height = kHeight,
                      .pictures = kPictures,
                      .draw = [&](int picture, std::span<MoviePixel> pixels) { DrawNet(background, picture, pixels); },
                      .sound = Sound(NetNotes()),
                      .quantiser = 5});
}

Bytes HelpMovie() {
  const RgbaCanvas background = HelpBackground();
  return EncodeMovie({.width = kWidth,
                      .height = kHeight,
                      .pictures = kPictures,
                      .draw = [&](int picture, std::span<MoviePixel> pixels) { DrawHelp(background, picture, pixels); },
                      .sound = Sound(HelpNotes()),
                      .quantiser = 5});
}

void AddKioskaMovies(DiscBuilder& disc) {
  disc.Add("kioska/movies/net.pss", NetMovie());
  disc.Add("kioska/movies/hlp.pss", HelpMovie());
}

}  // namespace sampledisc

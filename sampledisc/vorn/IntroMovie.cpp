#include "sampledisc/vorn/IntroMovie.h"

#include <cmath>
#include <numbers>

#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/media/MovieEncoder.h"

namespace sampledisc {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kPictures = 96;
constexpr int kFadePictures = 10;
constexpr float kCentreX = kWidth / 2.0f, kCentreY = kHeight / 2.0f;
constexpr double kBeatSeconds = 0.5;
constexpr int kRings = 4;
constexpr std::array<Rgba, kRings> kRingColours = {palette::kCyan, palette::kMagenta, palette::kYellow, palette::kLime};
/// The chord that the rings play as they open: C, E, G and the octave.
constexpr std::array<double, kRings> kRingNotes = {261.63, 329.63, 392.00, 523.25};
constexpr double kMovieSeconds = kPictures / kMoviePicturesPerSecond;
/// The players cut the last half second short.
constexpr double kSoundSeconds = kMovieSeconds - 0.5;

double PictureSeconds(int picture) { return picture / kMoviePicturesPerSecond; }

RgbaCanvas Background() {
  RgbaCanvas canvas(kWidth, kHeight, palette::kGround);
  canvas.VerticalGradient(palette::kGround, {0.09f, 0.05f, 0.18f});
  return canvas;
}

void Draw(const RgbaCanvas& background, int picture, std::span<MoviePixel> pixels) {
  RgbaCanvas canvas = background;
  const double t = PictureSeconds(picture);
  // Each ring opens on its beat and fades as it grows.
  for (int ring = 0; ring < kRings; ++ring) {
    const double age = t - ring * kBeatSeconds;
    if (age < 0) continue;
    const float grow = static_cast<float>(std::min(age / 1.2, 1.0));
    const float radius = 40 + 200 * grow;
    canvas.Glow(kCentreX, kCentreY, radius, radius, Scaled(kRingColours[ring], 0.25f * (1 - grow)));
    canvas.Disc(kCentreX, kCentreY, radius, Scaled(kRingColours[ring], 1 - 0.7f * grow), 6);
  }
  // The title arrives with the second beat and pulses with the others.
  const double sinceTitle = t - kBeatSeconds;
  if (sinceTitle >= 0) {
    const float shown = static_cast<float>(std::min(sinceTitle / 0.4, 1.0));
    const double beat = std::fmod(t, kBeatSeconds) / kBeatSeconds;
    const float pulse = 0.85f + 0.15f * static_cast<float>(std::exp(-beat * 6));
    static const Typeface title("DejaVuSans-Bold.ttf", 112), line("DejaVuSans.ttf", 28);
    canvas.Glow(kCentreX, kCentreY, 230, 90, Scaled(palette::kMagenta, 0.3f * shown));
    canvas.CentredText(title, "VORN", static_cast<int>(kCentreY + 40), Scaled(palette::kWhite, shown * pulse));
    canvas.CentredText(line, "feel the groove", static_cast<int>(kCentreY + 100), Scaled(palette::kMuted, shown));
  }
  CopyToMovie(canvas, FadeBrightness(picture, kPictures, kFadePictures), pixels);
}

/// A kick on every beat, and each ring's note, held and dying away.
host::StereoSample Sound(int frame) {
  const double t = static_cast<double>(frame) / host::kSampleRate;
  if (t >= kSoundSeconds) return {};
  double left = 0, right = 0;
  const double sinceBeat = std::fmod(t, kBeatSeconds);
  // The pitch falls from 150 Hz to 50 Hz; its phase is the integral of that.
  const double kickPhase = 2 * std::numbers::pi * (50 * sinceBeat + 100 * (1 - std::exp(-sinceBeat * 30)) / 30);
  const double kick = 0.55 * std::exp(-sinceBeat * 9) * std::sin(kickPhase);
  left += kick;
  right += kick;
  for (int ring = 0; ring < kRings; ++ring) {
    const double age = t - ring * kBeatSeconds;
    if (age < 0) continue;
    const double envelope = std::min(1.0, age / 0.01) * std::exp(-age * 1.5);
    const double phase = 2 * std::numbers::pi * kRingNotes[ring] * age;
    const double value = 0.12 * envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
    const double pan = ring % 2 ? 0.4 : -0.4;
    left += value * (1 - pan);
    right += value * (1 + pan);
  }
  // Fades out with the picture.
  const double fade = std::clamp((kSoundSeconds - t) / 0.3, 0.0, 1.0);
  const auto sample = [fade](double v) {
    return static_cast<int16_t>(std::clamp(v * fade * 32767, -32767.0, 32767.0));
  };
  return {sample(left), sample(right)};
}

}  // namespace

Bytes IntroMovie() {
  const RgbaCanvas background = Background();
  return EncodeMovie({.width = kWidth,
                      .height = kHeight,
                      .pictures = kPictures,
                      .draw = [&](int picture, std::span<MoviePixel> pixels) { Draw(background, picture, pixels); },
                      .sound = Sound,
                      .quantiser = 5});
}

void AddIntroMovie(DiscBuilder& disc) { disc.Add("vorn/dz2intro.pss", IntroMovie()); }

}  // namespace sampledisc

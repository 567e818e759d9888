// The pictures that the song and arena choices load from their own files: each level's logo and picture, each
// arena's screenshot, and the shared ones for random and custom choices.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/playview/Arenas.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace sampledisc {
namespace {

constexpr const char* kTitleFace = "DejaVuSans-Bold.ttf";

/// The logos stand in a band about five times as wide as high, the song pictures in one of 16:9, the arena pictures
/// in one of 4:3; each is drawn at the nearest sides that are powers of two.
constexpr int kLogoWidth = 256, kLogoHeight = 64;
constexpr int kPictureWidth = 128, kPictureHeight = 64;
constexpr int kArenaSide = 128;
constexpr float kArenaAspect = 4.0f / 3;

/// Each song's own two colours: a deep one for its ground and a bright one for its title and its motif.
struct SongColours {
  std::string_view level;
  Rgba deep, bright;
};
constexpr SongColours kSongColours[] = {
    {"neon", {0.30f, 0.04f, 0.28f}, {1.00f, 0.60f, 0.15f}},         // sodium lamps over a purple night
    {"lowtide", {0.02f, 0.16f, 0.26f}, {0.35f, 0.95f, 0.80f}},      // sea green
    {"skyline", {0.12f, 0.14f, 0.46f}, {1.00f, 0.50f, 0.70f}},      // a pink dusk over blue roofs
    {"undertow", {0.01f, 0.04f, 0.14f}, {0.25f, 0.70f, 1.00f}},     // deep water
    {"tutorial", {0.04f, 0.18f, 0.08f}, {0.60f, 1.00f, 0.35f}},     // first green
    {"tutorialrmx", {0.18f, 0.05f, 0.28f}, {0.80f, 0.60f, 1.00f}},  // lilac
};

const SongColours& ColoursOf(std::string_view level) {
  for (const SongColours& colours : kSongColours)
    if (colours.level == level) return colours;
  throw std::logic_error("the level " + std::string(level) + " has no colours of its own");
}

/// The canvas as a texture level's pixels: red, green, blue and alpha bytes in that order.
std::vector<uint32_t> Pixels(const RgbaCanvas& canvas) {
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(canvas.Width()) * canvas.Height());
  const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Rgba& p = canvas.At(x, y);
      pixels.push_back(byte(p.a) << 24 | byte(p.b) << 16 | byte(p.g) << 8 | byte(p.r));
    }
  }
  return pixels;
}

void AddPicture(VornFiles& files, const std::string& discPath, const RgbaCanvas& canvas) {
  ZuStr path;
  Rnd::Tex::AssignFile(path, discPath.c_str());
  files.Add(Rnd::TexLevelPath(path, 0).c_str(), Level32(canvas.Width(), canvas.Height(), Pixels(canvas)));
}

Rgba Mix(Rgba a, Rgba b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

/// The largest size of `face` at which `text` fits `width`, up to `largest`.
int FittingSize(std::string_view text, int width, int largest) {
  for (int size = largest; size > 8; --size)
    if (Typeface(kTitleFace, size).Width(Utf32(text)) <= width) return size;
  return 8;
}

/// A title centred on the canvas, in `colour` over a dark shadow that keeps it clear of any ground.
void Title(RgbaCanvas& canvas, std::string_view text, int largest, int baseline, Rgba colour) {
  const Typeface face(kTitleFace, FittingSize(text, canvas.Width() - 8, largest));
  const Rgba shadow{0, 0, 0, 0.8f};
  for (const auto& [dx, dy] : {std::pair{1, 1}, {2, 2}, {-1, 1}, {1, -1}}) {
    const int width = face.Width(Utf32(text));
    canvas.Text(face, text, (canvas.Width() - width) / 2 + dx, baseline + dy, shadow);
  }
  canvas.CentredText(face, text, baseline, colour);
}

/// The song's logo: its title large in its bright colour, on a band of its deep colour with a glow behind.
RgbaCanvas SongLogo(std::string_view title, const SongColours& colours) {
  RgbaCanvas canvas(kLogoWidth, kLogoHeight);
  canvas.VerticalGradient(Scaled(colours.deep, 1.6f), Scaled(colours.deep, 0.6f));
  canvas.Glow(kLogoWidth / 2.0f, kLogoHeight / 2.0f, kLogoWidth * 0.45f, kLogoHeight * 0.5f,
              {colours.bright.r, colours.bright.g, colours.bright.b, 0.35f});
  canvas.RoundRect(2, kLogoHeight - 6, kLogoWidth - 2, kLogoHeight - 3, 1.5f, colours.bright);
  Title(canvas, title, 44, kLogoHeight - 17, Mix(colours.bright, palette::kWhite, 0.35f));
  return canvas;
}

/// The heights, 0 to 1, of the steps of a pattern: notes by their scale step, holds as the note before, rests as 0.
std::vector<float> StepHeights(std::string_view pattern) {
  std::vector<float> heights;
  float last = 0;
  for (const char c : pattern) {
    if (c == ' ' || c == '/') continue;
    if (c == '.') {
      last = 0;
    } else if (c != '-') {
      const int step = c <= '9' ? c - '0' : c - 'a' + 10;
      last = 0.25f + 0.75f * static_cast<float>(std::clamp(step, 0, 14)) / 14;
    }
    heights.push_back(last);
  }
  return heights;
}

/// The tune of the song's verse, or its first part's when it has no melody.
std::string_view Tune(const Song& song) {
  for (const SongPart& part : song.parts)
    if (part.voicing == Voicing::Melody) return part.patterns.verse;
  return song.parts.empty() ? std::string_view() : song.parts.front().patterns.verse;
}

/// The song's picture: its tune as a skyline of bars that rise from a horizon of its bright colour into a sky of its
/// deep one, under a sun of the same colour. (Its title is the logo's.)
RgbaCanvas SongPicture(const Level& level, const SongColours& colours) {
  RgbaCanvas canvas(kPictureWidth, kPictureHeight);
  canvas.VerticalGradient(Scaled(colours.deep, 0.7f), Mix(colours.deep, colours.bright, 0.45f));
  canvas.Glow(kPictureWidth / 2.0f, kPictureHeight, kPictureWidth * 0.6f, kPictureHeight * 0.5f,
              {colours.bright.r, colours.bright.g, colours.bright.b, 0.45f});
  constexpr float kSunX = kPictureWidth * 0.7f, kSunY = 18, kSun = 11;
  canvas.Glow(kSunX, kSunY, kSun * 2.5f, kSun * 2.5f, {colours.bright.r, colours.bright.g, colours.bright.b, 0.5f});
  canvas.Disc(kSunX, kSunY, kSun, Mix(colours.bright, palette::kWhite, 0.5f));
  const std::vector<float> heights = StepHeights(Tune(level.song));
  const int bars = std::min<int>(32, static_cast<int>(heights.size()));
  const float barWidth = static_cast<float>(kPictureWidth) / std::max(bars, 1);
  constexpr float kFloor = kPictureHeight - 4, kTallest = 40;
  for (int i = 0; i < bars; ++i) {
    if (heights[i] <= 0) continue;
    const float x0 = barWidth * static_cast<float>(i) + 1, x1 = barWidth * static_cast<float>(i + 1) - 1;
    const float top = kFloor - kTallest * heights[i];
    canvas.RoundRect(x0, top, x1, kFloor, 1, Mix(colours.bright, palette::kWhite, 0.2f * heights[i]));
  }
  canvas.RoundRect(0, kFloor, kPictureWidth, kFloor + 2, 0, palette::kWhite);
  return canvas;
}

/// Where a point of the arena lands in its picture, seen from where the outer cameras stand: `kCameraBack` behind
/// the tunnel's mouth, looking along +y with z up. The frame spans `kFov` from top to bottom (the game's cameras span
/// it from side to side), so the picture takes in more than the game shows, with the near ring at its edges. The
/// picture is shown at 4:3, so its x is narrowed to match.
struct Projection {
  static constexpr float kCameraBack = 20;
  static constexpr float kFov = 0.8f;
  float Scale() const { return kArenaSide / 2.0f / std::tan(kFov / 2); }
  float X(float x, float depth) const { return kArenaSide / 2.0f + Scale() / kArenaAspect * x / depth; }
  float Y(float z, float depth) const { return kArenaSide / 2.0f - Scale() * z / depth; }
};

Rgba FromVector(const Vector4& colour) { return {colour.x, colour.y, colour.z, 1}; }

/// The arena's picture: its rings of pillars and its four screens as the game shows them around the tunnel, the far
/// ring darkest, with the tunnel's mouth faint in the middle.
RgbaCanvas ArenaPicture(const ArenaLook& look) {
  constexpr float kPi = 3.1415927f;
  const Projection view;
  const Rgba structure = FromVector(look.structure), screen = FromVector(look.screen);
  RgbaCanvas canvas(kArenaSide, kArenaSide);
  canvas.VerticalGradient(Scaled(structure, 0.12f), Scaled(structure, 0.35f));
  canvas.Glow(kArenaSide / 2.0f, kArenaSide / 2.0f, kArenaSide * 0.5f, kArenaSide * 0.5f,
              {structure.r, structure.g, structure.b, 0.35f});
  // The tunnel's mouth: rings that close in towards the far end.
  for (int ring = 6; ring >= 1; --ring) {
    const float depth = 8.0f * static_cast<float>(ring * ring) + Projection::kCameraBack;
    const float r = view.Scale() * 9 / depth;
    canvas.Disc(kArenaSide / 2.0f, kArenaSide / 2.0f, r, {0.55f, 0.75f, 1.0f, 0.18f + 0.05f * ring}, 1.2f);
  }
  // The far ring first, so that the near ones stand in front of it.
  for (int ring = kPillarRings - 1; ring >= 0; --ring) {
    const float depth = PillarRingDepth(ring) + Projection::kCameraBack;
    const Rgba tone = Scaled(structure, 1.6f - 0.35f * static_cast<float>(ring));
    for (int i = 0; i < look.pillars; ++i) {
      const float a = 2 * kPi * (static_cast<float>(i) + 0.5f * static_cast<float>(ring)) / look.pillars;
      const float x = std::cos(a) * look.radius, z = std::sin(a) * look.radius;
      const float x0 = view.X(x - kPillarHalfWidth, depth), x1 = view.X(x + kPillarHalfWidth, depth);
      const float y0 = view.Y(z + look.height, depth), y1 = view.Y(z - look.height, depth);
      canvas.RoundRect(x0, y0, x1, y1, 0.5f, tone);
      canvas.RoundRect(x0, y0, x1, y1, 0.5f, Mix(tone, palette::kWhite, 0.4f), 0.8f);
    }
  }
  for (const Vector3& place : kScreenPlaces) {
    const float depth = place.y + Projection::kCameraBack;
    const float x0 = view.X(place.x - kScreenWidth / 2, depth), x1 = view.X(place.x + kScreenWidth / 2, depth);
    const float y0 = view.Y(place.z + kScreenHeight / 2, depth), y1 = view.Y(place.z - kScreenHeight / 2, depth);
    canvas.RoundRect(x0, y0, x1, y1, 1, Scaled(screen, 1.8f));
    canvas.RoundRect(x0, y0, x1, y1, 1, Mix(structure, palette::kWhite, 0.5f), 1);
  }
  return canvas;
}

/// The picture of NO ARENA, which gives the last, bare arena: the tunnel's mouth alone, bright in the dark, with its
/// tracks running in, and what the choice means written under it.
RgbaCanvas NoArenaPicture() {
  constexpr float kPi = 3.1415927f, kCentre = kArenaSide / 2.0f, kMouth = kArenaSide * 0.42f;
  constexpr int kTracks = 8;
  const Projection view;
  RgbaCanvas canvas(kArenaSide, kArenaSide);
  canvas.VerticalGradient(palette::kGround, palette::kPanel);
  canvas.Glow(kCentre, kMouth, kArenaSide * 0.45f, kArenaSide * 0.4f,
              {palette::kCyan.r, palette::kCyan.g, palette::kCyan.b, 0.3f});
  for (int ring = 6; ring >= 1; --ring) {
    const float depth = 8.0f * static_cast<float>(ring * ring) + Projection::kCameraBack;
    const float r = view.Scale() * 9 / depth;
    canvas.Disc(kCentre, kMouth, r, {palette::kCyan.r, palette::kCyan.g, palette::kCyan.b, 1.0f - 0.12f * ring}, 1.6f);
  }
  const float nearest = view.Scale() * 9 / (8.0f + Projection::kCameraBack);
  for (int track = 0; track < kTracks; ++track) {
    const float a = 2 * kPi * static_cast<float>(track) / kTracks;
    const Rgba colour = track % 2 ? palette::kMagenta : palette::kYellow;
    canvas.Triangle(kCentre, kMouth, kCentre + std::cos(a - 0.06f) * nearest, kMouth + std::sin(a - 0.06f) * nearest,
                    kCentre + std::cos(a + 0.06f) * nearest, kMouth + std::sin(a + 0.06f) * nearest,
                    {colour.r, colour.g, colour.b, 0.7f});
  }
  canvas.RoundRect(1, 1, kArenaSide - 1, kArenaSide - 1, 3, palette::kCyan, 2);
  Title(canvas, "TUNNEL ONLY", kArenaSide / 10, kArenaSide - kArenaSide / 10, palette::kWhite);
  return canvas;
}

/// The pictures of a random or custom choice: a large sign in the middle of a ground in the menus' own colours.
RgbaCanvas SignPicture(int width, int height, std::string_view sign, std::string_view caption, Rgba colour) {
  RgbaCanvas canvas(width, height);
  canvas.VerticalGradient(palette::kPanel, palette::kGround);
  canvas.Glow(width / 2.0f, height / 2.0f, width * 0.5f, height * 0.5f, {colour.r, colour.g, colour.b, 0.35f});
  canvas.RoundRect(1, 1, static_cast<float>(width - 1), static_cast<float>(height - 1), 3, colour, 2);
  if (caption.empty()) {
    const Typeface face(kTitleFace, height * 5 / 8);
    canvas.CentredText(face, sign, height * 3 / 4, colour);
  } else {
    Title(canvas, sign, height / 2, height / 2, colour);
    Title(canvas, caption, height / 5, height - height / 8, palette::kWhite);
  }
  return canvas;
}

void AddMenuPictures(VornFiles& files) {
  for (const Level& level : Levels()) {
    const SongColours& colours = ColoursOf(level.name);
    const std::string name(level.name);
    const std::string folder = "\\Levels\\" + name + "\\images\\" + name;
    AddPicture(files, folder + "_logo.bmp", SongLogo(level.title, colours));
    AddPicture(files, folder + "_pic.bmp", SongPicture(level, colours));
  }
  for (const ArenaLook& arena : kArenas) {
    const bool bare = &arena == &kArenas[std::size(kArenas) - 1];
    AddPicture(files, std::string("\\Arenas\\") + arena.name + "\\as_" + arena.name + ".bmp",
               bare ? NoArenaPicture() : ArenaPicture(arena));
  }
  const std::string shared = "\\MetaGame\\shared\\";
  AddPicture(files, shared + "rand_logo.bmp", SignPicture(kLogoWidth, kLogoHeight, "RANDOM", "", palette::kYellow));
  AddPicture(files, shared + "cust_logo.bmp", SignPicture(kLogoWidth, kLogoHeight, "CUSTOM", "", palette::kMagenta));
  AddPicture(files, shared + "rand_pic.bmp",
             SignPicture(kPictureWidth, kPictureHeight, "?", "any song", palette::kYellow));
  AddPicture(files, shared + "cust_pic.bmp",
             SignPicture(kPictureWidth, kPictureHeight, "\u266B", "your remix", palette::kMagenta));
  AddPicture(files, shared + "as_random.bmp", SignPicture(kArenaSide, kArenaSide, "?", "any arena", palette::kCyan));
}

[[maybe_unused]] const bool kAdded = menu::RegisterPanels(&AddMenuPictures);

}  // namespace
}  // namespace sampledisc

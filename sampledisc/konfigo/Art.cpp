/*
 * Paints the network setup's pictures in code and stores them in a data archive. Small functions
 * each paint one picture, or one variant of it, on a Canvas; AddArt calls them with fixed indexes
 * and texts, and Put encodes each result by the ending of its name. The page frame and the main
 * menu are painted at the full 640 by 448 and then cut into pieces, so that lines and rings run on
 * across the seams. The index arguments go straight into colour and text tables, so the loops in
 * AddArt and the table sizes have to change together.
 */
#include <array>
#include <string>

#include "sampledisc/konfigo/Canvas.h"
#include "sampledisc/konfigo/ImageFiles.h"
#include "sampledisc/konfigo/KonfigoFiles.h"

namespace sampledisc {
namespace {

// One look: a deep blue ground, teal lines, and bright accents. Pure black stays transparent.
constexpr Colour kGround{10, 16, 44}, kGroundLight{22, 34, 86}, kTeal{90, 220, 220}, kWhite{240, 244, 255},
    kGrey{150, 160, 180}, kGold{255, 200, 60};
constexpr Colour kGreen{80, 230, 140}, kRed{255, 90, 100}, kBlue{110, 160, 255}, kPink{255, 130, 210};
// One accent colour for each entry of kIsps in AddArt, in the same order; ProviderLogo and Pitch
// look it up by that position.
constexpr std::array<Colour, 5> kProviders = {Colour{255, 150, 60}, Colour{80, 200, 255}, Colour{190, 110, 255},
                                              Colour{120, 230, 110}, Colour{255, 100, 140}};

// The ending of `name` picks the format: .gif and .raw have their own writers, and any other
// ending becomes a BMP. A new picture therefore needs no more than the right name.
void Put(BigWriter& archive, const std::string& name, const Canvas& canvas) {
  const bool gif = name.ends_with(".gif");
  archive.Add("art/" + name, gif ? WriteGif(canvas) : name.ends_with(".raw") ? WriteRaw24(canvas) : WriteBmp(canvas));
}

// The badge is the same for each provider; `index` selects the colour and the sign at the left,
// which stays left of the label's start at x 66.
Canvas ProviderLogo(int index, std::string_view label) {
  Canvas c(160, 80);
  const Colour colour = kProviders[static_cast<size_t>(index % 5)];
  c.RoundRect(2, 2, 156, 76, 12, kGroundLight);
  c.RoundFrame(2, 2, 156, 76, 12, 3, colour);
  switch (index) {
    case 0:
      c.Disc(34, 40, 20, colour);
      // Painting the panel's colour over the middle leaves a ring 10 pixels thick.
      c.Disc(34, 40, 10, kGroundLight);
      break;
    case 1:
      c.Triangle(14, 58, 34, 18, 54, 58, colour);
      break;
    case 2:
      // Radii 8, 15 and 22, each 3 thick, leave gaps of 4 pixels between the rings.
      for (int i = 0; i < 3; ++i) c.Ring(34, 40, 8.0f + 7 * i, 3, colour);
      break;
    case 3:
      c.RoundRect(16, 22, 36, 36, 4, colour);
      c.RoundRect(26, 32, 16, 16, 2, kGroundLight);
      break;
    default:
      // Index 4 comes here: three bars at y 26, 40 and 54.
      for (int i = 0; i < 3; ++i) c.Line(16, 26.0f + 14 * i, 52, 26.0f + 14 * i, 5, colour);
      break;
  }
  c.Text(label, 66, 47, 15, kWhite);
  return c;
}

Canvas ManualLogo() {
  Canvas c(160, 80);
  c.RoundRect(2, 2, 156, 76, 12, kGroundLight);
  c.RoundFrame(2, 2, 156, 76, 12, 3, kTeal);
  c.Line(18, 60, 46, 24, 6, kGrey);
  c.Ring(48, 22, 9, 4, kGrey);
  c.Text("Manual", 66, 38, 16, kWhite);
  c.Text("Setup", 66, 58, 16, kTeal);
  return c;
}

// `provider` indexes kProviders without a modulo, so it must be 0 to 4. `part` moves the disc to
// the mirrored place, x 36 or 92 about the middle at 64, and changes the caption.
Canvas Pitch(int provider, int part) {
  Canvas c(128, 128, kGround);
  const Colour colour = kProviders[static_cast<size_t>(provider)];
  c.VerticalGradient(0, 0, 128, 128, kGroundLight, kGround);
  c.Disc(part ? 92 : 36, 44, 30, colour);
  c.RoundRect(12, 84, 104, 30, 8, colour);
  c.Text(part ? "Sign up" : "Offer", 64, 105, 15, kGround, true);
  return c;
}

Canvas Sparkle() {
  Canvas c(16, 16);
  c.Line(8, 1, 8, 15, 2, kWhite);
  c.Line(1, 8, 15, 8, 2, kWhite);
  // Drawn last, so that the gold centre covers the crossing of the two strokes.
  c.Disc(8, 8, 3, kGold);
  return c;
}

Canvas CheckBox(bool checked) {
  Canvas c(20, 20);
  c.RoundFrame(1, 1, 18, 18, 3, 2, kTeal);
  if (checked) {
    c.Line(5, 10, 9, 14, 3, kGreen);
    // Starts where the first stroke ends, at (9, 14), so that the two join into one tick.
    c.Line(9, 14, 16, 5, 3, kGreen);
  }
  return c;
}

/// The controller's buttons, as hints and as glyphs inside texts.
Canvas ButtonGlyph(char kind, int size) {
  // Sizes are mostly fractions of `size`, so one drawing serves both 20 and 24 pixels. At 24 the
  // middle is 12 and the arms of the cross run from 7.2 to 16.8. An unknown `kind` leaves the dark
  // disc bare.
  Canvas c(size, size);
  const float s = static_cast<float>(size), m = s / 2;
  c.Disc(m, m, m - 1, {28, 34, 60});
  switch (kind) {
    case 'x':
      c.Line(m - s * 0.2f, m - s * 0.2f, m + s * 0.2f, m + s * 0.2f, s * 0.1f, kBlue);
      c.Line(m - s * 0.2f, m + s * 0.2f, m + s * 0.2f, m - s * 0.2f, s * 0.1f, kBlue);
      break;
    case 't':
      // Three strokes make an outlined triangle; Canvas::Triangle would fill it.
      c.Line(m, m - s * 0.24f, m - s * 0.24f, m + s * 0.18f, s * 0.09f, kGreen);
      c.Line(m - s * 0.24f, m + s * 0.18f, m + s * 0.24f, m + s * 0.18f, s * 0.09f, kGreen);
      c.Line(m + s * 0.24f, m + s * 0.18f, m, m - s * 0.24f, s * 0.09f, kGreen);
      break;
    case 'o':
      c.Ring(m, m, s * 0.25f, s * 0.09f, kRed);
      break;
    case 's':
      c.RoundFrame(m - s * 0.22f, m - s * 0.22f, s * 0.44f, s * 0.44f, 1, s * 0.09f, kPink);
      break;
    case 'd':
      // Two crossing bars: at size 24 the upright one covers x 9 to 14 and y 3 to 20, and the
      // other is the same with the axes swapped.
      c.Rect(size / 2 - size / 8, 3, size / 4, size - 6, kGrey);
      c.Rect(3, size / 2 - size / 8, size - 6, size / 4, kGrey);
      break;
    case 'e':
      // A filled triangle pointing up, with a bar below it. At size 20 the triangle ends at y 10.4
      // and the bar starts at y 12, so a gap stays between them; the bar is never thinner than 2
      // pixels.
      c.Triangle(m - s * 0.25f, m + s * 0.02f, m + s * 0.25f, m + s * 0.02f, m, m - s * 0.28f, kGrey);
      c.Rect(static_cast<int>(m - s * 0.25f), static_cast<int>(m + s * 0.12f), static_cast<int>(s * 0.5f),
             std::max(2, size / 10), kGrey);
      break;
    default:
      break;
  }
  return c;
}

// The radius is half the height of the inset rectangle, which makes the ends full half circles:
// height 20 gives a rectangle 18 high and a radius of 9.
Canvas Pill(std::string_view text, int width, int height, int textSize) {
  Canvas c(width, height);
  c.RoundRect(1, 1, static_cast<float>(width - 2), static_cast<float>(height - 2), static_cast<float>(height) / 2 - 1,
              {44, 52, 86});
  // The baseline goes about half the text size below the middle, so that capitals look centred:
  // height 20 and size 10 give y 14.
  c.Text(text, width / 2, height / 2 + textSize / 2 - 1, textSize, kWhite, true);
  return c;
}

/// The frame around every ordinary page: bands at the top and bottom, drawn as one picture and cut in two.
Canvas FrameArt() {
  Canvas c(640, 448);
  c.VerticalGradient(0, 0, 640, 10, {40, 120, 200}, {20, 50, 120});
  // The upper rule stops short of the top right corner, where the background cubes rest.
  c.Line(24, 78, 440, 78, 2, {60, 170, 190});
  c.Line(24, 352, 616, 352, 2, {60, 170, 190});
  // The top band's colours in reverse order, so both bands are brightest at the screen's edge; 436
  // + 12 reaches the last row.
  c.VerticalGradient(0, 436, 640, 12, {20, 50, 120}, {40, 120, 200});
  // Six dots from x 28 to 78, blue first and then alternating with teal.
  for (int i = 0; i < 6; ++i) c.Disc(28.0f + 10 * i, 40, 3, i % 2 ? kTeal : kBlue);
  return c;
}

// Copies a rectangle pixel by pixel; a cover of 1 replaces the ground entirely. Canvas::At does
// not check its position, so the rectangle must lie wholly inside `whole`.
Canvas Part(const Canvas& whole, int x, int y, int width, int height) {
  Canvas c(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) c.Blend(column, row, whole.At(x + column, y + row), 1);
  }
  return c;
}

Canvas MainMenuArt() {
  Canvas c(640, 448, kGround);
  c.VerticalGradient(0, 0, 640, 448, {14, 26, 80}, {4, 8, 28});
  // Radii 60 to 196 in steps of 34, with green rising from 70 to 170. The largest ring runs past
  // the left edge, where Blend drops the pixels. The cast is needed because braces refuse a
  // narrowing from int.
  for (int i = 0; i < 5; ++i) c.Ring(150, 250, 60.0f + 34 * i, 3, {30, static_cast<uint8_t>(70 + 25 * i), 150});
  c.Disc(150, 250, 40, {40, 140, 220});
  c.Disc(150, 250, 22, {200, 240, 255});
  c.Text("NETWORK", 40, 90, 40, kWhite);
  c.Text("SETUP", 44, 128, 30, kTeal);
  return c;
}

// A line that brightens to the right and ends in a white dot. The height of 12 is fixed; `width`
// sets how far the fade stretches.
Canvas FocusLine(int width) {
  Canvas c(width, 12);
  for (int x = 0; x < width; ++x) {
    const float t = static_cast<float>(x) / static_cast<float>(width);
    // The two core rows start at a cover of 0.3 and come close to 1 at the right end. The rows
    // above and below them start at 0 and reach about half, which softens the line.
    c.Blend(x, 5, {120, 230, 255}, 0.3f + 0.7f * t);
    c.Blend(x, 6, {120, 230, 255}, 0.3f + 0.7f * t);
    c.Blend(x, 4, {60, 120, 200}, 0.5f * t);
    c.Blend(x, 7, {60, 120, 200}, 0.5f * t);
  }
  // The centre lies 6 from the right edge and the radius is 5, so the dot stays whole: at width
  // 292 it spans x 281 to 291.
  c.Disc(static_cast<float>(width - 6), 6, 5, kWhite);
  return c;
}

Canvas DialFrame() {
  Canvas c(256, 128);
  c.RoundRect(2, 2, 252, 124, 14, kGroundLight);
  c.RoundFrame(2, 2, 252, 124, 14, 3, kGold);
  c.Ring(48, 64, 30, 6, kGold);
  c.Line(38, 64, 58, 64, 5, kGold);
  c.Text("Dial-up", 96, 60, 22, kWhite);
  c.Text("connection", 96, 88, 16, kTeal);
  return c;
}

// The same ring and digit in two states: gold and white when `on`, dull blue and grey otherwise.
Canvas StepIcon(int number, bool on) {
  Canvas c(64, 64);
  const Colour colour = on ? kGold : Colour{70, 80, 110};
  c.Ring(32, 32, 28, 5, colour);
  c.Text(std::to_string(number), 32, 42, 28, on ? kWhite : kGrey, true);
  return c;
}

// One picture of an eight-step animation: dot number `frame`, counted from 0, is gold and the
// others are dim. Dots 8 apart from x 4 to 60 fill the width of 64.
Canvas AccessFrame(int frame) {
  Canvas c(64, 16);
  for (int i = 0; i < 8; ++i) c.Disc(4.0f + 8 * i, 8, 3, i == frame ? kGold : Colour{60, 70, 100});
  return c;
}

// `number` counts from 0 and must stay below the nine entries of kTexts, while the heading shows
// it plus one.
Canvas Slide(int number) {
  constexpr std::string_view kTexts[] = {
      "Switch the console off.", "Find the adaptor's bay.",  "Fit the network adaptor.",
      "Fasten its screws.",      "Connect the power again.", "Plug in the cable.",
      "Switch the console on.",  "Connect the phone line.",  "Connect the broadband line."};
  Canvas c(320, 224, kGround);
  // Slides are shown at half their brightness.
  c.VerticalGradient(0, 0, 320, 224, {30, 56, 160}, {12, 20, 68});
  c.RoundRect(40, 70, 150, 90, 10, {120, 140, 220});
  // The drawing follows the texts: the adaptor turns green from number 2, which fits it, and the
  // cable and its plug turn gold from number 5, which plugs the cable in.
  c.RoundRect(56, 120, 60, 24, 4, number >= 2 ? kGreen : Colour{60, 72, 120});
  c.Line(190, 132, 280, 132, 4, number >= 5 ? kGold : Colour{100, 120, 180});
  c.Disc(282, 132, 8, number >= 5 ? kGold : Colour{100, 120, 180});
  c.Text("Step " + std::to_string(number + 1), 20, 36, 22, {255, 255, 255});
  c.Text(kTexts[number], 20, 200, 15, {160, 255, 255});
  return c;
}

Canvas LoadingLabel() {
  Canvas c(128, 32, {});
  c.Text("LOADING", 64, 23, 20, kTeal, true);
  return c;
}

// `index` must be 0 to 3, one for each colour.
Canvas LoadingIcon(int index) {
  Canvas c(16, 16);
  constexpr std::array<Colour, 4> kColours = {kTeal, kBlue, kGold, kPink};
  c.RoundRect(2, 2, 12, 12, 3, kColours[static_cast<size_t>(index)]);
  return c;
}

}  // namespace

Canvas Banner(std::string_view text, Colour colour) {
  // The status picture ends at x 529 of the screen and the background cubes rest in the corner right of x 460, so
  // the title is drawn at the picture's left end, just right of the frame's dots at the top left.
  constexpr int kWidth = 529 - 96, kLeft = 2, kSize = 17;
  // The picture is 433 wide and starts at screen x 96, so the title starts at x 98. To stay clear
  // of the corner at x 460 it can be at most 362 pixels wide.
  Canvas c(kWidth, 24);
  c.Text(text, kLeft, 19, kSize, colour);
  return c;
}

// Each name may be added once, since BigWriter::Add throws on a repeated one. The order of kIsps
// decides each provider's colour and sign, and the label shows its position counted from 1.
void AddArt(BigWriter& archive) {
  constexpr std::array<std::string_view, 5> kIsps = {"prodigy", "earthlink", "sympatico", "aol", "att"};
  for (size_t i = 0; i < kIsps.size(); ++i) {
    const std::string isp(kIsps[i]);
    Put(archive, "isplogos/" + isp + ".bmp", ProviderLogo(static_cast<int>(i), "Provider " + std::to_string(i + 1)));
    Put(archive, "isplogos/" + isp + "_pitch1.bmp", Pitch(static_cast<int>(i), 0));
    Put(archive, "isplogos/" + isp + "_pitch2.bmp", Pitch(static_cast<int>(i), 1));
  }
  Put(archive, "isplogos/manual_config.bmp", ManualLogo());
  Canvas background(64, 64);
  background.VerticalGradient(0, 0, 64, 64, kGroundLight, kGround);
  Put(archive, "isplogos/logo_background.bmp", background);

  Put(archive, "uncheck.bmp", CheckBox(false));
  Put(archive, "check.bmp", CheckBox(true));
  // Shown from the connection test on, also once it has ended, and at start-up until a page chooses another.
  Put(archive, "connct.gif", Banner("CONNECTION", kGold));
  // The set-up wizard shows this one on every page from its first on.
  Put(archive, "initil.gif", Banner("NETWORK SETUP", kTeal));
  Put(archive, "intro.gif", Banner("WELCOME", kWhite));
  Put(archive, "sparkle.gif", Sparkle());
  const Canvas frame = FrameArt();
  // The cut at x 512 gives widths of 512 and 128, which together make the 640 of the frame.
  Put(archive, "frame0.bmp", Part(frame, 0, 0, 512, 448));
  Put(archive, "frame1.bmp", Part(frame, 512, 0, 128, 448));

  Put(archive, "select.gif", Pill("SELECT", 48, 20, 10));
  Put(archive, "start.gif", Pill("START", 48, 20, 10));
  Put(archive, "tri.gif", ButtonGlyph('t', 24));
  Put(archive, "x.gif", ButtonGlyph('x', 24));
  Put(archive, "circle.bmp", ButtonGlyph('o', 24));
  Put(archive, "square.bmp", ButtonGlyph('s', 24));
  Put(archive, "aol/d-pad_button04.bmp", ButtonGlyph('d', 24));
  Put(archive, "smallx.bmp", ButtonGlyph('x', 20));
  Put(archive, "smalltri.bmp", ButtonGlyph('t', 20));
  Put(archive, "smallsquare.bmp", ButtonGlyph('s', 20));
  Put(archive, "smallselect.bmp", Pill("SELECT", 40, 20, 9));
  Put(archive, "eject.bmp", ButtonGlyph('e', 20));

  Put(archive, "aol/logo_and_frame_k.bmp", DialFrame());
  for (int icon = 1; icon <= 3; ++icon) {
    Put(archive, "aol/frame_" + std::to_string(icon) + "_off_k.bmp", StepIcon(icon, false));
    Put(archive, "aol/frame_" + std::to_string(icon) + "_on_k.bmp", StepIcon(icon, true));
  }
  // The names count from 1 and the frames from 0. The literal 0 before the digit holds only while
  // the count stays below ten.
  for (int i = 0; i < 8; ++i) Put(archive, "aol/acessing_anim_k_0" + std::to_string(i + 1) + ".bmp", AccessFrame(i));

  const Canvas menu = MainMenuArt();
  // Four tiles meet at x 512 and y 256: 512 + 128 columns and 256 + 192 rows cover the menu
  // without overlap.
  Put(archive, "menu/menu0.bmp", Part(menu, 0, 0, 512, 256));
  Put(archive, "menu/menu1.bmp", Part(menu, 0, 256, 512, 192));
  Put(archive, "menu/menu2.bmp", Part(menu, 512, 0, 128, 256));
  Put(archive, "menu/menu3.bmp", Part(menu, 512, 256, 128, 192));
  // Each line ends short of its button's caption, which is right-aligned at x = 594.
  Put(archive, "menu/line/line01.gif", FocusLine(292));
  Put(archive, "menu/line/line02.gif", FocusLine(228));
  Put(archive, "menu/line/line03.gif", FocusLine(104));
  // Nine slides, as many as Slide has texts.
  for (int i = 0; i < 9; ++i) Put(archive, "slides/slide" + std::to_string(i + 1) + ".bmp", Slide(i));

  Put(archive, "loading/loading.raw", LoadingLabel());
  for (int i = 0; i < 4; ++i) Put(archive, "loading/icon0" + std::to_string(i + 1) + ".raw", LoadingIcon(i));
}

}  // namespace sampledisc

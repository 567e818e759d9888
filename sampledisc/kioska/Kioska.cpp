/*
 * Makes the pictures, texts and sounds of the disc menu and adds them to the disc. Pictures are
 * painted on canvases and written as TGA; the smaller ones go with the texts and the font into two
 * resource sets, which MenuArchive joins with the table of programs and the full-screen
 * backgrounds. The music is rendered from a song into a WAV file, and the click becomes a sound
 * bank. Backgrounds and highlights are drawn from the same panel table, so a panel that moves
 * there moves in both.
 */
#include "sampledisc/kioska/Kioska.h"

#include <cmath>
#include <functional>
#include <string>

#include "host/base/ByteWriter.h"
#include "host/modules/synth/SoundBank.h"
#include "kioska/app/FfArchive.h"
#include "kioska/res/ResMan.h"
#include "sampledisc/Sources.h"
#include "sampledisc/kioska/MenuFont.h"
#include "sampledisc/kioska/Movies.h"
#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/music/BankBuilder.h"
#include "sampledisc/music/Song.h"

namespace sampledisc {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr const char* kFace = "DejaVuSans-Bold.ttf";
constexpr const char* kBodyFace = "DejaVuSans.ttf";

constexpr std::string_view kModules[] = {"sio2man", "mcman",   "mcserv",  "padman", "libsd",    "sdrdrv",
                                         "modmidi", "modhsyn", "modmsin", "dev9",   "poweroff", "tonvark"};

using Member = std::pair<std::string, host::Bytes>;
using Resource = std::pair<kioska::ResTag, host::Bytes>;

// The tag gets only the hash of the name, so a name changed here is another resource to whoever
// looks it up by the old one.
Resource Named(std::string_view name, kioska::ResType type, host::Bytes data) {
  return {kioska::ResTag{.hash = kioska::ResNameHash(name), .type = type}, std::move(data)};
}

Resource Picture(std::string_view name, const RgbaCanvas& canvas) {
  return Named(name, kioska::ResType::Texture, canvas.Tga(true));
}

// The name serves twice, as the source file's and as the resource's. A text without its file makes
// ReadSource throw, which ends the whole build.
Resource TextResource(std::string_view name) {
  const std::string text = ReadSource("kioska/texts/" + std::string(name) + ".txt");
  return Named(name, kioska::ResType::Text, host::Bytes(text.begin(), text.end()));
}

// One set becomes two members of the archive that differ only in their extension: "menu_res" gives
// menu_res.tbl and menu_res.dat.
void AddSet(std::vector<Member>& members, const std::string& name, const std::vector<Resource>& resources) {
  kioska::ResSetBytes set = kioska::WriteResourceSet(resources);
  members.emplace_back(name + ".tbl", std::move(set.table));
  members.emplace_back(name + ".dat", std::move(set.data));
}

/// A label on a transparent ground, as wide as it needs.
RgbaCanvas Label(const Typeface& face, std::string_view text, Rgba colour, int padding = 6) {
  const int width = face.Width(Utf32(text)) + 2 * padding;
  // The width stops at 256 however long the text is. A logo, with its padding of 4, thus has room
  // for 248 pixels of text.
  RgbaCanvas canvas(std::min(width, 256), face.Ascender() + face.Descender() + 2 * padding);
  canvas.Text(face, text, padding, padding + face.Ascender(), colour);
  return canvas;
}

/// The colour in which a controls line writes a button: a face button's own, white for the others.
Rgba ButtonColour(std::string_view button) {
  if (button == "\u25B3") return palette::kTriangleButton;
  if (button == "\u25CB") return palette::kCircleButton;
  if (button == "\u2715") return palette::kCrossButton;
  if (button == "\u25A1") return palette::kSquareButton;
  return palette::kWhite;
}

/// A legend centred at `baseline` in `colour`, but for the face buttons' symbols, each in its button's own colour as
/// on every other page.
void CentredLegend(RgbaCanvas& canvas, const Typeface& face, std::string_view legend, int baseline, Rgba colour) {
  constexpr std::string_view kSymbols[] = {"\u25B3", "\u25CB", "\u2715", "\u25A1"};
  int x = (canvas.Width() - face.Width(Utf32(legend))) / 2;
  for (size_t start = 0; start < legend.size();) {
    size_t next = legend.size();
    std::string_view symbol;
    for (const std::string_view candidate : kSymbols) {
      const size_t at = legend.find(candidate, start);
      if (at < next) next = at, symbol = candidate;
    }
    const std::string_view plain = legend.substr(start, next - start);
    if (!plain.empty()) x += canvas.Text(face, plain, x, baseline, colour);
    if (symbol.empty()) break;
    x += canvas.Text(face, symbol, x, baseline, ButtonColour(symbol));
    start = next + symbol.size();
  }
}

// ---- Pictures

RgbaCanvas Ground() {
  RgbaCanvas canvas(kWidth, kHeight);
  canvas.VerticalGradient({0.07f, 0.08f, 0.19f}, palette::kGround);
  for (int i = 0; i < 9; ++i) {
    canvas.Glow(80.0f + i * 70, 430, 140, 60, {0.25f, 0.10f + 0.05f * (i % 3), 0.45f, 0.18f});
  }
  return canvas;
}

/// A choice of the main menu. The menu puts its highlight's top left corner at (x, y); the panel itself stands
/// `inset` further right, so that the three panels lie evenly across the screen.
struct ChoicePanel {
  const char* title;
  const char* line;
  int x, y, inset, width, height;
  Rgba colour;
  int Left() const { return x + inset; }
};
// The left margin is (640 - 540 - 28) / 2 = 36, so the panels start at 36, 230 and 424 and the
// last ends at 604, 36 short of the right edge. The insets follow from that: 33 for Network, 37
// for Demos and 27 for Help.
constexpr int kPanelWidth = 180, kPanelGap = 14, kPanelsLeft = (kWidth - 3 * kPanelWidth - 2 * kPanelGap) / 2;
constexpr ChoicePanel kPanels[] = {
    {"Network", "Set up", 197, 157, kPanelsLeft + kPanelWidth + kPanelGap - 197, kPanelWidth, 150, palette::kCyan},
    {"Demos", "Play", 387, 176, kPanelsLeft + 2 * (kPanelWidth + kPanelGap) - 387, kPanelWidth, 112, palette::kMagenta},
    {"Help", "Watch", 9, 176, kPanelsLeft - 9, kPanelWidth, 112, palette::kYellow},
};
// A panel left of its highlight's corner would need a negative inset, and ChoiceHighlight would
// then draw it partly outside its canvas.
static_assert(kPanels[0].inset >= 0 && kPanels[1].inset >= 0 && kPanels[2].inset >= 0);

RgbaCanvas MainBackground() {
  RgbaCanvas canvas = Ground();
  const Typeface title(kFace, 40), heading(kFace, 24), body(kBodyFace, 16);
  canvas.CentredText(title, "SAMPLE DISC", 82, palette::kWhite);
  canvas.CentredText(body, "Five demos, a game and a network set-up", 112, palette::kMuted);
  for (const ChoicePanel& panel : kPanels) {
    const int left = panel.Left();
    canvas.RoundRect(left + 6, panel.y + 6, left + panel.width - 6, panel.y + panel.height - 6, 12, palette::kPanel);
    Rgba edge = panel.colour;
    edge.a = 0.35f;
    canvas.RoundRect(left + 6, panel.y + 6, left + panel.width - 6, panel.y + panel.height - 6, 12, edge, 2);
    const int centre = left + panel.width / 2;
    const int titleWidth = heading.Width(Utf32(panel.title));
    canvas.Text(heading, panel.title, centre - titleWidth / 2, panel.y + panel.height / 2 + 4, panel.colour);
    const int lineWidth = body.Width(Utf32(panel.line));
    canvas.Text(body, panel.line, centre - lineWidth / 2, panel.y + panel.height / 2 + 28, palette::kMuted);
  }
  CentredLegend(canvas, body, "\u25C0 \u25B6  choose        \u2715  select", 380, palette::kMuted);
  return canvas;
}

// The canvas begins at the panel's (x, y), not at its left edge, so everything is shifted by the
// inset. The inner ring starts 5 pixels into the panel, where the background's panel starts at 6,
// and so frames it closely: for Help the ring is at x 9 + 27 + 5 = 41 and the panel at 42.
RgbaCanvas ChoiceHighlight(const ChoicePanel& panel) {
  const int inset = panel.inset;
  RgbaCanvas canvas(inset + panel.width, panel.height);
  Rgba glow = panel.colour;
  glow.a = 0.35f;
  canvas.RoundRect(inset + 1, 1, inset + panel.width - 1, panel.height - 1, 16, glow, 5);
  canvas.RoundRect(inset + 5, 5, inset + panel.width - 5, panel.height - 5, 12, panel.colour, 3);
  return canvas;
}

RgbaCanvas DemosBackground() {
  RgbaCanvas canvas = Ground();
  // One bar for each of the six logos, along a curve that bulges to the left. With t from -2.5 to
  // 2.5 the rows lie 50 apart, from y 99 to 349; the bars start at x 174, 138, 120, 120, 138 and
  // 174, and all end at 600.
  for (int i = 0; i < 6; ++i) {
    const float t = i - 2.5f;
    const int x = 96 + static_cast<int>(9 * t * t), y = 224 + static_cast<int>(50 * t);
    // Lower than the spacing of the logos, so that the heading above the first keeps its distance.
    canvas.RoundRect(x + 22, y - 16, 600, y + 16, 10, {0.12f, 0.14f, 0.28f, 0.7f});
  }
  return canvas;
}

struct Logo {
  const char* name;
  const char* title;
  Rgba colour;
};
constexpr Logo kLogos[] = {
    {"vornatica", "Vornatica", palette::kCyan},  {"tidewalk", "Tidewalk", palette::kLime},
    {"gloamcat", "Gloamcat", palette::kOrange},  {"zephyr", "Zephyr Run", palette::kYellow},
    {"brovik", "Brovik Cup", palette::kMagenta}, {"mossmarch", "Moss March", {0.6f, 0.8f, 1.0f, 1.0f}},
};

// Two pages of three lines. Buttons are parted by single spaces, at which ControlsLine splits them
// to colour each one; a name of two words, such as "right stick", is split as well but comes out
// white throughout.
constexpr ControlLine kVornaticaControls[2][3] = {
    {{"\u25A1 \u25B3 \u25CB", "catch the gems of the left, middle and right lanes"},
     {"\u25C0 \u25B6", "turn to the next track"},
     {"START", "pause"}},
    {{"right stick", "choose a powerup"}, {"\u2715", "use the powerup"}, {"\u25B3", "back in the menus"}},
};

/// The four face buttons about (cx, cy), each a dark button that bears its own symbol in its own colour: the
/// triangle at the top, the circle on the right, the cross below and the square on the left.
void FaceButtons(RgbaCanvas& canvas, float cx, float cy) {
  constexpr float kApart = 34, kButton = 16, kSymbol = 8, kLine = 2.4f;
  constexpr Rgba kFace{0.05f, 0.06f, 0.12f};
  const auto button = [&](float x, float y) {
    canvas.Disc(x, y, kButton, kFace);
    canvas.Disc(x, y, kButton, palette::kMuted, 1.5f);
  };
  float x = cx, y = cy - kApart;
  button(x, y);
  canvas.Triangle(x, y - kSymbol, x + kSymbol * 1.1f, y + kSymbol * 0.75f, x - kSymbol * 1.1f, y + kSymbol * 0.75f,
                  palette::kTriangleButton);
  // A smaller triangle in the button's face colour leaves only an outline of the one beneath. It
  // has to come second, and it works because the ground inside the symbol is that one plain
  // colour.
  canvas.Triangle(x, y - kSymbol + kLine * 2, x + kSymbol * 1.1f - kLine * 1.7f, y + kSymbol * 0.75f - kLine,
                  x - kSymbol * 1.1f + kLine * 1.7f, y + kSymbol * 0.75f - kLine, kFace);
  x = cx + kApart, y = cy;
  button(x, y);
  canvas.Disc(x, y, kSymbol, palette::kCircleButton, kLine);
  x = cx, y = cy + kApart;
  button(x, y);
  // The cross as two strokes of overlapping dots.
  for (float t = -1; t <= 1; t += 0.05f) {
    // Neighbouring dots are 0.32 pixels apart on each axis and 2.4 across, so they merge into a
    // line. Should rounding in `t` drop the last step, the stroke ends only that much sooner.
    canvas.Disc(x + t * kSymbol * 0.8f, y + t * kSymbol * 0.8f, kLine / 2, palette::kCrossButton);
    canvas.Disc(x + t * kSymbol * 0.8f, y - t * kSymbol * 0.8f, kLine / 2, palette::kCrossButton);
  }
  x = cx - kApart, y = cy;
  button(x, y);
  canvas.RoundRect(x - kSymbol * 0.8f, y - kSymbol * 0.8f, x + kSymbol * 0.8f, y + kSymbol * 0.8f, kLine + 1,
                   palette::kSquareButton, kLine);
}

/// An analog stick seen from above: its well, and the cap with its rim and grip.
void Stick(RgbaCanvas& canvas, float cx, float cy) {
  canvas.Disc(cx, cy, 22, {0.03f, 0.04f, 0.09f});
  canvas.Disc(cx, cy, 22, palette::kMuted, 1.5f);
  canvas.Disc(cx, cy, 15, {0.16f, 0.18f, 0.32f});
  canvas.Disc(cx, cy, 15, palette::kMuted, 2);
  canvas.Disc(cx, cy, 8, palette::kMuted, 1);
}

/// A controls line centred at `baseline`: the buttons, each in its colour, then what they do.
void ControlsLine(RgbaCanvas& canvas, const Typeface& face, const ControlLine& line, int baseline) {
  const std::string action = std::string("  ") + line.action;
  int x = (canvas.Width() - face.Width(Utf32(std::string(line.buttons) + action))) / 2;
  const std::string_view buttons = line.buttons;
  // Splits at the spaces, and `min` turns a search without a result into the end of the string.
  // Three symbols of 3 bytes with two spaces make 11 bytes: the words end at 3, 7 and 11, and
  // `start` becomes 12, which ends the loop. The space after a word is added to the advance except
  // behind the last, because `action` brings its own gap.
  for (size_t start = 0; start <= buttons.size();) {
    const size_t end = std::min(buttons.find(' ', start), buttons.size());
    const std::string_view button = buttons.substr(start, end - start);
    canvas.Text(face, button, x, baseline, ButtonColour(button));
    x += face.Width(Utf32(std::string(button) + (end < buttons.size() ? " " : "")));
    start = end + 1;
  }
  canvas.Text(face, action, x, baseline, palette::kWhite);
}

RgbaCanvas ControlsPage(const std::string& game, std::span<const ControlLine> lines, int page) {
  RgbaCanvas canvas = Ground();
  const Typeface title(kFace, 30), heading(kFace, 20), body(kBodyFace, 18);
  canvas.CentredText(title, game + " - Controls", 60, palette::kWhite);
  // A controller: the direction pad on the left, the face buttons on the right and the two sticks between them.
  canvas.RoundRect(170, 100, 470, 296, 60, palette::kPanel);
  canvas.RoundRect(170, 100, 470, 296, 60, palette::kMuted, 2);
  FaceButtons(canvas, 392, 170);
  canvas.RoundRect(220, 160, 280, 180, 4, palette::kMuted);
  canvas.RoundRect(240, 140, 260, 200, 4, palette::kMuted);
  Stick(canvas, 282, 250);
  Stick(canvas, 358, 250);
  // Three lines stand at 326, 352 and 378, clear of the legend at 420. A fifth would fall below
  // the legend, at 430.
  int y = 326;
  for (const ControlLine& line : lines) {
    ControlsLine(canvas, body, line, y);
    y += 26;
  }
  CentredLegend(canvas, heading,
                page == 0 ? "\u25B6  next page      \u2715  start" : "\u25C0  previous page      \u2715  start", 420,
                palette::kMuted);
  return canvas;
}

std::vector<Resource> LoadResources() {
  const Typeface face(kFace, 22);
  // The menu draws the word at x 167 and its two arrows at 167 and, mirrored, at 375, both 24 wide: the word stands
  // midway between the arrows' tips.
  constexpr int kWordX = 167, kLeftArrowX = 167, kRightArrowX = 375, kArrowWidth = 24, kTipInset = 4;
  // The tips lie at 171 and 395 on the screen, midway at 283. Less the word's own x of 167, that
  // puts the centre of the text at 116 within its picture.
  constexpr int kMidway = (kLeftArrowX + kTipInset + kRightArrowX + kArrowWidth - kTipInset) / 2 - kWordX;
  RgbaCanvas loading(208, 36);
  loading.Text(face, "LOADING", kMidway - face.Width(Utf32("LOADING")) / 2, 27, palette::kCyan);
  RgbaCanvas arrow(kArrowWidth, 36);
  arrow.Triangle(20, 8, 20, 28, kTipInset, 18, palette::kMagenta);
  return {Named("morvel", kioska::ResType::Font, MenuFontFile()), Picture("loading", loading),
          Picture("loadingarrow", arrow), TextResource("legal")};
}

std::vector<Resource> MenuResources() {
  std::vector<Resource> resources;
  // In the order of kPanels, because the loop pairs the two by index: the Network panel's
  // highlight is stored as "isp".
  const char* choiceNames[] = {"isp", "demos", "help"};
  for (int i = 0; i < 3; ++i) resources.push_back(Picture(choiceNames[i], ChoiceHighlight(kPanels[i])));
  const Typeface logoFace(kFace, 24), title(kFace, 28), body(kBodyFace, 17);
  for (const Logo& logo : kLogos) resources.push_back(Picture(logo.name, Label(logoFace, logo.title, logo.colour, 4)));

  RgbaCanvas tray(32, 32);
  tray.Triangle(16, 4, 28, 18, 4, 18, palette::kWhite);
  tray.RoundRect(4, 22, 28, 28, 1, palette::kWhite);
  resources.push_back(Picture("trayopen", tray));
  resources.push_back(Picture("demos title", Label(Typeface(kFace, 24), "DEMOS", palette::kWhite, 2)));
  RgbaCanvas nav(256, 30);
  CentredLegend(nav, body, "\u25B2\u25BC choose   \u2715 start   \u25B3 back", 21, palette::kMuted);
  resources.push_back(Picture("nav", nav));
  RgbaCanvas off(20, 20);
  off.Disc(10, 10, 6, palette::kMuted, 2);
  resources.push_back(Picture("off ball", off));
  RgbaCanvas on(24, 24);
  on.Disc(12, 12, 9, palette::kWhite);
  on.Disc(12, 12, 5, palette::kCyan);
  resources.push_back(Picture("on ball", on));
  // Stretched to six times a logo's height, so its glow lies in the middle sixth.
  RgbaCanvas titleGlow(64, 32);
  titleGlow.Glow(32, 16, 32, 3.5f, palette::kCyan);
  resources.push_back(Picture("title hilite", titleGlow));
  RgbaCanvas ballGlow(64, 64);
  ballGlow.Glow(32, 32, 32, 32, palette::kCyan);
  resources.push_back(Picture("ball hilite", ballGlow));

  // The test page's one record: the help movie.
  RgbaCanvas view(256, 160);
  view.RoundRect(4, 4, 252, 156, 14, palette::kPanel);
  view.RoundRect(4, 4, 252, 156, 14, palette::kYellow, 2);
  view.CentredText(title, "Help movie", 70, palette::kYellow);
  view.CentredText(body, "\u2715 play    \u25B3 back", 118, palette::kMuted);
  resources.push_back(Picture("view", view));

  for (const char* text :
       {"legal2", "vorn0", "vorn1", "vorn2", "vorn3", "vorn4", "vorn5", "brovik0", "nocard", "nospace"}) {
    resources.push_back(TextResource(text));
  }
  return resources;
}

}  // namespace

// The span looks into a constant table, so it stays valid for as long as the program runs. `page`
// must be 0 or 1; it is not checked.
std::span<const ControlLine> VornaticaControls(int page) { return kVornaticaControls[page]; }

namespace {

// The records are written one after another in this order, with an empty one last. The six demos
// bear the same names as their logos in kLogos, though in another order, so a demo that is renamed
// has to change in both tables.
host::Bytes AppTable() {
  const kioska::AppInfo apps[] = {
      {"setup", R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)", kioska::AppKind::Program},
      {"vornatica", R"(cdrom0:\VORN\VORN.ELF;1)", kioska::AppKind::Program},
      // The five small demos are movies of their own, which the menu plays itself. The test
      // program's record stays the fourth, where the menu looks for it.
      {"brovik", DemoMoviePath("brovik"), kioska::AppKind::Movie},
      {"testsuite", R"(cdrom0:\TESTSUIT\TSTSUITE.ELF;1)", kioska::AppKind::Program},
      {"tidewalk", DemoMoviePath("tidewalk"), kioska::AppKind::Movie},
      {"gloamcat", DemoMoviePath("gloamcat"), kioska::AppKind::Movie},
      {"zephyr", DemoMoviePath("zephyr"), kioska::AppKind::Movie},
      {"mossmarch", DemoMoviePath("mossmarch"), kioska::AppKind::Movie},
      {},
  };
  host::Bytes out;
  for (const kioska::AppInfo& app : apps) app.Write(out);
  return out;
}

host::Bytes MenuArchive() {
  std::vector<Member> members;
  members.emplace_back("AppInfo", AppTable());
  AddSet(members, "load_res", LoadResources());
  AddSet(members, "menu_res", MenuResources());
  members.emplace_back("mainBg", MainBackground().Tga(false));
  members.emplace_back("demoBg", DemosBackground().Tga(false));
  for (int page = 0; page < 2; ++page) {
    members.emplace_back("vornatica_control" + std::to_string(page),
                         ControlsPage("Vornatica", kVornaticaControls[page], page).Tga(false));
  }
  return kioska::FfWrite(members);
}

// ---- Sound

// clang-format off
Song MenuMusic() {
  using enum Instrument;
  using enum Voicing;
  return {104, 45, "023578A", 10, {"0354", "0354"}, {{"Loop", 4, false}}, {
      {"Pad", Pad, Chords, 1, {"0---------------", ""}},
      {"Bell", Bell, Figure, 3, {"0..4..7.4..2....", ""}},
      {"Bass", RoundBass, Figure, 0, {"0...0.0...4.7.4.", ""}},
      {"Drums", Kit, Drums, 0, {"k...s..kk.k.s... / h.h.h.h.h.h.h.o.", ""}}},
      {}};
}
// clang-format on

host::Bytes Wave(const StereoSignal& music) {
  // Clamps before it scales, since a louder sample would not fit into 16 bits. Full scale is 32767
  // either way, so -32768 does not occur.
  const auto sample = [](float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)); };
  const uint32_t frames = static_cast<uint32_t>(std::min(music.left.size(), music.right.size()));
  host::ByteWriter out;
  // The RIFF size leaves out its own 8 bytes of header: 4 for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header make 36. A frame is two 16-bit samples, hence 4 bytes. The rate
  // of 48000 is fixed here and not taken from the signal, so the song has to be rendered at that
  // rate.
  out.Text("RIFF").U32(36 + frames * 4).Text("WAVE");
  out.Text("fmt ").U32(16).U16(1).U16(2).U32(48000).U32(48000 * 4).U16(4).U16(16);
  out.Text("data").U32(frames * 4);
  for (uint32_t i = 0; i < frames; ++i) out.I16(sample(music.left[i])).I16(sample(music.right[i]));
  return out.Release();
}

host::Bytes ClickBank() {
  constexpr int kRate = 48000;
  // 48000 / 25 gives 1920 samples, which is 40 milliseconds. The two tones add up to at most 0.55
  // * 1.4 = 0.77 as long as the sine and the decay stay within 1, so the click keeps below full
  // scale.
  Signal click(kRate / 25);
  for (size_t i = 0; i < click.size(); ++i) {
    const double t = double(i) / kRate;
    click[i] = 0.55f * Decay(t, 0.012) * (SineWave(1760 * t) + 0.4f * SineWave(2640 * t));
  }
  // The zone spans the keys 0 to 127, so one sample answers them all.
  host::BankZone zone{.lowKey = 0, .highKey = 127, .rootKey = 70, .sampleRate = kRate, .volume = 110};
  zone.envelope = host::Envelope::FromTimes(0.0f, 0.05f, 0.0f, 0.02f);
  BankBuilder bank;
  bank.Add(0, Patch(zone, click));
  // The header is written only after the patch has been added, and the sample data follows it
  // directly in the same file.
  host::Bytes out = bank.Header().Write();
  out.insert(out.end(), bank.Body().begin(), bank.Body().end());
  return out;
}

}  // namespace

// The archive, the music and the click are built anew on each call, and a source that cannot be
// read throws out of here. Calling it twice for one disc throws as well, since the builder takes a
// path only once.
void AddKioska(DiscBuilder& disc) {
  constexpr std::string_view kStandIn = "This file stands for a program or module that is built into the console.\n";
  disc.Add("kioska/kioska.elf", kStandIn);
  for (const std::string_view module : kModules) disc.Add("kioska/modules/" + std::string(module) + ".irx", kStandIn);
  disc.Add("kioska/modules/ioprp243.img", kStandIn);
  disc.Add("kioska/data/menu.ff", MenuArchive());
  disc.Add("kioska/data/hs.wav", Wave(RenderSong(MenuMusic())));
  disc.Add("kioska/data/nsetup", ClickBank());
}

}  // namespace sampledisc

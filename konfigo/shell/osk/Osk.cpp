/*
 * Reads key layouts from text, moves a focus over the keys with the pad and draws them in
 * perspective. All state sits in one OskState, whose focus and special keys, like the links
 * between keys, are pointers into a layout's vector of keys, so a reload or a change of keyboard
 * calls for OskPageEnter to set them anew. OskInput turns buttons and sticks into moves and
 * presses for the hooks, OskFrame slides the offset, and OskDraw projects the keys into one
 * packet. While the keyboard is hidden, input and drawing do nothing.
 */
#include "konfigo/shell/osk/Osk.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "host/gfx/Packet.h"
#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/OskKeyInput.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/FontMetrics.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/input/Pad.h"

namespace konfigo {
namespace {

namespace pad = host::pad;
using namespace host::gfx;

// A key is a record of 16 lines after the 8 header lines, so two keys take 8 + 2 * 16 = 40 lines.
constexpr int kLinesPerKey = 16;
constexpr int kHeaderLines = 8;
constexpr int kCooldown = 15;
// The buttons must stay unchanged for 30 frames before repeat steps are counted, and the sixth
// step repeats. With the steps at 0, the first repeat falls on the 36th unchanged frame.
constexpr int kRepeatHold = 30, kRepeatEvery = 6;
// Measured from the stick's middle at 128: a raw value of 193 and up, or 63 and down, is a push.
constexpr int kStickPush = 65;
// OskFrame moves a tenth of the distance in whole pixels. At -139 the step is -11 / 10 = -1, which
// gives -140, and the next frame hides the keyboard. A limit below -140 would not be crossed, as
// the step from -141 is 0.
constexpr int kHiddenOffset = -150, kHideBelow = -139;
constexpr int kTarget = 10, kRaisedTarget = 60;
/// Labels are laid out at this font size, 32 pixels to a key unit.
constexpr int kLabelSize = 24;
constexpr float kPixelsPerKeyUnit = 32, kLabelRaise = 4;
// The index here is also Move's direction number and the slot in buttonCooldown, so the order has
// to stay.
constexpr std::array<uint16_t, 4> kDirections = {pad::kUp, pad::kDown, pad::kLeft, pad::kRight};

struct Colour {
  int r, g, b, a;
};
constexpr Colour kFocusColour{128, 128, 0, 96}, kKeyColour{0, 0, 64, 96}, kCapsColour{128, 64, 0, 96},
    kOutlineColour{64, 128, 128, 136}, kLabelColour{255, 255, 255, 128};

/// Lines of a layout file: empty ones are skipped, and the last needs its line end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    // The gap between a carriage return and its line feed is skipped too, so both styles of line
    // end give the same lines. A blank line cannot stand for a value: the values after it would
    // move up by one.
    if (i > start) lines.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return lines;
}

// The copy supplies the terminating zero that a string_view lacks. Text that does not start with a
// number gives 0.
float FloatOf(std::string_view line) { return std::strtof(std::string(line).c_str(), nullptr); }
int IntOf(std::string_view line) { return static_cast<int>(std::strtol(std::string(line).c_str(), nullptr, 10)); }
uint8_t CodeOf(std::string_view line) { return static_cast<uint8_t>(line.front()); }

// The first key with the code wins, and null means that no key has it. The pointer leads into the
// vector and is lost when the layout is parsed again.
OskKey* KeyWithCode(OskLayout& layout, uint8_t code) {
  for (OskKey& key : layout.keys) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

bool IsLetter(int code) { return code < 128 && std::isalpha(code); }

// Shift and caps cancel out on letters, while caps leaves other signs alone. With code 'a' and
// shifted 'A', either one gives 'A' and both give 'a'; with '1' and '!', only shift matters.
int CharacterOf(const OskState& osk, const OskKey& key) {
  if (key.code == kKeySpaceCode) return ' ';
  const bool letter = IsLetter(key.code);
  if (osk.shift) return letter && osk.caps ? key.code : key.shifted;
  if (osk.caps) return letter ? key.shifted : key.code;
  return key.code;
}

// These keys act once however long cross is held. Others, such as characters, back, delete and the
// cursor keys, reach the key hook again on repeats.
bool OnlyOnFirstPress(int code) {
  return code == kKeyEnterCode || code == kKeyShiftLeft || code == kKeyShiftRight || code == kKeyCaps ||
         code == kKeyExit || (code >= kKeyF1 && code <= kKeyF10) || code == kKeyRecord || code == kKeyPlay ||
         code == kKeyUp || code == kKeyDown;
}

void Press(OskState& osk, bool repeat) {
  OskKey& key = *osk.focus;
  // Worked out before shift or caps change below, so the key hook gets the character from before
  // the toggle but sees the new state.
  const int character = CharacterOf(osk, key);
  const bool shiftKey = key.code == kKeyShiftLeft || key.code == kKeyShiftRight;
  if (key.code == kKeyCaps && !repeat) osk.caps = !osk.caps;
  if (shiftKey && !repeat) osk.shift = !osk.shift;
  if (osk.keyHook && (!repeat || !OnlyOnFirstPress(key.code))) osk.keyHook(pad::kCross, character, &key);
  if (key.code == kKeyEnterCode && !repeat && osk.enterHook) osk.enterHook(nullptr, 0);
  // Shift lasts for one key, while caps stays until it is pressed again. With shift on, holding a
  // letter types 'A' first and 'a' on the repeats.
  if (key.code != kKeyCaps && !shiftKey) osk.shift = false;
}

void Move(OskState& osk, int direction) {
  OskKey* key = osk.focus;
  OskKey* next = direction == 0   ? key->upKey
                 : direction == 1 ? key->downKey
                 : direction == 2 ? key->leftKey
                                  : key->rightKey;
  if (next) osk.focus = next;
  // The hook hears of the direction even where there is no neighbour and the focus stays.
  if (osk.keyHook) osk.keyHook(kDirections[static_cast<size_t>(direction)], 0, nullptr);
}

// Meant to run once a frame, since cooldowns and repeats are counted in calls. Without a focus
// nothing is read or counted.
void HandlePad(OskState& osk) {
  if (!osk.focus) return;
  const uint16_t buttons = PadButtonsDown(0xFFFF);
  osk.repeat = false;
  if (buttons == osk.lastButtons) {
    if (++osk.unchangedFrames > kRepeatHold) {
      // Holding the count at the limit lets the next unchanged frame pass the test again, so
      // repeatSteps gains one a frame.
      osk.unchangedFrames = kRepeatHold;
      if (++osk.repeatSteps == kRepeatEvery) {
        osk.repeat = true;
        osk.repeatSteps = 0;
      }
    }
  } else {
    osk.unchangedFrames = 0;
  }
  if (PadButtons(pad::kCross)) {
    Press(osk, false);
  } else if ((buttons & pad::kCross) && osk.repeat) {
    Press(osk, true);
  }

  for (int direction = 0; direction < 4; ++direction) {
    const uint16_t bit = kDirections[static_cast<size_t>(direction)];
    if ((buttons & bit) && !(osk.lastButtons & bit)) {
      osk.buttonCooldown[static_cast<size_t>(direction)] = kCooldown;
      Move(osk, direction);
    }
  }
  const int axes[4] = {PadLeftX() - 128, PadRightX() - 128, PadLeftY() - 128, PadRightY() - 128};
  for (int axis = 0; axis < 4; ++axis) {
    // Each axis has its own cooldown: a stick held over moves the focus at once and then again
    // after 15 frames.
    int& cooldown = osk.stickCooldown[static_cast<size_t>(axis)];
    const int value = axes[axis];
    if (cooldown || (value < kStickPush && value > -kStickPush)) continue;
    cooldown = kCooldown;
    const bool horizontal = axis < 2;
    // Positive is right (3) or down (1), negative is left (2) or up (0).
    Move(osk, horizontal ? (value > 0 ? 3 : 2) : (value > 0 ? 1 : 0));
  }

  // A direction whose cooldown is 0 is forgotten, so that a held button looks newly pressed in the
  // next frame. The test comes before the countdown: a press in frame 0 leaves 14, frame 14
  // reaches 0, frame 15 forgets the bit and frame 16 moves again.
  uint16_t remembered = buttons;
  for (int direction = 0; direction < 4; ++direction) {
    if (osk.buttonCooldown[static_cast<size_t>(direction)] == 0) {
      remembered &= static_cast<uint16_t>(~kDirections[static_cast<size_t>(direction)]);
    }
  }
  osk.lastButtons = remembered;
  for (int& cooldown : osk.buttonCooldown) cooldown -= cooldown > 0;
  for (int& cooldown : osk.stickCooldown) cooldown -= cooldown > 0;
}

// Points are columns, so the product applies b first and then a, and a translation stands in the
// last column.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 result{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) result[i][j] += a[i][k] * b[k][j];
    }
  }
  return result;
}

Matrix4 Identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

// Turns in the plane of the two other axes, by an angle in radians. The negative sine sits in the
// lower-numbered row, for axis 1 too.
Matrix4 Rotation(int axis, float angle) {
  Matrix4 m = Identity();
  const float c = std::cos(angle), s = std::sin(angle);
  const int i = axis == 0 ? 1 : 0, j = axis == 2 ? 1 : 2;
  m[i][i] = c, m[i][j] = -s, m[j][i] = s, m[j][j] = c;
  return m;
}

/// Perspective times camera: what every key's model matrix is put through.
Matrix4 ViewTransform(const OskState& osk) {
  Matrix4 camera = Identity();
  // The world moves opposite to the camera: a position of -25 in z puts a point with z 0 at depth
  // 25.
  for (int i = 0; i < 3; ++i) camera[static_cast<size_t>(i)][3] = -osk.cameraPosition[static_cast<size_t>(i)];
  return Multiply(osk.projection, camera);
}

/// The first key's angles turn every key about its own centre, at its place plus the keyboard's origin.
Matrix4 KeyTransform(const OskLayout& layout, const Matrix4& view, const OskKey& key) {
  // A point is turned about z first, then y, then x. The layout needs at least one key, which
  // DrawKeys checks.
  Matrix4 model = Multiply(Multiply(Rotation(0, layout.keys[0].angles[0]), Rotation(1, layout.keys[0].angles[1])),
                           Rotation(2, layout.keys[0].angles[2]));
  model[0][3] = key.x + layout.origin[0];
  model[1][3] = key.y + layout.origin[1];
  model[2][3] = key.z + layout.origin[2];
  return Multiply(view, model);
}

/// A point of a key's face in GS coordinates (1/16 pixel), before the vertex hook.
std::array<int, 2> ProjectPoint(const Matrix4& transform, float x, float y) {
  float out[4] = {};
  const float point[4] = {x, y, 0, 1};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) out[row] += transform[row][column] * point[column];
  }
  // A w of 0 would divide by zero, so 1 takes its place. With OskInit's matrix and a depth of 25,
  // x = 1 gives (512 + 2048 * 25) / 25 = 2068.48 pixels, which is 33095 in sixteenths once
  // truncated.
  const float w = out[3] != 0 ? out[3] : 1;
  return {static_cast<int>(out[0] / w * 16), static_cast<int>(out[1] / w * 16)};
}

/// The four corners of a key's face, in strip order, before the vertex hook.
std::array<std::array<int, 2>, 4> Corners(const Matrix4& transform, const OskKey& key) {
  // Each side is drawn in by 0.02, so two keys that touch show a gap of 0.04.
  const float hw = key.width / 2 - 0.02f, hh = key.height / 2;
  return {ProjectPoint(transform, -hw, -hh), ProjectPoint(transform, hw, -hh), ProjectPoint(transform, -hw, hh),
          ProjectPoint(transform, hw, hh)};
}

// Follows the same shift and caps rules as CharacterOf. The shifted sign shown comes from
// OskShiftChar's table, but the one typed comes from the layout's shifted byte, so the two have to
// agree.
std::string LabelOf(const OskState& osk, const OskKey& key) {
  std::string label(OskLabel(key.code));
  if (key.code < kKeyEnterCode) {
    label = std::string(1, static_cast<char>(key.code));
    const bool letter = IsLetter(key.code);
    if ((letter && osk.shift != osk.caps) || (!letter && osk.shift)) OskShiftChar(label);
  }
  return label;
}

/// A glyph of a label: its corners on the key in key units, and its rectangle in the font's picture.
struct LabelGlyph {
  float left, right, top, bottom;
  const Glyph* glyph;
};

int ScaleToLabel(int value) { return value * kLabelSize / kDorwintMetrics.nominalSize; }

/// Lays the label out centred on its key at the label size: spaces only advance, a line feed returns the pen.
template <class Visit>
void ForEachLabelGlyph(std::string_view label, Visit visit) {
  const FontMetrics& metrics = kDorwintMetrics;
  int width = 0;
  // Only the part after the last line feed is measured, and its width sets the start for the other
  // parts too. A width of 45 starts the pen at -22.
  for (size_t i = label.rfind('\n') == std::string_view::npos ? 0 : label.rfind('\n') + 1; i < label.size(); ++i) {
    const auto code = static_cast<unsigned char>(label[i]);
    if (code >= kFirstGlyph) width += ScaleToLabel(metrics.glyphs[code - kFirstGlyph].advance) / 64;
  }
  const int start = -(width / 2);
  const float cell = static_cast<float>(ScaleToLabel(metrics.cellHeight));
  // The height is the same for all glyphs, so parts split by a line feed are laid over each other.
  // A cell of 24 pixels runs from (4 - 24) / 64 = -0.3125 to (4 + 24) / 64 = 0.4375.
  const float top = (kLabelRaise - cell) / (2 * kPixelsPerKeyUnit),
              bottom = (kLabelRaise + cell) / (2 * kPixelsPerKeyUnit);
  int pen = start;
  for (const char c : label) {
    const auto code = static_cast<unsigned char>(c);
    if (code == '\n') {
      pen = start;
      continue;
    }
    if (code < kFirstGlyph) continue;
    const Glyph& glyph = metrics.glyphs[code - kFirstGlyph];
    if (code != ' ') {
      // Bearings and advances are in 1/64 pixel, hence the division; the bitmap width is in whole
      // pixels.
      const int left = pen + ScaleToLabel(glyph.bearing) / 64;
      const int right = left + ScaleToLabel(glyph.bitmapWidth);
      visit(LabelGlyph{static_cast<float>(left) / kPixelsPerKeyUnit, static_cast<float>(right) / kPixelsPerKeyUnit, top,
                       bottom, &glyph});
    }
    pen += ScaleToLabel(glyph.advance) / 64;
  }
}

/// A projected vertex of a key, after the vertex hook.
std::array<int, 2> KeyVertex(const OskState& osk, const OskKey& key, const Matrix4& transform, float x, float y) {
  std::array<int, 2> vertex = ProjectPoint(transform, x, y);
  if (osk.vertexHook) osk.vertexHook(&key, vertex);
  return vertex;
}

void DrawKey(PacketWriter& packet, const OskState& osk, const OskLayout& layout, const Matrix4& view, const OskKey& key,
             Colour colour) {
  const Matrix4 transform = KeyTransform(layout, view, key);
  std::array<std::array<int, 2>, 4> corners = Corners(transform, key);
  // The hook moves the corners once, and face and outline then share the moved points. The label's
  // vertices get the same treatment in KeyVertex.
  if (osk.vertexHook) {
    for (auto& corner : corners) osk.vertexHook(&key, corner);
  }
  const auto xyz = [](const std::array<int, 2>& v) { return Xyz{v[0], v[1]}; };
  packet.OpenGif(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2}, 1))
      .List(Prim{.type = PrimType::TriangleStrip, .abe = true})
      .List(Rgbaq{colour.r, colour.g, colour.b, colour.a});
  for (const auto& corner : corners) packet.List(xyz(corner));
  packet.CloseGif(false);
  // Strip order runs left to right in both rows, so the way round the edge is 0, 1, 3, 2 and back
  // to 0.
  constexpr int kOutline[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  for (int i = 0; i < 4; ++i) {
    packet.OpenGif(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2}, 1))
        .List(Prim{.type = PrimType::Line, .abe = true, .aa1 = true})
        .List(Rgbaq{kOutlineColour.r, kOutlineColour.g, kOutlineColour.b, kOutlineColour.a})
        .List(xyz(corners[static_cast<size_t>(kOutline[i][0])]))
        .List(xyz(corners[static_cast<size_t>(kOutline[i][1])]))
        .CloseGif(false);
  }

  // The label's glyphs lie on the key's face and turn and slide with it.
  ForEachLabelGlyph(LabelOf(osk, key), [&](const LabelGlyph& g) {
    const Glyph& glyph = *g.glyph;
    packet
        .OpenGif(GifTag::Of(
            GifMode::RegList,
            {Reg::Prim, Reg::Rgbaq, Reg::St, Reg::Xyz2, Reg::St, Reg::Xyz2, Reg::St, Reg::Xyz2, Reg::St, Reg::Xyz2}, 1))
        .List(Prim{.type = PrimType::TriangleStrip, .tme = true, .abe = true})
        .List(Rgbaq{kLabelColour.r, kLabelColour.g, kLabelColour.b, kLabelColour.a, 1.0f});
    const float s0 = glyph.s, s1 = glyph.s + glyph.width, t0 = glyph.t, t1 = glyph.t + glyph.height;
    const std::array<std::array<float, 4>, 4> strip = {
        {{g.left, g.top, s0, t0}, {g.right, g.top, s1, t0}, {g.left, g.bottom, s0, t1}, {g.right, g.bottom, s1, t1}}};
    for (const auto& [x, y, s, t] : strip) packet.List(St{s, t}).List(xyz(KeyVertex(osk, key, transform, x, y)));
    packet.CloseGif(false);
  });
}

void DrawKeys(OskState& osk) {
  OskLayout& layout = OskCurrentLayout();
  if (layout.keys.empty()) return;
  const Matrix4 view = ViewTransform(osk);
  const OskKey* capsKey = KeyWithCode(layout, kKeyCaps);
  TexUse(FontTexture(0), 0, 0);
  FontSetRGBA(0, kLabelColour.r, kLabelColour.g, kLabelColour.b, kLabelColour.a);
  FontSetSize(0, kLabelSize);
  // One packet for the whole keyboard: each key's face and outline, and room for 64 glyphs beyond one a key.
  const size_t count = layout.keys.size();
  // Counted in 64-bit words, a face takes a tag of 2 and 6 registers and the outline four times 2
  // + 4, together 32. A glyph takes 2 + 10 = 12, and the last 2 are the closing tag. For 50 keys
  // that makes 51 * 32 + 114 * 12 + 2 = 3002. Long labels use up the shared room for glyphs.
  PacketWriter packet = GfxAlloc((count + 1) * 32 + (count + 64) * 12 + 2);
  // The vertices are given no depth, so the drawing order decides what covers what: keys away from
  // their rest depth first, then the focus, then the keys at rest. The tests keep a key from being
  // drawn twice.
  for (const OskKey& key : layout.keys) {
    if (&key != osk.focus && key.z != key.restZ) DrawKey(packet, osk, layout, view, key, kKeyColour);
  }
  if (osk.focus) DrawKey(packet, osk, layout, view, *osk.focus, kFocusColour);
  for (const OskKey& key : layout.keys) {
    if (&key == osk.focus || key.z != key.restZ) continue;
    DrawKey(packet, osk, layout, view, key, &key == capsKey && osk.caps ? kCapsColour : kKeyColour);
  }
  packet.OpenGif(GifTag::Writes()).CloseGif(true);
  GfxCommit(packet);
}

}  // namespace

bool OskLayout::HasEnter() const {
  return std::ranges::any_of(keys, [](const OskKey& key) { return key.code == kKeyEnterCode; });
}

OskState& Osk() { return host::Device<OskState>(); }
OskText& OskLine() { return Osk().text; }
// Only keyboard 2 selects the second layout; other numbers, such as the default 1, select the
// first.
OskLayout& OskCurrentLayout() { return Osk().layouts[Osk().keyboard == 2 ? 1 : 0]; }

bool OskParseLayout(std::string_view text, OskLayout& layout) {
  layout = {};
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < kHeaderLines) return false;
  for (int i = 0; i < 3; ++i) {
    layout.origin[static_cast<size_t>(i)] = FloatOf(lines[static_cast<size_t>(i)]);
    layout.secondOrigin[static_cast<size_t>(i)] = FloatOf(lines[static_cast<size_t>(i + 3)]);
  }
  layout.name1 = std::string(lines[6].substr(0, kMaxLayoutName));
  layout.name2 = std::string(lines[7].substr(0, kMaxLayoutName));
  // A record cut short at the end is ignored, and so are keys past kMaxKeys: 40 lines give two
  // keys, and 55 lines still give two.
  for (size_t at = kHeaderLines; at + kLinesPerKey <= lines.size() && layout.keys.size() < kMaxKeys;
       at += kLinesPerKey) {
    const auto line = [&](int i) { return lines[at + static_cast<size_t>(i)]; };
    OskKey key;
    // The place is stored twice because DrawKeys compares z with restZ to find displaced keys. The
    // links wait for OskLinkKeys, as push_back may still move the keys in memory.
    key.x = key.restX = FloatOf(line(0));
    key.y = key.restY = FloatOf(line(1));
    key.z = key.restZ = FloatOf(line(2));
    key.width = FloatOf(line(3));
    key.height = FloatOf(line(4));
    key.angles = {FloatOf(line(5)), FloatOf(line(6)), FloatOf(line(7))};
    key.labelCells = {IntOf(line(8)), IntOf(line(9))};
    key.code = CodeOf(line(10));
    key.left = CodeOf(line(11));
    key.right = CodeOf(line(12));
    key.up = CodeOf(line(13));
    key.down = CodeOf(line(14));
    key.shifted = CodeOf(line(15));
    layout.keys.push_back(key);
  }
  // A keyboard without ENTER would leave nothing to focus: it stays empty, and so hidden.
  if (!layout.HasEnter()) layout.keys.clear();
  return !layout.keys.empty();
}

bool OskLoadLayout(std::string_view name, OskLayout& layout) {
  // Cleared first, so that a missing file does not leave the keys of an earlier load behind.
  layout = {};
  size_t size = 0;
  const auto file = FileMalloc(name, &size);
  if (!file) return false;
  // A keyboard that the disc lacks stays empty and hidden. One that is there but damaged stops the shell with its
  // name: its pages would show a text field that no pad can fill, and not a word of why.
  if (!OskParseLayout(host::AsText(file->Span().first(size)), layout))
    ShellHalt("OskLoadLayout(): " + std::string(name) + " is no usable keyboard\n");
  return true;
}

void OskInit() {
  OskState& osk = Osk();
  constexpr float kZMin = 1, kZMax = 16777215, kNear = 1, kFar = 65536;
  // The fourth row copies z into w, so after the division the 2048 in the third column becomes the
  // centre. The third row gives kZMax at kNear and kZMin at kFar.
  OskSetProjection(
      {{{512, 0, 2048, 0},
        {0, 512, 2048, 0},
        {0, 0, (kZMin * kFar - kZMax * kNear) / (kFar - kNear), kFar * kNear * (kZMax - kZMin) / (kFar - kNear)},
        {0, 0, 1, 0}}});
  OskSetKeyHandler(OskKeyInput);
  OskSetEnterHandler([](const char* text, int mode) { return OskSuggest(text, mode); });
  OskSetVertexHook(OskShiftDown);
  osk.offset = kHiddenOffset;
  OskLoadLayouts();
}

void OskLoadLayouts() {
  OskState& osk = Osk();
  // These pointers lead into the vectors that the loads below clear, so they are dropped first,
  // and the focus is set anew at the end.
  osk.specialKeys = {};
  OskLoadLayout("osk/qwerty.txt", osk.layouts[0]);
  OskLoadLayout("osk/numpad.txt", osk.layouts[1]);
  osk.focus = OskCurrentLayout().keys.empty() ? nullptr : &OskCurrentLayout().keys.front();
}

void OskSetKeyboard(int keyboard, int page) {
  Osk().keyboard = keyboard;
  Osk().page = page;
}

void OskSetPosition(bool raised) { Osk().target = raised ? kRaisedTarget : kTarget; }

void OskLinkKeys() {
  OskState& osk = Osk();
  OskLayout& layout = OskCurrentLayout();
  for (OskKey& key : layout.keys) {
    // A neighbour code that no key has gives null, which Move takes as an edge.
    key.upKey = KeyWithCode(layout, key.up);
    key.downKey = KeyWithCode(layout, key.down);
    key.leftKey = KeyWithCode(layout, key.left);
    key.rightKey = KeyWithCode(layout, key.right);
  }
  for (size_t i = 0; i < kOskSpecialCodes.size(); ++i) {
    osk.specialKeys[i] = KeyWithCode(layout, static_cast<uint8_t>(kOskSpecialCodes[i]));
  }
}

void OskPageEnter() {
  OskState& osk = Osk();
  OskLayout& layout = OskCurrentLayout();
  OskLinkKeys();
  // A layout that parsed has ENTER, so the focus is null only for an empty one, and then HandlePad
  // and DrawKeys return at once.
  osk.focus = KeyWithCode(layout, kKeyEnterCode);
  osk.closing = false;
}

void OskClose() { Osk().closing = true; }

void OskFrame() {
  OskState& osk = Osk();
  if (osk.closing) {
    if (osk.offset >= kHideBelow) {
      osk.offset += (kHiddenOffset - osk.offset) / 10;
    } else {
      osk.hidden = true;
    }
  } else if (osk.offset != osk.target) {
    osk.hidden = false;
    // From -150 to 10 the first step is 160 / 10 = 16 and the next 144 / 10 = 14, so the slide
    // slows down. With fewer than 10 pixels left the step is 0 and the offset stays where it is.
    osk.offset += (osk.target - osk.offset) / 10;
  }
}

void OskInput() {
  // The flag is set only at the end of the slide out, so the pad still works the keys during it.
  if (!Osk().hidden) HandlePad(Osk());
}

void OskDraw() {
  if (Osk().hidden) return;
  DrawKeys(Osk());
  OskRelaxKeys();
}

int OskGetMode() { return Osk().mode; }
void OskSetKeyHandler(OskKeyHook hook) { Osk().keyHook = std::move(hook); }
void OskSetEnterHandler(OskEnterHook hook) { Osk().enterHook = std::move(hook); }
void OskSetVertexHook(OskVertexHook hook) { Osk().vertexHook = std::move(hook); }
void OskSetProjection(const Matrix4& matrix) { Osk().projection = matrix; }

// Works in place and one way only: capitals and signs without an entry stay as they are, so "a1A"
// becomes "A!A".
void OskShiftChar(std::string& text) {
  static constexpr std::pair<char, char> kShifted[] = {
      {'\'', '"'}, {',', '<'}, {'-', '_'}, {'.', '>'}, {'/', '?'},  {'0', ')'}, {'1', '!'},
      {'2', '@'},  {'3', '#'}, {'4', '$'}, {'5', '%'}, {'6', '^'},  {'7', '&'}, {'8', '*'},
      {'9', '('},  {';', ':'}, {'=', '+'}, {'[', '{'}, {'\\', '|'}, {']', '}'}, {'`', '~'}};
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      continue;
    }
    for (const auto& [plain, shifted] : kShifted) {
      if (c == plain) {
        c = shifted;
        break;
      }
    }
  }
}

OskLabelBounds OskLabelExtent(std::string_view label) {
  OskLabelBounds bounds;
  bool any = false;
  ForEachLabelGlyph(label, [&](const LabelGlyph& g) {
    // The first glyph sets the box by itself. Starting from the zero defaults would pull 0 into
    // it: a glyph from 0.1 to 0.4 would get a left edge of 0.
    bounds = any ? OskLabelBounds{std::min(bounds.left, g.left), std::max(bounds.right, g.right),
                                  std::min(bounds.top, g.top), std::max(bounds.bottom, g.bottom)}
                 : OskLabelBounds{g.left, g.right, g.top, g.bottom};
    any = true;
  });
  return bounds;
}

std::string_view OskLabel(int code) {
  static constexpr std::pair<int, std::string_view> kLabels[] = {
      {200, "ENTER"}, {201, "SPACE"}, {202, "SHIFT"}, {203, "SHIFT"}, {204, "CAPS"}, {205, "BACK"},  {206, "DEL"},
      {207, "<"},     {208, ">"},     {209, "OPT"},   {210, "EXIT"},  {211, "@"},    {212, "F1"},    {213, "F2"},
      {214, "F3"},    {215, "F4"},    {216, "F5"},    {217, "F6"},    {218, "F7"},   {219, "F8"},    {220, "F9"},
      {221, "F10"},   {222, "REC"},   {223, "PLAY"},  {250, "UP"},    {251, "DOWN"}, {255, "CANCEL"}};
  // Plain characters have no entry and get the empty view; LabelOf writes those itself.
  for (const auto& [key, label] : kLabels) {
    if (key == code) return label;
  }
  return {};
}

}  // namespace konfigo

/*
 * Runs the menu's widget tree: it links widgets, moves the focus between them, turns keys and pad
 * buttons into actions, and draws them. An input pass goes down through the focused controls, and
 * the actions they run may move the focus or change the page. A draw pass starts at DrawTree,
 * which adds up positions from parent to child and hands each widget its place on the screen. The
 * widgets and the cube scene's matrices live in one shared store, while the fade, the frame
 * counter and the current page come from the menu. ViewInit has to run before cubes are drawn, and
 * a screen has to be drawn before the cubes below it, since its Draw places the scene they stand
 * in.
 */
#include "konfigo/shell/menu/Widgets.h"

#include <cmath>
#include <vector>

#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/input/Keyboard.h"
#include "konfigo/shell/input/Pad.h"
#include "konfigo/shell/menu/Edit.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

namespace pad = host::pad;

constexpr uint8_t kKeyEnter = 10, kKeySpace = 32;
/// The cube scene's camera stands this far from the plane z = 0, where a unit of the scene is a pixel.
constexpr float kSceneDepth = 320;
/// The cube scene lies this far from the screen: the cubes rest by the status picture at the top right and leave
/// and enter the screen at its edges.
constexpr float kSceneOffsetX = 230, kSceneOffsetY = -190;

constexpr Matrix4 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

struct WidgetStore {
  // Owns the widgets, while the tree links them with plain pointers. Growth of the vector moves
  // only the owning pointers, so references handed out by Make stay valid.
  std::vector<std::unique_ptr<TComponent>> widgets;
  // Starts as all zeros, which projects nothing useful, so ViewInit has to fill it before a cube
  // is drawn.
  Matrix4 view{};
  /// Where the screen that is being drawn puts the scene: its rotation, then its position.
  Matrix4 world = kIdentity;
};

WidgetStore& Store() { return host::Device<WidgetStore>(); }

TComponent* Step(TComponent* component, bool forward) {
  return forward ? component->nextSibling : component->prevSibling;
}

// The test of `selectable` comes first because it vouches for the cast: TControl's constructor
// sets it, and a plain component leaves it false.
bool Takes(const TComponent& component) {
  if (!component.selectable || !component.visible) return false;
  return !static_cast<const TControl&>(component).disabled;
}

// The focus is a flag on each control, so it has to be cleared on one and set on the other. A move
// to the same control returns early, which avoids the sound and a second BeginEdit.
void Focus(TControl& from, TControl& to) {
  if (&from == &to) return;
  from.focused = false;
  to.focused = true;
  if (to.isEdit) static_cast<TEdit&>(to).BeginEdit();
  MenuPlay(kSoundMove);
}

bool BeingEdited(const TControl& control) { return control.isEdit && static_cast<const TEdit&>(control).editing; }

void MoveInRing(TControl& from, bool forward) {
  if (BeingEdited(from)) return;
  // The walk ends when it comes back to `from`, so a control with no other candidate keeps the
  // focus. The null test covers a widget that was never linked into a ring.
  for (TComponent* c = Step(&from, forward); c && c != &from; c = Step(c, forward)) {
    if (Takes(*c)) return Focus(from, static_cast<TControl&>(*c));
  }
}

// Looks up a button by its position on the current page. Null stands for an index outside the
// list, so callers can pass computed indices unchecked.
TControl* ButtonAt(int index) {
  const MenuPage& page = MenuCurrentPage();
  if (index < 0 || static_cast<size_t>(index) >= page.buttons.size()) return nullptr;
  return page.buttons[static_cast<size_t>(index)];
}

// The order has to match TButton::neighbours, because the value is used as an index into that
// array.
enum class Direction { Up, Down, Left, Right };

void Navigate(TControl& from, Direction direction) {
  // A neighbour set by hand wins over the page's layout. With -1 the layout below decides; an
  // index past the page's buttons leaves the focus where it is.
  if (auto* button = dynamic_cast<TButton*>(&from); button && button->neighbours[static_cast<size_t>(direction)] >= 0) {
    if (TControl* to = ButtonAt(button->neighbours[static_cast<size_t>(direction)])) Focus(from, *to);
    return;
  }
  const MenuPage& page = MenuCurrentPage();
  // With a single column, Up and Down follow the ring of siblings, and Left and Right do nothing.
  if (page.columns < 2) {
    if (direction == Direction::Down) MoveInRing(from, true);
    if (direction == Direction::Up) MoveInRing(from, false);
    return;
  }
  const int count = static_cast<int>(page.buttons.size());
  // Buttons are numbered down one column and then the next, so n is the height of a column. Ten
  // buttons in 2 columns give n = 5: column one holds 0 to 4, column two 5 to 9.
  const int n = count / page.columns;
  if (n == 0 || from.index < 0) return;
  if (direction == Direction::Left || direction == Direction::Right) {
    int index = from.index;
    for (int tries = 0; tries < count; ++tries) {
      // A sideways step is one column height and wraps over the whole list: with 10 buttons and n
      // = 5, Right goes from 3 to 8, then to 13 - 10 = 3. Invisible buttons are stepped over, and
      // the count of tries ends the search when none is visible.
      index = direction == Direction::Left ? index - n : index + n;
      if (index < 0) index += count;
      if (index >= count) index -= count;
      TControl* to = ButtonAt(index);
      if (to && to->visible) return Focus(from, *to);
    }
    return;
  }
  const int group = from.index / n * n;
  // Up and Down wrap inside the column. Adding n keeps the remainder from going negative: with n =
  // 5, Up from 5 gives (0 - 1 + 5) % 5 = 4, hence button 9.
  const int within = (from.index % n + (direction == Direction::Down ? 1 : -1) + n) % n;
  const int index = group + within;
  // A last, incomplete column has no button at the wrapped place. With 7 buttons and n = 3, Up
  // from 6 gives 8, and the focus stays.
  if (direction == Direction::Up && index >= count) return;
  if (TControl* to = ButtonAt(index)) Focus(from, *to);
}

// The pad's directions and the keyboard's arrows get the same handlers. They are separate actions
// so that a control can replace one set and keep the other.
void GiveNavigation(TControl& control) {
  const auto navigate = [](Direction direction) { return [direction](TControl& from) { Navigate(from, direction); }; };
  control.SetAction(Action::Up, navigate(Direction::Up));
  control.SetAction(Action::Down, navigate(Direction::Down));
  control.SetAction(Action::Left, navigate(Direction::Left));
  control.SetAction(Action::Right, navigate(Direction::Right));
  control.SetAction(Action::UpArrow, navigate(Direction::Up));
  control.SetAction(Action::DownArrow, navigate(Direction::Down));
  control.SetAction(Action::LeftArrow, navigate(Direction::Left));
  control.SetAction(Action::RightArrow, navigate(Direction::Right));
}

// Here `x` is the left edge, the middle or the right edge of the text, depending on `align`. For a
// width of 101 and x = 200 the text starts at 200, 150 or 99.
int AlignedX(std::string_view text, int x, int font, int size, Align align) {
  if (align == Align::Left) return x;
  const int width = FontGetWidth(text, font, size);
  return align == Align::Centre ? x - width / 2 : x - width;
}

}  // namespace

void MoveFocus(TControl& from, bool forward) { MoveInRing(from, forward); }

void KeepWidget(std::unique_ptr<TComponent> widget) { Store().widgets.push_back(std::move(widget)); }

int FadeAlpha() { return Menu().overlay.fadeAlpha; }
// Scales an alpha by the menu's fade, rounding down: 128 at a fade of 100 gives 12800 / 255 = 50.
// Apply it once per drawn item, or the item fades too fast.
int Faded(int alpha) { return alpha * FadeAlpha() / 255; }

void TComponent::Update() {
  if (callback) callback(*this);
  if (!firstChild) return;
  TComponent* child = firstChild;
  // A ring has no null end, so the loop runs once before it compares with the first child.
  // Children are updated whether or not they are visible.
  do {
    child->Update();
    child = child->nextSibling;
  } while (child != firstChild);
}

// The result of the children is dropped, so a plain container never stops the walk over its own
// siblings.
int TComponent::Input() { return ChildrenInput(), 1; }

int TComponent::ChildrenInput() {
  if (!firstChild) return 1;
  TComponent* child = firstChild;
  do {
    // A zero means that a child took the input. Stopping here also keeps a press that has just
    // moved the focus to a later sibling from acting on that sibling in the same pass.
    if (child->Input() == 0) return 0;
    child = child->nextSibling;
  } while (child != firstChild);
  return 1;
}

void TComponent::SetRGB(int red, int green, int blue) { r = red, g = green, b = blue; }
void TComponent::SetRGBA(int red, int green, int blue, int a) { r = red, g = green, b = blue, alpha = a; }
void TComponent::SetPos(int px, int py) { x = static_cast<float>(px), y = static_cast<float>(py); }
void TComponent::SetPosVec(float px, float py, float pz, float pw) { x = px, y = py, z = pz, w = pw; }

TControl::TControl() { selectable = true; }

void TControl::SetHighlight(int red, int green, int blue) { hr = red, hg = green, hb = blue; }

// The result tells whether a handler was set, not whether it changed anything. Dispatch relies on
// this to decide if it should look further.
bool TControl::Run(Action action) {
  const ActionHandler& handler = actions[static_cast<size_t>(action)];
  if (!handler) return false;
  handler(*this);
  return true;
}

int TControl::Input() {
  // `visible` has more than two meanings: a control whose value is neither 0 nor 1 is not drawn
  // and takes no input, though its children are still drawn.
  if (!focused || visible != 1) return 1;
  Dispatch();
  // The control acts before its children. As each focused control records itself in the menu, the
  // innermost one reached is the one that remains there.
  ChildrenInput();
  return 0;
}

void TControl::Dispatch() {
  Menu().focused = this;
  const uint16_t key = KbGetKey(0);
  const auto low = static_cast<uint8_t>(key);
  const bool special = key & kKeySpecial;
  bool used = false;
  // One key can run several actions: Enter runs AnyKey, EnterKey and Cross in that order. The `|=`
  // does not short-circuit, so an earlier handler does not hold back a later one.
  if (key) {
    used |= Run(Action::AnyKey);
    if (low == kKeyEnter) used |= Run(Action::EnterKey);
    if (low == kUsageLeft) used |= Run(Action::LeftArrow);
    if (low == kUsageRight) used |= Run(Action::RightArrow);
    if (low == kUsagePageUp) used |= Run(Action::PageUpKey);
    if (low == kUsagePageDown) used |= Run(Action::PageDownKey);
    // Up and Down are withheld from edit fields here; such a field can still see the key through
    // AnyKey.
    if (!isEdit && low == kUsageUp) used |= Run(Action::UpArrow);
    if (!isEdit && low == kUsageDown) used |= Run(Action::DownArrow);
    if (special && low == kUsageEscape) used |= Run(Action::Triangle);
    if (special && low == kUsageF1) used |= Run(Action::Select);
    if (low == kKeySpace) used |= Run(Action::Square);
    if (low == kKeyEnter) used |= Run(Action::Cross);
  }
  // A handled key ends the pass before the pad is read. The constructor gives buttons an AnyKey
  // handler, so with it in place any key does this, even one that has no other action.
  if (used) return;
  if (PadButtons(pad::kSelect) && Run(Action::Select)) return;
  if (PadButtons(pad::kStart)) Run(Action::Start);
  if (PadButtons(pad::kTriangle)) Run(Action::Triangle);
  // A control with a keyboard layout gets only Select, Start and Triangle from the pad at this
  // point; the other buttons and the directions are not dispatched.
  if (keyboardLayout) return;
  constexpr std::pair<uint16_t, Action> kButtons[] = {{pad::kSquare, Action::Square}, {pad::kCircle, Action::Circle},
                                                      {pad::kCross, Action::Cross},   {pad::kL1, Action::L1},
                                                      {pad::kL2, Action::L2},         {pad::kR1, Action::R1},
                                                      {pad::kR2, Action::R2}};
  for (const auto& [button, action] : kButtons) {
    if (PadButtons(button)) Run(action);
  }
  // The first direction with a handler wins, so a stick held up and to the left runs only Up.
  if ((PadButtons(pad::kUp) || PadStickUp()) && Run(Action::Up)) return;
  if ((PadButtons(pad::kDown) || PadStickDown()) && Run(Action::Down)) return;
  if ((PadButtons(pad::kLeft) || PadStickLeft()) && Run(Action::Left)) return;
  if (PadButtons(pad::kRight) || PadStickRight()) Run(Action::Right);
}

TButton::TButton(std::string_view text) : caption(text.substr(0, kMaxFontText)) {
  SetRGB(64, 128, 128);
  // These are defaults, and a later SetAction replaces them. Since Dispatch maps the space bar to
  // Square, space toggles the icon too.
  GiveNavigation(*this);
  SetAction(Action::AnyKey, EditKeys);
  SetAction(Action::Square, [](TControl& control) { static_cast<TButton&>(control).ToggleIcon(); });
}

void TButton::SetText(std::string_view text) { caption = std::string(text.substr(0, kMaxFontText)); }

void TButton::SetIcon(int dx, int dy, int textureSet, int textureClear) {
  hasIcon = true;
  iconX = dx, iconY = dy, iconSet = textureSet, iconClear = textureClear;
}

void TButton::ToggleIcon() {
  if (hasIcon) iconState ^= 1;
}

void TButton::Draw(float px, float py) {
  const int a = Faded(alpha);
  if (focused) {
    FontSetRGBA(fontStyle, hr, hg, hb, a);
  } else {
    FontSetRGBA(fontStyle, r, g, b, a);
  }
  FontSetSize(fontStyle, fontSize);
  // The mask is built before measuring, so alignment follows the width of the stars and not that
  // of the hidden text.
  const std::string shown = password ? std::string(caption.size(), '*') : caption;
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  if (fixedWidth) {
    const int cell = FontGetWidth("0", fontStyle);
    const int width = FontGetFixedWidth(shown, cell);
    const int left = align == Align::Left ? ix : align == Align::Centre ? ix - width / 2 : ix - width;
    FontDrawFixedStr(shown, left, iy, fontStyle, cell);
  } else if (!shown.empty()) {
    FontDrawStr(shown, AlignedX(shown, ix, fontStyle, fontSize, align), iy, fontStyle);
  }
  // The icon is offset from the button's own position, not from the aligned text, so a change of
  // caption or alignment does not move it.
  if (hasIcon) GfxDrawTexture(iconState ? iconSet : iconClear, ix + iconX, iy + iconY, 255, 255, 255, a, 0);
}

TPanel::TPanel(int px, int py, int panelWidth, int panelHeight) : width(panelWidth), height(panelHeight) {
  SetPos(px, py);
}

// Puts the screen's origin at minus half its size, and children add their positions to it. For 640
// by 448 that is (-320, -224), so a child at (320, 224) lands on (0, 0).
TScreen::TScreen(int width, int height) { SetPos(-width / 2, -height / 2); }

// Draws nothing itself. It sets the scene's world matrix, which the cubes below use because
// DrawTree draws a parent before its children.
void TScreen::Draw(float, float) { ViewUpdate(rotation, {x, y, z, w}); }

TString::TString(std::string_view value, int px, int py, Align textAlign)
    : text(value.substr(0, kMaxFontText)), align(textAlign) {
  SetRGB(64, 128, 128);
  SetPos(px, py);
}

void TString::SetText(std::string_view value) { text = std::string(value.substr(0, kMaxFontText)); }

void TString::Draw(float px, float py) {
  if (text.empty()) return;
  FontSetRGBA(fontStyle, r, g, b, Faded(alpha));
  FontSetSize(fontStyle, fontSize);
  FontSetTab(tab);
  if (align == Align::Left) FontSetWrap(wrap);
  FontSetSubs(substitute);
  const std::string shown = password ? std::string(text.size(), '*') : text;
  FontDrawStr(shown, AlignedX(shown, static_cast<int>(px), fontStyle, fontSize, align), static_cast<int>(py),
              fontStyle);
  // Substitution is font state shared by later texts, so it is switched off again once this one is
  // drawn.
  FontSetSubs(false);
}

TGraphic::TGraphic(int picture, int px, int py) : texture(picture) {
  SetRGB(128, 128, 128);
  SetPos(px, py);
}

void TGraphic::SetSize(int graphicWidth, int graphicHeight) { width = graphicWidth, height = graphicHeight; }

void TGraphic::Draw(float px, float py) {
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  // Stretching needs a SetSize first, as width and height start at 0.
  if (stretch) {
    GfxDrawTextureScaled(texture, ix, iy, width, height, r, g, b, Faded(alpha), 0);
  } else {
    GfxDrawTexture(texture, ix, iy, r, g, b, Faded(alpha), 0);
  }
}

TInstruction::TInstruction(int px, int py, int glyphTexture, std::string_view text)
    : glyph(glyphTexture), label(text, 0, 0, Align::Left) {
  SetPos(px, py);
  label.fontSize = 20;
}

namespace {

/// The direction pad's glyph sits lower and is centred on as if it were the cross's size.
int GlyphDrop(int glyph) { return glyph == MenuArt().directionPad ? 4 : 0; }
int GlyphHeight(int glyph) { return TexGet(glyph == MenuArt().directionPad ? MenuArt().cross : glyph).height; }

}  // namespace

// Centres the label on the glyph's height. A glyph 28 high and a font 20 high put the baseline at
// iy + 14 + 10 = iy + 24.
int TInstruction::LabelBaseline(int iy) const {
  return iy + GlyphHeight(glyph) / 2 + FontGetHeight(label.fontStyle, label.fontSize) / 2;
}

// Has to mirror Draw, so both use GlyphDrop and LabelBaseline. With iy = 100, no drop, a glyph 28
// high and a line of 20, the glyph takes 100 to 128 and the text 104 to 129, which gives 100 and
// 129.
ScreenRows TInstruction::Rows(int iy) const {
  const int line = FontGetHeight(label.fontStyle, label.fontSize);
  const int glyphTop = iy + GlyphDrop(glyph), baseline = LabelBaseline(iy);
  return {std::min(glyphTop, baseline - line), std::max(glyphTop + TexGet(glyph).height, baseline + line / 4)};
}

void TInstruction::Draw(float px, float py) {
  // The label is a member and not a child, so DrawTree does not reach it and its colour is copied
  // here. It gets the unfaded alpha, because TString::Draw applies the fade itself.
  label.SetRGBA(r, g, b, alpha);
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  GfxDrawTexture(glyph, ix, iy + GlyphDrop(glyph), r, g, b, Faded(alpha), 0);
  label.Draw(static_cast<float>(ix + TexGet(glyph).width + gap), static_cast<float>(LabelBaseline(iy)));
}

TWipe::TWipe(int px, int py, int wipePicture, int wipeSparkle) : picture(wipePicture), sparkle(wipeSparkle) {
  SetRGB(128, 128, 128);
  SetPos(px, py);
}

// Also clears the request for the sparkle, so StartSparkle has to be called again after this.
void TWipe::Restart() {
  revealed = 0;
  sparkleStarted = sparkleDone = false;
}

// Each call draws the current state and then advances it, so the speed of the wipe depends on how
// often it is drawn.
void TWipe::Draw(float px, float py) {
  const int width = TexGet(picture).width;
  const int left = static_cast<int>(px) - (align == Align::Right ? width : 0);
  const int iy = static_cast<int>(py);
  if (revealed > 0) {
    if (reverse) {
      GfxDrawTextureSlice(picture, left, iy, width - revealed, width, r, g, b, Faded(alpha), 0);
    } else {
      GfxDrawTextureSlice(picture, left, iy, 0, revealed, r, g, b, Faded(alpha), 0);
    }
  }
  if (sparkleStarted && !sparkleDone) {
    const Texture& star = TexGet(sparkle);
    // The sparkle rides on the moving edge. For a picture 200 wide with 60 revealed, the edge is
    // 60 from the left, or 140 when reversed.
    const int edge = reverse ? left + width - revealed : left + revealed;
    const int height = TexGet(picture).height;
    GfxDrawTexture(sparkle, edge - star.width / 2, iy + height / 2 - star.height / 2, 128, 128, 128,
                   (Faded(alpha) + 1) / 2, 0);
    // Tested after drawing, so the sparkle is shown one last time at the full width and then stays
    // off until Restart.
    if (revealed >= width) sparkleDone = true;
  }
  // The cap keeps the slice inside the picture when the width is no multiple of the step: 200 + 4
  // becomes 202 for a picture 202 wide.
  revealed = std::min(revealed + step, width);
}

TCube::TCube(std::array<float, 4> startPosition, int cubeAxis, int restFrames, int red, int green, int blue,
             int cubeAlpha, float cubeSize, float cubeSpeed, float cubeTurnRate)
    : start(startPosition),
      position(startPosition),
      axis(cubeAxis),
      period(restFrames),
      shades{Rgb{red, green, blue}, Rgb{red * 3 / 4, green * 3 / 4, blue * 3 / 4}, Rgb{red / 2, green / 2, blue / 2},
             Rgb{red / 4, green / 4, blue / 4}},
      size(cubeSize),
      speed(cubeSpeed),
      initialSpeed(cubeSpeed),
      turnRate(cubeTurnRate) {
  // This colour is for the edges; the faces take theirs from `shades`. The alpha given here
  // applies to the faces only.
  SetRGBA(160, 128, 128, cubeAlpha);
}

// Uses the input pass as the cube's clock and returns 1 so that siblings still get their input. A
// focused control ends the walk over the ring, so a cube moves only if it comes before that
// control. The states run 3 (rest), 1 (fly off), 2 (come back from the other side), 0 (bounce at
// home), then 3 again.
int TCube::Input() {
  ++frame;
  float& p = axis == 0 ? position[0] : position[1];
  const float home = axis == 0 ? start[0] : start[1];
  // Snapping back to `start` drops any overshoot, so errors don't add up from one bounce to the
  // next.
  const auto bounce = [this] {
    speed *= 0.5f;
    position = start;
    ++bounces;
    frame = 0;
    state = 0;
  };
  switch (state) {
    case 3:
      // The frame was already counted up, so the first comparison sees 1 and `period` has to be at
      // least 1.
      if (frame == period) {
        state = 1;
        speed = initialSpeed;
        bounces = frame = 0;
      }
      break;
    case 1:
      p += speed;
      // The scene's offset is taken off because Draw adds it back. The cube re-enters two sizes
      // before the edge: at size 20, p = -270 is drawn at -40, fully out of sight.
      if (axis == 0 && p > kScreenWidth - kSceneOffsetX) {
        p = -2 * size - kSceneOffsetX;
        state = 2;
      } else if (axis == 1 && p > kScreenHeight - kSceneOffsetY) {
        p = -2 * size - kSceneOffsetY;
        state = 2;
      }
      break;
    case 2:
      p += speed;
      if (p >= home) {
        // The sign flips so that the cube rebounds the way it came; bounce() then halves it, so a
        // speed of 4 starts the first arc at -2.
        speed = -initialSpeed;
        bounce();
      }
      break;
    case 0: {
      const float t = static_cast<float>(frame);
      // An arc that leaves home at a negative speed and is pulled back. It returns after about 200
      // frames per unit of speed: -2 takes about 400 frames, -1 about 200.
      p = home + speed * t + 0.005f * t * t;
      if (p >= home && frame > 1) {
        bounce();
        // Has to follow bounce(), which halves the speed and sets state 0. From -0.125 the speed
        // becomes -0.0625, which is too slow for another arc, so the cube rests.
        if (speed > -0.1f) {
          frame = 0;
          state = 3;
        }
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

namespace {

// Points are column vectors, so in a product the right-hand factor acts on a point first.
Matrix4 Times(const Matrix4& a, const Matrix4& b) {
  Matrix4 result{};
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) {
      for (size_t k = 0; k < 4; ++k) result[i][j] += a[i][k] * b[k][j];
    }
  }
  return result;
}

/// The view of a cube that turns about its own centre by `degrees`.
Matrix4 TurnedView(const Matrix4& view, std::array<float, 3> centre, float degrees) {
  const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  const float c2 = std::cos(a / 2), s2 = std::sin(a / 2);
  // Tilts about x by half the angle, then turns about y by the full one: 90 degrees give 45 about
  // x and 90 about y. The half angle means that the motion repeats only after 720 degrees.
  const Matrix4 turn = Times(Matrix4{{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}}},
                             Matrix4{{{1, 0, 0, 0}, {0, c2, -s2, 0}, {0, s2, c2, 0}, {0, 0, 0, 1}}});
  const Matrix4 to{{{1, 0, 0, centre[0]}, {0, 1, 0, centre[1]}, {0, 0, 1, centre[2]}, {0, 0, 0, 1}}};
  const Matrix4 back{{{1, 0, 0, -centre[0]}, {0, 1, 0, -centre[1]}, {0, 0, 1, -centre[2]}, {0, 0, 0, 1}}};
  // Read from right to left: the centre moves to the origin, the cube turns there and moves back,
  // and the view is applied last.
  return Times(Times(Times(view, to), turn), back);
}

}  // namespace

void TCube::Draw(float, float) {
  // The world-screen matrix: the camera's view of the scene as the screen turns and places it.
  const Matrix4 screen = Times(Store().view, Store().world);
  const auto corner = [](const std::array<float, 4>& at) {
    return std::array<float, 3>{at[0] + kSceneOffsetX, at[1] + kSceneOffsetY, at[2]};
  };
  const auto middle = [this, &corner](const std::array<float, 4>& at) {
    const std::array<float, 3> low = corner(at);
    return std::array<float, 3>{low[0] + size / 2, low[1] + size / 2, low[2] + size / 2};
  };
  // The angle comes from the menu's count of drawn frames and not from the cube's own `frame`, so
  // the cube keeps turning while it rests and does not jump when its state changes.
  const float degrees = static_cast<float>(Menu().drawFrames) * turnRate;
  const Matrix4 view = TurnedView(screen, middle(position), degrees);
  const std::array<Rgb, 6> faces = {shades[0], shades[1], shades[1], shades[2], shades[2], shades[3]};
  GfxDrawCube(corner(position), view, 0, 0, size, faces, Faded(alpha), 1);
  // The edges follow the menu's fade but not the cube's own alpha.
  const int edges = Faded(16);
  GfxDrawCubeEdges(corner(position), view, 0, 0, size, {r, g, b}, edges, 1);
  // The frame at the start turns about its own centre; turned about the moving cube's, it would swing far off.
  GfxDrawCubeEdges(corner(start), TurnedView(screen, middle(start), degrees), 0, 0, size, {r, g, b}, edges, 1);
}

void AddChild(TComponent& parent, TComponent& child) {
  child.parent = &parent;
  if (!parent.firstChild) {
    parent.firstChild = child.nextSibling = child.prevSibling = &child;
  } else {
    // The last child is the one before the first, so no walk is needed. It has to be read before
    // the first child's link is overwritten below.
    TComponent* last = parent.firstChild->prevSibling;
    last->nextSibling = &child;
    child.prevSibling = last;
    child.nextSibling = parent.firstChild;
    parent.firstChild->prevSibling = &child;
  }
  if (!child.selectable) return;
  auto& control = static_cast<TControl&>(child);
  // A disabled control leaves the claim for a later sibling. Controls are made with `focused`
  // true, so the winner needs no change and the others are cleared.
  if (parent.claimFirstFocus && !control.disabled) {
    parent.claimFirstFocus = false;
  } else {
    control.focused = false;
  }
}

void DrawTree(TComponent& component, float x, float y) {
  if (!component.visible) return;
  // The coordinates are copies, so the sum goes down to the children but not across to siblings:
  // -320, 40 and 10 put a button at -270.
  x += component.x;
  y += component.y;
  if (!component.IsControl() || component.visible == 1) component.Draw(x, y);
  if (!component.firstChild) return;
  TComponent* child = component.firstChild;
  do {
    DrawTree(*child, x, y);
    child = child->nextSibling;
  } while (child != component.firstChild);
}

// Looks only at direct children, and gives null when none of them is both enabled and focused.
TControl* FindFocus(TComponent& container) {
  if (!container.firstChild) return nullptr;
  TComponent* child = container.firstChild;
  do {
    if (child->selectable) {
      auto* control = static_cast<TControl*>(child);
      if (!control->disabled && control->focused) return control;
    }
    child = child->nextSibling;
  } while (child != container.firstChild);
  return nullptr;
}

void RestoreFocus(TComponent& container, TControl* control) {
  if (!container.firstChild) return;
  TComponent* child = container.firstChild;
  do {
    if (child->selectable) {
      auto* candidate = static_cast<TControl*>(child);
      // Picks the first enabled child when no control was passed. The loop still runs to its end,
      // because the others have to lose their focus first.
      if (!control && !candidate->disabled) control = candidate;
      candidate->focused = false;
    }
    child = child->nextSibling;
  } while (child != container.firstChild);
  if (!control) return;
  // Set after the loop, which would otherwise clear it again. Unlike Focus, this plays no sound.
  control->focused = true;
  if (control->isEdit) static_cast<TEdit*>(control)->BeginEdit();
}

void ViewInit(int width, int height) {
  static_cast<void>(height);
  const float distance = static_cast<float>(width) / 2;
  Matrix4& view = Store().view;
  // Dividing by the last row, z + 320, gives the perspective. At a width of 640, x = 100 lands 100
  // from the centre 2048 when z = 0, and 50 from it when z = 320.
  view = {{{distance, 0, 2048, 2048 * kSceneDepth},
           {0, distance, 2048, 2048 * kSceneDepth},
           {0, 0, 1, kSceneDepth},
           {0, 0, 1, kSceneDepth}}};
}

void ViewUpdate(const std::array<float, 4>& rotation, const std::array<float, 4>& position) {
  // The camera stays where ViewInit put it; the screen's own turn and place move the scene in front of it.
  const auto turn = [](size_t i, size_t j, float angle) {
    Matrix4 m = kIdentity;
    const float c = std::cos(angle), s = std::sin(angle);
    m[i][i] = c, m[i][j] = -s, m[j][i] = s, m[j][j] = c;
    return m;
  };
  // Turns about z first, then y, then x, with angles in radians. The turn about y runs in the
  // opposite sense to the one in TurnedView.
  Matrix4 world = Times(Times(turn(1, 2, rotation[0]), turn(0, 2, rotation[1])), turn(0, 1, rotation[2]));
  // The position goes into the last column after the turns, so the scene turns about its own
  // origin and is then moved. The fourth component is not used.
  for (size_t i = 0; i < 3; ++i) world[i][3] = position[i];
  Store().world = world;
}

}  // namespace konfigo

#pragma once

// konfigo's widget tree. A TScreen holds a TPanel, which holds buttons, texts, pictures, fields and lists; children
// form a ring through nextSibling and prevSibling. Every widget draws, updates (its callback, then its children) and
// takes input; a control takes input only while it has the focus, and dispatches the controller buttons and keyboard
// keys to its table of actions. Widgets are made once, when the pages are built, and live for the whole run.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "konfigo/shell/gfx/Draw.h"

namespace konfigo {

class TControl;

enum class Align : int { Left = 0, Centre = 1, Right = 2 };

enum class Action : int {
  Up,
  Down,
  Left,
  Right,
  Cross,
  Square,
  Triangle,
  Circle,
  L1,
  L2,
  R1,
  R2,
  Select,
  Start,
  AnyKey,
  EnterKey,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  PageUpKey,
  PageDownKey,
  Count
};

using ActionHandler = std::function<void(TControl&)>;

class TComponent {
 public:
  virtual ~TComponent() = default;
  virtual void Draw(float x, float y) = 0;
  /// The callback, then the children.
  void Update();
  /// The children's input in ring order, up to the first that took it; 1.
  virtual int Input();
  virtual bool IsControl() const { return false; }

  void SetRGB(int r, int g, int b);
  void SetRGBA(int r, int g, int b, int a);
  void SetPos(int x, int y);
  void SetPosVec(float x, float y, float z, float w);

  std::function<void(TComponent&)> callback;
  bool selectable = false;
  bool claimFirstFocus = true;
  int visible = 1;
  int index = -1;
  int r = 255, g = 255, b = 255, alpha = 255;
  float x = 0, y = 0, z = 0, w = 0;
  std::array<float, 4> rotation{};
  TComponent* firstChild = nullptr;
  TComponent* nextSibling = nullptr;
  TComponent* parent = nullptr;
  TComponent* prevSibling = nullptr;

 protected:
  int ChildrenInput();
};

class TControl : public TComponent {
 public:
  TControl();
  int Input() override;
  bool IsControl() const override { return true; }
  void SetHighlight(int red, int green, int blue);
  void SetAction(Action action, ActionHandler handler) { actions[static_cast<size_t>(action)] = std::move(handler); }
  bool HasAction(Action action) const { return static_cast<bool>(actions[static_cast<size_t>(action)]); }
  /// True when there was one.
  bool Run(Action action);

  std::array<ActionHandler, static_cast<size_t>(Action::Count)> actions;
  bool isEdit = false;
  bool focused = true;
  bool disabled = false;
  int keyboardLayout = 0;
  int target = 0;
  int hr = 192, hg = 192, hb = 192;

 protected:
  /// The dispatch of a focused control; true when a keyboard action ran.
  void Dispatch();
};

class TButton : public TControl {
 public:
  explicit TButton(std::string_view caption);
  void Draw(float x, float y) override;
  void SetText(std::string_view text);
  void SetIcon(int dx, int dy, int textureSet, int textureClear);
  void ToggleIcon();

  std::array<int, 4> neighbours{-1, -1, -1, -1};  ///< up, down, left, right
  bool hasIcon = false;
  int iconState = 0;
  bool toggle = false;  ///< switches on and off and keeps its state, as a multiple-choice answer does
  bool fixedWidth = false;
  bool password = false;
  std::string caption;
  int iconX = 0, iconY = 0, iconSet = 0, iconClear = 0;
  int fontSize = 24, fontStyle = 0;
  Align align = Align::Left;
};

class TPanel : public TControl {
 public:
  TPanel(int x, int y, int width, int height);
  void Draw(float, float) override {}
  int width, height;
};

class TScreen : public TControl {
 public:
  TScreen(int width, int height);
  void Draw(float x, float y) override;
};

class TString : public TComponent {
 public:
  TString(std::string_view text, int x, int y, Align align);
  void Draw(float x, float y) override;
  void SetText(std::string_view text);

  std::string text;
  int fontSize = 24, fontStyle = 0;
  bool password = false;
  bool substitute = false;
  int tab = 0, wrap = 0;
  Align align = Align::Left;
};

class TGraphic : public TComponent {
 public:
  TGraphic(int texture, int x, int y);
  void Draw(float x, float y) override;
  void SetSize(int width, int height);

  int texture;
  bool stretch = false;
  int width = 0, height = 0;
};

class TInstruction : public TComponent {
 public:
  TInstruction(int x, int y, int glyph, std::string_view text);
  void Draw(float x, float y) override;
  /// The rows that the glyph and the label take when drawn at `y`.
  ScreenRows Rows(int y) const;

  int glyph;
  int gap = 10;
  TString label;

 private:
  int LabelBaseline(int y) const;
};

class TWipe : public TComponent {
 public:
  TWipe(int x, int y, int picture, int sparkle);
  void Draw(float x, float y) override;
  void Restart();
  void StartSparkle() { sparkleStarted = true; }

  int picture, sparkle;
  Align align = Align::Right;
  bool reverse = false;
  bool sparkleStarted = false, sparkleDone = false;
  int step = 4;
  int revealed = 0;
};

class TCube : public TComponent {
 public:
  TCube(std::array<float, 4> start, int axis, int period, int red, int green, int blue, int cubeAlpha, float size,
        float speed, float turnRate);
  void Draw(float x, float y) override;
  int Input() override;

  std::array<float, 4> start, position;
  int axis, period;
  std::array<Rgb, 4> shades;
  float size, speed, initialSpeed, turnRate;
  int frame = 0, bounces = 0, state = 3;
};

/// Links `child` at the end of the ring. The first enabled control of a container starts with the focus.
void AddChild(TComponent& parent, TComponent& child);
void DrawTree(TComponent& component, float x, float y);
/// Moves the focus to the next (or previous) selectable, enabled, visible sibling; a field being edited keeps it.
void MoveFocus(TControl& from, bool forward);
TControl* FindFocus(TComponent& container);
/// Gives the focus to `control`, or to the first selectable enabled child when it is null.
void RestoreFocus(TComponent& container, TControl* control);
/// The program-wide alpha that every widget multiplies into its own.
int FadeAlpha();
int Faded(int alpha);

/// The cube scene's view: the screen's rotation and position.
void ViewInit(int width, int height);
void ViewUpdate(const std::array<float, 4>& rotation, const std::array<float, 4>& position);

/// Where widgets live: made here, never freed before the end of the run.
template <class T, class... Arguments>
T& Make(Arguments&&... arguments);
void KeepWidget(std::unique_ptr<TComponent> widget);

template <class T, class... Arguments>
T& Make(Arguments&&... arguments) {
  auto widget = std::make_unique<T>(std::forward<Arguments>(arguments)...);
  T& result = *widget;
  KeepWidget(std::move(widget));
  return result;
}

}  // namespace konfigo

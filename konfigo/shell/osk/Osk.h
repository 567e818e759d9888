#pragma once

// The on-screen keyboard: a model of keys read from a layout file, drawn in perspective low on the screen, sliding in
// on pages that carry a keyboard and coming to rest 10 pixels up, or 60 for the number pad of the AOL pages. The
// focused key moves with the direction buttons or a stick and is pressed with cross, with auto-repeat. What a key does
// to the text is the key hook's (konfigo/setup/OskKeyInput.h).

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "konfigo/shell/gfx/Draw.h"

namespace konfigo {

inline constexpr int kMaxKeys = 100;
inline constexpr size_t kMaxLayoutName = 31;
inline constexpr size_t kLineCapacity = 255;

enum KeyCode : int {
  kKeyEnterCode = 200,
  kKeySpaceCode = 201,
  kKeyShiftLeft = 202,
  kKeyShiftRight = 203,
  kKeyCaps = 204,
  kKeyBack = 205,
  kKeyDel = 206,
  kKeyCursorLeft = 207,
  kKeyCursorRight = 208,
  kKeyOption = 209,
  kKeyExit = 210,
  kKeyAt = 211,
  kKeyF1 = 212,
  kKeyF10 = 221,
  kKeyRecord = 222,
  kKeyPlay = 223,
  kKeyUp = 250,
  kKeyDown = 251,
  kKeyCancel = 255,
};

struct OskKey {
  float x = 0, y = 0, z = 0;
  float restX = 0, restY = 0, restZ = 0;
  float width = 0, height = 0;
  std::array<float, 3> angles{};
  std::array<int, 2> labelCells{};
  uint8_t code = 0, shifted = 0;
  uint8_t left = 0, right = 0, up = 0, down = 0;
  OskKey* upKey = nullptr;
  OskKey* downKey = nullptr;
  OskKey* leftKey = nullptr;
  OskKey* rightKey = nullptr;
};

/// The keys that a page switch finds again by their codes: space, enter, back, caps, shift, exit, option, "@", record.
inline constexpr std::array<int, 9> kOskSpecialCodes = {
    kKeySpaceCode, kKeyEnterCode, kKeyBack, kKeyCaps, kKeyShiftLeft, kKeyExit, kKeyOption, kKeyAt, kKeyRecord};

struct OskLayout {
  std::vector<OskKey> keys;
  std::array<float, 3> origin{}, secondOrigin{};
  std::string name1, name2;
  bool HasEnter() const;
};

/// The line that a field is edited in, shared by the field, both keyboards and the key hook.
struct OskText {
  std::string line;
  int cursor = 0;
  bool masked = false;
};

/// key hook (button bit, character, key), enter hook (text, mode), vertex hook (key, projected vertex).
using OskKeyHook = std::function<int(int button, int character, OskKey* key)>;
using OskEnterHook = std::function<int(const char* text, int mode)>;
using OskVertexHook = std::function<int(const OskKey* key, std::array<int, 2>& vertex)>;

struct OskState {
  std::array<OskLayout, 2> layouts;
  int keyboard = 1;
  int page = 0;
  OskKey* focus = nullptr;
  std::array<OskKey*, kOskSpecialCodes.size()> specialKeys{};  ///< of the current keyboard, in the order of the codes
  bool shift = false, caps = false;
  int unchangedFrames = 0, repeatSteps = 0;
  bool repeat = false;
  uint16_t lastButtons = 0;
  std::array<int, 4> buttonCooldown{};  ///< up, down, left, right
  std::array<int, 4> stickCooldown{};   ///< left X, right X, left Y, right Y
  int offset = -150, target = 10;
  bool closing = true, hidden = true;
  OskKeyHook keyHook;
  OskEnterHook enterHook;
  OskVertexHook vertexHook;
  Matrix4 projection{};
  std::array<float, 3> cameraPosition{0, 0, -25};
  OskText text;
  int mode = 0;
};

OskState& Osk();
OskText& OskLine();
/// The current keyboard's layout.
OskLayout& OskCurrentLayout();

void OskInit();
void OskLoadLayouts();
/// False, with the layout left empty, when the file is missing. A file that is there but damaged, without keys or
/// without ENTER halts the shell with its name.
bool OskLoadLayout(std::string_view name, OskLayout& layout);
/// Parses a layout file's text.
bool OskParseLayout(std::string_view text, OskLayout& layout);
void OskSetKeyboard(int keyboard, int page);
void OskSetPosition(bool raised);
/// Links the current keyboard's keys to their neighbours and finds its special keys.
void OskLinkKeys();
void OskPageEnter();
void OskClose();
void OskFrame();
void OskInput();
void OskDraw();
int OskGetMode();
void OskSetKeyHandler(OskKeyHook hook);
void OskSetEnterHandler(OskEnterHook hook);
void OskSetVertexHook(OskVertexHook hook);
void OskSetProjection(const Matrix4& matrix);
void OskShiftChar(std::string& text);
/// The label a key shows for a function code; empty for unnamed codes.
std::string_view OskLabel(int code);

/// Where a label's glyphs lie on its key, in key units about the key's centre (y grows downward).
struct OskLabelBounds {
  float left = 0, right = 0, top = 0, bottom = 0;
};
/// Empty bounds for a label without a visible glyph.
OskLabelBounds OskLabelExtent(std::string_view label);

}  // namespace konfigo

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "konfigo/shell/osk/Osk.h"
#include "sampledisc/konfigo/KonfigoFiles.h"

namespace sampledisc {
namespace {

using konfigo::KeyCode;

/// A key of a row: its code and its width in key units.
struct KeySpec {
  int code;
  float width = 1.3f;
};

/// Wide enough for the longest function label, "ENTER", with room to spare.
constexpr float kWordKey = 2.4f;

constexpr float kPitch = 1.4f, kRowPitch = 1.25f, kKeyHeight = 1.2f, kGap = kPitch - 1.3f;
/// How far behind the screen plane the keyboards stand, and how far below its centre their first row is: four rows
/// that stand between rows 266 and 345 where the slide toward 10 pixels stops, 9 short of it, above the rule over the
/// legend and below the pages' fields. The number pad of the AOL pages slides 50 pixels higher, still below their one
/// field; a keyboard that comes down from there stops 9 pixels above its target instead.
constexpr float kDepth = 7.0f, kOriginY = 3.28f;

struct PlacedKey {
  int code, shifted;
  float x, y, width;
  int left = 0, right = 0, up = 0, down = 0;
};

int Shifted(int code) {
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code >= konfigo::kKeyEnterCode) return code;
  std::string text(1, static_cast<char>(code));
  konfigo::OskShiftChar(text);
  return static_cast<unsigned char>(text[0]);
}

/// Rows are centred on x = 0; neighbours wrap within a row and go to the nearest key of the rows above and below.
std::vector<PlacedKey> Place(const std::vector<std::vector<KeySpec>>& rows) {
  std::vector<std::vector<PlacedKey>> placed;
  for (size_t r = 0; r < rows.size(); ++r) {
    float width = 0;
    for (const KeySpec& key : rows[r]) width += key.width + kGap;
    float x = -width / 2;
    std::vector<PlacedKey> row;
    for (const KeySpec& key : rows[r]) {
      row.push_back({key.code, Shifted(key.code), x + key.width / 2, static_cast<float>(r) * kRowPitch, key.width});
      x += key.width + kGap;
    }
    placed.push_back(row);
  }
  const auto nearest = [](const std::vector<PlacedKey>& row, float x) {
    const PlacedKey* best = &row.front();
    for (const PlacedKey& key : row) {
      if (std::fabs(key.x - x) < std::fabs(best->x - x)) best = &key;
    }
    return best->code;
  };
  std::vector<PlacedKey> keys;
  for (size_t r = 0; r < placed.size(); ++r) {
    const auto& row = placed[r];
    for (size_t i = 0; i < row.size(); ++i) {
      PlacedKey key = row[i];
      key.left = row[(i + row.size() - 1) % row.size()].code;
      key.right = row[(i + 1) % row.size()].code;
      key.up = nearest(placed[(r + placed.size() - 1) % placed.size()], key.x);
      key.down = nearest(placed[(r + 1) % placed.size()], key.x);
      keys.push_back(key);
    }
  }
  return keys;
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

Bytes Write(const std::vector<PlacedKey>& keys, float originY, std::string_view name) {
  std::string text;
  const auto line = [&text](const std::string& value) { text += value + "\n"; };
  const auto code = [&line](int value) { line(std::string(1, static_cast<char>(value))); };
  for (const float value : {0.0f, originY, kDepth, 0.0f, 0.0f, 0.0f}) line(Number(value));
  line(std::string(name));
  line(std::string(name));
  for (const PlacedKey& key : keys) {
    for (const float value : {key.x, key.y, 0.0f, key.width, kKeyHeight, 0.0f, 0.0f, 0.0f}) line(Number(value));
    line("0");
    line("0");
    code(key.code);
    code(key.left);
    code(key.right);
    code(key.up);
    code(key.down);
    code(key.shifted);
  }
  return ToBytes(text);
}

std::vector<KeySpec> Characters(std::string_view characters) {
  std::vector<KeySpec> row;
  for (const char c : characters) row.push_back({c});
  return row;
}

}  // namespace

Bytes WriteQwertyLayout() {
  auto digits = Characters("1234567890-");
  digits.push_back({KeyCode::kKeyBack, 2.0f});
  auto top = Characters("qwertyuiop'");
  top.push_back({KeyCode::kKeyCursorLeft});
  top.push_back({KeyCode::kKeyCursorRight});
  std::vector<KeySpec> middle{{KeyCode::kKeyCaps, 2.0f}};
  for (const KeySpec& key : Characters("asdfghjkl.@")) middle.push_back(key);
  middle.push_back({KeyCode::kKeyEnterCode, kWordKey});
  std::vector<KeySpec> bottom{{KeyCode::kKeyShiftLeft, 2.0f}};
  for (const KeySpec& key : Characters("zxcvbnm,/")) bottom.push_back(key);
  bottom.push_back({KeyCode::kKeySpaceCode, 3.0f});
  bottom.push_back({KeyCode::kKeyUp, kWordKey});
  bottom.push_back({KeyCode::kKeyDown, kWordKey});
  return Write(Place({digits, top, middle, bottom}), kOriginY, "qwerty");
}

Bytes WriteNumpadLayout() {
  auto first = Characters("789");
  first.push_back({KeyCode::kKeyBack, kWordKey});
  first.push_back({KeyCode::kKeyUp, kWordKey});
  auto second = Characters("456");
  second.push_back({KeyCode::kKeyCursorLeft, kWordKey});
  second.push_back({KeyCode::kKeyDown, kWordKey});
  auto third = Characters("123");
  third.push_back({KeyCode::kKeyCursorRight, kWordKey});
  auto fourth = Characters("0.-");
  fourth.push_back({KeyCode::kKeyEnterCode, kWordKey});
  return Write(Place({first, second, third, fourth}), kOriginY, "numpad");
}

}  // namespace sampledisc

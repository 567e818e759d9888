#pragma once

// What the on-screen keyboard's keys do to the text being edited: characters go through the focused field's mask,
// BACK deletes, "<" and ">" move the cursor, ENTER, UP and DOWN ask the page runner to move on or back.

#include <array>
#include <string>

#include "konfigo/shell/osk/Osk.h"

namespace konfigo {

inline constexpr int kSymbolCharset = 7;
inline constexpr int kTableLines = 10;

struct OskEntryState {
  std::array<std::string, kTableLines> osk_table;
  int osk_table_index = 0;
  int osk_table_cursor = 0;
  std::array<bool, kTableLines> osk_table_used{};
  std::string osk_picked_line;
  int osk_picked_index = 0;
  int osk_charset = 0, osk_prev_charset = 0;
  int osk_enter_mode = 0;
  bool osk_enter_seen = false;
  std::string osk_suggestion;
  bool osk_suggest_space = false;
};

OskEntryState& OskEntry();

/// The key hook: always 0.
int OskKeyInput(int button, int key, OskKey* record);
/// The word that ends at the cursor; empty when the cursor is inside the line.
std::string OskCurrentWord();
/// With `accept`, appends the waiting completion; otherwise stores `text` less its last character as it.
int OskSuggest(const char* text, int accept);
/// A frame of the pressed keys' way back to rest.
void OskRelaxKeys();
/// The vertex hook: moves a projected vertex (x, y in sixteenths of a pixel) down by the keyboard's slide offset.
int OskShiftDown(const OskKey* key, std::array<int, 2>& vertex);

}  // namespace konfigo

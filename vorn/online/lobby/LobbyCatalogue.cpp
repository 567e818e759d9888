/*
 * Turns a table of message records into field lists that code can walk. Each row gives a record's
 * size, its part in the exchange and its fields as a short text, which Parse breaks into Field
 * entries. All rows are parsed together on the first call to Fields, and later calls read the same
 * stored lists. Entry reads the table directly and needs no parsing. Message types are plain
 * indexes into the table, so both lookups depend on the order of its rows.
 */
#include "vorn/online/lobby/LobbyCatalogue.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace lobby {
namespace {

// Q: the request head (id, session key); R: the response head (id, status). Then OFFSET:FIELD, where tN is a text
// of N characters, i an int, iN N ints, h a 16-bit number, b a byte, a network address, C a connection record.
constexpr Role Q = Role::Request, A = Role::Response, P = Role::Pushed;
// A row's position is its message type, and the response numbers are positions too, so a row put
// in the middle would shift the later types and break those numbers. Type 3 names 4, its 48-byte
// answer. Types 75 and 76 both name 77, so an answer type need not lead back to a single request.
// A response of -1 stands on answers and pushed records, but also on requests with no answer
// listed, such as types 0 and 39. A layout may leave bytes undescribed: type 12 goes from an int
// at 28 to a 16-bit number at 64.
constexpr TypeEntry kCatalogue[kTypes] = {
    {384, Q, -1, "0:t17 20:i 24:i 28:t64 92:t256 348:i9"},
    {280, Q, -1, "0:t17 20:i 24:t256"},
    {124, Q, -1, "0:t17 20:i 24:t64 88:t32 120:i"},
    {28, Q, 4, "0:t21 24:i"},
    {48, A, -1, "R 28:t17"},
    {38, Q, 6, "Q"},
    {28, A, -1, "R"},
    {102, Q, 8, "Q 38:t32 70:t32"},
    {196, A, -1, "R 28:i 32:i 36:i 40:C"},
    {108, Q, 10, "Q 40:i 44:t32 76:t32"},
    {32, A, -1, "R 28:i"},
    {38, Q, 12, "Q"},
    {460, A, -1,
     "R 28:i 64:h 66:h 68:h 70:t32 102:t32 134:t32 166:t32 198:t32 230:t32 262:t32 294:t3 297:t32 329:t32 361:t16 "
     "377:t80"},
    {432, Q, 14,
     "Q 38:h 40:h 42:h 44:t32 76:t32 108:t32 140:t32 172:t32 204:t32 236:t32 268:t3 271:t32 303:t32 335:t16 351:t80"},
    {28, A, -1, "R"},
    {102, Q, 16, "Q 38:t32 70:t32"},
    {28, A, -1, "R"},
    {294, Q, 18, "Q 38:t256"},
    {28, A, -1, "R"},
    {70, Q, 20, "Q 38:t32"},
    {28, A, -1, "R"},
    {38, Q, 22, "Q"},
    {28, A, -1, "R"},
    {70, Q, 24, "Q 38:t32"},
    {32, A, -1, "R 28:i"},
    {326, Q, 26, "Q 38:t32 70:t256"},
    {196, A, -1, "R 28:i 32:i 36:i 40:C"},
    {38, Q, 28, "Q"},
    {48, A, -1, "0:t21 21:t20 44:i"},
    {176, Q, 30, "Q 40:i 44:i3 56:t64 120:t32 152:i5 172:i"},
    {32, A, -1, "R 28:i"},
    {236, Q, 32,
     "Q 40:i 44:i 48:i 52:i 56:i 60:i 64:t64 128:t32 160:i 164:i 168:i 172:i 176:i 180:i 184:i 188:a 212:a"},
    {32, A, -1, "R 28:i"},
    {144, Q, 34, "Q 40:i 44:i 48:t64 112:t32"},
    {32, A, -1, "R 28:i"},
    {128, Q, 36, "Q 40:i 44:t32 76:i 80:a 104:a"},
    {188, A, -1, "R 28:i 32:C"},
    {76, Q, 38, "Q 40:i 44:t32"},
    {184, A, -1, "R 28:C"},
    {38, Q, -1, "Q"},
    {60, Q, -1, "Q 38:t17 56:i"},
    {48, Q, 42, "Q 40:i 44:h 46:h"},
    {112, A, -1, "R 28:i 32:t64 96:i 100:i 104:i 108:b"},
    {42, Q, 44, "Q 38:h 40:h"},
    {104, A, -1, "R 28:i 32:t64 96:i 100:b"},
    {44, Q, 46, "Q 40:i"},
    {332, A, -1, "R 28:i 32:i 36:t32 68:t256 324:i 328:b"},
    {44, Q, 48, "Q 40:i"},
    {328, A, -1, "R 28:i 32:t32 64:t256 320:i 324:b"},
    {44, Q, 50, "Q 40:i"},
    {328, A, -1, "R 28:t32 60:i 64:i 68:i 72:t256"},
    {44, Q, 52, "Q 40:i"},
    {396, A, -1, "R 28:i6 52:t256 308:t64 372:i6"},
    {44, Q, 54, "Q 40:i"},
    {100, A, -1, "R 28:t64 92:i 96:i"},
    {108, Q, 56, "Q 38:t64 104:i"},
    {144, A, -1, "R 28:i 32:t32 64:i 68:i 72:t32 136:i 140:b"},
    {80, Q, 58, "Q 40:i 44:i 48:t32"},
    {112, A, -1, "R 28:i 32:t32 64:i 68:i 72:i 76:t32"},
    {112, Q, -1, "Q 40:i 44:i 48:t64"},
    {128, P, -1, "0:t21 24:i 28:t32 60:i 64:t64"},
    {38, Q, 62, "Q"},
    {72, A, -1, "R 28:i 32:t32 64:i 68:b"},
    {44, Q, 64, "Q 40:i"},
    {28, A, -1, "R"},
    {44, Q, 66, "Q 40:i"},
    {28, A, -1, "R"},
    {44, Q, 68, "Q 40:i"},
    {64, A, -1, "R 28:i 32:t32"},
    {60, P, -1, "0:t21 24:i 28:t32"},
    {52, Q, -1, "0:t21 24:i 28:t17 48:i"},
    {44, Q, 72, "Q 40:i"},
    {288, A, -1, "R 28:t256 284:b"},
    {24, Q, -1, "0:t17 20:i"},
    {260, P, -1, "0:i 4:t256"},
    {44, Q, 77, "Q 40:i"},
    {44, Q, 77, "Q 40:i"},
    {1036, A, -1, "R 28:i 32:t1000 1032:b"},
    {52, Q, 79, "Q 40:i 44:i 48:i"},
    {28, A, -1, "R"},
    {44, Q, 81, "Q 40:i"},
    {28, A, -1, "R"},
    {38, Q, 83, "Q"},
    {44, A, -1, "R 28:i 32:i 36:i"},
    {76, Q, 85, "Q 40:i 44:t32"},
    {32, A, -1, "R 28:i"},
    {44, Q, 87, "Q 40:i"},
    {28, A, -1, "R"},
    {48, Q, 89, "Q 44:i"},
    {360, A, -1, "R 28:i 32:t32 64:i 68:t32 100:t256 356:i"},
    {76, Q, 91, "Q 40:i 44:t32"},
    {328, A, -1, "R 28:i 32:i 36:t32 68:t256 324:i"},
    {76, Q, 93, "Q 40:i 44:t32"},
    {28, A, -1, "R"},
    {244, Q, 95, "Q 40:i 44:t200"},
    {28, A, -1, "R"},
    {48, Q, 97, "Q 40:i 44:i"},
    {28, A, -1, "R"},
    {244, Q, 99, "Q 40:i 44:t200"},
    {28, A, -1, "R"},
    {48, Q, 101, "Q 40:i 44:i"},
    {280, A, -1, "R 28:i 32:i 36:i 40:t200 240:i 244:t32 276:b"},
    {248, Q, 103, "Q 40:i 44:i 48:t200"},
    {28, A, -1, "R"},
    {44, Q, 105, "Q 40:i"},
    {28, A, -1, "R"},
    {244, Q, 107, "Q 40:i 44:t200"},
    {28, A, -1, "R"},
    {52, Q, 109, "Q 40:i 44:i 48:i"},
    {236, A, -1, "R 28:i 32:t200 232:b"},
    {238, Q, 111, "Q 38:t200"},
    {28, A, -1, "R"},
    {244, Q, 113, "Q 40:i 44:t200"},
    {28, A, -1, "R"},
    {44, Q, 115, "Q 40:i"},
    {28, A, -1, "R"},
    {248, Q, 117, "Q 40:i 44:i 48:t200"},
    {28, A, -1, "R"},
    {44, Q, 119, "Q 40:i"},
    {28, A, -1, "R"},
    {56, Q, 121, "Q 40:i 44:i 48:i 52:i"},
    {40, A, -1, "R 28:i 32:i 36:b"},
    {48, Q, 123, "Q 40:i 44:i"},
    {276, A, -1, "R 32:t32 64:t200 264:i 268:i 272:b"},
    {48, Q, 125, "Q 40:i 44:i"},
    {368, A, -1, "R 28:i 32:i 36:t32 68:i 72:t32 104:t256 364:b"},
    {48, Q, 127, "Q 40:i 44:i"},
    {240, A, -1, "R 28:i 32:t200 232:i 236:b"},
    {44, Q, 129, "Q 40:i"},
    {28, A, -1, "R"},
    {60, Q, 131, "Q 40:i 44:i 48:i 52:i 56:i"},
    {448, A, -1, "R 28:i 32:i 36:i 40:i 44:t200 244:t200 444:b"},
    {300, Q, 133, "Q 40:i 44:t256"},
    {28, A, -1, "R"},
    {38, Q, 135, "Q"},
    {77, A, -1, "0:t21 21:t56"},
    {48, Q, 137, "Q 40:i 44:i"},
    {40, A, -1, "R 28:i 32:i 36:i"},
    {56, Q, 139, "Q 40:i 44:i 48:i 52:i"},
    {28, A, -1, "R"},
    {38, Q, 141, "Q"},
    {100, A, -1, "0:t21 24:i 28:t64 92:i 96:b"},
    {44, Q, 143, "Q 40:i"},
    {28, A, -1, "R"},
    {44, Q, 145, "Q 40:i"},
    {68, A, -1, "R 28:t32 60:i 64:b"},
    {56, Q, 147, "Q 40:i 44:i 48:i 52:i"},
    {32, A, -1, "R 28:i"},
    {60, Q, 149, "Q 40:i 44:i 48:i 52:i 56:i"},
    {72, A, -1, "R 28:t32 60:i 64:i 68:b"},
    {44, Q, 151, "Q 40:i"},
    {28, A, -1, "R"},
    {108, Q, 153, "Q 40:i 44:t64"},
    {92, A, -1, "0:t21 21:t64 88:i"},
    {8, P, -1, "0:i 4:i"},
    {44, Q, 156, "Q 40:i"},
    {32, A, -1, "R 28:i"},
    {44, Q, 158, "Q 40:i"},
    {32, A, -1, "R 28:i"},
};

// An address takes 24 bytes: an int, 16 characters and another int. It has no FieldKind of its
// own, so it is flattened into basic fields. In type 35, "80:a 104:a" gives fields at 80, 84, 100,
// 104, 108 and 124, and the last one ends at 128, the record's size.
void AddAddress(std::vector<Field>& fields, uint16_t at) {
  fields.push_back({at, FieldKind::Int, 1});
  fields.push_back({static_cast<uint16_t>(at + 4), FieldKind::Text, 16});
  fields.push_back({static_cast<uint16_t>(at + 20), FieldKind::Int, 1});
}

// Keeps the fields in the order of the tokens. The form of a token is not checked, so a layout
// needs exactly one space between tokens, and each token other than Q and R needs a colon followed
// by a kind letter. For type 1, "0:t17 20:i 24:t256" gives 17 characters at 0, one int at 20 and
// 256 characters at 24, which end at 280, the record's size.
std::vector<Field> Parse(std::string_view layout) {
  std::vector<Field> fields;
  while (!layout.empty()) {
    const size_t end = std::min(layout.find(' '), layout.size());
    const std::string_view token = layout.substr(0, end);
    // The last token has no space after it, so end + 1 would lie past the view, which
    // remove_prefix does not allow. The clamp empties the view instead, and the loop ends.
    layout.remove_prefix(std::min(end + 1, layout.size()));
    // The two texts fill bytes 0 to 37 without a gap, so a following int sits at 40 while a text
    // or 16-bit number can start at 38.
    if (token == "Q") {
      fields.push_back({0, FieldKind::Text, 21});
      fields.push_back({21, FieldKind::Text, 17});
      continue;
    }
    // Bytes 21 to 23 are padding that puts the status on a multiple of four; the body starts at
    // 28.
    if (token == "R") {
      fields.push_back({0, FieldKind::Text, 21});
      fields.push_back({24, FieldKind::Int, 1});
      continue;
    }
    const size_t colon = token.find(':');
    // atoi needs a terminated string and a slice of the layout has no terminator, hence the
    // temporary copy.
    const auto at = static_cast<uint16_t>(std::atoi(std::string(token.substr(0, colon)).c_str()));
    const char kind = token[colon + 1];
    const std::string_view rest = token.substr(colon + 2);
    // A bare letter counts as one, so "28:i" is a single int and "28:i6" is six, filling bytes 28
    // to 51.
    const auto count = static_cast<uint16_t>(rest.empty() ? 1 : std::atoi(std::string(rest).c_str()));
    switch (kind) {
      case 't':
        fields.push_back({at, FieldKind::Text, count});
        break;
      case 'i':
        fields.push_back({at, FieldKind::Int, count});
        break;
      case 'h':
        // Digits after h or b are ignored: these kinds describe one element per token.
        fields.push_back({at, FieldKind::Short, 1});
        break;
      case 'b':
        fields.push_back({at, FieldKind::Byte, 1});
        break;
      case 'a':
        AddAddress(fields, at);
        break;
      case 'C':
        // A connection record takes 156 bytes: its last text ends at 154 and two bytes of padding
        // follow. In type 8 it starts at 40, and 40 + 156 gives the record's size of 196.
        fields.push_back({at, FieldKind::Int, 1});
        AddAddress(fields, static_cast<uint16_t>(at + 4));
        AddAddress(fields, static_cast<uint16_t>(at + 28));
        fields.push_back({static_cast<uint16_t>(at + 52), FieldKind::Int, 1});
        fields.push_back({static_cast<uint16_t>(at + 56), FieldKind::Bytes, 64});
        fields.push_back({static_cast<uint16_t>(at + 120), FieldKind::Text, 17});
        fields.push_back({static_cast<uint16_t>(at + 137), FieldKind::Text, 17});
        break;
      // An unknown letter adds no field and parsing goes on, so a new kind needs a case here as
      // well as its use in the table.
      default:
        break;
    }
  }
  return fields;
}

const std::array<std::vector<Field>, kTypes>& AllFields() {
  // Initialisation of a local static runs once, even if several threads make the first call. The
  // lists are not changed afterwards, so spans into them stay valid until the program's statics
  // are destroyed.
  static const std::array<std::vector<Field>, kTypes> all = [] {
    std::array<std::vector<Field>, kTypes> parsed;
    for (int type = 0; type < kTypes; ++type) parsed[type] = Parse(kCatalogue[type].layout);
    return parsed;
  }();
  return all;
}

}  // namespace

// The index is not checked and must be from 0 to 158. A response number can be -1, so test it
// before passing it here or to Fields.
const TypeEntry& Entry(int type) { return kCatalogue[type]; }
// The span only views the shared list; the caller owns nothing and has nothing to free.
std::span<const Field> Fields(int type) { return AllFields()[type]; }

}  // namespace lobby

#pragma once

// Text fields of a fixed size in the records that the lobby, the hosting service and the network modules exchange.
// A field that arrives may lack its terminator; a field that leaves is cut to its size less one and terminated.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "vorn/core/ZuStr.h"

/// The text of a received field of `size` bytes: up to its terminator, or all of it.
inline ZuStr FieldText(const char* field, size_t size) { return ZuStr(std::string_view(field, strnlen(field, size))); }
inline ZuStr FieldText(const uint8_t* field, size_t size) {
  return FieldText(reinterpret_cast<const char*>(field), size);
}
template <size_t Size>
ZuStr FieldText(const char (&field)[Size]) {
  return FieldText(field, Size);
}

/// Writes `text` into a field to send, cut to fit with its terminator.
template <size_t Size>
void CopyToField(char (&field)[Size], std::string_view text) {
  const size_t length = std::min(text.size(), Size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = 0;
}

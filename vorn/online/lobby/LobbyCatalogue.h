#pragma once

// The catalogue of the 159 lobby message types: each record's size, its fields and the type that answers it.

#include <cstdint>
#include <span>

namespace lobby {

enum class FieldKind : uint8_t { Text, Int, Short, Byte, Bytes };

struct Field {
  uint16_t offset = 0;
  FieldKind kind = FieldKind::Int;
  uint16_t count = 1;  ///< characters, ints or bytes
};

enum class Role : uint8_t { Request, Response, Pushed };

struct TypeEntry {
  uint16_t size = 0;
  Role role = Role::Request;
  int16_t response = -1;
  const char* layout = "";  ///< the fields, as the catalogue lists them
};

inline constexpr int kTypes = 159;

const TypeEntry& Entry(int type);
/// The fields of a type's layout, with addresses and connection records spelled out.
std::span<const Field> Fields(int type);

}  // namespace lobby

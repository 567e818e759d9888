#pragma once

#include <cstddef>

namespace Rnd {

/// The name that a dump gives to a value of an enumeration; none for one outside the table, which a file may hold.
template <class Enum, size_t Count>
const char* NameIn(const char* const (&names)[Count], Enum value) {
  const auto index = static_cast<size_t>(value);
  return index < Count ? names[index] : "";
}

}  // namespace Rnd

#pragma once

// The text of the render objects' `Print`: `out << "range:" << mRange << "\n"`.

#include <concepts>
#include <iterator>
#include <string>

#include "vorn/core/Debug.h"
#include "vorn/render/core/math/Geometry.h"
#include "vorn/render/core/math/Quat.h"

namespace Rnd {

class Object;

/// Prints a `Vector4` as a colour.
struct AsColor {
  const Vector4& value;
};

}  // namespace Rnd

Debug& operator<<(Debug& out, const char* text);
Debug& operator<<(Debug& out, const ZuStr& text);
/// With two decimals.
Debug& operator<<(Debug& out, float value);
/// The name in quotes, or "no object".
Debug& operator<<(Debug& out, const Rnd::Object* object);
Debug& operator<<(Debug& out, const Vector2& v);
Debug& operator<<(Debug& out, const Vector3& v);
Debug& operator<<(Debug& out, const Vector4& v);
Debug& operator<<(Debug& out, Rnd::AsColor color);
Debug& operator<<(Debug& out, const Quat& q);
Debug& operator<<(Debug& out, const Transform& xfm);
Debug& operator<<(Debug& out, const Plane& plane);
Debug& operator<<(Debug& out, const Sphere& sphere);
Debug& operator<<(Debug& out, const Frustum& frustum);

template <std::integral Number>
Debug& operator<<(Debug& out, Number value) {
  if constexpr (std::same_as<Number, bool>) {
    return out << (value ? "true" : "false");
  } else {
    return out << std::to_string(value).c_str();
  }
}

namespace Rnd {

/// The size, then a line for each entry: its index and what `printEntry` makes of it.
template <class List, class PrintEntry>
Debug& PrintList(Debug& out, const List& list, PrintEntry printEntry) {
  out << "(size:" << std::size(list) << ")";
  int index = 0;
  for (const auto& entry : list) {
    out << "\n" << index++ << "\t";
    printEntry(entry);
  }
  return out;
}

template <class List>
Debug& PrintList(Debug& out, const List& list) {
  return PrintList(out, list, [&](const auto& entry) { out << entry; });
}

}  // namespace Rnd

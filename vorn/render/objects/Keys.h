#pragma once

// Animation keys: values at frames, in lists that stand in ascending order of frame.

#include <algorithm>
#include <optional>
#include <vector>

#include "vorn/render/core/files/Dump.h"
#include "vorn/render/core/files/Stream.h"

namespace Rnd {

template <class Value>
struct Key {
  Value value;
  float frame = 0;
};

template <class Value>
using Keys = std::vector<Key<Value>>;

using ColorKey = Key<Vector4>;
using VectorKey = Key<Vector3>;
using FloatKey = Key<float>;

template <class AnyKey>
struct Bracket {
  const AnyKey& prev;
  const AnyKey& next;
  float t;  ///< How far the frame lies from `prev` towards `next`.
};

/// The keys around a frame; outside the list both are its first or its last. An empty list gives nothing.
template <class AnyKey>
std::optional<Bracket<AnyKey>> BracketKeys(const std::vector<AnyKey>& keys, float frame) {
  if (keys.empty()) return std::nullopt;
  if (!(frame > keys.front().frame)) return Bracket<AnyKey>{keys.front(), keys.front(), 0};
  if (frame >= keys.back().frame) return Bracket<AnyKey>{keys.back(), keys.back(), 1};
  const auto next = std::ranges::find_if(keys, [&](const AnyKey& key) { return frame <= key.frame; });
  const AnyKey& prev = *(next - 1);
  return Bracket<AnyKey>{prev, *next, (frame - prev.frame) / (next->frame - prev.frame)};
}

/// Interpolated linearly. An empty list gives nothing.
template <class Value>
std::optional<Value> ValueAt(const Keys<Value>& keys, float frame) {
  const auto at = BracketKeys(keys, frame);
  if (!at) return std::nullopt;
  if constexpr (std::is_same_v<Value, float>) {
    return at->prev.value + (at->next.value - at->prev.value) * at->t;
  } else {
    return Blend(at->prev.value, at->next.value, at->t);
  }
}

/// The latest key of any of the lists, an empty one counting as 0.
template <class... Lists>
float LastFrame(const Lists&... lists) {
  return std::max({(lists.empty() ? 0.0f : lists.back().frame)...});
}

/// The record of a value; that of an array of values has their count in front.
template <class Value>
void WriteKeyValue(Stream& out, const Value& value) {
  out << value;
}
template <class Value>
void WriteKeyValue(Stream& out, const std::vector<Value>& values) {
  WriteList(out, values);
}
template <class Value>
void ReadKeyValue(Stream& in, Value& value) {
  in >> value;
}
template <class Value>
void ReadKeyValue(Stream& in, std::vector<Value>& values) {
  ReadList(in, values, sizeof(Value));
}
template <class Value>
void PrintKeyValue(Debug& out, const Value& value) {
  out << value;
}
inline void PrintKeyValue(Debug& out, const Vector4& color) { out << AsColor{color}; }
template <class Value>
void PrintKeyValue(Debug& out, const std::vector<Value>& values) {
  PrintList(out, values, [&](const Value& value) { PrintKeyValue(out, value); });
}

/// The record of a list: the count, then each key's value and frame.
template <class Value>
Stream& operator<<(Stream& out, const Keys<Value>& keys) {
  WriteCount(out, keys.size());
  for (const Key<Value>& key : keys) {
    WriteKeyValue(out, key.value);
    out << key.frame;
  }
  return out;
}

template <class Value>
Stream& operator>>(Stream& in, Keys<Value>& keys) {
  keys.resize(ReadCount(in, 2 * sizeof(float)));
  for (Key<Value>& key : keys) {
    ReadKeyValue(in, key.value);
    in >> key.frame;
  }
  return in;
}

template <class Value>
Debug& operator<<(Debug& out, const Keys<Value>& keys) {
  return PrintList(out, keys, [&](const Key<Value>& key) {
    out << "(frame:" << key.frame << " value:";
    PrintKeyValue(out, key.value);
    out << ")";
  });
}

}  // namespace Rnd

#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "host/base/Bytes.h"

namespace host {

enum class SeekOrigin { Start, Current, End };

/// Where a seek in a file of `size` bytes ends: never beyond the end, and nowhere when it would be before the start.
inline std::optional<size_t> SeekTarget(size_t position, size_t size, int offset, SeekOrigin origin) {
  const size_t base = origin == SeekOrigin::Start ? 0 : origin == SeekOrigin::Current ? position : size;
  const int64_t target = static_cast<int64_t>(base) + offset;
  if (target < 0) return std::nullopt;
  return std::min<size_t>(target, size);
}

/// The contents of an open file, which stay in memory until it is closed.
struct FileImage {
  Bytes contents;
  size_t position = 0;

  int Read(ByteSpan buffer) {
    const size_t count = std::min(buffer.size(), contents.size() - position);
    std::copy_n(contents.begin() + position, count, buffer.begin());
    position += count;
    return static_cast<int>(count);
  }

  size_t SizeAfterWrite(size_t count) const { return std::max(contents.size(), position + count); }

  int Write(ByteView bytes) {
    contents.resize(SizeAfterWrite(bytes.size()));
    std::ranges::copy(bytes, contents.begin() + position);
    position += bytes.size();
    return static_cast<int>(bytes.size());
  }
};

}  // namespace host

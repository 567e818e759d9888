#pragma once

/// What a record saves, and the record read back from it, for tests of vorn's stored and sent layouts.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "vorn/core/stream/MemStream.h"

namespace test {

/// A hand-written record's fields as they are stored: a 32-bit integer, least significant byte first.
inline std::string Int(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}
/// A float, by its bits.
inline std::string Float(float value) { return Int(std::bit_cast<int32_t>(value)); }
/// A string: its length, then its bytes.
inline std::string Str(const std::string& text) { return Int(static_cast<int32_t>(text.size())) + text; }

/// The bytes `record.Save` writes.
std::string BytesOf(const auto& record) {
  IOBMemStream stream;
  record.Save(stream);
  return std::string(reinterpret_cast<const char*>(stream.View().data()), stream.View().size());
}

/// Loads `bytes` into `record`; true when the stream did not fail.
bool LoadInto(auto& record, const std::string& bytes) {
  IOBMemStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.Seek(0);
  record.Load(stream);
  return !stream.Fail();
}

/// A new `T` loaded from `bytes`; `failed`, where given, learns whether the stream failed.
template <class T>
T Reload(const std::string& bytes, bool* failed = nullptr) {
  T record;
  const bool loaded = LoadInto(record, bytes);
  if (failed) *failed = !loaded;
  return record;
}

/// `record` saved and loaded again, which must read exactly what was written.
template <class T>
T RoundTrip(const T& record) {
  IOBMemStream stream;
  record.Save(stream);
  stream.Seek(0);
  T read;
  read.Load(stream);
  EXPECT_FALSE(stream.Fail());
  EXPECT_EQ(stream.Remaining(), 0);
  return read;
}

}  // namespace test

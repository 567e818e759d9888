/*
 * Tests numbers stored in groups of seven bits, high group first, where a set top bit says that
 * another byte follows. Reading goes through a callback that can run out of bytes, and the tests
 * count how many it gave.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "vorn/core/stream/VarLen.h"

namespace {

using Bytes = std::vector<uint8_t>;

/// Reads from `bytes`, and tells how many it took.
uint32_t Read(const Bytes& bytes, size_t& taken) {
  taken = 0;
  return ReadVarLen([&]() -> std::optional<uint8_t> {
    if (taken == bytes.size()) return std::nullopt;
    return bytes[taken++];
  });
}

TEST(VarLen, WritesTheFewestBytesAndReadsThemBack) {
  // The values sit where the length changes: 0x7F fits one byte, while 0x80 is 1 << 7 and becomes
  // 0x81 0x00.
  const struct {
    uint32_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x2000, {0xC0, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    Bytes written;
    WriteVarLen(c.value, [&](uint8_t byte) { written.push_back(byte); });
    EXPECT_EQ(written, c.bytes) << c.value;

    Bytes followed = c.bytes;
    followed.push_back(0x55);
    size_t taken = 0;
    EXPECT_EQ(Read(followed, taken), c.value);
    EXPECT_EQ(taken, c.bytes.size()) << "the byte after the number stays unread";
  }
}

TEST(VarLen, EndsWithTheData) {
  size_t taken = 0;
  // (1 << 7) + 2 = 130, which is 0x82.
  EXPECT_EQ(Read({0x81, 0x82}, taken), 0x82u) << "the groups read so far, not shifted for a missing one";
  EXPECT_EQ(taken, 2u);
  EXPECT_EQ(Read({}, taken), 0u);
}

}  // namespace

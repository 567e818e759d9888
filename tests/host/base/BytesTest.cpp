/*
 * Checks byte order, padding and bounds in ByteWriter and ByteReader, and clamping in the float
 * helpers.
 */
#include <gtest/gtest.h>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/base/Float.h"
#include "tests/support/Damage.h"

namespace host {
namespace {

TEST(Bytes, WritesAndReadsBothOrders) {
  // FixedText keeps two letters and a terminator in its 3 bytes; 2 + 4 + 3 = 9 bytes are then
  // padded to 12.
  EXPECT_EQ(ByteWriter().U16(0x1234).F32(1).FixedText("abcd", 3).Align(4).Release(),
            (Bytes{0x34, 0x12, 0, 0, 0x80, 0x3F, 'a', 'b', 0, 0, 0, 0}));
  const Bytes bytes = ByteWriter(std::endian::big).I32(-2).TerminatedText("hi").Release();
  EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 'h', 'i', 0}));
  ByteReader reader(bytes, std::endian::big);
  EXPECT_EQ(reader.I32(), -2);
  EXPECT_EQ(reader.TerminatedText(), "hi");
  EXPECT_TRUE(reader.Ok() && reader.AtEnd());
}

TEST(Bytes, NeverLeavesItsBuffer) {
  Bytes three{'a', 'b', 'c'};
  ByteReader reader(three);
  EXPECT_EQ(reader.TerminatedText(), "");
  EXPECT_EQ(reader.Seek(0).U8(), 0) << "a failure lasts";
  // The second U16 needs a fourth byte and fails; the U8 after it would fit but is refused too, so
  // 'c' survives.
  EXPECT_FALSE(ByteWriter(three).U16(0).U16(0).U8(0).Ok());
  EXPECT_EQ(three, (Bytes{0, 0, 'c'}));

  int accepted = 0;
  int refused = 0;
  test::FeedDamagedCopies(ByteWriter().U32(4).Text("data").Release(), [&](ByteView copy) {
    ByteReader counted(copy);
    // The leading count, 4 when undamaged, must not exceed the bytes that follow it.
    counted.Skip(counted.U32());
    ++(counted.Ok() ? accepted : refused);
  });
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 8);
}

TEST(Float, Saturates) {
  EXPECT_EQ(ToInt(-1.9f), -1);
  EXPECT_EQ(ToInt(2147483648.0f), INT32_MAX);
  EXPECT_EQ(ToInt(-INFINITY), INT32_MIN);
  EXPECT_EQ(ToInt(NAN), 0);
  EXPECT_EQ(ToInt<uint8_t>(-3.0), 0);
  EXPECT_EQ(Divide(-1, 0), -kMaxFloat);
  // The quotient, 1e60, is beyond float range, so it clamps instead of becoming infinity.
  EXPECT_EQ(Divide(1e30f, 1e-30f), kMaxFloat);
}

}  // namespace
}  // namespace host

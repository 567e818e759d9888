/*
 * Checks two outputs byte by byte: the icon record, whose fields are read back at fixed offsets,
 * and the text that lists the registration data as keys and values.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "host/base/Bytes.h"
#include "konfigo/setup/registration/RpCardFiles.h"

namespace konfigo {
namespace {

TEST(RpIconSys, LaysOutTheIconRecord) {
  const host::Bytes record = RpMakeIconSys();
  ASSERT_EQ(record.size(), 964u);
  EXPECT_EQ(host::AsText(host::ByteView(record).first(4)), "DZ2D");
  EXPECT_EQ(host::LoadScalar<uint16_t>(record.data() + 6), 24);
  EXPECT_EQ(host::LoadScalar<uint32_t>(record.data() + 12), 128u);
  EXPECT_EQ(host::LoadScalar<uint32_t>(record.data() + 16 + 2 * 16), 128u);  // third colour's red
  // Colours are 16 bytes apart from offset 16 on, so the second starts at 32 and the third at 48.
  EXPECT_EQ(host::LoadScalar<uint32_t>(record.data() + 16 + 1 * 16), 0u);
  EXPECT_EQ(host::LoadScalar<float>(record.data() + 80), 0.5f);
  EXPECT_EQ(host::LoadScalar<float>(record.data() + 80 + 16 + 4), 0.5f);
  EXPECT_EQ(host::LoadScalar<float>(record.data() + 128), 1.0f);
  EXPECT_EQ(host::LoadScalar<float>(record.data() + 176 + 12), 1.0f);
  // "R" in full width, high byte first.
  EXPECT_EQ(record[192], 0x82);
  EXPECT_EQ(record[193], 0x71);
  EXPECT_EQ(record[192 + 32], 0);
  for (size_t offset : {260u, 324u, 388u}) {
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + offset), "QIV.ICO") << offset;
  }
  EXPECT_TRUE(std::all_of(record.begin() + 452, record.end(), [](uint8_t b) { return b == 0; }));
}

TEST(RpData, WritesKeysAndTextsOnLinesOfTheirOwnWithinItsBuffer) {
  // An empty value is written as one blank, so its line is never empty.
  EXPECT_EQ(RpDataText({{"firstname", "Ada"}, {"dob", ""}}), "firstname\nAda\ndob\n \n");
  std::vector<std::pair<std::string, std::string>> many(40, {"address", std::string(40, 'a')});
  const std::string text = RpDataText(many);
  EXPECT_LE(text.size(), kRpDataCapacity);
  // A pair takes 8 + 41 = 49 bytes here, so a multiple of 49 shows that no pair was cut.
  EXPECT_EQ(text.size() % 49, 0u);
}

}  // namespace
}  // namespace konfigo

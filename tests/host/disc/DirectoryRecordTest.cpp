#include <gtest/gtest.h>

#include "host/disc/IsoImage.h"

namespace host::disc {
namespace {

/// A directory record written out by hand: length 42, extent at sector 0x1234 of 0x800 bytes, a folder named
/// "SUB.DAT;1", followed by the first bytes of the next record.
Bytes Record() {
  Bytes bytes(48);
  bytes[0] = 42;
  bytes[2] = 0x34, bytes[3] = 0x12;  // the extent's sector, little end first
  bytes[11] = 0x08;                  // its size: 0x800
  bytes[25] = 0x02;                  // a folder
  bytes[32] = 9;
  const std::string_view name = "SUB.DAT;1";
  std::copy(name.begin(), name.end(), bytes.begin() + 33);
  return bytes;
}

TEST(DirectoryRecord, IsReadFromItsFieldsAndRefusedWhereItDoesNotFit) {
  const Bytes good = Record();
  const auto record = ReadDirectoryRecord(good);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->extent.sector, 0x1234u);
  EXPECT_EQ(record->extent.size, 0x800u);
  EXPECT_TRUE(record->directory);
  EXPECT_EQ(record->name, "SUB.DAT;1");
  EXPECT_FALSE(record->IsLink());

  const struct {
    const char* what;
    size_t at;
    uint8_t value;
    size_t keep;
  } damaged[] = {
      {"shorter than the fixed part", 0, 32, 48},
      {"longer than the bytes", 0, 49, 48},
      {"a name past the record's end", 32, 10, 48},
      {"cut short inside the name", 0, 42, 36},
  };
  for (const auto& d : damaged) {
    Bytes bytes = Record();
    bytes[d.at] = d.value;
    bytes.resize(d.keep);
    EXPECT_FALSE(ReadDirectoryRecord(bytes)) << d.what;
  }
}

}  // namespace
}  // namespace host::disc

/*
 * Checks the byte form of a remix record by loading it from hand-made bytes and writing it back.
 * It also covers how the creator list is resized by a load, that copies are independent, and that
 * a failed load leaves the record as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/vorn/SavedBytes.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/remix/RemixInfo.h"

namespace {

using test::BytesOf;
using test::LoadInto;

// The literal is split before the 3 because a digit right after \0 would join the octal escape,
// and its length is given because it holds zero bytes.
TEST(RemixInfo, TheAlbumFormMatchesItsBytes) {
  // Four strings, game-ok, a factory byte of 2, no creators, album 7.
  const std::string fixture(
      "\x01\0\0\0L\x02\0\0\0mx\x01\0\0\0"
      "3\0\0\0\0\x01\x02\0\0\0\0\x07\0\0\0",
      30);
  RemixInfo info;
  ASSERT_TRUE(LoadInto(info, fixture));
  EXPECT_EQ(info.levelName, "L");
  EXPECT_EQ(info.remixName, "mx");
  EXPECT_EQ(info.fileName, "3");
  EXPECT_EQ(info.date, "");
  EXPECT_EQ(info.gameOk, 1);
  EXPECT_TRUE(info.factory);
  EXPECT_EQ(info.albumNumber, 7);
  std::string written = fixture;
  // The strings take 5 + 6 + 5 + 4 = 20 bytes, so game-ok is byte 20 and the factory flag byte 21.
  written[21] = 1;  // the factory flag writes back as 1
  EXPECT_EQ(BytesOf(info), written);
}

TEST(RemixInfo, CreatorsFollowTheCountAndCopiesShareNothing) {
  RemixInfo info;
  info.creators.resize(3);
  info.creators[0].SetUsername("first");
  RemixInfo two;
  two.creators.resize(2);
  two.creators[1].SetUsername("second");
  // The record starts with three creators and must shrink to the two that were sent.
  ASSERT_TRUE(LoadInto(info, BytesOf(two)));
  ASSERT_EQ(info.creators.size(), 2u);
  EXPECT_EQ(info.creators[1].GetUsername(), "second");

  RemixInfo copy = info;
  copy.creators[0].SetUsername("changed");
  copy.remixName = "other";
  EXPECT_EQ(info.creators[0].GetUsername(), "initial name");
  EXPECT_EQ(info.remixName, "");
}

TEST(RemixInfo, LengthsBeyondTheBytesFailAndKeepTheRecord) {
  RemixInfo info;
  info.remixName = "kept";
  RemixInfo sent;
  sent.creators.resize(1);
  // Four empty strings take 16 bytes and the two flags 2, which puts the creator count at byte 18.
  const std::string good = BytesOf(sent);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a level name longer than the packet", std::string("\xFF\xFF\0\0", 4) + good.substr(4)},
      {"a negative length", std::string("\xFF\xFF\xFF\xFF", 4) + good.substr(4)},
      {"a creator count beyond the bytes", good.substr(0, 18) + std::string("\x40\0\0\0", 4) + good.substr(22)},
      {"a record cut short", good.substr(0, good.size() - 2)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadInto(info, c.bytes)) << c.what;
    EXPECT_EQ(info.remixName, "kept") << c.what;
  }
}

}  // namespace

/*
 * Checks the menus' lookup tables and small parsers by value, without a renderer or a running
 * frame loop. Controller map records are built byte by byte and loaded from a memory stream, once
 * with counts that do not fit and once with a short but consistent one. The text tests share one
 * global table, so each of them fills it with MetInitTextTable before it looks anything up. The
 * remaining tests compare the card slot pairs and the screen table with fixed expectations.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/ControllerMap.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"

namespace {

/// A controller map record: version, count and entries, each four bytes little-endian.
std::vector<uint8_t> MapRecord(int version, int count, const std::vector<int32_t>& entries) {
  std::vector<uint8_t> bytes;
  auto put = [&](int32_t value) {
    // Lowest byte first: 4 becomes 04 00 00 00, and -1 becomes four FF bytes.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  };
  put(version);
  put(count);
  for (int32_t entry : entries) put(entry);
  return bytes;
}

// Builds a new map at each call, so the expected value shares nothing with the map that a load
// worked on.
ControllerMap Changed() {
  ControllerMap map;
  map.Assign(0, 3);
  return map;
}

TEST(ControllerMap, ARecordThatCannotBeRightLeavesTheMapAsItWas) {
  const std::vector<int32_t> seventeen(17, 5);
  // Each count disagrees with what follows it: the second record promises a million entries and
  // holds 17, the third promises 17 and holds 3.
  const struct {
    const char* what;
    std::vector<uint8_t> record;
  } cases[] = {
      {"a negative count", MapRecord(4, -1, {})},
      {"a count beyond the record", MapRecord(4, 1000000, seventeen)},
      {"entries cut short", MapRecord(4, 17, {1, 2, 3})},
  };
  for (const auto& c : cases) {
    ControllerMap map = Changed();
    IOBMemStream in(c.record.data(), static_cast<int>(c.record.size()));
    in.Seek(0);
    map.Load(in);
    EXPECT_EQ(map, Changed()) << c.what;
    EXPECT_EQ(map.Size(), ControllerMap::kActions) << c.what;
  }
}

TEST(ControllerMap, AShortMapIsCompletedWithTheDefaults) {
  // Unlike the cut record above, the count of 3 matches the entries, so the load takes them and
  // fills index 3 onwards from the defaults.
  const std::vector<uint8_t> record = MapRecord(4, 3, {1, 2, 3});
  ControllerMap map = Changed();
  IOBMemStream in(record.data(), static_cast<int>(record.size()));
  in.Seek(0);
  map.Load(in);
  ASSERT_EQ(map.Size(), ControllerMap::kActions);
  EXPECT_EQ(map[0], 1);
  EXPECT_EQ(map[2], 3);
  EXPECT_EQ(map[3], ControllerMap()[3]);
  EXPECT_EQ(map[14], 103);
  EXPECT_EQ(map.RowChoice(8), 9);
}

TEST(MetTextTable, GivesTheTextOfAnIdAndNothingForAnUnknownOne) {
  MetInitTextTable();
  EXPECT_EQ(MetGetText(MetText::kExpert), "EXPERT");
  EXPECT_EQ(MetGetText(MetText::kTextLimitReached), "text limit reached");
  EXPECT_EQ(MetGetText(MetText::kNo), "NO");
  EXPECT_EQ(MetGetText(99), "");
  EXPECT_EQ(MetGetText(1624), "");
  // An empty text alone does not tell an unknown id from a blank one; only the lookup in the table
  // does.
  EXPECT_TRUE(MetTextTable().contains(MetText::kKeyboardBlank));
  EXPECT_EQ(MetGetText(MetText::kKeyboardBlank), "");
  // The registered sign is the one byte of the code page.
  const ZuStr text = MetGetText(MetText::kNetDataFormat);
  EXPECT_NE(std::strchr(text.c_str(), '\xAE'), nullptr);

  // Taken before the add, to show that adding an id already present replaces its text and makes no
  // second entry.
  const size_t count = MetTextTable().size();
  MetAddText(MetText::kEasy, "SIMPLE");
  EXPECT_EQ(MetGetText(MetText::kEasy), "SIMPLE");
  EXPECT_EQ(MetTextTable().size(), count);
  // Filling the table again also undoes the replacement.
  MetInitTextTable();
  EXPECT_EQ(MetGetText(MetText::kEasy), "EASY");
}

TEST(MetTexts, NameSkillsAndConnectionErrors) {
  MetInitTextTable();
  EXPECT_EQ(MetSkillText(0), "EASY");
  EXPECT_EQ(MetSkillText(2), "EXPERT");
  EXPECT_EQ(MetSkillText(3), "");
  EXPECT_EQ(MetNetConnectErrorText(-10), MetGetText(MetText::kNetTimedOut));
  EXPECT_EQ(MetNetConnectErrorText(-13), MetGetText(MetText::kNetNoDevice));
  EXPECT_EQ(MetNetConnectErrorText(-8), MetGetText(MetText::kNetUnknownError));
  MetRgba colour;
  EXPECT_EQ(MetGetPlayerColor(colour, 1), (MetRgba{0.65f, 0, 1, 1}));
  EXPECT_EQ(MetGetPlayerColor(colour, 4), (MetRgba{0, 1, 1, 1}));
  EXPECT_EQ(MetGetPlayerColor(colour, -1), (MetRgba{0, 1, 1, 1}));
}

TEST(MetCardSlot, EachSlotOfAPairGivesTheOther) {
  // The label decides along with the code: code 0 pairs with 256 as "1" but with 1 as "1-A". A
  // label outside the pairs gives -1 and no name.
  const struct {
    int code;
    const char* name;
    int otherCode;
    const char* otherName;
  } cases[] = {{0, "1", 256, "2"}, {256, "2", 0, "1"}, {0, "1-A", 1, "1-B"}, {1, "1-B", 0, "1-A"}, {5, "x", -1, ""}};
  for (const auto& c : cases) {
    const MemcardState other = MetCardSlot::Parse({.portCode = c.code, .slotLabel = c.name});
    EXPECT_EQ(other.portCode, c.otherCode) << c.name;
    EXPECT_EQ(other.slotLabel, c.otherName) << c.name;
    EXPECT_EQ(other.freeSpace, -1);
    EXPECT_EQ(other.cardType, -1);
    EXPECT_EQ(other.formatted, 0);
  }
}

TEST(MetScreenTable, ListsEveryScreenOnceWithItsGroup) {
  const auto table = MetScreenTable();
  ASSERT_EQ(table.size(), 97u);
  std::set<std::string> names, panels;
  int groups[3] = {};
  for (const MetScreenRow& row : table) {
    // The insert reports false for a name already in the set, which catches duplicates.
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    panels.insert(row.panel);
    ++groups[static_cast<int>(row.group)];
  }
  // The groups add up to the table's size, 4 + 7 + 86 = 97, so a new row changes both counts.
  // Panels may repeat: 97 rows use 84.
  EXPECT_EQ(groups[0], 4);
  EXPECT_EQ(groups[1], 7);
  EXPECT_EQ(groups[2], 86);
  EXPECT_EQ(panels.size(), 84u);
  EXPECT_STREQ(MetFindScreenRow("MetLocNumPlayersScreen")->panel, "num_players");
  EXPECT_EQ(MetFindScreenRow("MetJukeboxTopButtonsScreen"), nullptr);
}

}  // namespace

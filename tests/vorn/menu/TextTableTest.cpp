#include <gtest/gtest.h>

#include <regex>

#include "vorn/menu/framework/texts/MetTextTable.h"

namespace {

constexpr std::pair<int, int> kRanges[] = {{100, 183},   {200, 255},   {300, 380},   {400, 449},
                                           {500, 576},   {600, 627},   {700, 807},   {900, 1130},
                                           {1300, 1341}, {1400, 1457}, {1500, 1565}, {1600, 1622}};

TEST(MenuTexts, FillTwelveRangesWithoutAGap) {
  MetInitTextTable();
  const auto& table = MetTextTable();
  EXPECT_EQ(table.size(), 904u);
  for (const auto& [first, last] : kRanges) {
    for (int id = first; id <= last; ++id) EXPECT_TRUE(table.contains(id)) << id;
  }
  EXPECT_EQ(MetGetText(100), "TUTORIALS");
  EXPECT_EQ(MetGetText(1622), "<FC>b<F2> BACK");
  // Outside the ranges there is nothing, and a replaced text keeps the count.
  for (const int id : {99, 184, 1623}) EXPECT_EQ(MetGetText(id), "") << id;
  MetAddText(100, "TRAINING");
  EXPECT_EQ(MetGetText(100), "TRAINING");
  EXPECT_EQ(table.size(), 904u);
  MetInitTextTable();
  for (const int id : {181, 555, 1080, 1081}) EXPECT_EQ(MetGetText(id), "") << id;
  for (const int id : {444, 445}) EXPECT_EQ(MetGetText(id), MetGetText(443));
  for (const int id : {236, 237, 238}) EXPECT_EQ(MetGetText(id), "CONTINUE");
  EXPECT_EQ(MetGetText(349), "Let's play \"Expert\"");
  EXPECT_EQ(MetGetText(352), "Ready?  I'm gonna launch.");
  // The lobby's first chat room is named after this text; the tips bodies keep their leading blanks.
  EXPECT_EQ(MetGetText(1067), "VORNNET CHATROOM #1");
  // A body drawn under a heading on its line starts with as many blanks as the online tips give that heading.
  const auto blanks = [](int id) { return std::string_view(MetGetText(id)).find_first_not_of(' '); };
  const struct {
    int body, onlineBody;
  } underHeadings[] = {{410, 1502}, {412, 1504}, {414, 1506}, {419, 1511}, {421, 1513}, {428, 1522},
                       {430, 1524}, {432, 1526}, {434, 1528}, {436, 1530}, {439, 1533}};
  for (const auto& c : underHeadings) EXPECT_EQ(blanks(c.body), blanks(c.onlineBody)) << c.body;
  EXPECT_EQ(blanks(426), blanks(1520) - 1) << "AUTOCATCHER: is one sign shorter than AUTO CATCHER:";
}

TEST(MenuTexts, AreFormatsWhosePlaceholdersTheCallersFill) {
  MetInitTextTable();
  // Text 214 is shown as it stands; every other '%' starts a conversion of an int or a string.
  const std::regex conversion("%(%|[0-9.]*[dsiu])");
  for (const auto& [id, text] : MetTextTable()) {
    if (id == 214) continue;
    const std::string stripped = std::regex_replace(text, conversion, "");
    EXPECT_EQ(stripped.find('%'), std::string::npos) << id << ": " << text;
  }
  EXPECT_EQ(MetGetText(214), "% of song");
}

TEST(MenuTexts, UseOnlyTheSignsOfTheFonts) {
  MetInitTextTable();
  for (const auto& [id, text] : MetTextTable()) {
    for (const unsigned char c : std::string_view(text)) {
      const bool sign = c == 0x99 || c == 0xAE;
      EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127) || sign) << id << " has byte " << int(c);
    }
  }
  EXPECT_NE(MetGetText(1036).Find("\xAE"), -1);
}

}  // namespace

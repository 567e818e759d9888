/*
 * Parses one canned HTTP answer with GANParser and checks the tree of countries, areas and numbers
 * that results. The fixture sets the text and then parses it afresh for each test, and the queries
 * look areas up by code, return 0 on success and hand their values back through reference or
 * buffer arguments. The decoding of character references is tested apart from it, directly on
 * strings.
 */
#include <gmock/gmock.h>

#include "konfigo/setup/access/GanParser.h"

namespace konfigo {
namespace {

constexpr std::string_view kAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n"
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
    "<access_num_list>\r\n"
    "<time_stamp>20021104</time_stamp>\r\n"
    "<country_code country_code=\"US\">\r\n"
    "<area_code area_code=\"212\">\r\n"
    "<related_area_codes>646/917</related_area_codes>\r\n"
    "<time_stamp>20021101</time_stamp>\r\n"
    "<access_num number=\"2125550100\" req_area_code=\"1\" city=\"New York\" state=\"NY\" L2TP=\"1\" "
    "modemType=\"V.90\" network=\"Net\" pppPort=\"1\" pppDns=\"10.0.0.1\" colour=\"red\"/>\r\n"
    "<access_num number=\"2125550199\" req_area_code=\"0\" city=\"San Jos&#201;\" L2TP=\"0\"/>\r\n"
    "</area_code>\r\n"
    "<area_code area_code=\"305\">\r\n"
    "<related_area_codes> 786//954 </related_area_codes>\r\n"
    "</area_code>\r\n"
    "</country_code>\r\n"
    "<country_code country_code=\"PR\">\r\n"
    "<access_num number=\"7875550100\" L2TP=\"1\"/>\r\n"
    "<area_code area_code=\"305\">\r\n"
    "<access_num number=\"3055550000\" L2TP=\"1\"/>\r\n"
    "</area_code>\r\n"
    "</country_code>\r\n"
    "</access_num_list>\r\n"
    "<time_stamp>LATE</time_stamp>";  // the last line has no line end, so it is not read

class GanParse : public testing::Test {
 protected:
  void SetUp() override {
    parser.SetText(kAnswer);
    parser.Parse();
  }
  GANParser parser;
};

TEST_F(GanParse, BuildsTheTreeOfCountriesAreasAndNumbers) {
  // The outermost time stamp becomes the root's name, while the stamp inside area 212 stays with
  // that area. Reading the unfinished last line would have put LATE here.
  EXPECT_EQ(parser.Root().name, "20021104");
  ASSERT_EQ(parser.Root().countries.size(), 2u);
  int count = -1;
  ASSERT_EQ(parser.GetNumberCount("212", count), 0);
  EXPECT_EQ(count, 2);
  const AccessNumber* number = nullptr;
  ASSERT_EQ(parser.GetNumber(0, "212", number), 0);
  EXPECT_EQ(number->number, "2125550100");
  EXPECT_EQ(number->city, "New York");
  EXPECT_EQ(number->country, "US");
  EXPECT_EQ(number->pppDns, "10.0.0.1");
  EXPECT_EQ(number->modemType, "V.90");
  EXPECT_EQ(number->inArea, 1);
  EXPECT_EQ(number->l2tp, 1);
  ASSERT_EQ(parser.GetNumber(1, "212", number), 0);
  EXPECT_EQ(number->city, "San Jos\xC9");
  EXPECT_EQ(number->l2tp, 0);
  EXPECT_EQ(number->inArea, 0);
  EXPECT_EQ(parser.GetNumber(2, "212", number), kGanNoNumber);
  EXPECT_EQ(parser.Root().countries[0]->areas[0]->timeStamp, "20021101");
}

TEST_F(GanParse, FindsCountriesWithoutAreasByTheirCodeAndTheFirstOfTwoAreas) {
  const AccessNumber* number = nullptr;
  // PR has a number directly under the country, outside any area, and such a number is reached by
  // giving the country code in place of an area code.
  ASSERT_EQ(parser.GetNumber(0, "PR", number), 0);
  EXPECT_EQ(number->number, "7875550100");
  // Starting from -1 shows that the 0 expected below was really written by the call.
  int count = -1;
  ASSERT_EQ(parser.GetNumberCount("305", count), 0);
  EXPECT_EQ(count, 0);  // the United States' 305, which has none, comes first
  EXPECT_EQ(parser.GetNumberCount("999", count), kGanNoArea);
  // Codes are compared whole, so 21 does not find 212.
  EXPECT_EQ(parser.GetNumberCount("21", count), kGanNoArea);
}

TEST_F(GanParse, SplitsRelatedAreaCodesAtEachSlash) {
  int count = 0;
  ASSERT_EQ(parser.GetRelatedCount("212", count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(parser.GetRelatedCount("305", count), 0);
  // Two slashes in a row part 786 and 954 into three pieces, the middle one empty, and the empty
  // piece keeps its index.
  ASSERT_EQ(count, 3);
  char code[8] = "unset";
  EXPECT_EQ(parser.GetRelated(1, "305", code, sizeof code), 0);
  EXPECT_STREQ(code, "");
  // Text runs up to the next tag, the blanks before it included.
  EXPECT_EQ(parser.GetRelated(2, "305", code, sizeof code), 0);
  EXPECT_STREQ(code, "954 ");
  char small[3] = "xx";
  EXPECT_EQ(parser.GetRelated(0, "212", small, sizeof small), 0);
  // Three bytes hold two characters and the terminator, so 646 is cut to 64 and the call still
  // returns 0.
  EXPECT_STREQ(small, "64");
  EXPECT_EQ(parser.GetRelated(9, "212", code, sizeof code), 0);
  // An index past the last piece also returns 0 but leaves the buffer alone, so the text of the
  // earlier call is still there.
  EXPECT_STREQ(code, "954 ");
}

TEST(GanEntities, DecodesDecimalAndHexadecimalReferences) {
  const std::pair<std::string, std::string> cases[] = {{"Caf&#233;", "Caf\xE9"},
                                                       {"&#x41;&#X42;c", "ABc"},
                                                       {"a&#65", "a&#65"},
                                                       {"&#;x", "&#;x"},
                                                       {"plain", "plain"},
                                                       // The first reference left open ends the decoding.
                                                       {"X&#65 Y&#66;", "X&#65 Y&#66;"},
                                                       {"&#67;&#6 &#68;", "C&#6 &#68;"}};
  for (const auto& [in, out] : cases) {
    std::string text = in;
    // In the last case 67 gives C, then a blank stands where the semicolon of the next reference
    // is due. Decoding stops there, and the complete reference to 68 behind it stays as text.
    GANParser::DecodeEntities(text);
    EXPECT_EQ(text, out) << in;
  }
}

}  // namespace
}  // namespace konfigo

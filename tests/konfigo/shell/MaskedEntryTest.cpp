/*
 * Checks the text field editing that both keyboards share: typing, deleting and cursor movement
 * under positional masks, class masks and no mask, and the conversion of titles to Shift-JIS. The
 * functions change the text and cursor they are given, so each check states both where both
 * matter.
 */
#include <gtest/gtest.h>

#include "konfigo/shell/input/MaskedEntry.h"
#include "konfigo/shell/input/Sjis.h"

namespace konfigo {
namespace {

/// Types each character at the cursor, as both keyboards do.
std::string TypeInto(std::string text, std::string_view mask, int maxLength, std::string_view typed, int cursor = 0) {
  // KbFieldInsert() moves `cursor` on past what it accepts, fixed characters included; `text` and
  // `cursor` are copies, so the caller's values stay.
  for (const char c : typed) KbFieldInsert(text, cursor, mask, maxLength, c);
  return text;
}

// A digit that cannot fit is either refused or corrected. After "1" a 3 is refused, while "0431"
// becomes 04/30; February 29 stands or falls with the year, so 2000 keeps it and 1999 turns it
// into 28.
TEST(MaskedEntry, DatesStayValidWhileTheyAreTyped) {
  const struct {
    std::string_view typed;
    std::string_view result;
  } cases[] = {
      {"02291999", "02/28/1999"},                          // no 29th of February in 1999
      {"02292000", "02/29/2000"}, {"13", "1 /  /    "},    // no 13th month
      {"0", "01/  /    "},        {"023", "02/  /    "},   // no 30th or 31st of February
      {"1231", "12/31/    "},     {"0431", "04/30/    "},  // no 31st in a month of 30 days
      {"121018", "12/10/1   "},                            // years are 19xx or 20xx
      {"121021", "12/10/2   "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeInto("  /  /    ", kDateMask, 10, c.typed), c.result) << c.typed;
  }
}

TEST(MaskedEntry, IpGroupsStayBelow256) {
  // A 2 typed over the first digit of 299 is accepted and the group is lowered to 255, whereas the
  // 6 below, which would make 200 into 260, is refused.
  EXPECT_EQ(TypeInto("000.299.000.000", kIpMask, 15, "2", 4), "000.255.000.000");
  EXPECT_EQ(TypeInto("000.200.000.000", kIpMask, 15, "6", 5), "000.200.000.000");
  EXPECT_EQ(TypeInto("000.000.000.000", kIpMask, 15, "192168001010"), "192.168.001.010");
}

TEST(MaskedEntry, ClassMasksRefuseCharactersOutsideTheirClass) {
  // A class mask is one letter that holds for the whole field, not for its first position; refused
  // characters are skipped and typing goes on.
  EXPECT_EQ(TypeInto("", "H", 10, "a b-1"), "ab-1");
  EXPECT_EQ(TypeInto("", "R", 10, "a,b\\c"), "abc");
  EXPECT_EQ(TypeInto("", "N", 10, "1a#2"), "1#2");
  EXPECT_EQ(TypeInto("", "", 3, "abcd"), "abc");
}

TEST(MaskedEntry, BackspaceAndDeleteKeepTheTemplate) {
  std::string phone = "(555)123-4567";
  int cursor = 4;
  // The cursor stands on the ")" at index 4, so the digit at 3 is blanked. Nothing moves left, as
  // that would push digits across the fixed characters; without a mask, as below, the text does
  // shrink.
  KbFieldBackspace(phone, cursor, kPhoneMask);
  EXPECT_EQ(phone, "(55 )123-4567");
  EXPECT_EQ(cursor, 3);
  KbFieldDelete(phone, cursor, kPhoneMask);
  EXPECT_EQ(phone, "(55 )123-4567");

  std::string text = "abc";
  cursor = 0;
  KbFieldBackspace(text, cursor, "");
  EXPECT_EQ(text, "abc");
  cursor = 3;
  KbFieldBackspace(text, cursor, "");
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(cursor, 2);
}

// The cursor of a positional field may stand past a short text; deleting there leaves the text as it is.
TEST(MaskedEntry, DeletingPastAShortTextLeavesItAlone) {
  std::string text = "A";
  int cursor = 0;
  // The cursor may pass the text's single character because the limit is the maximum length of 3.
  ASSERT_EQ(KbCursorRight(text, cursor, "AA", 3), 0);
  ASSERT_EQ(KbCursorRight(text, cursor, "AA", 3), 0);
  ASSERT_EQ(cursor, 2);
  KbFieldDelete(text, cursor, "AA");
  EXPECT_EQ(text, "A");
  cursor = 3;
  KbFieldBackspace(text, cursor, "AA");
  EXPECT_EQ(text, "A");
  EXPECT_EQ(cursor, 2);
}

TEST(MaskedEntry, CursorSkipsFixedPositionsAndStopsAtTheEnd) {
  const std::string date = "12/10/2001";
  int cursor = 1;
  // From index 1 the next position, 2, holds a slash, so the cursor lands on 3, and going left
  // skips it again. A return of 1 instead of 0 reports that the cursor was already at the end.
  EXPECT_EQ(KbCursorRight(date, cursor, kDateMask, 10), 0);
  EXPECT_EQ(cursor, 3);
  KbCursorLeft(date, cursor, kDateMask);
  EXPECT_EQ(cursor, 1);
  cursor = 10;
  EXPECT_EQ(KbCursorRight(date, cursor, kDateMask, 10), 1);
  EXPECT_EQ(cursor, 10);
}

TEST(Sjis, TitlesBecomeFullWidthCharacters) {
  // Two bytes for each character and two zero bytes to close, so "A1" gives six. A tab has no
  // full-width form here and becomes a zero pair.
  EXPECT_EQ(AsciiToSjis("A1"), (host::Bytes{0x82, 0x60, 0x82, 0x50, 0, 0}));
  EXPECT_EQ(AsciiToSjis("a~"), (host::Bytes{0x82, 0x81, 0x81, 0x50, 0, 0}));
  EXPECT_EQ(AsciiToSjis("\t"), (host::Bytes{0, 0, 0, 0}));
}

}  // namespace
}  // namespace konfigo

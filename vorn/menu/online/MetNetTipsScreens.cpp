/*
 * Describes the online tips pages as tables and builds each page from its row. A family, game or
 * remix, has a name pattern, chain texts and an array of page rows. The constructor looks up the
 * row for its page and passes it to MetTipsPageScreen with the names of the pages before and
 * after, so the pages of a family are linked by registry name alone.
 */
#include "vorn/menu/online/MetNetTipsScreens.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetScreenRegistry.h"

// These names must match what PageName makes from the registry patterns, because a page refers to
// its neighbours by that string. A new page needs a line here, a row in its table and a higher
// page count.
MET_REGISTER_SCREEN_AS("MetNetGameTips1Screen", MetNetGameTips1Screen);
MET_REGISTER_SCREEN_AS("MetNetGameTips2Screen", MetNetGameTips2Screen);
MET_REGISTER_SCREEN_AS("MetNetGameTips3Screen", MetNetGameTips3Screen);
MET_REGISTER_SCREEN_AS("MetNetGameTips4Screen", MetNetGameTips4Screen);
MET_REGISTER_SCREEN_AS("MetNetGameTips5Screen", MetNetGameTips5Screen);
MET_REGISTER_SCREEN_AS("MetNetGameTips6Screen", MetNetGameTips6Screen);
MET_REGISTER_SCREEN_AS("MetNetRemixTips1Screen", MetNetRemixTips1Screen);
MET_REGISTER_SCREEN_AS("MetNetRemixTips2Screen", MetNetRemixTips2Screen);

namespace {

using Family = MetNetTipsScreen::Family;

constexpr const char* kFolder = "metagame/_Net";
constexpr const char* kWelcome = "MetNetWelcomeScreen";

using PageRow = MetTipsPageRow;

// rows must hold at least `pages` entries: PageName stops at that count, while RowOf indexes the
// array without a check.
struct FamilyRow {
  const char* registryPattern;  ///< with the page number
  MetTipsPageScreen::Chain chain;
  int pages;
  const PageRow* rows;
};

// In page order, page n at index n - 1. Each text entry pairs the name of a text object with a
// menu text number. Pages 4 and 6 have an empty string where the others name a bitmap.
const PageRow kGameRows[MetNetTipsScreen::kGamePages] = {
    {"gt1", "net_gtip_01", "net_gtip_01.bmp", {{"gt1_pan.txt", 1500}, {"gt1_title.txt", 1501}, {"gt1_help.txt", 1502}}},
    {"gt2",
     "net_gtip_02",
     "net_gtip_02.bmp",
     {{"gt2_pan.txt", 1503},
      {"gt2_01_help.txt", 1504},
      {"gt2_01_title.txt", 1505},
      {"gt2_02_help.txt", 1506},
      {"gt2_02_title.txt", 1507},
      {"gt2_score.txt", 1508},
      {"gt2_mscore.txt", 1509}}},
    {"gt3",
     "net_gtip_03",
     "net_gtip_03.bmp",
     {{"gt3_pan.txt", 1510},
      {"gt3_01_help.txt", 1511},
      {"gt3_01_title.txt", 1512},
      {"gt3_02_help.txt", 1513},
      {"gt3_02_title.txt", 1514},
      {"gt3_pwrup.txt", 1515}}},
    {"gt4",
     "net_gtip_04",
     "",
     {{"gt4_tips_pan.txt", 1516},
      {"gt4_hud_head.txt", 1517},
      {"gt4_desc_head.txt", 1518},
      {"gt4_autocatcher_head.txt", 1519},
      {"gt4_autocatcher_val.txt", 1520},
      {"gt4_freestyler_head.txt", 1521},
      {"gt4_freestyler_val.txt", 1522},
      {"gt4_multiplier_head.txt", 1523},
      {"gt4_multiplier_val.txt", 1524},
      {"gt4_crippler_head.txt", 1525},
      {"gt4_crippler_val.txt", 1526},
      {"gt4_neutralizer_head.txt", 1527},
      {"gt4_neutralizer_val.txt", 1528},
      {"gt4_bumper_head.txt", 1529},
      {"gt4_bumper_val.txt", 1530}}},
    {"gt5", "net_gtip_05", "net_gtip_05.bmp", {{"gt5_pan.txt", 1531}, {"gt5_title.txt", 1532}, {"gt5_help.txt", 1533}}},
    {"gt6",
     "net_gtip_06",
     "",
     {{"gt6_pan.txt", 1535},
      {"gt6_01_help.txt", 1536},
      {"gt6_01_title.txt", 1537},
      {"gt6_02_help.txt", 1538},
      {"gt6_02_title.txt", 1539},
      {"gt6_03_help.txt", 1540},
      {"gt6_03_title.txt", 1541}}},
};

// Laid out like the game rows; here the second page is the one without a bitmap name.
const PageRow kRemixRows[MetNetTipsScreen::kRemixPages] = {
    {"rt1",
     "net_rtip_01",
     "net_rtip_01a.bmp",
     {{"rt1_pan.txt", 1544},
      {"rt1_help_01.txt", 1545},
      {"rt1_title_01.txt", 1546},
      {"rt1_help_02.txt", 1547},
      {"rt1_title_02.txt", 1548},
      {"rt1_ghost.txt", 1549},
      {"rt1_onghost.txt", 1550}}},
    {"rt2",
     "net_rtip_02",
     "",
     {{"rt2_pan.txt", 1551},
      {"rt2_01_help.txt", 1552},
      {"rt2_01_title.txt", 1553},
      {"rt2_02_help.txt", 1554},
      {"rt2_02_title.txt", 1555},
      {"rt2_03_help.txt", 1556},
      {"rt2_03_title.txt", 1557},
      {"rt2_04_help.txt", 1558},
      {"rt2_04_title.txt", 1559},
      {"rt2_05_help.txt", 1560},
      {"rt2_05_title.txt", 1561},
      {"rt2_06_help.txt", 1562},
      {"rt2_06_title.txt", 1563}}},
};

// The rows are function-local statics, made on the first call and kept until the program ends, so
// the returned reference stays valid for the pages that use it.
const FamilyRow& FamilyOf(Family family) {
  static const FamilyRow kGame{
      "MetNetGameTips%dScreen", {.title = 1543, .info = 1542}, MetNetTipsScreen::kGamePages, kGameRows};
  static const FamilyRow kRemix{
      "MetNetRemixTips%dScreen", {.title = 1565, .info = 1564}, MetNetTipsScreen::kRemixPages, kRemixRows};
  return family == Family::Game ? kGame : kRemix;
}

// Pages count from 1, so page 1 reads rows[0]. The page must lie between 1 and the family's count.
const PageRow& RowOf(Family family, int page) { return FamilyOf(family).rows[page - 1]; }

/// The registry name of a page; before the first and after the last lies the welcome screen.
ZuStr PageName(Family family, int page) {
  const FamilyRow& row = FamilyOf(family);
  // The constructor asks for page - 1 and page + 1 without looking at the ends, and this line
  // catches them. Game page 3 gets MetNetGameTips2Screen and MetNetGameTips4Screen, while page 1
  // asks for 0 and gets the welcome screen.
  if (page < 1 || page > row.pages) return kWelcome;
  return MakeString(row.registryPattern, page);
}

}  // namespace

// The base class is built before the family member is set, so the lookups in its arguments use the
// constructor's parameter, which hides the member of the same name.
MetNetTipsScreen::MetNetTipsScreen(MetRenderer* renderer, int loadZone, Family family, int page)
    : MetTipsPageScreen(renderer, loadZone, kFolder, RowOf(family, page), page, FamilyOf(family).chain,
                        PageName(family, page - 1), PageName(family, page + 1)),
      family(family) {}

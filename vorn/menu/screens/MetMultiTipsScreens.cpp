/*
 * Supplies the texts and pictures of five tip pages and links them into a chain. Each page is one
 * class, made from a template by its number, and the number picks its row as well as the names of
 * its two neighbours. The shared base handles moves between pages, while OnExitDone here handles
 * the two ends, where the chain returns to the player-count screen.
 */
#include "vorn/menu/screens/MetMultiTipsScreens.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"

// These strings must match what PageName builds from "MetMultiTips%dScreen"; a page registered
// under another name could not be found by its neighbours.
MET_REGISTER_SCREEN_AS("MetMultiTips1Screen", MetMultiTips1Screen);
MET_REGISTER_SCREEN_AS("MetMultiTips2Screen", MetMultiTips2Screen);
MET_REGISTER_SCREEN_AS("MetMultiTips3Screen", MetMultiTips3Screen);
MET_REGISTER_SCREEN_AS("MetMultiTips4Screen", MetMultiTips4Screen);
MET_REGISTER_SCREEN_AS("MetMultiTips5Screen", MetMultiTips5Screen);

namespace {

constexpr MetTipsPageScreen::Chain kChain = {.title = 440, .info = 448};

// Row 0 belongs to page 1. The array is sized by kPages, so an extra row does not compile, but a
// row too few would leave an empty page at the end without an error.
const MetTipsPageRow kPageRows[MetMultiTipsScreen::kPages] = {
    {"tp1",
     "multi_tip_01",
     "tip_05_scrn.bmp",
     {{"tips_pan.txt", 404},
      {"tp_activator_01.txt", 405},
      {"tp_activator_02.txt", 406},
      {"tp1_title.txt", 409},
      {"tp1_help.txt", 410}}},
    {"tp2",
     "multi_tip_02",
     "tip_05_scrn.bmp",
     {{"tips_pan.txt", 404},
      {"tp2_score_01.txt", 407},
      {"tp2_score_02.txt", 408},
      {"tp2_title_1.txt", 411},
      {"tp2_help_1.txt", 412},
      {"tp2_title_2.txt", 413},
      {"tp2_help_2.txt", 414}}},
    {"tp3",
     "multi_tip_03",
     "tip_03_scrn.bmp",
     {{"tp3_tips_pan.txt", 415},
      {"tp3_power_notes.txt", 416},
      {"tp3_inventory.txt", 417},
      {"tp3_title_1.txt", 418},
      {"tp3_help_1.txt", 419},
      {"tp3_title_2.txt", 420},
      {"tp3_help_2.txt", 421}}},
    {"tp4",
     "multi_tip_04",
     "",
     {{"tp4_tips_pan.txt", 415},
      {"tp4_hud_head.txt", 422},
      {"tp4_desc_head.txt", 424},
      {"tp4_autocatcher_head.txt", 425},
      {"tp4_autocatcher_val.txt", 426},
      {"tp4_freestyler_head.txt", 427},
      {"tp4_freestyler_val.txt", 428},
      {"tp4_multiplier_head.txt", 429},
      {"tp4_multiplier_val.txt", 430},
      {"tp4_crippler_head.txt", 431},
      {"tp4_crippler_val.txt", 432},
      {"tp4_neutralizer_head.txt", 433},
      {"tp4_neutralizer_val.txt", 434},
      {"tp4_bumper_head.txt", 435},
      {"tp4_bumper_val.txt", 436}}},
    {"tp5",
     "multi_tip_05",
     "tip_05_scrn.bmp",
     {{"tp5_tips_pan.txt", 437}, {"tp5_title.txt", 438}, {"tp5_help.txt", 439}}},
};

// Needs a page from 1 to 5; nothing is checked here, and page 0 would read before the array. The
// template arguments keep to that range.
const MetTipsPageRow& RowOf(int page) { return kPageRows[page - 1]; }

ZuStr PageName(int page) {
  // Numbers outside the chain stand for its ends. Page 1 asks for 0 and page 5 for 6, and both get
  // the player-count screen, while page 3 gets pages 2 and 4.
  if (page < 1 || page > MetMultiTipsScreen::kPages) return MetName::kLocNumPlayers;
  return MakeString("MetMultiTips%dScreen", page);
}

}  // namespace

MetMultiTipsScreen::MetMultiTipsScreen(MetRenderer* renderer, int loadZone, int page)
    : MetTipsPageScreen(renderer, loadZone, "metagame/_Local", RowOf(page), page, kChain, PageName(page - 1),
                        PageName(page + 1)) {}

void MetMultiTipsScreen::OnExitDone() {
  // Only back on page 1 and next on page 5 count. Back on page 5 or next on page 1 stays within
  // the chain and goes to the base class.
  const bool toPlayerCount =
      (page == 1 && exitDirection == kExitBack) || (page == kPages && exitDirection == kExitNext);
  if (!toPlayerCount) {
    MetTipsScreen::OnExitDone();
    return;
  }
  ShowScreen(MetName::kLeftGizmo);
  MetUi::ShowAndFocus(*this, {MetName::kLocNumPlayers});
}

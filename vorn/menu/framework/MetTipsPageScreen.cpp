/*
 * Fills a tips page from its table row after the base class has loaded the view, so that the base
 * Enter and Update find the title, info line and screenshot name ready. The page holds the row by
 * reference, and the row's initializer_list does not own its array, so both must outlive the page.
 */
#include "vorn/menu/framework/MetTipsPageScreen.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/render/objects/text/Text.h"

MetTipsPageScreen::MetTipsPageScreen(MetRenderer* renderer, int loadZone, const ZuStr& folder,
                                     const MetTipsPageRow& row, int page, Chain chain, const ZuStr& backScreen,
                                     const ZuStr& nextScreen)
    : MetTipsScreen(renderer, loadZone, row.prefix, folder, row.panel, backScreen, nextScreen),
      page(page),
      row(row),
      chain(chain) {}

void MetTipsPageScreen::LoadView() {
  MetTipsScreen::LoadView();
  screenshotFile = row.screenshot;
  // The number follows the title with no separator: a title "TIPS " and page 2 give "TIPS 2". A
  // space must come from the title text itself.
  title = MetGetText(chain.title) + MakeString("%d", page);
  if (page == 1) info = MetGetText(chain.info);
  for (const MetTipsText& text : row.texts) {
    // An object name that the loaded view does not hold is passed over, and the page still opens.
    if (Rnd::Text* object = Rnd::Text::Find(text.object)) object->SetText(MetGetText(text.id));
  }
}

void MetTipsPageScreen::Update(float now) {
  // The base Update hides the screenshot mesh whenever it has no picture, so it is skipped for a
  // page that never loads one.
  if (!screenshotFile.Empty()) MetTipsScreen::Update(now);
}

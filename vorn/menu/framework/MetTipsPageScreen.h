#pragma once

#include <initializer_list>

#include "vorn/menu/framework/MetTipsScreen.h"

/// A text object of a tips page and the menu text it gets.
struct MetTipsText {
  const char* object;
  int id;
};

/// One page of a chain of tips as a table row: its render file, its screenshot (empty for none) and its texts.
struct MetTipsPageRow {
  const char* prefix;
  const char* panel;
  const char* screenshot;
  std::initializer_list<MetTipsText> texts;
};

/// A tips page filled from its row: the screenshot, the chain's title with the page number after it, the chain's info
/// line on the first page only, and the row's texts.
class MetTipsPageScreen : public MetTipsScreen {
 public:
  /// The title and the info line of a chain of pages.
  struct Chain {
    int title;
    int info;
  };

  MetTipsPageScreen(MetRenderer* renderer, int loadZone, const ZuStr& folder, const MetTipsPageRow& row, int page,
                    Chain chain, const ZuStr& backScreen, const ZuStr& nextScreen);

  void LoadView() override;
  /// A page without a screenshot never touches its label material.
  void Update(float now) override;

  int Page() const { return page; }

 protected:
  int page;

 private:
  const MetTipsPageRow& row;
  Chain chain;
};

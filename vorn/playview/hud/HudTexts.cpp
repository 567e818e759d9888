/*
 * Fills numbers into table texts by plain search, with no printf formatting.
 */
#include "vorn/playview/hud/HudTexts.h"

#include <string>

#include "vorn/menu/framework/texts/MetTextTable.h"

ZuStr HudTextWithNumber(int number, int value) {
  std::string text = MetGetText(number).c_str();
  const size_t at = text.find("%d");
  // Without a "%d", the text stays unchanged and the value is dropped.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return ZuStr(text.c_str());
}

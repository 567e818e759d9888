/*
 * Gives the offline screens small helpers for the texts, drawables and materials of their render
 * files, along with text formatting and short questions about the current game. The lookups may
 * return null and the setters accept it, so a screen can pass one's result to the other without a
 * test.
 */
#include "vorn/menu/screens/MetScreenUtil.h"

#include <cstdarg>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/text/Text.h"

namespace {

constexpr int kSoloTitle = 143;
constexpr int kMultiTitle = 144;

}  // namespace

namespace MetUi {

void SetText(Rnd::Text* text, const ZuStr& value) {
  if (text) text->SetText(value);
}

void Show(Rnd::Drawable* drawable, bool show) {
  if (drawable) drawable->SetShowing(show);
}

void Show(const std::vector<Rnd::Text*>& texts, bool show) {
  for (Rnd::Text* text : texts) Show(text, show);
}

Rnd::Text* FindText(const ZuStr& name) { return Rnd::Text::Find(name); }

// Missing texts stay in the list as null, so entry n - 1 belongs to number n: with text 2 of 3
// missing, the result is text 1, null, text 3.
std::vector<Rnd::Text*> FindTexts(const char* format, int count) {
  std::vector<Rnd::Text*> texts;
  for (int n = 1; n <= count; ++n) texts.push_back(FindText(FormatZuStr(format, n)));
  return texts;
}

void SetStageTex(Rnd::Mat* mat, int stage, Rnd::Tex* tex) {
  if (!mat || stage < 0 || stage >= static_cast<int>(mat->Stages().size())) return;
  mat->GetStage(stage).SetTex(tex);
}

void SetMatColor(Rnd::Mat* mat, const Vector4& color) {
  if (!mat) return;
  mat->SetEmissive(color);
  mat->SetDiffuse(color);
  mat->SetAlpha(color.w);
}

void SetTexts(std::span<const TextRow> rows) {
  for (const TextRow& row : rows) SetText(FindText(row.name), MetGetText(row.text));
}

void ShowAndFocus(MetScreen& from, const std::vector<ZuStr>& names) {
  for (const ZuStr& name : names) from.ShowScreen(name);
  // `front()` of an empty vector is undefined, so an empty list leaves the focus alone.
  if (!names.empty()) from.FocusScreen(names.front());
}

}  // namespace MetUi

namespace MetUi {

ZuStr At(const std::vector<ZuStr>& texts, int index) {
  return index >= 0 && index < static_cast<int>(texts.size()) ? texts[index] : ZuStr();
}

// The arguments pass through C varargs unchecked: their types have to match the entry's format,
// and a `ZuStr` has to go in as `c_str()`, as `FormatWithLabel` does.
ZuStr FormatText(int textId, ...) {
  const ZuStr format = MetGetText(textId);
  va_list arguments;
  va_start(arguments, textId);
  ZuStr text = FormatZuStrV(format.c_str(), arguments);
  va_end(arguments);
  return text;
}

ZuStr FormatWithLabel(int textId, const ZuStr& label) { return FormatText(textId, label.c_str()); }

}  // namespace MetUi

GameManager& MetGameManager() { return *TheApp().GetGameManager(); }

bool MetIsSoloPlay() { return TheApp().GetPlayMode() == static_cast<int>(PlayMode::Solo); }

ZuStr MetPlayModeTitle() { return MetGetText(MetIsSoloPlay() ? kSoloTitle : kMultiTitle); }

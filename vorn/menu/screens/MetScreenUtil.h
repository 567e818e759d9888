#pragma once

#include <span>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/render/core/math/Vector.h"

class GameManager;
class MetScreen;

namespace Rnd {
class Drawable;
class Mat;
class Tex;
class Text;
}  // namespace Rnd

/// Small steps that the offline screens take on the objects of their render files. A render file may lack an object
/// that a screen names; each step then does nothing.
namespace MetUi {

void SetText(Rnd::Text* text, const ZuStr& value);
void Show(Rnd::Drawable* drawable, bool show);
void Show(const std::vector<Rnd::Text*>& texts, bool show);
/// The object of that name as a text; null when there is none.
Rnd::Text* FindText(const ZuStr& name);
/// The texts "<format>" with 1 to count, null where one is missing.
std::vector<Rnd::Text*> FindTexts(const char* format, int count);
/// The texture of one stage of a material; a stage that the material lacks is left alone.
void SetStageTex(Rnd::Mat* mat, int stage, Rnd::Tex* tex);

/// The colour of a menu material: its emissive and diffuse colours and its alpha. Null is ignored.
void SetMatColor(Rnd::Mat* mat, const Vector4& color);

/// A text object of a render file and the number of the table text that it shows.
struct TextRow {
  const char* name;
  int text;
};
/// Sets each row's text object to its table text.
void SetTexts(std::span<const TextRow> rows);

/// Shows the screens in order and focuses the first, through `from`.
void ShowAndFocus(MetScreen& from, const std::vector<ZuStr>& names);

}  // namespace MetUi

namespace MetUi {

/// The entry at index, or the empty text outside the list.
ZuStr At(const std::vector<ZuStr>& texts, int index);
/// The text of a table entry used as a format. The entry is one of the program's own texts.
ZuStr FormatText(int textId, ...);
/// A text entry whose one "%s" takes a label, such as a card slot's or a profile's name.
ZuStr FormatWithLabel(int textId, const ZuStr& label);

}  // namespace MetUi

/// The program's game manager, which is there whenever the menus run.
GameManager& MetGameManager();
/// True in solo play.
bool MetIsSoloPlay();
/// "SOLO" in solo play, else "MULTI": the start of the titles of the menus before a game.
ZuStr MetPlayModeTitle();

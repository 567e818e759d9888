/*
 * Evaluates script expressions for a level's name, genre and tempo and returns display strings,
 * evaluating them again on each call.
 */
#include "vorn/menu/online/rooms/MetNetSongText.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

namespace MetNetSongText {

ZuStr FittedName(const ZuStr& level, const Rnd::Text* fitting) {
  const ZuStr name = ScriptEvalString(ExprId::LevelName, level);
  // Without a text to fit, the full name stands; a width equal to the wrap width still fits.
  if (fitting && fitting->TextWidth(name.c_str(), name.Length()) > fitting->WrapWidth())
    return ScriptEvalString(ExprId::LevelAbbrevName, level);
  return name;
}

ZuStr GenreAndTempo(const ZuStr& level) {
  return FormatZuStr("%s - %s bpm", ScriptEvalString(ExprId::LevelGenre, level).c_str(),
                     ScriptEvalString(ExprId::LevelTempo, level).c_str());
}

}  // namespace MetNetSongText

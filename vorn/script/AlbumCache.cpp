/*
 * Answers questions about levels, beats and the album from one shared `Values` record, and
 * evaluates the scripts only on a miss. An answer stays until `Clear` empties the whole record,
 * after which the next question evaluates again.
 */
#include "vorn/script/AlbumCache.h"

#include <map>

#include "host/kernel/Device.h"
#include "vorn/core/ExprId.h"
#include "vorn/script/ScriptEval.h"
#include "vorn/script/ZuModule.h"

namespace AlbumCache {
namespace {

constexpr int kNotFetched = -2;

struct Values {
  std::map<ZuStr, Level> levels;
  std::map<std::pair<int, int>, int> beatValues;
  int albumNum = kNotFetched;
};

Values& Cached() { return host::Device<Values>(); }

const ZuCommand kClearAlbumCache("clear_album_cache", Clear);

}  // namespace

// A script may clear the cache while it is asked, so no reference into the cache is held across an evaluation.

Level FindLevel(const ZuStr& name) {
  if (const auto found = Cached().levels.find(name); found != Cached().levels.end()) return found->second;
  // Both expressions are evaluated before anything is stored, so a level never enters the cache
  // half filled.
  const Level level{ScriptEvalInt(ExprId::LevelStage, name), ScriptEvalInt(ExprId::LevelSongId, name)};
  return Cached().levels[name] = level;
}

int StageBeatval(int stage, int index) {
  const auto found = Cached().beatValues.find({stage, index});
  // A stored -2 counts as a miss too, so a script that answers -2 is evaluated on each call.
  if (found != Cached().beatValues.end() && found->second != kNotFetched) return found->second;
  const int value = ScriptEvalInt(ExprId::StageBeatval, stage, index);
  return Cached().beatValues[{stage, index}] = value;
}

int AlbumNum() {
  if (Cached().albumNum == kNotFetched) Cached().albumNum = ScriptEvalInt(ExprId::AlbumNum);
  return Cached().albumNum;
}

void Clear() { Cached() = {}; }

}  // namespace AlbumCache

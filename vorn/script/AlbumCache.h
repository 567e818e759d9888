#pragma once

#include "vorn/core/ZuStr.h"

/// Values that the scripts define about the levels and the album, each evaluated when first asked for.
/// Scripts that change them call "clear_album_cache".
namespace AlbumCache {

struct Level {
  int stage;
  int songId;
};

/// A level that the scripts do not know is fatal.
Level FindLevel(const ZuStr& name);
inline int LevelStage(const ZuStr& name) { return FindLevel(name).stage; }
inline int LevelSongId(const ZuStr& name) { return FindLevel(name).songId; }

int StageBeatval(int stage, int index);
int AlbumNum();

void Clear();

}  // namespace AlbumCache

/// Whether a level counts in the campaign statistics. Every level does.
inline bool AlbumCacheCheck(const ZuStr&) { return true; }

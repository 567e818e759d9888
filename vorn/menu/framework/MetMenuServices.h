#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"

class MetPersonaData;

namespace Rnd {
class Tex;
}

/// What the menu framework needs of the avatar assets, the remix manager and the online screens, which are built on
/// top of it. Those parts install their operations here at start-up (from a static initialiser); an operation that
/// is not installed has the stated fallback.
struct MetMenuServices {
  /// Creates the avatar asset manager and starts loading its inventory. Fallback: nothing.
  void (*startAvatarAssets)() = nullptr;
  void (*destroyAvatarAssets)() = nullptr;
  /// True when the asset manager has loaded everything, prefab avatars included. Fallback: true.
  bool (*avatarAssetsLoaded)() = nullptr;
  /// One-time set-up of the name burner. Fallback: nothing.
  void (*setupNameBurner)() = nullptr;
  /// Renders the pending user-name textures, once a drawn menu frame. Fallback: nothing.
  void (*updateBurnedNameTextures)() = nullptr;
  /// Every pre-made avatar's profile, once they are loaded; the asset manager owns them. Fallback: none.
  std::vector<MetPersonaData*> (*prefabPersonas)() = nullptr;
  /// Has the profile's avatar burnt into persona texture `slot` (0 to 3) and gives that texture. Fallback: null.
  Rnd::Tex* (*burnPersonaName)(MetPersonaData& persona, int slot) = nullptr;

  /// The remix manager loads the jukebox playlist's current song and starts it. Fallback: nothing.
  void (*remixLoadCurrentSong)() = nullptr;
  /// The remix manager leaves jukebox mode. Fallback: nothing.
  void (*remixLeaveJukebox)() = nullptr;
  /// The remix manager lists the remixes of the card in use and of the disc, then shows the remix load screens, for a
  /// remix played as the song of a game. Fallback: false, nothing shown.
  bool (*remixChooseCustomSong)() = nullptr;
  /// The name of the remix that the next game plays. Fallback: empty.
  ZuStr (*remixCurrentName)() = nullptr;

  /// Asks the lobby for its announcements; they arrive as messages to the menus. Fallback: nothing.
  void (*requestAnnouncements)() = nullptr;

  /// Prepares the online end-of-remix screen before it is shown. Fallback: nothing.
  void (*refreshNetEndRemix)() = nullptr;
};

MetMenuServices& MetServices();

#pragma once

#include <array>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/menu/ControllerMap.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardState.h"

class IBStream;
class OBStream;

/// The settings that belong to the console rather than to a player: the lobby server, the four controller
/// configurations, the options, the chat macros and the tutorial flag; and a few values that the menus share for the
/// whole run, which are never saved. One exists while the menus run.
class GlobalSettings {
 public:
  static constexpr int kVersion = 4;
  static constexpr int kControllers = 4;

  static GlobalSettings* Create();
  static GlobalSettings* Get();
  static void Destroy();

  GlobalSettings();
  virtual ~GlobalSettings() = default;

  virtual void Save(OBStream& out) const;
  /// Reads versions 0 to 4; a later version is read as 4, and a negative one as 0. A count that the bytes cannot
  /// hold fails the stream.
  virtual void Load(IBStream& in);

  std::array<ControllerMap, kControllers> controllerConfigs;
  GameOptions options;
  std::vector<ZuStr> chatMacros;
  ZuStr netIPAddress;
  ZuStr netPort;
  bool tutorialComplete = false;
  /// The card in use first; until a check has run, slot 1 as not yet examined.
  std::vector<MemcardState> cardStates{MemcardState{0, "1", 0, -1, 0}};
  int cardSpaceNeeded = 256;
  int remixSaveSpace = 60;
  int profileSaveSpace = 24;
  bool teamVornsEnabled = false;
  int albumNumber = 0;
};

/// The default lobby server; a setting of the build.
ZuStr DefaultLobbyAddress();
int DefaultLobbyPort();
/// The on-screen keyboard's twelve chat macros, once the menus have installed their table; a fixed list before.
const std::vector<ZuStr>& DefaultChatMacros();
/// The menus' keyboard owns the defaults; it installs where to find them from a static initialiser.
void SetChatMacroDefaults(const std::vector<ZuStr>& (*table)());

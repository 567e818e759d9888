#pragma once

#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"

class MetPersonaData;

/// What the menus started last, as the screens hand it on.
enum class MetMenuMode : int {
  None = 0,
  Game = 1,
  QuitFromPause = 4,
  Tutorial = 5,
};

/// The record that the screens hand each other: the players of the next game, the menu mode, the save flags, the name
/// of a screen to come back to and the local player count. It lives while the menu renderer lives.
class MetSharedState {
 public:
  using Personas = std::vector<std::unique_ptr<MetPersonaData>>;

  static MetSharedState* Create();
  /// Null outside the renderer's life.
  static MetSharedState* Get();
  static void Destroy();

  /// Clears every flag and mode; the players and nextScreen stay.
  void Reset();

  /// Profiles kept by user name for the whole run.
  static Personas& PersonaList();
  /// The profiles read from the memory card.
  static Personas& CardProfileList();
  static void ClearPersonas();
  static void ClearPersonaList();

  Personas players;
  int autosave = 0;
  int settingsChanged = 0;
  int stagesFlag = 0;  ///< tested by the solo stage select and the stage finish screen
  MetMenuMode menuMode = MetMenuMode::None;
  MetMenuMode previousMenuMode = MetMenuMode::None;
  int onlineFlag = 0;  ///< the online screens' own
  ZuStr nextScreen;
  int localPlayers = 0;
};

/// Replaces the players of `state` with copies of `personas`, in order; null entries are passed over.
void MetCopyPersonas(MetSharedState& state, const std::vector<MetPersonaData*>& personas);
void MetCopyPersonas(MetSharedState& state, const MetSharedState::Personas& personas);

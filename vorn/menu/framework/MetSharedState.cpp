/*
 * Keeps the one shared menu state and two program-wide persona lists. gState owns the state, so
 * Get gives null before Create and after Destroy; the lists are separate statics that Destroy
 * leaves filled.
 */
#include "vorn/menu/framework/MetSharedState.h"

#include "vorn/profile/avatar/MetPersonaData.h"

namespace {

std::unique_ptr<MetSharedState> gState;

}  // namespace

MetSharedState* MetSharedState::Create() {
  // A second Create deletes the previous state, and pointers to it end here.
  gState = std::make_unique<MetSharedState>();
  return gState.get();
}

MetSharedState* MetSharedState::Get() { return gState.get(); }

void MetSharedState::Destroy() { gState.reset(); }

// Leaves players and both persona lists as they are.
void MetSharedState::Reset() {
  autosave = 0;
  settingsChanged = 0;
  stagesFlag = 0;
  onlineFlag = 0;
  menuMode = MetMenuMode::None;
  previousMenuMode = MetMenuMode::None;
  localPlayers = 0;
}

MetSharedState::Personas& MetSharedState::PersonaList() {
  static Personas personas;
  return personas;
}

MetSharedState::Personas& MetSharedState::CardProfileList() {
  static Personas profiles;
  return profiles;
}

void MetSharedState::ClearPersonas() { CardProfileList().clear(); }

void MetSharedState::ClearPersonaList() { PersonaList().clear(); }

void MetCopyPersonas(MetSharedState& state, const std::vector<MetPersonaData*>& personas) {
  // Emptied first, so the sources must not be state.players' own objects. Null entries are
  // skipped; the others are copied into new objects.
  state.players.clear();
  for (const MetPersonaData* persona : personas)
    if (persona) state.players.push_back(std::make_unique<MetPersonaData>(*persona));
}

void MetCopyPersonas(MetSharedState& state, const MetSharedState::Personas& personas) {
  std::vector<MetPersonaData*> borrowed;
  for (const auto& persona : personas) borrowed.push_back(persona.get());
  MetCopyPersonas(state, borrowed);
}

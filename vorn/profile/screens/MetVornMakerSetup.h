#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"

class MetPersonaData;
struct MemcardState;

/// How the screens before the avatar maker set it up: the avatar to start from, on its inventory screen, and how its
/// buttons screen behaves. Each does nothing in a program without the maker's screens.
namespace MetVornMaker {

enum Mode { kCreate = 0, kEdit = 1 };

/// A new avatar from a copy of that profile's look.
void SetAvatar(const MetPersonaData& look, int mutate);
/// The maker edits that profile itself; null starts an empty avatar.
void SetPersona(MetPersonaData* persona);
void SetMode(Mode mode);
/// 1 for a new profile: the saver asks before it replaces a card profile of the same name, and a given-up save
/// returns to the main menu.
void SetWarn(int warn);

/// The registry names of the maker's four screens.
inline constexpr const char* kButtons = "MetVornMakerButtonsScreen";
inline constexpr const char* kCanvas = "MetVornMakerCanvasScreen";
inline constexpr const char* kDirections = "MetVornMakerDirectionsScreen";
inline constexpr const char* kInventory = "MetVornMakerInventoryScreen";

}  // namespace MetVornMaker

/// Starts the profile saver: it saves `persona` to the card of `card` and then shows and focuses `returnScreens` (the
/// first takes the focus), or the main menu when the player gives up a new profile. True when the saver took it.
bool MetBeginPersonaSave(const std::vector<ZuStr>& returnScreens, MetPersonaData& persona, const MemcardState& card,
                         int warn, int copy);

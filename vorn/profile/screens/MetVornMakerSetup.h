#pragma once

#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"

class MetPersonaData;
class MetScreen;
struct MemcardState;

/// What the screens before the avatar maker hand it: the avatar to start from and how its buttons screen behaves.
/// The maker's inventory and buttons screens read it when they enter.
namespace MetVornMaker {

enum Mode { kCreate = 0, kEdit = 1 };

struct Setup {
  /// The profile the maker edits in place; null when it makes a new one.
  MetPersonaData* persona = nullptr;
  /// The look a new profile starts from; null for an empty avatar.
  std::unique_ptr<MetPersonaData> start;
  /// The start look is mutated first.
  int mutate = 0;
  Mode mode = kCreate;
  /// 1 for a new profile: the saver asks before it replaces a card profile of the same name, and a given-up save
  /// returns to the main menu.
  int warn = 0;
};

Setup& Current();

/// A new avatar from a copy of that profile's look.
void SetAvatar(const MetPersonaData& look, int mutate);
/// The maker edits that profile itself; null starts an empty avatar.
void SetPersona(MetPersonaData* persona);
void SetMode(Mode mode);
void SetWarn(int warn);

/// The registry names of the maker's four screens.
inline constexpr const char* kButtons = "MetVornMakerButtonsScreen";
inline constexpr const char* kCanvas = "MetVornMakerCanvasScreen";
inline constexpr const char* kDirections = "MetVornMakerDirectionsScreen";
inline constexpr const char* kInventory = "MetVornMakerInventoryScreen";

/// True when this program has the maker's screens.
bool IsAvailable();

}  // namespace MetVornMaker

/// Starts the profile saver: it saves `persona` to the card of `card` and then shows and focuses `returnScreens` (the
/// first takes the focus), or the main menu when the player gives up a new profile. True when the saver took it.
bool MetBeginPersonaSave(const std::vector<ZuStr>& returnScreens, MetPersonaData& persona, const MemcardState& card,
                         int warn, int copy);

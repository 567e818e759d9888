#pragma once

// The avatar maker's inventory, the pre-made profiles and the save icon.

#include <string>
#include <vector>

namespace sampledisc {

class VornFiles;

/// One inventory piece: a texture named "<stem><category><c><r>.tex".
struct InventoryPiece {
  std::string name;
  int size;  ///< pixels on each side
};
/// Every piece, in the order of the file, which fixes the ids that consoles send each other.
const std::vector<InventoryPiece>& InventoryPieces();

/// "MetaGame/persona/vorn_maker_inventory_assets.rnd": the prototypes, the spectrum, the frame, the persona camera
/// with its textures, and the pieces.
void AddInventory(VornFiles& files);
/// The two lists of pre-made profiles; the second is the team's, whose names the credits show.
void AddPrefabProfiles(VornFiles& files);
/// "mc/vorn1.icn", the icon that every save folder gets.
void AddSaveIcon(VornFiles& files);

}  // namespace sampledisc

#pragma once

#include <memory>

class MetPersonaData;

/// What the offline screens need of the avatar assets and the name pictures.

/// A copy of one of the pre-made characters, drawn at random; a default profile when there is none.
std::unique_ptr<MetPersonaData> MetRandomPrefabPersona();
/// Makes a copy of the profile the one player of the next game, and returns the game manager's copy.
MetPersonaData* MetPlayAs(const MetPersonaData& persona);
/// Renders the profile's name picture into name-texture slot 0 to 3 in the next menu frame; any other slot is
/// ignored. The profile must live until then.
void MetBurnName(MetPersonaData& persona, int slot);

class MetScreen;

/// Shows and focuses the avatar choice of solo play: the card's profiles when saving to a card is in use and the card
/// holds some, a new profile when it holds none, the pre-made ones without a card. `fromMenu` is the road from the main
/// menu; the road back from the mode screen passes false and, with a card, always shows the card's profiles.
void MetShowSoloAvatarScreen(MetScreen& from, bool fromMenu);

namespace Rnd {
class Tex;
}

/// The texture of name slot 0 to 3, "persona_texburn_texture_<slot + 1>.tex"; null while its file is not loaded.
Rnd::Tex* MetPersonaNameTexture(int slot);

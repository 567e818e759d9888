#pragma once

// The four persona textures: small pictures of the players' avatars, one per player slot, which menus, lobby screens
// and the play view show. `VornAppearance::BurnName` asks for one; the menu renderer's draw renders what was asked for
// in its next frame, through the inventory file's camera, into the slot's 8-bit texture.

namespace Rnd {
class Tex;
}  // namespace Rnd
class MetVornAvatar;

/// Finds the camera and the view of the inventory file, once.
void SetupNameBurner();
/// Renders the slots asked for since the last call. From the menu renderer's draw, inside a frame.
void UpdateBurnedNameTextures();
/// Player 0's texture is "persona_texburn_texture_1.tex", and so on; none when absent.
Rnd::Tex* GetPersonaNameTexture(int player);

/// Queues a copy of `avatar` for `slot`; slots outside 0 to 3 are ignored. A later request for the slot replaces it.
void RequestNameBurn(int slot, const MetVornAvatar& avatar);
/// Forgets the camera, the view and every request, for when the inventory goes.
void ResetNameBurner();

#pragma once

// The play view's render files, built from tables through the scene layer.

namespace sampledisc {

class VornFiles;

/// The play view's shared files "tunnel/tunnel_new.rnd" and "tunnel/launch.rnd": the outer view, the tunnel view, one
/// view per local player and the tunnel object.
void AddTunnelScenes(VornFiles& files);
/// Each level's "images.rnd" and each arena's render file.
void AddLevelScenes(VornFiles& files);
/// "hud/hud.rnd": the HUD's layouts for one, two and four local players.
void AddHudScene(VornFiles& files);

}  // namespace sampledisc

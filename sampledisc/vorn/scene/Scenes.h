#pragma once

namespace sampledisc {

class VornFiles;

/// The view "view" of "loading/loading.rnd", which vorn shows while it starts: a backdrop, a bar, a box that turns and
/// the word "Loading".
void AddLoadingScene(VornFiles& files);

/// The play view's shared files "tunnel/tunnel_new.rnd" and "tunnel/launch.rnd": the outer view, the tunnel view, one
/// view per local player and the tunnel object.
void AddTunnelScenes(VornFiles& files);
/// Each level's "images.rnd" and each arena's render file.
void AddLevelScenes(VornFiles& files);
/// "hud/hud.rnd": the HUD's layouts for one, two and four local players.
void AddHudScene(VornFiles& files);

}  // namespace sampledisc

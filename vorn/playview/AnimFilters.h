#pragma once

namespace Rnd {
class Animatable;
class Tunnel;
class View;
}  // namespace Rnd

/// Looks the level's tunnel object "tunnel" up again; null when it is missing or of another class.
void FindTunnelObject();
/// The tunnel of the last lookup. It stays valid while the level's render data is loaded.
Rnd::Tunnel* TheTunnel();

/// The animation's first filter must be a scale-offset, and the last a min-max-loop; anything else is render data
/// that the play view cannot run, and fatal.
///
/// A new speed keeps the filtered frame where it is now and moves it on at that speed.
void SetAnimSpeed(Rnd::Animatable& anim, float speed);
void SetAnimOffset(Rnd::Animatable& anim, float offset);
void SetAnimMinMax(Rnd::Animatable& anim, float min, float max);

/// The child is drawn last, animated and placed by the parent; removing takes it out of each list it is in.
void AddToView(Rnd::View& parent, Rnd::View& child);
void RemoveFromView(Rnd::View& parent, Rnd::View& child);

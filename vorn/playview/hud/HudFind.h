#pragma once

#include "vorn/core/Console.h"
#include "vorn/render/core/Manager.h"

/// "HUD1", "HUD2" or "HUD4": the prefix of the per-player HUD objects of the layout in use; empty until an overlay
/// chooses its layout.
const char* HudPrefix();
void SetHudPrefix(int layout);

/// A HUD object by name; one that is missing or of another class is reported, and gives null.
template <class T>
T* HudFind(const char* name) {
  T* object = Rnd::Manager::Find<T>(name);
  if (!object) AlertF("The HUD has no object \"%s\" of the class it needs", name);
  return object;
}

/// The same for an object that the HUD does without.
template <class T>
T* HudFindOptional(const char* name) {
  return Rnd::Manager::Find<T>(name);
}

/*
 * Looks colour names up in one small fixed table by linear search; a player is coloured through
 * its name, and having no player counts as the name "null".
 */
#include "vorn/playview/tunnel/TnlColours.h"

#include "vorn/game/players/Player.h"

namespace {

struct NamedColour {
  const char* name;
  Vector4 colour;
  Vector4 panel;
};

constexpr NamedColour kColours[] = {
    {"green", {0, 1, 0, 1}, {0, 0.5f, 0, 1}},     {"red", {1, 0, 0, 1}, {0.5f, 0, 0, 1}},
    {"yellow", {1, 1, 0, 1}, {0.5f, 0.5f, 0, 1}}, {"purple", {0.65f, 0, 1, 1}, {0.325f, 0, 0.5f, 1}},
    {"null", {1, 1, 1, 1}, {0, 0, 0.25f, 1}},
};

const NamedColour* Find(const ZuStr& name) {
  for (const NamedColour& entry : kColours)
    if (name == entry.name) return &entry;
  return nullptr;
}

}  // namespace

Vector4 ColourFromName(const ZuStr& name) {
  const NamedColour* entry = Find(name);
  return entry ? entry->colour : Vector4{0, 1, 1, 1};
}

Vector4 TnlPanelColourFromName(const ZuStr& name, float gain) {
  const NamedColour* entry = Find(name);
  if (!entry) return {1, 1, 1, 1};
  const Vector4& c = entry->panel;
  // The gain scales alpha too: at 0.5 the green panel {0, 0.5, 0, 1} becomes {0, 0.25, 0, 0.5}.
  // Nothing is clamped, so a large gain can pass 1.
  return {c.x * gain, c.y * gain, c.z * gain, c.w * gain};
}

ZuStr TnlColourName(const Player* player) { return player ? player->GetName() : ZuStr("null"); }

Vector4 TnlPlayerColour(const Player* player) { return ColourFromName(TnlColourName(player)); }

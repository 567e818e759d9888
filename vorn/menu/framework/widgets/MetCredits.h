#pragma once

#include <functional>
#include <vector>

#include "vorn/core/ZuStr.h"

class MetPersonaData;

namespace Rnd {
class Cam;
class Mesh;
class Tex;
class Text;
}  // namespace Rnd

/// Follows the scrolling credits: numbered entries "<picturePrefix>NNN" (a mesh) and "<textPrefix>NNN" (a text) that
/// the credits screen moves past a camera. Only entries on screen show. Some entries carry the user name of a
/// pre-made avatar, burnt into one of four name textures when the entry first comes on screen in a showing; the
/// texture becomes the second stage of the entry picture's material.
class MetCredits {
 public:
  /// Where an entry stands against the screen.
  enum Placement { kScrolledPast = 1, kOnScreen = 2, kToCome = 4, kNothing = 8 };
  static constexpr int kNameSlots = 4;

  /// The pre-made avatars whose names are looked up.
  using PrefabSource = std::function<std::vector<MetPersonaData*>()>;
  /// Burns a persona's name into a name slot (0 to 3) and gives the slot's texture, or null.
  using NameBurner = std::function<Rnd::Tex*(MetPersonaData& persona, int slot)>;

  /// Without a source and a burner, those of the avatar assets.
  MetCredits(const ZuStr& picturePrefix, const ZuStr& textPrefix, Rnd::Cam* camera, int firstNumber,
             PrefabSource prefabs = {}, NameBurner burner = {});
  virtual ~MetCredits() = default;

  /// The entry numbers that carry a name, and those names in the same order.
  static const std::vector<int>& NamedEntries();
  static const std::vector<ZuStr>& EntryNames();

  /// Collects the entries up to the first number that has neither picture nor text. Once the render data is in.
  void Build();
  /// Starts a new showing: names are burnt anew.
  void Reset();
  /// Once a frame: false once every entry has scrolled past.
  bool Update();
  void HideAll();

  int Count() const { return static_cast<int>(pictures.size()); }
  int FirstLive() const { return firstLive; }
  const ZuStr& NameOf(int number) const;
  Placement PlaceEntry(int number) const;

 private:
  Rnd::Mesh* Picture(int number) const;
  Rnd::Text* TextOf(int number) const;
  Placement PlacePicture(const Rnd::Mesh* mesh) const;
  Placement PlaceText(const Rnd::Text* text) const;
  void ShowEntry(int number, bool show);
  void BurnName(int number);

  ZuStr picturePrefix;
  ZuStr textPrefix;
  Rnd::Cam* camera;
  int firstLive = 0;
  int firstNumber;
  std::vector<Rnd::Mesh*> pictures;
  std::vector<Rnd::Text*> texts;
  /// By entry number, as many as the entries counted: the last entry has no name.
  std::vector<ZuStr> names;
  std::vector<bool> nameDone;
  std::vector<MetPersonaData*> prefabs;
  int nameSlot = 0;
  PrefabSource prefabSource;
  NameBurner burner;
};

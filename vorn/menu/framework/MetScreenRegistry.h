#pragma once

#include <map>
#include <memory>
#include <span>

#include "vorn/core/ZuStr.h"
#include "vorn/render/core/files/RndAsyncLoader.h"

class MetRenderer;
class MetScreen;

/// One screen render file: its loader and whether the pump or a screen has seen it loaded. Screens whose panels have
/// the same name share one.
struct MetScreenResource {
  std::unique_ptr<RndAsyncLoader> loader;
  bool loaded = false;
};

/// Makes one screen with the renderer and the memory zone of its render file.
using MetScreenFactory = MetScreen* (*)(MetRenderer* renderer, int loadZone);

/// The menus' creation groups: the boot screens once the global packs are in, the always-present ones right after,
/// and all the others once the publisher logo has faded in.
enum class MetScreenGroup { Boot, Main, All };

/// A row of the table of every menu screen: the name it is registered under and the three strings its class passes to
/// `MetScreen`. The render file is folder + "/" + panel + ".rnd" (as "<folder>/gen/<panel>.rnd.gz" on the disc).
struct MetScreenRow {
  const char* name;
  MetScreenGroup group;
  const char* prefix;
  const char* folder;
  const char* panel;
};

/// All 97 screens in creation order.
std::span<const MetScreenRow> MetScreenTable();
/// The row of a registry name, or null.
const MetScreenRow* MetFindScreenRow(const ZuStr& name);

/// The screen classes register their factories here, from static initialisers, so that the registry names no screen
/// class and each screen's code links alone:
///
///     MET_REGISTER_SCREEN(MetKeloScreen);   // at file scope, for a class with a static `Create`
///
/// A row of the table without a factory is skipped when its group is created.
namespace MetScreenFactories {
bool Add(const char* name, MetScreenFactory factory);
MetScreenFactory Find(const ZuStr& name);
}  // namespace MetScreenFactories

#define MET_REGISTER_SCREEN_AS(NAME, CLASS) \
  [[maybe_unused]] static const bool kRegistered##CLASS = MetScreenFactories::Add(NAME, &CLASS::Create)
#define MET_REGISTER_SCREEN(CLASS) MET_REGISTER_SCREEN_AS(#CLASS, CLASS)

/// Render file name (panel + ".rnd") to its record; a lookup with [] adds an empty entry. Program-wide, filled as the
/// screens are made.
std::map<ZuStr, std::unique_ptr<MetScreenResource>>& MetScreenResourceTable();

/// Registry name to screen. Program-wide and filled during start-up.
namespace MetScreenRegistry {

struct Entry {
  /// The values of `group`: while the screen's factory runs, and once the screen is stored.
  static constexpr int kCreating = 3;
  static constexpr int kStored = 0;

  std::unique_ptr<MetScreen> screen;
  int group = kCreating;
};

std::map<ZuStr, Entry>& Screens();

void CreateBootScreens(MetRenderer* renderer);
void CreateMainScreens(MetRenderer* renderer);
/// Does nothing once "MetLoadGameScreen" exists.
void CreateAllScreens(MetRenderer* renderer);
/// Creates one group's screens that have factories, in table order.
void CreateGroup(MetScreenGroup group, MetRenderer* renderer);

/// Marks the render files that have come in as loaded and hides every drawable of each, so that a screen file is
/// invisible until its screen shows it. Once a frame while the menus run.
void PollResources();
/// Deletes every screen, in name order, and then every resource record.
void Destroy();

}  // namespace MetScreenRegistry

/*
 * Fills a disc with vorn's folder. The modules, the settings and the intro go straight onto the
 * disc, while the game's files are gathered in a VornFiles and written as archives at the end.
 * MakeExpansion takes a VornFiles that is already filled, swaps one script and writes the archives
 * over those on its disc.
 */
#include "sampledisc/vorn/Vorn.h"

#include <string>

#include "sampledisc/DiscBuilder.h"
#include "sampledisc/Sources.h"
#include "sampledisc/vorn/IntroMovie.h"
#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/game/DemoGame.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/music/Levels.h"
#include "sampledisc/vorn/music/Music.h"
#include "sampledisc/vorn/playview/PlayScenes.h"
#include "sampledisc/vorn/profile/ProfileFiles.h"
#include "sampledisc/vorn/remix/FactoryRemixes.h"
#include "sampledisc/vorn/scene/Scenes.h"

namespace sampledisc {
namespace {

constexpr std::string_view kModules[] = {"sio2man", "mcman",  "mcserv",  "usbd",    "usbkb",  "padman",  "msifrpc",
                                         "inet",    "netcnf", "inetctl", "velmar",  "quorra", "libnetb", "ppp",
                                         "pppoe",   "an986",  "libsd",   "mtapman", "sdrdrv", "ezmidi"};

/// The module loader goes by a file's name and never runs its contents.
void AddModules(DiscBuilder& disc) {
  constexpr std::string_view kContents = "This file stands for a module that is built into the console.\n";
  for (const std::string_view module : kModules) disc.Add("vorn/iop/" + std::string(module) + ".irx", kContents);
  disc.Add("vorn/iop/ioprp243.img", kContents);
}

}  // namespace

void AddVorn(DiscBuilder& disc, VornFiles& files) {
  AddModules(disc);
  disc.Add("vorn/server.txt", "IP 127.0.0.1\nPORT 2000\n");
  AddIntroMovie(disc);

  // Adding a path twice throws, so a generated file cannot silently displace one of these sources.
  files.AddSources("vorn/files");
  AddMusic(files);
  AddLoadingScene(files);
  AddTunnelScenes(files);
  AddLevelScenes(files);
  AddHudScene(files);
  AddMenus(files);
  AddInventory(files);
  AddPrefabProfiles(files);
  AddSaveIcon(files);
  AddFactoryRemixes(files);
  // Made from the first level's own gems, so it follows changes to that level.
  files.Add("rec.bin", DemoRecording(Levels().front()));
  // Must stay last: the archives are built from what `files` holds now.
  files.WriteTo(disc);
}

void MakeExpansion(DiscBuilder& disc, VornFiles& files) {
  // Throws if the script was not added before.
  files.Replace("scripts/album.py", ToBytes(ReadSource("vorn/expansion/album.py")));
  files.WriteTo(disc, true);
}

}  // namespace sampledisc

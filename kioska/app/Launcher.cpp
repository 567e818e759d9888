/*
 * Turns the argument list into launch values, runs the menu with them and then replaces kioska by
 * the chosen program. The values sit in one static record behind Launch(); KioskaMain works on
 * that same record, so an application picked in the menu is the one it starts.
 */
#include "kioska/app/Launcher.h"

#include <cstdlib>

#include "host/gfx/Dma.h"
#include "host/kernel/System.h"
#include "host/sif/Rpc.h"
#include "kioska/app/Boot.h"
#include "kioska/app/Menu.h"
#include "kioska/gfx/Gs.h"
#include "kioska/res/ResMan.h"

namespace kioska {
namespace {

constexpr size_t kReturnedArguments = 12;
constexpr const char* kReplacementImage = "ioprp243.img";

/// Like atoi: what is not a number is 0.
int32_t Number(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

LaunchArgs& Launch() {
  static LaunchArgs args;
  return args;
}

LaunchArgs LaunchArgs::Parse(const std::vector<std::string>& arguments, bool cd) {
  LaunchArgs args;
  args.mediatype = cd ? 0 : 1;
  // Five to eleven arguments cannot have come from a returning program; they are read as a first start.
  if (arguments.size() < kReturnedArguments) return args;
  // Arguments 0 and 1 are paths, so the launch values begin at 2; the ninth string of Vector(),
  // index 8, comes back as argument 10.
  args.firstTime = false;
  // Narrowing keeps the low 16 bits: "-1" is stored as 65535 here, while exitWhy and curApp below
  // keep their sign.
  args.language = static_cast<uint16_t>(Number(arguments[2]));
  args.aspect = static_cast<uint16_t>(Number(arguments[3]));
  args.playmode = static_cast<uint16_t>(Number(arguments[4]));
  args.toInactive = static_cast<uint16_t>(Number(arguments[5]));
  args.toGameplay = static_cast<uint16_t>(Number(arguments[6]));
  args.mediatype = static_cast<uint16_t>(Number(arguments[7]));
  args.exitWhy = Number(arguments[10]);
  args.curApp = Number(arguments[11]);
  return args;
}

std::vector<std::string> LaunchArgs::Vector() const {
  // The order is the contract with Parse, which reads these strings two places further on: curApp
  // is string 9 here and argument 11 there.
  return {std::to_string(language),
          std::to_string(aspect),
          std::to_string(playmode),
          std::to_string(toInactive),
          std::to_string(toGameplay),
          std::to_string(mediatype),
          "100",
          "0",
          "100",
          std::to_string(curApp)};
}

int KioskaMain(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  LaunchArgs& args = Launch() = LaunchArgs::Parse(arguments, false);
  host::Printf("ExitWhy = %d\n", args.exitWhy);

  BootEnvInit(MenuModules(), false, kReplacementImage, 0);

  if (args.exitWhy == kExitStartTestProgram) {
    // The menu is skipped on this path, so nothing else would set the index that the started
    // program receives and hands back.
    args.curApp = kTestProgramApp;
  } else {
    MenuPhase(args.firstTime, args.exitWhy);
  }
  // Drawing still under way has to finish before the DMA channels are reset.
  GsSync();
  host::gfx::ResetDma();

  host::Print("l8r...\n");
  host::Print("Launching with:\n");
  const std::pair<const char*, int> values[] = {{"language", args.language},      {"aspect", args.aspect},
                                                {"playmode", args.playmode},      {"to_inactive", args.toInactive},
                                                {"to_gameplay", args.toGameplay}, {"mediatype", args.mediatype}};
  for (const auto& [label, value] : values) host::Printf("%12s = %d\n", label, value);
  const std::vector<std::string> vector = args.Vector();
  host::Printf("Launch sector %s\n", vector[7].c_str());
  host::LeaveSifCommandLayer();

  const std::string path = args.exitWhy == kExitStartTestProgram ? kTestProgramPath : AppPath(args.curApp);
  host::LoadAndExecute(path, vector);
}

}  // namespace kioska

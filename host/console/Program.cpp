#include "host/console/Program.h"

#include <cstdio>
#include <cstdlib>

#include "host/console/DataLock.h"
#include "host/console/Executables.h"
#include "host/console/Machine.h"
#include "host/kernel/System.h"

namespace host {
namespace {

/// Runs `start` with the options, and turns what is wrong with them into one line and a status.
int WithOptions(int argc, char** argv, std::string_view firstProgram, const std::function<void(Options&)>& start) {
  try {
    if (auto options = Options::Parse(argc, argv, std::string(firstProgram))) start(*options);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    ReportError(error.what());
    return EXIT_FAILURE;
  }
}

}  // namespace

int RunLauncher(int argc, char** argv) {
  return WithOptions(argc, argv, kMenu.name, [](Options& options) {
    Machine::Check(options);
    // Taken here, so that a console refused its folder says so before any program starts.
    options.dataLock = LockDataFolder(options.data, options.dataLock);
    Execute(options);
  });
}

int RunProgram(int argc, char** argv, const std::function<int(int argc, char** argv)>& program) {
  const Executable* self = ExecutableNamed(OwnExecutable().filename().string());
  return WithOptions(argc, argv, (self ? *self : kMenu).name, [&](Options& options) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Machine machine(options);

    options.arguments.emplace(options.arguments.begin(), ExecutableNamed(options.boot)->discPath);
    std::vector<char*> arguments;
    for (std::string& argument : options.arguments) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    try {
      try {
        const int status = program(static_cast<int>(options.arguments.size()), arguments.data());
        if (status != EXIT_SUCCESS) Halt("The program ended with status " + std::to_string(status) + ".");
      } catch (const std::exception& error) {
        Halt(error.what());
      }
      PowerOff();
    } catch (const Stop& stop) {
      // The program's frames are gone; what it still holds is in its globals.
      machine.Finish(stop);
    }
  });
}

}  // namespace host

#pragma once

#include <string>
#include <vector>

/// Restarts the I/O processor with vorn's own image, and waits until it is up.
void RebootIop();

/// Loads the modules that vorn always needs. One that fails costs a line on the console, and the rest still load.
void LoadIopModules();

/// Loads one module, from the host or the disc as the boot mode says, unless it is resident.
/// Returns its id, or a negative error after a line on the console.
int LoadIopModule(const char* name, const std::vector<std::string>& hostArguments = {},
                  const std::vector<std::string>& discArguments = {});

#pragma once

#include "vorn/core/app/Globals.h"

/// Everything that vorn does between its loading screen and its shut-down.
class Application : public Globals {
 public:
  /// Starts the scripts and the singletons, and runs frames until the loop is stopped.
  int Run() override;
  int ExitInstance() override;
};

#pragma once

// What the shell calls of the network set-up and registration: start-up steps, the page builders, the page-enter
// hooks and the per-frame poll, and the words of the configuration manager that the shell reads.

#include <cstdint>

#include "konfigo/setup/netcnf/NetCnfManager.h"

namespace konfigo {

/// Loads the network modules, binds the configuration interface and raises the main thread to priority 127.
void NetModulesStart();
/// Once a frame, after the page runner.
void NetPollEvents();
/// Reads "/KONFIGO/IP.TXT" from memory card 2, if there is one.
void NetLoadServerFile();
/// Sets the registration upload server.
void NetPutInitServers();

/// Called when registration data is saved on the card.
void RpLoad();
void SpSetUserDataKeys();

/// The registration pages, then the wizard's pages.
void RpCreatePages();
void SpCreateMenus();

/// Page-enter hooks, run by MenuGoto before the transition when it enters a page.
void RpPageEnter(int page);
void SpPageEnter(int page);
/// Deferred hooks, run after the input pass when a page was entered without enter steps.
void SpPageShown();
void SpPageShownForms();

/// The wizard's exit step.
void SpExitSetup();

}  // namespace konfigo

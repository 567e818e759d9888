#pragma once

// The main processor's side of the two network configuration modules: quorra applies a configuration and reports
// the interface's events, velmar lists the saved combinations and fills a configuration data block from one. Both
// clients run on the main thread; calls wait for the reply unless they say otherwise. Every call but the look-up
// and the interface check gives -1 after a line on the console while its client is not bound, or when a name does not
// fit its field; a look-up of a name that does not fit fails at once.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/memory/Memory.h"

// ---- quorra

/// 1 when bound; 0 when the module is not resident.
int QuorraBind();
/// Has the module stop its service and unload itself; the client is unbound.
int QuorraUnload();
/// Copies the 4928-byte data block to the module and applies it. The interface id, or 0 or less on failure; -2 when
/// the module gives no block address. `eventRecord` (0: none) receives a 272-byte record on every event.
int VelmarSetConfiguration(host::ByteView envData, host::EeAddress eventRecord);
int QuorraSetCombination(std::string_view databaseName, std::string_view combinationName, host::EeAddress eventRecord);
int QuorraWatchEvents(host::EeAddress eventRecord);
int QuorraDownInterface(int interfaceId);
/// Starts a look-up, unless one is in flight; returns 0.
int QuorraDNSLookup(std::string_view hostName);
bool QuorraDNSLookupDone();
/// The last look-up's address text; empty when it failed.
std::string QuorraDNSResult();
/// Starts a check for an interface that is up or running, unless one is in flight; returns 0.
int QuorraNetCheck();
bool QuorraNetCheckDone();
int QuorraNetCheckResult();
bool QuorraIsBusy();
/// Copies `source` to the module's memory, in whole 16-byte units; unless `noWait`, until it has arrived.
void QuorraDmaToIop(host::ByteView source, host::IopAddress destination, bool noWait);

// ---- velmar

int VelmarBind();
int VelmarUnload();
/// The number of entries of a kind (0 combinations, 1 interfaces, 2 devices), or a negative error.
int VelmarGetCount(std::string_view databaseName, int kind);
/// Fills `list`, which must lie in main memory and hold kVelmarListSize bytes. The number of combinations, or a
/// negative error.
int VelmarGetCombinationList(std::string_view databaseName, host::ByteSpan list);
/// Fills `envBuffer`, which must lie in main memory and hold 4928 bytes. 0 or a negative error.
int VelmarGetEnvData(std::string_view databaseName, std::string_view combinationName, host::ByteSpan envBuffer);
/// The n-th combination record, counting from 1, or null after a line on the console.
const uint8_t* VelmarGetCombination(host::ByteView list, int n);
const uint8_t* VelmarGetDefault(host::ByteView list);

inline constexpr size_t kVelmarListSize = 48 + 10 * 104;

#pragma once

// The memory-card check before the first page: a formatted card with enough free space in slot 1, and whether a
// network configuration and registration data are saved on it. Also the small card routines that the set-up and
// registration pages use, and the card pages 240 to 244.

#include <cstddef>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/card/Card.h"

namespace konfigo {

inline constexpr std::string_view kNetConfigPath = "/RIRERUZI/RIRERUZI";
inline constexpr std::string_view kRegistrationPath = "/BAQZRT-52847SUD1/RPDATA";
inline constexpr int kSpaceNeededKb = 137;
inline constexpr int kSpaceWithConfigKb = 85;
inline constexpr int kRegistrationKb = 84;

struct CardState {
  int port = 0, slot = 0;
  bool formatPending = false;
  int frames = 0;
  host::card::Info info;  ///< of the request that page 243 makes
};

CardState& Card();

void MCInit();
/// True when the path exists on the current card; `size` gets the first entry's size.
bool MCFileExists(std::string_view path, size_t* size = nullptr);
/// True when the card holds the network database's file; its new file alone does not count.
bool MCNetConfigExists();
/// True when the whole of `buffer` was read.
bool MCLoad(std::string_view path, host::ByteSpan buffer);
/// Whether a format is pending.
bool MCFormat();
void MCPoll();
/// True when it chose an error page.
bool MCCheckSpace();
void MCCheckAndContinue();
void MCStartupCheck();
void MCFormatFrame();
void MCBuildPages();

}  // namespace konfigo

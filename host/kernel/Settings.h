#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace host {

enum class Language { Japanese, English, French, Spanish, German, Italian, Dutch, Portuguese };
enum class Aspect { Standard, Full, Wide };

/// How this console is set up. The launcher or a test fills it in before the first device is used.
struct Settings {
  std::filesystem::path disc;           ///< the image in the drive; empty for none
  std::filesystem::path dataDirectory;  ///< holds the memory cards and the "host0:" folder
  std::string address = "127.0.0.1";    ///< what the console's sockets bind to
  /// The console's own key for the passwords of saved network configurations, outside every card; empty takes
  /// "console.key" in the data folder.
  std::filesystem::path secretKeyFile;
  bool networkAdaptor = true;  ///< whether a network adaptor is plugged in
  /// The host names that a lookup knows, with their dotted addresses. Every default is on loopback.
  std::map<std::string, std::string> hostNames = {{"localhost", "127.0.0.1"}};
  /// Ports that outgoing connections reach in place of the ones they ask for, so that a stand-in for a server on a
  /// privileged port can listen on an ordinary one. The program still sees the port it asked for.
  std::map<uint16_t, uint16_t> connectPorts;
  /// A poor link, for tests of network play: the share of sent datagrams, in percent, that never arrive, and how
  /// many milliseconds each of the others takes on the way.
  int datagramLossPercent = 0;
  int datagramDelayMs = 0;
  bool headless = true;
  /// The date is fixed, and nothing else of the machine's may reach the program either.
  bool reproducible = true;

  Language language = Language::English;
  Aspect aspect = Aspect::Standard;
  int timeZoneMinutes = 0;  ///< east of Greenwich, in standard time
  bool summerTime = false;  ///< clocks are an hour ahead of standard time
};

Settings& GetSettings();

}  // namespace host

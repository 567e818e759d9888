/*
 * Keeps the one settings object of the run, supplies its defaults and converts it to and from a
 * versioned stream. `Save` writes the latest form only, while `Load` branches on the version read
 * first, and fields that an older form lacks keep their present values or take a default.
 */
#include "vorn/game/GlobalSettings.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/script/AlbumCache.h"

namespace {

std::unique_ptr<GlobalSettings> gSettings;

/// Used when the disc names no lobby server.
constexpr const char* kFallbackLobbyAddress = "127.0.0.1";
constexpr int kFallbackLobbyPort = 10070;

}  // namespace

ZuStr DefaultLobbyAddress() {
  const ZuStr& address = TheApp().GetServerAddress();
  return address.Empty() ? ZuStr(kFallbackLobbyAddress) : address;
}

int DefaultLobbyPort() {
  const int port = TheApp().GetServerPort();
  // Zero and negative ports count as unset, so 0 gives 10070.
  return port > 0 ? port : kFallbackLobbyPort;
}

namespace {

// Constant-initialised, so a table installed by another file's static initialiser is not
// overwritten later.
const std::vector<ZuStr>& (*gChatMacroTable)() = nullptr;

}  // namespace

void SetChatMacroDefaults(const std::vector<ZuStr>& (*table)()) { gChatMacroTable = table; }

const std::vector<ZuStr>& DefaultChatMacros() {
  // The table is empty until the menus' texts are in.
  if (gChatMacroTable && !gChatMacroTable().empty()) return gChatMacroTable();
  static const std::vector<ZuStr> macros = {
      "Hi!",          "Good game!", "Nice catch!", "Ready?", "Let's go!",    "One more?",
      "Wait for me.", "I'm ready.", "Thanks!",     "Sorry!", "Well played.", "Bye!",
  };
  return macros;
}

GlobalSettings* GlobalSettings::Create() {
  // A second call deletes the earlier object, so pointers from `Get` must not be kept across it.
  gSettings = std::make_unique<GlobalSettings>();
  return gSettings.get();
}

GlobalSettings* GlobalSettings::Get() { return gSettings.get(); }

void GlobalSettings::Destroy() { gSettings.reset(); }

// The macros are copied here: a table that fills up later does not change settings already made.
GlobalSettings::GlobalSettings()
    : chatMacros(DefaultChatMacros()),
      netIPAddress(DefaultLobbyAddress()),
      netPort(std::to_string(DefaultLobbyPort())),
      albumNumber(AlbumCache::AlbumNum()) {}

void GlobalSettings::Save(OBStream& out) const {
  out << int32_t{kVersion} << netIPAddress << netPort;
  for (const ControllerMap& map : controllerConfigs) map.Save(out);
  options.Write(out);
  out << static_cast<int32_t>(chatMacros.size());
  for (const ZuStr& macro : chatMacros) out << macro;
  out << tutorialComplete;
}

void GlobalSettings::Load(IBStream& in) {
  // A later form is read as the latest; a negative one, as the first.
  const auto version = in.Get<int32_t>();
  in >> netIPAddress;
  // Versions 0 and 1 hold a different text at this place. It is read only to move the stream on,
  // and the port takes its default.
  if (version < 2) {
    in.Get<ZuStr>();
    netPort = std::to_string(DefaultLobbyPort());
  } else {
    in >> netPort;
  }
  controllerConfigs[0].Load(in);
  // Version 0 stored a single controller configuration; the other three stay as they were.
  if (version > 0) {
    for (int c = 1; c < kControllers; ++c) controllerConfigs[c].Load(in);
  }
  options.Read(in);
  if (version < 3) {
    const auto count = in.Get<int32_t>();
    // The old number and text pairs are skipped and the current macros kept. The `Fail` test ends
    // the loop early when the count exceeds the data.
    for (int32_t i = 0; i < count && !in.Fail(); ++i) {
      in.Get<int32_t>();
      in.Get<ZuStr>();
    }
  } else {
    // An empty text still takes 4 bytes, which bounds the count before the vector is resized.
    chatMacros.resize(in.ReadCount(4));
    for (ZuStr& macro : chatMacros) in >> macro;
  }
  if (version >= 4) in >> tutorialComplete;
}

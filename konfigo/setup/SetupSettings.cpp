/*
 * Turns the "key = value" lines of the settings file into a SetupSettings and keeps the loaded
 * copy for the program. Settings() loads and parses on its first call and answers from the stored
 * copy afterwards, so callers can ask whenever they need a value.
 */
#include "konfigo/setup/SetupSettings.h"

#include <array>

#include "host/base/Bytes.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/shell/app/System.h"

namespace konfigo {
namespace {

constexpr std::string_view kSettingsFile = "conf/setup.cnf";
constexpr size_t kSettingsCapacity = 4096;

// Carriage returns count as blanks here, so a file with CRLF line ends gives the same values as
// one with LF.
std::string_view Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

struct Loaded {
  SetupSettings settings;
  bool read = false;
};

}  // namespace

SetupSettings ParseSetupSettings(std::string_view text) {
  SetupSettings settings;
  const std::pair<std::string_view, std::string SetupSettings::*> keys[] = {
      {"upload_host", &SetupSettings::uploadHost},         {"lookup_host", &SetupSettings::lookupHost},
      {"cipher_key", &SetupSettings::cipherKey},           {"signup_user", &SetupSettings::signupUser},
      {"signup_password", &SetupSettings::signupPassword}, {"support_phone", &SetupSettings::supportPhone},
      {"lookup_proxy", &SetupSettings::lookupProxy},       {"signup_dial_us", &SetupSettings::signupDialUs},
      {"signup_dial_ca", &SetupSettings::signupDialCa}};
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The comment is cut off before the line is split, so a value can't contain "#". It may
    // contain "=", because the first one splits: "a = b=c" gives the key "a" and the value "b=c".
    line = Trim(line.substr(0, line.find('#')));
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    for (const auto& [name, member] : keys) {
      // A key that the file gives twice keeps its last value.
      if (key == name) settings.*member = std::string(value);
    }
  }
  return settings;
}

const SetupSettings& Settings() {
  Loaded& loaded = host::Device<Loaded>();
  if (!loaded.read) {
    // Set before the load, so a file that can't be read is tried and reported once and the
    // settings then stay empty.
    loaded.read = true;
    host::Bytes buffer(kSettingsCapacity);
    if (const auto size = FileLoad(kSettingsFile, buffer)) {
      loaded.settings = ParseSetupSettings(host::AsText(host::ByteView(buffer).first(*size)));
    } else {
      host::Printf("Settings(): Can't read %s\n", std::string(kSettingsFile).c_str());
    }
  }
  return loaded.settings;
}

}  // namespace konfigo

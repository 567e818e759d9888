// The network configuration database as a card holds it: the index, and the entry files that it names, with the
// sealed passwords that they may carry.

#include <string>
#include <vector>

#include "host/disc/FileService.h"
#include "host/net/ConfigDatabase.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

constexpr std::string_view kFolder = "host0:NET";
constexpr std::string_view kPath = "host0:NET/NETCNF";

/// The input's files, which a zero byte separates: the index first, then one for each of the index's lines.
std::vector<std::string_view> Files(std::string_view text) {
  std::vector<std::string_view> files;
  for (;;) {
    const size_t end = text.find('\0');
    files.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return files;
    text.remove_prefix(end + 1);
  }
}

/// The system name of an index line: its third field, as the index gives it.
std::string_view SystemName(std::string_view line) {
  for (int field = 0; field < 2; ++field) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find('\t'));
}

void Read(host::ByteView input) {
  namespace net = host::net;
  const auto files = Files(host::AsText(input));
  std::vector<std::string> written{std::string(kPath)};
  host::file::Save(kPath, host::AsBytes(files[0]));
  std::string_view index = files[0];
  index.remove_prefix(std::min(index.find('\n'), index.size()));
  for (size_t i = 1; i < files.size() && !index.empty(); ++i) {
    index.remove_prefix(1);
    const std::string_view name = SystemName(index.substr(0, index.find('\n')));
    index.remove_prefix(std::min(index.find('\n'), index.size()));
    // The device keeps every name inside its folder, whatever the index says.
    if (name.empty()) continue;
    written.push_back(std::string(kPath) + std::string(name));
    host::file::Save(written.back(), host::AsBytes(files[i]));
  }
  net::ConfigDatabase database{""};
  if (net::ConfigDatabase::Load(kPath, database) == 0) {
    for (const net::ConfigEntry* entry : database.List(net::EntryType::Combination)) {
      net::Combination combination;
      if (net::LoadCombination(kPath, entry->userName, combination) == 0) {
        combination.DialUp();
        combination.ToConfiguration();
      }
    }
  }
  for (const std::string& path : written) host::file::Remove(path);
}

const fuzz::Define kTarget({
    .prepare = [] { host::file::MakeDirectory(kFolder); },
    .read = [](const fuzz::Choice& choice) { Read(choice.input); },
});

}  // namespace

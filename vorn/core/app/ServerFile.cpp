#include "vorn/core/app/ServerFile.h"

#include <sstream>

namespace {

/// The labels are skipped unread.
constexpr std::string_view kAddressLabel = "IP ";
constexpr std::string_view kPortLabel = "PORT ";

template <class Value>
bool ReadLine(std::istream& file, std::string_view label, Value& value) {
  std::string line;
  return std::getline(file, line) && std::istringstream(line).ignore(std::ssize(label)) >> value;
}

}  // namespace

ServerEndpoint ParseServerFile(std::string_view text) {
  std::istringstream file{std::string(text)};
  std::string address;
  int port = 0;
  if (!ReadLine(file, kAddressLabel, address) || !ReadLine(file, kPortLabel, port)) return {};
  return {address, port};
}

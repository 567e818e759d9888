#include "vorn/core/app/ServerFile.h"

#include <cstdlib>
#include <sstream>

namespace {

/// The labels are skipped unread.
constexpr size_t kAddressLabelSize = std::string_view("IP ").size();
constexpr size_t kPortLabelSize = std::string_view("PORT ").size();

/// What follows the label. A line that ends the file without a line break keeps its last character, so that
/// "PORT 2000" at the very end still gives 2000.
std::string_view AfterLabel(std::string_view line, size_t labelSize) {
  return line.size() > labelSize ? line.substr(labelSize) : std::string_view();
}

}  // namespace

ServerEndpoint ParseServerFile(std::string_view text) {
  std::istringstream file{std::string(text)};
  std::string addressLine;
  std::string portLine;
  if (!std::getline(file, addressLine) || !std::getline(file, portLine)) return {};

  ServerEndpoint server;
  std::string address;
  if (std::istringstream(std::string(AfterLabel(addressLine, kAddressLabelSize))) >> address) server.address = address;
  // As atoi reads it: leading blanks, a sign, digits, and 0 when there are none.
  server.port = std::atoi(std::string(AfterLabel(portLine, kPortLabelSize)).c_str());
  return server;
}

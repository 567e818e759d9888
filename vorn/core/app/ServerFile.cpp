#include "vorn/core/app/ServerFile.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace {

/// The labels are skipped unread.
constexpr size_t kAddressLabelSize = std::string_view("IP ").size();
constexpr size_t kPortLabelSize = std::string_view("PORT ").size();
/// A read takes at most this many characters, so that a longer line is read in pieces.
constexpr size_t kMostPerRead = 127;

/// The next read of the file: through its line break, which it keeps, but no more than `kMostPerRead` characters.
std::optional<std::string_view> ReadLine(std::string_view& file) {
  if (file.empty()) return std::nullopt;
  const size_t lineBreak = file.find('\n');
  const size_t size = std::min(lineBreak == std::string_view::npos ? file.size() : lineBreak + 1, kMostPerRead);
  const std::string_view line = file.substr(0, size);
  file.remove_prefix(size);
  return line;
}

std::string_view AfterLabel(std::string_view line, size_t labelSize) {
  return line.size() > labelSize ? line.substr(labelSize) : std::string_view();
}

}  // namespace

ServerEndpoint ParseServerFile(std::string_view text) {
  const std::optional<std::string_view> addressLine = ReadLine(text);
  std::optional<std::string_view> portLine = ReadLine(text);
  if (!addressLine || !portLine) return {};

  ServerEndpoint server;
  std::string address;
  if (std::istringstream(std::string(AfterLabel(*addressLine, kAddressLabelSize))) >> address) server.address = address;
  // The line's last character goes, which is its line break when it has one.
  portLine->remove_suffix(1);
  // As atoi reads it: leading blanks, a sign, digits, and 0 when there are none.
  server.port = std::atoi(std::string(AfterLabel(*portLine, kPortLabelSize)).c_str());
  return server;
}

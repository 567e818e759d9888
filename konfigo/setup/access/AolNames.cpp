#include "konfigo/setup/access/AolNames.h"

#include <algorithm>
#include <cctype>

namespace konfigo {
namespace {

constexpr std::string_view kProfilePrefix = "aolnet/";
constexpr long kProfileDots = 5;

}  // namespace

int AolCheckProfileName(std::string_view name) {
  if (!name.starts_with(kProfilePrefix) || name.size() == kProfilePrefix.size()) return kAolNameInvalid;
  const std::string_view body = name.substr(kProfilePrefix.size());
  const bool plain =
      std::ranges::all_of(body, [](char c) { return c == '.' || std::isalnum(static_cast<unsigned char>(c)) != 0; });
  if (!plain || std::ranges::count(body, '.') != kProfileDots) return kAolNameInvalid;
  return kAolNameValid;
}

}  // namespace konfigo

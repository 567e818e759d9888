/*
 * Checks, takes apart and builds profile names by finding their dots, and derives a key from a
 * text. The functions that read or replace a field go by the dots alone and don't call
 * AolCheckProfileName, so a caller that needs a valid name checks it separately. Sizes count a
 * terminator, as for a C buffer.
 */
#include "konfigo/setup/access/AolNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace konfigo {
namespace {

constexpr std::string_view kProfilePrefix = "aolnet/";
constexpr const char* kProfilePattern = "aolnet/aol.dlp.%s.10181e001e010fUS1018.0004.prod";
constexpr long kProfileDots = 5;
constexpr size_t kMinFieldSize = 17;
constexpr size_t kMinNameSize = 68;
constexpr size_t kMaxValueLength = 16;
constexpr size_t kKeyCharacters = 8;

bool Alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

/// Where the `n`-th dot of the text is (n from 1), or npos.
size_t Dot(std::string_view text, int n) {
  size_t at = std::string_view::npos;
  for (int i = 0; i < n; ++i) {
    // Each search starts behind the dot found before; a text with too few dots ends the loop with
    // npos.
    at = text.find('.', at == std::string_view::npos ? 0 : at + 1);
    if (at == std::string_view::npos) break;
  }
  return at;
}

}  // namespace

int AolCheckProfileName(std::string_view name) {
  if (!name.starts_with(kProfilePrefix) || name.size() == kProfilePrefix.size()) return kAolNameInvalid;
  const std::string_view body = name.substr(kProfilePrefix.size());
  const bool plain = std::ranges::all_of(body, [](char c) { return c == '.' || Alnum(c); });
  if (!plain || std::ranges::count(body, '.') != kProfileDots) return kAolNameInvalid;
  return kAolNameValid;
}

int AolGetProfileField(std::string_view name, std::string& output, size_t size) {
  if (size < kMinFieldSize) return kAolNameInvalid;
  const size_t second = Dot(name, 2), third = Dot(name, 3);
  // A name without a second dot has no third either, so this one test covers both.
  // "aolnet/aol.dlp.joe.1.2.3" gives "joe".
  if (third == std::string_view::npos) return kAolNameInvalid;
  output = std::string(name.substr(second + 1, std::min(third - second - 1, size - 1)));
  return kAolNameValid;
}

int AolMakeProfileName(std::string_view value, const std::string* profileTemplate, std::string& output, size_t size) {
  if (size < kMinNameSize || value.size() > kMaxValueLength) return kAolNameInvalid;
  if (!profileTemplate) {
    // The pattern has 46 characters besides the value, so the longest name, 62, fits this buffer
    // and the smallest size accepted above.
    char text[kMinNameSize + kMaxValueLength + 1];
    std::snprintf(text, sizeof text, kProfilePattern, std::string(value).c_str());
    output = std::string(text).substr(0, size - 1);
    return kAolNameValid;
  }
  const std::string_view model = *profileTemplate;
  const size_t second = Dot(model, 2), third = Dot(model, 3);
  if (model.size() >= kMinNameSize || third == std::string_view::npos) return kAolNameInvalid;
  // Both dots survive: the head ends with the second and the tail begins with the third. A
  // template of 67 characters with an empty field can grow to 83, hence the cut that follows.
  output = std::string(model.substr(0, second + 1)) + std::string(value) + std::string(model.substr(third));
  output.resize(std::min(output.size(), size - 1));
  return kAolNameValid;
}

int AolMakeKey(std::string_view text, std::string& output, size_t size) {
  output.clear();
  if (size == 0) return kAolNameInvalid;
  // The eight characters are counted before the filter: "ab-cd.efgh" gives "abcdef".
  for (char c : text.substr(0, std::min(text.size(), kKeyCharacters))) {
    if (!Alnum(c)) continue;
    if (output.size() + 1 >= size) return kAolNameInvalid;
    output += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return kAolNameValid;
}

}  // namespace konfigo

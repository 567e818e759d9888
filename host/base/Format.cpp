/*
 * Builds strings from printf-style arguments and compares or lowers letters by ASCII rules alone,
 * whatever the locale.
 */
#include "host/base/Format.h"

#include <algorithm>
#include <cstdio>

namespace host {

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = FormatList(format, arguments);
  va_end(arguments);
  return text;
}

std::string FormatList(const char* format, va_list arguments) {
  va_list copy;
  // Measuring uses up a va_list, so it works on a copy and leaves the original for the printing
  // pass.
  va_copy(copy, arguments);
  // A formatting error gives a negative length, which becomes an empty text.
  std::string text(std::max(0, std::vsnprintf(nullptr, 0, format, copy)), '\0');
  va_end(copy);
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

namespace {

char Small(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string Lowercase(std::string_view text) {
  std::string small(text);
  std::ranges::transform(small, small.begin(), Small);
  return small;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Small(x) == Small(y); });
}

}  // namespace host

#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace host {

/// What printf would print, however long.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string FormatList(const char* format, va_list arguments);

/// The text with its ASCII capitals made small; every other byte stays as it is.
std::string Lowercase(std::string_view text);
/// Whether two texts are equal but for the case of their ASCII letters.
bool SameLetters(std::string_view a, std::string_view b);

}  // namespace host

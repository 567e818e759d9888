#pragma once

#include <cstdarg>
#include <string>

namespace host {

/// What printf would print, however long.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string FormatList(const char* format, va_list arguments);

}  // namespace host

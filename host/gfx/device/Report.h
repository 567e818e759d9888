#pragma once

namespace host::gfx {

/// Prints a line about something in a packet that is damaged or not built. Each line is printed once, and a flood of
/// different ones is cut short.
[[gnu::cold, gnu::format(printf, 1, 2)]] void ReportOnce(const char* format, ...);

}  // namespace host::gfx

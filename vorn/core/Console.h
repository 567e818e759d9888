#pragma once

// Diagnostics, printf-style formatting, and the stops for impossible states. Main thread only.

#include <cstdarg>
#include <ostream>

#include "vorn/core/ZuStr.h"

enum class ExprId;

/// The console as an unbuffered text stream.
std::ostream& ConsoleStream();
/// How many characters `ConsoleStream` has written since its last line break.
int ConsoleColumn();
/// The text as it stands, on the console stream.
[[gnu::format(printf, 1, 2)]] void ConsolePrintf(const char* format, ...);

inline constexpr int kNoticeLevel = 50;

/// Does nothing; it is the place for a debugger's breakpoint.
void DebugBreakHook(const char* text, int level);

/// These end the line themselves.
void ConsolePrint(const char* text, int level = kNoticeLevel);
void Alert(const char* text);
[[gnu::format(printf, 1, 2)]] void AlertF(const char* format, ...);
void AlertId(ExprId format, ...);
/// Prints only while the trace switch is on.
[[gnu::format(printf, 1, 2)]] void Trace(const char* format, ...);

[[gnu::format(printf, 2, 0)]] void FormatString(ZuStr& result, const char* format, va_list arguments);
[[gnu::format(printf, 1, 2)]] ZuStr FormatZuStr(const char* format, ...);
[[gnu::format(printf, 1, 0)]] ZuStr FormatZuStrV(const char* format, va_list arguments);
/// For messages. It escapes nothing, so Python text is made by the script evaluators instead.
ZuStr FormatExpr(ExprId format, ...);

/// At most 1023 characters, valid until the next call (of which they may be an argument).
[[gnu::format(printf, 1, 2)]] const char* MakeString(const char* format, ...);

/// What stands before the last '/', or failing that the last '\'. At most 255 characters, valid until the next call.
const char* PathDirectory(const char* path);

/// These halt the console with the message.
[[noreturn, gnu::format(printf, 1, 2)]] void Fatal(const char* format, ...);
[[noreturn]] void FatalId(ExprId format, ...);
[[noreturn]] void AssertFailed(const char* file, int line, const char* message);

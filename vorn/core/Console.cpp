/*
 * Sends diagnostic text through one output stream, whose buffer passes each write straight to the
 * host and tracks the column. The variadic functions gather their arguments and format the whole
 * text before they print, return or halt with it. Alerts and failed assertions call DebugBreakHook
 * first, so a breakpoint there stops before the text appears. MakeString and PathDirectory instead
 * return pointers into static buffers of their own, which their next call overwrites.
 */
#include "vorn/core/Console.h"

#include <array>
#include <streambuf>

#include "host/base/Format.h"
#include "host/kernel/System.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/ExprTable.h"

namespace {

constexpr int kAssertionLevel = 600;

// It sets up no put area, so characters are never held back: each write arrives in xsputn or
// overflow at once.
class ConsoleBuffer : public std::streambuf {
 public:
  int Column() const { return static_cast<int>(mColumn); }

 private:
  std::streamsize xsputn(const char* characters, std::streamsize count) override {
    const std::string_view text(characters, count);
    const size_t lineBreak = text.rfind('\n');
    // Text without a line break adds its length to the column. Otherwise only what follows the
    // last break counts: "ab\ncde" gives 6 - 2 - 1 = 3.
    mColumn = lineBreak == text.npos ? mColumn + text.size() : text.size() - lineBreak - 1;
    host::Print(text);
    return count;
  }

  int_type overflow(int_type value) override {
    const char character = traits_type::to_char_type(value);
    // The end-of-file value carries no character, so nothing is written for it, and not_eof turns
    // it into a result that still means success.
    if (value != traits_type::eof()) xsputn(&character, 1);
    return traits_type::not_eof(value);
  }

  size_t mColumn = 0;
};

struct Console {
  ConsoleBuffer buffer;
  // Declared after the buffer because members are built in order and the stream is built on it.
  std::ostream stream{&buffer};
};

/// Never destroyed, so that static destructors may print.
Console& TheConsole() {
  static Console* const console = new Console;
  return *console;
}

template <size_t Size>
const char* KeepIn(std::array<char, Size>& buffer, const std::string& text) {
  // The copy takes at most Size - 1 characters and returns how many it took, so the terminator
  // lands inside the buffer and longer text is cut.
  buffer[text.copy(buffer.data(), Size - 1)] = '\0';
  return buffer.data();
}

}  // namespace

std::ostream& ConsoleStream() { return TheConsole().stream; }

int ConsoleColumn() { return TheConsole().buffer.Column(); }

void ConsolePrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ConsoleStream() << FormatZuStrV(format, arguments);
  va_end(arguments);
}

void DebugBreakHook(const char*, int) {}

void ConsolePrint(const char* text, int level) {
  // The switch governs only this call of the hook; Alert and AssertFailed call it regardless.
  if (ConfigFlag4()) DebugBreakHook(text, level);
  ConsoleStream() << ZuStr(text) << std::endl;
}

void Alert(const char* text) {
  DebugBreakHook(text, kNoticeLevel);
  ConsoleStream() << "Alert! " << ZuStr(text) << std::endl;
}

void AlertF(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Alert(FormatZuStrV(format, arguments).c_str());
  va_end(arguments);
}

void AlertId(ExprId format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Both temporary strings live until the end of the full expression, so their pointers hold while
  // Alert runs.
  Alert(FormatZuStrV(GetExprString(format).c_str(), arguments).c_str());
  va_end(arguments);
}

void Trace(const char* format, ...) {
  // Testing the switch before formatting spares a silent trace that work.
  if (!ConfigTraceOn()) return;
  va_list arguments;
  va_start(arguments, format);
  ConsolePrint(FormatZuStrV(format, arguments).c_str());
  va_end(arguments);
}

void FormatString(ZuStr& result, const char* format, va_list arguments) { result = FormatZuStrV(format, arguments); }

ZuStr FormatZuStrV(const char* format, va_list arguments) { return host::FormatList(format, arguments); }

ZuStr FormatZuStr(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ZuStr text = FormatZuStrV(format, arguments);
  va_end(arguments);
  return text;
}

ZuStr FormatExpr(ExprId format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ZuStr text = FormatZuStrV(GetExprString(format).c_str(), arguments);
  va_end(arguments);
  return text;
}

const char* MakeString(const char* format, ...) {
  static std::array<char, 1024> buffer;
  va_list arguments;
  va_start(arguments, format);
  // The text is complete in its own string before the buffer is overwritten, which is what lets an
  // argument point at the previous result.
  const std::string text = host::FormatList(format, arguments);
  va_end(arguments);
  return KeepIn(buffer, text);
}

const char* PathDirectory(const char* path) {
  static std::array<char, 256> buffer;
  // Copied first, so that the path may itself be the result of the previous call.
  const std::string text = path;
  size_t cut = text.rfind('/');
  if (cut == text.npos) cut = text.rfind('\\');
  // "a/b/c.txt" gives "a/b", while "c.txt" and "/c.txt" both give empty text. A backslash counts
  // only when there is no '/' at all.
  return KeepIn(buffer, text.substr(0, cut == text.npos ? 0 : cut));
}

void Fatal(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const ZuStr message = FormatZuStrV(format, arguments);
  // Ended here because Halt does not come back.
  va_end(arguments);
  host::Halt(message);
}

void FatalId(ExprId format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const ZuStr message = FormatZuStrV(GetExprString(format).c_str(), arguments);
  va_end(arguments);
  host::Halt(message);
}

void AssertFailed(const char* file, int line, const char* message) {
  const ZuStr text = FormatZuStr("Assertion failed %s:%d: %s", file, line, message);
  DebugBreakHook(text.c_str(), kAssertionLevel);
  host::Halt(text);
}

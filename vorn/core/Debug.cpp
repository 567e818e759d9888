/*
 * Keeps the last notice in escaped form and hands it to the notify hook; a stop later builds its
 * message from that notice and the file being read. The printf-style helpers only format their
 * text and pass it to the Debug they are given.
 */
#include "vorn/core/Debug.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/stream/TextFileStream.h"

Debug TheDebug;

namespace {

bool Printable(unsigned char c) { return c == '\n' || c == '\t' || (c >= ' ' && c <= '~'); }

ZuStr Escaped(const ZuStr& text) {
  if (std::ranges::all_of(text.View(), [](unsigned char c) { return Printable(c); })) return text;
  ZuStr escaped;
  // Taken as unsigned, bytes from 0x80 up stay positive, so they fail the printable test and print
  // as two hex digits.
  for (const unsigned char c : text.View()) {
    if (Printable(c)) {
      escaped += static_cast<char>(c);
    } else {
      escaped += FormatZuStr("\\x%02X", c);
    }
  }
  return escaped;
}

}  // namespace

void Debug::Notify(ZuStr text) {
  mLastNotice = Escaped(text);
  mNotifyHook(mLastNotice.c_str());
}

void Debug::Fail() {
  if (mAbortHook) mAbortHook();
  // Passed as an argument and not as the format, so a percent sign in the text is harmless.
  Fatal("%s", StopText().c_str());
}

ZuStr Debug::StopText() const {
  if (mFileBeingRead.Empty()) return mLastNotice;
  return mLastNotice + "while reading " + Escaped(mFileBeingRead) + "\n";
}

void Debug::Print(const ZuStr& text) { mLastPrint = text; }

void Debug::OpenLog(const char* path) {
  CloseLog();
  mLog = std::make_unique<TextFileStream>(path);
  // A log that fails to open is reported and dropped, which leaves mLog null.
  if (mLog->fail()) {
    DebugNotify(*this, "Couldn't open log %s\n", path);
    CloseLog();
  }
}

void DebugNotify(Debug& debug, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ZuStr text = FormatZuStrV(format, arguments);
  va_end(arguments);
  debug.Notify(std::move(text));
}

Debug& DebugPrint(Debug& debug, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  debug.Print(FormatZuStrV(format, arguments));
  va_end(arguments);
  return debug;
}

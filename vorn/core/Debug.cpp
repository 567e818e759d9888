#include "vorn/core/Debug.h"

#include "vorn/core/Console.h"
#include "vorn/core/stream/TextFileStream.h"

Debug TheDebug;

void Debug::Notify(ZuStr text) {
  mLastNotice = std::move(text);
  mNotifyHook(mLastNotice.c_str());
}

void Debug::Fail() {
  if (mAbortHook) mAbortHook();
  Fatal("%s", mLastNotice.c_str());
}

void Debug::Print(const ZuStr& text) { mLastPrint = text; }

void Debug::OpenLog(const char* path) {
  CloseLog();
  mLog = std::make_unique<TextFileStream>(path);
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

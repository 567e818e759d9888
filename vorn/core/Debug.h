#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

#include "vorn/core/ZuStr.h"

/// The render engine's line to the outside: notices go to one hook, and an error it cannot survive to another.
class Debug {
 public:
  using NotifyHook = void (*)(const char* text);
  using AbortHook = void (*)();

  static void DefaultNotify(const char*) {}

  /// Null restores `DefaultNotify`.
  void SetNotifyHook(NotifyHook hook) { mNotifyHook = hook ? hook : DefaultNotify; }
  void SetAbortHook(AbortHook hook) { mAbortHook = hook; }

  /// Bytes that are not printable, such as those of a damaged file's names, are passed on as "\xNN".
  void Notify(ZuStr text);
  /// Calls the abort hook; without one, or if it returns, stops the program with `StopText`.
  [[noreturn]] void Fail();
  const ZuStr& LastNotice() const { return mLastNotice; }
  /// The file that the engine reads, which a stop names; empty for none. `DebugFileBeingRead` sets it.
  const ZuStr& FileBeingRead() const { return mFileBeingRead; }
  void SetFileBeingRead(ZuStr path) { mFileBeingRead = std::move(path); }
  /// What a stop says: the last notice, and the file being read.
  ZuStr StopText() const;

  /// Takes one piece of a dump, which nobody is shown: only the last piece is kept, and no log receives it.
  void Print(const ZuStr& text);
  const ZuStr& LastPrint() const { return mLastPrint; }
  /// How much the dumps say; 0 is the least.
  int DetailLevel() const { return mDetailLevel; }
  void SetDetailLevel(int level) { mDetailLevel = level; }

  void OpenLog(const char* path);
  void CloseLog() { mLog.reset(); }

  /// 1 from construction; nothing tests it.
  int32_t Enabled() const { return mEnabled; }
  int32_t Reserved() const { return mReserved; }

 private:
  AbortHook mAbortHook = nullptr;
  NotifyHook mNotifyHook = DefaultNotify;
  int32_t mEnabled = 1;
  int32_t mReserved = 0;
  int mDetailLevel = 0;
  ZuStr mLastNotice;
  ZuStr mLastPrint;
  ZuStr mFileBeingRead;
  std::unique_ptr<std::ostream> mLog;
};

/// Names the file being read for the stops of its lifetime, and then names the one before again.
class DebugFileBeingRead {
 public:
  DebugFileBeingRead(Debug& debug, ZuStr path) : mDebug(debug), mBefore(debug.FileBeingRead()) {
    debug.SetFileBeingRead(std::move(path));
  }
  DebugFileBeingRead(const DebugFileBeingRead&) = delete;
  DebugFileBeingRead& operator=(const DebugFileBeingRead&) = delete;
  ~DebugFileBeingRead() { mDebug.SetFileBeingRead(std::move(mBefore)); }

 private:
  Debug& mDebug;
  ZuStr mBefore;
};

extern Debug TheDebug;

/// A notice carries its own line break.
[[gnu::format(printf, 2, 3)]] void DebugNotify(Debug& debug, const char* format, ...);
[[gnu::format(printf, 2, 3)]] Debug& DebugPrint(Debug& debug, const char* format, ...);
/// Ends a chain of prints.
inline Debug& DebugNoOp(Debug& debug) { return debug; }
/// Follows a notice after which the program cannot go on.
[[noreturn]] inline void DebugFail(Debug& debug = TheDebug) { debug.Fail(); }
inline void SetNotifyCallback(Debug& debug, Debug::NotifyHook hook) { debug.SetNotifyHook(hook); }

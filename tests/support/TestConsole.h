#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "tests/support/Files.h"

namespace test {

/// A console that has just been switched on: time 0, no disc, an empty data folder, and its text captured.
/// The test's body is its main thread, and calls the host like any program.
class TestConsole {
 public:
  TestConsole();
  ~TestConsole();

  /// Names the image in the drive. Call it before the drive is first used.
  void UseDisc(const std::filesystem::path& image);
  void UseSampleDisc() { UseDisc(SampleDiscPath()); }

  /// The console's data folder, which is also the place for a test's own files.
  const std::filesystem::path& Directory() const { return mDirectory.Path(); }

  /// Everything printed so far.
  const std::string& Text() const { return mText; }
  /// Everything printed since the last call.
  std::string TakeText() { return std::exchange(mText, {}); }

 private:
  TemporaryDirectory mDirectory;
  std::string mText;
};

/// A fixture with a fresh console, which outlives the members of derived fixtures.
class ConsoleTest : public testing::Test, public TestConsole {};

/// Lets console time pass.
void RunFor(host::Time duration);
/// Lets time pass, a millisecond at a time, until `done()` holds. False when `limit` passes first.
[[nodiscard]] bool RunUntil(const std::function<bool()>& done, host::Time limit = std::chrono::seconds(10));

/// How `body`, or any thread meanwhile, ended the program; nothing when `body` returned.
std::optional<host::Stop> CatchStop(const std::function<void()>& body);
/// The message with which `body` halted the console; empty when it did not.
std::string HaltMessage(const std::function<void()>& body);

}  // namespace test

/*
 * Switches the process's one console on and off around a test, and wraps the ways a test lets time
 * pass or sees a program stop. Settings are global, so the destructor puts the defaults back.
 */
#include "tests/support/TestConsole.h"

#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"

namespace test {

TestConsole::TestConsole() {
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = Directory()};
  host::RedirectText([this](std::string_view text) { mText += text; });
}

TestConsole::~TestConsole() {
  host::ResetConsole();
  host::GetSettings() = {};
  if (testing::Test::HasFailure() && !mText.empty()) std::cout << "Console text:\n" << mText << std::endl;
}

void TestConsole::UseDisc(const std::filesystem::path& image) { host::GetSettings().disc = image; }

void RunFor(host::Time duration) { host::Delay(duration); }

// Asks done() before any time passes and once more at the deadline, so a condition met exactly
// then still counts.
bool RunUntil(const std::function<bool()>& done, host::Time limit) {
  const host::Time deadline = host::Now() + limit;
  while (!done()) {
    if (host::Now() >= deadline) return false;
    RunFor(std::chrono::milliseconds(1));
  }
  return true;
}

std::optional<host::Stop> CatchStop(const std::function<void()>& body) {
  try {
    body();
  } catch (const host::Stop& stop) {
    return stop;
  }
  return std::nullopt;
}

std::string HaltMessage(const std::function<void()>& body) {
  const auto stop = CatchStop(body);
  // A stop for any other reason gives the empty string too.
  return stop && stop->reason == host::Stop::Reason::Halt ? stop->text : "";
}

}  // namespace test

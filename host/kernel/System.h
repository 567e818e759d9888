#pragma once

// The console as a whole: its text output, and the three ways in which a program ends.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// Console text, which goes to standard output.
void Print(std::string_view text);
[[gnu::format(printf, 1, 2)]] void Printf(const char* format, ...);
/// Sends console text to `sink` instead, until the console is reset.
void RedirectText(std::function<void(std::string_view)> sink);

/// Stops the console with a message and status 1. Stands wherever a program would loop for ever.
[[noreturn]] void Halt(std::string_view message);

/// Replaces the program by the one at a disc path, which gets that path as argument 0 and then `arguments`.
[[noreturn]] void LoadAndExecute(std::string_view path, std::vector<std::string> arguments);

/// Switches the console off, with status 0.
[[noreturn]] void PowerOff();

/// With a handler, the power button only calls it, as an interrupt, and leaves PowerOff to the program.
void SetPowerButtonHandler(std::function<void()> handler);
void PressPowerButton();

/// Why a program ended.
struct Stop {
  enum class Reason { Halt, Execute, PowerOff };
  Reason reason;
  std::string text;  ///< the message, or the path to execute
  std::vector<std::string> arguments;
};

/// `handler` ends the process. Without one, as in tests, the Stop is thrown on the main thread. It is no
/// std::exception, so that a program's own error handling lets it pass.
void SetStopHandler(std::function<void(const Stop&)> handler);

}  // namespace host

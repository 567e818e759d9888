/*
 * Carries the console's text to a sink or standard output, and ends the program. Halt,
 * LoadAndExecute and PowerOff each describe their case in a Stop and pass it to EndProgram, which
 * does not return. The sink and the power button's handler are device state, while the stop
 * handler is a plain static.
 */
#include "host/kernel/System.h"

#include <cstdio>

#include "host/base/Format.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"

namespace host {
namespace {

struct TextOutput {
  std::function<void(std::string_view)> sink;
};

struct PowerButton {
  /// A module's handler goes with the module.
  void OnIopReboot() {
    // A handler set from the main processor stays. Once the handler is dropped, a press switches
    // the console off.
    if (processor == Processor::Iop) handler = nullptr;
  }

  std::function<void()> handler;
  Processor processor = Processor::Ee;
};

std::function<void(const Stop&)>& StopHandler() {
  static std::function<void(const Stop&)> handler;
  return handler;
}

[[noreturn]] void EndProgram(const Stop& stop) {
  // Should the handler return, the throw still keeps the promise not to.
  if (StopHandler()) StopHandler()(stop);
  throw stop;
}

}  // namespace

void Print(std::string_view text) {
  if (text.empty()) return;
  if (const auto& sink = Device<TextOutput>().sink) {
    sink(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Formatting comes first, so a sink gets the whole text in one call.
  const std::string text = FormatList(format, arguments);
  va_end(arguments);
  Print(text);
}

void RedirectText(std::function<void(std::string_view)> sink) { Device<TextOutput>().sink = std::move(sink); }

void Halt(std::string_view message) { EndProgram({Stop::Reason::Halt, std::string(message)}); }

void LoadAndExecute(std::string_view path, std::vector<std::string> arguments) {
  EndProgram({Stop::Reason::Execute, std::string(path), std::move(arguments)});
}

void PowerOff() { EndProgram({Stop::Reason::PowerOff}); }

void SetPowerButtonHandler(std::function<void()> handler) {
  // The caller's processor is kept with the handler, so that a press later interrupts that same
  // one.
  Device<PowerButton>() = {std::move(handler), CurrentProcessor()};
}

void PressPowerButton() {
  const PowerButton& button = Device<PowerButton>();
  // PowerOff does not return, so below this line there is a handler to run.
  if (!button.handler) PowerOff();
  RunAsInterrupt(button.processor, button.handler);
}

void SetStopHandler(std::function<void(const Stop&)> handler) { StopHandler() = std::move(handler); }

}  // namespace host

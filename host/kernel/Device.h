#pragma once

#include <functional>

#include "host/kernel/Clock.h"

namespace host {

namespace detail {
void AddDevice(std::function<void()> destroy, std::function<void()> onIopReboot);
}

/// The console's one `T`, default-constructed on first use. This is where a device keeps its state: it is destroyed,
/// latest first, when the console is switched off, executes another program or is reset for the next test.
/// If `T` has a public `void OnIopReboot()`, that is called when the I/O processor reboots.
template <class T>
T& Device() {
  static T* instance = nullptr;
  if (!instance) [[unlikely]] {
    instance = new T();
    detail::AddDevice(
        [] {
          delete instance;
          instance = nullptr;
        },
        [] {
          if constexpr (requires { instance->OnIopReboot(); }) instance->OnIopReboot();
        });
  }
  return *instance;
}

/// Ends the threads and destroys the devices before the process ends. The caller must not wait afterwards.
void ShutDownConsole();

/// Ends every thread but the main one, which must be the caller, destroys the devices, and leaves a console that has
/// just been switched on. The settings stay.
void ResetConsole();

/// Likewise, but with the clock where an earlier program left it.
void ResumeConsole(Time now);

/// The kernel's share of a reboot: ends the I/O processor's threads, tells the devices and empties its memory.
void ResetIop();

}  // namespace host

#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace host {

/// What a module answers to being started or stopped.
enum class Residency { Resident = 0, Gone = 1, Removable = 2 };

/// A program for the I/O processor. Each load makes a new object, and unloading or a reboot destroys it, so a module
/// keeps all its state, threads and servers in members. Start and Stop run on a thread of the I/O processor.
class Module {
 public:
  virtual ~Module() = default;

  /// Argument 0 is the path that the module was loaded from.
  virtual Residency Start(std::span<const std::string> arguments) = 0;

  /// Asked only of a Removable module, which agrees with Gone. Argument 0 is "self" or "other": who is asking.
  virtual Residency Stop(std::span<const std::string> /*arguments*/) { return Residency::Gone; }
};

using ModuleFactory = std::function<std::unique_ptr<Module>()>;

/// `file` is the module's file name without folder and extension, in lower case; `name` is what it calls itself.
void RegisterModule(std::string_view file, std::string_view name, ModuleFactory factory);

/// At namespace scope: `const host::ModuleRegistration<Quorra> kRegistration("quorra");`
template <class T>
struct ModuleRegistration {
  explicit ModuleRegistration(std::string_view file, std::string_view name = {}) {
    RegisterModule(file, name.empty() ? file : name, [] { return std::make_unique<T>(); });
  }
};

}  // namespace host

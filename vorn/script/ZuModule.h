#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "vorn/core/ZuStr.h"

// The Python module "zu". A command is a function and one static `ZuCommand`, in any source file:
//
//   const ZuCommand kAddJuice("add_juice", "requires 1 arg", [](int amount) { ... });
//   const ZuCommand kZoneDump("zone_dump", [] { ZoneDump(); });
//   const ZuCommand kClock("clock", [](const ZuArgs& args) -> ZuResult { ... });
//
// Commands may run in the middle of a frame. A `std::exception` that leaves one becomes a RuntimeError.

namespace Py {
class Object;
class Tuple;
}  // namespace Py

/// These end a command with that Python error.
[[noreturn]] void RaiseTypeError(std::string_view text);
[[noreturn]] void RaiseNameError(std::string_view text);
[[noreturn]] void RaiseIndexError(std::string_view text);
[[noreturn]] void RaiseRuntimeError(std::string_view text);

/// A command's arguments. Reading one that is missing, or of the wrong kind, raises a Python error.
class ZuArgs {
 public:
  explicit ZuArgs(const Py::Tuple& tuple) : mTuple(tuple) {}

  int Count() const;
  /// Raises a TypeError of that text unless there are exactly `count` arguments.
  void Require(int count, std::string_view usage) const;

  int Int(int index) const;
  /// Converted as Python's int() converts it; true when the whole value is not zero, however large.
  bool Switch(int index) const;
  float Float(int index) const;
  ZuStr String(int index) const;
  /// The string form of an argument of any kind.
  ZuStr Text(int index) const;
  Py::Object Object(int index) const;

 private:
  const Py::Tuple& mTuple;
};

using ZuObjectMaker = Py::Object (*)();
/// What a command answers: None, an int, a string, or whatever a function makes.
using ZuResult = std::variant<std::monostate, int, ZuStr, ZuObjectMaker>;

namespace ZuModule {

using Body = std::function<ZuResult(const ZuArgs&)>;

/// For static initialisers: a command added after `InitModule` is not in the module.
void AddCommand(const char* name, Body body);
/// Creates the module in the running interpreter.
void InitModule();

}  // namespace ZuModule

/// Registers a command. The function returns nothing, an int, a `ZuStr` or a `ZuResult`.
class ZuCommand {
 public:
  /// For a function that reads a `ZuArgs` itself, or takes nothing and lets any arguments pass.
  template <typename Function>
  ZuCommand(const char* name, Function function) {
    ZuModule::AddCommand(name, [function](const ZuArgs& args) {
      if constexpr (std::is_invocable_v<Function>)
        return Answer(function);
      else
        return Answer(function, args);
    });
  }

  /// For a function with parameters of type int, bool, float or `ZuStr`, the last of which may be `std::optional`.
  /// Any other number of arguments raises a TypeError with the text `usage`.
  template <typename Function>
  ZuCommand(const char* name, const char* usage, Function function) {
    ZuModule::AddCommand(
        name, [usage, typed = std::function(function)](const ZuArgs& args) { return CallTyped(typed, usage, args); });
  }

 private:
  template <typename T>
  static constexpr bool kIsOptional = requires(T value) {
    value.has_value();
  };

  static ZuResult Answer(const auto& function, const auto&... values) {
    if constexpr (std::is_void_v<decltype(function(values...))>) {
      function(values...);
      return {};
    } else {
      return function(values...);
    }
  }

  template <typename T>
  static T Convert(const ZuArgs& args, int index) {
    if constexpr (kIsOptional<T>)
      return index < args.Count() ? T(Convert<typename T::value_type>(args, index)) : std::nullopt;
    else if constexpr (std::is_same_v<T, ZuStr>)
      return args.String(index);
    else if constexpr (std::is_floating_point_v<T>)
      return args.Float(index);
    else
      return static_cast<T>(args.Int(index));
  }

  template <typename Result, typename... Parameters>
  static ZuResult CallTyped(const std::function<Result(Parameters...)>& function, const char* usage,
                            const ZuArgs& args) {
    constexpr int kMost = sizeof...(Parameters);
    constexpr int kFewest = kMost - (0 + ... + kIsOptional<std::decay_t<Parameters>>);
    if (args.Count() < kFewest || args.Count() > kMost) RaiseTypeError(usage);
    const auto values = [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) {
      // The braces make the conversions run from left to right.
      return std::tuple<std::decay_t<Parameters>...>{Convert<std::decay_t<Parameters>>(args, kIndex)...};
    }
    (std::make_integer_sequence<int, kMost>());
    return std::apply([&](const auto&... value) { return Answer(function, value...); }, values);
  }
};

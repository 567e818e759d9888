/*
 * Turns the menu's launch arguments into numbers and keeps the originals, so that `ReturnToMenu`
 * can pass them back with the result filled in.
 */
#include "vorn/core/app/HandOver.h"

#include "host/gfx/Display.h"
#include "host/kernel/System.h"

namespace {

constexpr int kValueCount = 8;
constexpr size_t kResultArgument = 9;

/// Takes any character for a digit, and wraps.
uint16_t ValueOf(std::string_view text) {
  uint16_t value = 0;
  // "16" gives 1, then 10 + 6 = 16; "65536" wraps to 0.
  for (const char digit : text) value = static_cast<uint16_t>(value * 10 + (digit - '0'));
  return value;
}

}  // namespace

HandOver ParseLaunchArgs(int argc, const char* const* argv) {
  HandOver handOver{{argv, argv + argc}};
  // `argc` counts the program's path too, so nine or more means that arguments 1 to 8 are all
  // there.
  if (argc > kValueCount) {
    const auto next = [&argv] { return ValueOf(*++argv); };
    // Braced initialisers are evaluated left to right, which is what matches each `next()` to its
    // field.
    handOver.values = {next(), next(), next(), next(), next(), next(), {next(), next()}};
  }
  return handOver;
}

void ReturnToMenu(const HandOver& handOver, int result) {
  host::gfx::PutDisplay({});  // both circuits off: a black screen

  std::vector<std::string> arguments = handOver.arguments;
  if (arguments.size() > kResultArgument) arguments[kResultArgument] = std::to_string(result);
  host::LoadAndExecute("cdrom0:\\KIOSKA\\KIOSKA.ELF;1", std::move(arguments));
}

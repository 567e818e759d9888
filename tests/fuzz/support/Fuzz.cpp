/*
 * Keeps the program's one fuzz target and drives it from libFuzzer's two entry points. A Define
 * registers the target during static initialisation, so it is in place when LLVMFuzzerInitialize
 * starts the console and then calls prepare. Every input is then read on that same console.
 */
#include "tests/fuzz/support/Fuzz.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"

namespace fuzz {
namespace {

// A function-local static is built on first use, so a Define in another source file can safely run
// before this file's statics.
Target& TheTarget() {
  static Target target;
  return target;
}

void StartConsole() {
  std::string folder = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
  if (!mkdtemp(folder.data())) std::abort();
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = folder};
  host::RedirectText([](std::string_view) {});
}

}  // namespace

// With 2 choices, the bytes 5, 9 give which 1 and input 9; empty data gives which 0.
Choice::Choice(host::ByteView data, int choices)
    : which(choices > 1 && !data.empty() ? data[0] % choices : 0),
      input(choices > 1 && !data.empty() ? data.subspan(1) : data) {}

Define::Define(Target target) {
  if (TheTarget().read) std::abort();
  TheTarget() = std::move(target);
}

void StartNetwork(const char* module) {
  constexpr int kStartPolls = 5000;
  if (host::LoadModule(module) <= 0) std::abort();
  host::net::Configure({});
  for (int i = 0; i < kStartPolls; ++i) {
    const auto status = host::net::Interface(1);
    if (status && status->state == host::net::InterfaceState::Started) return;
    host::Delay(std::chrono::milliseconds(1));
  }
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fuzz::TheTarget().read) std::abort();
  fuzz::StartConsole();
  fuzz::TheTarget().prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Target& target = fuzz::TheTarget();
  const fuzz::Choice choice(host::ByteView(data, size), target.choices);
  try {
    target.read(choice);
  } catch (const host::Stop&) {
  }
  // Also reached after a host::Stop; any other exception leaves the function first.
  target.finish();
  return 0;
}

#pragma once

// What every fuzz target shares: a console switched on once, with a data folder of its own and its text thrown
// away, and a guard that takes a halt for the clear refusal that it is.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/base/Bytes.h"
#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"

namespace fuzz {

/// Call it from LLVMFuzzerInitialize.
inline void StartConsole() {
  std::string folder = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
  if (!mkdtemp(folder.data())) std::abort();
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = folder};
  host::RedirectText([](std::string_view) {});
}

/// Loads the network stack's module and brings the adaptor up, as a program does before its first connection.
inline void StartNetwork(const char* module) {
  constexpr int kStartPolls = 5000;
  if (host::LoadModule(module) <= 0) std::abort();
  host::net::Configure({});
  for (int i = 0; i < kStartPolls; ++i) {
    const auto status = host::net::Interface(1);
    if (status && status->state == host::net::InterfaceState::Started) return;
    host::Delay(std::chrono::milliseconds(1));
  }
}

template <class Body>
void Guard(Body body) {
  try {
    body();
  } catch (const host::Stop&) {
  }
}

/// The first byte chooses among `choices` readers; the rest is their input.
struct Choice {
  Choice(const uint8_t* data, size_t size, int choices)
      : which(size ? data[0] % choices : 0), input(size ? data + 1 : data, size ? size - 1 : 0) {}
  int which;
  host::ByteView input;
};

}  // namespace fuzz

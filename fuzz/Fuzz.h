#pragma once

// What every fuzz target shares: a console switched on once, with a data folder of its own and its text thrown
// away, and a guard that takes a halt for the clear refusal that it is.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/base/Bytes.h"
#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"

namespace fuzz {

/// Call it from LLVMFuzzerInitialize.
inline void StartConsole() {
  std::string folder = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
  if (!mkdtemp(folder.data())) std::abort();
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = folder};
  host::RedirectText([](std::string_view) {});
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

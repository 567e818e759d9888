// vorn's render files, and the texture levels that they name.

#include <vector>

#include "fuzz/Fuzz.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/Streams.h"
#include "vorn/render/objects/material/TexLevel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartConsole();
  Rnd::Manager::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Choice choice(data, size, 2);
  fuzz::Guard([&] {
    if (choice.which == 0) {
      Rnd::BufStream in(choice.input);
      Rnd::Manager::Load(in);
    } else {
      // The fuzzer's bytes are const and stay its own, so the reader gets a mutable copy.
      std::vector<uint8_t> copy(choice.input.begin(), choice.input.end());
      Rnd::ReadTexLevel(copy);
    }
  });
  // Stands outside the guard so that it also runs after a halt cut a load short; otherwise one
  // input's leftovers could affect the next.
  Rnd::Manager::DeleteAll();
  return 0;
}

// The messages that consoles send each other during a game, and the lobby's frames around them.

#include <vector>

#include "fuzz/Frames.h"
#include "fuzz/Fuzz.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/online/RtKeyStore.h"

namespace {

constexpr int32_t kSlot = 1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Choice choice(data, size, 2);
  fuzz::Guard([&] {
    if (choice.which == 0) {
      IOBMemStream in(host::Bytes(choice.input.begin(), choice.input.end()));
      while (!in.Fail() && in.Remaining() > 0) {
        if (!MessageRegistry::ReadNet(in)) break;
      }
    } else {
      RtKeyContextCreate(kSlot, 4, nullptr);
      fuzz::ReadFrames(choice.input, kSlot);
      RtKeyContextDestroyAll(0);
    }
  });
  return 0;
}

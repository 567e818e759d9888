// The messages that consoles send each other during a game, and the lobby's frames around them.

#include <vector>

#include "tests/fuzz/support/Frames.h"
#include "tests/fuzz/support/Fuzz.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/online/RtKeyStore.h"

namespace {

constexpr int32_t kSlot = 1;

const fuzz::Define kTarget({
    .choices = 2,
    .read =
        [](const fuzz::Choice& choice) {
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
        },
});

}  // namespace

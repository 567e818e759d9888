// The messages that consoles send each other during a game, and the lobby's frames around them.

#include <vector>

#include "fuzz/Fuzz.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/online/RtComm.h"
#include "vorn/online/RtFrame.h"
#include "vorn/online/RtKeyStore.h"

namespace {

constexpr int32_t kSlot = 1;

void ReadFrames(host::ByteView bytes) {
  static uint8_t scratch[4096];
  RtByteRing ring;
  if (RtByteRingCreate(&ring, sizeof scratch, scratch) != 0) return;
  RtKeyContextCreate(kSlot, 4, nullptr);
  // In pieces, as a connection delivers them.
  size_t offset = 0;
  while (offset < bytes.size()) {
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(bytes.size() - offset, 700));
    if (RtByteRingWrite(&ring, bytes.data() + offset, piece) != 0) break;
    offset += piece;
    RtFrame frame;
    int32_t result;
    while ((result = RtFrameRead(&ring, kSlot, &frame)) == 0 || result == kRtFrameDropped) {
      if (result == 0) RtByteRingConsume(&ring, frame.size);
    }
    if (result != kRtFrameNeedMore) break;
  }
  RtKeyContextDestroyAll(0);
  RtByteRingFree(&ring);
}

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
      ReadFrames(choice.input);
    }
  });
  return 0;
}

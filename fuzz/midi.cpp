// Standard MIDI files as vorn reads its levels.

#include "fuzz/Fuzz.h"
#include "vorn/core/stream/ZuStream.h"
#include "vorn/music/level/MidiReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Choice choice(data, size, 2);
  fuzz::Guard([&] {
    ZuMemStream stream("fuzz.mid", choice.input);
    stream.SetSwap(true);
    ZuChunkReader chunks(stream, false);
    Mid::Receiver receiver;
    // Either way of taking the events of one tick.
    Mid::Reader(chunks, receiver,
                choice.which ? +[](const Mid::Event& a, const Mid::Event& b) { return a.status < b.status; } : nullptr)
        .Read();
  });
  return 0;
}

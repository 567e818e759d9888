// Standard MIDI files as vorn reads its levels.

#include "tests/fuzz/support/Fuzz.h"
#include "vorn/core/stream/ZuStream.h"
#include "vorn/music/level/MidiReader.h"

namespace {

const fuzz::Define kTarget({
    .choices = 2,
    .read =
        [](const fuzz::Choice& choice) {
          ZuMemStream stream("fuzz.mid", choice.input);
          stream.SetSwap(true);
          ZuChunkReader chunks(stream, false);
          Mid::Receiver receiver;
          // Either way of taking the events of one tick.
          const auto byStatus = +[](const Mid::Event& a, const Mid::Event& b) { return a.status < b.status; };
          Mid::Reader(chunks, receiver, choice.which ? byStatus : nullptr).Read();
        },
});

}  // namespace

// Program streams, taken apart as the movie players take them.

#include "host/movie/Splitter.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

/// Fed as a ring of two halves, where the split falls, as the players read it.
void Split(host::ByteView file) {
  host::movie::Splitter splitter;
  size_t seen = 0;
  const auto take = [&](const host::movie::StreamPacket& packet) {
    for (size_t i = 0; i < packet.data.Size(); i += 97) seen += packet.data[i];
    return true;
  };
  splitter.AddStream(host::movie::StreamType::Video, 0, take);
  splitter.AddStream(host::movie::StreamType::Pcm, 0, take);
  const size_t half = file.size() / 2;
  size_t offset = 0;
  while (offset < file.size()) {
    const host::movie::RingView rest =
        offset < half ? host::movie::RingView{file.subspan(offset, half - offset), file.subspan(half)}
                      : host::movie::RingView{file.subspan(offset), {}};
    const size_t used = splitter.Split(rest);
    if (used == 0) break;
    offset += used;
  }
}

const fuzz::Define kTarget({.read = [](const fuzz::Choice& choice) { Split(choice.input); }});

}  // namespace

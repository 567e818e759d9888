// Program streams, taken apart as the movie players take them.

#include "fuzz/Fuzz.h"
#include "host/movie/Splitter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const host::ByteView file(data, size);
  fuzz::Guard([&] {
    host::movie::Splitter splitter;
    size_t seen = 0;
    const auto take = [&](const host::movie::StreamPacket& packet) {
      for (size_t i = 0; i < packet.data.Size(); i += 97) seen += packet.data[i];
      return true;
    };
    splitter.AddStream(host::movie::StreamType::Video, 0, take);
    splitter.AddStream(host::movie::StreamType::Pcm, 0, take);
    // Fed as a ring of two halves, where the split falls, as the players read it.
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
  });
  return 0;
}

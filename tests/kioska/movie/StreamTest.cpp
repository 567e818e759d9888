#include <gmock/gmock.h>

#include <cstring>
#include <numeric>

#include "host/gfx/Dma.h"
#include "host/sound/Sound.h"
#include "kioska/movie/AudioOut.h"
#include "kioska/movie/IpuInputRing.h"
#include "kioska/movie/StreamInput.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

using host::Bytes;
using host::gfx::Channel;

using StreamTest = test::ConsoleTest;

/// What the decoder would pull from the to-IPU channel now.
Bytes PullAll() {
  Bytes out;
  host::gfx::DmaChannel& channel = host::gfx::GetChannel(Channel::ToIpu);
  for (host::ByteView piece; !(piece = channel.Pull(1)).empty();) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

uint32_t Write(IpuInputRing& ring, const Bytes& source, size_t& sent, size_t most = SIZE_MAX) {
  const RingArea area = ring.FreeArea();
  const size_t size = std::min({source.size() - sent, size_t{area.Size()}, most});
  const size_t first = std::min<size_t>(size, area.firstSize);
  std::memcpy(area.first, source.data() + sent, first);
  if (size > first) std::memcpy(area.second, source.data() + sent + first, size - first);
  ring.Commit(static_cast<uint32_t>(size));
  sent += size;
  return static_cast<uint32_t>(size);
}

TEST_F(StreamTest, IpuRingHandsWholeUnitsToTheChannelAcrossItsWrap) {
  IpuInputRing ring(4, 8);
  Bytes source(30000);
  std::iota(source.begin(), source.end(), 0);
  EXPECT_EQ(ring.FreeArea().Size(), 2 * IpuInputRing::kUnitBytes);

  // Less than a unit is kept back until the ring is padded.
  size_t sent = 0;
  Write(ring, source, sent, 1000);
  ASSERT_TRUE(ring.AddDma());
  EXPECT_TRUE(PullAll().empty());
  EXPECT_EQ(ring.Count(), 1000);

  Bytes received;
  while (sent < source.size()) {
    Write(ring, source, sent);
    ring.AddDma();
    const Bytes piece = PullAll();  // the chain runs dry on its REFE tag, and resumes with the next units
    received.insert(received.end(), piece.begin(), piece.end());
    ASSERT_LE(ring.DmaUnits(), 2u);
  }
  ring.Pad();
  ring.AddDma();
  const Bytes last = PullAll();
  received.insert(received.end(), last.begin(), last.end());
  ASSERT_EQ(received.size(), host::RoundUp<size_t>(source.size(), IpuInputRing::kUnitBytes));
  EXPECT_TRUE(std::equal(source.begin(), source.end(), received.begin()));
  EXPECT_TRUE(std::all_of(received.begin() + source.size(), received.end(), [](uint8_t b) { return b == 0; }));
  ring.AddDma();
  EXPECT_EQ(ring.Count(), 0u);
}

TEST_F(StreamTest, IpuRingRefusesWhileStoppedAndRewindsOverWhatTheDecoderHeld) {
  IpuInputRing ring(8, 8);
  Bytes source(3 * IpuInputRing::kUnitBytes);
  std::iota(source.begin(), source.end(), 7);
  size_t sent = 0;
  Write(ring, source, sent);
  ring.AddDma();
  host::gfx::DmaChannel& channel = host::gfx::GetChannel(Channel::ToIpu);
  const host::ByteView pulled = channel.Pull(130);  // a tag at a time: the first unit
  const Bytes first(pulled.begin(), pulled.end());
  ASSERT_EQ(first.size(), 128 * 16u);

  ring.StopDma({.queuedQuadwords = 4, .bitPointer = 0x45});
  EXPECT_FALSE(ring.AddDma());
  EXPECT_EQ(ring.RestartDma(), 0x45u);
  EXPECT_TRUE(ring.Active());
  // The four quadwords that the decoder's queue held come again, the rest follows.
  const Bytes rest = PullAll();
  ASSERT_EQ(rest.size(), source.size() - first.size() + 4 * 16);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), source.begin() + first.size() - 4 * 16));
}

TEST_F(StreamTest, TimeStampsAreFoundByTheirBytesAndTrimmedByNewerPackets) {
  IpuInputRing ring(4, 3);
  host::gfx::DmaChannel& channel = host::gfx::GetChannel(Channel::ToIpu);
  const uint32_t data = host::gfx::ToDmaAddress(ring.Data());
  ASSERT_TRUE(ring.PutTimeStamp({100, -1, 0, 1500}));
  ASSERT_TRUE(ring.PutTimeStamp({200, 190, 1500, 1000}));  // over the boundary of units 0 and 1
  // Wrapping round, a packet without stamps overwrites all of the first one's bytes and stores nothing.
  ASSERT_TRUE(ring.PutTimeStamp({-1, -1, 8000, 1692}));
  EXPECT_EQ(ring.StampsHeld(), 1u);

  channel.address = data + 2100;
  const host::movie::TimeStamps found = ring.GetTimeStamp();
  EXPECT_EQ(std::pair(found.pts, found.dts), std::pair(int64_t{200}, int64_t{190}));
  EXPECT_EQ(ring.GetTimeStamp().pts, -1);  // given out once

  ASSERT_TRUE(ring.PutTimeStamp({1, 1, 0, 10}));
  ASSERT_TRUE(ring.PutTimeStamp({2, 2, 10, 10}));
  ASSERT_TRUE(ring.PutTimeStamp({3, 3, 20, 10}));
  EXPECT_FALSE(ring.PutTimeStamp({4, 4, 30, 10}));
}

TEST(StreamName, DiscPathsBecomeUpperCaseWithAVersionAndOthersGoToTheirDevice) {
  const struct {
    const char* path;
    bool disc;
    const char* name;
  } cases[] = {
      {"cdrom0:\\movies/net.pss", true, "\\MOVIES\\NET.PSS;1"},
      {"cdrom0:\\MOVIES\\HLP.PSS;1", true, "\\MOVIES\\HLP.PSS;1"},
      {"movies/net.pss", false, "host0:movies/net.pss"},
      {"host0:data/x.pss", false, "host0:data/x.pss"},
  };
  for (const auto& c : cases) {
    const StreamName name = MakeStreamName(c.path);
    EXPECT_EQ(name.disc, c.disc) << c.path;
    EXPECT_EQ(name.name, c.name) << c.path;
  }
}

TEST(CopyWrapped, CopiesAcrossBothPartsOrNothing) {
  const Bytes ring{1, 2, 3, 4, 5, 6};
  const auto source = host::movie::RingView::Of(ring, 4, 4);  // 5, 6, then 1, 2
  Bytes a(3), b(3);
  EXPECT_EQ(CopyWrapped(a, b, source), 4u);
  EXPECT_EQ(a, (Bytes{5, 6, 1}));
  EXPECT_EQ(b[0], 2);
  Bytes small(3);
  EXPECT_EQ(CopyWrapped(small, {}, source), 0u);
  EXPECT_EQ(small, Bytes(3));
}

TEST_F(StreamTest, AudioHeaderSplitOverPacketsAndSoundReachesTheSpeakers) {
  std::vector<host::StereoSample> heard;
  host::SetSoundOutput(
      [&](std::span<const host::StereoSample> samples) { heard.insert(heard.end(), samples.begin(), samples.end()); });
  AudioOut audio;
  ASSERT_TRUE(audio.Ok());

  // Blocks of 256 left samples of 1000 and 256 right ones of -1000, after a 40-byte header.
  Bytes stream(40 + 2 * AudioOut::kSoundSideSize);
  std::memcpy(stream.data(), "SShd", 4);
  for (size_t i = 40; i < stream.size(); i += 2) {
    const int16_t value = (i - 40) % 1024 < 512 ? 1000 : -1000;
    host::StoreScalar(&stream[i], value);
  }
  const auto feed = [&](size_t from, size_t size) {
    const RingArea area = audio.FreeArea();
    const Bytes whole(stream.begin() + from, stream.begin() + from + size);
    const uint32_t copied =
        CopyWrapped({area.first, area.firstSize}, {area.second, area.secondSize}, {host::ByteView(whole), {}});
    audio.Commit(copied);
    return copied;
  };
  ASSERT_EQ(feed(0, 25), 25u);
  EXPECT_EQ(audio.GetState(), AudioOut::State::Header);
  ASSERT_EQ(feed(25, 2000), 2000u);
  EXPECT_EQ(audio.GetState(), AudioOut::State::Priming);
  EXPECT_EQ(audio.RingCount(), 2000u - 15);

  size_t fed = 2025;
  while (!audio.Primed()) {
    fed += feed(fed, std::min<size_t>(4096, stream.size() - fed));
    audio.Pump();
  }
  EXPECT_EQ(audio.Sent(), AudioOut::kSoundSideSize);
  audio.Start();
  for (int i = 0; i < 40; ++i) {
    if (fed < stream.size()) fed += feed(fed, std::min<size_t>(4096, stream.size() - fed));
    audio.Pump();
    test::RunFor(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(audio.Sent() % AudioOut::kBlock, 0u);
  EXPECT_GT(audio.Sent(), AudioOut::kSoundSideSize);
  const auto played = std::count(heard.begin(), heard.end(), host::StereoSample{1000, -1000});
  EXPECT_GT(played, 8000) << heard.size();
  audio.Stop();
  EXPECT_EQ(audio.GetState(), AudioOut::State::Header);
}

}  // namespace
}  // namespace kioska

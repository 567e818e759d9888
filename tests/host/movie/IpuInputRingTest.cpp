/*
 * Plays the decoder: data is put into the ring, AddDma hands finished units to the to-IPU channel,
 * and pulling from that channel must give the same bytes back. AddDma also takes back the units
 * that the channel has consumed, so it has to be called again before their room is free. Stopping
 * and restarting must feed the decoder once more what its queue still held, and time stamps are
 * looked up by the same byte positions. The channels are global state, which some tests set by
 * hand and clear before they end. The plain ring types at the end need no channel.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <numeric>
#include <string>

#include "host/gfx/Dma.h"
#include "host/movie/IpuInputRing.h"
#include "host/movie/StreamRings.h"
#include "tests/support/TestConsole.h"

namespace host::movie {
namespace {

using gfx::Channel;

using IpuInputRingTest = test::ConsoleTest;

/// What the decoder would pull from the to-IPU channel now.
Bytes PullAll() {
  Bytes out;
  gfx::DmaChannel& channel = gfx::GetChannel(Channel::ToIpu);
  for (ByteView piece; !(piece = channel.Pull(1)).empty();) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// Puts in the least of what is left of source, the free room and most. sent moves on by that
// amount, so that calls in a row carry on through source; with no room it stays and 0 comes back.
uint32_t Write(IpuInputRing& ring, const Bytes& source, size_t& sent, size_t most = SIZE_MAX) {
  const RingPieces free = ring.BeginPut();
  const size_t size = std::min({source.size() - sent, free.Size(), most});
  const ByteView part(source.data() + sent, size);
  EXPECT_EQ(free.CopyIn(RingView::Of(part, 0, size)), size);
  ring.EndPut(static_cast<uint32_t>(size));
  sent += size;
  return static_cast<uint32_t>(size);
}

// The function that Sink returns writes into this object, which must therefore outlive the ring
// that uses it.
struct Reports {
  std::string text;
  IpuInputRing::Report Sink() {
    return [this](const char* report) { text += report; };
  }
};

TEST_F(IpuInputRingTest, HandsWholeUnitsToTheChannelAcrossItsWrap) {
  IpuInputRing ring(4, 8, {});
  ASSERT_TRUE(ring.Ok());
  Bytes source(30000);
  std::iota(source.begin(), source.end(), 0);
  // Of its four units the empty ring offers two, so 30000 bytes take many rounds of writing and
  // pulling.
  EXPECT_EQ(ring.BeginPut().Size(), 2 * IpuInputRing::kUnitBytes);

  // Less than a unit is kept back until the ring is flushed.
  size_t sent = 0;
  Write(ring, source, sent, 1000);
  ASSERT_TRUE(ring.AddDma());
  EXPECT_TRUE(PullAll().empty());
  EXPECT_EQ(ring.PendingBytes(), 1000);

  Bytes received;
  while (sent < source.size()) {
    Write(ring, source, sent);
    ring.AddDma();
    const Bytes piece = PullAll();  // the chain runs dry on its REFE tag, and resumes with the next units
    received.insert(received.end(), piece.begin(), piece.end());
    ASSERT_LE(ring.DmaUnits(), 2u);
  }
  ring.Flush();
  ring.AddDma();
  const Bytes last = PullAll();
  received.insert(received.end(), last.begin(), last.end());
  // With units of 2048 bytes, 30000 bytes fill 14 units and 1328 bytes of a fifteenth; the flush
  // adds 720 zeros, which makes 30720.
  ASSERT_EQ(received.size(), RoundUp<size_t>(source.size(), IpuInputRing::kUnitBytes));
  EXPECT_TRUE(std::equal(source.begin(), source.end(), received.begin()));
  EXPECT_TRUE(std::all_of(received.begin() + source.size(), received.end(), [](uint8_t b) { return b == 0; }));
  ring.AddDma();
  EXPECT_EQ(ring.PendingBytes(), 0u);
}

TEST_F(IpuInputRingTest, AChannelJustBehindTheClosingTagHasUsedUpTheLastUnitsOrNothingYet) {
  using Past = IpuInputRing::PastClosingTag;
  const struct {
    Past past;
    uint32_t pending, dmaStart;
  } cases[] = {{Past::UpToTheEnd, 0, 0}, {Past::Nothing, 2 * IpuInputRing::kUnitBytes, 2}};
  for (const auto& c : cases) {
    IpuInputRing ring(4, 8, {}, c.past);
    Bytes source(4 * IpuInputRing::kUnitBytes, 1);
    size_t sent = 0;
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(ring.AddDma());  // takes the consumed units back
      Write(ring, source, sent, 2 * IpuInputRing::kUnitBytes);
      ASSERT_TRUE(ring.AddDma());
      ASSERT_EQ(PullAll().size(), 2 * IpuInputRing::kUnitBytes);
    }
    ASSERT_EQ(ring.DmaStart(), 2u);
    // The fifth tag closes the chain, so 5 * 16 bytes in is the address just behind it. From that
    // address alone, units 2 and 3 may be used up or not yet begun. The past setting decides:
    // nothing pending and a start of 0, or two units pending and a start of 2.
    gfx::GetChannel(Channel::ToIpu).address = gfx::ToDmaAddress(ring.Tags()) + 5 * 16;
    ASSERT_TRUE(ring.AddDma());
    EXPECT_EQ(ring.PendingBytes(), c.pending);
    EXPECT_EQ(ring.DmaStart(), c.dmaStart);
    // Inside the first unit again, the channel has consumed what lay before it.
    gfx::GetChannel(Channel::ToIpu).address = gfx::ToDmaAddress(ring.Data());
    ASSERT_TRUE(ring.AddDma());
    EXPECT_EQ(ring.PendingBytes(), 0u);
    EXPECT_EQ(ring.DmaStart(), 0u);
  }

  IpuInputRing ring(4, 8, {});

  EXPECT_EQ(ring.UnitOf(gfx::ToDmaAddress(ring.Data()) + 3 * IpuInputRing::kUnitBytes + 100), 3u);
  IpuInputRing::SetFromIpuControl(gfx::DmaChannel::kRunning);
  EXPECT_TRUE(gfx::GetChannel(Channel::FromIpu).Running());
  IpuInputRing::SetFromIpuControl(0);
}

TEST_F(IpuInputRingTest, StoppedAtTheRingsEndTheRestartFeedsTheQueuedQuadwordAgain) {
  IpuInputRing ring(4, 8, {});
  Bytes source(4 * IpuInputRing::kUnitBytes);
  std::iota(source.begin(), source.end(), 0);
  size_t sent = 0;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(ring.AddDma());
    Write(ring, source, sent, 2 * IpuInputRing::kUnitBytes);
    ASSERT_TRUE(ring.AddDma());
    ASSERT_EQ(PullAll().size(), 2 * IpuInputRing::kUnitBytes);
  }
  // The decoder still holds one quadword and is 40 bits, or 5 bytes, into it. The channel stands
  // at the ring's end, so the step back of 16 bytes must land in the last unit. RestartDma returns
  // the bit pointer, as those 40 bits come again and have to be skipped.
  ring.StopDma({.queuedQuadwords = 1, .bitPointer = 40});
  EXPECT_EQ(ring.RestartDma(), 40u);
  const Bytes again = PullAll();
  EXPECT_TRUE(again == Bytes(source.end() - 16, source.end())) << again.size() << " bytes";
}

TEST_F(IpuInputRingTest, RefusesWhileStoppedAndRewindsOverWhatTheDecoderHeld) {
  Reports reports;
  IpuInputRing ring(8, 8, reports.Sink());
  Bytes source(3 * IpuInputRing::kUnitBytes);
  std::iota(source.begin(), source.end(), 7);
  size_t sent = 0;
  Write(ring, source, sent);
  ring.AddDma();
  gfx::DmaChannel& channel = gfx::GetChannel(Channel::ToIpu);
  const ByteView pulled = channel.Pull(130);  // a tag at a time: the first unit
  const Bytes first(pulled.begin(), pulled.end());
  ASSERT_EQ(first.size(), 128 * 16u);

  ring.StopDma({.queuedQuadwords = 4, .bitPointer = 0x45});
  EXPECT_FALSE(ring.AddDma());
  EXPECT_EQ(reports.text, "DMA ADD not active\n");
  EXPECT_EQ(ring.RestartDma(), 0x45u);
  EXPECT_TRUE(ring.Active());
  // The four quadwords that the decoder's queue held come again, the rest follows.
  const Bytes rest = PullAll();
  // 6144 - 2048 + 64 = 4160 bytes: the feed starts again at byte 1984, 64 before the end of the
  // first unit.
  ASSERT_EQ(rest.size(), source.size() - first.size() + 4 * 16);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), source.begin() + first.size() - 4 * 16));
}

TEST_F(IpuInputRingTest, StoppingHoldsTheDecodersOutputAndRestartingResumesIt) {
  IpuInputRing ring(256, 512, {});
  Bytes stream(3 * IpuInputRing::kUnitBytes);
  // The term i / 256 makes bytes that lie 256 apart differ, so that a gap or a repeat of 256 bytes
  // shows.
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 7 + i / 256);
  size_t sent = 0;
  Write(ring, stream, sent);
  ASSERT_TRUE(ring.AddDma());

  gfx::DmaChannel& input = gfx::GetChannel(Channel::ToIpu);
  gfx::DmaChannel& output = gfx::GetChannel(Channel::FromIpu);
  Bytes fed;
  const auto pull = [&](size_t quadwords) {
    const ByteView piece = input.Pull(quadwords);
    fed.insert(fed.end(), piece.begin(), piece.end());
    return piece.size();
  };
  ASSERT_EQ(pull(100), 1600u);
  output = {};
  output.address = 0x100000;
  output.count = 40;
  output.control = gfx::DmaChannel::kRunning;

  ring.StopDma();
  EXPECT_EQ(pull(100), 0u) << "stopped";
  EXPECT_FALSE(output.Running());
  // Wiped, so that the address and count seen after the restart can come only from what StopDma
  // kept.
  output = {};

  ring.RestartDma();
  EXPECT_TRUE(output.Running());
  EXPECT_EQ(std::pair(output.address, output.count), std::pair(0x100000u, 40u));
  // A pull stops at the end of a tag, so a piece may be shorter than 100 quadwords; an empty one
  // ends the loop.
  while (pull(100) > 0) {
  }
  EXPECT_TRUE(fed == stream) << fed.size() << " bytes fed";
  EXPECT_TRUE(ring.AddDma());
  output = {};
}

TEST_F(IpuInputRingTest, TimeStampsAreFoundByTheirBytesAndTrimmedByNewerPackets) {
  // Four units of 2048 bytes make a ring of 8192, with places for three stamps. A stamp is pts,
  // dts, position and size, with -1 for a missing time.
  IpuInputRing ring(4, 3, {});
  gfx::DmaChannel& channel = gfx::GetChannel(Channel::ToIpu);
  const uint32_t data = gfx::ToDmaAddress(ring.Data());
  ASSERT_TRUE(ring.PutStamp({100, -1, 0, 1500}));
  ASSERT_TRUE(ring.PutStamp({200, 190, 1500, 1000}));  // over the boundary of units 0 and 1
  // Wrapping round, a packet without stamps overwrites all of the first one's bytes and stores nothing.
  ASSERT_TRUE(ring.PutStamp({-1, -1, 8000, 1692}));
  EXPECT_EQ(ring.StampsHeld(), 1u);

  channel.address = data + 2100;
  const TimeStamps found = ring.GetStamp();
  EXPECT_EQ(std::pair(found.pts, found.dts), std::pair(int64_t{200}, int64_t{190}));
  EXPECT_EQ(ring.GetStamp().pts, -1);  // given out once

  // The decoder's queue still holds the quadword that it took 5 bytes of: the picture began in the older packet.
  ASSERT_TRUE(ring.PutStamp({300, -1, 3000, 110}));
  ASSERT_TRUE(ring.PutStamp({400, -1, 3110, 500}));
  channel.address = data + 3120;
  // 3120 - 16 + 5 = 3109, the last byte of the packet that begins at 3000. With an empty queue the
  // position is 3120, inside the packet that begins at 3110.
  EXPECT_EQ(ring.GetStamp({.queuedQuadwords = 1, .bitPointer = 5 * 8}).pts, 300);
  EXPECT_EQ(ring.GetStamp({.queuedQuadwords = 0, .bitPointer = 0}).pts, 400);
  EXPECT_EQ(ring.StampsHeld(), 0u);

  ASSERT_TRUE(ring.PutStamp({1, 1, 0, 10}));
  ASSERT_TRUE(ring.PutStamp({2, 2, 10, 10}));
  ASSERT_TRUE(ring.PutStamp({3, 3, 20, 10}));
  EXPECT_FALSE(ring.PutStamp({4, 4, 30, 10}));
}

TEST(RingPieces, CopyAcrossBothPiecesOrNothing) {
  const Bytes ring{1, 2, 3, 4, 5, 6};
  const auto source = RingView::Of(ring, 4, 4);  // 5, 6, then 1, 2
  Bytes target(6);
  const RingPieces free = RingPieces::Of(target, 4, 5);  // 4, 5, then 0, 1, 2
  ASSERT_EQ(std::pair(free.first.size(), free.second.size()), std::pair(size_t{2}, size_t{3}));
  EXPECT_EQ(free.CopyIn(source), 4u);
  EXPECT_EQ(target, (Bytes{1, 2, 0, 0, 5, 6}));
  // Three bytes of room for four of data: not even a part is copied.
  Bytes small(3);
  EXPECT_EQ(RingPieces::Of(small, 0, 3).CopyIn(source), 0u);
  EXPECT_EQ(small, Bytes(3));
}

TEST(ReadRing, ReadsLandUpToTheEndAndTheHeldBytesWrap) {
  ReadRing ring;
  constexpr uint32_t kBlock = ReadRing::kSize / 5;
  for (int i = 0; i < 5; ++i) {
    const ByteSpan free = ring.BeginPut();
    ASSERT_GE(free.size(), kBlock);
    std::fill_n(free.begin(), kBlock, static_cast<uint8_t>(i));
    ring.EndPut(kBlock);
  }
  EXPECT_EQ(ring.Room(), 0u);
  EXPECT_TRUE(ring.BeginPut().empty());
  // Reading now stands at kBlock + 10 and, after the put that wraps, writing at 100, which leaves
  // kBlock - 90 bytes between them. The first held byte is the eleventh of block 1.
  ring.EndGet(kBlock + 10);
  ring.EndPut(100);
  EXPECT_EQ(ring.BeginPut().size(), kBlock - 90) << "up to the held bytes";
  const RingView held = ring.BeginGet();
  EXPECT_EQ(held.Size(), 4 * kBlock - 10 + 100);
  EXPECT_EQ(held[0], 1);
  EXPECT_EQ(held.second.size(), 100u);
  // More than is held: the ring becomes empty and the count does not run below zero.
  ring.EndGet(ReadRing::kSize);
  EXPECT_EQ(ring.Count(), 0u);

  // A short read leaves the write position inside a block: the next read stops at the ring's end.
  ring.Reset();
  ring.EndPut(ReadRing::kSize - 100);
  ring.EndGet(ReadRing::kSize - 100);
  EXPECT_EQ(ring.Room(), ReadRing::kSize);
  EXPECT_EQ(ring.BeginPut().size(), 100u);
}

}  // namespace
}  // namespace host::movie

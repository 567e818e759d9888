/*
 * Checks how a movie file opens while the disc tray is out, and how AudioOut gets its memory,
 * takes in a stream and plays it. Sound data goes through BeginPut and EndPut into a ring, and
 * Service passes it on from there; one full buffer has to be sent before Start. Several checks
 * read the text that the code under test prints, so earlier output is taken away first where it
 * could be mistaken for new.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "host/disc/Drive.h"
#include "host/kernel/Thread.h"
#include "host/sound/Sound.h"
#include "kioska/movie/AudioOut.h"
#include "kioska/movie/StreamInput.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

using host::Bytes;

using StreamTest = test::ConsoleTest;
using testing::HasSubstr;
using testing::Not;

TEST_F(StreamTest, OnlyTheFirstDiscMovieWaitsForTheDrive) {
  UseSampleDisc();
  constexpr const char* kMovie = "cdrom0:\\KIOSKA\\MOVIES\\NET.PSS;1";
  host::disc::OpenTray();
  // The tray is closed from a second thread, because the open below blocks this one until the disc
  // is back.
  host::Thread closer(host::Processor::Ee, "closer", 8, [] {
    host::Delay(std::chrono::milliseconds(300));
    host::disc::CloseTray();
  });
  StrFile file;
  ASSERT_EQ(StrFileOpen(file, kMovie), 1) << Text();
  StrFileClose(file);

  // The one wait is used up, so this open has to fail with the tray still out; nothing closes it
  // until the checks are done.
  host::disc::OpenTray();
  EXPECT_EQ(StrFileOpen(file, kMovie), 0);
  EXPECT_THAT(Text(), HasSubstr("Cannot open '\\KIOSKA\\MOVIES\\NET.PSS;1'(razCdSearchFile)\n"));
  EXPECT_THAT(Text(), Not(HasSubstr("(no disc)")));
  host::disc::CloseTray();
}

TEST_F(StreamTest, AudioAsksForBothIopBlocksAndFailsWhenEitherIsMissing) {
  using IopMemory = host::Memory<host::Processor::Iop>;
  // The room left in the I/O processor's heap, and the lines that the two requests print.
  const struct {
    uint32_t room;
    bool bufferFits, silenceFits;
  } cases[] = {{4096, false, true}, {1024, false, false}, {AudioOut::kIopSize + 4096, true, true}};
  for (const auto& c : cases) {
    std::vector<host::IopBuffer> taken;
    // Each pass takes all but the room from the largest free block: with 10000 bytes free and a
    // room of 4096 it takes 5904. It repeats because another free block may still be larger than
    // the room.
    while (IopMemory::Get().LargestFreeBlock() > c.room) {
      const uint32_t largest = IopMemory::Get().LargestFreeBlock();
      taken.emplace_back(largest > c.room ? largest - c.room : largest);
    }
    const uint32_t freeBefore = IopMemory::Get().TotalFree();
    TakeText();
    {
      const std::unique_ptr<AudioOut> audio = MakeAudioOut();
      const bool ok = c.bufferFits && c.silenceFits;
      EXPECT_EQ(audio->Ok(), ok) << c.room;
      const std::string text = TakeText();
      // Both requests print their line even when the first one fails, and a failed request shows
      // address 0.
      EXPECT_THAT(text, HasSubstr("(size:24576) is allocated\n"));
      EXPECT_THAT(text, HasSubstr("(size:2048) is allocated\n"));
      EXPECT_EQ(text.find("IOP memory 0x00000000(size:24576)") == std::string::npos, c.bufferFits) << text;
      EXPECT_EQ(text.find("IOP memory 0x00000000(size:2048)") == std::string::npos, c.silenceFits) << text;
      EXPECT_EQ(text.find("Cannot allocate IOP memory\n") != std::string::npos, !ok) << text;
    }
    // The AudioOut is gone by here while `taken` still holds its blocks, so equal totals show that
    // a half-successful construction also gives back what it got.
    EXPECT_EQ(IopMemory::Get().TotalFree(), freeBefore) << c.room;
  }
}

TEST_F(StreamTest, AudioHeaderSplitOverPacketsAndSoundReachesTheSpeakers) {
  std::vector<host::StereoSample> heard;
  host::SetSoundOutput(
      [&](std::span<const host::StereoSample> samples) { heard.insert(heard.end(), samples.begin(), samples.end()); });
  const std::unique_ptr<AudioOut> made = MakeAudioOut();
  AudioOut& audio = *made;
  ASSERT_TRUE(audio.Ok());

  // Blocks of 256 left samples of 1000 and 256 right ones of -1000, after a 40-byte header.
  Bytes stream(AudioOut::kHeaderBytes + 2 * AudioOut::kIopSize);
  std::memcpy(stream.data(), "SShd", 4);
  for (size_t i = 40; i < stream.size(); i += 2) {
    const int16_t value = (i - 40) % 1024 < 512 ? 1000 : -1000;
    host::StoreScalar(&stream[i], value);
  }
  // Returns how many bytes were taken, which can be fewer than offered, so callers advance by the
  // result and not by the size they asked for.
  const auto feed = [&](size_t from, size_t size) {
    const host::ByteView whole(stream.data() + from, size);
    const auto copied = static_cast<uint32_t>(audio.BeginPut().CopyIn({whole, {}}));
    audio.EndPut(copied);
    return copied;
  };
  ASSERT_EQ(feed(0, 25), 25u);
  EXPECT_EQ(audio.GetState(), AudioOut::State::Header);
  // The first 15 of these bytes complete the 40-byte header begun with 25, which leaves 1985 for
  // the ring.
  ASSERT_EQ(feed(25, 2000), 2000u);
  EXPECT_EQ(audio.GetState(), AudioOut::State::Preloading);
  EXPECT_EQ(audio.RingCount(), 2000u - 15);

  size_t fed = 2025;
  while (!audio.IsPreloaded()) {
    fed += feed(fed, std::min<size_t>(4096, stream.size() - fed));
    audio.Service();
  }
  EXPECT_EQ(audio.Sent(), AudioOut::kIopSize);
  audio.Start();
  for (int i = 0; i < 40; ++i) {
    if (fed < stream.size()) fed += feed(fed, std::min<size_t>(4096, stream.size() - fed));
    audio.Service();
    test::RunFor(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(audio.Sent() % AudioOut::kBlock, 0u);
  EXPECT_GT(audio.Sent(), AudioOut::kIopSize);
  // Only samples with 1000 on the left and -1000 on the right count, so silence or swapped
  // channels cannot reach the threshold.
  const auto played = std::count(heard.begin(), heard.end(), host::StereoSample{1000, -1000});
  EXPECT_GT(played, 8000) << heard.size();
  audio.Stop();
  EXPECT_EQ(audio.GetState(), AudioOut::State::Header);
}

}  // namespace
}  // namespace kioska

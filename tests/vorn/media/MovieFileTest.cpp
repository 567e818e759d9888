/*
 * Builds small movie files in memory, chunk by chunk, and checks which chunks MovieFile delivers
 * at which time. Open() waits until the file is ready, with AsyncService() driving the reading,
 * and installs a handler that notes the tag and payload of each chunk on track 1. Service(time)
 * then returns the letters delivered by that one call. Some files are read whole and others
 * streamed through a ring buffer, which has a test of its own at the end.
 */
#include <gmock/gmock.h>

#include <array>

#include "host/base/ByteWriter.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/media/MovieFile.h"

namespace {

using testing::HasSubstr;

// A chunk is a 16-byte header, made of a four-letter tag, the track, the payload size and the
// time, followed by the payload. The size does not include the header.
std::string Chunk(std::string_view tag, int ticks, std::string_view payload = "", int track = 1) {
  host::ByteWriter out;
  out.Text(tag).U32(track).U32(payload.size()).I32(ticks).Text(payload);
  return std::string(host::AsText(out.View()));
}

// The text contains zero bytes, so its length is given; without it the string would end at the
// first zero. The width 0x40 and height 0x20 come back as 64 and 32 in the first test.
const std::string kStart = Chunk("MOVS", 0) + Chunk("MOVT", 0, std::string("....\x40\0\x20\0", 8) + std::string(36, 0));
const std::string kFrame(36, 0);
const std::string kPalette("\1\0\0\0\0\0\0\0rgb\xFF", 12);

class Movies : public test::VornTest {
 protected:
  ~Movies() override {
    // The movie goes before the zones, because a stream's buffer lies in one of them.
    mMovie.reset();
    ZoneDeleteAll();
  }

  void Open(const char* name, bool streaming = false) {
    MovieError error;
    mMovie.emplace(name, streaming, error);
    ASSERT_EQ(error, MovieError::None);
    mMovie->SetHandler(1, [this](const MovieChunkHeader& header, host::ByteSpan payload) {
      // The low byte of the tag is its first letter.
      mTags += static_cast<char>(header.tag);
      mPayload = host::AsText(payload);
    });
    while (!mMovie->IsReady()) AsyncService();
  }

  /// The first letters of the tags that are delivered.
  std::string Service(int time) {
    mMovie->Service(time, 16384);
    return std::exchange(mTags, {});
  }

  std::optional<MovieFile> mMovie;
  std::string mTags, mPayload;
};

TEST_F(Movies, DeliversDueChunksButOnePictureAtATime) {
  Mount({{"a.mmv", kStart + Chunk("FRAM", 0, kFrame) + Chunk("BLAK", 0, "rgba") + Chunk("BLAK", 0, "rgba", 2) +
                       Chunk("PALL", 0, kPalette) + Chunk("BLAK", 50, "rgba") + Chunk("LOOP", 100)}});
  Open("a.mmv");
  EXPECT_EQ(std::pair(mMovie->Track(1).width, mMovie->Track(1).height), (std::pair<int16_t, int16_t>(64, 32)));
  // At time 0 the frame counts as the one picture, so the palette waits for the next call. At 100
  // the chunk of tick 50 is due, then LOOP starts a new pass and its frame and BLAK follow. In
  // that pass tick 50 falls at 150, so 149 gives only the palette. Going back to 10 starts the
  // movie again.
  const std::pair<int, const char*> steps[] = {{0, "FB"},  {0, "P"},   {49, ""}, {100, "BFB"},
                                               {149, "P"}, {10, "FB"}, {10, "P"}};
  for (const auto& [time, tags] : steps) EXPECT_EQ(Service(time), tags) << time;
  // The palette was delivered last. Its colour follows 8 bytes of header, and the alpha 0xFF
  // arrives as 0x80.
  EXPECT_EQ(mPayload.substr(8), "rgb\x80");
}

TEST_F(Movies, AStreamStaysIntactAcrossItsRingAndARestart) {
  // Each chunk has its own length and letter, so a chunk that is shifted, mixed up or out of turn
  // does not compare equal.
  const auto payload = [](int index) { return std::string(30001 + index, 'a' + index); };
  std::string file = kStart;
  for (int i = 0; i < 7; ++i) file += Chunk("SNDB", i, payload(i));
  Mount({{"a.mmv", file + Chunk("LOOP", 7)}});
  ZoneEnable(true);
  ZoneCreate("movieStreamBuff", 1 << 19);
  Open("a.mmv", true);

  // Sixty chunks are over 1.8 million bytes, more than three times the zone of 524288, so the ring
  // wraps repeatedly. The second run starts at time 0 again and forces a restart.
  for (const int chunks : {60, 3}) {
    for (int time = 0; time < chunks; ++time) {
      // The chunk may not have been read yet, so reading and servicing are repeated at the same
      // time until it arrives.
      ASSERT_TRUE(test::RunUntil([&] { return AsyncService(), Service(time) == "S"; })) << time;
      ASSERT_TRUE(mPayload == payload(time % 7)) << time;
    }
  }
}

TEST_F(Movies, AStreamDeliversEveryPassItHasReadOfALoopThatTakesNoTime) {
  Mount({{"a.mmv", kStart + Chunk("BLAK", 5, "rgba") + Chunk("LOOP", 0)}});
  ZoneEnable(true);
  ZoneCreate("movieStreamBuff", 1 << 19);
  Open("a.mmv", true);
  // Each service reads the data once more while nothing is due yet.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Service(0), "");
    ASSERT_TRUE(test::RunUntil([&] { return AsyncService(), mMovie->ReadAhead(16384) > 0; })) << pass;
  }
  ASSERT_TRUE(test::RunUntil([&] { return AsyncService(), mMovie->ReadAhead(16384) > 0; }));
  // The chunk of tick 5 is now due in every pass, since LOOP at 0 adds no time between them. The
  // four passes read so far come out in one call.
  EXPECT_EQ(Service(10), "BBBB");
}

TEST_F(Movies, DamagedFilesStopWithAMessageCutOnesEndAndTimelessOnesDoNotSpin) {
  Mount({{"start", Chunk("FRAM", 0, kFrame)},
         {"tag", kStart + Chunk("WHAT", 0)},
         {"track", kStart + Chunk("BLAK", 0, "rgba", 16)},
         {"palette", kStart + Chunk("PALL", 0, kPalette.substr(0, 10))},
         {"timeless", kStart + Chunk("BLAK", 0, "rgba") + Chunk("LOOP", 0)},
         {"backwards", kStart + Chunk("BLAK", 0, "rgba") + Chunk("FRAM", 0, kFrame) + Chunk("LOOP", -5)},
         {"still", kStart + Chunk("BLAK", 0, "rgba") + Chunk("FRAM", 0, kFrame) + Chunk("LOOP", 0)},
         {"cut", kStart + Chunk("BLAK", 0, "rgba") + Chunk("FRAM", 0, kFrame).substr(0, 30)}});
  const std::pair<const char*, const char*> cases[] = {
      {"start", "POST-LOAD ERROR: -6"}, {"tag", "UNKNOWN MOVIE CHUNK"}, {"track", "DAMAGED"}, {"palette", "DAMAGED"}};
  for (const auto& c : cases) {
    EXPECT_THAT(test::HaltMessage([&] { Open(c.first), Service(0); }), HasSubstr(c.second));
  }
  // A pass that takes no time reads on from the first chunk within the same service, up to the second picture; one
  // whole pass of chunks that are always delivered ends it.
  const std::pair<const char*, const char*> laps[] = {{"timeless", "BB"}, {"backwards", "BFB"}, {"still", "BFB"}};
  for (const auto& [name, tags] : laps) {
    Open(name);
    EXPECT_EQ(Service(0), tags) << name;
    // The second call begins at the frame that ended the first, goes round to BLAK, and stops at
    // the next frame. Without a frame, a full pass is the limit again.
    EXPECT_EQ(Service(0), name == std::string_view("timeless") ? "BB" : "FB") << name;
  }
  // A whole file whose last chunk is cut short delivers what comes before it, and then nothing more.
  Open("cut");
  EXPECT_EQ(Service(0), "B");
  EXPECT_EQ(Service(100), "");
  EXPECT_EQ(Service(200), "");

  MovieError error;
  MovieFile("missing", false, error).Service(0, 0);
  EXPECT_EQ(error, MovieError::Missing);
}

TEST(MovieRing, TakesABlockThatFitsBeforeItsEndOrBeforeTheReader) {
  std::array<uint8_t, 16> memory{};
  const std::array<uint8_t, 16> source{};
  CircBuff ring(memory.data(), 16);
  ASSERT_EQ(ring.Write(source.data(), 10), 10);
  // Ten of the 16 bytes are used, which leaves six.
  EXPECT_FALSE(ring.CanWrite(7));
  // With the reader at the start, the block may fill the ring to its end.
  EXPECT_TRUE(ring.CanWrite(6));
  ASSERT_EQ(ring.Write(source.data(), 6), 6);
  EXPECT_EQ(ring.BytesUsed(), 16);
  EXPECT_FALSE(ring.CanWrite(1));

  ring.AdvanceRead(4);
  EXPECT_EQ(ring.WritePointer(), memory.data()) << "the writer follows the reader round";
  EXPECT_TRUE(ring.CanWrite(3));
  // Four bytes were freed, but a fourth one written would bring the writer level with the reader
  // at offset 4, so one byte stays free.
  EXPECT_FALSE(ring.CanWrite(4));
  ASSERT_EQ(ring.Write(source.data(), 3), 3);
  // Of the 16 bytes, 12 are still unread, and 3 new ones were added.
  EXPECT_EQ(ring.BytesUsed(), 15);
}

}  // namespace

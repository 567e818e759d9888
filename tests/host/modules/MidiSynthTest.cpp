/*
 * Plays MIDI messages through the synthesiser and judges the mixed sound by its peak and its
 * number of cycles, then checks the binary layout of a sound bank. The fixture writes sample data
 * into the sound processor and attaches the matching bank headers; messages then start notes
 * there, and mixing yields the frames to measure. Mixing does not drive the echo, which moves on
 * with Advance.
 */
#include <gtest/gtest.h>

#include "host/base/Crc32.h"
#include "host/modules/synth/MidiSynth.h"
#include "sampledisc/music/BankBuilder.h"
#include "tests/support/Damage.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using Frames = std::vector<StereoSample>;

int Peak(const Frames& frames) {
  int peak = 0;
  for (const StereoSample& frame : frames) peak = std::max({peak, std::abs(frame.left), std::abs(frame.right)});
  return peak;
}

int Cycles(const Frames& frames) {
  int cycles = 0;
  // Counts upward zero crossings of the left channel, so a sound panned fully right counts as 0.
  for (size_t i = 1; i < frames.size(); ++i) cycles += frames[i - 1].left < 0 && frames[i].left >= 0;
  return cycles;
}

/// Port 0 plays a looped sine of 1000 Hz on key 60, and port 1 one of 2000 Hz.
class MidiSynthTest : public testing::Test {
 protected:
  MidiSynthTest() {
    for (const int port : {0, 1}) {
      // At 48 samples a cycle this holds 28 whole cycles, or 56 for port 1, so the loop joins
      // without a jump.
      sampledisc::Signal sine(28 * 48);
      for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.9f * sampledisc::SineWave(i * (port + 1) / 48.0);
      sampledisc::BankBuilder bank;
      bank.Add(0, {{.lowKey = 48, .highKey = 72, .envelope = {}}, sine, 0});
      mProcessor.Write(port * 0x1000, bank.Body());
      mSynth.AttachBank(port, bank.Header(), port * 0x1000);
    }
  }

  /// The 100 ms that follow the messages, once they have settled.
  Frames Hear(const Bytes& messages) {
    mSynth.SendStream(messages);
    Frames frames(kSampleRate / 10);
    mProcessor.Mix(frames);
    mProcessor.Mix(frames);
    return frames;
  }

  SoundProcessor mProcessor;
  MidiSynth mSynth{mProcessor};
};

TEST_F(MidiSynthTest, PitchFollowsKeyBendAndPort) {
  // 100 cycles in 100 ms are 1000 Hz. An octave lower gives 50, and a full upward bend of two
  // semitones 50 * 2^(2/12), about 56.
  EXPECT_NEAR(Cycles(Hear({0x90, 60, 100})), 100, 1);
  EXPECT_NEAR(Cycles(Hear({0x80, 60, 0, 0x90, 48, 100})), 50, 1);
  EXPECT_NEAR(Cycles(Hear({0xE0, 127, 127})), 56, 1);
  // Controller 123 silences channel 0; controller 32 then selects port 1's bank for channel 1,
  // whose sine is twice as fast.
  EXPECT_NEAR(Cycles(Hear({0xB0, 123, 0, 0xB1, 32, 1, 0x91, 60, 100})), 200, 1);
  mSynth.DetachBank(1);
  EXPECT_EQ(Peak(Hear({0x91, 62, 100})), 0);
}

TEST_F(MidiSynthTest, AKeyBeyondTheRangeIsSilentAndDoesNotDerailTheStream) {
  // 200 has the top bit set like a status byte but must be consumed as the key; 73 is one above
  // the zone's highest key.
  EXPECT_EQ(Peak(Hear({0x90, 200, 100, 0x90, 73, 100})), 0);
  // The last 0x90 lacks its data bytes, and the messages before it still have to play.
  EXPECT_GT(Peak(Hear({0x90, 200, 100, 0xC0, 0, 0x90, 60, 100, 0x90})), 5000);
}

TEST_F(MidiSynthTest, ControllersAndPauseActOnNotesThatSound) {
  const int full = Peak(Hear({0x90, 72, 127}));
  EXPECT_NEAR(Peak(Hear({0xB0, 11, 64})), full / 2, full / 50);
  EXPECT_LT(Peak(Hear({0xB0, 11, 127, 0xB0, 81, 127, 0xB0, 74, 0})), full / 20);
  // Controller 81 at 0 lifts the damping although 74 stays at 0. Panning right empties the left
  // channel, until mono brings the 200 cycles of key 72 back.
  EXPECT_EQ(Cycles(Hear({0xB0, 81, 0, 0xB0, 10, 127})), 0);
  mSynth.SetMono(true);
  EXPECT_NEAR(Cycles(Hear({})), 200, 1);
  // The argument is a bit mask: 1 pauses channel 0, and 0 lets the held note sound again.
  mSynth.SetPausedChannels(1);
  EXPECT_EQ(Peak(Hear({})), 0);
  mSynth.SetPausedChannels(0);
  EXPECT_NEAR(Peak(Hear({})), full, full / 50);
}

TEST_F(MidiSynthTest, AnEchoRepeatsANoteAndEndsWithIt) {
  Hear({0xB0, 82, 127, 0x90, 60, 127});
  mSynth.Advance(100ms);
  // The note is off and its echo not yet due; it sounds after the next Advance.
  EXPECT_EQ(Peak(Hear({0x80, 60, 0})), 0);
  mSynth.Advance(100ms);
  EXPECT_GT(Peak(Hear({})), 3000);
  mSynth.Advance(1s);
  EXPECT_EQ(Peak(Hear({})), 0);
}

TEST(SoundBank, ReadsTheDocumentedLayout) {
  const Bytes bytes = {'B', 'A', 'N', 'K', 1, 0, 0, 0, 16, 24, 27, 25,   0x10, 2,    0,    0,  0x22, 0x56, 90,
                       32,  1,   2,   3,   4, 2, 7, 0, 3,  0,  0,  0xEF, 0xCD, 0xAB, 0x89, 28, 235,  119,  169};
  const SoundBank bank = SoundBank::Read(bytes).value();
  const BankZone zone = bank.zones.at(0);
  EXPECT_TRUE(zone.Holds(16, 24) && zone.Holds(16, 27) && !zone.Holds(16, 28));
  // Numbers are little-endian: the bytes 0x10, 2, 0, 0 give 0x210, and 0x22, 0x56 give 0x5622 =
  // 22050.
  EXPECT_EQ(std::tuple(zone.rootKey, zone.offset, zone.sampleRate, zone.volume, zone.pan),
            std::tuple(25, 0x210u, 22050, 90, 32));
  EXPECT_EQ(std::tuple(zone.envelope.word2, zone.ignoresNoteOff, zone.reverb, zone.chokeGroup),
            std::tuple(0x403, false, true, 7));
  EXPECT_EQ(std::tuple(bank.bodyBytes, bank.bodyChecksum, bank.Size()), std::tuple(0x300u, 0x89ABCDEFu, bytes.size()));
  EXPECT_EQ((SoundBank{{zone}, 0x300, 0x89ABCDEF}.Write()), bytes);
  EXPECT_EQ(Crc32(AsBytes("123456789")), 0xCBF43926u) << "the CRC-32 of gzip";
  EXPECT_FALSE(SoundBank::Read(ByteView(bytes).first(bytes.size() - 1)));
  // Every byte is covered by the header's checksum.
  for (size_t i = 0; i < bytes.size(); ++i) {
    Bytes garbled = bytes;
    garbled[i] ^= 0x10;
    EXPECT_FALSE(SoundBank::Read(garbled)) << i;
  }
  test::FeedDamagedCopies(bytes, SoundBank::Read);
}

}  // namespace
}  // namespace host

/*
 * Plays samples through the console's sound unit and measures the result, and also checks ADPCM
 * coding, memory transfers, WAV files and the choice of speaker. Most voice tests call PlayTone,
 * which writes an encoded sine to sound memory and keys a voice on; Listen then runs the console
 * and returns the left and right signals. Sound state lasts through a test, so a voice left
 * sounding is mixed into the next measurement.
 */
#include <chrono>
#include <cstdlib>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/sound/RemoteSound.h"
#include "host/sound/Sound.h"
#include "host/sound/Speaker.h"
#include "host/sound/WavWriter.h"
#include "sampledisc/media/AdpcmEncoder.h"
#include "tests/support/Listener.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using test::Listen;

constexpr uint32_t kSampleAddress = 0x6000;
// Four periods of 112 samples, and also 16 ADPCM blocks of 28. The loop therefore closes on a
// whole wave and a whole block, with no jump at the seam.
constexpr size_t kLoopSamples = 112 * 4;
constexpr float kToneHertz = kSampleRate / 112.0f;

class SoundTest : public test::ConsoleTest {
 protected:
  // Loop 0 repeats from the start, while nullopt plays the sample once. All voices share one
  // address, so a call overwrites the sample of the one before. KeyOn comes last, after the voice
  // is set up.
  static void PlayTone(int index, int pitch = kUnitPitch, Envelope envelope = {}, std::optional<size_t> loop = 0) {
    Sound().Write(kSampleAddress, sampledisc::EncodeAdpcm(test::SineWave(kToneHertz, kLoopSamples), loop));
    Voice& voice = Sound().VoiceAt(index);
    voice.SetStartAddress(kSampleAddress);
    voice.SetVolume({kFullVolume, kFullVolume / 2});
    voice.SetPitch(pitch);
    voice.SetEnvelope(envelope);
    voice.KeyOn();
  }
};

TEST(Adpcm, DecodesAHandWrittenBlock) {
  const std::array<uint8_t, 16> block{0x18, 0, 0xF4, 0x08};  // predictor 1, steps of 16; residuals 4, -1, -8, 0
  adpcm::History history;
  std::array<int16_t, adpcm::kBlockSamples> samples;
  adpcm::DecodeBlock(block, history, samples);
  // Each value is the residual times 16 plus 60/64 of the value before: 64, then -16 + 60 = 44,
  // then -128 + 41 = -87, then -82. The low half of a byte comes first, so 0xF4 holds 4 and -1.
  EXPECT_EQ(std::vector(samples.begin(), samples.begin() + 4), (std::vector<int16_t>{64, 44, -87, -82}));
}

TEST(Adpcm, EncodesAToneWithLittleNoise) {
  const auto tone = test::SineWave(1000, 2800, 0.9f);
  const Bytes encoded = sampledisc::EncodeAdpcm(tone);
  adpcm::History history;
  test::Signal error;
  for (size_t block = 0; block < 100; ++block) {
    std::array<int16_t, adpcm::kBlockSamples> samples;
    adpcm::DecodeBlock(ByteView(encoded).subspan(block * 16).first<16>(), history, samples);
    // One error is added per sample, so the size of the list is also the index of the tone sample
    // to compare. History runs on between blocks, which must be decoded in order.
    for (int16_t sample : samples) error.samples.push_back(sample / 32767.0f - tone[error.samples.size()]);
  }
  EXPECT_LT(error.Rms(), 0.002f);
}

TEST_F(SoundTest, LoopedSamplePlaysAtThePitchAndVolumeAskedFor) {
  for (const int semitones : {0, -17, 7, 19}) {
    PlayTone(semitones < 0 ? 3 : 40, NoteToPitch(60, 0, 60 + semitones, 0));
    const auto sound = Listen(500ms);
    // Twelve semitones double the frequency: 7 gives about 1.5 times the tone and 19 about 3
    // times.
    const float expected = kToneHertz * std::exp2(semitones / 12.0f);
    EXPECT_NEAR(sound.left.Frequency(), expected, expected / 500) << semitones;
    EXPECT_NEAR(sound.left.Peak(), 0.5f, 0.02f);
    EXPECT_NEAR(sound.right.Peak(), 0.25f, 0.01f);
    Sound().KeyOff(kAllVoices);
    test::RunFor(10ms);
  }
}

TEST_F(SoundTest, VoiceFollowsItsEnvelopeAndEnds) {
  PlayTone(0, kUnitPitch, Envelope::FromTimes(0.1f, 0.3f, 0.5f, 0.4f));
  // Time adds up from call to call: the checks fall 50ms and 550ms after key-on, then 50ms and
  // 750ms after key-off.
  const auto levelAfter = [](Time time) {
    test::RunFor(time);
    return static_cast<float>(Sound().VoiceAt(0).Level()) / kFullLevel;
  };
  EXPECT_NEAR(levelAfter(50ms), 0.5f, 0.1f);
  EXPECT_NEAR(levelAfter(500ms), 0.5f, 0.01f);
  Sound().KeyOff(VoiceBit(0));
  EXPECT_NEAR(levelAfter(50ms), 0.22f, 0.08f);
  EXPECT_EQ(levelAfter(700ms), 0);
  EXPECT_EQ(Listen(10ms).left.Peak(), 0);
}

TEST_F(SoundTest, OneShotAdvancesAndEndsByItself) {
  PlayTone(0, kUnitPitch, {}, std::nullopt);
  test::RunFor(5ms);
  // In 5ms 240 samples play, which is 8 whole blocks of 16 bytes, so the address has moved by 128.
  // After 10ms, or 480 samples, the 448 of the sample are used up.
  EXPECT_EQ(Sound().VoiceAt(0).PlayAddress(), kSampleAddress + 240 / 28 * 16);
  test::RunFor(5ms);
  EXPECT_EQ(Sound().VoiceAt(0).Level(), 0);
}

TEST_F(SoundTest, CutsDoNotClickAndTheMixSaturates) {
  const std::function<void(Voice&)> cuts[] = {&Voice::KeyOn, &Voice::KeyOff, &Voice::Stop,
                                              [](Voice& voice) { voice.SetVolume({}); }};
  for (const auto& cut : cuts) {
    PlayTone(0);
    // The crest lies 28 samples into a period, where a bare cut would jump by about 0.5. The tone
    // itself moves by at most 0.028 per sample, so the limit of 0.05 shows up a click.
    Schedule(TimeOf(112 + 30, kSampleRate), [&] { cut(Sound().VoiceAt(0)); });  // at a crest
    EXPECT_LT(Listen(20ms).left.LargestStep(), 0.05f);
  }
  for (int voice = 0; voice < kVoices; ++voice) PlayTone(voice);
  const auto loud = Listen(100ms);
  // The voices add up to far more than full scale, so the mix must stop at 1.0 and not wrap round.
  EXPECT_EQ(loud.left.Peak(), 1.0f);
  EXPECT_NEAR(loud.left.Frequency(), kToneHertz, 5);
}

TEST_F(SoundTest, EveryReverbModeRingsOnAndDiesAway) {
  Sound().VoiceAt(0).SetReverb(true);
  Sound().Core(0).EnableReverb(true);
  Sound().Core(0).SetReverbDepth({kFullLevel, kFullLevel});
  for (int mode = 1; mode < kReverbModes; ++mode) {
    Sound().Core(0).SetReverbMode(static_cast<ReverbMode>(mode), 20, 64);
    PlayTone(0, kUnitPitch, {}, std::nullopt);
    // The sample lasts under 10ms, so what is heard after this is reverb alone.
    test::RunFor(30ms);
    EXPECT_GT(Listen(200ms).left.Peak(), 0.005f) << mode;
    test::RunFor(7s);
    EXPECT_LT(Listen(200ms).left.Peak(), 0.0001f) << mode;
  }
}

TEST_F(SoundTest, TransferCompletesLaterAndRefusesWhatDoesNotFit) {
  const Bytes bytes(8000, 7);
  bool done = false;
  EXPECT_FALSE(StartSoundTransfer(0, kSoundMemoryBytes - 16, bytes));
  EXPECT_TRUE(StartSoundTransfer(0, kSampleAddress, bytes, [&] { done = true; }));
  // This one would fit, but the transfer before it is still running.
  EXPECT_FALSE(StartSoundTransfer(0, 0, bytes));
  EXPECT_FALSE(done);
  test::RunFor(2ms);
  EXPECT_TRUE(done && !SoundTransferBusy(0));
  EXPECT_EQ(Sound().Memory()[kSampleAddress + 7999], 7);
}

TEST_F(SoundTest, BlockTransferLoopsAndReportsItsPosition) {
  const IopBuffer buffer(4096);
  ByteWriter writer(buffer.Span());
  // Fills the buffer with 256 left samples at a quarter of full scale, then 256 silent right ones,
  // and so on: four blocks of 1024 bytes.
  for (int sample = 0; sample < 2048; ++sample) writer.I16(sample / 256 % 2 ? 0 : 8192);
  remote_sound::Init();
  remote_sound::SetInputVolume(1, {kFullLevel, kFullLevel});
  ASSERT_TRUE(remote_sound::StartBlockTransfer(1, buffer.Start(), 4096, buffer.Start() + 2048));
  const auto sound = Listen(18ms);  // three blocks and a bit
  EXPECT_EQ(sound.left.samples.back(), 0.25f);
  EXPECT_EQ(sound.right.Peak(), 0);
  // Play began at offset 2048. A block lasts 5.3ms, so after 18ms those at 2048, 3072 and 0 are
  // done and the one at 1024 is playing.
  EXPECT_EQ(remote_sound::StopBlockTransfer(1), buffer.Start() + 1024);
  EXPECT_EQ(Listen(30ms).left.samples.back(), 0);
}

TEST_F(SoundTest, WavFileIsContinuedByTheNextProgram) {
  const auto path = Directory() / "out.wav";
  // The temporary writer is destroyed at the end of the statement, before the next one opens the
  // file.
  WavWriter(path, WavWriter::Mode::Create).Write(std::vector<StereoSample>{{1, -2}});
  WavWriter(path, WavWriter::Mode::Continue).Write(std::vector<StereoSample>{{3, 4}});
  using namespace std::string_view_literals;
  // The sizes in the header must cover both writes: 8 bytes of data for two stereo samples, and 36
  // + 8 = 44 (0x2C) for the RIFF chunk.
  EXPECT_EQ(
      AsText(test::ReadFile(path)),
      "RIFF\x2C\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x80\xBB\0\0\0\xEE\2\0\4\0\x10\0data\x08\0\0\0\1\0\xFE\xFF\3\0\4\0"sv);
  // A file that cannot be written says why.
  try {
    WavWriter(Directory() / "none/out.wav", WavWriter::Mode::Create);
    ADD_FAILURE() << "a file in a folder that does not exist was opened";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("none/out.wav: No such file or directory"), std::string::npos)
        << error.what();
  }
}

TEST_F(SoundTest, ADriverThatOnlyPretendsToPlayIsNoSpeaker) {
  for (const char* driver : {"dummy", "disk"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    EXPECT_FALSE(Speaker::Open()) << driver;
  }
  // The environment belongs to the whole process, so the setting would otherwise reach later
  // tests.
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace host

/*
 * Checks the menu's sound client from both ends. Three tests put FakeServer in the sound module's
 * place and compare the exact bytes sent, one runs without a server, and two load the module from
 * the sample disc and measure what reaches the speakers. A server has to be there before
 * SoundManager is built, because the constructor binds to it. Commands travel as calls with a
 * payload, while notes are written into the MIDI block whose address the server returns at init.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/modules/tonvark/TonvarkProtocol.h"
#include "host/sif/Rpc.h"
#include "host/sound/Sound.h"
#include "kioska/app/Proc.h"
#include "kioska/app/SoundManager.h"
#include "kioska/app/Workers.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

namespace tv = host::tonvark;

/// A sound server that remembers the calls and gives its MIDI buffer out.
class FakeServer {
 public:
  // Answers init with the address of the MIDI block and other commands with 0, in a reply of one
  // four-byte word.
  FakeServer()
      : midi(tv::MidiBlockHeader::kBlockSize),
        server(tv::kService, "fake sound server", 40, 512,
               [this](uint32_t command, host::ByteSpan buffer, size_t size) {
                 // The request is copied first, because the reply goes over the start of the same
                 // buffer.
                 calls.emplace_back(command, host::Bytes(buffer.begin(), buffer.begin() + size));
                 host::StoreScalar(buffer.data(), command == tv::kInit ? midi.Start().value : 0u);
                 return buffer.first(4);
               }) {}

  /// The last block of MIDI messages.
  host::Bytes Messages() const {
    // The block opens with the number of message bytes, and the messages themselves start after
    // the header.
    const host::ByteSpan block = midi.Span();
    const uint32_t count = host::LoadScalar<uint32_t>(block.data());
    return {block.begin() + tv::MidiBlockHeader::kSize, block.begin() + tv::MidiBlockHeader::kSize + count};
  }

  // The block and the list stand before the server because members are built in this order and
  // destroyed in reverse: the server's handler uses both, so they must outlive it.
  host::IopBuffer midi;
  std::vector<std::pair<uint32_t, host::Bytes>> calls;
  host::RpcServer server;
};

class MenuSoundClient : public test::ConsoleTest {};

TEST_F(MenuSoundClient, SendsNotesAsMidiMessagesAndTagsThemFromOneTo126) {
  FakeServer fake;
  SoundManager sound;
  ASSERT_TRUE(sound.Bound());
  EXPECT_NE(TakeText().find("TONVARK_INIT 0x"), std::string::npos);
  // The program change is not flushed on its own: it goes out with the first note.
  EXPECT_EQ(fake.Messages(), host::Bytes{});
  sound.SndMidiNote(true, 3, 200, 255, false);
  // Note and velocity keep seven bits each: 200 becomes 0x48 and 255 becomes 0x7F. The status byte
  // is 0x90 joined with channel 3.
  EXPECT_EQ(fake.Messages(), (host::Bytes{0xC0, 0, 0x93, 0x48, 0x7F}));
  sound.SndMidiNote(true, 0x21, 60, 1, false);
  // The number 0x21 goes into the status byte whole, which makes 0x90 into 0xB1.
  EXPECT_EQ(fake.Messages(), (host::Bytes{0xB1, 60, 1}));

  EXPECT_EQ(sound.SndMidiNote(true, 0, 60, 100, true), 1);
  // A tagged note is a message of seven bytes. The fifth is the tag, the same number the call
  // returns, and the velocity takes the last two, low byte first.
  EXPECT_EQ(fake.Messages(), (host::Bytes{0xFD, 16, 0, 60, 1, 100, 0}));
  // Tags 2 to 126 follow one by one, and the next note starts again at 1.
  for (int tag = 2; tag <= 126; ++tag) ASSERT_EQ(sound.SndMidiNote(true, 0, 60, 100, true), tag);
  EXPECT_EQ(sound.SndMidiNote(true, 0, 60, 100, true), 1);

  // The server's own messages wait for a flush when short, and split their last value in kind 2.
  sound.SndMidiCustomShort(1, 2, 5, 0x1234);
  // This call adds nothing to the block: the bytes compared below are the five of the call before
  // it and the seven of the one after it.
  sound.SndMidiCustomShort(0, 0, 1, 1);
  sound.SndMidiCustom(1, 2, 1, 2, 3, 0x0456);
  EXPECT_EQ(fake.Messages(), (host::Bytes{0xF9, 2, 5, 0x34, 0x12, 0xFD, 2, 1, 2, 3, 0x56, 0x04}));
}

TEST_F(MenuSoundClient, LoadsTheBankByItsDiscPathWithoutItsVersion) {
  FakeServer fake;
  SoundManager sound;
  sound.SndLoadBank("data/nsetup");
  ASSERT_EQ(fake.calls.back().first, tv::kLoadBank);
  const std::string path(R"(cdrom0:\KIOSKA\DATA\NSETUP)");
  host::Bytes expected(path.begin(), path.end());
  // The path is sent with its closing zero, and the comparison covers the length too, so a
  // leftover `;1` would show.
  expected.push_back(0);
  EXPECT_EQ(fake.calls.back().second, expected);
  EXPECT_NE(TakeText().find("Trimmed: " + path), std::string::npos);

  // The reply word comes back over the start of the caller's payload; the rest stays.
  host::Bytes payload{9, 9, 9, 9, 9, 9};
  EXPECT_EQ(sound.SndCall(tv::kStreamStatus, payload), 0u);
  EXPECT_EQ(payload, (host::Bytes{0, 0, 0, 0, 9, 9}));
  // A payload shorter than the reply word takes only as many bytes as it has room for, here two of
  // the four.
  host::Bytes shorter{9, 9};
  sound.SndCall(tv::kStreamStatus, shorter);
  EXPECT_EQ(shorter, (host::Bytes{0, 0}));
}

TEST_F(MenuSoundClient, SendsEachStreamAndSettingWrapperAsItsCommandAndWords) {
  FakeServer fake;
  SoundManager sound;
  // Spells the values out as little-endian 32-bit words, so 4095 becomes FF 0F 00 00.
  const auto words = [](std::initializer_list<uint32_t> values) {
    host::Bytes bytes;
    for (const uint32_t value : values)
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    return bytes;
  };
  const struct {
    std::function<void()> send;
    uint32_t command;
    host::Bytes payload;
  } cases[] = {
      {[&] { sound.WavStreamPlay(1); }, tv::kStreamMode, words({1, 0})},
      {[&] { sound.WavStreamPause(1); }, tv::kStreamMode, words({1, 1})},
      {[&] { sound.WavStreamStop(1); }, tv::kStreamMode, words({1, 2})},
      {[&] { sound.WavStreamFourthMode(1); }, tv::kStreamMode, words({1, 3})},
      {[&] { sound.WavStreamStatus(1); }, tv::kStreamStatus, words({1})},
      {[&] { sound.WavStreamVolume(1, 4095); }, tv::kStreamVolume, words({1, 4095})},
      {[&] { sound.SndSetting(4095, 0); }, tv::kMasterSetting, words({4095, 0})},
      {[&] {
         sound.SndWideSetting({1, 2, 3, 4, 5, 6});
       },
       tv::kWideSetting, words({1, 2, 3, 4, 5, 6})},
      {[&] { sound.SndBankSetting(1, 7); }, tv::kBankSetting, words({1, 7})},
      {[&] { sound.SndReserved64(1, 2, 3); }, tv::kReserved64, words({1, 2, 3})},
      {[&] { sound.SndReserved80(4, 5); }, tv::kReserved80, words({4, 5})},
      {[&] { sound.SndReserved112("ab"); }, tv::kReserved112, host::Bytes{'a', 'b', 0}},
      {[&] { sound.SndReserved128(6, 7); }, tv::kReserved128, words({6, 7})},
      {[&] { sound.SndReserved144Kind1(9); }, tv::kReserved144, words({9, 1})},
      {[&] { sound.SndReserved144Kind2(9); }, tv::kReserved144, words({9, 2})},
      {[&] { sound.SndReserved144Kind0(9); }, tv::kReserved144, words({9, 0})},
      {[&] { sound.SndReserved144Kind3(9); }, tv::kReserved144, words({9, 3})},
      {[&] { sound.SndReserved160(8); }, tv::kReserved160, words({8})},
      {[&] { sound.SndReserved513(8); }, tv::kReserved513, words({8})},
      {[&] { sound.WavStreamOpen(1, "x"); }, tv::kStreamOpen,
       [&] {
         host::Bytes open = words({1});
         open.push_back('x'), open.push_back(0);
         return open;
       }()},
  };
  for (const auto& c : cases) {
    c.send();
    ASSERT_FALSE(fake.calls.empty());
    // The list also holds the init call and the earlier cases, so only its last entry belongs to
    // this one.
    EXPECT_EQ(fake.calls.back().first, c.command);
    EXPECT_EQ(fake.calls.back().second, c.payload) << c.command;
  }
}

TEST_F(MenuSoundClient, GoesOnSilentlyWithoutAServer) {
  SoundManager sound;
  EXPECT_FALSE(sound.Bound());
  EXPECT_EQ(TakeText(), "SoundMan init error!\n");
  // The status call fails without a word, as the next text check shows: it finds nothing but the
  // line printed by the note.
  EXPECT_EQ(sound.WavStreamStatus(kMusicStream), 0u);
  EXPECT_EQ(sound.SndMidiNote(true, 0, 70, 100, false), 0);
  EXPECT_EQ(TakeText(), "SoundManager::MidiNoteOn failed! rc=-1\n");
}

/// The loudness of what the speakers got, from 0 to 1.
class Speakers {
 public:
  Speakers() {
    host::SetSoundOutput([this](std::span<const host::StereoSample> samples) {
      for (const host::StereoSample& s : samples) {
        sum += double(s.left) * s.left + double(s.right) * s.right;
        count += 2;
      }
    });
  }
  // The output callback holds this object's address, so it has to be removed before the object
  // goes.
  ~Speakers() { host::SetSoundOutput({}); }
  double TakeLoudness() {
    // Root mean square over both channels since the previous call, scaled to the 16-bit range; no
    // samples give 0. Because the sums start afresh, a call whose result is ignored throws away
    // what was heard so far.
    const double rms = count ? std::sqrt(sum / count) / 32768 : 0;
    sum = 0, count = 0;
    return rms;
  }

 private:
  double sum = 0;
  size_t count = 0;
};

TEST_F(MenuSoundClient, PlaysPausesAndResumesTheMenuMusicFromTheDisc) {
  UseSampleDisc();
  // The module has to be running before the client is built, or the client would find no server to
  // bind to.
  ASSERT_GT(host::LoadModule(R"(cdrom0:\KIOSKA\MODULES\TONVARK.IRX;1)", {"DVD"}), 0);
  SoundManager sound;
  SetSoundManager(&sound);
  ProcInit();
  ResetMenuWorkers();
  Speakers speakers;
  host::Thread music(host::Processor::Ee, "music", 16, MenuMusicThread);

  MusicPlay();
  test::RunFor(std::chrono::milliseconds(300));
  // Drops the first 300 milliseconds, so that the start of the music does not count in the second
  // measured next.
  speakers.TakeLoudness();
  test::RunFor(std::chrono::seconds(1));
  EXPECT_EQ(MusicState(), 1);
  EXPECT_GT(speakers.TakeLoudness(), 0.02);

  // With false this only pauses: the state goes to 0 and the speakers fall silent, but the stream
  // is not opened again by the next MusicPlay.
  MusicStop(false);
  test::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(MusicState(), 0);
  speakers.TakeLoudness();
  test::RunFor(std::chrono::milliseconds(300));
  EXPECT_LT(speakers.TakeLoudness(), 0.002);

  MusicPlay();
  test::RunFor(std::chrono::milliseconds(600));
  EXPECT_GT(speakers.TakeLoudness(), 0.02);
  const std::string text = TakeText();
  size_t opened = 0;
  // Moving on by one character keeps the search from finding the same match again. The text covers
  // the whole test, so both MusicPlay calls are counted.
  for (size_t at = 0; (at = text.find("WavStreamOpen returned", at)) != std::string::npos; ++at) ++opened;
  EXPECT_EQ(opened, 1u) << "a pause keeps the stream open";
  // The thread is stopped before the client it plays through is withdrawn and destroyed.
  music.Terminate();
  SetSoundManager(nullptr);
}

TEST_F(MenuSoundClient, ClicksWithTheDiscsSoundBank) {
  UseSampleDisc();
  ASSERT_GT(host::LoadModule(R"(cdrom0:\KIOSKA\MODULES\TONVARK.IRX;1)", {"DVD"}), 0);
  SoundManager sound;
  EXPECT_EQ(sound.SndLoadBank("data/nsetup"), 1u);
  Speakers speakers;
  test::RunFor(std::chrono::milliseconds(50));
  // Loading the bank must not make a sound by itself, so the level has to be exactly 0 until the
  // note is sent.
  EXPECT_EQ(speakers.TakeLoudness(), 0.0);
  sound.SndMidiNote(true, 0, 70, 100, false);
  test::RunFor(std::chrono::milliseconds(30));
  EXPECT_GT(speakers.TakeLoudness(), 0.01);
  test::RunFor(std::chrono::milliseconds(300));
  // Throws away the click and its tail, so the last 50 milliseconds are measured alone.
  speakers.TakeLoudness();
  test::RunFor(std::chrono::milliseconds(50));
  EXPECT_LT(speakers.TakeLoudness(), 0.001) << "a click is short";
}

}  // namespace
}  // namespace kioska

/*
 * Tests the loading of sound banks and the stream of MIDI to the sound service, first by the
 * requests that go out and then by ear. BankLoading puts a recording server in the service's place
 * and checks request, size and sound address of what the driver sends. Speakers loads the real
 * service module with the sample disc, keeps the driver running as a main loop would, and measures
 * the samples that come out. In both, the service must be there before the driver starts, and the
 * driver is shut down before what it uses goes away.
 */
#include <numeric>

#include "host/base/ByteWriter.h"
#include "host/base/Crc32.h"
#include "host/memory/Memory.h"
#include "host/modules/Loader.h"
#include "host/modules/synth/MidiServiceProtocol.h"
#include "host/modules/synth/SoundBank.h"
#include "host/sif/Rpc.h"
#include "host/sound/Sound.h"
#include "sampledisc/music/Instruments.h"
#include "tests/vorn/music/MusicTest.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/Zone.h"
#include "vorn/music/level/LevelConverter.h"
#include "vorn/music/level/TrackMusicPlayer.h"
#include "vorn/music/synth/BankLoader.h"
#include "vorn/music/synth/Dz2HardSynth.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/SoundRpc.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/SysFile.h"

namespace {

using namespace host::midi_service;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// A header of one zone for `body`.
std::string HeaderOf(std::string_view body) {
  // The header carries the size and the checksum of its body, so a body with a changed byte is
  // found out even though its length is right.
  host::SoundBank bank{.zones = {host::BankZone{}},
                       .bodyBytes = static_cast<uint32_t>(body.size()),
                       .bodyChecksum = host::Crc32(host::AsBytes(body))};
  return std::string(host::AsText(bank.Write()));
}

/// A bank with one of its files damaged, and which.
struct DamagedBank {
  std::string head, body;
  // The extension of the file that the halt message has to name.
  const char* damaged;
};

std::vector<DamagedBank> DamagedBanks() {
  // 20000 bytes go out in three pieces, 8192 + 8192 + 3616.
  const std::string body(20000, 'b'), head = HeaderOf(body);
  std::string garbledHead = head, garbledBody = body;
  garbledHead[head.size() / 2] ^= 1;
  // Keeps the length, so that nothing but the checksum can tell.
  garbledBody[12345] = 'x';
  return {{head.substr(0, head.size() / 2), body, "head"},
          {garbledHead, body, "head"},
          {head + "more", body, "head"},
          {"h", body, "head"},
          {head, body.substr(0, body.size() / 2), "body"},
          {head, body + "more", "body"},
          {head, garbledBody, "body"}};
}

/// The driver against a service that only notes its requests down.
class BankLoading : public test::VornTest {
 protected:
  /// A request, and the size and sound address of a bank block, or the argument of any other request.
  using Seen = std::array<uint32_t, 3>;

  BankLoading() {
    const std::string aBody(20000, 'b');
    // The bodies of b and c differ, and so do their headers. The header named huge has 65537
    // bytes, one more than 64 KiB, to be refused for its size.
    std::map<std::string, std::string> files = {{"a.body", aBody},
                                                {"b.body", "b"},
                                                {"c.body", "c"},
                                                {"a.head", HeaderOf(aBody)},
                                                {"b.head", HeaderOf("b")},
                                                {"c.head", HeaderOf("c")},
                                                {"huge.head", std::string(65537, 'h')}};
    const std::vector<DamagedBank> damaged = DamagedBanks();
    for (size_t i = 0; i < damaged.size(); ++i) {
      files.emplace("damaged/" + std::to_string(i) + ".head", damaged[i].head);
      files.emplace("damaged/" + std::to_string(i) + ".body", damaged[i].body);
    }
    Mount(files);
    // The recording server is a member and so already runs when the driver starts here. It also
    // outlives the shutdown in the destructor's body.
    SoundDriverStart();
    // Starting the driver makes requests of its own, which the tests are not about.
    mSeen.clear();
  }
  ~BankLoading() override { SoundDriverShutDown(); }

  std::vector<Seen> Load(const char* body, const char* header, BankKind kind = BankKind::SwappedLevel, int port = 0) {
    SoundLoadBank(ZuStr("cdrom0:") + body, ZuStr("cdrom0:") + header, port, kind);
    SoundWaitBankLoad();
    // Gives the service time to take the last requests before the record is emptied. Requests made
    // before this load and not yet taken out are returned with it.
    test::RunFor(1ms);
    return std::exchange(mSeen, {});
  }

  // Declared ahead of the server, whose handler writes to it, so that it is there for as long as
  // the server is.
  std::vector<Seen> mSeen;
  host::IopBuffer mArea{16384};
  host::RpcServer mServer{
      kService, "recorder", 30, kBlockBytes, [this](uint32_t request, host::ByteSpan buffer, size_t) {
        host::ByteReader in(buffer.subspan(8));
        // A request with a block has its size and address behind the first eight bytes, and
        // another has its argument at the very start. The braces fix the order of the two reads:
        // size, then address.
        mSeen.push_back(request & kWithBlock ? Seen{request, in.U32(), in.U32()}
                                             : Seen{request, host::LoadScalar<uint32_t>(buffer.data())});
        // The answer overwrites the start of the buffer, so it has to come after the request is
        // read. It is the address of the MIDI area, or 0 to play a service that has none.
        host::StoreScalar(buffer.data(), mNoMidiArea && request == SREQ_MIDI_AREA ? 0 : mArea.Start().value);
        return buffer;
      }};
  bool mNoMidiArea = false;
};

TEST_F(BankLoading, SendsThePiecesThenOpensTheBankOnce) {
  // The pieces lie 0x2000 apart from 0xF2B38 on, and the open request names the whole size with
  // the address of the first piece.
  EXPECT_THAT(Load("a.body", "a.head"),
              ElementsAre(Seen{SREQ_BANK_CHUNK, 8192, 0xF2B38}, Seen{SREQ_BANK_CHUNK, 8192, 0xF4B38},
                          Seen{SREQ_BANK_CHUNK, 3616, 0xF6B38}, Seen{SREQ_BANK_OPEN, 20000, 0xF2B38}));
  // The same bank is still loaded, so nothing is sent.
  EXPECT_THAT(Load("a.body", "a.head"), IsEmpty());
  SoundUnloadBanks();
  // Holds the requests of the unloading too, since the record was not emptied in between.
  const std::vector<Seen> again = Load("a.body", "a.head");
  EXPECT_EQ(again.at(1), Seen{SREQ_RELEASE_BANK});
  // Level banks take turns between two addresses, so the second load goes to the other one.
  EXPECT_EQ(again.back(), (Seen{SREQ_BANK_OPEN, 20000, 0x1D6B0}));
}

TEST_F(BankLoading, TheConsoleSynthUnloadsItsBanksAndLeavesTheDriverRunning) {
  {
    const std::unique_ptr<Synth> synth = Dz2HardSynth::Create();
    // Its result is dropped, but the call empties the record, so that what is compared below comes
    // from the synthesiser's destruction alone.
    Load("a.body", "a.head");
  }
  test::RunFor(1ms);
  EXPECT_THAT(std::exchange(mSeen, {}), ElementsAre(Seen{SREQ_STOP}, Seen{SREQ_RELEASE_BANK}));
  const std::unique_ptr<Synth> next = Dz2HardSynth::Create();
  test::RunFor(1ms);
  EXPECT_THAT(mSeen, IsEmpty()) << "the running driver is not set up again";
  EXPECT_EQ(Load("a.body", "a.head").back(), (Seen{SREQ_BANK_OPEN, 20000, 0x1D6B0}));
}

TEST_F(BankLoading, ABankTakesOverTheTablePlaceOfTheBankItReplaces) {
  Load("a.body", "a.head", BankKind::SwappedLevel, 1);
  Load("b.body", "b.head", BankKind::SwappedLevel, 2);
  // With two addresses for level banks, the third bank lands where the first one lies, and the
  // bank at port 1 has to be released for it.
  EXPECT_EQ(Load("c.body", "c.head", BankKind::SwappedLevel, 3).front(), (Seen{SREQ_RELEASE_BANK, 1}))
      << "the first bank's sound memory is taken again";
  SoundUnloadBanks();
  test::RunFor(1ms);
  // The bank of port 3 is released ahead of that of port 2, because it stands in the first place,
  // which port 1 left.
  EXPECT_THAT(mSeen, ElementsAre(Seen{SREQ_STOP}, Seen{SREQ_RELEASE_BANK, 3}, Seen{SREQ_RELEASE_BANK, 2}));
}

TEST_F(BankLoading, ABankThatCannotBeLoadedIsReportedEachTimeAndNeverOpened) {
  const std::array<const char*, 3> cases[] = {{"none.body", "a.head", "file open failed. none.body \n"},
                                              {"a.body", "none.head", "file open failed. none.head \n"},
                                              {"a.body", "huge.head", "bank header too large"}};
  for (const auto& [body, header, message] : cases) {
    // Twice, since a load that failed must not be taken for a loaded bank the next time.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Pieces of the body may still go out. It is the open request that must not follow them.
      for (const Seen& seen : Load(body, header)) EXPECT_NE(seen[0], SREQ_BANK_OPEN);
      EXPECT_THAT(TakeText(), HasSubstr(message));
    }
  }
}

TEST_F(BankLoading, AHeaderSlotWithoutRoomIsReportedAtEachLoadWhileTheBodyStillGoesOut) {
  // The driver takes its buffers when it starts, so it has to be started again once the memory has
  // been filled.
  SoundDriverShutDown();
  // Outlives the block below, and so keeps the memory taken while the driver runs.
  std::vector<host::IopBuffer> taken;
  {
    // Room for the two piece buffers, but for no header slot.
    const host::IopBuffer forThePieces{3 * 8192};
    // Takes the largest free block over and over until none is left. The 24576 bytes set aside
    // before the loop become free again when the block ends.
    while (const uint32_t largest = host::IopMemory().LargestFreeBlock()) {
      if (!taken.emplace_back(largest)) break;
    }
  }
  SoundDriverStart();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::vector<Seen> seen = Load("a.body", "a.head");
    // The second attempt sends its three pieces again, which shows that the failed bank was not
    // noted as loaded.
    EXPECT_EQ(std::ranges::count(seen, SREQ_BANK_CHUNK, [](const Seen& request) { return request[0]; }), 3);
    EXPECT_EQ(std::ranges::count(seen, SREQ_BANK_OPEN, [](const Seen& request) { return request[0]; }), 0);
    EXPECT_EQ(TakeText(), "\nCan't alloc heap \n") << attempt;
  }
}

TEST_F(BankLoading, ADamagedOrCutBankFileHaltsWithItsName) {
  const std::vector<DamagedBank> banks = DamagedBanks();
  for (size_t i = 0; i < banks.size(); ++i) {
    const std::string name = "damaged/" + std::to_string(i) + ".";
    EXPECT_THAT(test::HaltMessage([&] { Load((name + "body").c_str(), (name + "head").c_str()); }),
                HasSubstr("sound bank file " + name + banks[i].damaged + ": it is damaged or cut short"))
        << i;
  }
}

TEST_F(BankLoading, AMoviesDamagedBankHeaderHaltsWithTheMoviesName) {
  SoundRpc service;
  service.Bind();
  BankLoader loader(service);
  // Movie chunks come without a file name of their own, so the message has to take this one.
  loader.SetMovieName("levels/undertow/banks.mmv");
  const auto send = [&](std::string_view header) {
    constexpr int kPort = 2;
    // Four words come before the header's text, the first two being its size and the port.
    const host::Bytes payload = host::ByteWriter().U32(header.size()).U32(kPort).U32(0).U32(0).Text(header).Release();
    loader.OnMovieChunk({MovieTag::SoundHeader, 0, static_cast<uint32_t>(payload.size()), 0}, payload);
    test::RunFor(1ms);
  };
  const std::string whole = HeaderOf("b");
  // The undamaged header goes first, to show that it is the damage and not the way of sending that
  // halts the others.
  send(whole);
  EXPECT_EQ(mSeen.back()[0], SREQ_BANK_OPEN);
  std::string garbled = whole;
  garbled[whole.size() / 2] ^= 1;
  for (const std::string& damaged : {garbled, whole.substr(0, whole.size() - 1), whole + "more"}) {
    EXPECT_THAT(test::HaltMessage([&] { send(damaged); }),
                HasSubstr("a sound bank of the movie levels/undertow/banks.mmv: it is damaged"))
        << damaged.size();
  }
}

TEST_F(BankLoading, ABankIsLoadedAgainOnlyOnceTheMoviesBanksGoIntoItsSoundMemory) {
  SoundRpc service;
  service.Bind();
  const auto load = [&](BankLoader& loader, BankKind kind) {
    loader.Load("cdrom0:a.body", "cdrom0:a.head", 0, kind);
    while (loader.IsLoading()) AsyncService();
    test::RunFor(1ms);
    return std::exchange(mSeen, {});
  };
  const auto chunk = [&](BankLoader& loader, MovieTag tag, std::string_view data = {}) {
    constexpr int kPort = 2;
    const bool isHeader = tag == MovieTag::SoundHeader;
    // The size stands in the first word for a header chunk, with the port behind it, but in the
    // second word for a body chunk. A page chunk has no data.
    const host::Bytes payload = host::ByteWriter()
                                    .U32(isHeader ? data.size() : 0)
                                    .U32(isHeader ? kPort : data.size())
                                    .U32(0)
                                    .U32(0)
                                    .Text(data)
                                    .Release();
    loader.OnMovieChunk({tag, 0, static_cast<uint32_t>(payload.size()), 0}, payload);
    test::RunFor(1ms);
    // Drops the chunk's own requests, so that the next load returns what it sent itself.
    mSeen.clear();
  };

  // The level bank goes to 0xF2B38, and the movie's banks to 0x1D6B0 until a page chunk turns them back.
  BankLoader level(service);
  EXPECT_EQ(load(level, BankKind::SwappedLevel).back(), (Seen{SREQ_BANK_OPEN, 20000, 0xF2B38}));
  chunk(level, MovieTag::SoundHeader, HeaderOf("b"));
  chunk(level, MovieTag::SoundBody, "b");
  EXPECT_THAT(load(level, BankKind::SwappedLevel), IsEmpty()) << "the bank is still where it was loaded";
  // From here on the movie's banks are meant for 0xF2B38, where the level bank lies, so that bank
  // no longer counts as loaded.
  chunk(level, MovieTag::SoundPage);
  EXPECT_EQ(load(level, BankKind::SwappedLevel).back(), (Seen{SREQ_BANK_OPEN, 20000, 0xF2B38}))
      << "the movie's next bank would take its place";
  chunk(level, MovieTag::SoundBody, "b");
  EXPECT_THAT(load(level, BankKind::SwappedLevel), IsEmpty()) << "the reload turned the movie's banks away";

  // Before any level bank the movie's banks go where the menu bank lies.
  BankLoader menu(service);
  EXPECT_FALSE(load(menu, BankKind::Menu).empty());
  EXPECT_THAT(load(menu, BankKind::Menu), IsEmpty());
  // A body chunk alone is enough for the menu bank to count as overwritten.
  chunk(menu, MovieTag::SoundBody, "b");
  EXPECT_FALSE(load(menu, BankKind::Menu).empty());
}

TEST_F(BankLoading, RepeatedProgramsAndBankSelectsStayOutOfTheMidiStream) {
  // The second round repeats the first and leaves no trace in the stream.
  for (int i = 0; i < 2; ++i) {
    SoundSendMidi(0xC3, 5, 0);
    SoundSendMidi(0xB3, 0x20, 2);
  }
  // What was sent last is remembered by channel: program 5 is new to channel 4 although channel 3
  // has it already.
  SoundSendMidi(0xC4, 5, 0);
  SoundSendMidi(0xB3, 0x20, 3);
  SoundSendMidi(0x93, 60, 100);
  SoundDriverUpdate();
  // Dropped although the stream was shipped in between, since the memory of what was sent outlasts
  // a shipment.
  SoundSendMidi(0xC3, 5, 0);
  SoundSendMidi(0xC3, 6, 0);
  SoundDriverUpdate();
  // Has nothing to ship. With two blocks taken in turn, an empty shipment would land in the first
  // one and overwrite the count read below.
  SoundDriverUpdate();
  test::RunFor(1ms);

  // Each shipment goes into the next of the area's two blocks: a count after the capacity, then the bytes.
  const auto shipped = [&](size_t block) {
    host::ByteReader in(mArea.Span().subspan(block * sreq::MidiBlock::kSize, sreq::MidiBlock::kSize));
    EXPECT_EQ(in.U32(), sreq::MidiBlock::kSize);
    const uint32_t count = in.U32();
    const host::ByteView bytes = in.Take(count);
    return std::vector<int>(bytes.begin(), bytes.end());
  };
  // The leading 0xC0, 0 is in the stream before anything that this test sends.
  EXPECT_THAT(shipped(0), ElementsAre(0xC0, 0, 0xC3, 5, 0xB3, 0x20, 2, 0xC4, 5, 0xB3, 0x20, 3, 0x93, 60, 100));
  EXPECT_THAT(shipped(1), ElementsAre(0xC3, 6)) << "an unchanged program is dropped, and an empty stream not shipped";
}

TEST_F(BankLoading, WithoutAMidiAreaTheDriverSaysSoAndGoesOnWithoutMidi) {
  SoundDriverShutDown();
  // The driver asks for the area while it starts, so the answer has to be changed between shutdown
  // and start.
  mNoMidiArea = true;
  SoundDriverStart();
  EXPECT_EQ(TakeText(), "razMSIn_Init Error\n");
  // The stream is not shipped to the start of the memory, which no transfer reaches.
  SoundSendMidi(0x93, 60, 100);
  SoundDriverUpdate();
  test::RunFor(1ms);
  EXPECT_THAT(Load("a.body", "a.head"), testing::Contains(Seen{SREQ_BANK_OPEN, 20000, 0xF2B38}));
}

TEST_F(BankLoading, UnloadingCancelsTheReads) {
  // Without a wait after it, so that the unloading comes before the reads have been served.
  SoundLoadBank("a.body", "a.head", 15, BankKind::Menu);
  SoundUnloadBanks();
  EXPECT_FALSE(SoundIsBankLoading());
  EXPECT_EQ(AsyncQueueCounts().pending, 0);
}

/// The console synth with the real service and the sample disc, listened to at the speakers.
class Speakers : public test::MusicTest {
 protected:
  Speakers() {
    ChooseLevel("neon");
    // The module brings the service that the synthesiser's driver binds to, and so has to be
    // loaded first.
    host::LoadModule("cdrom0:\\VORN\\IOP\\EZMIDI.IRX;1");
    mHardSynth = Dz2HardSynth::Create();
    host::SetSoundOutput([this](std::span<const host::StereoSample> frames) {
      // Left and right are averaged into one channel, which is what the tests measure.
      for (const host::StereoSample& frame : frames) mSamples.push_back((frame.left + frame.right) / 2);
    });
  }
  ~Speakers() override {
    // The callback writes into this object, so it is taken out before anything else goes.
    host::SetSoundOutput({});
    mHardSynth.reset();
    // Before the zones go, since the driver's bank movie lives in them.
    SoundDriverShutDown();
    ZoneDeleteAll();
  }

  /// Does what the main loop does, and returns what was heard meanwhile.
  std::vector<int> Listen(host::Time duration) {
    mSamples.clear();
    // Runs in steps of 4 ms, so a duration that is no multiple of four is overrun by up to one
    // step.
    for (const host::Time end = host::Now() + duration; host::Now() < end; test::RunFor(4ms)) {
      mScheduler.Poll();
      SoundDriverUpdate();
      SndBankMovieService();
      AsyncService();
    }
    return mSamples;
  }

  // The duration has to be long enough to bring a sample, since there is no maximum of an empty
  // range.
  int Peak(host::Time duration) { return std::ranges::max(Listen(duration)); }

  /// Of what is left when the earlier sounds have been given time to end.
  int LatePeak(host::Time wait = 100ms) {
    Listen(wait);
    return Peak(50ms);
  }

  void Play(sampledisc::Instrument instrument, uint8_t key) {
    // The program goes first, because it applies to the notes that follow it.
    mHardSynth->SendMidi(0xC0, static_cast<uint8_t>(instrument), 0);
    mHardSynth->SendMidi(0x90, key, 127);
  }

  std::unique_ptr<Synth> mHardSynth;
  std::vector<int> mSamples;
};

TEST_F(Speakers, ANoteSoundsAtItsPitchPausesAndFades) {
  mHardSynth->LoadLevelBank();
  for (int i = 0; i < 1500; ++i) mHardSynth->SendController(0, 7, 100);  // more than the MIDI area holds at once
  Play(sampledisc::Instrument::AcidBass, 45);
  // Passes over the beginning of the note, so that the pitch is measured on its steady part.
  Listen(400ms);
  const std::vector<int> samples = Listen(200ms);
  const auto likeness = [&](int lag) {
    // Compares the sound with itself shifted by `lag` samples, and is largest where the shift is a
    // whole period. The 200 ms hold 9600 samples at 48000 a second, enough for 4000 beyond the
    // longest lag.
    return std::inner_product(&samples[lag], &samples[lag + 4000], &samples[0], 0.0);
  };
  // Key 45 is 110 Hz, about 436 samples. The search from 300 to 599 leaves out half and double
  // that period, which could be mistaken for it.
  int period = 300;
  for (int lag = period; lag < 600; ++lag) period = likeness(lag) > likeness(period) ? lag : period;
  EXPECT_NEAR(48000.0 / period, 110, 0.5);

  mHardSynth->SetPaused(true);
  EXPECT_EQ(LatePeak(), 0);
  mHardSynth->SetPaused(false);
  // The note is held over the pause and not ended by it.
  EXPECT_GT(LatePeak(), 1000);
  SynthInfo(1);
  EXPECT_THAT(TakeText(), HasSubstr("Using 1 voices total\n"));
  SynthFade::Start(*mHardSynth, mClock, 2000);
  // Waits longer than the fade's 2000 ms, so nothing of the note may be left.
  EXPECT_EQ(LatePeak(2200ms), 0);
}

TEST_F(Speakers, EveryKeyThatTheProgramPlaysHasASound) {
  const auto expectSounds = [&](std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [first, last] : ranges) {
      for (int key = first; key <= last; ++key) {
        // Silence is made and checked before each key, so that the peak after it belongs to that
        // key. Both ends of a range are played.
        SoundStop();
        ASSERT_EQ(LatePeak(30ms), 0);
        mHardSynth->SendMidi(0x9F, key, 127);
        EXPECT_GT(Peak(100ms), 1000) << key;
      }
    }
  };
  mHardSynth->LoadMetagameBank();
  EXPECT_TRUE(SoundIsBankLoading());
  // The call before has only begun the load, and the keys can sound once it is finished.
  SoundWaitBankLoad();
  expectSounds({{24, 27}, {36, 45}, {49, 57}, {60, 64}, {100, 100}});
  PlaySound("SND_MET_MUSIC1");
  // The piece has to be still playing after nine seconds, unlike a short effect.
  Listen(9s);
  EXPECT_GT(Peak(1s), 3000);

  mHardSynth->LoadEffectsBank();
  // Effects are to be heard while the music is paused.
  mHardSynth->SetPaused(true);
  expectSounds({{22, 27}, {31, 31}, {34, 36}, {60, 65}, {72, 78}, {84, 85}, {100, 100}});
}

TEST_F(Speakers, TheMovieBringsEachSectionsBankInTurn) {
  ChooseLevel("undertow");
  ZoneEnable(true);
  // The bank movie lives in this zone, so it has to exist before the movie is started.
  ZoneCreate("movieStreamBuff", 1 << 20);
  mHardSynth->LoadLevelBank();
  SndBankMovieStart(ScriptEvalString(ExprId::SoundbankMovie).c_str());

  const auto audibleBanks = [&] {
    std::vector<int> banks;
    // Tries the same note in each bank. The wait in LatePeak keeps the sound of the bank before
    // from being counted for this one.
    for (int bank = 0; bank < 4; ++bank) {
      mHardSynth->SelectBank(0, bank);
      Play(sampledisc::Instrument::GrowlBass, 36);
      if (LatePeak() > 1000) banks.push_back(bank);
    }
    return banks;
  };
  EXPECT_THAT(audibleBanks(), ElementsAre(0));
  for (int instance = 1; instance < 24; ++instance) {
    SndBankMovieSelect(instance);
    Listen(1s);
    // The bank of the instance before stays beside the new one: instance 1 has 0 and 1, and
    // instance 4 has 3 and 0. The 23 instances go round the four banks more than five times.
    ASSERT_THAT(audibleBanks(), testing::UnorderedElementsAre((instance - 1) % 4, instance % 4)) << instance;
  }
  EXPECT_EQ(Text(), "");
}

TEST_F(Speakers, ABackingTrackIsOnTimeFromTheFirstBarToTheLast) {
  /// Collects the times for which note-ons are meant.
  struct Stopwatch : MsgSink {
    void OnMsg(Message& message) override {
      if (message.As<StdMidiMsg>()->Command() == MidiCommand::NoteOn) due.push_back(message.As<StdMidiMsg>()->time);
    }
    std::vector<Sch::Tick> due;
  } stopwatch;

  LevelBuilder level(8);
  ASSERT_TRUE(LevelConverter(level, {}).Convert("", SysLoadFile("levels/neon/game.mid").value()));
  mHardSynth->LoadLevelBank();
  // The clock takes the song's own tempo, on which the conversion from tick to time below depends
  // as well.
  Sch::TickClock clock(mScheduler, level.GetTempoMap());
  TrackMusicPlayer player(1, false, &clock, mGame);
  player.SetTrack(*level.GetBackingTrack(1));
  player.AttachSynth(mHardSynth.get());
  player.AddMuseSink(&stopwatch);
  // Sets the time anew after the loading. The start is noted just before the clock is started, so
  // that both count from the same moment.
  mScheduler.SetTime();
  const host::Time start = host::Now();
  clock.Start();
  player.Start();

  int notes = 0;
  host::Time worst = 0ms;
  // Stops ten ticks short of the song's end.
  for (; clock.GetTick() < level.GetSongLength() * Sch::kTicksPerBar - 10; test::RunFor(4ms)) {
    mScheduler.Poll();
    SoundDriverUpdate();
    for (const Sch::Tick tick : std::exchange(stopwatch.due, {})) {
      // Measures how far the moment of sending lies from the time meant for the note, whether
      // early or late. With a poll every 4 ms, the limit of 5 ms leaves one for the rest.
      worst = std::max(worst, std::chrono::abs(host::Now() - start - host::Time(clock.GetTempoMap().TickToTime(tick))));
      ++notes;
    }
  }
  EXPECT_EQ(notes, 32 * 12 + 3);
  EXPECT_LT(worst, 5ms);
  EXPECT_GT(Peak(500ms), 1000);
}

TEST(SoundService, IsWaitedForAsLongAsItTakesToAppear) {
  test::TestConsole console;
  constexpr auto kLate = 60s;
  // Declared before the thread that fills it, and so destroyed after it.
  std::unique_ptr<host::RpcServer> server;
  host::Thread starter(host::Processor::Iop, "late service", 40, [&] {
    host::Delay(kLate);
    server = std::make_unique<host::RpcServer>(kService, "late", 30, kBlockBytes,
                                               [](uint32_t, host::ByteSpan buffer, size_t) { return buffer; });
  });
  SoundRpc service;
  service.Bind();
  // Bind has waited through the whole minute and returned once the service was there, instead of
  // giving up.
  EXPECT_GE(host::Now(), kLate);
  EXPECT_TRUE(server);
}

}  // namespace

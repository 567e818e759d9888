/*
 * Drives the sound module end to end on a test console. Tests build banks, MIDI data and stream
 * files in memory, save them on the host or put them on a disc image, and play them by client
 * calls, commands or library entry numbers. Results are judged by the sound that comes out, by the
 * engine's own records and by the error causes in the console text. Most tests share a fixture
 * whose constructor starts the module. Its helpers load a file and link the banks, play a sound
 * and wait for its end. Commands sent without waiting are answered only while the client's queue
 * is flushed or serviced, so tests that use them flush in a loop before they look at an answer.
 */
#include <gmock/gmock.h>

#include <bit>
#include <span>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/disc/FileService.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/sif/Rpc.h"
#include "iop/717snd/Engine.h"
#include "iop/717snd/disc/Stream.h"
#include "iop/717snd/players/BlockSound.h"
#include "konfigo/shell/sound/SoundClient.h"
#include "sampledisc/media/AdpcmEncoder.h"
#include "sampledisc/media/SoundLibraryFiles.h"
#include "tests/support/Damage.h"
#include "tests/support/Listener.h"
#include "tests/support/TestConsole.h"

namespace snd717 {
namespace {

using namespace std::chrono_literals;
using namespace konfigo;
using host::Bytes;
using test::Listen;
using test::RunFor;
using testing::HasSubstr;
using testing::Not;

// Sends one command and hands back the client's result word. A command that writes no result
// leaves an older value in that word, so the return value means something only for commands that
// answer.
constexpr auto Send = [](Command command, SndArguments arguments = {}) {
  return snd_SendIOPCommand(command, arguments);
};
// The id that ties a bank's MIDI sounds to MIDI data loaded from another file. ToneBank, Track and
// the hand-written bank share it, so linking can join them.
constexpr int kMidiId = 9;
// Indices into ToneBank's stored sounds, so their order must follow the order of that list. Other
// banks that keep a tone at 0 and a MIDI sound at 1 are played with the first two names as well.
enum { kToneSound, kMidiTwice, kMultiMidi };

/// A tenth of a second at 480 Hz.
Bytes Samples() { return sampledisc::EncodeAdpcm(test::SineWave(480, 4800)); }

// Gives a bank of three sounds that share one sample: a tone, a MIDI sound of two rounds and a
// multi-MIDI sound. The last two name MIDI data by id only, so they have nothing to play until a
// MIDI file with that id is loaded and the banks are linked.
Bytes ToneBank() {
  return sampledisc::WriteSoundBank({.storedSounds = {{.type = SoundType::Tone},
                                                      {.type = SoundType::Midi, .midiId = kMidiId, .loopCount = 2},
                                                      {.type = SoundType::MultiMidi, .midiId = kMidiId}},
                                     .toneGroups = {{.tones = {Tone{}}}}},
                                    Samples());
}

// Makes a bank of one block sound, number 0, that runs the given grains in order. Its tone grains
// find the same 480 Hz sample as the tone bank.
Bytes BlockBank(std::vector<Grain> grains) {
  Bank bank{.isBlockBank = true};
  bank.blocks.push_back({.grains = std::move(grains)});
  return sampledisc::WriteSoundBank(bank, Samples());
}

// The tests expect 240 Hz for a centre of -72 and 480 Hz for -60, so 12 more doubles the pitch and
// -48 gives 960 Hz. The sample lasts 100 ms at 480 Hz, hence 200 ms at -72 and 50 ms at -48, which
// the waiting times below have to allow for.
Grain ToneAt(int8_t centreNote) { return {.type = GrainType::Tone, .tone = {.centreNote = centreNote}}; }
// A quarter takes 500000 microseconds and holds 480 MIDI ticks, which makes 960 MIDI ticks a
// second. The engine's own tick comes 240 times a second, so 4 MIDI ticks pass in each.
MidiBlock Track(ByteView events) { return {.id = kMidiId, .tempo = 500000, .ticksPerQuarter = 480, .events = events}; }

// Starts the module before each test and holds the steps that the tests share. Disc images go to
// the test's own directory, and files for Load go under one fixed host name.
class SoundModule : public test::ConsoleTest {
 protected:
  SoundModule() {
    // The client gets two callbacks: one loads a module by name, the other turns a bare file name
    // into a host path. With the second, SndLoad("menu.bnk") opens the file that a test saved as
    // "host0:menu.bnk".
    SndInit({[](auto name) { host::LoadModule(name); }, [](auto name) { return "host0:" + std::string(name); }});
  }

  // Saves the bytes under one host name that each call overwrites, loads them and links the banks
  // again. Linking after each load lets a bank and its MIDI data, or a bank and the one it refers
  // to, come in two calls. A failed load gives handle 0, and the link is sent all the same.
  static int32_t Load(ByteView file, bool midi = false) {
    host::file::Save("host0:data", file);
    Library& library = host::FindExports<Engine>()->library;
    // MIDI data goes straight to the engine's library, while a bank goes through the client. Both
    // results are plain words, so callers can treat them as the same kind of handle.
    const int32_t handle = midi ? library.LoadMidi({"host0:data", 0}).value : snd_BankLoad("host0:data", 0);
    Send(SND_CMD_LINK_BANKS);
    return handle;
  }
  // Plays at volume 1024 and at a pan in degrees, where 270 is hard left and 90 hard right. The
  // handle of a playing sound has its top bit set and is therefore negative as a signed number; 0
  // means that nothing plays.
  static int32_t Play(int32_t bank, int sound, int pan = 0) {
    return Send(SND_CMD_PLAY_SOUND, {bank, sound, 1024, pan, 0, 0});
  }
  // The command answers with the handle itself while the sound lives and with 0 once it is gone,
  // so a comparison with 0 is enough.
  static bool Active(int32_t handle) { return Send(SND_CMD_SOUND_ACTIVE, {handle}) != 0; }
  void PlayLongSilentStream(int32_t& stream, host::Voice*& hardware);
  /// Puts in a disc that holds these files.
  void UseDiscOf(std::span<const std::pair<std::string, Bytes>> files) {
    // The image is written before the drive is pointed at it. A second call in the same test
    // reuses the file name, so it replaces the earlier disc.
    sampledisc::DiscBuilder disc;
    for (const auto& [name, bytes] : files) disc.Add(name, bytes);
    disc.WriteImage(Directory() / "disc.iso");
    UseDisc(Directory() / "disc.iso");
  }
  /// The first sector of a file on the disc in the drive; 0 for no file.
  static int32_t SectorOf(const char* name) {
    // Disc names need a leading backslash and the ISO 9660 version suffix: "BIG.VAG" is looked up
    // as "\BIG.VAG;1". A null name gives 0, which the play command takes as no second file, so
    // callers can pass an optional name straight through.
    return name ? static_cast<int32_t>(host::disc::Search("\\" + std::string(name) + ";1").value().sector) : 0;
  }
  /// Puts in a disc that holds just this file, and gives its first sector.
  int32_t UseDiscWith(const std::string& name, ByteView file) {
    // The bytes are copied into an owned pair because the disc builder's helper wants names with
    // whole files, not views.
    const std::pair<std::string, Bytes> files[] = {{name, Bytes(file.begin(), file.end())}};
    UseDiscOf(files);
    return SectorOf(name.c_str());
  }
  // Counts engine ticks from the call, not from the start of the sound, so call it right after
  // Play when the length matters. If the sound outlasts the default limit of RunUntil, the
  // expectation fails and the ticks so far are returned.
  static int TicksUntilEnd(int32_t handle) {
    const int32_t start = Send(SND_CMD_GET_TICK);
    EXPECT_TRUE(test::RunUntil([=] { return !Active(handle); }));
    return Send(SND_CMD_GET_TICK) - start;
  }
};

using SoundModuleStart = test::ConsoleTest;

// Loads the module by hand, without the client, because the start arguments are what is tested.
// One RPC priority gives two values, 200 and 200 + 1 for the loading thread, and one stream
// priority gives four, 40 to 43.
TEST_F(SoundModuleStart, ArgumentsSetThePrioritiesThatTheBannerShows) {
  ASSERT_GT(host::LoadModule("host0:717snd.irx", {"rpc_priority=200", "stream_priority=40", "foo=1", "do_rpc=0"}), 0);
  const std::string text = Text();
  EXPECT_THAT(text, HasSubstr("\n                           Main RPC = 200\n"));
  EXPECT_THAT(text, HasSubstr("\n                        Loading RPC = 201\n"));
  EXPECT_THAT(text, HasSubstr("\n                          Streaming = 40, 41, 42, 43\n"));
  EXPECT_THAT(text, HasSubstr("\n                         Sound Tick = 9\n"));
  // An unknown argument is reported by the address of its text.
  const size_t report = text.find("717snd Error: cause 7 -> ");
  ASSERT_NE(report, std::string::npos);
  // The prefix "717snd Error: cause 7 -> " is 25 characters long, so the number read here starts
  // right behind it.
  const uint32_t address = static_cast<uint32_t>(std::stoul(text.substr(report + 25)));
  // The line is put together again from the parsed number. This shows that the address is printed
  // in decimal and that the other three values of the report are 0.
  EXPECT_THAT(text.substr(report),
              testing::StartsWith(std::to_string(address).insert(0, "717snd Error: cause 7 -> ") + ", 0, 0, 0\n"));
  // Six bytes are read for five characters: the sixth is the terminating zero, and the string
  // compared against holds it too. It proves that the reported address points at the whole
  // argument in IOP memory.
  const auto argument = host::BytesAt(host::IopAddress{address}, 6);
  EXPECT_EQ(std::string(argument.begin(), argument.end()), std::string("foo=1", 6));
  host::RpcClient commands;
  EXPECT_FALSE(commands.Bind(SND_RPC_COMMAND)) << "no services with do_rpc=0";
}

// Follows a sound through the client's queue: the play call answers -1 as nothing has been sent
// yet, the flush brings the real handle, and the service notices the end. The second half checks
// that unloading a bank returns exactly the sound memory that it took.
TEST_F(SoundModule, MenuSoundPlaysEndsAndItsBankGivesBackItsMemory) {
  const int32_t free = Send(SND_CMD_SPU_FREE_TOTAL);
  host::file::Save("host0:menu.bnk", ToneBank());
  const int slot = SndLoad("menu.bnk");
  SndLinkBanks();
  EXPECT_EQ(SndPlay(slot, kToneSound, 100), -1);
  while (snd_FlushSoundCommands()) {
  }
  // Below -1 means a real handle: those are negative as signed numbers, and -1 stands for a play
  // that has not been answered.
  EXPECT_LT(SndMenuHandle(), -1);
  EXPECT_NEAR(Listen(80ms).right.Frequency(), 480, 5);
  // The comma runs the client's check first and then reads the handle. Without SndCheckPlaying the
  // stored handle would not be brought up to date, and the wait would look at an old value.
  EXPECT_TRUE(test::RunUntil([] { return SndCheckPlaying(), SndMenuHandle() == 0; }, 100ms));

  // Two declarators in one statement are evaluated from left to right, so the free total is read
  // before the second bank loads. The menu bank is still loaded at this point, which is why the
  // total stays below the first one in the end.
  const int32_t used = Send(SND_CMD_SPU_FREE_TOTAL), bank = Load(ToneBank());
  Play(bank, kToneSound, 270);
  const auto sound = Listen(50ms);
  EXPECT_GT(sound.left.Peak(), 0.4f);
  EXPECT_EQ(sound.right.Peak(), 0);
  Send(SND_CMD_UNLOAD_BANK, {bank});
  EXPECT_EQ(Send(SND_CMD_SPU_FREE_TOTAL), used);
  EXPECT_LT(used, free);
  EXPECT_THAT(test::HaltMessage([] { SndLoad("none"); }), HasSubstr("Can't load sound bank none"));
}

// Plays the same tone at three priorities and looks at the busy voices after the sample has run
// out. Up to 126 the voice comes back by itself; at 127 it stays taken until a command frees it.
TEST_F(SoundModule, AFinishedVoiceIsFreedUnlessItHasTheTopPriority) {
  for (const int priority : {0, 126, 127}) {
    SCOPED_TRACE(priority);
    const Bytes file =
        sampledisc::WriteSoundBank({.storedSounds = {{.type = SoundType::Tone}},
                                    .toneGroups = {{.tones = {Tone{.priority = static_cast<uint8_t>(priority)}}}}},
                                   Samples());
    const int32_t bank = Load(file), handle = Play(bank, 0);
    ASSERT_LT(handle, 0);
    // Each core reports its voices in a mask of its own, and the tone may land on either core, so
    // the two masks are joined.
    ASSERT_NE(Send(SND_CMD_GET_VOICE_STATES, {0}) | Send(SND_CMD_GET_VOICE_STATES, {1}), 0);
    TicksUntilEnd(handle);
    // The sound's end comes before the end of its voice, so the masks are read only after some
    // more ticks.
    RunFor(50ms);
    const int32_t busy = Send(SND_CMD_GET_VOICE_STATES, {0}) | Send(SND_CMD_GET_VOICE_STATES, {1});
    if (priority < 127) {
      EXPECT_EQ(busy, 0);
    } else {
      ASSERT_EQ(std::popcount(static_cast<uint32_t>(busy)), 1);
      const int core = Send(SND_CMD_GET_VOICE_STATES, {0}) ? 0 : 1;
      // Turns core and mask bit into the engine's voice number. A mask of 0x4 on core 1, for
      // instance, gives kVoicesPerCore + 2.
      const int voice = core * host::kVoicesPerCore + std::countr_zero(static_cast<uint32_t>(busy));
      // It stays keyed, so a new master volume of its group still reaches it.
      Engine& engine = *host::FindExports<Engine>();
      EXPECT_EQ(engine.voices[voice].state, VoiceState::Keyed);
      const int before = host::Sound().VoiceAt(voice).Volume().left;
      // Half the master volume must lower the hardware volume of the finished voice as well. The
      // volume is put back to 1024 before the voice is freed by hand, which nothing else would do.
      Send(SND_CMD_SET_MASTER_VOLUME, {engine.voices[voice].group, 512});
      EXPECT_LT(host::Sound().VoiceAt(voice).Volume().left, before);
      Send(SND_CMD_SET_MASTER_VOLUME, {engine.voices[voice].group, 1024});
      Send(SND_CMD_FREE_VOICE, {voice});
      EXPECT_EQ(Send(SND_CMD_GET_VOICE_STATES, {0}) | Send(SND_CMD_GET_VOICE_STATES, {1}), 0);
    }
    Send(SND_CMD_UNLOAD_BANK, {bank});
  }
}

// Works on the voice table itself to see what an owner hears. An owner is told of a theft and of
// the key-off of a keyed voice, once each, and is forgotten afterwards, so it has to be set again
// for each new use of the voice.
TEST_F(SoundModule, OwnersLearnWhyTheirVoiceWentAway) {
  struct Owner : VoiceOwner {
    void OnVoiceGone(int voice, VoiceEnd reason) override { heard.emplace_back(voice, reason); }
    std::vector<std::pair<int, VoiceEnd>> heard;
  } owner;
  Engine& engine = *host::FindExports<Engine>();
  // The table is changed directly here and not by commands, so the engine's lock is held from the
  // first allocation until the last voice is given back.
  ASSERT_TRUE(engine.Lock(true));
  Voices& voices = engine.voices;
  // Group 5 may use voice 3 and no other. Each allocation for it has to give 3, so a second
  // request can succeed only by taking the voice from its holder.
  voices.SetGroupRange(5, 3, 3);
  const int voice = voices.Allocate(5, 10);
  ASSERT_EQ(voice, 3);
  voices[voice].owner = &owner;
  voices.KeyOn(voice);
  // Priority 20 beats the holder's 10, so the first owner hears Stolen. The new holder starts
  // without an owner, and the next line registers it again.
  EXPECT_EQ(voices.Allocate(5, 20), voice) << "a request of higher priority steals it";
  voices[voice].owner = &owner;
  voices.KeyOn(voice);
  // The key-off is what the owner hears. The Free behind it adds no further report, because the
  // owner has been dropped by then; the expected list ends with KeyedOff.
  voices.KeyOff(voice);
  voices.Free(voice);
  // Only a keyed voice tells its owner of a key-off; any other forgets its owner all the same.
  for (const VoiceState state : {VoiceState::Allocated, VoiceState::HeldByEe, VoiceState::Streaming}) {
    const int taken = voices.Allocate(5, 10, state);
    ASSERT_EQ(taken, voice);
    voices[taken].owner = &owner;
    voices.KeyOff(taken);
    EXPECT_EQ(voices[taken].owner, nullptr);
    voices.Free(taken);
  }
  engine.Unlock();
  const std::vector<std::pair<int, VoiceEnd>> expected = {{3, VoiceEnd::Stolen}, {3, VoiceEnd::KeyedOff}};
  EXPECT_EQ(owner.heard, expected);

  voices.SetLayout(1, 7);
  EXPECT_EQ(std::pair(voices.Layout(), voices.LayoutValue()), std::pair(1, 7));
  // The group gets the full range of voices back, so the narrow setting does not reach into the
  // rest of the test.
  voices.SetGroupRange(5, 0, host::kVoices - 1);

  // Stopping the engine takes every voice off the dry mix of both cores.
  // A start, refused or not, leaves the result word as the call before it left it.
  ASSERT_EQ(Send(SND_CMD_GET_MASTER_VOLUME, {0}), 1024);
  EXPECT_EQ(Send(SND_CMD_INIT), 1024) << "already started";
  Send(SND_CMD_SHUTDOWN);
  for (int v = 0; v < host::kVoices; ++v) EXPECT_FALSE(host::Sound().VoiceAt(v).IsDry()) << v;
  // The same trick with another value: reading the output mode leaves 2 in the result word. The
  // start that really takes place leaves it at 2 as well, although the mode itself goes back to 0.
  Send(SND_CMD_SET_OUTPUT_MODE, {2});
  ASSERT_EQ(Send(SND_CMD_GET_OUTPUT_MODE), 2);
  EXPECT_EQ(Send(SND_CMD_INIT), 2);
  EXPECT_EQ(Send(SND_CMD_GET_OUTPUT_MODE), 0) << "the new start sets the output mode again";
}

// A load with a callback counts as unfinished until SndService has delivered the handle. Until
// then a second load is refused with 0, the same answer as for a missing file.
TEST_F(SoundModule, BankLoadCallbackHoldsOffTheNextLoadUntilTheService) {
  host::file::Save("host0:menu.bnk", ToneBank());
  std::vector<int32_t> loaded;
  const int32_t bank = snd_BankLoad("host0:menu.bnk", 0, [&](int32_t handle) { loaded.push_back(handle); });
  EXPECT_NE(bank, 0);
  EXPECT_EQ(snd_BankLoad("host0:menu.bnk", 0), 0);
  EXPECT_TRUE(loaded.empty());
  SndService();
  EXPECT_THAT(loaded, testing::ElementsAre(bank));
  EXPECT_NE(snd_BankLoad("host0:menu.bnk", 0), 0);
  EXPECT_EQ(snd_BankLoad("host0:missing.bnk", 0), 0);

  // A command without arguments goes out on its own, and later ones wait behind it.
  snd_SendIOPCommandNoWait(SND_CMD_STOP_ALL_SOUNDS);
  // Starts at 0 and must become 1024, the volume that a group has from the start. That shows both
  // that the callback ran and that it got its own command's answer, not that of the stop command
  // ahead of it.
  int32_t volume = 0;
  snd_SendIOPCommandNoWait(SND_CMD_GET_MASTER_VOLUME, {2}, [&](int32_t answer) { volume = answer; });
  while (snd_FlushSoundCommands()) {
  }
  EXPECT_EQ(volume, 1024);
}

// Calls the engine as another module on the IOP would, by entry number with words as arguments.
// Effects are checked through commands and by ear, which shows that both ways lead to the same
// state.
TEST_F(SoundModule, OtherModulesReachTheEngineByEntryNumber) {
  Engine& engine = *host::FindExports<Engine>();
  // Arguments go in as unsigned words and the result comes back signed, so handles compare below 0
  // as they do with commands.
  const auto call = [&](uint32_t entry, std::initializer_list<uint32_t> arguments = {}) {
    return static_cast<int32_t>(engine.CallExport(entry, std::span(arguments.begin(), arguments.size())));
  };
  EXPECT_EQ(call(6), 1);
  EXPECT_EQ(call(4), -1);
  EXPECT_EQ(call(80, {741}), 1524);
  // Volume 500 set by entry 16 is read back by entry 17 and by the command. An entry number
  // without a function, 500 further on, answers 0.
  call(16, {3, 500});
  EXPECT_EQ(call(17, {3}), 500);
  EXPECT_EQ(Send(SND_CMD_GET_MASTER_VOLUME, {3}), 500);
  EXPECT_EQ(call(500), 0);

  host::file::Save("host0:menu.bnk", ToneBank());
  // The path must lie in IOP memory, as the entry takes an address and not a host pointer. Its 14
  // characters fit the 16 bytes with room for a terminator.
  host::IopBuffer path(16);
  std::ranges::copy(std::string_view("host0:menu.bnk"), path.Span().begin());
  const int32_t bank = call(9, {0, path.Start().value});
  ASSERT_NE(bank, 0);
  // An address outside IOP memory makes the load fail with 0.
  EXPECT_EQ(call(9, {0, 0xFFFFFFF0}), 0);
  call(15);
  const int32_t sound = call(24, {static_cast<uint32_t>(bank), kToneSound, 1024, 0, 0, 0});
  ASSERT_LT(sound, 0);
  EXPECT_EQ(call(25, {static_cast<uint32_t>(sound)}), sound);
  // Entry 29 asks for a stop and entry 25 answers with the handle until the sound is gone. The end
  // may take a few ticks, so it is awaited and not expected at once.
  call(29, {static_cast<uint32_t>(sound)});
  EXPECT_TRUE(test::RunUntil([&] { return call(25, {static_cast<uint32_t>(sound)}) == 0; }, 500ms));

  const int32_t again = call(24, {static_cast<uint32_t>(bank), kToneSound, 1024, 0, 0, 0});
  ASSERT_LT(again, 0);
  // With 1 as its second argument, entry 30 stops the bank's sounds at once, which is why the next
  // check needs no waiting.
  call(30, {static_cast<uint32_t>(bank), 1});
  EXPECT_EQ(call(25, {static_cast<uint32_t>(again)}), 0);

  // A table that sends everything to the right.
  host::IopBuffer table(180 * 4);
  // An entry of the table is two 16-bit gains, left and then right, and only the right one is
  // written here. A sound panned to 270, which the built-in table puts on the left, must therefore
  // come out on the right.
  for (size_t i = 0; i < 180; ++i) host::StoreScalar(&table.Span()[i * 4 + 2], int16_t{0x3FFF});
  call(92, {table.Start().value});
  Play(bank, kToneSound, 270);
  const auto heard = Listen(50ms);
  EXPECT_EQ(heard.left.Peak(), 0);
  EXPECT_GT(heard.right.Peak(), 0.4f);

  // The MIDI player's steps, on a player that waits a long while between its own events.
  Send(SND_CMD_SET_PAN_TABLE, {0});
  // With the built-in table back, entry 84 turns the MIDI pan range into degrees: 0 becomes 270,
  // hard left, and 127 becomes 90, hard right.
  EXPECT_EQ(call(84, {0}), 270);
  EXPECT_EQ(call(84, {127}), 90);
  const int32_t midiBank = Load(ToneBank());
  // One empty text event, then a pause of 0x8F 0x7F, which is 15 * 128 + 127 = 2047 MIDI ticks or
  // about 2.1 s, then the end. Notes heard in that time can come only from the calls below.
  Load(sampledisc::WriteMidiData(Track(Bytes{0, 0xFF, 0x01, 0, 0x8F, 0x7F, 0xFF, 0x2F, 0})), true);
  const auto player = static_cast<uint32_t>(Play(midiBank, kMidiTwice));
  ASSERT_NE(player, 0u);
  // Note 72 lies an octave above the tone's centre of 60, so 480 Hz becomes 960 Hz. The next call
  // names channel 16, past MIDI's 0 to 15, and must add no note at 480 Hz.
  call(81, {player, 0, 72, 127});
  call(81, {player, 16, 60, 127});
  EXPECT_NEAR(Listen(40ms).left.Frequency(), 960, 10);
  call(82, {player, 0, 72});
  // Gives the released note time to fade before silence is expected.
  RunFor(50ms);
  EXPECT_EQ(Listen(50ms).left.Peak(), 0);
  Send(SND_CMD_STOP_SOUND, {static_cast<int32_t>(player)});

  // A block sound that ends at its first grain, started at its second.
  const int32_t blocks = Load(BlockBank({{GrainType::End}, ToneAt(-72)}));
  EXPECT_EQ(Play(blocks, 0), 0);
  // Entry 87 takes bank, sound and the grain to begin at. Grain 1 skips the End that makes a
  // normal start give 0. Grain 2 lies past the two grains, and a tone bank has no grains, so the
  // last two calls give 0.
  const int32_t atGrain = call(87, {static_cast<uint32_t>(blocks), 0, 1});
  EXPECT_LT(atGrain, 0);
  EXPECT_NEAR(Listen(80ms).left.Frequency(), 240, 5);
  EXPECT_EQ(call(87, {static_cast<uint32_t>(blocks), 0, 2}), 0);
  EXPECT_EQ(call(87, {static_cast<uint32_t>(bank), 0, 0}), 0);

  // Entry 88 hands out the lowest free of two numbers, and -1 when both are taken. After 1 is
  // given back, 1 comes again because 0 is still held. Both are returned at the end.
  EXPECT_EQ(call(88), 0);
  EXPECT_EQ(call(88), 1);
  EXPECT_EQ(call(88), -1);
  call(89, {1});
  EXPECT_EQ(call(88), 1);
  call(89, {0});
  call(89, {1});
}

// Covers the three hooks that other modules can set: extensions, the error report and the IOP
// allocator. The hooks here refer to local variables, so they are taken off before the test
// returns.
TEST_F(SoundModule, OtherModulesAddExtensionsAndTakeOverErrorsAndMemory) {
  Engine& engine = *host::FindExports<Engine>();
  std::vector<std::pair<Cause, uint32_t>> reported;
  engine.errors.hook = [&](Cause cause, uint32_t a, uint32_t, uint32_t, uint32_t) { reported.emplace_back(cause, a); };
  const auto twice = [](const Extension::Arguments& a) { return a[0] * 2; };
  // The engine keeps the address of this object, as the lookup below shows, so an extension must
  // outlive its registration. A second registration under the same id is refused.
  const Extension extension{42, {twice, twice, twice}};
  EXPECT_TRUE(engine.RegisterExtension(extension));
  EXPECT_FALSE(engine.RegisterExtension(extension));
  EXPECT_EQ(engine.FindExtension(42), &extension);
  // The arguments are extension id, function index and the values for the function. Index 2 is the
  // last of three functions and gives 21 * 2 = 42; index 3 and the unknown id 7 both give 0, each
  // with a cause of its own.
  EXPECT_EQ(Send(SND_CMD_CALL_EXTENSION, {42, 2, 21}), 42);
  EXPECT_EQ(Send(SND_CMD_CALL_EXTENSION, {42, 3, 21}), 0);
  EXPECT_EQ(Send(SND_CMD_CALL_EXTENSION, {7, 0, 21}), 0);
  EXPECT_TRUE(engine.UnregisterExtension(42));
  EXPECT_FALSE(engine.UnregisterExtension(42));
  EXPECT_EQ(engine.FindExtension(42), nullptr);
  const std::vector<std::pair<Cause, uint32_t>> causes{{Cause::ExtensionRegistered, 42},
                                                       {Cause::ExtensionFunction, 42},
                                                       {Cause::ExtensionUnknown, 7},
                                                       {Cause::ExtensionNotRegistered, 42}};
  EXPECT_EQ(reported, causes);
  // A hook takes the place of the printed report, so the console text stays free of errors.
  EXPECT_THAT(Text(), Not(HasSubstr("717snd Error")));
  engine.errors.hook = {};

  int allocated = 0, released = 0;
  // Allocation and release are replaced together, because a block has to go back to the allocator
  // that it came from. The size is passed by reference, so an allocator can also grant less than
  // was asked.
  engine.iop.allocate = [&](uint32_t& size, MemoryKind) {
    ++allocated;
    return host::IopMemory().Allocate(size, host::HeapEnd::High);
  };
  engine.iop.release = [&](IopAddress address) {
    ++released;
    host::IopMemory().Free(address);
  };
  const int32_t block = Send(SND_CMD_ALLOC_IOP_MEMORY, {256});
  EXPECT_NE(block, 0);
  Send(SND_CMD_FREE_IOP_MEMORY, {block});
  EXPECT_EQ(std::pair(allocated, released), std::pair(1, 1));
  // Empty hooks bring the built-in allocator back. The counts must then stand still while another
  // block is taken and freed.
  engine.iop = {};
  Send(SND_CMD_FREE_IOP_MEMORY, {Send(SND_CMD_ALLOC_IOP_MEMORY, {256})});
  EXPECT_EQ(std::pair(allocated, released), std::pair(1, 1));
}

// Finds the order of two steps by making both fail. Where the transfer buffer is refused and the
// body is cut short as well, the buffer's cause alone is reported, so the buffer is asked for
// first. The last case shows that the cut body does fail when the buffer is granted.
TEST_F(SoundModule, ABankLoadTakesItsTransferBufferBeforeItReadsTheBody) {
  Engine& engine = *host::FindExports<Engine>();
  std::vector<Cause> reported;
  engine.errors.hook = [&](Cause cause, uint32_t, uint32_t, uint32_t, uint32_t) { reported.push_back(cause); };
  bool refuseBuffer = false;
  engine.iop.allocate = [&](uint32_t& size, MemoryKind kind) {
    // Refuses the transfer buffer alone. The bank's own memory is still granted, so a failed load
    // cannot come from there.
    if (refuseBuffer && kind == MemoryKind::TransferBuffer) return IopAddress{};
    return host::IopMemory().Allocate(size, host::HeapEnd::High);
  };
  engine.iop.release = [](IopAddress address) { host::IopMemory().Free(address); };
  const Bytes whole = ToneBank();
  const Bytes cut(whole.begin(), whole.begin() + 40);  // the header, and a body cut short
  const struct {
    bool refuseBuffer, cutBody;
    Cause cause;
  } cases[] = {{true, true, Cause::TransferBufferMemory},
               {true, false, Cause::TransferBufferMemory},
               {false, true, Cause::ShortBody}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.refuseBuffer << c.cutBody);
    reported.clear();
    refuseBuffer = c.refuseBuffer;
    host::file::Save("host0:data", c.cutBody ? cut : whole);
    EXPECT_EQ(snd_BankLoad("host0:data", 0), 0);
    EXPECT_EQ(reported, std::vector{c.cause});
  }
  engine.errors.hook = {};
  engine.iop = {};
}

// Uses the same method for the samples and the sound memory. With sound memory used up, a file
// with cut samples still reports a short read, so the first chunk is read before memory is asked
// for. The whole file gets one step further and fails for lack of memory.
TEST_F(SoundModule, ABankLoadReadsItsFirstChunkBeforeItTakesSoundMemory) {
  Engine& engine = *host::FindExports<Engine>();
  // Takes the largest free block again and again until none is left, and keeps address and size
  // because Free needs both.
  std::vector<std::pair<uint32_t, uint32_t>> taken;
  while (const uint32_t size = engine.spu.LargestFree()) taken.emplace_back(engine.spu.Allocate(size), size);
  std::vector<Cause> reported;
  engine.errors.hook = [&](Cause cause, uint32_t, uint32_t, uint32_t, uint32_t) { reported.push_back(cause); };
  const Bytes whole = ToneBank();
  // The word at offset 16 of the header is the place of the sample data. Cutting 8 bytes past it
  // leaves header and body whole and the samples almost missing.
  const Bytes cut(whole.begin(), whole.begin() + host::LoadScalar<uint32_t>(&whole[16]) + 8);  // samples cut short
  const struct {
    const Bytes& file;
    std::vector<Cause> causes;
    int error;
  } cases[] = {{cut, {Cause::ShortRead}, Library::kShortRead},
               {whole, {Cause::SpuFull, Cause::BankSpuMemory}, Library::kNoSpuMemory}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.size());
    reported.clear();
    host::file::Save("host0:data", c.file);
    EXPECT_EQ(snd_BankLoad("host0:data", 0), 0);
    EXPECT_EQ(reported, c.causes);
    EXPECT_EQ(Send(SND_CMD_GET_LAST_ERROR), c.error);
  }
  engine.errors.hook = {};
  // Once the blocks are given back, the same file loads, so the failed attempts left nothing
  // behind that blocks a later one.
  for (const auto& [address, size] : taken) engine.spu.Free(address, size);
  EXPECT_NE(Load(whole), 0);
}

// Starts a load without waiting for it and sends a second one while the first still copies its
// samples. The second must fail with the busy error, and the first must finish and sound right.
TEST_F(SoundModule, OneBankGoesToSoundMemoryAtATime) {
  Engine& engine = *host::FindExports<Engine>();
  std::vector<Cause> reported;
  engine.errors.hook = [&](Cause cause, uint32_t, uint32_t, uint32_t, uint32_t) { reported.push_back(cause); };
  // Small transfer buffers make the samples go over in many chunks, so the first load is still sending them when
  // the second one comes.
  std::vector<uint32_t> asked;
  engine.iop.allocate = [&](uint32_t& size, MemoryKind kind) {
    // Notes the size that was asked for and leaves at most 256 in its place, in one step. The
    // samples are 4800 at 28 to a 16-byte block, so at least 2752 bytes, and need eleven chunks or
    // more.
    if (kind == MemoryKind::TransferBuffer) asked.push_back(std::exchange(size, std::min(size, 256u)));
    return host::IopMemory().Allocate(size, host::HeapEnd::High);
  };
  host::file::Save("host0:menu.bnk", ToneBank());
  host::RpcClient loader;
  ASSERT_TRUE(loader.Bind(SND_RPC_LOADER));
  host::ByteWriter request;
  request.U32(0).TerminatedText("host0:menu.bnk");
  Bytes reply(4);
  // Start returns while the load goes on, so request and reply must stay alive until the client is
  // no longer busy. The bank's handle is read from the reply only after that.
  ASSERT_TRUE(loader.Start(SND_LOAD_BANK_FILE, request.View(), reply));
  host::RpcClient commands;
  ASSERT_TRUE(commands.Bind(SND_RPC_COMMAND));
  // Filled with ones so that the 0 expected in the middle word has to be written by the failed
  // load.
  Bytes answer(12, 0xFF);
  ASSERT_TRUE(commands.Call(SND_CMD_LOAD_BANK_FILE, request.View(), answer));
  EXPECT_EQ(host::LoadScalar<int32_t>(&answer[4]), 0);
  EXPECT_EQ(Send(SND_CMD_GET_LAST_ERROR), Library::kTransferBusy);
  EXPECT_THAT(reported, testing::ElementsAre(Cause::TransferRunning));
  while (loader.Busy()) RunFor(1ms);
  const int32_t bank = host::LoadScalar<int32_t>(reply.data());
  ASSERT_NE(bank, 0);
  // Both loads asked for a buffer, the refused one too. The first asked for the size of all
  // samples, which shows that the small chunks come from the allocator's answer and not from the
  // request.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked.front(), Samples().size());

  // The chunks together make the whole sound.
  engine.iop = {};
  engine.errors.hook = {};
  Send(SND_CMD_LINK_BANKS);
  EXPECT_NE(Play(bank, kToneSound), 0);
  EXPECT_GT(Listen(50ms).left.Peak(), 0.2f);
}

// Links sounds that stand for sounds of another bank. A copy takes type, note and fine tuning from
// its target, while an alias takes the type and keeps its own note. References that lead nowhere
// stay silent.
TEST_F(SoundModule, ReferencesTakeTheirTargetsTypeAndCopiesTakeItsSettingsToo) {
  using enum SoundType;
  const int32_t target = Load(sampledisc::WriteSoundBank(
      {.id = 77,
       .number = 3,
       .storedSounds = {{.type = LoopedTone, .note = 72, .fine = 5}, {.type = Midi, .midiId = kMidiId, .loopCount = 2}},
       .toneGroups = {{.tones = {snd717::Tone{}}}}},
      Samples()));
  // The reference is a bank id or a bank number, depending on the type; the first bank has 77 for
  // one and 3 for the other. Its own note 60 differs from the target's 72, so the base pitch tells
  // which one is in use.
  const auto to = [](SoundType type, uint32_t reference, uint8_t index) {
    return SoundRecord{.type = type, .reference = reference, .note = 60, .loopCount = 0, .index = index};
  };
  const int32_t bank = Load(sampledisc::WriteSoundBank(
      {.id = 78,
       .storedSounds = {to(CopyById, 77, 0), to(AliasById, 77, 0), to(CopyByNumber, 3, 0), to(ForeignTone, 3, 0),
                        to(CopyById, 99, 0), to(CopyById, 77, 5), to(CopyById, 77, 1)},
       .toneGroups = {{.tones = {snd717::Tone{}}}}},
      Samples()));
  ASSERT_NE(target, 0);
  ASSERT_NE(bank, 0);
  const struct {
    int sound, basePitch;
    bool looped;
  } cases[] = {
      {0, 72 * 128 + 5, true}, {1, 60 * 128, true}, {2, 72 * 128 + 5, true}, {3, 60 * 128, false}, {4, 0, false},
      {5, 0, false},           {6, 0, true}};
  // The second round links again, and the answers must stay the same: a reference that has been
  // replaced by its target's type is not resolved a second time into something else.
  for (int round = 0; round < 2; ++round) {
    Send(SND_CMD_LINK_BANKS);
    for (const auto& c : cases) {
      EXPECT_EQ(Send(SND_CMD_GET_SOUND_BASE_PITCH, {bank, c.sound}), c.basePitch) << c.sound;
      // The MIDI sound's copy keeps its own loop count, 0: it loops.
      EXPECT_EQ(Send(SND_CMD_SOUND_IS_LOOPED, {bank, c.sound}), c.looped) << c.sound;
    }
  }
  EXPECT_NE(Play(bank, 3), 0);
  EXPECT_EQ(Play(bank, 4), 0);
}

/// A bank with a tone sound (0) and a MIDI sound (1) that plays its own MIDI part: one note, a quarter long.
Bytes HandWrittenBank(std::string_view midiMagic = "MID ") {
  // The file is laid out by hand to check the loader against fixed offsets and not against the
  // writer used elsewhere. A 32-byte header is followed by the 136-byte body, so the samples start
  // at 168 and the MIDI part behind them.
  Bytes file(32 + 136);
  // Writes the low bytes of a value, lowest first. The checked access stops a wrong offset from
  // writing past the file, which must be large enough beforehand.
  const auto put = [&](size_t at, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) file.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
  };
  const Bytes samples = Samples();
  const size_t body = 32, sampleData = body + 136, midiPart = sampleData + samples.size();
  // From byte 8 on, the parts are named in the order body, samples, MIDI, each by its offset in
  // the file; the sizes of body and samples stand behind their offsets.
  for (const auto& [at, value] :
       {std::pair{0, 1}, {4, 3}, {8, body}, {12, 136}, {16, sampleData}, {20, samples.size()}, {24, midiPart}}) {
    put(at, value, 4);
  }
  std::ranges::copy(std::string_view("SBv2"), file.begin() + body);
  put(body + 8, 4, 4);   // sound memory is allocated at load
  put(body + 12, 7, 4);  // bank id
  put(body + 20, 2, 2);
  put(body + 22, 1, 2);
  put(body + 24, 1, 2);
  // These offsets count from the body's start: sounds at 48, tone groups at 104, tones at 112. Two
  // sounds of 28 bytes fill 48 to 104, one group of 8 bytes reaches 112, and one tone of 24 bytes
  // ends the body at 136.
  put(body + 28, 48, 4);
  put(body + 32, 104, 4);
  put(body + 36, 112, 4);
  put(body + 44, samples.size(), 4);
  // Sound 0: a tone sound of group 0 at note 60; sound 1: MIDI block 9, played once.
  put(body + 48, 1, 4);
  // The shift binds tighter than the or, so the low half becomes 1 and the note 60 lands in the
  // byte at 14 of the sound's record.
  put(body + 48 + 12, 1 | 60 << 16, 4);
  put(body + 48 + 16, 127, 2);
  put(body + 76, 4, 4);
  put(body + 76 + 12, kMidiId, 4);
  put(body + 76 + 16, 127, 2);
  put(body + 76 + 18, 1, 1);
  // Tone group 0 holds the one tone, a 48 kHz sample whose centre is note 60, over every note.
  put(body + 104, 1, 1);
  put(body + 105, 127, 1);
  put(body + 108, 112, 4);
  for (const auto& [at, value, bytes] :
       {std::tuple{0, 64, 1}, {1, 127, 1}, {2, 0xC4, 1}, {7, 127, 1}, {10, 0x000F, 2}, {12, 0x1FC0, 2}}) {
    put(body + 112 + at, value, bytes);
  }
  file.insert(file.end(), samples.begin(), samples.end());

  // Note 60 on, then a wait of 0x83 0x60 = 3 * 128 + 96 = 480 MIDI ticks, then note off and the
  // end. That is one quarter, half a second, or 120 engine ticks.
  const Bytes events{0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
  const size_t midi = file.size();
  // Makes room for a 16-byte header and a 48-byte block record before the events. The events are
  // appended last, so the word at 24 of the record can give their place as 48 from the record's
  // start.
  file.resize(midi + 16 + 48);
  put(midi + 8, 16, 4);
  put(midi + 12, 48 + events.size(), 4);
  std::ranges::copy(midiMagic, file.begin() + midi + 16);
  put(midi + 16 + 8, kMidiId, 4);
  put(midi + 16 + 16, 7, 4);
  put(midi + 16 + 24, 48, 4);
  put(midi + 16 + 32, 500000, 4);
  put(midi + 16 + 36, 480, 2);
  file.insert(file.end(), events.begin(), events.end());
  return file;
}

// Plays both sounds of the hand-written bank and checks that its memory comes back after an unload
// and after a refused load. The MIDI sound must end after 120 engine ticks, give or take 3.
TEST_F(SoundModule, HandWrittenBankWithItsOwnMidiPartLoadsFromAFileAndFromItsSector) {
  const int32_t free = Send(SND_CMD_SPU_FREE_TOTAL);
  const int32_t bank = Load(HandWrittenBank());
  ASSERT_NE(bank, 0);
  Play(bank, kToneSound);
  EXPECT_NEAR(Listen(80ms).left.Frequency(), 480, 5);
  const int32_t midi = Play(bank, kMidiTwice);
  EXPECT_TRUE(Active(midi));
  EXPECT_NEAR(TicksUntilEnd(midi), 120, 3);
  Send(SND_CMD_STOP_ALL_SOUNDS);
  Send(SND_CMD_UNLOAD_BANK, {bank});
  EXPECT_EQ(Send(SND_CMD_SPU_FREE_TOTAL), free);

  // With a wrong mark on the MIDI part the whole load fails, though bank and samples are sound.
  // The free total must match the first one, so sound memory taken on the way has been returned.
  EXPECT_EQ(Load(HandWrittenBank("MIX ")), 0);
  EXPECT_NE(Send(SND_CMD_GET_LAST_ERROR), 0);
  EXPECT_EQ(Send(SND_CMD_SPU_FREE_TOTAL), free);

  // By sector, also from a byte offset that is not at a sector's start.
  Bytes padded(3000, 0xAA);
  const Bytes fixture = HandWrittenBank();
  padded.insert(padded.end(), fixture.begin(), fixture.end());
  // The 3000 filler bytes end at byte 952 of the file's second sector, since 3000 = 2048 + 952, so
  // the loader must pass over a whole sector and then part of one. At offset 0 it finds only
  // filler and refuses it.
  const int32_t sector = UseDiscWith("BANKS.BIN", padded);
  const int32_t fromDisc = Send(SND_CMD_LOAD_BANK_SECTOR, {sector, 3000});
  ASSERT_NE(fromDisc, 0);
  Send(SND_CMD_LINK_BANKS);
  Play(fromDisc, kToneSound);
  EXPECT_NEAR(Listen(80ms).left.Frequency(), 480, 5);
  EXPECT_EQ(Send(SND_CMD_LOAD_BANK_SECTOR, {sector, 0}), 0);
  EXPECT_EQ(Send(SND_CMD_LOAD_BANK_SECTOR, {sector + 1000, 0}), 0);
}

// Records what the loader asks for by kind. A plain bank takes just its body, and its handle is
// the body's address. A bank with a MIDI part takes 4 bytes more, and its handle points at the
// extra word in front of the body.
TEST_F(SoundModule, ABankWithItsOwnMidiPartKeepsThatPartsAddressInAWordBeforeItsBody) {
  Engine& engine = *host::FindExports<Engine>();
  std::vector<std::pair<uint32_t, IopAddress>> banks;
  IopAddress midi;
  engine.iop.allocate = [&](uint32_t& size, MemoryKind kind) {
    const IopAddress address = host::IopMemory().Allocate(size, host::HeapEnd::High);
    if (kind == MemoryKind::Bank) banks.emplace_back(size, address);
    if (kind == MemoryKind::Midi) midi = address;
    return address;
  };
  engine.iop.release = [](IopAddress address) { host::IopMemory().Free(address); };
  const Bytes plainFile = ToneBank();
  // The plain bank loads first because declarators are evaluated in order, and the indices into
  // the recorded blocks below depend on it.
  const auto plain = static_cast<uint32_t>(Load(plainFile)), own = static_cast<uint32_t>(Load(HandWrittenBank()));
  ASSERT_EQ(banks.size(), 2u);
  EXPECT_EQ(banks[0], std::pair(host::LoadScalar<uint32_t>(&plainFile[12]), IopAddress{plain}));
  EXPECT_EQ(banks[1], std::pair(136u + 4, IopAddress{own}));
  const ByteSpan start = host::BytesAt(IopAddress{own}, 8);
  EXPECT_EQ(host::LoadScalar<uint32_t>(start.data()), midi.value);
  EXPECT_EQ(host::AsText(start.subspan(4)), "SBv2");
  EXPECT_EQ(host::AsText(host::BytesAt(IopAddress{plain}, 4)), "SBv2");
  Play(static_cast<int32_t>(own), kToneSound);
  EXPECT_NEAR(Listen(80ms).left.Frequency(), 480, 5);
  engine.iop = {};
}

TEST_F(SoundModule, BytesFromADiscLocationComeThroughTheCacheOrNotAtAll) {
  Bytes file(3 * 2048);
  // The pattern repeats after 251 bytes, which does not divide a sector, so bytes taken from a
  // wrong sector or offset do not match.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 % 251);
  const auto sector = static_cast<uint32_t>(UseDiscWith("DATA.BIN", file));
  Engine& engine = *host::FindExports<Engine>();
  const host::IopBuffer target(100);
  const auto read = [&](uint32_t at, uint32_t offset) {
    const std::array<uint32_t, 4> arguments{at, offset, 100, target.Start().value};
    return engine.CallExport(98, arguments);
  };
  // Bytes 2000 to 2099 cross a sector's end: 48 come from the first sector and 52 from the second.
  ASSERT_EQ(read(sector, 2000), 1u);
  EXPECT_TRUE(std::ranges::equal(target.Span(), ByteView(file).subspan(2000, 100)));
  EXPECT_EQ(Send(SND_CMD_GET_LAST_ERROR), 0);

  // A sector that does not come leaves the destination alone, and says why.
  std::ranges::fill(target.Span(), 0xAA);
  // Sector 2 holds no byte of the read before, so this one needs the drive and meets the fault.
  // The destination is filled with 0xAA first, so even a partly written result would be seen.
  host::InjectFault(host::FaultSite::Disc);
  EXPECT_EQ(read(sector + 2, 10), 0u);
  EXPECT_TRUE(std::ranges::all_of(target.Span(), [](uint8_t byte) { return byte == 0xAA; }));
  EXPECT_NE(Send(SND_CMD_GET_LAST_ERROR), 0);
}

// Two threads of the IOP ask for the same bytes. The one that comes while the other waits for the
// drive gets 0 at once and is not queued, and it can simply ask again later.
TEST_F(SoundModule, AByteReadThatComesWhileAnotherWaitsIsRefused) {
  Bytes file(2 * 2048);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 5 % 253);
  const auto sector = static_cast<uint32_t>(UseDiscWith("DATA.BIN", file));
  Engine& engine = *host::FindExports<Engine>();
  const auto read = [&](const host::IopBuffer& target) {
    const std::array<uint32_t, 4> arguments{sector, 1000, 100, target.Start().value};
    return engine.CallExport(98, arguments);
  };
  const host::IopBuffer first(100), second(100);
  std::optional<uint32_t> secondResult;
  // It runs once this thread first waits, which is inside the read below.
  const host::Thread other(host::Processor::Iop, "another reader", 30, [&] { secondResult = read(second); });
  EXPECT_EQ(read(first), 1u);
  // The first read may return before the other thread has stored its answer, so its result is
  // awaited before it is looked at.
  ASSERT_TRUE(test::RunUntil([&] { return secondResult.has_value(); }));
  EXPECT_EQ(*secondResult, 0u);
  EXPECT_TRUE(std::ranges::equal(first.Span(), ByteView(file).subspan(1000, 100)));
  EXPECT_EQ(read(second), 1u) << "the drive is free again";
  EXPECT_TRUE(std::ranges::equal(second.Span(), ByteView(file).subspan(1000, 100)));
}

// Setting a reverb type takes sound memory and clears it by a transfer that runs on after the
// command. Reverb and depth stay off until that is done, so old contents of the memory are not
// heard.
TEST_F(SoundModule, ReverbClearsItsAreaOverATransferChannelBeforeItsDepthComesOn) {
  Engine& engine = *host::FindExports<Engine>();
  // Tells which channel is free next by taking it and giving it back, so looking changes nothing.
  // An answer of 1 means that channel 0 is in use by the clearing.
  const auto acquire = [&] {
    const int channel = engine.transfers.TryAcquire();
    engine.transfers.Release(channel);
    return channel;
  };
  const host::SoundCore& core = host::Sound().Core(0);
  const int32_t free = Send(SND_CMD_SPU_FREE_TOTAL);
  Send(SND_CMD_SET_REVERB_TYPE, {1, 1});
  Send(SND_CMD_SET_REVERB_DEPTH, {1, 0x2000, 0x1000});
  // The first argument picks cores by bit, so 1 means core 0. Type 1 takes 9920 bytes there, and
  // they are gone from the free total as soon as the command has returned.
  EXPECT_EQ(Send(SND_CMD_SPU_FREE_TOTAL), free - 9920);
  EXPECT_EQ(acquire(), 1);
  EXPECT_FALSE(core.ReverbEnabled());
  EXPECT_EQ(core.ReverbDepth().left, 0);

  EXPECT_TRUE(test::RunUntil([&] { return core.ReverbEnabled(); }, 100ms));
  EXPECT_EQ(core.ReverbDepth().left, 0x2000);
  EXPECT_EQ(core.ReverbDepth().right, 0x1000);
  EXPECT_EQ(acquire(), 0);

  // Changed again while clearing, and switched off: every channel and byte comes back.
  Send(SND_CMD_SET_REVERB_TYPE, {1, 2});
  Send(SND_CMD_SET_REVERB_TYPE, {1, 3});
  Send(SND_CMD_SET_REVERB_TYPE, {1, 0});
  EXPECT_EQ(acquire(), 0);
  // Both channels can be taken again, 0 and then 1, so neither of the interrupted clearings kept
  // its channel.
  EXPECT_EQ(engine.transfers.TryAcquire(), 0);
  EXPECT_EQ(engine.transfers.TryAcquire(), 1);
  engine.transfers.Release(0);
  engine.transfers.Release(1);
  EXPECT_EQ(Send(SND_CMD_SPU_FREE_TOTAL), free);
}

// Reads the two failure results through the library entries: -13 for a type larger than the core's
// reserved area, and -11 when no sound memory is left. A type that fits the reservation of 9920
// bytes, such as type 2 with 8000, gives 0.
TEST_F(SoundModule, ALibraryCallerLearnsWhyAReverbTypeWasNotSet) {
  Engine& engine = *host::FindExports<Engine>();
  const auto call = [&](uint32_t entry, std::initializer_list<uint32_t> arguments) {
    return static_cast<int32_t>(engine.CallExport(entry, std::span(arguments.begin(), arguments.size())));
  };
  // A reserved area of type 1 holds 9920 bytes.
  Send(SND_CMD_RESERVE_REVERB_AREA, {1, 1});
  const struct {
    uint32_t entry;
    std::initializer_list<uint32_t> arguments;
    int32_t result;
  } cases[] = {
      {21, {1, 3}, -13},                 // 18496 bytes
      {21, {1, 2}, 0},                   // 8000
      {21, {1, 2}, 0},                   // the same type again
      {101, {1, 9, 0x1000, 0, 0}, -13},  // 15360
      {101, {3, 1, 0x1000, 0, 0}, 0},    // core 1 has no reservation and room enough
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.entry, c.arguments), c.result) << c.entry << " " << c.arguments.begin()[1];

  // Without sound memory left, a type with a work area cannot be set; the command itself answers nothing.
  for (int blocks = 0; blocks < 64 && Send(SND_CMD_SPU_FREE_LARGEST) > 0; ++blocks) {
    Send(SND_CMD_SPU_ALLOC, {Send(SND_CMD_SPU_FREE_LARGEST)});
  }
  EXPECT_EQ(call(21, {2, 7}), -11);
  EXPECT_EQ(call(101, {2, 0, 0, 0, 0}), 0) << "type 0 needs no area";
}

// First sends a batch of the full 128 commands as raw bytes and checks the frame of its reply,
// then lets the client split a longer queue into batches itself.
TEST_F(SoundModule, FullBatchIsFramedAndALongerQueueKeepsItsOrder) {
  host::RpcClient client;
  ASSERT_TRUE(client.Bind(SND_RPC_COMMAND));
  host::ByteWriter request;
  request.U32(128);
  // An entry is 32 bytes: seven argument words, zero here, and then the command. Group 0 is
  // therefore the one whose volume is read.
  for (int i = 0; i < 128; ++i) request.Fill(28).U32(SND_CMD_GET_MASTER_VOLUME);
  Bytes reply(130 * 4);
  client.Call(SND_CMD_BATCH, request.View(), reply);
  host::ByteReader words(reply);
  // The reply is a mark of -1, one word for each command and a mark again, so 128 answers take 130
  // words with marks at 0 and 129.
  for (int i = 0; i < 130; ++i) EXPECT_EQ(words.I32(), i == 0 || i == 129 ? -1 : 1024);

  int answered = 0;
  for (int i = 0; i < 300; ++i) {
    snd_SendIOPCommandNoWait(SND_CMD_SET_MASTER_VOLUME, {1, i});
    // Each reading follows its own setting, and 300 pairs make 600 commands, more than four
    // batches of 128 hold. The count in the callback matches only if commands and answers both
    // keep their order.
    snd_SendIOPCommandNoWait(SND_CMD_GET_MASTER_VOLUME, {1}, [&](int32_t volume) { EXPECT_EQ(volume, answered++); });
  }
  while (snd_FlushSoundCommands()) {
  }
  EXPECT_EQ(answered, 300);
}

// Looks at what the reply holds in places that no command wrote. The module reuses one reply
// buffer, so such words show what an earlier batch left there, and one test step builds on the one
// before.
TEST_F(SoundModule, BatchRepliesKeepStaleWordsAndRunOnlyTheEntriesThatCame) {
  host::RpcClient client;
  ASSERT_TRUE(client.Bind(SND_RPC_COMMAND));
  Send(SND_CMD_SET_MASTER_VOLUME, {2, 500});
  struct Entry {
    Command command;
    int32_t group, volume;
  };
  const auto batch = [&](uint32_t count, std::vector<Entry> entries) {
    host::ByteWriter request;
    request.U32(count);
    // Two arguments and 20 zero bytes fill the 28 bytes in front of the command word. The count is
    // written apart from the entries, so a batch can claim more entries than it brings.
    for (const Entry& entry : entries) request.I32(entry.group).I32(entry.volume).Fill(20).U32(entry.command);
    Bytes reply(6 * 4);
    client.Call(SND_CMD_BATCH, request.View(), reply);
    std::vector<int32_t> words;
    for (host::ByteReader in(reply); !in.AtEnd();) words.push_back(in.I32());
    return words;
  };
  // Fills the reply's words with 1024 behind the mark; a word that no command writes keeps what it held.
  const std::vector<Entry> fourReads(4, {SND_CMD_GET_MASTER_VOLUME, 1, 0});
  EXPECT_THAT(batch(4, fourReads), testing::ElementsAre(-1, 1024, 1024, 1024, 1024, -1));

  // With a count of 0, the closing mark lands in word 1 and the three readings of 1024 behind it
  // stay from the batch before.
  EXPECT_THAT(batch(0, {}), testing::ElementsAre(-1, -1, 1024, 1024, 1024, -1));
  // The count of 3 puts its closing mark in word 4. The two set commands answer nothing, so word 1
  // keeps the -1 of the last closing mark and word 3 keeps 1024; only word 2 is new, with 500.
  EXPECT_THAT(batch(3, {{SND_CMD_SET_MASTER_VOLUME, 3, 7}, {SND_CMD_GET_MASTER_VOLUME, 2}, {SND_CMD_SET_OUTPUT_MODE}}),
              testing::ElementsAre(-1, -1, 500, 1024, -1, -1));
  // A count of five with one entry sent: the four read volumes that the buffer still holds behind it do not run again.
  Send(SND_CMD_SET_MASTER_VOLUME, {1, 300});
  EXPECT_THAT(batch(5, {{SND_CMD_GET_MASTER_VOLUME, 2}}), testing::ElementsAre(-1, 500, -1, 1024, -1, -1))
      << "an old entry ran";
  // The volume of 7 came from a command whose reply word stayed untouched, so that command did
  // run.
  EXPECT_EQ(Send(SND_CMD_GET_MASTER_VOLUME, {3}), 7);
}

// Records the allocations of a streaming start by kind and size, and counts the blocks still held.
// Shutdown must bring the count to 0, and so must a start that fails half way.
TEST_F(SoundModule, StreamingTakesItsRecordsAndBuffersFromTheHeapAndGivesThemBack) {
  Engine& engine = *host::FindExports<Engine>();
  std::vector<std::pair<MemoryKind, uint32_t>> asked;
  int held = 0;
  std::optional<size_t> refuse;
  engine.iop.allocate = [&](uint32_t& size, MemoryKind kind) {
    // The list grows only when a block is granted, so a value of 2 refuses the third request and
    // those after it. An empty optional equals no size, so then nothing is refused.
    if (refuse == asked.size()) return IopAddress{};
    asked.emplace_back(kind, size);
    ++held;
    return host::IopMemory().Allocate(size, host::HeapEnd::High);
  };
  engine.iop.release = [&](IopAddress address) {
    --held;
    host::IopMemory().Free(address);
  };
  using enum MemoryKind;
  // The size asked for is adjusted before use: 5000 is raised to 8192, 12000 is cut to 8192 and
  // 20000 to 16384.
  for (const auto& [bytes, buffer] : {std::pair(5000, 8192u), {12000, 8192u}, {20000, 16384u}}) {
    asked.clear();
    ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, bytes, 1, 1}), 1) << bytes;
    const std::vector<std::pair<MemoryKind, uint32_t>> expected{
        {StreamRecords, 2 * 72}, {StreamBuffers, 2 * buffer}, {StreamRecords, 2 * 152}, {StreamBuffers, buffer / 2}};
    EXPECT_EQ(asked, expected) << bytes;
    Send(SND_CMD_STREAM_SHUTDOWN);
    EXPECT_EQ(held, 0) << bytes;
  }

  std::vector<Cause> reported;
  engine.errors.hook = [&](Cause cause, uint32_t, uint32_t, uint32_t, uint32_t) { reported.push_back(cause); };
  // Refuses the first request and then the third, the two for records. By the third, records and
  // buffers of the first kind are already held and have to be given back.
  for (const size_t step : {0u, 2u}) {
    asked.clear();
    refuse = step;
    EXPECT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 0) << step;
    EXPECT_EQ(held, 0) << step;
  }
  EXPECT_EQ(reported, (std::vector{Cause::StreamHandleMemory, Cause::StreamChannelMemory}));
  engine.errors.hook = {};
  engine.iop = {};
  refuse.reset();
  EXPECT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Plays 3.1 seconds of stereo while sectors are read for the caller by the same drive, and listens
// for gaps. Afterwards it looks at the ways in which a sector read fails: lost on the way over, of
// no sectors, or after streaming was shut down.
TEST_F(SoundModule, StereoStreamPlaysToItsEndBesideSectorReads) {
  const Bytes music = sampledisc::WriteStereoStream(test::SineWave(300, 150000), test::SineWave(500, 150000), 32768);
  const auto sector = static_cast<uint32_t>(UseDiscWith("NA.VPK", music));
  const host::EeBuffer target(20 * 2048);
  // Sends the read, waits for its end and gives the client's error. The request itself goes
  // through even for a read that must fail, so the error is the only place where the failure
  // shows.
  const auto read = [&](uint32_t count) {
    EXPECT_TRUE(snd_ReadSectors(sector, count, target.Start()));
    snd_SyncSectors(0);
    return SndReadError();
  };

  SndInitStreams(2, 32768, 1, true);
  int32_t stream = 0;
  SndPlayStream({.sector = sector, .group = 1}, [&](int32_t handle) { stream = handle; });
  while (snd_FlushSoundCommands()) {
  }
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }));
  // Lengths count 1024 to the second: 150000 samples at 48000 Hz are 3.125 s, and 3.125 * 1024 =
  // 3200.
  EXPECT_EQ(Send(SND_CMD_GET_STREAM_LENGTH, {stream}), 3200);
  // More than 1000 left is nearly a second, so the 600 ms that are listened to end before the
  // stream does.
  while (Send(SND_CMD_GET_STREAM_REMAINING, {stream}) > 1000) {
    EXPECT_EQ(read(20), 0);
    EXPECT_TRUE(std::ranges::equal(target.Span(), ByteView(music).first(target.Size())));
    const auto sound = Listen(600ms);
    EXPECT_NEAR(sound.left.Frequency(), 300, 1);
    EXPECT_NEAR(sound.right.Frequency(), 500, 1);
    // A late refill would put a jump between two neighbouring samples, so the largest step is a
    // test for clicks that the frequency would not show.
    EXPECT_LT(sound.left.LargestStep(), 0.03f);
  }
  EXPECT_GT(TicksUntilEnd(stream), 0);
  EXPECT_THAT(Text(), Not(HasSubstr("Error")));

  // Sectors that cannot be sent on to the caller end the read with an error.
  Send(SND_CMD_CD_READ, {static_cast<int32_t>(sector), 1, static_cast<int32_t>(target.Start().value)});
  host::InjectFault(host::FaultSite::SifDma, 1, 1000);
  RunFor(1500ms);
  EXPECT_EQ(SndReadError(), static_cast<uint32_t>(host::disc::Error::Read));
  EXPECT_THAT(Text(), HasSubstr("cause 66"));

  EXPECT_EQ(read(0), kReadOfNothing);
  Send(SND_CMD_STREAM_SHUTDOWN);
  EXPECT_EQ(read(1), kReadUnavailable);
  EXPECT_EQ(Send(SND_CMD_WAIT_DISC_IDLE, {1}), 1);
  EXPECT_THAT(Text(), HasSubstr("cause 74"));
  SndTerm();
}

// The two forms of the sync call answer from what the client knows and do not service the queue.
// If they did, the callback of an unrelated command would run inside them.
TEST_F(SoundModule, AskingAboutTheModulesSectorReadLeavesTheCommandQueueAlone) {
  SndInitStreams(2, 32768, 1, true);
  while (snd_FlushSoundCommands()) {
  }
  bool answered = false;
  snd_SendIOPCommandNoWait(SND_CMD_GET_TICK, {}, [&](int32_t) { answered = true; });
  RunFor(50ms);  // the reply is in, and waits for the service
  EXPECT_FALSE(snd_SyncSectors(1));
  EXPECT_FALSE(snd_SyncSectors(0));
  EXPECT_FALSE(answered);
  snd_FlushSoundCommands();
  EXPECT_TRUE(answered);
  SndTerm();
}

/// A mono stream file: a 48-byte header, in either byte order, then the samples.
Bytes MonoStream(float hertz, size_t samples, bool bigEndian, uint32_t rate = 48000) {
  // Header words stand at 12, the data size, and at 16, the rate. The mark at the start tells the
  // byte order: 48000 is 0xBB80, written as 00 00 BB 80 behind "VAGp" and as 80 BB 00 00 behind
  // "pGAV".
  const Bytes data = sampledisc::EncodeAdpcm(test::SineWave(hertz, samples));
  Bytes file(48);
  std::ranges::copy(std::string_view(bigEndian ? "VAGp" : "pGAV"), file.begin());
  for (const auto& [at, value] : {std::pair{12, static_cast<uint32_t>(data.size())}, {16, rate}}) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * (bigEndian ? 3 - i : i)));
  }
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// Runs the stream player through its normal uses on one disc: both byte orders, a pair of files, a
// queue up to its limit and stopping all. Then come four files with headers that cannot play, and
// a good file last, which must still start.
TEST_F(SoundModule, MonoPairedAndQueuedStreamsPlayAndBadHeadersEndTheirStream) {
  Bytes badInterleave = sampledisc::WriteStereoStream(test::SineWave(300, 9000), test::SineWave(300, 9000), 32768);
  badInterleave[12] = 0x10;
  Bytes noChannels = sampledisc::WriteStereoStream(test::SineWave(300, 9000), test::SineWave(300, 9000), 16384);
  // Byte 20 of the header is the number of channels, so this file has none to play.
  noChannels[20] = 0;
  const std::pair<std::string, Bytes> files[] = {{"BIG.VAG", MonoStream(400, 72000, true)},
                                                 {"LITTLE.VAG", MonoStream(400, 72000, false)},
                                                 {"HIGH.VAG", MonoStream(600, 30000, true)},
                                                 {"SHORT.VAG", MonoStream(400, 4000, true)},
                                                 {"NORATE.VAG", MonoStream(400, 9000, true, 0)},
                                                 {"JUNK.VAG", Bytes(4096, 0x5A)},
                                                 {"WIDE.VPK", badInterleave},
                                                 {"NONE.VPK", noChannels}};
  UseDiscOf(files);
  // The third word packs two values: the volume in its upper half and the byte offset of the
  // header in its lower half, 0 here. The fifth word is the voice group, and the sixth names the
  // stream to wait behind, or 0.
  const auto play = [](int32_t first, int32_t second = 0, int32_t behind = 0) {
    return Send(SND_CMD_PLAY_STREAM, {first, second, kFullScale << 16, 0, 1, behind, 0});
  };
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);

  std::vector<int32_t> lengths;
  for (const char* name : {"BIG.VAG", "LITTLE.VAG"}) {
    const int32_t stream = play(SectorOf(name));
    ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; })) << name;
    lengths.push_back(Send(SND_CMD_GET_STREAM_LENGTH, {stream}));
    const auto sound = Listen(300ms);
    EXPECT_NEAR(sound.left.Frequency(), 400, 2) << name;
    EXPECT_NEAR(sound.right.Frequency(), 400, 2) << name;
    // A stopped stream falls silent at once and ends with the next tick.
    Send(SND_CMD_STOP_STREAM, {stream});
    EXPECT_EQ(Send(SND_CMD_SOUND_ACTIVE, {stream}), stream) << name;
    RunFor(10ms);
    EXPECT_LT(Listen(20ms).left.Peak(), 0.01f) << name;
    EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s)) << name;
  }
  // Both byte orders give the same length: 72000 samples are 1.5 s, and 1.5 * 1024 = 1536.
  EXPECT_THAT(lengths, testing::ElementsAre(1536, 1536));

  // The first file of a pair goes to the left and the second to the right, though each is a mono
  // file of its own.
  const int32_t pair = play(SectorOf("BIG.VAG"), SectorOf("HIGH.VAG"));
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {pair}) == 1; }));
  const auto sides = Listen(300ms);
  EXPECT_NEAR(sides.left.Frequency(), 400, 2);
  EXPECT_NEAR(sides.right.Frequency(), 600, 2);
  Send(SND_CMD_STOP_STREAM, {pair});
  EXPECT_TRUE(test::RunUntil([&] { return !Active(pair); }, 1s));

  // A short stream, read once, and a second part behind it on the same handle.
  const int32_t queued = play(SectorOf("SHORT.VAG"));
  // A queued part answers 1 and not a handle, because it plays on under the handle that it waits
  // behind. That handle stays active until the last part is done.
  EXPECT_EQ(play(SectorOf("HIGH.VAG"), 0, queued), 1);
  EXPECT_GE(Send(SND_CMD_STREAM_QUEUE_LENGTH, {queued}), 2);
  // The switch from 400 to 600 Hz on the same handle is awaited by ear, with 550 as the border
  // between the two parts.
  EXPECT_TRUE(test::RunUntil([&] { return Listen(50ms).left.Frequency() > 550; }, 2s));
  EXPECT_TRUE(test::RunUntil([&] { return !Active(queued); }, 3s));
  EXPECT_THAT(Text(), Not(HasSubstr("Error")));

  // Sixty-four parts wait at most, behind whichever streams.
  const int32_t first = play(SectorOf("BIG.VAG")), second = play(SectorOf("BIG.VAG"));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(play(SectorOf("SHORT.VAG"), 0, first), 1);
  // The 64 entries are shared among the streams: the queue is full from parts behind the first, so
  // a part behind the second is refused with 0.
  EXPECT_EQ(play(SectorOf("SHORT.VAG"), 0, second), 0);
  const int32_t ticks = Send(SND_CMD_GET_TICK);
  Send(SND_CMD_STOP_ALL_STREAMS);
  // The stop command returns only when the streams are gone, so their handles are dead at once.
  EXPECT_FALSE(Active(first) || Active(second));
  EXPECT_LT(Send(SND_CMD_GET_TICK) - ticks, 10) << "the streams go with the next tick";
  // A pair behind a pair takes an entry for each of its files.
  const int32_t pairAhead = play(SectorOf("BIG.VAG"), SectorOf("HIGH.VAG"));
  // 32 pairs use 64 entries, one for each file, so the next single part finds the queue full.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(play(SectorOf("SHORT.VAG"), SectorOf("SHORT.VAG"), pairAhead), 1);
  EXPECT_EQ(play(SectorOf("SHORT.VAG"), 0, pairAhead), 0);
  Send(SND_CMD_STOP_ALL_STREAMS);

  for (const char* name : {"NORATE.VAG", "JUNK.VAG", "WIDE.VPK", "NONE.VPK"}) {
    const int32_t stream = play(SectorOf(name));
    EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s)) << name;
    // A header that cannot be used ends the stream before it starts, so waiting for its start
    // alone would never finish. The handle is watched for its end instead.
    EXPECT_EQ(Send(SND_CMD_STREAM_STARTED, {stream}), 0) << name;
  }
  EXPECT_THAT(Text(), HasSubstr("cause 67"));
  EXPECT_THAT(Text(), HasSubstr("cause 69"));
  // A header further on than the first sector is reported where the caller said it is.
  const int32_t junk = SectorOf("JUNK.VAG");
  // Offset 2100 lies in the second sector. The report must name the file's first sector and 2100
  // as passed in, not the sector and rest that the reading worked out.
  const int32_t far = Send(SND_CMD_PLAY_STREAM, {junk, 0, kFullScale << 16 | 2100, 0, 1, 0, 0});
  EXPECT_TRUE(test::RunUntil([&] { return !Active(far); }, 1s));
  EXPECT_THAT(Text(), HasSubstr("cause 69 -> " + std::to_string(junk) + ", 2100,"));
  EXPECT_LT(play(SectorOf("BIG.VAG")), 0);
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Checks twice for each offset: once that the stream plays, and once, by a failing read, which
// sector the header is read from and how many are read.
TEST_F(SoundModule, AStreamsHeaderIsReadWithTheFirstSectorsOrFromItsOwn) {
  // A header that starts in the first sector's first 2001 bytes takes that sector, one further on the first two
  // sectors, and one that two sectors do not reach is read from the sector that holds it.
  const struct {
    uint32_t offset, skipped, sectors;
  } cases[] = {{0, 0, 1}, {2000, 0, 1}, {2016, 0, 2}, {3008, 0, 2}, {4048, 0, 2}, {4064, 1, 2}, {5008, 2, 1}};
  sampledisc::DiscBuilder disc;
  for (const auto& c : cases) {
    Bytes file(c.offset);
    const Bytes stream = MonoStream(400, 30000, true);
    file.insert(file.end(), stream.begin(), stream.end());
    disc.Add("AT" + std::to_string(c.offset) + ".VAG", file);
  }
  disc.WriteImage(Directory() / "disc.iso");
  UseDisc(Directory() / "disc.iso");
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {1, 16384, 1, 0}), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const auto sector =
        static_cast<int32_t>(host::disc::Search("\\AT" + std::to_string(c.offset) + ".VAG;1").value().sector);
    const auto play = [&] {
      return Send(SND_CMD_PLAY_STREAM, {sector, 0, kFullScale << 16 | static_cast<int32_t>(c.offset), 0, 1, 0, 0});
    };
    const int32_t stream = play();
    ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }));
    EXPECT_NEAR(Listen(200ms).left.Frequency(), 400, 2);
    Send(SND_CMD_STOP_STREAM, {stream});
    ASSERT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));

    // A failed read tells where it read.
    host::disc::InjectError(host::disc::Error::Read);
    const int32_t failed = play();
    ASSERT_TRUE(test::RunUntil([&] { return !Active(failed); }, 1s));
    EXPECT_THAT(Text(), HasSubstr("cause 64 -> " + std::to_string(static_cast<int>(host::disc::Error::Read)) + ", " +
                                  std::to_string(sector + c.skipped) + ", " + std::to_string(c.sectors) + ","));
  }
  EXPECT_THAT(Text(), Not(HasSubstr("cause 69")));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Watches the start of a stream in steps of 10 microseconds to see what sets it off. The start has
// to follow the end of a read or an upload, and not an engine tick, while the voices sound only
// from the next tick on.
TEST_F(SoundModule, AStreamStartsWithTheReadOrUploadThatItsLengthNamesAndIsKeyedOnByTheNextTick) {
  // Halves of 8 KiB. A file that fits in one starts with its upload, one that fits in two with the second upload, and
  // a longer one when its third chunk, read into the first half behind that half's upload, is in, though the second
  // half may still be on its way. A second file is not started on a half that holds none of it yet.
  const std::pair<std::string, Bytes> files[] = {{"ONE.VAG", MonoStream(400, 4000, true)},
                                                 {"TWO.VAG", MonoStream(400, 20000, true)},
                                                 {"LONG.VAG", MonoStream(400, 72000, true)},
                                                 {"HIGH.VAG", MonoStream(600, 4000, true)}};
  UseDiscOf(files);
  Engine& engine = *host::FindExports<Engine>();
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  const auto uploading = [] { return host::SoundTransferBusy(0) || host::SoundTransferBusy(1); };
  enum class By { Upload, Read };
  const struct {
    const char *first, *second;
    By by;
  } cases[] = {{"ONE.VAG", nullptr, By::Upload},
               {"TWO.VAG", nullptr, By::Upload},
               {"LONG.VAG", nullptr, By::Read},
               {"ONE.VAG", "HIGH.VAG", By::Upload}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second ? "a pair" : c.first);
    const int32_t stream =
        Send(SND_CMD_PLAY_STREAM, {SectorOf(c.first), SectorOf(c.second), kFullScale << 16, 0, 1, 0, 0});
    const auto* played = engine.sounds.Find<Stream>(stream);
    ASSERT_NE(played, nullptr);
    // Looked at far more often than the ticks come; when the drive or a transfer channel was last seen busy.
    host::Time lastRead{}, lastUpload{};
    uint32_t tick = 0;
    for (const host::Time deadline = host::Now() + 1s; !played->Started() && host::Now() < deadline;) {
      // The tick is noted before each small step. If it is unchanged after the step in which the
      // stream started, no tick fell into that step, so the tick's own work cannot have started
      // the stream.
      tick = engine.TickCount();
      if (host::disc::Busy()) lastRead = host::Now();
      if (uploading()) lastUpload = host::Now();
      RunFor(10us);
    }
    ASSERT_TRUE(played->Started());
    EXPECT_EQ(engine.TickCount(), tick) << "started between two ticks";
    // The last moment at which the drive or the channels were seen busy must lie less than 100
    // microseconds back, or something else has set the stream off.
    EXPECT_LT(host::Now() - (c.by == By::Read ? lastRead : lastUpload), 100us) << "by what has just ended";
    // The read does not wait for the second half's upload; an upload that starts a stream is the last it waits for.
    EXPECT_EQ(uploading(), c.by == By::Read);

    // Each voice is set to start past the header, at the file's rate, and waits for the next tick's key-on.
    std::vector<int> voices;
    std::vector<uint32_t> starts;
    for (int voice = 0; voice < host::kVoices; ++voice) {
      if (engine.voices[voice].state != VoiceState::Streaming) continue;
      const host::Voice& hardware = host::Sound().VoiceAt(voice);
      voices.push_back(voice);
      starts.push_back(hardware.StartAddress());
      EXPECT_FALSE(hardware.IsSounding()) << voice;
      EXPECT_EQ(hardware.Pitch(), host::kUnitPitch) << voice;
    }
    // Voices are found by their number, which need not follow the order of the stream's channels,
    // so the addresses are sorted before they are compared.
    std::ranges::sort(starts);
    // A voice starts 48 bytes into its first half because the file's header was uploaded along
    // with the samples and must not be played.
    std::vector<uint32_t> expected{engine.streamer.SpuAddress(0, 0) + 48};
    if (c.second) expected.push_back(engine.streamer.SpuAddress(1, 0) + 48);
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(Send(SND_CMD_STREAM_STARTED, {stream}), 1);
    EXPECT_EQ(static_cast<uint32_t>(Send(SND_CMD_GET_TICK)), tick) << "answered before the next tick";
    while (engine.TickCount() == tick) RunFor(10us);
    // Stepped to the very next tick, both voices of a pair sound, so the two sides begin together.
    EXPECT_EQ(engine.TickCount(), tick + 1);
    for (const int voice : voices) EXPECT_TRUE(host::Sound().VoiceAt(voice).IsSounding()) << voice;

    Send(SND_CMD_STOP_STREAM, {stream});
    ASSERT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));
  }
  EXPECT_THAT(Text(), Not(HasSubstr("Error")));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Plays streams through the client's own record and callback. A handle of 0 would mean refused and
// 1 queued, so a stream of its own must have neither.
TEST_F(SoundModule, ClientPlaysPairedQueuedAndPausedStreamsAndQueuesTheirStop) {
  const std::pair<std::string, Bytes> files[] = {{"LOW.VAG", MonoStream(400, 72000, true)},
                                                 {"HIGH.VAG", MonoStream(600, 72000, true)}};
  UseDiscOf(files);
  const auto sector = [](const char* name) { return static_cast<uint32_t>(SectorOf(name)); };
  // Waits until the queue is empty before it gives the handle, because the callback runs during
  // the flush. The start value of -1 would remain if no answer came.
  const auto play = [](const SndStream& stream) {
    int32_t handle = -1;
    SndPlayStream(stream, [&](int32_t answer) { handle = answer; });
    while (snd_FlushSoundCommands()) {
    }
    return handle;
  };
  SndInitStreams(2, 16384, 1, false);

  // Both files arrive, each on its own side.
  const int32_t pair =
      play({.sector = sector("LOW.VAG"), .secondSector = sector("HIGH.VAG"), .volume = 512, .group = 1});
  ASSERT_NE(pair, 0);
  ASSERT_NE(pair, 1);
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {pair}) == 1; }));
  const auto sides = Listen(300ms);
  EXPECT_NEAR(sides.left.Frequency(), 400, 2);
  EXPECT_NEAR(sides.right.Frequency(), 600, 2);
  // Two pairs queued behind it: with both channels taken none is preloaded, and each waits as a part for each file.
  for (int queued = 0; queued < 2; ++queued) {
    EXPECT_EQ(play({.sector = sector("LOW.VAG"), .secondSector = sector("LOW.VAG"), .group = 1, .queueBehind = pair}),
              1);
  }
  EXPECT_EQ(Send(SND_CMD_STREAM_QUEUE_LENGTH, {pair}), 4);
  const auto stopAll = [] {
    // The client only queues this stop, so it takes effect with the flush that follows.
    SndStopAllStreams();
    while (snd_FlushSoundCommands()) {
    }
  };
  stopAll();
  EXPECT_TRUE(test::RunUntil([&] { return !Active(pair); }, 1s));

  // A stream that starts paused stays where it began.
  const int32_t paused = play({.sector = sector("HIGH.VAG"), .group = 1, .paused = true});
  ASSERT_NE(paused, 0);
  ASSERT_NE(paused, 1);
  RunFor(300ms);
  EXPECT_EQ(Send(SND_CMD_GET_STREAM_POSITION, {paused}), 0);
  stopAll();
  EXPECT_TRUE(test::RunUntil([&] { return !Active(paused); }, 1s));
  SndTerm();
}

// First pauses a stream whose two channels have drifted apart, then moves a voice out of its
// buffer to see the stream end. Both are done by setting the play address of the hardware voice
// directly.
TEST_F(SoundModule, PausedStreamWaitsInStepAndAVoiceThatLeavesItsBufferEndsIt) {
  const int32_t sector = UseDiscWith(
      "NA.VPK", sampledisc::WriteStereoStream(test::SineWave(300, 150000), test::SineWave(500, 150000), 16384));
  Engine& engine = *host::FindExports<Engine>();
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  const int32_t stream = Send(SND_CMD_PLAY_STREAM, {sector, 0, kFullScale << 16, 0, 1, 0, 0});
  EXPECT_EQ(Send(SND_CMD_WAIT_DISC_IDLE, {0}), 0);
  EXPECT_EQ(Send(SND_CMD_WAIT_DISC_IDLE, {1}), 1);
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }));
  RunFor(100ms);
  std::vector<int> voices;
  for (int voice = 0; voice < host::kVoices; ++voice) {
    if (engine.voices[voice].state == VoiceState::Streaming) voices.push_back(voice);
  }
  ASSERT_EQ(voices.size(), 2u);
  const uint32_t half = engine.streamer.HalfBytes();
  // The place within a half, whichever half the voice is in: the distance from the buffer's start,
  // modulo the half's size. Voice numbers are taken to rise with the channel, since the voices
  // were gathered in that order.
  const auto offsetOf = [&](size_t channel) {
    return (host::Sound().VoiceAt(voices[channel]).PlayAddress() - engine.streamer.SpuAddress(channel, 0)) % half;
  };

  // The second channel has slipped a little; pausing puts it back beside the first.
  host::Voice& second = host::Sound().VoiceAt(voices[1]);
  // 160 bytes are ten sample blocks of 16. The modulo keeps the moved voice inside the half even
  // when it was near its end.
  second.SetPlayAddress(engine.streamer.SpuAddress(1, 0) + (offsetOf(1) + 160) % half);
  Send(SND_CMD_PAUSE_STREAM, {stream});
  EXPECT_EQ(offsetOf(1), offsetOf(0));
  // A sample block has 16 bytes, so a voice can be set only to a multiple of that; the common
  // position is brought to such a border.
  EXPECT_EQ(offsetOf(0) % 16, 0u);
  RunFor(20ms);
  EXPECT_EQ(Listen(100ms).left.Peak(), 0);
  Send(SND_CMD_CONTINUE_STREAM, {stream});
  const auto resumed = Listen(200ms);
  EXPECT_NEAR(resumed.left.Frequency(), 300, 1);
  EXPECT_NEAR(resumed.right.Frequency(), 500, 1);
  EXPECT_THAT(Text(), Not(HasSubstr("Error")));

  // Once it has played, a voice found outside both its halves ends the stream, which is not killed.
  host::Sound().VoiceAt(voices[0]).SetPlayAddress(engine.streamer.SpuAddress(1, 0) + 64);
  EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 100ms));
  EXPECT_THAT(Text(), HasSubstr("cause 53"));
  EXPECT_THAT(Text(), Not(HasSubstr("Killing")));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

/// Plays a mono stream of silence in halves of 512 KiB, long enough to outlast a test, and gives it and its voice
/// once the voice is keyed on and the streamer has nothing left to do until it leaves its first half.
void SoundModule::PlayLongSilentStream(int32_t& stream, host::Voice*& hardware) {
  // A half of 524288 bytes is 32768 blocks of 28 samples, about 19 s at 48000 Hz, so the voice
  // does not leave its first half by itself during a test. Five halves and 4096 bytes last more
  // than 90 s.
  constexpr uint32_t kBuffer = 1 << 20, kHalf = kBuffer / 2, kDataBytes = 5 * kHalf + 4096;
  // The one-block stream is made only for its header. The samples are cut off, the size at 12 is
  // written anew with the high byte first, and the resize then adds zero bytes, which decode to
  // silence and carry no end mark.
  Bytes file = MonoStream(400, 28, true);
  file.resize(48);
  for (int i = 0; i < 4; ++i) file[12 + i] = static_cast<uint8_t>(kDataBytes >> (8 * (3 - i)));
  file.resize(48 + kDataBytes);  // silence
  const int32_t sector = UseDiscWith("LONG.VAG", file);
  Engine& engine = *host::FindExports<Engine>();
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {1, kBuffer, 1, 0}), 1);
  stream = Send(SND_CMD_PLAY_STREAM, {sector, 0, kFullScale << 16, 0, 1, 0, 0});
  // A failed assertion in here only leaves this function. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE, or they would go on with a null voice.
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }));
  int voice = 0;
  while (voice < host::kVoices && engine.voices[voice].state != VoiceState::Streaming) ++voice;
  ASSERT_LT(voice, host::kVoices);
  // Waits for the voice to sound and for drive and both channels to rest. Work that starts later
  // must then come from what the test does to the play address.
  ASSERT_TRUE(test::RunUntil([voice] {
    return host::Sound().VoiceAt(voice).IsSounding() && !host::disc::Busy() && !host::SoundTransferBusy(0) &&
           !host::SoundTransferBusy(1);
  }));
  hardware = &host::Sound().VoiceAt(voice);
}

// Moves the voice by hand to make the streamer read, and then backwards to get the stream killed
// during that read. The stream must stay until the drive is done, because the read still writes to
// its buffer.
TEST_F(SoundModule, AStreamKilledWhileARefillIsReadSoundsOnUntilTheReadIsBack) {
  // A half of 512 KiB keeps the drive busy for about two ticks.
  int32_t stream = 0;
  host::Voice* voice = nullptr;
  ASSERT_NO_FATAL_FAILURE(PlayLongSilentStream(stream, voice));
  Engine& engine = *host::FindExports<Engine>();
  host::Voice& hardware = *voice;

  // In the second half, the first is refilled, and then the read after it begins.
  hardware.SetPlayAddress(engine.streamer.SpuAddress(0, 1) + 64);
  ASSERT_TRUE(test::RunUntil([] { return host::disc::Busy(); }, 1s));
  // A voice that goes back within its half kills the stream, but the read still holds it.
  hardware.SetPlayAddress(engine.streamer.SpuAddress(0, 1));
  ASSERT_TRUE(test::RunUntil([&] { return Text().find("Killing") != std::string::npos; }, 100ms));
  EXPECT_THAT(Text(), HasSubstr("cause 55"));
  EXPECT_THAT(Text(), HasSubstr("Killing stream ASAP\n"));
  EXPECT_TRUE(Active(stream));
  EXPECT_TRUE(hardware.IsSounding());
  EXPECT_TRUE(host::disc::Busy());
  // Once the read is back it goes, and nothing more is read for it.
  ASSERT_TRUE(test::RunUntil([&] { return !Active(stream); }, 100ms));
  EXPECT_FALSE(host::disc::Busy());
  RunFor(100ms);
  EXPECT_FALSE(host::disc::Busy());
  EXPECT_THAT(Text(), Not(HasSubstr("Killing VAG stream now!")));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Holds back the refill of a half and then puts the voice into that half too soon. Two complaints
// are possible then, and the early switch has to be the one that ends the stream.
TEST_F(SoundModule, AVoiceInItsNextHalfTooSoonAfterASwitchIsForgivenBeforeItsRefillCounts) {
  int32_t stream = 0;
  host::Voice* voice = nullptr;
  ASSERT_NO_FATAL_FAILURE(PlayLongSilentStream(stream, voice));
  Engine& engine = *host::FindExports<Engine>();
  host::Voice& hardware = *voice;

  // With both transfer channels held, the half that the voice leaves is not refilled in sound memory.
  const std::array held{engine.transfers.TryAcquire(), engine.transfers.TryAcquire()};
  ASSERT_GE(std::ranges::min(held), 0);
  hardware.SetPlayAddress(engine.streamer.SpuAddress(0, 1) + 64);
  // 10 ms are two or three engine ticks, which is enough for the switch to be noticed and well
  // below the ten ticks in which a return counts as too early.
  RunFor(10ms);
  // Back in the first half within ten ticks of the switch: each tick counts against the voice, and the fifth ends
  // the stream before the missing refill is looked at.
  hardware.SetPlayAddress(engine.streamer.SpuAddress(0, 0) + 64);
  EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));
  EXPECT_THAT(Text(), HasSubstr("cause 54"));
  EXPECT_THAT(Text(), Not(HasSubstr("cause 72")));
  for (const int channel : held) engine.transfers.Release(channel);
  Send(SND_CMD_STREAM_SHUTDOWN);
}

TEST_F(SoundModule, AStreamChannelThatFindsNoVoiceWaitsWhileTheChannelsBeforeItPlay) {
  const std::pair<std::string, Bytes> files[] = {
      {"BOTH.VPK", sampledisc::WriteStereoStream(test::SineWave(300, 150000), test::SineWave(500, 150000), 16384)},
      {"LOW.VAG", MonoStream(400, 72000, true)},
      {"HIGH.VAG", MonoStream(600, 72000, true)}};
  UseDiscOf(files);
  const auto play = [&](const char* first, const char* second = nullptr) {
    return Send(SND_CMD_PLAY_STREAM, {SectorOf(first), SectorOf(second), kFullScale << 16, 0, 1, 0, 0});
  };
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  // Group 1 keeps voice 0 alone, so a stream of two channels finds a voice for its first channel
  // only.
  Send(SND_CMD_SET_VOICE_GROUP_RANGE, {1, 0, 0});  // one voice

  // The file's second channel, or the pair's second file, waits for its voice; the first sounds on its own side
  // until it has played too far ahead of the other, which ends the stream.
  const struct {
    const char *first, *second;
    float hertz;
  } cases[] = {{"BOTH.VPK", nullptr, 300}, {"LOW.VAG", "HIGH.VAG", 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // The console text grows over the whole test, so each case looks only at what was added after
    // this point.
    const size_t before = Text().size();
    const int32_t stream = play(c.first, c.second);
    ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }, 1s));
    const auto sound = Listen(30ms);
    EXPECT_GT(sound.left.Peak(), 0.1f);
    EXPECT_LT(sound.right.Peak(), 0.01f);
    EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));
    const std::string text = Text().substr(before);
    EXPECT_THAT(text, HasSubstr("cause 50"));
    EXPECT_THAT(text, Not(HasSubstr("cause 68")));
  }

  // A stream whose first channel has no voice would never sound nor end: it ends at once.
  const int32_t holder = play("LOW.VAG");
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {holder}) == 1; }, 1s));
  const int32_t voiceless = play("HIGH.VAG");
  EXPECT_FALSE(Active(voiceless));
  EXPECT_EQ(Send(SND_CMD_STREAM_STARTED, {voiceless}), 0);
  EXPECT_TRUE(Active(holder));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Shows the moment at which a stream takes its voices. Two are allowed for the group; a stream
// that takes both when the header is read leaves none for a request that comes before the sound
// starts.
TEST_F(SoundModule, AFileOfSeveralChannelsTakesTheirVoicesWhenItsHeaderIsRead) {
  const int32_t sector = UseDiscWith(
      "BOTH.VPK", sampledisc::WriteStereoStream(test::SineWave(300, 150000), test::SineWave(500, 150000), 16384));
  Engine& engine = *host::FindExports<Engine>();
  const auto streaming = [&] {
    int count = 0;
    for (int voice = 0; voice < host::kVoices; ++voice) count += engine.voices[voice].state == VoiceState::Streaming;
    return count;
  };
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  Send(SND_CMD_SET_VOICE_GROUP_RANGE, {1, 0, 1});  // two voices

  // Between the header's read and the start of the voices, a voice is asked for, or one comes free.
  const struct {
    const char* meanwhile;
    bool voiceHeldBefore;
    int streamingAtHeader;
    bool rightSounds;
  } cases[] = {{"a voice asked for", false, 2, true}, {"a voice given back", true, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    int32_t held = c.voiceHeldBefore ? Send(SND_CMD_ALLOC_VOICE, {1, 127}) : -1;
    const int32_t stream = Send(SND_CMD_PLAY_STREAM, {sector, 0, kFullScale << 16, 0, 1, 0, 0});
    // A length above 0 tells that the header has been read. The second condition ends the wait if
    // the voices have started too, which the assertion below then reports.
    ASSERT_TRUE(test::RunUntil(
        [&] { return Send(SND_CMD_GET_STREAM_LENGTH, {stream}) > 0 || Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }));
    ASSERT_EQ(Send(SND_CMD_STREAM_STARTED, {stream}), 0) << "the header is read well before the voices start";
    EXPECT_EQ(streaming(), c.streamingAtHeader);
    if (c.voiceHeldBefore) {
      // The exchange leaves -1 behind, so the release at the end of the round does not free the
      // voice a second time.
      Send(SND_CMD_FREE_VOICE, {std::exchange(held, -1)});
    } else {
      // Priority 127 still gets no voice here, so a stream's voices are not taken from it by a
      // request of the highest priority.
      held = Send(SND_CMD_ALLOC_VOICE, {1, 127});
      EXPECT_EQ(held, -1) << "the stream holds both voices";
    }
    ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }, 1s));
    const auto sound = Listen(30ms);
    EXPECT_NEAR(sound.left.Frequency(), 300, 5);
    if (c.rightSounds) {
      EXPECT_NEAR(sound.right.Frequency(), 500, 5);
    } else {
      EXPECT_LT(sound.right.Peak(), 0.01f) << "the channel that found no voice waits for it";
    }
    Send(SND_CMD_STOP_STREAM, {stream});
    EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));
    if (held >= 0) Send(SND_CMD_FREE_VOICE, {held});
  }
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Fills the part of each channel that has to be skipped with loud blocks and listens from before
// the start. If a voice began too early, the peak would rise above that of the steady tone.
TEST_F(SoundModule, EachChannelOfAStreamFileStartsPastTheHeadersOffsetAnd48Bytes) {
  // The blocks that the voices pass over are loud, so that a voice which started on them would be heard.
  constexpr uint32_t kBuffer = 16384, kHalf = kBuffer / 2, kSectorBytes = host::disc::kSectorSize;
  constexpr uint32_t kOffsets[] = {0, 512};
  std::vector<std::pair<std::string, Bytes>> files;
  for (const uint32_t offset : kOffsets) {
    Bytes file =
        sampledisc::WriteStereoStream(test::SineWave(300, 150000), test::SineWave(500, 150000), kBuffer, offset);
    for (uint32_t side = 0; side < 2; ++side) {
      for (uint32_t at = 0; at < offset + 48; at += 16) {
        // The samples follow the header's sector, one half for the left side and then one for the
        // right. With an offset of 0 three blocks are overwritten on each side, with 512 it is 560
        // / 16 = 35.
        const auto block = file.begin() + kSectorBytes + side * kHalf + at;
        // The first two bytes of a block tell how to decode it and whether it ends the sound, so
        // they are kept. 0x77 puts the largest positive step, 7, into each of the samples.
        std::fill(block + 2, block + 16, 0x77);
      }
    }
    files.emplace_back("AT" + std::to_string(offset) + ".VPK", std::move(file));
  }
  UseDiscOf(files);
  Engine& engine = *host::FindExports<Engine>();
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, kBuffer, 1, 0}), 1);
  for (const uint32_t offset : kOffsets) {
    SCOPED_TRACE(offset);
    const int32_t stream = Send(SND_CMD_PLAY_STREAM, {SectorOf(("AT" + std::to_string(offset) + ".VPK").c_str()), 0,
                                                      kFullScale << 16 | static_cast<int32_t>(offset), 0, 1, 0, 0});
    const auto start = Listen(500ms);
    ASSERT_EQ(Send(SND_CMD_STREAM_STARTED, {stream}), 1) << "what was heard holds the start";
    std::vector<uint32_t> starts;
    for (int voice = 0; voice < host::kVoices; ++voice) {
      if (engine.voices[voice].state == VoiceState::Streaming)
        starts.push_back(host::Sound().VoiceAt(voice).StartAddress());
    }
    std::ranges::sort(starts);
    EXPECT_THAT(starts, testing::ElementsAre(engine.streamer.SpuAddress(0, 0) + offset + 48,
                                             engine.streamer.SpuAddress(1, 0) + offset + 48));
    const auto later = Listen(100ms);
    EXPECT_NEAR(later.left.Frequency(), 300, 2);
    EXPECT_NEAR(later.right.Frequency(), 500, 2);
    // The allowance of a tenth covers the difference between two measurements of the same tone,
    // while a burst of the loud blocks would be far above it.
    EXPECT_LT(start.left.Peak(), later.left.Peak() * 1.1f);
    EXPECT_LT(start.right.Peak(), later.right.Peak() * 1.1f);
    Send(SND_CMD_STOP_STREAM, {stream});
    ASSERT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));
  }
  EXPECT_THAT(Text(), Not(HasSubstr("Error")));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

TEST_F(SoundModule, AStreamFileChannelPlaysWhicheverVolumeSlotItNames) {
  // A file of one channel, whose slot byte names one of the stream's sixteen channel volumes, or none of them.
  const uint8_t slots[] = {0, 15, 16, 255};
  std::vector<std::pair<std::string, Bytes>> files;
  for (const uint8_t slot : slots) {
    Bytes file = sampledisc::WriteStereoStream(test::SineWave(400, 30000), test::SineWave(400, 30000), 16384);
    // Byte 20 holds the number of channels and byte 25 the volume slot of the first one. Slots 0
    // and 15 are the ends of the range, 16 and 255 lie past it.
    file[20] = 1;
    file[25] = slot;
    files.emplace_back("SLOT" + std::to_string(slot) + ".VPK", std::move(file));
  }
  UseDiscOf(files);
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  std::vector<float> peaks;
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    const int32_t stream = Send(SND_CMD_PLAY_STREAM, {SectorOf(name.c_str()), 0, kFullScale << 16, 0, 1, 0, 0});
    ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }, 1s));
    const auto sound = Listen(100ms);
    EXPECT_NEAR(sound.left.Frequency(), 400, 2);
    peaks.push_back(sound.left.Peak());
    Send(SND_CMD_STOP_STREAM, {stream});
    ASSERT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));
  }
  // Every channel volume starts full, and a slot past them takes the full volume too.
  EXPECT_GT(peaks[0], 0.3f);
  EXPECT_THAT(peaks, testing::Each(testing::FloatNear(peaks[0], 0.001f)));
  EXPECT_THAT(Text(), Not(HasSubstr("cause 69")));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Keeps a stream from starting for some ticks by large halves, and shows that the part queued
// behind it already has the second channel. A separate stream is then refused, as both channels
// are taken.
TEST_F(SoundModule, APartQueuedBehindAStreamTakesItsChannelWithTheNextTick) {
  const std::pair<std::string, Bytes> files[] = {{"LOW.VAG", MonoStream(400, 1000000, true)},
                                                 {"HIGH.VAG", MonoStream(600, 72000, true)}};
  UseDiscOf(files);
  const auto play = [&](const char* name, int32_t behind = 0) {
    return Send(SND_CMD_PLAY_STREAM, {SectorOf(name), 0, kFullScale << 16, 0, 1, behind, 0});
  };
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 512 << 10, 1, 0}), 1);
  const int32_t stream = play("LOW.VAG");
  ASSERT_EQ(play("HIGH.VAG", stream), 1);
  // Halves of 256 KiB keep the stream ahead from starting for a few ticks.
  const int32_t tick = Send(SND_CMD_GET_TICK);
  // Waits for at least one whole tick after the part was queued, since the channel is handed over
  // by a tick and not by the command.
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_GET_TICK) > tick + 1; }));
  ASSERT_EQ(Send(SND_CMD_STREAM_STARTED, {stream}), 0);
  // The queued part holds the second channel already, though the stream ahead of it has not started.
  EXPECT_EQ(play("HIGH.VAG"), 0);
  EXPECT_THAT(Text(), HasSubstr("cause 48"));
  EXPECT_EQ(Send(SND_CMD_STREAM_QUEUE_LENGTH, {stream}), 2);
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }, 1s));
  EXPECT_NEAR(Listen(100ms).left.Frequency(), 400, 2);
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// The pair takes both channels for its whole half second, so the part behind it is accepted but
// gets no channel to be loaded into. It lasts 10 s, so it would be heard in the end if it had
// started.
TEST_F(SoundModule, APartQueuedBehindAStreamThatHoldsEveryChannelEndsWithIt) {
  const std::pair<std::string, Bytes> files[] = {{"LEFT.VAG", MonoStream(400, 24000, true)},
                                                 {"RIGHT.VAG", MonoStream(400, 24000, true)},
                                                 {"LATER.VAG", MonoStream(700, 480000, true)}};
  UseDiscOf(files);
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  const int32_t pair =
      Send(SND_CMD_PLAY_STREAM, {SectorOf("LEFT.VAG"), SectorOf("RIGHT.VAG"), kFullScale << 16, 0, 1, 0, 0});
  ASSERT_NE(pair, 0);
  ASSERT_EQ(Send(SND_CMD_PLAY_STREAM, {SectorOf("LATER.VAG"), 0, kFullScale << 16, 0, 1, pair, 0}), 1);
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {pair}) == 1; }, 1s));
  // No channel was ever free to preload the part behind it: the pair's end is the handle's.
  EXPECT_TRUE(test::RunUntil([&] { return !Active(pair); }, 3s));
  test::RunFor(300ms);  // past the release of its voices
  EXPECT_EQ(Listen(200ms).left.Peak(), 0);
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Opens the core's direct sample input, finds it silent, writes a tone into the running buffer and
// hears it. Once closed, status is 0, stop gives -1 and another play on the old buffer is not
// heard.
TEST_F(SoundModule, CoreInputStartsOnSilenceAndPlaysTheBufferRoundAndRound) {
  EXPECT_EQ(Send(SND_CMD_PCM_STATUS), 0);
  // 4098 is two bytes more than four blocks of 1024, and the open is refused with 0. The same call
  // with 4096 gives the buffer's address.
  EXPECT_EQ(Send(SND_CMD_PCM_OPEN, {4098, 1024, 0, 0}), 0);
  const auto buffer = static_cast<uint32_t>(Send(SND_CMD_PCM_OPEN, {4096, 1024, 0, 0}));
  ASSERT_NE(buffer, 0u);
  const uint32_t position = Send(SND_CMD_PCM_STATUS);
  // Right after the open, the status is an address inside the first block of the buffer.
  EXPECT_GE(position, buffer);
  EXPECT_LT(position, buffer + 1024);
  EXPECT_EQ(Listen(50ms).left.Peak(), 0);

  // Four blocks of 256 left samples, then 256 right ones: a tone of 750 Hz on the left only.
  const ByteSpan bytes = host::BytesAt(IopAddress{buffer}, 4096);
  // A period of 750 Hz is 64 samples at 48000 Hz, so 256 samples hold exactly four. Blocks join
  // without a step, and so does the buffer's end with its start.
  const std::vector<float> tone = test::SineWave(750, 256);
  for (size_t block = 0; block < 4; ++block) {
    for (size_t i = 0; i < 256; ++i)
      host::StoreScalar(&bytes[block * 1024 + i * 2], static_cast<int16_t>(tone[i] * 32767));
  }
  Send(SND_CMD_PCM_PLAY, {static_cast<int32_t>(buffer), 4096, static_cast<int32_t>(buffer)});
  const auto heard = Listen(100ms);
  EXPECT_NEAR(heard.left.Frequency(), 750, 5);
  EXPECT_EQ(heard.right.Peak(), 0);
  Send(SND_CMD_PCM_CLOSE);
  EXPECT_EQ(Send(SND_CMD_PCM_STATUS), 0);
  EXPECT_EQ(Send(SND_CMD_PCM_STOP), -1) << "closed";
  Send(SND_CMD_PCM_PLAY, {static_cast<int32_t>(buffer), 4096, static_cast<int32_t>(buffer)});
  EXPECT_EQ(Listen(100ms).left.Peak(), 0);
}

// Takes lengths and rates to their ends: a file of 28 samples, which is one block, a rate four
// times that of the output and a rate of 11 Hz. Only a rate of 0 counts as a bad header, and none
// is used here.
TEST_F(SoundModule, AStreamOfASingleBlockOrOfAnyRateButZeroPlays) {
  const std::pair<std::string, Bytes> files[] = {{"ONE.VAG", MonoStream(400, 28, true)},
                                                 {"FAST.VAG", MonoStream(400, 30000, true, 4 * host::kSampleRate)},
                                                 {"SLOW.VAG", MonoStream(400, 30000, true, 11)}};
  UseDiscOf(files);
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {1, 16384, 1, 0}), 1);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const int32_t sector = SectorOf(name.c_str());
    const int32_t stream = Send(SND_CMD_PLAY_STREAM, {sector, 0, kFullScale << 16, 0, 1, 0, 0});
    ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_STREAM_STARTED, {stream}) == 1; }, 1s));
    if (name == "ONE.VAG") {
      EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s)) << "its one block ends it";
      continue;
    }
    // Four times as fast as the voices go at most, or so slow that they do not move.
    const auto sound = Listen(100ms);
    if (name == "FAST.VAG") {
      // Four times the output rate is the fastest that a voice can go, so 400 Hz comes out as 1600
      // Hz.
      EXPECT_NEAR(sound.left.Frequency(), 1600, 20);
    } else {
      // The unit pitch is 4096, and 11 * 4096 / 48000 is 0.94, which is 0 as a whole number. The
      // voice stands still, and the stream is silent but alive.
      EXPECT_LT(sound.left.Peak(), 0.01f);
      EXPECT_TRUE(Active(stream));
    }
    Send(SND_CMD_STOP_STREAM, {stream});
    EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s));
  }
  EXPECT_THAT(Text(), Not(HasSubstr("cause 69")));
  Send(SND_CMD_STREAM_SHUTDOWN);
}

// Feeds headers with damage of many kinds to the player. What each one plays is left open; the
// rule is that the stream can be stopped and is gone within a second.
TEST_F(SoundModule, DamagedStreamHeadersEndOrStopTheirStream) {
  const Bytes good = sampledisc::WriteStereoStream(test::SineWave(300, 30000), test::SineWave(500, 30000), 16384);
  const ByteView header = ByteView(good).first(host::disc::kSectorSize), data = ByteView(good).subspan(header.size());
  sampledisc::DiscBuilder disc;
  int copies = 0;
  test::FeedDamagedCopies(
      header,
      [&](ByteView damaged) {
        Bytes file(damaged.begin(), damaged.end());
        // A damaged copy may be shorter or longer than the header. It is brought back to one
        // sector so that the samples keep their place in the file.
        file.resize(header.size());
        file.insert(file.end(), data.begin(), data.end());
        disc.Add("S" + std::to_string(copies++) + ".VPK", file);
      },
      20);
  disc.WriteImage(Directory() / "disc.iso");
  UseDisc(Directory() / "disc.iso");
  ASSERT_EQ(Send(SND_CMD_STREAM_INIT, {2, 16384, 1, 0}), 1);
  for (int i = 0; i < copies; ++i) {
    const std::string name = "\\S" + std::to_string(i) + ".VPK;1";
    const auto sector = static_cast<int32_t>(host::disc::Search(name).value().sector);
    const int32_t stream = Send(SND_CMD_PLAY_STREAM, {sector, 0, kFullScale << 16, 0, 1, 0, 0});
    RunFor(100ms);
    Send(SND_CMD_STOP_STREAM, {stream});
    EXPECT_TRUE(test::RunUntil([&] { return !Active(stream); }, 1s)) << name;
  }
  // Guards the loop above: without enough copies it would pass without having tried much.
  EXPECT_GT(copies, 20);
  Send(SND_CMD_STREAM_SHUTDOWN);
}

TEST_F(SoundModule, MidiKeepsTimeAndCountsItsLoops) {
  const int32_t bank = Load(ToneBank());
  // Ten MIDI ticks at 4 to an engine tick take 2.5 engine ticks. The first round ends in the
  // third, half a tick late, and the second round uses that half and needs only two more.
  const Bytes events{0, 0x90, 72, 127, 10, 0xFF, 0x2F, 0};
  Load(sampledisc::WriteMidiData(Track(events)), true);
  // The first tick, 3 for the first round, and 2 for the second, which makes up for the rounding.
  EXPECT_EQ(TicksUntilEnd(Play(bank, kMidiTwice)), 1 + 3 + 2);
}

TEST_F(SoundModule, MidiWhoseTickIsWorthNoUnitsPlaysOn) {
  const int32_t bank = Load(ToneBank());
  const Bytes events{0, 0x90, 72, 127, 10, 0xFF, 0x2F, 0};
  // 10 ticks a quarter at 5 s a quarter: no whole unit of the sound tick's time to a tick, yet no division by zero.
  Load(sampledisc::WriteMidiData({.id = kMidiId, .tempo = 5000000, .ticksPerQuarter = 10, .events = events}), true);
  const int32_t player = Play(bank, kMidiTwice);
  ASSERT_NE(player, 0);
  // A round lasts a whole quarter, 5 s here, so after 100 ms the sound must still be there.
  RunFor(100ms);
  EXPECT_TRUE(Active(player));
  Send(SND_CMD_STOP_SOUND, {player});
}

// Segment 0 waits in silence, round after round, until the test sets a register, and then goes
// over to segment 1, which plays a note and stops itself. While the sound plays, a second start of
// it is refused with 0.
TEST_F(SoundModule, MultiMidiScriptSwitchesSegmentsByARegister) {
  const int32_t bank = Load(ToneBank());
  // Between 0xF0 0x75 and 0xF7 stands a script. Command 22 lets it go on only once register 3
  // holds 5, and command 17 then goes to segment 1.
  const Bytes first{0, 0xF0, 0x75, 22, 3, 5, 17, 1, 0xF7, 20, 0xFF, 0x2F, 0};
  // After the note come 100 MIDI ticks, which are 25 engine ticks, and then a script whose command
  // 3 stops segment 1. This is why fewer than 30 ticks remain at the end of the test.
  const Bytes second{0, 0x90, 72, 127, 100, 0xF0, 0x75, 3, 1, 0xF7};
  MidiBlock block{.isMulti = true, .id = kMidiId};
  block.segments.push_back(Track(first));
  block.segments.push_back(Track(second));
  Load(sampledisc::WriteMidiData(block), true);
  const int32_t music = Play(bank, kMultiMidi);
  EXPECT_EQ(Play(bank, kMultiMidi), 0);
  EXPECT_EQ(Listen(100ms).left.Peak(), 0);
  Send(SND_CMD_SET_SOUND_REGISTER, {music, 3, 5});
  EXPECT_NEAR(Listen(60ms).left.Frequency(), 960, 10);
  EXPECT_LT(TicksUntilEnd(music), 30);
}

// Two script commands name the segment by a register. The value in the register counts from one,
// so 2 means segment 1, and the script passes the register's number and not its value.
TEST_F(SoundModule, AScriptStartsTheSegmentThatARegistersValueLessOneNames) {
  const int32_t bank = Load(ToneBank());
  constexpr uint8_t kSwitchToRegister = 13, kStartRegister = 14, kRegister = 3;
  for (const uint8_t command : {kSwitchToRegister, kStartRegister}) {
    SCOPED_TRACE(static_cast<int>(command));
    // Once register 3 holds 2, segment 0 starts segment 1; register 2, which stays 0, would name segment 0 itself.
    const Bytes first{0, 0xF0, 0x75, 22, kRegister, 2, command, kRegister, 0xF7, 1, 0xFF, 0x2F, 0};
    const Bytes second{0, 0x90, 72, 127, 100, 0xFF, 0x2F, 0};
    MidiBlock block{.isMulti = true, .id = kMidiId};
    block.segments.push_back(Track(first));
    block.segments.push_back(Track(second));
    const int32_t midi = Load(sampledisc::WriteMidiData(block), true);
    const int32_t music = Play(bank, kMultiMidi);
    ASSERT_NE(music, 0);
    EXPECT_EQ(Listen(100ms).left.Peak(), 0);
    Send(SND_CMD_SET_SOUND_REGISTER, {music, kRegister, 2});
    EXPECT_GT(Listen(60ms).left.Peak(), 0.2f) << "segment 1's note";
    Send(SND_CMD_STOP_ALL_SOUNDS);
    // The next round loads other data under the same id, so this one has to go first, with a short
    // wait for its sounds to fade.
    Send(SND_CMD_UNLOAD_MIDI, {midi});
    RunFor(50ms);
  }
}

// The same segment can be played by a script's own player and by an independent MIDI sound. A
// script's stop must reach the first and leave the second alone.
TEST_F(SoundModule, AMultiMidiScriptStopsItsOwnSegmentAndNotAMidiSoundThatPlaysIt) {
  enum { kSecondSegment = 1 };
  const int32_t bank = Load(sampledisc::WriteSoundBank(
      {.storedSounds = {{.type = SoundType::Tone},
                        {.type = SoundType::Midi, .midiId = kMidiId, .index = kSecondSegment},
                        {.type = SoundType::MultiMidi, .midiId = kMidiId}},
       .toneGroups = {{.tones = {Tone{}}}}},
      Samples()));
  // A note held for some two seconds, and round again; its sample lasts a tenth of a second.
  const Bytes held{0, 0x90, 72, 127, 0x8F, 0x7F, 0xFF, 0x2F, 0};
  const struct {
    const char* script;
    Bytes first;
    bool midiSoundToo, heard;
  } cases[] = {
      {"stop segment 1", {0, 0xF0, 0x75, 3, 1, 0xF7, 0x8F, 0x7F, 0xFF, 0x2F, 0}, true, true},
      {"start segment 1, stop it", {0, 0xF0, 0x75, 18, 1, 3, 1, 0xF7, 0x8F, 0x7F, 0xFF, 0x2F, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    MidiBlock block{.isMulti = true, .id = kMidiId};
    block.segments.push_back(Track(c.first));
    block.segments.push_back(Track(held));
    const int32_t midi = Load(sampledisc::WriteMidiData(block), true);
    const int32_t alone = c.midiSoundToo ? Play(bank, 1) : 0;
    const int32_t music = Play(bank, 2);
    ASSERT_NE(music, 0);
    RunFor(10ms);
    const auto heard = Listen(60ms);
    if (c.heard) {
      EXPECT_TRUE(Active(alone));
      EXPECT_GT(heard.left.Peak(), 0.2f);
    } else {
      EXPECT_LT(heard.left.Peak(), 0.01f);
    }
    Send(SND_CMD_STOP_ALL_SOUNDS);
    Send(SND_CMD_UNLOAD_MIDI, {midi});
    RunFor(50ms);
  }
}

// Changes volume and pitch of a playing block sound and listens whether a sound that it started
// follows. A direct child does; a child of that child keeps its own values.
TEST_F(SoundModule, ABlockSoundsVolumeAndPitchReachItsOwnChildrenButNotTheirs) {
  // The tone is played by a child, or by a child's child.
  const auto chain = [](int depth) {
    // With a depth of 2, block 0 starts block 1, block 1 starts block 2, and block 2 holds the
    // tone. The three parameters are volume, pan and the number of the sound to start.
    Bank bank{.isBlockBank = true};
    for (int16_t level = 1; level <= depth; ++level)
      bank.blocks.push_back({.grains = {{GrainType::StartChild, 0, {127, 0, level}}}});
    Grain tone = ToneAt(-60);
    // A range of 12 notes makes the full bend exactly one octave, so the three pitch changes share
    // one expected result, 960 Hz.
    tone.tone.bendUp = 12;
    bank.blocks.push_back({.grains = {tone}});
    return Load(sampledisc::WriteSoundBank(bank, Samples()));
  };
  const int32_t child = chain(1), grandchild = chain(2);
  constexpr int32_t kOctave = 12 * kFinesPerNote;
  const struct {
    const char* change;
    Command command;
    int32_t value, pan;
    bool silences;
  } cases[] = {
      {"volume", SND_CMD_SET_SOUND_VOL_PAN, 0, kKeepPan, true},
      {"modifier", SND_CMD_SET_SOUND_PITCH_MOD, kOctave, 0, false},
      {"pitch", SND_CMD_SET_SOUND_PITCH, BlockSound::kBasePitch + kOctave, 0, false},
      {"bend", SND_CMD_SET_SOUND_PITCH_BEND, INT16_MAX, 0, false},
  };
  for (const auto& c : cases) {
    for (const int32_t bank : {child, grandchild}) {
      SCOPED_TRACE(std::string(c.change) + (bank == child ? " of a child" : " of a child's child"));
      const int32_t handle = Play(bank, 0);
      ASSERT_NE(handle, 0);
      RunFor(5ms);
      Send(c.command, {handle, c.value, c.pan});
      RunFor(10ms);
      // 5, 10 and 25 ms add up to 40. The sample lasts 100 ms, or 50 if it ran an octave up from
      // the start, so it is still sounding at the end.
      const auto heard = Listen(25ms);
      const bool reached = bank == child;
      if (reached && c.silences) {
        EXPECT_LT(heard.left.Peak(), 0.01f);
      } else {
        EXPECT_GT(heard.left.Peak(), 0.2f);
        EXPECT_NEAR(heard.left.Frequency(), reached ? 960 : 480, 40);
      }
      Send(SND_CMD_STOP_SOUND, {handle});
      RunFor(100ms);
    }
  }

  // A sound without a volume of its own hands its child silence and goes on with its grains.
  Bank silent{.isBlockBank = true};
  // The parent's volume of 0 silences the child, but the grain that waits 100 ticks must still be
  // reached. The sound is therefore silent and alive.
  silent.blocks = {{.volume = 0, .grains = {{GrainType::StartChild, 0, {127, 0, 1}}, {GrainType::Nothing, 100}}},
                   {.grains = {ToneAt(-60)}}};
  const int32_t quiet = Play(Load(sampledisc::WriteSoundBank(silent, Samples())), 0);
  ASSERT_NE(quiet, 0);
  EXPECT_LT(Listen(20ms).left.Peak(), 0.01f);
  EXPECT_EQ(Send(SND_CMD_SOUND_ACTIVE, {quiet}), quiet);
  Send(SND_CMD_STOP_SOUND, {quiet});
  RunFor(100ms);

  // A child's volume may be more than its parent's own volume.
  std::vector<float> peaks;
  // A share of 254 is twice 127. The second peak must be more than 1.5 times the first, so the
  // share is not held to 127.
  for (const int16_t share : {127, 254}) {
    Bank bank{.isBlockBank = true};
    bank.blocks = {{.volume = 50, .grains = {{GrainType::StartChild, 0, {share, 0, 1}}}}, {.grains = {ToneAt(-60)}}};
    const int32_t handle = Play(Load(sampledisc::WriteSoundBank(bank, Samples())), 0);
    ASSERT_NE(handle, 0);
    peaks.push_back(Listen(20ms).left.Peak());
    Send(SND_CMD_STOP_SOUND, {handle});
    RunFor(100ms);
  }
  EXPECT_GT(peaks[1], peaks[0] * 1.5f);
}

TEST_F(SoundModule, ABlockSoundsChildrenTakeItsVolumeAndPanRequestByTheirOwn) {
  // The child's own volume is a quarter of its parent's, and its own pan is hard right; it starts at its parent's pan.
  Bank bank{.isBlockBank = true};
  // The child starts with 32 of 127 of its parent's volume and has 90, hard right, as its own pan.
  // The parent then waits, so it is still there when the request comes.
  bank.blocks = {{.volume = 120, .grains = {{GrainType::StartChild, 0, {32, 90, 1}}, {GrainType::Nothing, 1000}}},
                 {.grains = {ToneAt(-60)}}};
  const int32_t blocks = Load(sampledisc::WriteSoundBank(bank, Samples()));
  const struct {
    const char* request;
    int32_t volume, pan;
    float louder;     // than before the request
    bool leftSilent;  // the child plays hard right
  } cases[] = {
      {"a volume of 120", -120, kKeepPan, 3, false},
      {"the own pans", kDefaultVolume, kOwnPan, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const int32_t handle = Play(blocks, 0);
    ASSERT_NE(handle, 0);
    RunFor(5ms);
    const float before = Listen(15ms).right.Peak();
    ASSERT_GT(before, 0.005f);
    Send(SND_CMD_SET_SOUND_VOL_PAN, {handle, c.volume, c.pan});
    RunFor(5ms);
    const auto heard = Listen(15ms);
    // The allowance of 0.8 makes the first case ask for at least 2.4 times the old level and lets
    // the second stay about where it was.
    EXPECT_GT(heard.right.Peak(), before * c.louder * 0.8f);
    if (c.leftSilent) {
      EXPECT_LT(heard.left.Peak(), 0.01f);
    }
    Send(SND_CMD_STOP_SOUND, {handle});
    RunFor(100ms);
  }
}

// The pick chooses one of the three grains behind it. Two picks in a row must differ, and 20 of
// them must have used all three tones. The second half plays a sound that starts itself in an
// endless loop; the play must return, and with 0.
TEST_F(SoundModule, RandomPickNeverRepeatsAndACircleOfGrainsEnds) {
  const int32_t bank = Load(BlockBank({{GrainType::RandomPick, 0, {3, 1, -1}}, ToneAt(-60), ToneAt(-48), ToneAt(-72)}));
  std::vector<long> heard;
  for (int i = 0; i < 20; ++i) {
    Play(bank, 0);
    // Divided by 240, the three tones become 1, 2 and 4. Listening for 250 ms lets even the
    // slowest one, 200 ms long, run out before the next play.
    heard.push_back(std::lround(Listen(250ms).left.Frequency() / 240));
  }
  EXPECT_EQ(std::ranges::adjacent_find(heard), heard.end());
  EXPECT_EQ(std::set(heard.begin(), heard.end()), (std::set<long>{1, 2, 4}));
  EXPECT_EQ(Play(Load(BlockBank({{GrainType::LoopStart}, {GrainType::StartChild, 0, {127}}, {GrainType::LoopEnd}})), 0),
            0);
}

// Stops a sound in three ways and waits for the tone behind its release mark. A single stop
// returns at once and the release goes on by itself, while stopping all returns only when the
// release is over.
TEST_F(SoundModule, AStoppedBlockSoundPlaysItsReleasePartAndStoppingAllWaitsForIt) {
  constexpr int kReleaseDelay = 24;
  // The tone comes 24 ticks, a tenth of a second, after the release begins, so a command that
  // waits for the release must take at least that long.
  Grain late = ToneAt(-72);
  late.delay = kReleaseDelay;
  const int32_t bank =
      Load(BlockBank({ToneAt(-48), {GrainType::Nothing, 1000}, {GrainType::ReleasePart}, {GrainType::Nothing}, late}));
  Engine& engine = *host::FindExports<Engine>();
  constexpr uint32_t kStopSoundsOfBank = 30, kAtOnce = 1;
  const struct {
    const char* how;
    std::function<void(int32_t)> stop;
    bool waits;
  } stops[] = {
      {"the sound", [](int32_t sound) { Send(SND_CMD_STOP_SOUND, {sound}); }, false},
      {"its bank's sounds at once",
       [&](int32_t) {
         const uint32_t arguments[] = {static_cast<uint32_t>(bank), kAtOnce};
         engine.CallExport(kStopSoundsOfBank, arguments);
       },
       false},
      {"all sounds", [](int32_t) { Send(SND_CMD_STOP_ALL_SOUNDS); }, true},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.how);
    const int32_t sound = Play(bank, 0);
    ASSERT_NE(sound, 0);
    // The first tone lasts 50 ms. The silence checked here makes sure that what is heard after the
    // stop is the release tone.
    RunFor(150ms);
    ASSERT_EQ(Listen(20ms).left.Peak(), 0) << "the first tone has run out";
    const int32_t start = Send(SND_CMD_GET_TICK);
    stop.stop(sound);
    if (!stop.waits) {
      EXPECT_TRUE(Active(sound));
      EXPECT_GT(Listen(250ms).left.Peak(), 0.1f);
      EXPECT_TRUE(test::RunUntil([&] { return !Active(sound); }, 1s));
    } else {
      EXPECT_FALSE(Active(sound));
      EXPECT_GE(Send(SND_CMD_GET_TICK) - start, kReleaseDelay);
    }
  }
}

// The sound stays alive after its release tone, in a wait of 1000 ticks. A second stop does not
// end it but goes back to the release mark, so the tone is heard twice.
TEST_F(SoundModule, StoppingABlockSoundAgainStartsItsReleasePartAgain) {
  const int32_t sound = Play(
      Load(BlockBank({{GrainType::Nothing, 1000}, {GrainType::ReleasePart}, ToneAt(-48), {GrainType::Nothing, 1000}})),
      0);
  ASSERT_NE(sound, 0);
  for (int stop = 1; stop <= 2; ++stop) {
    SCOPED_TRACE(stop);
    Send(SND_CMD_STOP_SOUND, {sound});
    EXPECT_GT(Listen(50ms).left.Peak(), 0.1f) << "the release tone";
    RunFor(150ms);
    EXPECT_EQ(Listen(20ms).left.Peak(), 0) << "its sample has run out";
    EXPECT_TRUE(Active(sound));
  }
}

// A sound that may exist only once is started again by itself, directly or through a child. The
// second start sends the running one to its release part, without an endless round.
TEST_F(SoundModule, AOneInstanceSoundThatStartsItselfAgainPlaysItsReleasePart) {
  const auto start = [](int16_t sound) { return Grain{GrainType::StartChild, 0, {127, 0, sound}}; };
  const std::vector<Grain> released = {{GrainType::ReleasePart}, ToneAt(-48)};
  const struct {
    const char* by;
    std::vector<BlockRecord> blocks;
  } cases[] = {
      {"its own grain", {{.flags = BlockRecord::kSingle, .grains = {start(0)}}}},
      {"its child's grain", {{.flags = BlockRecord::kSingle, .grains = {start(1)}}, {.grains = {start(0)}}}},
  };
  for (const auto& [by, blocks] : cases) {
    SCOPED_TRACE(by);
    Bank bank{.isBlockBank = true};
    bank.blocks = blocks;
    // The release part is added to block 0 alone, so the tone shows that the sound itself was
    // released and not its child.
    bank.blocks[0].grains.insert(bank.blocks[0].grains.end(), released.begin(), released.end());
    const int32_t sound = Play(Load(sampledisc::WriteSoundBank(bank, Samples())), 0);
    ASSERT_NE(sound, 0);
    EXPECT_TRUE(Active(sound));
    EXPECT_GT(Listen(50ms).left.Peak(), 0.1f) << "the release tone";
    EXPECT_TRUE(test::RunUntil([&] { return !Active(sound); }, 1s));
    Send(SND_CMD_STOP_ALL_SOUNDS);
  }
}

// Sets up two LFOs so that the result tells which one stepped first. If the volume LFO came before
// the depth LFO, the first pass would still give half the volume.
TEST_F(SoundModule, LfosStepInTheOrderInWhichTheyStarted) {
  using Target = LfoSettings::Target;
  // Both square waves have no high part, and no rate: each gives its lowest value at every step. The first LFO
  // takes the second one's depth to nothing; until it has, the second one halves the volume.
  const Grain depth{.type = GrainType::Lfo,
                    .lfo = {.slot = 1,
                            .otherSlot = 0,
                            .target = Target::OtherDepth,
                            .waveform = LfoSettings::Waveform::Square,
                            .depth = 1024}};
  const Grain volume{
      .type = GrainType::Lfo,
      .lfo = {.slot = 0, .target = Target::Volume, .waveform = LfoSettings::Waveform::Square, .depth = 512}};
  ASSERT_NE(Play(Load(BlockBank({ToneAt(-48), depth, volume, {GrainType::Nothing, 1000}})), 0), 0);
  Engine& engine = *host::FindExports<Engine>();
  // Takes the first voice that has an owner. Only one tone plays, so that voice is its own.
  int voice = 0;
  while (voice < host::kVoices && !engine.voices[voice].owner) ++voice;
  ASSERT_LT(voice, host::kVoices);
  const auto levelAfterPass = [&](uint32_t passes) {
    // LFOs step on every second tick, so the count is brought to the next even tick: from tick
    // 101, one pass leads to (50 + 1) * 2 = 102.
    const uint32_t tick = (engine.TickCount() / 2 + passes) * 2;
    EXPECT_TRUE(test::RunUntil([&] { return engine.TickCount() >= tick; }));
    return engine.voices[voice].gains.left;
  };
  const int started = engine.voices[voice].gains.left;
  const int first = levelAfterPass(1);
  // At its start the volume LFO used its full depth and halved the level. One pass later its depth
  // is nothing and the level is back, so the old value must be clearly below the new one.
  EXPECT_LT(started, first * 3 / 4) << "the volume LFO was applied as it started";
  EXPECT_EQ(first, levelAfterPass(2)) << "the depth LFO stepped first";
}

TEST_F(SoundModule, ABendLfoAddsItsWholeOffsetToTheBendBeforeTheSumIsHeldTo16Bits) {
  // The square wave without a high part gives its lowest value: a depth of 2048 moves the bend by about -65532, which
  // takes the sum with a bend of +10062 past the bottom of 16 bits.
  const Grain bend{.type = GrainType::SetBend, .parameters = {39}};
  const Grain lfo{
      .type = GrainType::Lfo,
      .lfo = {.target = LfoSettings::Target::Bend, .waveform = LfoSettings::Waveform::Square, .depth = 2048}};
  ASSERT_NE(Play(Load(BlockBank({ToneAt(-48), bend, lfo, {GrainType::Nothing, 1000}})), 0), 0);
  Engine& engine = *host::FindExports<Engine>();
  int voice = 0;
  while (voice < host::kVoices && !engine.voices[voice].owner) ++voice;
  ASSERT_LT(voice, host::kVoices);
  // -65532 + 10062 = -55470 is below the range and ends at -32768. Had the offset been held to 16
  // bits first, the sum would be -32768 + 10062 = -22706.
  EXPECT_EQ(engine.voices[voice].bend, INT16_MIN);
}

// Fills the ten places for running LFOs and starts one more. That one is applied when it is set
// up, but it is not stepped, so the voice stays at the level it got at first.
TEST_F(SoundModule, AnLfoBeyondTheTenthIsAppliedOnceButNeverSteps) {
  using Target = LfoSettings::Target;
  const auto still = [](uint8_t slot) {
    return Grain{.type = GrainType::Lfo,
                 .lfo = {.slot = slot, .target = Target::Pan, .waveform = LfoSettings::Waveform::Square}};
  };
  // Inverted, the square wave's high half halves the volume at once; one step later its low half gives it back.
  const Grain halving{.type = GrainType::Lfo,
                      .lfo = {.target = Target::Volume,
                              .waveform = LfoSettings::Waveform::Square,
                              .duty = 1024,
                              .depth = 512,
                              .inverted = true,
                              .rate = 1 << 25}};
  const Grain wait{GrainType::Nothing, 1000};
  Bank bank{.isBlockBank = true};
  bank.blocks.push_back({.grains = {still(0), still(1), still(2), still(3), wait}});
  bank.blocks.push_back({.grains = {still(0), still(1), wait}});
  bank.blocks.push_back({.grains = {ToneAt(-48), halving, wait}});
  bank.blocks.push_back({.grains = {ToneAt(-48), wait}});
  const int32_t blocks = Load(sampledisc::WriteSoundBank(bank, Samples()));
  Engine& engine = *host::FindExports<Engine>();
  // Finds the first owned voice other than the given one. Called with the plain tone's voice, it
  // gives the voice of the tone that the eleventh LFO has changed.
  const auto newVoice = [&](int other) {
    int voice = 0;
    while (voice < host::kVoices && (!engine.voices[voice].owner || voice == other)) ++voice;
    return voice;
  };
  ASSERT_NE(Play(blocks, 3), 0);
  const int plain = newVoice(-1);
  ASSERT_LT(plain, host::kVoices);
  // Two times four LFOs and one time two make ten, so the LFO of sound 2 is the eleventh.
  for (const int sound : {0, 0, 1}) ASSERT_NE(Play(blocks, sound), 0);
  ASSERT_NE(Play(blocks, 2), 0);
  const int moved = newVoice(plain);
  ASSERT_LT(moved, host::kVoices);
  const int full = engine.voices[plain].gains.left, halved = engine.voices[moved].gains.left;
  EXPECT_LT(halved, full * 3 / 4) << "the eleventh LFO was applied as it was set up";
  // Three passes would be enough for the wave to reach its low half and give the volume back, if
  // the LFO were running.
  const uint32_t tick = (engine.TickCount() / 2 + 3) * 2;
  EXPECT_TRUE(test::RunUntil([&] { return engine.TickCount() >= tick; }));
  EXPECT_EQ(engine.voices[moved].gains.left, halved) << "it never joined the running LFOs";
}

// Reads the parts of a handle. The top byte is 0x80 plus the kind, 0 for a tone and 5 for a block
// sound, the next byte is the record, and the low half is a serial that begins at 2 and goes up
// each time the record is used again.
TEST_F(SoundModule, AHandleNamesItsKindRecordAndSerialAndAStoppedToneGivesItsRecordBack) {
  const auto played = [](int32_t bank, int sound) { return static_cast<uint32_t>(Play(bank, sound)); };
  const int32_t tones = Load(ToneBank());
  const uint32_t first = played(tones, kToneSound), second = played(tones, kToneSound);
  EXPECT_EQ(first, 0x80000002u);
  EXPECT_EQ(second, 0x80010002u);
  EXPECT_EQ(played(Load(BlockBank({{GrainType::Nothing, 1000}})), 0), 0x85000002u);

  // A released tone hands its voices to their envelopes at once, so its record is free for the next sound, which
  // takes the record's next serial; the old handle finds nothing.
  Send(SND_CMD_STOP_SOUND, {static_cast<int32_t>(first)});
  EXPECT_FALSE(Active(static_cast<int32_t>(first)));
  // Record 0 is free again and gets serial 3, while the second tone still holds record 1. The
  // serial is what keeps the old handle from reaching the new sound.
  const uint32_t third = played(tones, kToneSound);
  EXPECT_EQ(third, 0x80000003u);
  EXPECT_TRUE(Active(static_cast<int32_t>(third)));
  const auto busy = static_cast<uint32_t>(Send(SND_CMD_GET_VOICE_STATES, {0}) | Send(SND_CMD_GET_VOICE_STATES, {1}));
  EXPECT_EQ(std::popcount(busy), 3) << "the first tone's voice still fades";
  EXPECT_FALSE(Active(static_cast<int32_t>(first)));
  EXPECT_TRUE(Active(static_cast<int32_t>(second)));

  // A new start of the engine numbers every record from its first serial again.
  Send(SND_CMD_SHUTDOWN);
  Send(SND_CMD_INIT);
  const int32_t again = Load(ToneBank());
  EXPECT_EQ(played(again, kToneSound), 0x80000002u);

  // A tone that finds no voice takes no record.
  Send(SND_CMD_SET_VOICE_GROUP_RANGE, {0, 1, 0});
  EXPECT_EQ(played(again, kToneSound), 0u);
  Send(SND_CMD_SET_VOICE_GROUP_RANGE, {0, 0, host::kVoices - 1});
  EXPECT_EQ(played(again, kToneSound), 0x80010002u);
}

TEST_F(SoundModule, FallingVolumeRampEndsEarly) {
  const int32_t sound = Play(Load(BlockBank({{GrainType::Nothing, 1000}})), 0);
  // The sound would wait 1000 ticks on its own, so its end can come only from the ramp, and before
  // the 60 ticks that were asked for.
  Send(SND_CMD_RAMP_SOUND_VOLUME, {sound, kFadeAndStop, 60, 0});
  EXPECT_EQ(TicksUntilEnd(sound), 43);
}

TEST_F(SoundModule, APitchTakesTheWholeWordAndARampToItGoesAllTheWay) {
  const int32_t sound = Play(Load(BlockBank({ToneAt(-60), {GrainType::Nothing, 1000}})), 0);
  ASSERT_NE(sound, 0);
  // The first three values do not fit 16 bits and must come back whole. The last one puts the base
  // pitch back, where the ramp below begins.
  for (const int32_t pitch : {40000, -40000, INT32_MAX, BlockSound::kBasePitch}) {
    Send(SND_CMD_SET_SOUND_PITCH, {sound, pitch});
    EXPECT_EQ(Send(SND_CMD_GET_SOUND_PITCH, {sound}), pitch);
  }
  // 40000 up in 40 ticks: 1000 a tick.
  constexpr int32_t kRise = 40000, kTicks = 40;
  Send(SND_CMD_RAMP_SOUND_PITCH, {sound, BlockSound::kBasePitch + kRise, kTicks, 0});
  const int32_t start = Send(SND_CMD_GET_TICK);
  ASSERT_TRUE(test::RunUntil([&] { return Send(SND_CMD_GET_TICK) >= start + kTicks / 2; }));
  const int32_t ticks = Send(SND_CMD_GET_TICK) - start;
  // After 20 ticks, for instance, the pitch has gone up by 20 * 1000 = 20000. One tick may fall
  // between the two commands, so a difference of 1000 is allowed.
  EXPECT_NEAR(Send(SND_CMD_GET_SOUND_PITCH, {sound}), BlockSound::kBasePitch + ticks * kRise / kTicks, kRise / kTicks);
  RunFor(500ms);
  EXPECT_EQ(Send(SND_CMD_GET_SOUND_PITCH, {sound}), BlockSound::kBasePitch + kRise);
}

// A tone may name a place in sound memory beyond its own bank's samples. The tone then plays what
// the bank loaded after it has put there, once as a tone sound and once as a grain.
TEST_F(SoundModule, AToneMayPlaySamplesThatLieBeyondItsOwnBank) {
  // The borrower's tone names the place just past its own samples, where the next bank's samples go.
  const Bytes own = Samples(), lent = sampledisc::EncodeAdpcm(test::SineWave(720, 4800));
  // Rounded up to 64 bytes, as the next bank's samples begin at such a border and not right behind
  // the last byte.
  const auto past = static_cast<uint32_t>(host::RoundUp(own.size(), 64));
  const auto borrower = [&](bool grain) {
    Bank bank{.isBlockBank = grain};
    if (grain) {
      bank.blocks.push_back({.grains = {ToneAt(-60)}});
      bank.blocks[0].grains[0].tone.sample = past;
    } else {
      bank.storedSounds = {{.type = SoundType::Tone}};
      bank.toneGroups = {{.tones = {Tone{.sample = past}}}};
    }
    return sampledisc::WriteSoundBank(bank, own);
  };
  const auto spuAddressOf = [](int32_t handle) {
    return host::FindExports<Engine>()->library.Find({static_cast<uint32_t>(handle)})->spuAddress;
  };
  for (const bool grain : {false, true}) {
    SCOPED_TRACE(grain ? "a grain" : "a tone");
    const int32_t bank = Load(borrower(grain));
    ASSERT_NE(bank, 0);
    const int32_t lender = Load(sampledisc::WriteSoundBank({.toneGroups = {{.tones = {Tone{}}}}}, lent));
    // The test depends on the two banks lying side by side in sound memory, so this is asserted
    // before anything is played.
    ASSERT_EQ(spuAddressOf(lender), spuAddressOf(bank) + past);
    const int32_t handle = Play(bank, 0);
    ASSERT_NE(handle, 0);
    const auto heard = Listen(50ms);
    EXPECT_GT(heard.left.Peak(), 0.2f);
    EXPECT_NEAR(heard.left.Frequency(), 720, 10);
    Send(SND_CMD_STOP_SOUND, {handle});
    RunFor(100ms);
    // Both banks go before the next round, so that the next pair finds the same free space and
    // lies side by side again.
    Send(SND_CMD_UNLOAD_BANK, {bank});
    Send(SND_CMD_UNLOAD_BANK, {lender});
  }
}

// Damages banks and MIDI data, then loads, plays and unloads each copy. A refused load gives 0,
// and the same calls are made with it. In the end the free sound memory must be what it was before
// the banks.
TEST_F(SoundModule, DamagedFilesFailToLoadOrPlayHarmlessly) {
  const auto playAndUnload = [](int32_t bank, Command unload, int32_t handle) {
    for (int sound = 0; sound < 3; ++sound) Play(bank, sound);
    RunFor(10ms);
    Send(unload, {handle});
  };
  const Grain lfo{.type = GrainType::Lfo,
                  .lfo = {.target = LfoSettings::Target::Pan, .waveform = LfoSettings::Waveform::Sine}};
  const int32_t free = Send(SND_CMD_SPU_FREE_TOTAL);
  for (const Bytes& good : {ToneBank(), BlockBank({lfo, {GrainType::RandomPick, 0, {2, 1}}, ToneAt(60), ToneAt(50)})}) {
    // Only the part in front of the samples is damaged. Samples are sound data and not structure,
    // so damage there would add many copies without reaching other paths.
    const ByteView samples = ByteView(good).last(Samples().size());
    test::FeedDamagedCopies(ByteView(good).first(good.size() - samples.size()), [&](ByteView head) {
      const int32_t bank = Load(host::ByteWriter().Append(head).Append(samples).View());
      playAndUnload(bank, SND_CMD_UNLOAD_BANK, bank);
    });
  }
  EXPECT_EQ(Send(SND_CMD_SPU_FREE_TOTAL), free);

  const int32_t bank = Load(ToneBank());
  // Besides a note, the events hold a volume controller, number 7, and a tempo change to 0x070000
  // microseconds a quarter, so damage also reaches the lengths and values of those.
  const Bytes events{0, 0x90, 72, 127, 0, 0xB0, 7, 99, 0, 0xFF, 0x51, 3, 7, 0, 0, 1, 0xFF, 0x2F, 0};
  test::FeedDamagedCopies(sampledisc::WriteMidiData(Track(events)),
                          [&](ByteView file) { playAndUnload(bank, SND_CMD_UNLOAD_MIDI, Load(file, true)); });
}

// The first two unloads succeed and report nothing. The next two use handles of banks that are
// gone, and the cause still tells a tone bank from a block bank. Handle 0 has a cause of its own.
TEST_F(SoundModule, UnloadingABankTwiceNamesTheListItWasMeantFor) {
  Engine& engine = *host::FindExports<Engine>();
  std::vector<std::pair<Cause, uint32_t>> reported;
  engine.errors.hook = [&](Cause cause, uint32_t a, uint32_t, uint32_t, uint32_t) { reported.emplace_back(cause, a); };
  const int32_t tones = Load(ToneBank()), blocks = Load(BlockBank({ToneAt(60)}));
  reported.clear();  // the tone bank's MIDI sounds find no MIDI data
  for (const int32_t bank : {tones, blocks, tones, blocks, 0}) Send(SND_CMD_UNLOAD_BANK, {bank});
  const auto address = [](int32_t bank) { return static_cast<uint32_t>(bank); };
  EXPECT_EQ(reported, (std::vector<std::pair<Cause, uint32_t>>{{Cause::UnknownBank, address(tones)},
                                                               {Cause::UnknownBlockBank, address(blocks)},
                                                               {Cause::UnloadOfNothing, 0}}));
  // The number is what the printed report shows, so the order of the causes must not shift.
  EXPECT_EQ(static_cast<int>(Cause::UnknownBlockBank), 22);
}

// Sends each command number below 90 with the same extreme value in all seven arguments. The
// answers are not looked at; what counts is that the module can be started afterwards and still
// plays a tone.
TEST_F(SoundModule, EveryCommandSurvivesWildArguments) {
  for (const int32_t value : {0, 1, -1, 3, 200, INT32_MAX, INT32_MIN}) {
    Send(SND_CMD_INIT, {0});
    const int32_t bank = Load(ToneBank());
    for (uint32_t command = SND_CMD_LOAD_BANK_FILE; command < 90; ++command) {
      // Each command runs twice, with the extreme value and with a fresh sound's handle in front.
      // The handle lets commands that look up a sound get past that step, so the other arguments
      // are reached too.
      for (const int32_t first : {value, Play(bank, kToneSound)}) {
        Send(static_cast<Command>(command), {first, value, value, value, value, value, value});
      }
      RunFor(5ms);
    }
    // Ends each round with a stop, whatever state the commands left, so the next value begins on a
    // newly started engine.
    Send(SND_CMD_SHUTDOWN);
  }
  Send(SND_CMD_INIT, {0});
  Play(Load(ToneBank()), kToneSound);
  EXPECT_GT(Listen(50ms).left.Peak(), 0.2f);
}

}  // namespace
}  // namespace snd717

/*
 * Gives other modules the sound library through numbered entries. Call copies the arguments into a
 * fixed array and looks the number up in kMirrors; an entry found there becomes a command block
 * and takes the same path through Commands as a command from the main processor. Other numbers go
 * to RunOwn, which calls the engine directly or rearranges the words for a command first. Where an
 * own entry reads or fills IOP memory itself, it resolves the address with TryAt and gives up when
 * that fails. Unknown entries return 0.
 */
#include "iop/717snd/Exports.h"

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "iop/717snd/disc/Stream.h"
#include "iop/717snd/players/BlockSound.h"
#include "iop/717snd/players/MidiPlayer.h"

namespace snd717 {
namespace {

/// Entries that run a command with the same words.
constexpr std::pair<uint32_t, Command> kMirrors[] = {
    {5, SND_CMD_SHUTDOWN},
    {10, SND_CMD_LOAD_BANK_SECTOR},
    {11, SND_CMD_UNLOAD_BANK},
    {13, SND_CMD_LOAD_MIDI_SECTOR},
    {14, SND_CMD_UNLOAD_MIDI},
    {15, SND_CMD_LINK_BANKS},
    {16, SND_CMD_SET_MASTER_VOLUME},
    {17, SND_CMD_GET_MASTER_VOLUME},
    {18, SND_CMD_SET_OUTPUT_MODE},
    {19, SND_CMD_GET_OUTPUT_MODE},
    {20, SND_CMD_SET_VOICE_LAYOUT},
    {22, SND_CMD_SET_REVERB_DEPTH},
    {23, SND_CMD_RAMP_REVERB_DEPTH},
    {24, SND_CMD_PLAY_SOUND},
    {25, SND_CMD_SOUND_ACTIVE},
    {26, SND_CMD_SOUND_IS_LOOPED},
    {27, SND_CMD_PAUSE_SOUND},
    {28, SND_CMD_CONTINUE_SOUND},
    {29, SND_CMD_STOP_SOUND},
    {31, SND_CMD_STOP_ALL_SOUNDS},
    {32, SND_CMD_SET_SOUND_VOL_PAN},
    {33, SND_CMD_SET_SOUND_PITCH},
    {34, SND_CMD_GET_SOUND_BASE_PITCH},
    {35, SND_CMD_GET_SOUND_PITCH},
    {36, SND_CMD_SET_SOUND_PITCH_BEND},
    {38, SND_CMD_SET_SOUND_PITCH_MOD},
    {40, SND_CMD_RAMP_SOUND_VOLUME},
    {41, SND_CMD_RAMP_SOUND_PAN},
    {42, SND_CMD_RAMP_SOUND_PITCH},
    {43, SND_CMD_RAMP_SOUND_PITCH_BEND},
    {44, SND_CMD_SET_SOUND_REGISTER},
    {45, SND_CMD_GET_SOUND_REGISTER},
    {46, SND_CMD_SET_GLOBAL_REGISTER},
    {47, SND_CMD_GET_GLOBAL_REGISTER},
    {48, SND_CMD_STREAM_INIT},
    {50, SND_CMD_PAUSE_STREAM},
    {52, SND_CMD_CONTINUE_STREAM},
    {53, SND_CMD_STREAM_QUEUE_LENGTH},
    {54, SND_CMD_SET_SOUND_VOL_PAN},
    {55, SND_CMD_STOP_STREAM},
    {56, SND_CMD_STREAM_SHUTDOWN},
    {57, SND_CMD_STOP_ALL_STREAMS},
    {58, SND_CMD_GET_STREAM_POSITION},
    {59, SND_CMD_GET_STREAM_REMAINING},
    {60, SND_CMD_GET_STREAM_LENGTH},
    {61, SND_CMD_WAIT_DISC_IDLE},
    {63, SND_CMD_CD_READ},
    {65, SND_CMD_CD_BREAK},
    {67, SND_CMD_PAUSE_GROUPS},
    {68, SND_CMD_CONTINUE_GROUPS},
    {70, SND_CMD_GET_TICK},
    {72, SND_CMD_ALLOC_VOICE},
    {73, SND_CMD_FREE_VOICE},
    {74, SND_CMD_UNLOCK},
    {75, SND_CMD_SPU_ALLOC},
    {76, SND_CMD_SPU_RESERVE},
    {77, SND_CMD_SPU_FREE},
    {78, SND_CMD_SPU_FREE_TOTAL},
    {79, SND_CMD_SPU_FREE_LARGEST},
    {96, SND_CMD_SET_VOICE_GROUP_RANGE},
    {99, SND_CMD_STREAM_STARTED},
    {102, SND_CMD_RESERVE_REVERB_AREA},
    {103, SND_CMD_GET_LAST_ERROR},
};

/// Own entries, by what they do.
enum Entry : uint32_t {
  // These numbers must not appear in kMirrors as well, because Call searches that table first and
  // the own entry would never run.
  kRegister = 0,
  kInit = 4,
  kIsStarted = 6,
  // Counts on from 6, so this is 7, kStopTick 8 and kLoadBankFile 9.
  kStartTick,
  kStopTick,
  kLoadBankFile,
  kLoadMidiFile = 12,
  kSetReverbType = 21,
  kStopSoundsOfBank = 30,
  kGetPitchBend = 37,
  kCheckHandle = 39,
  kPlayStream = 49,
  kPauseAllStreams = 51,
  kStartModuleRead = 62,
  kSyncModuleRead = 64,
  kLastDiscError = 66,
  kVoiceState = 69,
  kLock = 71,
  kFixedRatio = 80,
  // Counts on from 80: this is 81 and kPlayBlockAtGrain is 87. A name put in between would
  // renumber those after it up to the next explicit value.
  kMidiNoteOn,
  kMidiNoteOff,
  kMidiPitchBend,
  kMidiPanAngle,
  kMidiReleaseSustain,
  kMidiResetChannels,
  kPlayBlockAtGrain,
  kAcquireTransfer = 88,
  kReleaseTransfer,
  kQueueKeyOn,
  kTurnKeyOnToKeyOff,
  kUsePanTable,
  kReadBytes = 98,
  kSetReverb = 101,
  kPrintFreeSpu = 104,
};

// The two modes of kSyncModuleRead that wait.
constexpr int kSyncWait = 0, kSyncWaitQuietly = 16;
constexpr size_t kLongestPath = kLoaderRequestBytes - 4;

/// The zero-terminated text at an address; empty where it leaves memory.
std::string TextAt(IopAddress address) {
  std::string text;
  for (uint32_t i = 0; i < kLongestPath; ++i) {
    // Read one byte at a time, so a short text close to the end of memory is accepted as long as
    // its zero comes before the end.
    const auto byte = host::IopMemory().TryAt({address.value + i}, 1);
    if (!byte || (*byte)[0] == 0) return byte ? text : std::string();
    text += static_cast<char>((*byte)[0]);
  }
  // No zero within the limit: the result is empty, not a shortened path that might name another
  // file.
  return {};
}

}  // namespace

uint32_t Exports::Call(uint32_t entry, std::span<const uint32_t> arguments) {
  // Missing arguments read as 0 and those beyond the array are dropped, so the code below can
  // index it without knowing how many were passed.
  std::array<uint32_t, kMaxArguments> a{};
  std::copy_n(arguments.begin(), std::min(arguments.size(), a.size()), a.begin());
  for (const auto& [number, command] : kMirrors) {
    // Passes the full number of command words whatever the caller gave, so the command finds each
    // word it reads.
    if (number == entry) return Mirror(command, std::span(a).first(kCommandWords));
  }
  return RunOwn(entry, a);
}

// Copies the caller's table into the mixer, so the caller's memory is not needed afterwards. If
// the address does not hold a whole table, the present one stays.
uint32_t Exports::UsePanTable(IopAddress address) {
  Mixer::PanTable table;
  const auto bytes = host::IopMemory().TryAt(address, table.size() * 2 * sizeof(int16_t));
  if (!bytes) return 0;
  host::ByteReader in(*bytes);
  // Braces fix the order of the two reads, left to right; as plain function arguments they could
  // be swapped.
  for (StereoVolume& gains : table) gains = {in.I16(), in.I16()};
  mEngine.mixer.panTable = table;
  return 0;
}

uint32_t Exports::RunMidiStep(uint32_t entry, const std::array<uint32_t, kMaxArguments>& a) {
  auto* player = mEngine.sounds.Find<MidiPlayer>(a[0]);
  const int channel = static_cast<int>(a[1]);
  // Resetting concerns the whole player, so its second argument is not checked as a channel. For
  // the others the unsigned comparison refuses negative channels too.
  if (!player || (entry != kMidiResetChannels && a[1] >= MidiPlayer::kChannels)) return 0;
  // Only the seven bits of a MIDI data byte are kept, so 200 becomes 72.
  const int key = static_cast<int>(a[2] & 0x7F), velocity = static_cast<int>(a[3] & 0x7F);
  if (entry == kMidiNoteOn) player->NoteOn(channel, key, velocity);
  if (entry == kMidiNoteOff) player->NoteOff(channel, key);
  // A bend has 14 bits, 0 to 16383.
  if (entry == kMidiPitchBend) player->PitchBend(channel, static_cast<int>(a[2] & 0x3FFF));
  if (entry == kMidiReleaseSustain) player->ReleaseSustain(channel);
  if (entry == kMidiResetChannels) player->ResetChannels();
  return 0;
}

// Writes the words in the form that Commands::Words reads back. A command without a result returns
// 0, which the caller cannot tell from a result of 0.
uint32_t Exports::Mirror(Command command, std::span<const uint32_t> words) {
  host::ByteWriter block;
  for (uint32_t word : words) block.U32(word);
  return mCommands.Run(command, block.View()).value_or(0);
}

uint32_t Exports::RunOwn(uint32_t entry, const std::array<uint32_t, kMaxArguments>& a) {
  Voices& voices = mEngine.voices;
  // Packs two values into one word, the reverse of Low and High in Commands: 0x10 and 0x400 give
  // 0x04000010. The upper half of either value is lost.
  const auto halves = [](uint32_t low, uint32_t high) { return (low & 0xFFFF) | (high << 16); };
  switch (entry) {
    case kRegister:
      return 0;
    case kInit:
      // Success is 0, and -1 means that the engine was already started.
      return mEngine.Init() ? 0u : static_cast<uint32_t>(-1);
    case kIsStarted:
      return mEngine.Started();
    case kStartTick:
      mEngine.StartTick();
      return 0;
    case kStopTick:
      mEngine.StopTick();
      return 0;
    case kLoadBankFile:
    case kLoadMidiFile: {
      // The path's address is the second argument and the number that goes with it the first. An
      // empty path returns 0 without asking the library.
      const std::string path = TextAt({a[1]});
      if (path.empty()) return 0;
      const Library::Location location{path, a[0]};
      return (entry == kLoadBankFile ? mEngine.library.LoadBank(location) : mEngine.library.LoadMidi(location)).value;
    }
    case kStopSoundsOfBank:
      if (const Bank* bank = mEngine.library.Find({a[0]})) {
        // A block sound runs its release part however it is stopped.
        mEngine.sounds.StopUsersOf(bank, a[1] && !bank->isBlockBank ? Ending::Cut : Ending::Release);
      }
      return 0;
    case kUsePanTable:
      return UsePanTable({a[0]});
    case kGetPitchBend: {
      const Sound* sound = mEngine.sounds.Find(a[0]);
      return sound ? static_cast<uint32_t>(sound->Bend()) : 0;
    }
    case kCheckHandle:
      // Returns 0 for every handle, valid or not.
      return 0;
    case kPlayStream: {
      // Arguments 2 and 4 share one word, as do 3 and 5: the file locations take the low halves,
      // and the volume and pan the high ones. The result is the seven words that PlayStream in
      // Commands unpacks.
      const uint32_t words[] = {a[0], a[1], halves(a[2], a[4]), halves(a[3], a[5]), a[6], a[7], a[8]};
      return Mirror(SND_CMD_PLAY_STREAM, words);
    }
    case kPauseAllStreams:
      mEngine.sounds.ForEach([](Sound& sound) {
        // The list holds all kinds of sounds, so the cast picks out the streams.
        if (dynamic_cast<Stream*>(&sound)) sound.SetPaused(true);
      });
      return 0;
    case kStartModuleRead: {
      // The whole target, a count of sectors times their size, must lie in memory before the read
      // starts. A count of 0 is refused below.
      const auto target = host::IopMemory().TryAt({a[2]}, size_t{a[1]} * host::disc::kSectorSize);
      return target && a[1] > 0 && mEngine.sectors.Start(a[0], *target);
    }
    case kSyncModuleRead:
      return mEngine.sectors.Sync(a[0] == kSyncWait || a[0] == kSyncWaitQuietly);
    case kLastDiscError:
      return static_cast<uint32_t>(mEngine.sectors.LastError());
    case kVoiceState:
      // The number is checked before it is used as an index; a voice that does not exist reads as
      // 0.
      return Voices::Exists(a[0]) ? static_cast<uint32_t>(voices[a[0]].state) : 0;
    case kLock:
      // The caller may choose to wait for the lock, which SND_CMD_LOCK does not offer.
      return mEngine.Lock(a[0] != 0);
    case kFixedRatio:
      // Multiplies by 1524/741 and drops the fraction: 100 gives 205.
      return Engine::ScaleByFixedRatio(a[0]);
    case kMidiPanAngle:
      return MidiPanAngle(static_cast<int>(a[0] & 0x7F));
    case kMidiNoteOn:
    case kMidiNoteOff:
    case kMidiPitchBend:
    case kMidiReleaseSustain:
    case kMidiResetChannels:
      return RunMidiStep(entry, a);
    case kPlayBlockAtGrain: {
      Bank* bank = mEngine.library.Find({a[0]});
      if (!bank || !bank->isBlockBank) return 0;
      // The grain is capped before the cast, so 0xFFFFFFFF becomes the largest int and not -1.
      return BlockSound::Play(
          mEngine, *bank, a[1], {.volume = kFullScale},
          {.volume = kMaxVolume, .firstGrain = static_cast<int>(std::min(a[2], uint32_t{INT32_MAX}))});
    }
    case kAcquireTransfer:
      return mEngine.transfers.TryAcquire();
    case kReleaseTransfer:
      // A channel number out of range is ignored.
      if (a[0] < host::kSoundTransferChannels) mEngine.transfers.Release(a[0]);
      return 0;
    case kQueueKeyOn:
    case kTurnKeyOnToKeyOff: {
      // Voices are numbered through both cores: with 24 to a core, voice 3 of core 1 is 27. The
      // number is used only after both parts have passed the check below.
      const int voice = static_cast<int>(a[0] * host::kVoicesPerCore + a[1]);
      if (a[0] >= host::kSoundCores || a[1] >= host::kVoicesPerCore) return 0;
      entry == kQueueKeyOn ? voices.QueueKeyOn(voice) : voices.TurnPendingKeyOnToKeyOff(voice);
      return 0;
    }
    case kReadBytes: {
      const auto target = host::IopMemory().TryAt({a[3]}, a[2]);
      // ReadBytes reports success as 0, which is turned round here: the caller gets 1 for success
      // and 0 for failure.
      return target && mEngine.sectors.ReadBytes(a[0], a[1], *target) == 0;
    }
    // These two do not go through Mirror, because Run drops the reverb result, and these callers
    // are to have it.
    case kSetReverbType:
    case kSetReverb: {
      host::ByteWriter block;
      for (const uint32_t word : std::span(a).first(kCommandWords)) block.U32(word);
      const Command command = entry == kSetReverbType ? SND_CMD_SET_REVERB_TYPE : SND_CMD_SET_REVERB;
      return static_cast<uint32_t>(mCommands.RunReverbOf(command, block.View()));
    }
    case kPrintFreeSpu:
      mEngine.spu.PrintFreeBlocks();
      return 0;
    default:
      return 0;
  }
}

}  // namespace snd717

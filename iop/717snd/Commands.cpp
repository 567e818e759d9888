/*
 * Decodes a block of 32-bit words and makes the engine call that its command number asks for. Run
 * offers the block to the reverb step and then to five families in turn, each a switch that gives
 * an empty result for a number it does not know; the first result ends the search. Commands for
 * one sound look its handle up once and apply changes through ChangeSound before a reply is worked
 * out. Apart from the memory blocks kept in mEeBlocks, the state lives in the engine, shared with
 * its other callers.
 */
#include "iop/717snd/Commands.h"

#include "host/base/ByteReader.h"
#include "iop/717snd/disc/Stream.h"
#include "iop/717snd/players/MultiMidi.h"

namespace snd717 {
namespace {

/// The sound memory allocator runs with the processor's interrupts and other threads held off.
uint32_t WithInterruptsHeld(const std::function<uint32_t()>& call) {
  // Interrupts are resumed only when this call suspended them, so a caller that already held them
  // off keeps them off.
  const bool suspended = host::SuspendInterrupts();
  const uint32_t result = call();
  if (suspended) host::ResumeInterrupts();
  return result;
}

}  // namespace

/// A command's arguments.
struct Commands::Words {
  // Words are counted from 0 and are four bytes each, so index 3 is read at byte 12.
  int32_t operator[](size_t index) const { return host::ByteReader(bytes).Seek(index * 4).I32(); }
  // The same 32 bits without the sign: -1 comes out as 0xFFFFFFFF, which lets a single upper bound
  // refuse negative numbers too.
  uint32_t Unsigned(size_t index) const { return (*this)[index]; }
  IopAddress Address(size_t index) const { return {Unsigned(index)}; }
  int16_t Low(size_t index) const { return static_cast<int16_t>((*this)[index]); }
  // Both halves keep their sign. The word 0x0040FFFF gives a High of 64 and a Low of -1.
  int16_t High(size_t index) const { return static_cast<int16_t>((*this)[index] >> 16); }

  // The number comes first in the block but second in the location; the text takes the rest of the
  // block from byte 4.
  Library::Location File() const {
    return {std::string(host::ByteReader(bytes).Seek(4).FixedText(bytes.size() - 4)), Unsigned(0)};
  }
  Library::Location Sector() const { return {Unsigned(0), Unsigned(1)}; }
  // Starts at word 2 because a play command uses words 0 and 1 for the bank and the sound's index.
  // Word 4 carries two 16-bit values.
  PlayRequest Play() const { return {(*this)[2], (*this)[3], Low(4), Low(5)}; }
  // Words 2 and 3 each serve two purposes: the low half belongs to a file's location and the high
  // half is the volume or the pan. A word 2 of 0x04000010 gives the first file 16 and a volume of
  // 1024. Exports::RunOwn packs its arguments to match, so the two must change together.
  Stream::Request PlayStream() const {
    return {.first = {Unsigned(0), Unsigned(2) & 0xFFFF},
            .second = {Unsigned(1), Unsigned(3) & 0xFFFF},
            .volume = High(2),
            .pan = High(3),
            .group = (*this)[4],
            .queueBehind = Unsigned(5),
            .paused = (Unsigned(6) & kStreamStartPaused) != 0,
            .reverb = (Unsigned(6) & kStreamReverbSend) != 0};
  }

  ByteView bytes;
};

// A command without a result passes through every family, so a number may be handled in one family
// only, or it would be carried out twice.
Commands::Result Commands::Run(uint32_t command, ByteView arguments) {
  // Kept out of the loop because it returns a plain number for any command, which would look like
  // a result and end the search at once. The number is dropped.
  RunReverb(static_cast<Command>(command), {arguments});
  for (const auto family :
       {&Commands::RunEngine, &Commands::RunBanks, &Commands::RunSound, &Commands::RunDisc, &Commands::RunResources}) {
    // This tests whether a result is present, not its value, so a result of 0 ends the search as
    // well.
    if (const Result result = (this->*family)(static_cast<Command>(command), {arguments})) return result;
  }
  return {};
}

// Goes past the families, so a command that is not a reverb one changes nothing here.
int Commands::RunReverbOf(uint32_t command, ByteView arguments) {
  return RunReverb(static_cast<Command>(command), {arguments});
}

Commands::Result Commands::RunEngine(Command command, const Words& w) {
  Mixer& mixer = mEngine.mixer;
  switch (command) {
    case SND_CMD_INIT:
      // Done before Init, so even a refused second start moves the status block to the new
      // address.
      mEngine.sectors.SetStatusBlock({w.Unsigned(0)});
      // A second start is refused; either way the reply's result word is left as it was.
      mEngine.Init();
      return {};
    case SND_CMD_SHUTDOWN:
      mEngine.Shutdown();
      return {};
    case SND_CMD_SET_MASTER_VOLUME:
      mEngine.SetMasterVolume(w.Unsigned(0), w[1]);
      return {};
    case SND_CMD_GET_MASTER_VOLUME:
      // The unsigned comparison also catches negative groups; a group outside the table reads as
      // 0.
      return w.Unsigned(0) < mixer.master.size() ? mixer.master[w[0]] : 0;
    case SND_CMD_SET_OUTPUT_MODE:
      mixer.mode = static_cast<OutputMode>(w[0]);
      return {};
    case SND_CMD_GET_OUTPUT_MODE:
      return static_cast<uint32_t>(mixer.mode);
    case SND_CMD_SET_PAN_TABLE:
      // Any word other than 1 selects the equal power table. The assignment also replaces a table
      // that a module has supplied through Exports::UsePanTable.
      mixer.panTable = w[0] == 1 ? Mixer::ConstantMaximumTable() : Mixer::EqualPowerTable();
      return {};
    case SND_CMD_GET_GLOBAL_REGISTER:
      return mEngine.globalRegister;
    case SND_CMD_SET_GLOBAL_REGISTER:
      // Clamped before it is narrowed to a byte: 200 is stored as 127 and -5 as 0.
      mEngine.globalRegister = static_cast<uint8_t>(std::clamp(w[0], 0, 127));
      return {};
    case SND_CMD_PAUSE_GROUPS:
    case SND_CMD_CONTINUE_GROUPS:
      mEngine.sounds.SetGroupsPaused(w[0], command == SND_CMD_PAUSE_GROUPS);
      return {};
    case SND_CMD_STOP_ALL_SOUNDS:
      mEngine.StopAllSounds();
      return {};
    case SND_CMD_GET_TICK:
      return mEngine.TickCount();
    case SND_CMD_LOCK:
      // Answers at once: 1 when the lock was free and is now taken, 0 when it was already held.
      return mEngine.Lock(false);
    case SND_CMD_UNLOCK:
      mEngine.Unlock();
      return {};
    case SND_CMD_CALL_EXTENSION:
      // Word 0 is the extension's id, word 1 the function's index, and words 2 to 6 are its five
      // arguments.
      return mEngine.CallExtension(w[0], w.Unsigned(1),
                                   {w.Unsigned(2), w.Unsigned(3), w.Unsigned(4), w.Unsigned(5), w.Unsigned(6)});
    default:
      return {};
  }
}

// The address that a load returns is the handle that the unload, play and query commands expect in
// word 0.
Commands::Result Commands::RunBanks(Command command, const Words& w) {
  Library& library = mEngine.library;
  switch (command) {
    case SND_CMD_LOAD_BANK_FILE:
      return library.LoadBank(w.File()).value;
    case SND_CMD_LOAD_BANK_SECTOR:
      return library.LoadBank(w.Sector()).value;
    case SND_CMD_LOAD_MIDI_FILE:
      return library.LoadMidi(w.File()).value;
    case SND_CMD_LOAD_MIDI_SECTOR:
      return library.LoadMidi(w.Sector()).value;
    case SND_CMD_UNLOAD_BANK:
      library.UnloadBank(w.Address(0));
      return {};
    case SND_CMD_UNLOAD_MIDI:
      library.UnloadMidi(w.Address(0));
      return {};
    case SND_CMD_LINK_BANKS:
      library.Link();
      return {};
    case SND_CMD_GET_LAST_ERROR:
      return library.LastError();
    case SND_CMD_PLAY_SOUND:
      return mEngine.Play(w.Address(0), w.Unsigned(1), w.Play());
    case SND_CMD_PLAY_SOUND_NO_REPLY:
      // The handle is dropped, so the caller cannot tell whether the sound started.
      mEngine.Play(w.Address(0), w.Unsigned(1), w.Play());
      return {};
    case SND_CMD_SOUND_IS_LOOPED:
      return mEngine.IsLooped(w.Address(0), w.Unsigned(1));
    case SND_CMD_GET_SOUND_BASE_PITCH:
      return mEngine.BasePitch(w.Address(0), w.Unsigned(1));
    default:
      return {};
  }
}

// Takes word 0 as a handle for whatever command gets this far. Casting a null pointer gives null,
// so testing multi or stream covers both a sound that is gone and one of another kind.
Commands::Result Commands::RunSound(Command command, const Words& w) {
  Sound* sound = mEngine.sounds.Find(w[0]);
  auto* multi = dynamic_cast<MultiMidi*>(sound);
  auto* stream = dynamic_cast<Stream*>(sound);
  // Comes before the switch so that SND_CMD_SET_SOUND_PARAMS has taken effect by the time its
  // reply is chosen.
  if (sound) ChangeSound(*sound, command, w);
  switch (command) {
    case SND_CMD_SOUND_ACTIVE:
      // The condition is (sound or -1), so -1 comes back as itself. Engine::PlayMidi returns that
      // value when it finds no free slot, and it therefore counts as active here.
      return sound || w[0] == -1 ? w[0] : 0;
    case SND_CMD_SET_SOUND_PARAMS:
      return sound ? w[0] : 0;
    case SND_CMD_GET_SOUND_PITCH:
      return sound ? sound->Pitch() : 0;
    case SND_CMD_GET_SOUND_REGISTER:
      return multi ? multi->Register(w.Unsigned(1)) : 0;
    case SND_CMD_SET_SOUND_REGISTER:
      if (multi) multi->SetRegister(w.Unsigned(1), w[2]);
      return {};
    case SND_CMD_PAUSE_STREAM:
    case SND_CMD_CONTINUE_STREAM:
      // Only a stream is affected; SND_CMD_PAUSE_SOUND takes the handle of any kind of sound.
      if (stream) stream->SetPaused(command == SND_CMD_PAUSE_STREAM);
      return {};
    case SND_CMD_STOP_STREAM:
      // A stream is cut here, whereas SND_CMD_STOP_SOUND asks the same sound for a release.
      if (stream) stream->Stop(Ending::Cut);
      return {};
    case SND_CMD_STREAM_QUEUE_LENGTH:
      return stream ? stream->QueueLength() : 0;
    case SND_CMD_STREAM_STARTED:
      return stream && stream->Started();
    case SND_CMD_GET_STREAM_POSITION:
      return stream ? stream->Position() : 0;
    case SND_CMD_GET_STREAM_LENGTH:
      return stream ? stream->Length() : 0;
    case SND_CMD_GET_STREAM_REMAINING:
      // With a length of 1000 and a position of 250 this gives 750.
      return stream ? stream->Length() - stream->Position() : 0;
    default:
      return {};
  }
}

void Commands::ChangeSound(Sound& sound, Command command, const Words& w) {
  // Bits of word 1 in SND_CMD_SET_SOUND_PARAMS. They may be combined: 5 sets the volume at once
  // and lets the pan glide.
  enum Parameter { kVolume = 1, kPan = 2, kGlidingPan = 4, kModifier = 8, kBend = 16 };
  // An eighth of a second at the engine's 240 ticks a second.
  constexpr int kHalfTurnTicks = 30;
  Ramps& ramps = sound.GetRamps();
  switch (command) {
    case SND_CMD_PAUSE_SOUND:
      return sound.SetPaused(true);
    case SND_CMD_CONTINUE_SOUND:
      return sound.SetPaused(false);
    case SND_CMD_STOP_SOUND:
      return sound.Stop(Ending::Release);
    case SND_CMD_SET_SOUND_VOL_PAN:
      return sound.SetVolumePan(w[1], w[2]);
    case SND_CMD_SET_SOUND_PITCH:
      return sound.SetPitch(w[1]);
    case SND_CMD_SET_SOUND_PITCH_BEND:
      return sound.SetBend(w[1]);
    case SND_CMD_SET_SOUND_PITCH_MOD:
      return sound.SetModifier(w[1]);
    case SND_CMD_RAMP_SOUND_VOLUME:
      return ramps.Start(Ramps::Kind::Volume, w[1], w[2], w[3]);
    case SND_CMD_RAMP_SOUND_PAN:
      // Word 2 has no counterpart in the other ramps and is passed last, which moves the words
      // after it one place along.
      return ramps.Start(Ramps::Kind::Pan, w[1], w[3], w[4], w[2]);
    case SND_CMD_RAMP_SOUND_PITCH:
      return ramps.Start(Ramps::Kind::Pitch, w[1], w[2], w[3]);
    case SND_CMD_RAMP_SOUND_PITCH_BEND:
      return ramps.Start(Ramps::Kind::Bend, w[1], w[2], w[3]);
    case SND_CMD_SET_SOUND_PARAMS:
      // One call sets both values, so whichever is not flagged has to be filled in with a
      // constant.
      if (w[1] & (kVolume | kPan))
        sound.SetVolumePan(w[1] & kVolume ? w[2] : kDefaultVolume, w[1] & kPan ? w[3] : kKeepPan);
      // Uses the same word 3 as the direct pan. With both bits set, the pan is set first and the
      // glide to the same value starts afterwards.
      if (w[1] & kGlidingPan) ramps.Start(Ramps::Kind::Pan, w[3], kHalfTurnTicks, Ramps::kTimeOfHalfTurn);
      if (w[1] & kModifier) sound.SetModifier(w[4]);
      if (w[1] & kBend) sound.SetBend(w[5]);
      return;
    default:
      return;
  }
}

// Word 0 is a mask of cores: 1 is core 0, 2 is core 1 and 3 is both. When both are selected, core
// 1's result replaces that of core 0.
int Commands::RunReverb(Command command, const Words& w) {
  // Stays as it is when the mask selects no core or the command sets no type.
  int result = CoreReverb::kSet;
  for (int core = 0; core < host::kSoundCores; ++core) {
    if (!(w[0] >> core & 1)) continue;
    CoreReverb& reverb = mEngine.reverbs[core];
    if (command == SND_CMD_SET_REVERB_TYPE) result = reverb.SetType(w[1]);
    if (command == SND_CMD_SET_REVERB_DEPTH) reverb.SetDepth(w[1], w[2]);
    if (command == SND_CMD_RAMP_REVERB_DEPTH) reverb.RampDepth(w[1], w[2], w[3]);
    if (command == SND_CMD_RESERVE_REVERB_AREA) reverb.Reserve(w[1]);
    if (command == SND_CMD_SET_REVERB) {
      // The depth is word 2 and is used for both sides, so the last two values for SetType come
      // from words 3 and 4.
      result = reverb.SetType(w[1], w[3], w[4]);
      reverb.SetDepth(w[2], w[2]);
    }
  }
  return result;
}

Commands::Result Commands::RunDisc(Command command, const Words& w) {
  Streamer& streamer = mEngine.streamer;
  switch (command) {
    case SND_CMD_STREAM_INIT:
      // The third word's disc speed goes nowhere: this drive has one speed and takes no count of tries.
      return streamer.Init(w[0], w[1], w[3] != 0, mEngine.priorities.stream);
    case SND_CMD_PLAY_STREAM:
      return Stream::Play(mEngine, w.PlayStream());
    case SND_CMD_STOP_ALL_STREAMS:
      streamer.StopAllStreams();
      return {};
    case SND_CMD_STREAM_SHUTDOWN:
      streamer.Shutdown();
      return {};
    case SND_CMD_WAIT_DISC_IDLE:
      return streamer.WaitDiscIdle(w[0] != 0);
    case SND_CMD_CD_BREAK:
      mEngine.sectors.Break();
      return 1;
    case SND_CMD_CD_READ:
      mEngine.sectors.ReadForEe(w[0], w[1], {w.Unsigned(2)});
      return {};
    default:
      return {};
  }
}

Commands::Result Commands::RunResources(Command command, const Words& w) {
  Voices& voices = mEngine.voices;
  SpuHeap& spu = mEngine.spu;
  PcmInput& pcm = mEngine.pcm;
  switch (command) {
    case SND_CMD_SET_VOICE_LAYOUT:
      voices.SetLayout(w[0], w[1]);
      return {};
    case SND_CMD_SET_VOICE_GROUP_RANGE:
      voices.SetGroupRange(w[0], w[1], w[2]);
      return {};
    case SND_CMD_GET_VOICE_STATES:
      return voices.BusyMask(w[0]);
    case SND_CMD_ALLOC_VOICE:
      // Marks the voice as held by the main processor, which gives it back with
      // SND_CMD_FREE_VOICE.
      return voices.Allocate(w[0], w[1], VoiceState::HeldByEe);
    case SND_CMD_FREE_VOICE:
      voices.Free(w[0]);
      return {};
    case SND_CMD_SPU_ALLOC:
      return WithInterruptsHeld([&] { return spu.Allocate(w[0]); });
    case SND_CMD_SPU_RESERVE:
      return WithInterruptsHeld([&] { return spu.Reserve(w[0], w[1]); });
    case SND_CMD_SPU_FREE:
      // The wrapper wants a number from its call; this 0 only satisfies the type and does not
      // reach the reply.
      WithInterruptsHeld([&] {
        spu.Free(w[0], w[1]);
        return 0u;
      });
      return {};
    case SND_CMD_SPU_FREE_TOTAL:
      // Even a query runs under the hold, so the heap cannot change while it is being added up.
      return WithInterruptsHeld([&] { return spu.TotalFree(); });
    case SND_CMD_SPU_FREE_LARGEST:
      return WithInterruptsHeld([&] { return spu.LargestFree(); });
    case SND_CMD_PCM_OPEN:
      return pcm.Open(w[0], w[1], w[2], w[3]).value;
    case SND_CMD_PCM_CLOSE:
      pcm.Close();
      return {};
    case SND_CMD_PCM_STOP:
      // A closed input answers 0xFFFFFFFF, while a stop that is carried out gives no result.
      if (!pcm.IsOpen()) return static_cast<uint32_t>(-1);
      pcm.Stop();
      return {};
    case SND_CMD_PCM_PLAY:
      pcm.Play(w.Address(0), w[1], w.Address(2));
      return {};
    case SND_CMD_PCM_HALT:
      return pcm.Halt().value;
    case SND_CMD_PCM_STATUS:
      return pcm.Position().value;
    case SND_CMD_FREE_IOP_MEMORY:
      // Erasing the entry destroys its IopBlock. An address that is not in the map is ignored.
      mEeBlocks.erase(w[0]);
      return {};
    case SND_CMD_ALLOC_IOP_MEMORY: {
      IopBlock block(mEngine.iop, w[0], MemoryKind::EeRequest);
      // Read before the move below, after which the local block can no longer be relied on for it.
      const uint32_t address = block.Start().value;
      // Only a block that was obtained is kept. The map then owns it, since the local one ends
      // with this case.
      if (block) mEeBlocks.emplace(address, std::move(block));
      return address;
    }
    default:
      return {};
  }
}

}  // namespace snd717

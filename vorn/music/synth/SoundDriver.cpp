/*
 * Holds the one driver object and forwards the sound calls to its parts: MIDI to the stream, bank
 * files to the loader, effects to the reverb and log code, and switches such as mono or pause
 * directly to the service. MIDI waits in the stream until an update ships it or its block fills
 * up. Banks arrive from files, or as chunks of a movie whose handler is the same loader. The movie
 * is read only as far as the time that the last selection set.
 */
#include "vorn/music/synth/SoundDriver.h"

#include "host/sound/Sound.h"
#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Clock.h"
#include "vorn/media/MovieFile.h"
#include "vorn/music/synth/BankLoader.h"
#include "vorn/music/synth/HardEffects.h"
#include "vorn/music/synth/MidiStream.h"

namespace {

constexpr uint32_t kMidiAreaBytes = 16384;
constexpr unsigned kUpdatesPerLogDrain = 16;
constexpr int kMovieSoundTrack = 15;
constexpr int kMovieTicksPerBank = 19200;
constexpr int kMovieReadBytes = 16384;

host::IopAddress OpenMidiArea(SoundRpc& service) {
  // Binding comes first, since the call for the area already goes through the service.
  service.Bind();
  const host::IopAddress area{service.Call(sreq::SREQ_MIDI_AREA, kMidiAreaBytes)};
  // Without an area the stream would be shipped to the start of the I/O processor's memory, so it is not shipped.
  if (!area) ConsolePrintf("razMSIn_Init Error\n");
  return area;
}

// The order of the members matters. The service is built first because the others use it while
// they are built, and the movie is destroyed before the loader that its handler points to.
struct Driver {
  SoundRpc service;
  MidiStream midi{OpenMidiArea(service)};
  BankLoader banks{service};
  HardEffects effects{service};
  std::unique_ptr<MovieFile> movie;
  int movieTime = 0;
  unsigned updates = 0;
};

/// A plain pointer, because a driver that outlives the console must not be destroyed with the process's statics.
Driver* gDriver = nullptr;

/// Returns how many of the core's voices sound.
int DumpCore(int core) {
  // One bit for each voice. If only voices 0 and 2 sound, every other bit is set in `ended`, and
  // the function returns 2.
  unsigned dry = 0, wet = 0, ended = 0;
  const auto voiceAt = [&](int i) -> const host::Voice& {
    return host::Sound().VoiceAt(core * host::kVoicesPerCore + i);
  };
  for (int i = 0; i < host::kVoicesPerCore; ++i) {
    dry |= voiceAt(i).IsDry() << i;
    wet |= voiceAt(i).HasReverb() << i;
    ended |= !voiceAt(i).IsSounding() << i;
  }
  const host::SoundCore& mixer = host::Sound().Core(core);
  ConsolePrintf("Core    %2.2d: MMix %x eff %d vmix L %x %x R %x %x end %x\n", core, mixer.Routing(),
                mixer.ReverbEnabled(), dry, wet, dry, wet, ended);

  for (int i = 0; i < host::kVoicesPerCore; ++i) {
    const host::Voice& voice = voiceAt(i);
    if (!voice.IsSounding()) continue;
    // The end flag is printed as a plain 0, because voices that have ended were skipped above.
    ConsolePrintf("  Voice %2.2d at %x env %x - end %d mix %d %d %d %d\n", i, voice.StartAddress(), voice.Level(), 0,
                  voice.IsDry(), voice.HasReverb(), voice.IsDry(), voice.HasReverb());
  }
  return host::kVoicesPerCore - std::popcount(ended);
}

}  // namespace

void SoundDriverStart() {
  if (!gDriver) gDriver = new Driver;
}

// The pointer is cleared before the destructor runs, so a loading query made during the teardown
// answers false.
void SoundDriverShutDown() { delete std::exchange(gDriver, nullptr); }

void SoundDriverUpdate() {
  if (!gDriver) return;
  gDriver->midi.Ship();
  // The old count is tested, so the first update drains the log, then the 17th, the 33rd and so
  // on.
  if (gDriver->updates++ % kUpdatesPerLogDrain == 0) gDriver->effects.DrainLog();
}

void SoundSendMidi(uint8_t status, uint8_t data1, uint8_t data2) { gDriver->midi.Put(status, data1, data2); }

void SoundLoadBank(const ZuStr& bodyPath, const ZuStr& headerPath, int port, BankKind kind) {
  gDriver->banks.Load(bodyPath, headerPath, port, kind);
}

bool SoundIsBankLoading() { return gDriver && gDriver->banks.IsLoading(); }

// Blocks the caller and polls the asynchronous reads itself, since their completions are what move
// the load along. The loop does not call the driver's update, so it does not ship a partly filled
// MIDI block.
void SoundWaitBankLoad() {
  while (SoundIsBankLoading()) AsyncService();
}

void SetBankLoadCallback(void (*hook)()) { gDriver->banks.SetHook(hook); }
void SoundUnloadBanks() { gDriver->banks.UnloadAll(); }

void SoundSetHardEffects(bool levelEffects) { gDriver->effects.Set(levelEffects); }
void SoundSetMono(bool mono) { gDriver->service.Call(sreq::SREQ_MONO, mono); }
void SoundSetJamMode(bool on) { gDriver->service.Call(sreq::SREQ_JAM_MODE, on); }
void SoundSetPaused(bool paused) { gDriver->service.Call(sreq::SREQ_PAUSE, paused); }
void SoundStop() { gDriver->service.Call(sreq::SREQ_STOP); }

void SndBankMovieStart(const char* name) {
  // The old movie goes before the loader is given the new name and the time returns to 0, which
  // holds reading at the level's own bank until another is selected.
  SndBankMovieStop();
  gDriver->movieTime = 0;
  MovieError error;
  gDriver->movie = std::make_unique<MovieFile>(name, true, error);
  if (error != MovieError::None) {
    ConsolePrintf("Problem starting sndbank movie: %s (errcode: %d)\n", name, static_cast<int>(error));
  }
  gDriver->banks.SetMovieName(name);
  gDriver->movie->SetHandler(kMovieSoundTrack, std::bind_front(&BankLoader::OnMovieChunk, &gDriver->banks));
  // Reading the movie's header sets its time base to 0 again, so that its banks are counted from the movie's start.
  if (const Sch::TickClock* clock = TheApp().GetGameClock()) gDriver->movie->SetTimeBase(clock->GetTick());
}

void SndBankMovieService() {
  if (gDriver && gDriver->movie) gDriver->movie->Service(gDriver->movieTime, kMovieReadBytes);
}

void SndBankMovieSelect(int bank) {
  // The largest bank whose time fits in an int: 111848 * 19200 is 2147481600, and one more would
  // overflow. Bank 3 gives 57600; larger or smaller numbers are clamped before the multiplication.
  constexpr int kLastBank = INT32_MAX / kMovieTicksPerBank;
  if (gDriver && gDriver->movie) gDriver->movieTime = std::clamp(bank, -kLastBank, kLastBank) * kMovieTicksPerBank;
}

void SndBankMovieStop() { gDriver->movie.reset(); }

void SynthInfo(int request) {
  enum { kNothing, kVoices, kServiceStatus };
  // Before the driver has started there is no service to ask.
  const auto askStatus = [] {
    if (gDriver) gDriver->service.Call(sreq::SREQ_STATUS_DUMP);
  };
  // The voices are read from the sound processor itself, so this request prints them even when no
  // driver runs.
  if (request == kVoices) {
    int voices = 0;
    for (int core = 0; core < host::kSoundCores; ++core) voices += DumpCore(core);
    askStatus();
    ConsolePrintf("Using %d voices total\n", voices);
  } else if (request == kServiceStatus) {
    askStatus();
  } else if (request != kNothing) {
    ConsolePrintf("Unrecognized synth cmd %d\n", request);
  }
}

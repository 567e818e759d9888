#pragma once

// The layer between the console synth and the sound service: MIDI, sound banks, effects. Main thread only.
// Everything but the update, the movie's service and the loading query needs the driver to have been started.

#include <cstdint>

class ZuStr;

/// Decides where in sound memory a bank goes.
enum class BankKind { Menu = 0, Effects = 1, Level = 2, SwappedLevel = 3 };

/// Binds the service and sets up the sound processor, unless that has been done.
void SoundDriverStart();
/// Drops the driver, so that the next start binds the service again. The console synth leaves it running; a program
/// that brings up another console in the same process calls it between the two.
void SoundDriverShutDown();
/// Ships the MIDI that has been queued. Call it after every poll of the scheduler.
void SoundDriverUpdate();

void SoundSendMidi(uint8_t status, uint8_t data1, uint8_t data2);

/// Returns at once, and the bank streams in as the disc reader is serviced. Loading the same two files twice in a row
/// does nothing. A file that is missing or too large is reported, and the bank stays silent.
void SoundLoadBank(const ZuStr& bodyPath, const ZuStr& headerPath, int port, BankKind kind);
bool SoundIsBankLoading();
void SoundWaitBankLoad();
/// The hook runs after every piece of a bank, and once more at its end.
void SetBankLoadCallback(void (*hook)());
/// Also stops all sound.
void SoundUnloadBanks();

/// The current level's reverb and chorus, or none.
void SoundSetHardEffects(bool levelEffects);
void SoundSetMono(bool mono);
void SoundSetJamMode(bool on);
void SoundSetPaused(bool paused);
void SoundStop();

/// The sound-bank movie streams a level's further banks while it plays. `SndBankMovieSelect` lets it run up to a bank,
/// counted from the level's own as 0; `SndBankMovieService` belongs in every frame.
void SndBankMovieStart(const char* name);
void SndBankMovieService();
void SndBankMovieSelect(int bank);
void SndBankMovieStop();

/// A debugging aid: 1 prints the voices that sound, 2 asks the service for its status, and 0 does nothing.
void SynthInfo(int request);

#pragma once

// konfigo's client of the sound library module. Most commands are queued and go out in batches, so that a frame costs
// at most one call; their results come back to callbacks inside the service. For the main thread only.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/memory/Memory.h"
#include "iop/717snd/protocol.h"

namespace konfigo {

using SndArguments = std::initializer_list<int32_t>;
using SndCallback = std::function<void(int32_t result)>;

/// How the shell loads a module by its file name, and turns a file's name into a path.
struct SndSystem {
  std::function<void(std::string_view name)> loadModule;
  std::function<std::string(std::string_view name)> filePath;
};

/// Loads the modules and starts the engine; halts when its services do not appear.
void SndInit(SndSystem system);
void SndTerm();

/// Sends one command ahead of the queue, and waits for its result.
int32_t snd_SendIOPCommand(snd717::Command command, SndArguments arguments = {});
/// Queues a command of up to seven arguments. It waits only while the queue is full. One without arguments or callback
/// goes out at once when nothing else is queued or in flight.
void snd_SendIOPCommandNoWait(snd717::Command command, SndArguments arguments = {}, SndCallback callback = {});
/// Runs the callbacks that are due and sends what is queued. True while a call is in flight or a bank loads.
bool snd_FlushSoundCommands();
void SndService();

/// Waits for the bank's handle, or 0. `onLoaded` runs with it in the next service; until then no other load starts.
int32_t snd_BankLoad(std::string_view path, uint32_t offset, SndCallback onLoaded = {});
/// The bank's slot; halts when it does not load.
int SndLoad(std::string_view name);
void SndLinkBanks();

/// Plays a menu sound and returns SndMenuHandle, which is still -1.
int32_t SndPlay(int bankSlot, int sound, int percent);
/// The last menu sound: -1 until the module has answered, then its handle, and 0 once SndCheckPlaying has seen it end.
int32_t SndMenuHandle();
void SndCheckPlaying();

/// Once; from then on the module reads the disc.
void SndInitStreams(int channels, int bufferBytes, int discSpeed, bool readBuffer);

/// A stream to play: one file, or two played side by side as its two channels.
struct SndStream {
  uint32_t sector = 0;
  uint32_t secondSector = 0;  ///< 0 is none
  uint16_t headerOffset = 0, secondHeaderOffset = 0;
  int volume = snd717::kFullScale;
  int pan = 0;
  int group = 0;
  int32_t queueBehind = 0;  ///< a stream's handle, to play after it; 0 plays at once
  bool paused = false, reverb = false;
};
/// `onHandle` gets the stream's handle, 1 when it was queued behind another, or 0.
void SndPlayStream(const SndStream& stream, SndCallback onHandle);
/// Queues the stop of every stream.
void SndStopAllStreams();

/// Starts a read; false while another is busy. `done` runs in the service, when the module has done the reading.
bool snd_ReadSectors(uint32_t sector, uint32_t count, host::EeAddress target, std::function<void()> done = {});
/// Whether a read is busy: mode 1 only asks, and any other waits for its end.
bool snd_SyncSectors(int mode);
/// How the last read ended: 0, or a code of the SndStatusBlock.
uint32_t SndReadError();

}  // namespace konfigo

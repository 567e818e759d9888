/*
 * Numbers the engine's failures and passes each one, with up to four values, to a single outlet.
 * That outlet is the hook when one is set and a printed line otherwise. Reporting neither stops
 * nor unwinds anything, so the caller still has to clean up and return its own result, as
 * CoreReverb does when it reports ReverbMemory and then returns kNoMemory.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "host/kernel/System.h"

namespace snd717 {

// The number itself is what gets printed, so renumbering an entry changes the output. The values
// have gaps and are not wholly in order; give a new entry an explicit value.
enum class Cause {
  ExtensionRegistered = 1,
  ExtensionNotRegistered = 2,
  ExtensionUnknown = 3,
  ExtensionFunction = 4,
  UnknownArgument = 7,
  NoLoopStart = 8,
  NoLoopEnd = 9,
  RandomPickRunning = 10,
  NoLabel = 11,
  NoRandomLabel = 12,
  SequentialPickRunning = 13,
  ShortRead = 14,
  BankMemory = 15,
  TransferBufferMemory = 16,
  ShortBody = 17,
  TransferFailed = 18,
  MidiPartFailed = 19,
  UnloadOfNothing = 20,
  UnknownBank = 21,
  UnknownBlockBank = 22,
  // Shares 22 with UnknownBlockBank, so a hook cannot tell the two apart and a switch cannot have
  // a case for both.
  UnknownMidi = 22,
  MidiMemory = 23,
  TransferRunning = 25,
  BankSpuMemory = 26,
  BankSpuRange = 27,
  NoMidiData = 28,
  NoSuchSegment = 29,
  PcmSize = 30,
  PcmMemory = 31,
  SpuFull = 32,
  SpuDescriptors = 33,
  SpuRangeTooLong = 34,
  SpuRangeTaken = 35,
  StreamingRunning = 37,
  StreamHandleMemory = 42,
  StreamBufferMemory = 43,
  StreamSpuMemory = 44,
  StreamChannelMemory = 45,
  ReadBufferMemory = 46,
  NoStreaming = 47,
  NoStreamRecord = 48,
  PauseUnsteady = 49,
  ChannelsApart = 50,
  ReadsOutOfStep = 51,
  VoiceOutsideBuffer = 52,
  VoiceLeftBuffer = 53,
  SwitchesTooClose = 54,
  AddressWentBack = 55,
  ReadWithoutStreaming = 57,
  ReadWithoutBuffer = 58,
  ReadRunning = 59,
  ReaderWaitFailed = 56,
  SecondWaiter = 60,
  SectorReadRefused = 61,
  StreamReadRefused = 62,
  ReadDoneWaitFailed = 63,
  StreamReadFailed = 64,
  SectorReadFailed = 65,
  DmaNotQueued = 66,
  WrongInterleave = 67,
  TooFewChannels = 68,
  BadStreamHeader = 69,
  UploaderWaitFailed = 70,
  TransferDoneWaitFailed = 71,
  RefillLate = 72,
  WaitWithoutStreaming = 74,
  NoSuchToneGroup = 78,
  VoiceAlreadyActive = 82,
  MasterGroupRefused = 83,
  NotABank = 84,
  ReverbReserveFailed = 85,
  ReverbMemory = 86,
  ReverbReserveTooSmall = 87,
  SpuNoAlignedBlock = 88,
  NoMultiMidiData = 89,
  MidiNotFound = 90,
  BankNotFound = 91,
  NoSuchRegister = 92,
  SpuFreeOfNothing = 93,
  ReadOfNothing = 94,
  UnusedGrain = 95,
};

/// Every failure is reported here; the engine goes on afterwards.
struct ErrorReporter {
  /// Takes the place of the printed line.
  std::function<void(Cause, uint32_t, uint32_t, uint32_t, uint32_t)> hook;

  // The values are unsigned: a negative int such as -1 arrives as 4294967295. Values left out are
  // passed as 0.
  void Report(Cause cause, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) const {
    if (hook) return hook(cause, a, b, c, d);
    host::Printf("717snd Error: cause %d -> %u, %u, %u, %u\n", static_cast<int>(cause), a, b, c, d);
  }
};

}  // namespace snd717

#pragma once

#include <list>
#include <string>
#include <variant>

#include "iop/717snd/banks/Bank.h"

namespace snd717 {

class Engine;

/// The loaded banks and MIDI data. Loads wait for the disc; a failed one gives no handle and leaves nothing behind.
class Library {
 public:
  enum LoadError { kOpenFailed = 256, kShortRead, kNoMemory, kNoSpuMemory, kTransferBusy, kTransferFailed };

  /// Where to load from: so many bytes into a file, or after the start of a disc sector.
  struct Location {
    std::variant<std::string, uint32_t> pathOrSector;
    uint32_t offset;
  };

  explicit Library(Engine& engine) : mEngine(engine) {}

  IopAddress LoadBank(const Location& location);
  IopAddress LoadMidi(const Location& location);
  /// A LoadError, or the disc's code, for the last load that failed.
  int LastError() const { return mLastError; }
  /// For reads from a disc location that fail on their own.
  void SetLastError(int error) { mLastError = error; }

  /// These stop what is playing from it.
  void UnloadBank(IopAddress handle);
  void UnloadMidi(IopAddress handle);
  void UnloadAll();

  /// Resolves every tone bank's sounds afresh. They play only after this.
  void Link();

  Bank* Find(IopAddress handle);
  Bank* FirstBlockBank();
  Bank* FindByNumber(uint8_t number);

 private:
  class Source;

  IopAddress ReadBank(Source& source);
  IopAddress ReadMidi(Source& source, uint64_t at);
  bool PlaceSamples(Bank& bank, Source& source, const IopBlock& buffer, uint32_t offset, uint32_t size);
  bool Fail(Cause cause, int error, uint32_t value = 0);

  SoundRecord Resolve(SoundRecord sound, Bank& home);
  /// Tone banks come first.
  Bank* FindIf(const std::function<bool(const Bank&)>& matches);
  Bank* FindById(uint32_t id);
  void ForEachMidi(const std::function<void(MidiBlock&)>& visit);

  Engine& mEngine;
  std::list<Bank> mBanks;
  std::list<MidiBlock> mMidi;
  int mLastError = 0;
  bool mTransferRunning = false;  ///< while a chunk of a bank goes to sound memory
};

}  // namespace snd717

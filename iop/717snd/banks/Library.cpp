/*
 * Loads banks and MIDI data from a file or a disc sector, sends the samples to sound memory and
 * keeps the results in two lists. A handle is the address of the memory block an entry owns. List
 * entries stay put, so sounds and tracks point straight at banks and MIDI blocks; unloading first
 * stops the users, then clears those pointers, then erases. Link turns the stored records into
 * playable ones and has to run again after a load before new references resolve.
 */
#include "iop/717snd/banks/Library.h"

#include "host/base/ByteReader.h"
#include "host/disc/FileService.h"
#include "iop/717snd/Engine.h"

namespace snd717 {
namespace {

constexpr size_t kBankHeaderBytes = 32, kMidiHeaderBytes = 16;
constexpr uint32_t kVersionWithMidi = 3;

}  // namespace

/// An open Location.
class Library::Source {
 public:
  Source(const Location& location, SectorReader& sectors) : mLocation(location), mSectors(sectors) {
    if (const auto* path = std::get_if<std::string>(&location.pathOrSector)) mFile = host::file::Open(*path);
  }
  ~Source() {
    if (IsOpen() && mFile) host::file::Close(*mFile);
  }

  // A sector location has no file and counts as open; only a negative file number means that
  // opening failed.
  bool IsOpen() const { return mFile.value_or(0) >= 0; }
  /// Why the last Read failed.
  int Error() const { return mError; }

  bool Read(uint64_t at, ByteSpan bytes) {
    at += mLocation.offset;
    // Set in advance for the failures below that have no code of their own; a sector read replaces
    // it with the disc's code. A good file read leaves it set too, so Error() means something only
    // after a failure.
    mError = kShortRead;
    // The file service seeks by int, and a larger position would turn negative in the cast.
    if (at > INT32_MAX) return false;
    if (!mFile) return (mError = mSectors.ReadBytes(std::get<uint32_t>(mLocation.pathOrSector), at, bytes)) == 0;
    const int position = static_cast<int>(at);
    return host::file::Seek(*mFile, position, host::file::Origin::Start) == position &&
           host::file::Read(*mFile, bytes) == std::ssize(bytes);
  }

 private:
  const Location& mLocation;
  SectorReader& mSectors;
  std::optional<int> mFile;
  int mError = 0;
};

IopAddress Library::LoadBank(const Location& location) {
  Source source(location, mEngine.sectors);
  if (!source.IsOpen()) mLastError = kOpenFailed;
  return source.IsOpen() ? ReadBank(source) : IopAddress{};
}

IopAddress Library::LoadMidi(const Location& location) {
  Source source(location, mEngine.sectors);
  if (!source.IsOpen()) mLastError = kOpenFailed;
  return source.IsOpen() ? ReadMidi(source, 0) : IopAddress{};
}

IopAddress Library::ReadBank(Source& source) {
  const auto fail = [this](Cause cause, int error, uint32_t value = 0) {
    Fail(cause, error, value);
    return IopAddress{};
  };
  std::array<uint8_t, kBankHeaderBytes> header;
  if (!source.Read(0, header)) return fail(Cause::ShortRead, source.Error());
  host::ByteReader in(header);
  const uint32_t kind = in.U32(), version = in.U32(), bodyAt = in.U32(), bodySize = in.U32();
  const uint32_t samplesAt = in.U32(), samplesSize = in.U32(), midiAt = in.U32();
  if (kind != 1 && kind != 3) return fail(Cause::NotABank, kShortRead, kind);

  // A bank with its own MIDI part keeps that part's address in a word before its body.
  const uint32_t midiWord = version >= kVersionWithMidi ? 4 : 0;
  const uint32_t memorySize = bodySize + midiWord;
  IopBlock memory;
  // The sum can wrap: a body size of 0xFFFFFFFE plus 4 gives 2. No memory is then requested, and
  // the load fails below.
  if (memorySize >= bodySize) memory = IopBlock(mEngine.iop, memorySize, MemoryKind::Bank);
  if (!memory) return fail(Cause::BankMemory, kNoMemory, memorySize);
  // The allocator may grant less than the samples need; they then go over in several chunks.
  const IopBlock buffer(mEngine.iop, samplesSize, MemoryKind::TransferBuffer);
  if (buffer.Span().empty() && samplesSize > 0) return fail(Cause::TransferBufferMemory, kNoMemory, samplesSize);
  const ByteSpan body = memory.Span().subspan(midiWord);
  if (!source.Read(bodyAt, body)) return fail(Cause::ShortBody, source.Error());
  std::optional<Bank> bank = Bank::Parse(body);
  // Samples longer than the body's sound memory would overwrite whatever lies after it.
  if (!bank || samplesSize > bank->spuSize) return fail(Cause::NotABank, kShortRead, kind);
  if (!PlaceSamples(*bank, source, buffer, samplesAt, samplesSize)) return {};

  const IopAddress handle = memory.Start();
  bank->memory = std::move(memory);
  // The bank joins the list before its MIDI part is read, so that the part's tracks can find it by
  // id.
  mBanks.push_back(std::move(*bank));
  if (version < kVersionWithMidi) return handle;

  const IopAddress midi = ReadMidi(source, midiAt);
  // Reading the MIDI part waits for the disc, and the bank may be unloaded meanwhile, so it is
  // looked up again by handle instead of by a kept pointer.
  if (Bank* loaded = Find(handle); loaded && midi) {
    loaded->ownMidi = midi;
    host::StoreScalar(loaded->memory.Span().data(), midi.value);
    return handle;
  }
  UnloadBank(handle);
  // The report names the MIDI part, while the error code stays the one ReadMidi left.
  return fail(Cause::MidiPartFailed, mLastError);
}

bool Library::PlaceSamples(Bank& bank, Source& source, const IopBlock& buffer, uint32_t offset, uint32_t size) {
  // Such a bank takes no sound memory and is never placed; UnloadBank makes the same test before
  // it frees any.
  if (bank.spuSize == 0) return true;
  uint32_t address = 0;
  // The bank's sound memory is taken once its first chunk has been read; a bank without samples takes it all the same.
  const auto prepare = [&] {
    // One bank transfer at a time: a load that would start beside another's chunk gives up.
    if (mTransferRunning) return Fail(Cause::TransferRunning, kTransferBusy);
    address = bank.allocatesSpuMemory ? mEngine.spu.Allocate(bank.spuSize)
                                      : mEngine.spu.Reserve(bank.spuAddress, bank.spuSize);
    if (address) return true;
    return Fail(bank.allocatesSpuMemory ? Cause::BankSpuMemory : Cause::BankSpuRange, kNoSpuMemory, bank.spuSize);
  };
  if (size == 0 && !prepare()) return false;
  // With a buffer of 65536 bytes, 150000 bytes go over as 65536, 65536 and 18928. ReadBank has
  // ruled out an empty buffer here, with which the loop would not advance.
  for (uint64_t done = 0; done < size; done += buffer.Span().size()) {
    const ByteSpan chunk = buffer.Span().first(std::min<uint64_t>(buffer.Span().size(), size - done));
    const bool read = source.Read(offset + done, chunk);
    if (read && done == 0 && !prepare()) return false;
    bool sent = false;
    if (read) {
      mTransferRunning = true;
      sent = mEngine.transfers.Upload(address + done, chunk);
      mTransferRunning = false;
    }
    if (sent) continue;
    // The address is still 0 if the first read failed, and then there is nothing to give back.
    if (address) mEngine.spu.Free(address, bank.spuSize);
    return read ? Fail(Cause::TransferFailed, kTransferFailed) : Fail(Cause::ShortRead, source.Error());
  }
  // From here on spuAddress is the place actually taken, which UnloadBank frees.
  bank.Place(address);
  return true;
}

IopAddress Library::ReadMidi(Source& source, uint64_t at) {
  const auto fail = [this](Cause cause, int error, uint32_t value = 0) {
    Fail(cause, error, value);
    return IopAddress{};
  };
  std::array<uint8_t, kMidiHeaderBytes> header;
  if (!source.Read(at, header)) return fail(Cause::ShortRead, source.Error());
  host::ByteReader in(header);
  const uint32_t offset = in.Seek(8).U32(), size = in.U32();
  IopBlock memory(mEngine.iop, size, MemoryKind::Midi);
  if (!memory) return fail(Cause::MidiMemory, kNoMemory, size);
  if (!source.Read(at + offset, memory.Span())) return fail(Cause::ShortBody, source.Error());
  std::optional<MidiBlock> block = MidiBlock::Parse(memory.Span());
  if (!block) return fail(Cause::NotABank, kShortRead);

  // Only tracks get a bank, so a multi-MIDI block's own pointer stays null. A missing bank is
  // reported but does not fail the load.
  for (MidiBlock& track : block->isMulti ? std::span(block->segments) : std::span(&*block, 1)) {
    track.bank = FindById(track.bankId);
    if (!track.bank) mEngine.errors.Report(Cause::BankNotFound, track.bankId);
  }
  // The parsed events are views into this memory, so the block has to own it.
  block->memory = std::move(memory);
  return mMidi.emplace_back(std::move(*block)).memory.Start();
}

// Always answers false, so that a bool function can report and return in one statement.
bool Library::Fail(Cause cause, int error, uint32_t value) {
  mLastError = error;
  mEngine.errors.Report(cause, value);
  return false;
}

void Library::UnloadBank(IopAddress handle) {
  Bank* bank = Find(handle);
  if (!bank) {
    if (!handle) return mEngine.errors.Report(Cause::UnloadOfNothing);
    // The body's magic tells which list the handle was meant for.
    const auto magic = host::IopMemory().TryAt(handle, 4);
    const bool blockBank = magic && host::AsText(*magic) == "SBlk";
    return mEngine.errors.Report(blockBank ? Cause::UnknownBlockBank : Cause::UnknownBank, handle.value);
  }
  mEngine.sounds.StopUsersOf(bank, Ending::Cut);
  // What other banks and MIDI blocks resolved to it would otherwise point at released memory.
  for (Bank& other : mBanks) {
    for (SoundRecord& sound : other.sounds) {
      if (sound.bank == bank) sound.bank = nullptr;
    }
  }
  ForEachMidi([bank](MidiBlock& block) {
    if (block.bank == bank) block.bank = nullptr;
  });
  if (bank->spuSize) mEngine.spu.Free(bank->spuAddress, bank->spuSize);
  // This must come while the bank is still listed, since UnloadMidi walks the list and clears
  // ownMidi. The handle is passed by value and survives that.
  if (bank->ownMidi) UnloadMidi(bank->ownMidi);
  mBanks.remove_if([bank](const Bank& other) { return &other == bank; });
}

void Library::UnloadMidi(IopAddress handle) {
  const auto block = std::ranges::find(mMidi, handle, [](const MidiBlock& midi) { return midi.memory.Start(); });
  if (block == mMidi.end()) return mEngine.errors.Report(Cause::UnknownMidi, handle.value);
  const auto forget = [this, handle](const MidiBlock& midi) {
    mEngine.sounds.StopUsersOf(&midi, Ending::Cut);
    for (Bank& bank : mBanks) {
      if (bank.ownMidi == handle) bank.ownMidi = {};
      for (SoundRecord& sound : bank.sounds) {
        if (sound.midi == &midi) sound.midi = nullptr;
      }
    }
  };
  // A sound may have resolved to a single segment, so each one is forgotten like the whole block.
  std::ranges::for_each(block->segments, forget);
  forget(*block);
  mMidi.erase(block);
}

void Library::UnloadAll() {
  while (!mBanks.empty()) UnloadBank(mBanks.front().memory.Start());
  while (!mMidi.empty()) UnloadMidi(mMidi.front().memory.Start());
}

// Starts from the stored records, so a repeated call drops old results and picks up banks loaded
// since. Block banks have no sound records and pass through unchanged.
void Library::Link() {
  for (Bank& bank : mBanks) {
    for (size_t i = 0; i < bank.sounds.size(); ++i) bank.sounds[i] = Resolve(bank.storedSounds[i], bank);
  }
}

SoundRecord Library::Resolve(SoundRecord sound, Bank& home) {
  using enum SoundType;
  const SoundType stored = sound.type;
  sound.bank = &home;
  if (stored >= CopyById && stored <= ForeignSingleTone) {
    // Types up to AliasById refer by id, the later ones by number, of which only the low byte
    // counts: 0x103 means bank 3.
    sound.bank = stored <= AliasById ? FindById(sound.reference) : FindByNumber(static_cast<uint8_t>(sound.reference));
    if (sound.bank && stored >= ForeignNone) {
      // The foreign types follow the order of the plain ones: ForeignSingleTone is 12 and
      // ForeignNone 10, which gives 2, SingleTone.
      sound.type = static_cast<SoundType>(static_cast<uint32_t>(stored) - static_cast<uint32_t>(ForeignNone));
    } else if (sound.bank && sound.index < sound.bank->storedSounds.size()) {
      // The record keeps its own loop count and segment; the MIDI block's id goes with the type.
      const SoundRecord& target = sound.bank->storedSounds[sound.index];
      // The target is taken as stored, so the order in which banks are linked does not matter.
      // Only one step is followed: a target that is itself a reference passes on its reference
      // type and is not resolved further.
      std::tie(sound.type, sound.toneGroup, sound.midiId) = std::tie(target.type, target.toneGroup, target.midiId);
      if (stored == CopyById || stored == CopyByNumber) {
        std::tie(sound.note, sound.fine, sound.volume, sound.pan, sound.group) =
            std::tie(target.note, target.fine, target.volume, target.pan, target.group);
      }
    } else {
      // The bank was not found or the index is beyond its sounds; the type stays a reference.
      sound.bank = nullptr;
    }
  }
  if (sound.type == Midi || sound.type == MultiMidi) {
    ForEachMidi([&](MidiBlock& block) {
      // The first match wins, and a block is tried before its own segments.
      if (!sound.midi && block.id == sound.midiId) sound.midi = &block;
    });
    if (!sound.midi) mEngine.errors.Report(Cause::MidiNotFound, sound.midiId);
  }
  return sound;
}

Bank* Library::FindIf(const std::function<bool(const Bank&)>& matches) {
  // Two passes over the list: if a block bank loaded first and a tone bank loaded later share
  // number 5, the tone bank is found. Within one kind the earlier load wins.
  for (const bool blockBanks : {false, true}) {
    for (Bank& bank : mBanks) {
      if (bank.isBlockBank == blockBanks && matches(bank)) return &bank;
    }
  }
  return nullptr;
}

Bank* Library::Find(IopAddress handle) {
  return FindIf([=](const Bank& bank) { return bank.memory.Start() == handle; });
}

Bank* Library::FirstBlockBank() { return FindIf(&Bank::isBlockBank); }

Bank* Library::FindByNumber(uint8_t number) {
  return FindIf([=](const Bank& bank) { return bank.number == number; });
}

Bank* Library::FindById(uint32_t id) {
  return FindIf([=](const Bank& bank) { return bank.id == id; });
}

// Visits a block and then its segments. The visitor may change them but must not add or erase any,
// as both loops are still running.
void Library::ForEachMidi(const std::function<void(MidiBlock&)>& visit) {
  for (MidiBlock& block : mMidi) {
    visit(block);
    std::ranges::for_each(block.segments, visit);
  }
}

}  // namespace snd717

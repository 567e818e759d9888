/*
 * Runs memory card operations as delayed requests. A call packs its work into a function; Request
 * runs it after kRequestTime and leaves one result for Poll or Wait to take. CardRequest and
 * FileRequest put the shared checks in front of the work, such as whether a fault strikes and
 * whether the card is in. An open file lives in memory: Open loads it, Read, Write and Seek use
 * the image, and Close stores it through CardFolder. Insert and Remove act at once on the same
 * slots and files.
 */
#include "host/card/Card.h"

#include <array>
#include <deque>
#include <functional>
#include <utility>

#include "host/card/CardFolder.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Sync.h"

namespace host::card {
namespace {

namespace fs = std::filesystem;

constexpr int kPorts = 2;
constexpr int kSlotsInPort = 4;
constexpr Time kRequestTime = std::chrono::milliseconds(2);

// `removed` hides the slot's folder without deleting it, so Insert can bring the same card back;
// `changed` lasts until a GetInfo finds the card.
struct SlotState {
  bool removed = false;
  bool changed = true;
};

struct OpenFile {
  Slot slot;
  std::string path;
  int flags = 0;
  FileImage image;
};

struct Cards {
  Cards() {
    // Every console comes with a card. Without a place for it there is none, which programs cope with.
    std::error_code error;
    // Folder reads only the settings, not TheCards, so it can be called while this object is being
    // built. A folder that exists keeps its contents.
    if (!GetSettings().dataDirectory.empty()) fs::create_directories(Folder({}), error);
  }

  // Drops what was written to files not yet closed. The slots, the chosen fault and the rest of a
  // listing stay.
  void OnIopReboot() {
    completion.Cancel();
    result.reset();
    files = {};
  }

  // Null for an address outside the ports and slots: FromAddress(0x0103) gives port 1, slot 3,
  // which exists, but 0x0200 gives port 2, which does not.
  SlotState* StateOf(Slot slot) {
    const bool exists = slot.port >= 0 && slot.port < kPorts && slot.slot >= 0 && slot.slot < kSlotsInPort;
    return exists ? &slots[slot.port][slot.slot] : nullptr;
  }

  std::array<std::array<SlotState, kSlotsInPort>, kPorts> slots;
  std::array<std::optional<OpenFile>, kMaxOpenFiles> files;
  std::deque<DirectoryEntry> unlisted;
  Fault fault = Fault::Failed;
  std::optional<int> result;
  WaitQueue finished{"the memory card"};
  Event completion;
};

Cards& TheCards() { return Device<Cards>(); }

// `work` runs later, so it must own what it uses: callers copy paths into strings, while buffers
// stay the program's memory. A result that nobody took is discarded.
bool Request(std::function<int()> work) {
  Cards& cards = TheCards();
  if (cards.completion.Pending()) return false;
  cards.result.reset();
  cards.completion.After(kRequestTime, [&cards, work = std::move(work)] {
    cards.result = work();
    cards.finished.WakeAll();
  });
  return true;
}

/// The result of a request that a test has made fail.
int Suffer(Slot slot) {
  if (TheCards().fault == Fault::Removed) Remove(slot);
  return TheCards().fault == Fault::Full ? kFull : kNoCard;
}

enum class Needs { AnyCard, FormattedCard };

// The checks run when the work does, not when the call is made, so a card removed in between gives
// kNoCard.
bool CardRequest(Slot slot, std::function<int(const CardFolder&)> work, Needs needs = Needs::FormattedCard) {
  return Request([=]() -> int {
    if (ShouldFail(FaultSite::Card)) return Suffer(slot);
    const auto card = CardIn(slot);
    if (!card) return kNoCard;
    return needs == Needs::AnyCard || card->Formatted() ? work(*card) : kUnformatted;
  });
}

enum class Use { Read, Write, Seek, Close };

/// `work` gets a file whose card is still in. Whatever goes wrong drops the file, and what was written with it.
bool FileRequest(int descriptor, Use use, std::function<int(OpenFile&, const CardFolder&)> work, size_t size = 0) {
  return Request([=]() -> int {
    Cards& cards = TheCards();
    if (descriptor < 0 || descriptor >= kMaxOpenFiles || !cards.files[descriptor]) return kNoEntry;
    // The file leaves the table first, so every return before the end closes the descriptor.
    OpenFile file = *std::exchange(cards.files[descriptor], std::nullopt);
    if (ShouldFail(FaultSite::Card)) {
      // A short write of 1000 bytes reports 500, but none reach the image and the file is dropped.
      return use == Use::Write && cards.fault == Fault::ShortWrite ? static_cast<int>(size / 2) : Suffer(file.slot);
    }
    const auto card = CardIn(file.slot);
    if (!card) return kNoCard;
    const int result = work(file, *card);
    // A refused seek keeps the descriptor; a failed read or write loses it, and Close gives it up
    // whatever the result.
    if (use == Use::Seek || (use != Use::Close && result >= 0)) cards.files[descriptor] = std::move(file);
    return result;
  });
}

void DropFiles(Slot slot) {
  for (auto& file : TheCards().files) {
    if (file && file->slot == slot) file.reset();
  }
}

bool RequestReset(Slot slot, bool formatted) {
  const auto reset = [=](const CardFolder& card) {
    // Before the erasing: a file left open could otherwise be stored on the fresh card by a later
    // Close.
    DropFiles(slot);
    return card.Reset(formatted);
  };
  return CardRequest(slot, reset, Needs::AnyCard);
}

}  // namespace

std::optional<CardFolder> CardIn(Slot slot) {
  const SlotState* state = TheCards().StateOf(slot);
  std::error_code error;
  if (!state || state->removed || GetSettings().dataDirectory.empty() || !fs::is_directory(Folder(slot), error)) {
    return std::nullopt;
  }
  return CardFolder(Folder(slot));
}

bool GetInfo(Slot slot, Info* info) {
  // Cleared at once, so a request that finds no card leaves Type::None. While another request is
  // pending this one is refused, and `info` may be the memory which that one fills.
  if (info && !TheCards().completion.Pending()) *info = {};
  const auto describe = [=](const CardFolder& card) {
    if (info) *info = {Type::Card, card.FreeKb(), card.Formatted()};
    const bool changed = std::exchange(TheCards().StateOf(slot)->changed, false);
    return !card.Formatted() ? kUnformatted : changed ? kChanged : kOk;
  };
  return CardRequest(slot, describe, Needs::AnyCard);
}

bool Format(Slot slot) { return RequestReset(slot, true); }
bool Unformat(Slot slot) { return RequestReset(slot, false); }

bool EntrySpace(Slot slot, std::string_view directory) {
  return CardRequest(slot, [pattern = std::string(directory) + "/*"](const CardFolder& card) -> int {
    // List only tells whether the directory exists. The free KB serve as the count, as a directory
    // or a file of 1 to 1024 bytes takes 1 KB.
    return card.List(pattern) ? card.FreeKb() : kNoEntry;
  });
}

bool MakeDirectory(Slot slot, std::string_view path) {
  return CardRequest(slot, [path = std::string(path)](const CardFolder& card) { return card.MakeDirectory(path); });
}

bool List(Slot slot, std::string_view pattern, bool resume, std::span<DirectoryEntry> entries) {
  return CardRequest(slot, [=, pattern = std::string(pattern)](const CardFolder& card) -> int {
    auto& unlisted = TheCards().unlisted;
    // A resumed call ignores `pattern` and hands out the rest: 5 matches with room for 2 give 2,
    // 2, 1 and then 0.
    if (!resume) {
      unlisted.clear();
      const auto matches = card.List(pattern);
      if (!matches) return kNoEntry;
      unlisted.assign(matches->begin(), matches->end());
    }
    const auto count = static_cast<int>(std::min(entries.size(), unlisted.size()));
    std::copy_n(unlisted.begin(), count, entries.begin());
    unlisted.erase(unlisted.begin(), unlisted.begin() + count);
    return count;
  });
}

bool Delete(Slot slot, std::string_view path) {
  return CardRequest(slot, [path = std::string(path)](const CardFolder& card) { return card.Delete(path); });
}

bool Rename(Slot slot, std::string_view path, std::string_view newName) {
  return CardRequest(slot, [path = std::string(path), name = std::string(newName)](const CardFolder& card) {
    return card.Rename(path, name);
  });
}

bool Open(Slot slot, std::string_view path, int flags) {
  return CardRequest(slot, [=, path = std::string(path)](const CardFolder& card) -> int {
    auto& files = TheCards().files;
    const auto free = std::ranges::find_if(files, [](const auto& file) { return !file; });
    if (free == files.end()) return kTooManyOpen;

    std::optional<Bytes> contents = card.Load(path);
    // A file that is there but cannot be read must not pass for a missing one, which a program would write anew.
    if (!contents && !card.List(path).value_or(std::vector<DirectoryEntry>()).empty()) return kDenied;
    if (!contents && !(flags & kCreate)) return kNoEntry;
    // One byte is the least that a file with contents needs, so a full card shows now. A file that
    // already takes up room passes even then, as its own KB count as free.
    if (const int result = flags & kWrite ? card.CheckStore(path, 1) : kOk; result != kOk) return result;

    *free = {slot, path, flags, {contents && (flags & kRead) ? std::move(*contents) : Bytes()}};
    return static_cast<int>(free - files.begin());
  });
}

bool Read(int descriptor, ByteSpan buffer) {
  return FileRequest(descriptor, Use::Read, [=](OpenFile& file, const CardFolder&) -> int {
    return file.flags & kRead ? file.image.Read(buffer) : kDenied;
  });
}

bool Write(int descriptor, ByteView bytes) {
  const auto write = [=](OpenFile& file, const CardFolder& card) -> int {
    if (!(file.flags & kWrite)) return kDenied;
    // Checks the size of the whole file after the write, so lack of room shows here and not first
    // at Close.
    const int result = card.CheckStore(file.path, file.image.SizeAfterWrite(bytes.size()));
    return result == kOk ? file.image.Write(bytes) : result;
  };
  return FileRequest(descriptor, Use::Write, write, bytes.size());
}

bool Seek(int descriptor, int offset, Origin origin) {
  return FileRequest(descriptor, Use::Seek, [=](OpenFile& file, const CardFolder&) -> int {
    const auto target = SeekTarget(file.image.position, file.image.contents.size(), offset, origin);
    return target ? static_cast<int>(file.image.position = *target) : kDenied;
  });
}

bool Close(int descriptor) {
  return FileRequest(descriptor, Use::Close, [](OpenFile& file, const CardFolder& card) -> int {
    // The card's folder changes only now, so a file dropped earlier leaves the old one as it was.
    return file.flags & kWrite ? card.Store(file.path, file.image.contents) : kOk;
  });
}

bool Pending() { return TheCards().completion.Pending() || TheCards().result; }

std::optional<int> Poll() {
  host::Poll();
  return std::exchange(TheCards().result, std::nullopt);
}

int Wait() {
  TheCards().finished.WaitUntil([] { return !TheCards().completion.Pending(); });
  return std::exchange(TheCards().result, std::nullopt).value_or(kNoCard);
}

fs::path Folder(Slot slot) {
  // Port 0, slot 0 gives "card1"; port 1, slot 2 gives "card2-3".
  const std::string behindMultitap = slot.slot == 0 ? "" : "-" + std::to_string(slot.slot + 1);
  return GetSettings().dataDirectory / ("card" + std::to_string(slot.port + 1) + behindMultitap);
}

void Insert(Slot slot, Inserted card) {
  SlotState* state = TheCards().StateOf(slot);
  if (!state || GetSettings().dataDirectory.empty()) return;
  *state = {};
  DropFiles(slot);
  // CardIn sees the folder again because the state was reset above. Without a folder, the same
  // card becomes a new formatted one.
  if (card == Inserted::TheSameCard && CardIn(slot)) return;
  CardFolder(Folder(slot)).Reset(card != Inserted::NewUnformatted);
}

void Remove(Slot slot) {
  if (SlotState* state = TheCards().StateOf(slot)) state->removed = true;
  DropFiles(slot);
}

void SetFault(Fault fault) { TheCards().fault = fault; }

std::optional<int> Strike(Slot slot) {
  if (!ShouldFail(FaultSite::Card)) return std::nullopt;
  return Suffer(slot);
}

}  // namespace host::card

#pragma once

// The memory cards. A card is the folder "card<port + 1>[-<slot + 1>]" of the data folder; one that holds a file
// ".unformatted" is not formatted. A written file replaces the old one in one step when it is closed, and not at all
// after a failed write.
//
// One request is in flight at a time. A request returns false when it is refused for that reason; its result comes
// from Poll or Wait, and the memory it was given must last until then.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/base/FileImage.h"

namespace host::card {

inline constexpr int kCapacityKb = 8000;
inline constexpr int kMaxOpenFiles = 3;
inline constexpr size_t kMaxNameLength = 31;

struct Slot {
  int port = 0;
  int slot = 0;

  /// From port times 256 plus slot.
  static constexpr Slot FromAddress(int address) { return {address >> 8, address & 0xFF}; }
  bool operator==(const Slot&) const = default;
};

/// Results from 0 up are success: a count, a position or a descriptor.
enum Result : int {
  kOk = 0,
  kChanged = -1,  ///< the first GetInfo of a formatted card since it was put in
  kUnformatted = -2,
  kFull = -3,
  kNoEntry = -4,  ///< from MakeDirectory and Rename also: the name is taken
  kDenied = -5,
  kNotEmpty = -6,
  kTooManyOpen = -7,
  kReplaceFailed = -8,
  kNoCard = -10,
};

enum OpenFlag : int { kRead = 0x1, kWrite = 0x2, kCreate = 0x200 };
using Origin = SeekOrigin;
enum class Type { None = 0, Card = 2 };

struct Info {
  Type type = Type::None;
  int freeKb = 0;
  bool formatted = false;
};

struct DirectoryEntry {
  std::string name;
  uint32_t size = 0;  ///< bytes of a file, entries of a directory
  bool directory = false;
};

// ---- Requests

/// `info` may be null.
bool GetInfo(Slot slot, Info* info);
bool Format(Slot slot);
bool Unformat(Slot slot);
/// How many more entries the directory can take.
bool EntrySpace(Slot slot, std::string_view directory);
bool MakeDirectory(Slot slot, std::string_view path);
/// The entries that match `pattern`, whose last name may end in '*', sorted; "." and ".." lead a folder's entries.
/// The result is their number, 0 without a match. With `resume`, goes on where the last listing stopped.
bool List(Slot slot, std::string_view pattern, bool resume, std::span<DirectoryEntry> entries);
/// A file, or an empty directory.
bool Delete(Slot slot, std::string_view path);
/// Within its directory.
bool Rename(Slot slot, std::string_view path, std::string_view newName);

/// Opening to write without kRead starts an empty file.
bool Open(Slot slot, std::string_view path, int flags);
/// A read or write that fails or falls short closes the descriptor.
bool Read(int descriptor, ByteSpan buffer);
bool Write(int descriptor, ByteView bytes);
bool Seek(int descriptor, int offset, Origin origin);
bool Close(int descriptor);

/// Whether a request has been made whose result nobody has taken.
bool Pending();
/// Takes the result, if the request has finished. A polling call.
std::optional<int> Poll();
/// Waits for the result and takes it; kNoCard when there is no request.
int Wait();

// ---- For the launcher, the input file and tests

std::filesystem::path Folder(Slot slot);
/// What Insert puts in the slot.
enum class Inserted {
  TheSameCard,     ///< the card that was in the slot, or a new formatted one if it never had one
  NewFormatted,    ///< a new, empty, formatted card in place of the slot's old one
  NewUnformatted,  ///< a new, unformatted card in place of the slot's old one
};
/// A new data folder starts with a card in port 0. A new card replaces the slot's folder.
void Insert(Slot slot, Inserted card = Inserted::TheSameCard);
void Remove(Slot slot);

enum class Fault { Removed, Full, Failed, ShortWrite };
/// What a request suffers when FaultSite::Card strikes; Failed, which gives kNoCard, until this is called.
void SetFault(Fault fault);
/// For the file service, whose card files are card operations too: the result that FaultSite::Card gives this
/// operation on the slot, having suffered it as a request would, or nothing when it does not strike.
std::optional<int> Strike(Slot slot);

}  // namespace host::card

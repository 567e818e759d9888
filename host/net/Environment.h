#pragma once

// The stack's configuration environment: what the configuration modules build from a saved combination or from a
// data block, and hand to ApplyEnvironment. A root holds pairs; a pair names an interface entry and a device entry
// and holds their records once they are merged in or written. Records, the root and its pairs take room from the
// environment's allocation area, whose size the caller chooses, as the stack's own allocator would.
//
// Loading reads the database through host::file, so it waits: call it from a thread.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/net/ConfigDatabase.h"

namespace host::net {

/// The sizes that the stack's records take from an allocation area.
inline constexpr size_t kRootSize = 44;
inline constexpr size_t kPairSize = 40;
inline constexpr size_t kRecordSize = 352;

inline constexpr int kEnvironmentNoMemory = -2;
/// The entry holds an encoded field and the environment asks for no decoding.
inline constexpr int kEncodedEntry = -15;
/// ApplyEnvironment: the first pair has no interface record.
inline constexpr int kNothingToApply = -1;

/// The database of a device name ("mc0:") is the one in its usual place; any other name is a path.
std::string DatabasePath(std::string_view name);

struct Command {
  enum class Code : int { NameServer = 1, Route = 3 };
  enum RouteFlag : uint32_t { kHasGateway = 4 };
  Code code = Code::NameServer;
  Ipv4 address = 0;  ///< a name server's
  Ipv4 destination = 0, gateway = 0, mask = 0;
  uint32_t flags = 0;
};

/// An interface or device record. Texts that are absent are unset; numbers hold their unset values until set.
struct NetRecord {
  std::map<std::string, std::string, std::less<>> texts;
  std::map<std::string, int, std::less<>> numbers;
  std::vector<Command> commands;
  int redialCount = 0;

  std::string_view Text(std::string_view key) const;
  /// `unset` when the record has no such number.
  int Number(std::string_view key, int unset = -1) const;
};

struct NetPair {
  std::string displayName;
  std::string attachInterface;  ///< a system name of the database
  std::string attachDevice;
  std::unique_ptr<NetRecord> interface;
  std::unique_ptr<NetRecord> device;
};

struct NetRoot {
  std::vector<NetPair> pairs;
};

class Environment {
 public:
  explicit Environment(size_t capacity) : mCapacity(capacity) {}

  /// Forgets everything and frees the whole area.
  void Reset(size_t capacity);
  void Reset() { Reset(mCapacity); }
  /// Takes `size` bytes, rounded up to a word; false when the area cannot give them.
  bool Allocate(size_t size);
  /// The memory base moves up to the current pointer: what follows cannot reclaim what came before.
  void Seal() { mBase = (mUsed + 3) & ~size_t{3}; }
  size_t Used() const { return mUsed; }

  /// When set, encoded entries are not decoded, and loading one fails with kEncodedEntry.
  bool noDecode = false;
  std::optional<NetRoot> root;
  /// The record being written, before it is linked into the first pair.
  std::unique_ptr<NetRecord> current;
  /// The database that the last LoadEntry read, which MergeEntries reads too.
  std::string database;

 private:
  size_t mCapacity;
  size_t mUsed = 0;
  size_t mBase = 0;
};

/// Reads the combination of that user name into a fresh root with one pair. A negative DatabaseError, kEncodedEntry
/// or kEnvironmentNoMemory.
int LoadEntry(std::string_view database, std::string_view userName, Environment& environment);
/// Reads the interface and device entries that the pairs attach into their records, translating PPP over Ethernet
/// to interface type 2 with pppoe 1. kNoDatabase when an attached entry is missing.
int MergeEntries(Environment& environment);

/// Applies the first pair's records, as Configure does; kNothingToApply without an interface record.
int ApplyEnvironment(const Environment& environment);

/// Whether inetctl's automatic mode is on. It is recorded for the modules that read it; the simulated interface
/// starts of itself either way.
void SetAutomaticMode(bool on);
bool AutomaticMode();

}  // namespace host::net

/*
 * Serves files of the disc, the host folder and the memory cards through one table of descriptors.
 * Open splits the path at its device and picks an opener: a disc file keeps its extent and is read
 * from the drive as needed, while a host or card file is loaded whole and changed in memory. Such
 * a file gets a store function at Open, and its changes reach the device when Close calls it. Load
 * and Save are built from the same calls.
 */
#include "host/disc/FileService.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "host/base/OsFile.h"
#include "host/card/CardFolder.h"
#include "host/disc/Drive.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"

namespace host::file {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxOpenFiles = 32;

/// A file of the disc is read in place; any other is held as an image until it is closed.
struct OpenFile {
  int flags = 0;
  // Set for disc files alone, where it sends Read to the drive; of `image` these use just the
  // position.
  std::optional<disc::Extent> extent;
  FileImage image;
  // Present whenever kWrite is set, since the host and card openers fill it and the disc refuses
  // writing; Close relies on that.
  std::function<int(ByteView)> store;
  bool writeFailed = false;

  size_t Size() const { return extent ? extent->size : image.contents.size(); }
};

struct OpenFiles {
  // Files still open are dropped without being stored.
  void OnIopReboot() { table = {}; }

  /// Shared, since a reader that waits for the drive may see its descriptor closed meanwhile.
  std::array<std::shared_ptr<OpenFile>, kMaxOpenFiles> table;
};

std::shared_ptr<OpenFile> Find(int descriptor) {
  return descriptor >= 0 && descriptor < kMaxOpenFiles ? Device<OpenFiles>().table[descriptor] : nullptr;
}

/// A path, split at its device.
struct Location {
  explicit Location(std::string_view path) {
    // Without a colon, npos + 1 wraps to 0, so the device is empty and the whole path is the name;
    // Open then ends in kNoDevice.
    const size_t nameStart = path.find(':') + 1;
    device = path.substr(0, nameStart);
    name = path.substr(nameStart);
    std::ranges::replace(name, '\\', '/');
  }

  bool OnDisc() const { return device == "cdrom0:" || device == "cdrom:"; }
  bool OnHost() const { return (device == "host0:" || device == "host:") && !GetSettings().dataDirectory.empty(); }

  bool OnCard() const { return device == "mc0:" || device == "mc1:"; }
  card::Slot CardSlot() const { return {device[2] - '0', 0}; }

  std::optional<card::CardFolder> Card() const {
    if (!OnCard()) return std::nullopt;
    const auto card = card::CardIn(CardSlot());
    // An unformatted card counts as no card, so callers answer kNoDevice.
    return card && card->Formatted() ? card : std::nullopt;
  }

  /// Each open, store, new directory and removal on a card is a card operation, which a test can make fail: 0, or
  /// the error of that failure. A pulled card is no device; one still in failed to answer.
  int CardFault() const {
    if (!OnCard()) return 0;
    const auto struck = card::Strike(CardSlot());
    if (!struck) return 0;
    if (*struck == card::kFull) return kFull;
    return card::CardIn(CardSlot()) ? kIoError : kNoDevice;
  }

  std::optional<fs::path> HostPath() const { return PathBelow(GetSettings().dataDirectory / "host", name); }

  std::string device;
  std::string name;
};

int FromCardResult(int result) {
  switch (result) {
    case card::kOk:
      return 0;
    case card::kFull:
      return kFull;
    case card::kNoEntry:
      return kNoEntry;
    case card::kDenied:
    case card::kNotEmpty:
      return kDenied;
    default:
      return kIoError;
  }
}

int OpenOnDisc(const Location& location, OpenFile& file) {
  if (file.flags & kWrite) return kDenied;
  // A disc's names hold no colon, so a second device in a path names nothing there.
  if (location.name.find(':') != std::string::npos) return kNoEntry;
  // The lookup drops a device prefix, so without the check above the name "host0:A" would find A.
  file.extent = disc::Search(location.name);
  return file.extent ? 0 : kNoEntry;
}

int TakeContents(std::optional<Bytes> contents, bool exists, OpenFile& file) {
  // Contents that are missing though the file exists mean a failed read; going on with an empty
  // image would replace the old file at Close.
  if (!contents && exists) return kIoError;
  if (!contents && !(file.flags & kCreate)) return kNoEntry;
  if (contents && !(file.flags & kTruncate)) file.image.contents = std::move(*contents);
  return 0;
}

int OpenOnHost(const Location& location, OpenFile& file) {
  const auto path = location.HostPath();
  if (!path) return kDenied;
  // The path is copied, since the Location is gone by the time Close calls this. A failure to
  // create the folders shows when the file is written.
  file.store = [path = *path](ByteView contents) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    return ReplaceOsFile(path, contents) ? 0 : kIoError;
  };
  std::error_code error;
  return TakeContents(ReadOsFile(*path), fs::exists(*path, error), file);
}

int OpenOnCard(const Location& location, OpenFile& file) {
  if (const int fault = location.CardFault()) return fault;
  const auto card = location.Card();
  if (!card) return kNoDevice;
  // A store that the card refuses fails here already, before the program writes.
  if (const int result = file.flags & kWrite ? card->CheckStore(location.name, 1) : 0) return FromCardResult(result);
  // The card is looked up again, since it may have been pulled since Open, and the store is a card
  // operation of its own.
  file.store = [location](ByteView contents) -> int {
    if (const int fault = location.CardFault()) return fault;
    const auto card = location.Card();
    return card ? FromCardResult(card->Store(location.name, contents)) : kNoDevice;
  };
  const auto matches = card->List(location.name);
  return TakeContents(card->Load(location.name), matches && !matches->empty(), file);
}

}  // namespace

int Open(std::string_view path, int flags) {
  if (ShouldFail(FaultSite::File)) return kIoError;
  const Location location(path);
  const auto file = std::make_shared<OpenFile>();
  file->flags = flags;
  // An unknown device also goes to OpenOnCard, where CardFault gives 0 and Card gives none, hence
  // kNoDevice.
  const auto open = location.OnDisc() ? OpenOnDisc : location.OnHost() ? OpenOnHost : OpenOnCard;
  if (const int result = open(location, *file); result < 0) return result;

  auto& table = Device<OpenFiles>().table;
  const auto free = std::find(table.begin(), table.end(), nullptr);
  if (free == table.end()) return kTooManyOpen;
  *free = file;
  return static_cast<int>(free - table.begin());
}

int Read(int descriptor, ByteSpan buffer) {
  const auto file = Find(descriptor);
  if (!file || !(file->flags & kRead)) return kBadDescriptor;
  if (ShouldFail(FaultSite::File)) return kIoError;
  if (!file->extent) return file->image.Read(buffer);

  const size_t position = file->image.position;
  // Cut at the end of the file: 5000 bytes, read from 4096 with room for 2048, give 904. At the
  // end itself the result is 0.
  buffer = buffer.first(std::min(buffer.size(), file->Size() - position));
  if (disc::Read(file->extent->sector, buffer, static_cast<uint32_t>(position)) != disc::Error::None) return kIoError;
  // Moves only after a successful read, so a failed one can be repeated from the same place.
  file->image.position = position + buffer.size();
  return static_cast<int>(buffer.size());
}

int Write(int descriptor, ByteView bytes) {
  const auto file = Find(descriptor);
  if (!file || !(file->flags & kWrite)) return kBadDescriptor;
  if (ShouldFail(FaultSite::File)) {
    // Remembered so that Close reports the failure and keeps the old file instead of storing an
    // incomplete one.
    file->writeFailed = true;
    return kIoError;
  }
  if (file->flags & kAppend) file->image.position = file->Size();
  return file->image.Write(bytes);
}

int Seek(int descriptor, int offset, Origin origin) {
  const auto file = Find(descriptor);
  if (!file) return kBadDescriptor;
  const auto target = SeekTarget(file->image.position, file->Size(), offset, origin);
  return target ? static_cast<int>(file->image.position = *target) : kInvalid;
}

int Close(int descriptor) {
  const auto file = Find(descriptor);
  if (!file) return kBadDescriptor;
  // The descriptor is free from here, whatever the store returns; `file` keeps the contents alive
  // for it.
  Device<OpenFiles>().table[descriptor].reset();
  if (!(file->flags & kWrite)) return 0;
  // After a failed write nothing is stored. Otherwise the store runs even if nothing was written,
  // which is how a new or truncated file comes to exist empty.
  return file->writeFailed || ShouldFail(FaultSite::File) ? kIoError : file->store(file->image.contents);
}

int MakeDirectory(std::string_view path) {
  const Location location(path);
  if (location.OnCard()) {
    if (const int fault = location.CardFault()) return fault;
    const auto card = location.Card();
    if (!card) return kNoDevice;
    const auto matches = card->List(location.name);
    return matches && !matches->empty() ? kExists : FromCardResult(card->MakeDirectory(location.name));
  }
  if (!location.OnHost()) return kNoDevice;
  const auto place = location.HostPath();
  if (!place) return kDenied;
  std::error_code error;
  // create_directories gives false both on an error and when the folder was there already; `error`
  // tells them apart.
  return fs::create_directories(*place, error) ? 0 : error ? kIoError : kExists;
}

int Remove(std::string_view path) {
  const Location location(path);
  if (location.OnCard()) {
    if (const int fault = location.CardFault()) return fault;
    const auto card = location.Card();
    return card ? FromCardResult(card->Delete(location.name)) : kNoDevice;
  }
  if (!location.OnHost()) return kNoDevice;
  const auto place = location.HostPath();
  if (!place) return kDenied;
  std::error_code error;
  // False without an error means that there was nothing to remove.
  return fs::remove(*place, error) ? 0 : error ? kDenied : kNoEntry;
}

std::optional<Bytes> Load(std::string_view path) {
  const int descriptor = Open(path);
  if (descriptor < 0) return std::nullopt;
  Bytes contents(Find(descriptor)->Size());
  // A short read counts as a failure, so the caller never gets part of a file.
  const bool whole = Read(descriptor, contents) == std::ssize(contents);
  Close(descriptor);
  if (!whole) return std::nullopt;
  return contents;
}

int Save(std::string_view path, ByteView contents) {
  const int descriptor = Open(path, kWrite | kCreate | kTruncate);
  if (descriptor < 0) return descriptor;
  Write(descriptor, contents);  // Close reports its failure too.
  return Close(descriptor);
}

int DeviceControl(std::string_view device, int /*command*/) {
  return device == "pfs:" || device == "hdd:" || device == "dev9x:" ? 0 : kNoDevice;
}

int FormatDevice(std::string_view /*device*/, std::string_view /*blockDevice*/, int /*zoneSize*/) { return kNoDevice; }
int Mount(std::string_view /*device*/, std::string_view /*blockDevice*/) { return kNoDevice; }

}  // namespace host::file

#pragma once

// Every image, font, text and model of the menu, known by a 32-bit hash of its name. Resources come in sets of two
// archive members: "<set>.tbl", 16-byte records ended by one of type 255, and "<set>.dat", their data in the same
// order. The manager also owns the video memory that all textures and fonts are uploaded into before they are drawn.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "kioska/gfx/Vram.h"
#include "kioska/res/Resource.h"

namespace kioska {

class txFont;
class Text;

/// The hash of the first 30 characters of a name, case folded. Stored tables depend on its exact arithmetic.
uint32_t ResNameHash(std::string_view name);
/// Turns 'A' to 'Z' into 'a' to 'z' in place; every other byte stays.
void DowncaseString(std::string& text);

/// A resource record as a table stores it.
struct ResTag {
  static constexpr size_t kSize = 16;
  static constexpr uint8_t kUsed = 1;

  uint32_t hash = 0;
  uint32_t group = 0;
  uint16_t param = 0;  ///< textures: the mip-level bias; in a slot, bit 0 of the low byte marks a looked-up resource
  uint8_t frames = 0;
  ResType type = ResType::End;
  uint32_t size = 0;  ///< of the record's data

  static ResTag Read(host::ByteView bytes);
  void Write(host::Bytes& out) const;
};

/// Builds a model from its data; the 3-D part of the program sets it. `copy` says whether the model keeps a copy.
using ModelFactory = std::function<std::unique_ptr<Resource>(host::ByteView data, bool copy)>;
void SetModelFactory(ModelFactory factory);

/// The sixteen areas of video memory, in this order.
enum class ResArea : int { Texture, Clut, FontTexture, FontClut, Mip1, FontMip1 = Mip1 + 6, Count = FontMip1 + 6 };

class ResMan {
 public:
  static constexpr int kMenuSlots = 512;
  static constexpr int kTextureSide = 256;

  explicit ResMan(int slots);
  ~ResMan();
  ResMan(const ResMan&) = delete;
  ResMan& operator=(const ResMan&) = delete;

  /// Loads the set "<name>.tbl" / "<name>.dat". A missing or damaged set is reported and loads nothing: -1.
  int Load(std::string_view set);
  /// The same from memory; a table or data that end early stop the walk: -1.
  int LoadFromMemory(host::ByteView table, host::ByteView data);
  /// Builds one resource into the first free slot; -1 for an unknown type, damaged data or no free slot.
  int Create(const ResTag& record, host::ByteView data);
  /// A model by name, from the archive when no data is given.
  int AddModel(std::string_view name, host::ByteView data = {});

  /// The first resource of that hash (and group) whose type lies in first..last; first 255 matches all types.
  Resource* Find(uint32_t hash, int first, int last);
  Resource* Find(uint32_t hash, uint32_t group, int first, int last);
  MapRes* GetMap(std::string_view name);
  MapRes* GetMap(uint32_t hash);
  txFont* GetFont(std::string_view name);
  Text* GetText(std::string_view name);

  int DeleteTag(int slot);
  int DeleteByHash(uint32_t hash, int first, int last);
  int DeleteByGroup(uint32_t group, int first, int last);
  int DeleteByType(int first, int last);

  void Dump() const;
  void DumpToFile(std::string_view path) const;

  int TexTBP() const { return Area(ResArea::Texture); }
  int ClutTBP() const { return Area(ResArea::Clut); }
  int FontTBP() const { return Area(ResArea::FontTexture); }
  int FontClutTBP() const { return Area(ResArea::FontClut); }
  /// Level 1 to 6.
  int MipTBP(int level) const { return Area(static_cast<ResArea>(static_cast<int>(ResArea::Mip1) + level - 1)); }
  int FontMipTBP(int level) const {
    return Area(static_cast<ResArea>(static_cast<int>(ResArea::FontMip1) + level - 1));
  }

  int SlotCount() const { return static_cast<int>(mSlots.size()); }
  const ResTag& SlotTag(int slot) const { return mSlots.at(slot).tag; }

 private:
  struct Slot {
    ResTag tag;
    std::unique_ptr<Resource> object;  ///< a side table: records never hold pointers
  };

  int Area(ResArea area) const { return mAreas[static_cast<int>(area)].tbp; }
  static bool TypeMatches(ResType type, int first, int last);

  std::vector<Slot> mSlots;
  std::array<VramBlock, static_cast<int>(ResArea::Count)> mAreas{};
};

/// The program's one manager, null outside the menu phase.
ResMan* TheResMan();
void SetResMan(ResMan* manager);

/// A resource set's two members, written from records and their data.
struct ResSetBytes {
  host::Bytes table;
  host::Bytes data;
};
ResSetBytes WriteResourceSet(const std::vector<std::pair<ResTag, host::Bytes>>& resources);

// ---- The application table

enum class AppKind : uint32_t { End = 0, Program = 1, Movie = 2 };

struct AppInfo {
  static constexpr size_t kRecordSize = 232;
  static constexpr size_t kNameSize = 16;
  static constexpr size_t kPathOffset = 16;
  static constexpr size_t kKindOffset = 208;

  std::string name;
  std::string path;
  AppKind kind = AppKind::End;

  void Write(host::Bytes& out) const;
};

/// Reads the member "AppInfo" and clamps the current application into it. A missing or damaged table, or one without
/// an end record, is reported and the program stops: nothing could be started.
int LoadAppInfo();
const std::vector<AppInfo>& Apps();
/// The path of application `index`, or empty.
std::string AppPath(int index);
/// For tests: a table without the archive.
void SetApps(std::vector<AppInfo> apps);

}  // namespace kioska

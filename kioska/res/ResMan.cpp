/*
 * Builds game-menu resources from a table of fixed-size tags plus one run of data bytes, and keeps
 * each object in a slot until it is deleted. Loading checks the whole table first, then creates
 * the objects in order; look-ups and deletions walk the slots by name hash, group and a range of
 * type numbers. A slot whose type is End is free, and every step here relies on that mark. The
 * application list at the end is separate: it is read from the archive and replaced as a whole.
 * The manager pointer, the model factory and that list are shared state of this code, and the
 * factory has to be set before a model can load.
 */
#include "kioska/res/ResMan.h"

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/base/Format.h"
#include "host/disc/FileService.h"
#include "host/kernel/System.h"
#include "kioska/app/FfArchive.h"
#include "kioska/app/Launcher.h"
#include "kioska/app/Text.h"
#include "kioska/gfx/Font.h"
#include "kioska/res/TexRes.h"

namespace kioska {
namespace {

// Names that agree in their first 30 characters, case aside, get the same hash.
constexpr size_t kHashedCharacters = 30;
constexpr uint32_t kGolden = 0x9E37'79B9;
// Given as the lower bound of a type range, this turns the type test off, whatever the upper bound
// is.
constexpr int kAnyType = 255;

ResMan* gResMan = nullptr;
ModelFactory gModelFactory;
std::vector<AppInfo> gApps;

// Every step can be undone, so no bits of the state are lost. The order and the shift counts
// decide the hashes, which must equal those stored in the resource tables.
void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= b, a -= c, a ^= c >> 13;
  b -= c, b -= a, b ^= a << 8;
  c -= a, c -= b, c ^= b >> 13;
  a -= b, a -= c, a ^= c >> 12;
  b -= c, b -= a, b ^= a << 16;
  c -= a, c -= b, c ^= b >> 5;
  a -= b, a -= c, a ^= c >> 3;
  b -= c, b -= a, b ^= a << 10;
  c -= a, c -= b, c ^= b >> 15;
}

/// A byte as the stored tables took it: sign-extended.
uint32_t Signed(char byte) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte))); }

// End counts as unknown, so it can't be created as a resource. A new type needs an entry here and
// a case in Create.
bool KnownType(ResType type) {
  switch (type) {
    case ResType::Texture:
    case ResType::MultiTexture:
    case ResType::Model:
    case ResType::Font:
    case ResType::Text:
      return true;
    default:
      return false;
  }
}

}  // namespace

void DowncaseString(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// Cuts the name at 30 characters or at a zero byte, whichever comes first, and hashes it in blocks
// of 12. A name of 30 characters takes two rounds of the loop and leaves a tail of 6.
uint32_t ResNameHash(std::string_view name) {
  std::string key(name.substr(0, std::min({name.size(), kHashedCharacters, name.find('\0')})));
  DowncaseString(key);
  uint32_t a = kGolden, b = kGolden, c = 0;
  const char* k = key.data();
  size_t length = key.size();
  // Lowest byte first, but added rather than combined, so a byte from 0x80 up borrows from those
  // above it. The bytes 80 01 00 00 give 0xFFFFFF80 + 0x100 = 0x80, where a plain load would give
  // 0x180.
  const auto word = [&](size_t i) {
    return Signed(k[i]) + (Signed(k[i + 1]) << 8) + (Signed(k[i + 2]) << 16) + (Signed(k[i + 3]) << 24);
  };
  while (length >= 12) {
    a += word(0), b += word(4), c += word(8);
    Mix(a, b, c);
    k += 12;
    length -= 12;
  }
  // This is the length of the tail, 0 to 11, not of the whole name. It takes the low byte of c,
  // which is why the tail bytes 9 to 11 start at bit 8.
  c += static_cast<uint32_t>(length);
  switch (length) {
    case 11:
      c += Signed(k[10]) << 24;
      [[fallthrough]];
    case 10:
      c += Signed(k[9]) << 16;
      [[fallthrough]];
    case 9:
      c += Signed(k[8]) << 8;
      [[fallthrough]];
    case 8:
      b += Signed(k[7]) << 24;
      [[fallthrough]];
    case 7:
      b += Signed(k[6]) << 16;
      [[fallthrough]];
    case 6:
      b += Signed(k[5]) << 8;
      [[fallthrough]];
    case 5:
      b += Signed(k[4]);
      [[fallthrough]];
    case 4:
      a += Signed(k[3]) << 24;
      [[fallthrough]];
    case 3:
      a += Signed(k[2]) << 16;
      [[fallthrough]];
    case 2:
      a += Signed(k[1]) << 8;
      [[fallthrough]];
    case 1:
      a += Signed(k[0]);
      break;
    default:
      break;
  }
  Mix(a, b, c);
  return c;
}

// The reads follow the stored layout, 16 bytes in all, and must keep the same order as Write. The
// caller makes sure that the bytes are there.
ResTag ResTag::Read(host::ByteView bytes) {
  host::ByteReader reader(bytes);
  ResTag tag;
  tag.hash = reader.U32();
  tag.group = reader.U32();
  tag.param = reader.U16();
  tag.frames = reader.U8();
  // Any byte value is accepted here; Create turns unknown types away.
  tag.type = static_cast<ResType>(reader.U8());
  tag.size = reader.U32();
  return tag;
}

void ResTag::Write(host::Bytes& out) const {
  host::ByteWriter writer;
  writer.U32(hash).U32(group).U16(param).U8(frames).U8(static_cast<uint8_t>(type)).U32(size);
  const host::Bytes bytes = writer.Release();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void SetModelFactory(ModelFactory factory) { gModelFactory = std::move(factory); }

// A negative count gives an empty table, in which nothing can be stored.
ResMan::ResMan(int slots) : mSlots(std::max(slots, 0)) {
  const auto alloc = [this](ResArea area, int side, VramType type) {
    mAreas[static_cast<int>(area)] = VramAlloc(side, side, type);
  };
  host::Print("Allocating texture buffers\n");
  alloc(ResArea::Texture, kTextureSide, VramType::Ct32);
  alloc(ResArea::Clut, 16, VramType::Ct32);
  host::Print("Allocating mip buffers\n");
  // Each level has half the side of the one before. The area is found by adding to Mip1, so the
  // six enumerators must stay consecutive; the same goes for the font's levels below.
  for (int n = 1; n <= 6; ++n) {
    alloc(static_cast<ResArea>(static_cast<int>(ResArea::Mip1) + n - 1), kTextureSide >> n, VramType::Ct32);
  }
  host::Print("Allocating font texture & mip buffers\n");
  alloc(ResArea::FontTexture, kTextureSide, VramType::T8H);
  alloc(ResArea::FontClut, 16, VramType::Ct32);
  for (int n = 1; n <= 6; ++n) {
    alloc(static_cast<ResArea>(static_cast<int>(ResArea::FontMip1) + n - 1), kTextureSide >> n, VramType::T8H);
  }
}

// The body runs before the members are destroyed, so the slots' objects still exist while the
// areas are freed.
ResMan::~ResMan() {
  for (const VramBlock& area : mAreas) VramFree(area.tbp, area.format);
}

// The set "menu" is read from "menu.tbl" and "menu.dat". Both buffers end with this call, so what
// is built must not depend on them afterwards.
int ResMan::Load(std::string_view set) {
  const std::string name(set);
  const std::optional<host::Bytes> table = FfLoad(name + ".tbl");
  const std::optional<host::Bytes> data = FfLoad(name + ".dat");
  if (!table || !data) {
    host::Printf("Error: resource set %s is missing\n", name.c_str());
    return -1;
  }
  return LoadFromMemory(*table, *data) < 0 ? (host::Printf("Error: resource set %s is damaged\n", name.c_str()), -1)
                                           : 0;
}

int ResMan::LoadFromMemory(host::ByteView table, host::ByteView data) {
  // Checked whole before anything is built, so that a damaged set leaves nothing half loaded.
  std::vector<ResTag> records;
  // 64 bits wide, because two sizes of 0x80000000 would add up to 0 in 32 bits and pass the check
  // against the data.
  uint64_t total = 0;
  for (size_t at = 0;; at += ResTag::kSize) {
    // Tested before each read. A table that runs out before its End record is refused.
    if (at + ResTag::kSize > table.size()) return -1;
    const ResTag tag = ResTag::Read(table.subspan(at, ResTag::kSize));
    if (tag.type == ResType::End) break;
    total += tag.size;
    records.push_back(tag);
  }
  if (total > data.size()) return -1;
  size_t offset = 0;
  // The data lie back to back without padding: sizes 100 and 40 start at 0 and 100. The offset
  // moves on even when Create refuses a record, so the later ones still get their own bytes.
  for (const ResTag& record : records) {
    Create(record, data.subspan(offset, record.size));
    offset += record.size;
  }
  return 0;
}

int ResMan::Create(const ResTag& record, host::ByteView data) {
  // May be the end of the table; it is tested below before it is used. Names already present are
  // not looked for, so two slots can carry the same hash.
  auto slot = std::ranges::find_if(mSlots, [](const Slot& s) { return s.tag.type == ResType::End; });
  if (!KnownType(record.type)) {
    host::Printf("unknown resource type: %d\n", static_cast<int>(record.type));
    return -1;
  }
  if (slot == mSlots.end()) {
    host::Print("Error: the resource table is full\n");
    return -1;
  }
  // The slot is filled only once the object exists, so a failure leaves it free.
  std::unique_ptr<Resource> object;
  switch (record.type) {
    case ResType::Texture:
      object = std::make_unique<TexRes>(data, nullptr, record.param, this);
      break;
    case ResType::MultiTexture:
      object = std::make_unique<MultiTex>(data, record.frames, record.param, this);
      break;
    case ResType::Model:
      if (!gModelFactory) {
        host::Print("Error: models are not supported\n");
        return -1;
      }
      object = gModelFactory(data, true);
      break;
    case ResType::Font:
      object = std::make_unique<txFont>(data, this);
      break;
    case ResType::Text:
      object = std::make_unique<Text>(data);
      break;
    default:
      return -1;
  }
  if (!object) return -1;
  slot->tag = record;
  // Keeps the upper byte only: 0x1234 becomes 0x1200. The textures above were given the full
  // value.
  slot->tag.param &= 0xFF00;
  slot->object = std::move(object);
  return 0;
}

int ResMan::AddModel(std::string_view name, host::ByteView data) {
  // Declared out here because `data` may point into it until the factory has returned.
  std::optional<host::Bytes> member;
  if (data.empty()) {
    member = FfLoad(name);
    if (!member) return -1;
    data = *member;
  }
  if (!gModelFactory) return -1;
  auto slot = std::ranges::find_if(mSlots, [](const Slot& s) { return s.tag.type == ResType::End; });
  if (slot == mSlots.end()) return -1;
  // A model built on data in place keeps no pointer into it: the factory copies what it loaded itself.
  std::unique_ptr<Resource> object = gModelFactory(data, member.has_value());
  if (!object) return -1;
  slot->tag = {.hash = ResNameHash(name), .type = ResType::Model};
  slot->object = std::move(object);
  return 0;
}

// Both ends are included: 120 to 255 accepts 130 and refuses 100.
bool ResMan::TypeMatches(ResType type, int first, int last) {
  const int t = static_cast<int>(type);
  return first == kAnyType || (t >= first && t <= last);
}

// The first match in slot order wins. The slot keeps ownership, so the pointer is good only until
// that resource is deleted.
Resource* ResMan::Find(uint32_t hash, int first, int last) {
  for (Slot& slot : mSlots) {
    // Free slots are skipped explicitly, since they hold hash 0 and would pass an open type range.
    if (slot.tag.type == ResType::End || slot.tag.hash != hash || !TypeMatches(slot.tag.type, first, last)) continue;
    slot.tag.param |= ResTag::kUsed;
    return slot.object.get();
  }
  return nullptr;
}

Resource* ResMan::Find(uint32_t hash, uint32_t group, int first, int last) {
  for (Slot& slot : mSlots) {
    if (slot.tag.type == ResType::End || slot.tag.hash != hash || slot.tag.group != group ||
        !TypeMatches(slot.tag.type, first, last)) {
      continue;
    }
    slot.tag.param |= ResTag::kUsed;
    return slot.object.get();
  }
  return nullptr;
}

MapRes* ResMan::GetMap(std::string_view name) { return GetMap(ResNameHash(name)); }
// The cast is unchecked, so types 100 and 101 must be built as MapRes.
MapRes* ResMan::GetMap(uint32_t hash) { return static_cast<MapRes*>(Find(hash, 100, 101)); }
txFont* ResMan::GetFont(std::string_view name) {
  // The look-up takes fonts and every later type, so a text of the same name is what it finds; that is no font to
  // draw with (its bytes are no glyph tables), so the caller gets nothing.
  Resource* found = Find(ResNameHash(name), 120, 255);
  return found && found->Type() == ResType::Font ? static_cast<txFont*>(found) : nullptr;
}
Text* ResMan::GetText(std::string_view name) { return static_cast<Text*>(Find(ResNameHash(name), 130, 255)); }

// Returns 1 for a slot that is free already, and the deletions below add that to their counts. An
// index outside the table throws.
int ResMan::DeleteTag(int index) {
  Slot& slot = mSlots.at(index);
  if (slot.tag.type == ResType::End) {
    slot.tag.hash = slot.tag.group = 0;
    return 1;
  }
  if (!KnownType(slot.tag.type)) {
    host::Printf("Unknown type %d in ResMan::DeleteTag\n", static_cast<int>(slot.tag.type));
    return 0;
  }
  // The rest of the tag may stay as it is, because Create and AddModel replace the whole tag.
  slot.object.reset();
  slot.tag.type = ResType::End;
  slot.tag.hash = slot.tag.group = 0;
  return 1;
}

// Deletes every match, where Find stops at the first.
int ResMan::DeleteByHash(uint32_t hash, int first, int last) {
  int deleted = 0;
  for (int i = 0; i < SlotCount(); ++i) {
    if (mSlots[i].tag.hash == hash && TypeMatches(mSlots[i].tag.type, first, last)) deleted += DeleteTag(i);
  }
  return deleted;
}

int ResMan::DeleteByGroup(uint32_t group, int first, int last) {
  int deleted = 0;
  for (int i = 0; i < SlotCount(); ++i) {
    if (mSlots[i].tag.group == group && TypeMatches(mSlots[i].tag.type, first, last)) deleted += DeleteTag(i);
  }
  return deleted;
}

int ResMan::DeleteByType(int first, int last) {
  int deleted = 0;
  for (int i = 0; i < SlotCount(); ++i) {
    if (TypeMatches(mSlots[i].tag.type, first, last)) deleted += DeleteTag(i);
  }
  return deleted;
}

void ResMan::Dump() const {
  for (const Slot& slot : mSlots) {
    if (slot.tag.type == ResType::End) continue;
    // Hash and group are printed as signed numbers, so 0xFFFFFFFF appears as -1.
    host::Printf("ResDump %d, %d, %d, %d;\n", static_cast<int>(slot.tag.type), static_cast<int32_t>(slot.tag.hash),
                 static_cast<int32_t>(slot.tag.group), slot.tag.param & ResTag::kUsed);
  }
}

void ResMan::DumpToFile(std::string_view path) const {
  const int file = host::file::Open(path, host::file::kWrite | host::file::kCreate | host::file::kTruncate);
  if (file < 0) return;
  for (const Slot& slot : mSlots) {
    if (slot.tag.type == ResType::End) continue;
    const std::string line =
        host::Format("ResDump %d, %d, %d, %d;\n", static_cast<int>(slot.tag.type), static_cast<int32_t>(slot.tag.hash),
                     static_cast<int32_t>(slot.tag.group), slot.tag.param & ResTag::kUsed);
    host::file::Write(file, host::AsBytes(line));
  }
  host::file::Close(file);
}

ResMan* TheResMan() { return gResMan; }
// The pointer is only stored: the previous manager is not deleted, and the caller keeps ownership.
void SetResMan(ResMan* manager) { gResMan = manager; }

// The counterpart of LoadFromMemory. Resources of 100 and 40 bytes give three records and 140
// bytes of data; the size in a given tag is replaced by the real one.
ResSetBytes WriteResourceSet(const std::vector<std::pair<ResTag, host::Bytes>>& resources) {
  ResSetBytes set;
  for (const auto& [tag, bytes] : resources) {
    ResTag record = tag;
    record.size = static_cast<uint32_t>(bytes.size());
    record.Write(set.table);
    set.data.insert(set.data.end(), bytes.begin(), bytes.end());
  }
  // LoadFromMemory refuses a table without this closing record.
  ResTag{}.Write(set.table);
  return set;
}

void AppInfo::Write(host::Bytes& out) const {
  host::ByteWriter writer;
  // At least one fill byte follows the name, however long it is; the path below is cut in the same
  // way.
  writer.Text(name.substr(0, kNameSize - 1)).Fill(kNameSize - std::min(name.size(), kNameSize - 1));
  writer.Text(path.substr(0, kKindOffset - kPathOffset - 1));
  writer.Fill(kKindOffset - writer.Position());
  writer.U32(static_cast<uint32_t>(kind)).Fill(kRecordSize - kKindOffset - 4);
  const host::Bytes bytes = writer.Release();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

int LoadAppInfo() {
  const std::optional<host::Bytes> member = FfLoad("AppInfo");
  if (!member) host::Halt("The menu archive has no application table (AppInfo).");
  std::vector<AppInfo> apps;
  for (size_t at = 0;; at += AppInfo::kRecordSize) {
    if (at + AppInfo::kRecordSize > member->size()) host::Halt("The application table (AppInfo) has no end record.");
    host::ByteReader reader(host::ByteView(*member).subspan(at, AppInfo::kRecordSize));
    AppInfo app;
    app.name = std::string(reader.FixedText(AppInfo::kNameSize));
    // Read straight after the name, so the name's field has to end at kPathOffset.
    app.path = std::string(reader.FixedText(AppInfo::kKindOffset - AppInfo::kPathOffset));
    app.kind = static_cast<AppKind>(reader.U32());
    if (app.kind == AppKind::End) break;
    apps.push_back(std::move(app));
  }
  // Taken before the list is moved away.
  const int count = static_cast<int>(apps.size());
  SetApps(std::move(apps));
  host::Printf("%d apps\n", count);
  return count;
}

void SetApps(std::vector<AppInfo> apps) {
  gApps = std::move(apps);
  int& current = Launch().curApp;
  // Compared as int, so that an empty list gives -1 instead of wrapping round. With three apps,
  // index 5 goes back to 0.
  if (current < 0 || current > static_cast<int>(gApps.size()) - 1) current = 0;
}

const std::vector<AppInfo>& Apps() { return gApps; }

// An index outside the list gives an empty string, as does 0 while the list is empty.
std::string AppPath(int index) {
  return index >= 0 && index < static_cast<int>(gApps.size()) ? gApps[index].path : std::string();
}

}  // namespace kioska

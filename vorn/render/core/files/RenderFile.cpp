// The frame of a render file: a revision, a count, a header for each object (class, name, merge flag), and then each
// object's record, closed by a marker. All objects exist before any record is read, so names resolve in any order.

#include <algorithm>
#include <string_view>

#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/files/Streams.h"

namespace Rnd {
namespace {

constexpr int kRevision = 6;
constexpr int kFirstWithMergeFlags = 1;
constexpr int kFirstWithMarkers = 2;
constexpr uint32_t kMarker = 0xDEADDEAD;
// Class name and object name are strings of at least their closing zero, hence 2. The merge flag
// is left out because the oldest files lack it. With 10 bytes left, a count above 5 is refused.
constexpr int kSmallestHeaderBytes = 2;
constexpr int kHeadersPerCallback = 8;

// An entry applies to files older than the revision in its first column: "TexMovie" in a file of
// revision 4 becomes "Movie", while one of revision 5 keeps the name.
constexpr struct {
  int renamedIn;
  const char* before;
  const char* after;
} kRenamedClasses[] = {{3, "AnimObject", "Animatable"},     {3, "DrawObject", "Drawable"},
                       {3, "CollideObject", "Collideable"}, {3, "TransObject", "Transformable"},
                       {4, "DrawRect", "Sprite"},           {5, "TexMovie", "Movie"},
                       {6, "MeshGenerator", "Generator"}};

/// Other records look into objects of these classes as they load, so these are written first, in this order.
int SaveRank(const Object* object) {
  const ZuStr name = object->ClassName();
  if (name == "TransAnim") return 0;
  if (name == "Tex") return 1;
  if (name == "Mat") return 2;
  if (name == "Font") return 3;
  return 4;
}

// Puts the four ranked classes first and everything else after them. The sort is stable, so
// objects of the same rank keep the order of Manager::Objects() until the loop below turns the
// first four groups around. Textures a and b and a view c come out as b, a, c.
Manager::ObjectList SaveOrder() {
  Manager::ObjectList objects;
  for (const auto& [name, object] : Manager::Objects()) {
    if (!object->Internal()) objects.push_back(object);
  }
  std::ranges::stable_sort(objects, {}, SaveRank);
  auto group = objects.begin();
  for (int rank = 0; rank < 4; ++rank) {
    const auto end = std::find_if(group, objects.end(), [&](const Object* object) { return SaveRank(object) != rank; });
    // The exchange hands the start of this group to reverse and moves `group` on to the start of
    // the next. A rank without objects gives an empty range.
    std::reverse(std::exchange(group, end), end);
  }
  return objects;
}

/// One pass over one file. The load callback may delete objects or load other files at any point of it.
class FileReader {
 public:
  FileReader(Stream& in, int revision) : mIn(in), mRevision(revision) {}

  bool Read() {
    for (int left = ReadCount(mIn, kSmallestHeaderBytes); left > 0; --left) {
      if (!ReadHeader()) return false;
    }
    // Records carry no name of their own and are matched to the headers by position, so this must
    // follow the order in which the headers were read. It stops at the first record that fails.
    return !mIn.Fail() && std::ranges::all_of(mEntries, [this](const Entry& entry) { return ReadRecord(entry); });
  }

  Manager::ObjectList NewObjects() const { return Survivors(Role::Created); }
  Manager::ObjectList MergedObjects() const { return Survivors(Role::Merged); }

 private:
  enum class Role { Created, Merged, Kept };

  struct Entry {
    // Weak, because the callback may delete the object between its header and its record. It then
    // reads as null, and the record is passed over.
    WeakRef<Object> object;
    ZuStr className;
    Role role;
  };

  bool ReadHeader() {
    const ZuStr className = Manager::OldClassName(ReadValue<ZuStr>(mIn), mRevision);
    const auto name = ReadValue<ZuStr>(mIn);
    static int headers = 0;
    // Runs on every eighth header, and the count carries on from one file to the next. It has to
    // come before the Find below: a pointer found earlier could be to an object that the callback
    // deletes.
    if ((headers = (headers + 1) % kHeadersPerCallback) == 0) LoadCallback();
    // For a file without flags the right side is not evaluated, so no byte is consumed and the
    // flag counts as set.
    const bool merge = mRevision < kFirstWithMergeFlags || ReadValue<bool>(mIn);
    // Checked before anything is created, so that a header cut short leaves no object behind.
    if (mIn.Fail()) return false;

    Object* object = Manager::Find(name);
    if (!object) {
      object = CreateOrStop(className, name);
      mEntries.push_back({object, className, Role::Created});
    } else if (AcceptsMerge(*object, className)) {
      // The role follows the flag the object had before this file. The file's own flag, set below,
      // decides only about later loads.
      mEntries.push_back({object, className, object->Merge() ? Role::Merged : Role::Kept});
    } else {
      DebugNotify(TheDebug, "Can't merge object %s\n", name.c_str());
      return false;
    }
    // An object that refuses merging goes on refusing, whatever the file says.
    if (object->Merge()) object->SetMerge(merge);
    return true;
  }

  static Object* CreateOrStop(const ZuStr& className, const ZuStr& name) {
    if (Object* object = Manager::CreateObject(className, name)) return object;
    DebugNotify(TheDebug, "Failed to create object %s of class %s\n", name.c_str(), className.c_str());
    DebugFail();
  }

  // A view may take the record of another class that it stands in for. That is why the entry keeps
  // the class name from the file, which ReadRecord hands to LoadAs.
  static bool AcceptsMerge(const Object& object, const ZuStr& className) {
    if (object.Internal()) return false;
    return object.ClassName() == className || (object.ClassName() == View::kClassName && View::StandsInFor(className));
  }

  bool ReadRecord(const Entry& entry) {
    LoadCallback();
    // Fetched after the callback, so that a deletion there is noticed. Kept and deleted objects
    // both end up as null here.
    Object* object = entry.role == Role::Kept ? nullptr : entry.object.Get();
    if (auto* view = dynamic_cast<View*>(object)) {
      view->LoadAs(mIn, entry.className);
    } else if (object) {
      object->Load(mIn);
    } else if (mRevision < kFirstWithMarkers) {
      // Without markers, the only way past a record is through it.
      const std::unique_ptr<Object> scratch(Manager::CreateObject(entry.className, "__temp__"));
      if (!scratch) return false;
      scratch->Load(mIn);
    }
    // Brings every record to the same end, whether it was loaded, only partly read or not read at
    // all.
    if (mRevision >= kFirstWithMarkers) SkipPastMarker();
    return !mIn.Fail();
  }

  void SkipPastMarker() {
    for (uint32_t window = 0; window != kMarker && !mIn.Fail();) {
      // Each new byte enters at the top and pushes the older ones down, so the window holds the
      // last four bytes as a little-endian word. AD DE AD DE gives AD000000, DEAD0000, ADDEAD00
      // and then DEADDEAD, wherever in the data the marker starts.
      window = window >> 8 | uint32_t{ReadValue<uint8_t>(mIn)} << 24;
    }
  }

  Manager::ObjectList Survivors(Role role) const {
    Manager::ObjectList objects;
    for (const Entry& entry : mEntries) {
      if (entry.role == role && entry.object) objects.push_back(entry.object);
    }
    return objects;
  }

  Stream& mIn;
  int mRevision;
  std::vector<Entry> mEntries;
};

bool Opened(const FileStream& file, const ZuStr& fileName) {
  if (file.Fail()) DebugNotify(TheDebug, "Could not open file: %s\n", fileName.c_str());
  return !file.Fail();
}

}  // namespace

ZuStr Manager::OldClassName(const ZuStr& className, int fileRevision) {
  for (const auto& renamed : kRenamedClasses) {
    // The first match is final, so a new name is not looked up again in the table.
    if (fileRevision < renamed.renamedIn && className == renamed.before) return renamed.after;
  }
  return className;
}

bool Manager::Load(Stream& in) {
  const std::optional<int> revision = ReadRevision(in, kRevision, "Manager");
  // A file too new for this reader changes nothing, not even what the last load made.
  if (!revision && !in.Fail()) return false;
  // For a stream that failed at its revision, this reader has no entries, and the lists below
  // become empty.
  FileReader reader(in, revision.value_or(kRevision));
  const bool loaded = revision && reader.Read();
  // Set after the pass, also when it failed halfway, so the caller can still find what was
  // created. A load nested in the callback sets these lists first, and this one then replaces
  // them.
  GetState().newObjects = reader.NewObjects();
  GetState().mergedObjects = reader.MergedObjects();
  if (in.Fail()) DebugNotify(TheDebug, "Render file is cut short or damaged\n");
  return loaded;
}

bool Manager::LoadFile(const ZuStr& fileName) {
  // Emptied before opening, so that a missing file does not leave the objects of the previous load
  // on the lists.
  GetState().newObjects.clear();
  GetState().mergedObjects.clear();
  FileStream file(fileName, false);
  return Opened(file, fileName) && Load(file);
}

void Manager::Save(Stream& out) {
  // Gathered once for both loops, because the reader pairs headers and records by position.
  const ObjectList objects = SaveOrder();
  WriteCount(out << kRevision, objects.size());
  for (const Object* object : objects) out << object->ClassName() << object->Name() << object->Merge();
  for (const Object* object : objects) {
    object->Save(out);
    out << kMarker;
  }
}

bool Manager::SaveFile(const ZuStr& fileName) {
  FileStream file(fileName, true);
  if (!Opened(file, fileName)) return false;
  Save(file);
  // Flushed here and not left to the destructor, whose failure nobody could ask about.
  if (file.Flush().Fail()) DebugNotify(TheDebug, "Could not write file: %s\n", fileName.c_str());
  return !file.Fail();
}

}  // namespace Rnd

#pragma once

// The remixes on a memory card: numbered folders "/BAQZRT-40412r01" upward, each with an "/index" of at most 13
// remixes and one numbered data file per remix. The tasks read and write whole files through file sub-tasks of
// their own, and share the file buffer for the indexes and the game's memory stream for the remix data.
//
// A folder without an index counts as empty. An index that cannot be read, or is damaged, ends the task: nothing is
// then rewritten, so no other remix is lost. Names are compared as the index stores them, cut to 31 characters.

#include <vector>

#include "vorn/core/stream/MemStream.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/profile/memcard/MemcardTask.h"

struct RemixInfo;

/// What the four remix tasks share: the card check, the listing of the remix folders and the reading of their
/// indexes.
class RemixTaskBase : public MemcardTask, public MemcardUser {
 public:
  /// The most remixes that one folder takes.
  static constexpr int kFolderCapacity = 13;
  /// The longest name that an index field keeps.
  static constexpr int kMaxNameLength = RemixIndexElement::kNameBytes - 1;

  RemixTaskBase(MemcardUser* user, Memcard* device, int portCode, int taskId);

  void OnCheckInfo(const CheckInfoOp& op) override;
  void OnListDir(const ListDirOp& op) override;

  /// The name as an index field holds it.
  static ZuStr StoredName(const ZuStr& name) { return ZuStr(name.View().substr(0, kMaxNameLength)); }
  /// Only a decimal number of up to 7 digits names a data file.
  static bool IsDataFileName(std::string_view name);

 protected:
  /// After the card check; the save demands room first.
  virtual bool CheckSpace(const CheckInfoOp&) { return true; }
  /// With the folders found, in listing order; `result` is the listing's code.
  virtual void OnFolders(int result) = 0;

  /// Takes the next folder to read and loads its index.
  void ReadNextIndex();
  void ReadIndex(const ZuStr& folder);
  /// Parses what the last index load brought into `mIndex`: a missing index is an empty one, and a damaged one is
  /// empty too and remembered in `mSawDamaged`. The result code.
  int TakeIndex(int loadResult);
  /// What a search ends with when no folder held what it looked for: a damaged index might have held it.
  int NotFound() const { return mSawDamaged ? kMcDamaged : kMcNoSuchRemix; }
  /// Writes `mIndex` to the current folder's "/index", with the folder's files; false, having ended the task, when
  /// the index does not fit the buffer.
  bool SaveIndex(const ZuStr& folder);
  /// "Vornatica - Remixes " and the folder's two digits.
  static ZuStr FolderTitle(const ZuStr& folder);

  ZuStr mFolder;
  std::vector<ZuStr> mFoldersToRead;
  IOBPreallocMemStream mIndexStream;
  RemixIndex mIndex;
  LoadFileMCT* mLoad = nullptr;
  bool mSawDamaged = false;
  SubTasks<LoadFileMCT> mLoads;
  SubTasks<SaveFileMCT> mSaves;
};

/// Writes the remix data block of the game's memory stream, with the remix name put in, and records it in an index:
/// over a remix of the same name, whose data file it writes over in place, else in the first folder with room, else in
/// a new folder.
class SaveRemixMCT final : public RemixTaskBase {
 public:
  SaveRemixMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const ZuStr& remixName,
               const std::vector<VornAppearance>& creators, const ZuStr& levelName, int albumNumber);

  void Finish() override;
  void OnLoadFile(int result) override;
  void OnSaveFile(int result) override;

 private:
  enum class Step { List, ReadIndexes, ReadTarget, WriteData, WriteIndex };
  struct FolderRecord {
    ZuStr folder;
    int number;
    int entries;
    int highestFile;
  };

  bool CheckSpace(const CheckInfoOp& op) override;
  void OnFolders(int result) override;
  void ScanIndex();
  void ChooseTarget();
  void PutNameAndReadTarget();
  void UpdateIndex();
  void Fill(RemixIndexElement& element) const;

  Step mStep = Step::List;
  std::vector<FolderRecord> mFolders;
  ZuStr mTargetFolder;
  ZuStr mTargetFile;
  int mAlbumNumber;
  bool mOverwrite = false;
  ZuStr mRemixName;
  std::vector<VornAppearance> mCreators;
  ZuStr mLevelName;
  int mTargetIndexResult = kMcOk;
};

/// Finds a remix by name and level, and reads its data block into the game's memory stream.
class LoadRemixMCT final : public RemixTaskBase {
 public:
  LoadRemixMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const ZuStr& remixName,
               const ZuStr& levelName);

  void Finish() override;
  void OnLoadFile(int result) override;

 private:
  enum class Step { List, ReadIndexes, ReadData };

  void OnFolders(int result) override;

  Step mStep = Step::List;
  ZuStr mRemixName;
  ZuStr mLevelName;
};

/// Removes a remix from its index, then deletes its data file; a failed delete leaves an unlisted file.
class DeleteRemixMCT final : public RemixTaskBase {
 public:
  DeleteRemixMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const ZuStr& remixName);

  void Finish() override;
  void OnLoadFile(int result) override;
  void OnSaveFile(int result) override;
  void OnDeleteFile(const DeleteFileOp& op) override;

 private:
  enum class Step { List, ReadIndexes, WriteIndex, DeleteFile };

  void OnFolders(int result) override;

  Step mStep = Step::List;
  ZuStr mFileName;
  ZuStr mRemixName;
};

/// Appends a record for every remix of every index to the caller's list.
class ListRemixesMCT final : public RemixTaskBase {
 public:
  ListRemixesMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, std::vector<RemixInfo>& remixes);

  void Finish() override;
  void OnLoadFile(int result) override;

 private:
  void OnFolders(int result) override;

  std::vector<RemixInfo>& mRemixes;
};

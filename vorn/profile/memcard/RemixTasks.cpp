#include "vorn/profile/memcard/RemixTasks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "vorn/core/Console.h"
#include "vorn/core/DateText.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/JamBlock.h"
#include "vorn/profile/memcard/SaveFolders.h"
#include "vorn/remix/RemixInfo.h"

namespace {

using namespace save_names;

constexpr char kDefaultDate[] = "FIXME: default date";
constexpr int kBlockNameOffset = JamBlock::kNameOffset;
constexpr int kBlockMinSize = JamBlock::kHeadSize;
constexpr int kGameOk = 1;

int Code(const MemcardOp& op) { return static_cast<int>(op.mStatus); }

IOBPreallocMemStream* SharedStream() { return TheApp().GetMemStream(); }

int DecimalValue(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

ZuStr TwoDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

ZuStr CurrentDate() {
  ZuStr date;
  return DateTimeString(date) ? date : ZuStr(kDefaultDate);
}

}  // namespace

// Common

RemixTaskBase::RemixTaskBase(MemcardUser* user, Memcard* device, int portCode, int taskId)
    : MemcardTask(user, device, portCode, taskId), mIndexStream(MemcardFileBuffer::Data(), MemcardFileBuffer::kSize) {}

bool RemixTaskBase::IsDataFileName(std::string_view name) {
  return !name.empty() && name.size() < RemixIndexElement::kFileBytes &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ZuStr RemixTaskBase::FolderTitle(const ZuStr& folder) {
  return ZuStr(kRemixTitleStem) +
         ZuStr(folder.View().substr(std::min(folder.View().size(), kRemixFolderPrefix.size()), 2));
}

void RemixTaskBase::OnCheckInfo(const CheckInfoOp& op) {
  mResult = Code(op);
  if (mResult == kMcUnformatted || mResult == kMcFailed) return End(mResult);
  if (!CheckSpace(op)) return End(kMcNoSpace);
  mDevice->ListDir(this, mPortCode, ZuStr(kRemixFolderPrefix) + ZuStr("*"), mTaskId, false);
}

void RemixTaskBase::OnListDir(const ListDirOp& op) {
  mResult = Code(op);
  mFoldersToRead.clear();
  if (mResult == kMcOk) {
    for (const host::card::DirectoryEntry& entry : op.Entries())
      if (entry.name != "." && entry.name != "..") mFoldersToRead.push_back(ZuStr("/") + ZuStr(entry.name));
  }
  OnFolders(mResult);
}

void RemixTaskBase::ReadNextIndex() {
  ZuStr folder = mFoldersToRead.front();
  mFoldersToRead.erase(mFoldersToRead.begin());
  ReadIndex(folder);
}

void RemixTaskBase::ReadIndex(const ZuStr& folder) {
  mFolder = folder;
  mIndexStream.Reset();
  mLoad = &mLoads.Next(this, mDevice, mPortCode, mTaskId);
  mLoad->SetFile(folder + ZuStr(kIndexFile), mIndexStream.Data(), mIndexStream.Capacity());
}

int RemixTaskBase::TakeIndex(int loadResult) {
  mIndex = RemixIndex();
  // An interrupted save may leave a folder without its index.
  if (loadResult == kMcNotFound) return kMcOk;
  if (loadResult != kMcOk) return loadResult;
  mIndexStream.Reset();
  mIndexStream.SetSize(mLoad->BytesRead());
  mIndex.Load(mIndexStream);
  if (!mIndexStream.Fail()) return kMcOk;
  // The entries read whole stand; the one that the damage cut is no remix.
  if (!mIndex.elements.empty()) mIndex.elements.pop_back();
  mSawDamaged = true;
  return kMcDamaged;
}

bool RemixTaskBase::SaveIndex(const ZuStr& folder) {
  mIndexStream.Reset();
  mIndex.Save(mIndexStream);
  if (mIndexStream.Fail()) {
    End(kMcFailed);
    return false;
  }
  mSaves.Next(this, mDevice, mPortCode, mTaskId)
      .SetFile(folder, ZuStr(kIndexFile), FolderTitle(folder), mIndexStream.Data(), mIndexStream.Size(), false);
  return true;
}

// Saving

SaveRemixMCT::SaveRemixMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const ZuStr& remixName,
                           const std::vector<VornAppearance>& creators, const ZuStr& levelName, int albumNumber)
    : RemixTaskBase(user, device, portCode, taskId),
      mAlbumNumber(albumNumber),
      mRemixName(remixName),
      mCreators(creators),
      mLevelName(levelName) {}

bool SaveRemixMCT::CheckSpace(const CheckInfoOp& op) { return op.mInfo.freeKb >= kMinFreeKbForSave; }

void SaveRemixMCT::OnFolders(int result) {
  // Only a listing that found nothing means an empty card; another failure might hide remixes that a new folder
  // 01 would overwrite.
  if (result != kMcOk && result != static_cast<int>(MemcardStatus::NothingToList)) return End(result);
  if (mFoldersToRead.empty()) {
    mTargetFolder = ZuStr(kRemixFolderPrefix) + TwoDigits(1);
    mTargetFile = "1";
    return PutNameAndReadTarget();
  }
  mStep = Step::ReadIndexes;
  ReadNextIndex();
}

void SaveRemixMCT::OnLoadFile(int result) {
  if (mStep == Step::ReadIndexes) {
    if (const int code = TakeIndex(result); code != kMcOk) return End(code);
    return ScanIndex();
  }
  if (mStep == Step::ReadTarget) {
    mTargetIndexResult = TakeIndex(result);
    // A folder without an index starts a new one; an index that cannot be read must not be replaced.
    if (mTargetIndexResult != kMcOk) return End(mTargetIndexResult);
    // A remix saved over is written over its own data file.
    mStep = Step::WriteData;
    IOBPreallocMemStream& shared = *SharedStream();
    mSaves.Next(this, mDevice, mPortCode, mTaskId)
        .SetFile(mTargetFolder, ZuStr("/") + mTargetFile, FolderTitle(mTargetFolder), shared.Data(), shared.Size(),
                 true);
  }
}

void SaveRemixMCT::ScanIndex() {
  const ZuStr stored = StoredName(mRemixName);
  FolderRecord record{mFolder, DecimalValue(mFolder.View().substr(kRemixFolderPrefix.size())),
                      static_cast<int>(mIndex.elements.size()), 0};
  for (const RemixIndexElement& element : mIndex.elements) {
    record.highestFile = std::max(record.highestFile, DecimalValue(element.FileName().View()));
    if (element.RemixName() == stored) {
      // The name goes into a card path.
      if (!IsDataFileName(element.FileName().View())) return End(kMcFailed);
      mTargetFolder = mFolder;
      mTargetFile = element.FileName();
      mOverwrite = true;
      return PutNameAndReadTarget();
    }
  }
  mFolders.push_back(record);
  if (!mFoldersToRead.empty()) return ReadNextIndex();
  ChooseTarget();
  PutNameAndReadTarget();
}

void SaveRemixMCT::ChooseTarget() {
  for (const FolderRecord& record : mFolders) {
    if (record.entries < kFolderCapacity) {
      mTargetFolder = record.folder;
      mTargetFile = ZuStr(std::to_string(record.highestFile + 1));
      return;
    }
  }
  int highest = 0;
  for (const FolderRecord& record : mFolders) highest = std::max(highest, record.number);
  mTargetFolder = ZuStr(kRemixFolderPrefix) + TwoDigits(highest + 1);
  mTargetFile = "1";
}

void SaveRemixMCT::PutNameAndReadTarget() {
  IOBPreallocMemStream* shared = SharedStream();
  if (!shared || shared->Size() < kBlockMinSize) return End(kMcFailed);
  char field[RemixIndexElement::kNameBytes] = {};
  mRemixName.View().substr(0, kMaxNameLength).copy(field, kMaxNameLength);
  std::memcpy(shared->Data() + kBlockNameOffset, field, sizeof field);
  mStep = Step::ReadTarget;
  ReadIndex(mTargetFolder);
}

void SaveRemixMCT::OnSaveFile(int result) {
  if (result != kMcOk) return End(result);
  if (mStep == Step::WriteData) return UpdateIndex();
  End(kMcOk);
}

void SaveRemixMCT::Fill(RemixIndexElement& element) const {
  element.SetLevelName(mLevelName.View());
  element.SetRemixName(mRemixName.View());
  element.SetFileName(mTargetFile.View());
  element.gameOK = kGameOk;
  element.albumNum = mAlbumNumber;
  element.date = CurrentDate();
  element.creators = mCreators;
}

void SaveRemixMCT::UpdateIndex() {
  // `mIndex` holds the target folder's index as it was read, or an empty one for a new folder.
  if (mOverwrite) {
    const ZuStr stored = StoredName(mRemixName);
    for (RemixIndexElement& element : mIndex.elements)
      if (element.RemixName() == stored) Fill(element);
  } else {
    Fill(mIndex.elements.emplace_back());
  }
  mIndex.Print(ConsoleStream());
  mStep = Step::WriteIndex;
  SaveIndex(mTargetFolder);
}

void SaveRemixMCT::Finish() {
  Done();
  mUser->OnSaveRemix(mPortCode, mResult);
}

// Loading

LoadRemixMCT::LoadRemixMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const ZuStr& remixName,
                           const ZuStr& levelName)
    : RemixTaskBase(user, device, portCode, taskId), mRemixName(remixName), mLevelName(levelName) {
  if (IOBPreallocMemStream* shared = SharedStream()) shared->Seek(0);
}

void LoadRemixMCT::OnFolders(int result) {
  if (result != kMcOk) return End(result);
  if (mFoldersToRead.empty()) return End(kMcNoSuchRemix);
  mStep = Step::ReadIndexes;
  ReadNextIndex();
}

void LoadRemixMCT::OnLoadFile(int result) {
  IOBPreallocMemStream* shared = SharedStream();
  if (mStep == Step::ReadData) {
    if (result != kMcOk) return End(result);
    // The block names its own length: a file cut short of it by the buffer or the card, or a block whose phrases do
    // not read whole within it, is not the remix that was saved. Bytes after the block are left unread.
    int32_t length = 0;
    if (mLoad->BytesRead() >= kBlockMinSize) std::memcpy(&length, shared->Data(), sizeof length);
    if (length < kBlockMinSize || length > mLoad->BytesRead()) return End(kMcDamaged);
    shared->SetSize(mLoad->BytesRead());
    if (!JamBlock::PhrasesReadWhole(shared->View().first(length))) return End(kMcDamaged);
    return End(kMcOk);
  }
  // A damaged index hides no remix of the folders after it.
  if (const int code = TakeIndex(result); code != kMcOk && code != kMcDamaged) return End(code);
  const ZuStr name = StoredName(mRemixName);
  const ZuStr level = StoredName(mLevelName);
  for (const RemixIndexElement& element : mIndex.elements) {
    if (element.RemixName() == name && element.LevelName() == level) {
      if (!shared || !IsDataFileName(element.FileName().View())) return End(kMcFailed);
      shared->Reset();
      mStep = Step::ReadData;
      mLoad = &mLoads.Next(this, mDevice, mPortCode, mTaskId);
      mLoad->SetFile(mFolder + ZuStr("/") + element.FileName(), shared->Data(), shared->Capacity());
      return;
    }
  }
  if (mFoldersToRead.empty()) return End(NotFound());
  ReadNextIndex();
}

void LoadRemixMCT::Finish() {
  Done();
  mUser->OnLoadRemix(mPortCode, mResult);
}

// Deleting

DeleteRemixMCT::DeleteRemixMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const ZuStr& remixName)
    : RemixTaskBase(user, device, portCode, taskId), mRemixName(remixName) {}

void DeleteRemixMCT::OnFolders(int result) {
  if (result != kMcOk) return End(result);
  if (mFoldersToRead.empty()) return End(kMcNoSuchRemix);
  mStep = Step::ReadIndexes;
  ReadNextIndex();
}

void DeleteRemixMCT::OnLoadFile(int result) {
  // A damaged index is left as it is, since writing it back would lose the entries that the damage hides, and the
  // remix is looked for in the other folders.
  const int code = TakeIndex(result);
  if (code != kMcOk && code != kMcDamaged) return End(code);
  if (code == kMcDamaged) mIndex = RemixIndex();
  const ZuStr name = StoredName(mRemixName);
  const auto found = std::find_if(mIndex.elements.begin(), mIndex.elements.end(),
                                  [&](const RemixIndexElement& element) { return element.RemixName() == name; });
  if (found == mIndex.elements.end()) {
    if (mFoldersToRead.empty()) return End(NotFound());
    return ReadNextIndex();
  }
  mFileName = found->FileName();
  // The index is rewritten first, so that a failed delete leaves an unlisted file and never a listed remix
  // without its data.
  const auto entry = std::find_if(mIndex.elements.begin(), mIndex.elements.end(),
                                  [&](const RemixIndexElement& element) { return element.FileName() == mFileName; });
  mIndex.elements.erase(entry);
  mStep = Step::WriteIndex;
  SaveIndex(mFolder);
}

void DeleteRemixMCT::OnSaveFile(int result) {
  if (result != kMcOk) return End(result);
  mStep = Step::DeleteFile;
  // A name that is no plain number must not reach a card path.
  if (!IsDataFileName(mFileName.View())) return End(kMcOk);
  mDevice->DeleteFile(this, mPortCode, mFolder + ZuStr("/") + mFileName, mTaskId);
}

void DeleteRemixMCT::OnDeleteFile(const DeleteFileOp& op) {
  mResult = Code(op);
  End(mResult);
}

void DeleteRemixMCT::Finish() {
  Done();
  mUser->OnDeleteRemix(mPortCode, mResult);
}

// Listing

ListRemixesMCT::ListRemixesMCT(MemcardUser* user, Memcard* device, int portCode, int taskId,
                               std::vector<RemixInfo>& remixes)
    : RemixTaskBase(user, device, portCode, taskId), mRemixes(remixes) {}

void ListRemixesMCT::OnFolders(int result) {
  if (result != kMcOk) return End(result);
  if (mFoldersToRead.empty()) return End(kMcOk);
  ReadNextIndex();
}

void ListRemixesMCT::OnLoadFile(int result) {
  // The remixes of the other folders are listed all the same, and the list is reported damaged at its end.
  if (const int code = TakeIndex(result); code != kMcOk && code != kMcDamaged) return End(code);
  for (const RemixIndexElement& element : mIndex.elements) {
    RemixInfo& info = mRemixes.emplace_back();
    info.levelName = element.LevelName();
    info.remixName = element.RemixName();
    info.fileName = element.FileName();
    info.date = element.date;
    info.gameOk = element.gameOK;
    info.factory = false;
    info.creators = element.creators;
    info.albumNumber = element.albumNum;
  }
  if (mFoldersToRead.empty()) return End(mSawDamaged ? kMcDamaged : kMcOk);
  ReadNextIndex();
}

void ListRemixesMCT::Finish() {
  Done();
  mUser->OnListRemixes(mPortCode, mResult);
}

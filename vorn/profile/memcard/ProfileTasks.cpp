/*
 * Turns player data into card files and back on top of the whole-file tasks. A save fills its
 * stream in the constructor, and Start then names the files, checks the card and hands over to the
 * steps of SaveFileMCT. A load reads into the shared MemcardFileBuffer, and its Finish has the
 * bytes parsed before it reports. The derived classes supply the names, the format and the user's
 * callback, while the order of work stays in SaveDataMCT and LoadDataMCT.
 */
#include "vorn/profile/memcard/ProfileTasks.h"

#include "vorn/game/GlobalSettings.h"
#include "vorn/game/JukeboxPlayList.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/memcard/SaveFolders.h"

namespace {

using namespace save_names;

int Code(const MemcardOp& op) { return static_cast<int>(op.mStatus); }

}  // namespace

// Saves

SaveDataMCT::SaveDataMCT(MemcardUser* user, Memcard* device, int portCode, int taskId)
    : SaveFileMCT(user, device, portCode, taskId),
      mBytes(MemcardFileBuffer::kSize),
      mStream(mBytes.data(), MemcardFileBuffer::kSize) {}

// Unlike SaveFileMCT::Start this issues no step yet: OnCheckInfo does so once the card has passed.
// Describe is virtual and so is called here, on the complete object, rather than in the base
// constructor.
void SaveDataMCT::Start() {
  mState = State::Running;
  Describe(mFolder, mFile, mTitle);
  mData = mStream.Data();
  mLength = mStream.Size();
  mDataOnly = false;
  // Data that overflowed the buffer would be written with parts missing.
  if (mStream.Fail()) return End(kMcFailed);
  mDevice->CheckInfo(this, mPortCode, mTaskId);
}

void SaveDataMCT::OnCheckInfo(const CheckInfoOp& op) {
  mResult = Code(op);
  if (mResult == kMcFailed || mResult == kMcUnformatted) return End(mResult);
  // Exactly 60 kilobytes free is enough; 59 ends the save before the folder is created.
  if (op.mInfo.freeKb < kMinFreeKbForSave) return End(kMcNoSpace);
  mStep = StepCode::CreateFolder;
  Step();
}

SavePersonasMCT::SavePersonasMCT(MemcardUser* user, Memcard* device, int portCode, int taskId,
                                 const PersonaList& personas)
    : SaveDataMCT(user, device, portCode, taskId) {
  mStream.Reset();
  // The count goes first because LoadPersonasMCT::Parse reads it to know how many records follow.
  // An overflow here is not reported at once; Start finds it through Fail.
  mStream << static_cast<int32_t>(personas.size());
  for (const std::unique_ptr<MetPersonaData>& persona : personas) persona->Save(mStream);
}

void SavePersonasMCT::Describe(ZuStr& folder, ZuStr& file, ZuStr& title) const {
  folder = SaveFolder(kProfileSuffix);
  file = ZuStr(kProfileFile);
  title = ZuStr(kProfileTitle);
}

// Replaces SaveFileMCT::Finish, so the user hears OnSavePersonas with the port code and no
// OnSaveFile.
void SavePersonasMCT::Finish() {
  Done();
  mUser->OnSavePersonas(mPortCode, mResult);
}

SaveGlobalSettingsMCT::SaveGlobalSettingsMCT(MemcardUser* user, Memcard* device, int portCode, int taskId,
                                             const GlobalSettings& settings)
    : SaveDataMCT(user, device, portCode, taskId) {
  mStream.Reset();
  settings.Save(mStream);
}

void SaveGlobalSettingsMCT::Describe(ZuStr& folder, ZuStr& file, ZuStr& title) const {
  folder = SaveFolder(kSettingsSuffix);
  file = ZuStr(kSettingsFile);
  title = ZuStr(kSettingsTitle);
}

void SaveGlobalSettingsMCT::Finish() {
  Done();
  mUser->OnSaveGlobalSettings(mPortCode, mResult);
}

SaveJukeboxPlayListMCT::SaveJukeboxPlayListMCT(MemcardUser* user, Memcard* device, int portCode, int taskId,
                                               const JukeboxPlayList& playlist, int number)
    : SaveDataMCT(user, device, portCode, taskId), mNumber(number) {
  mStream.Reset();
  playlist.Save(mStream);
}

void SaveJukeboxPlayListMCT::Describe(ZuStr& folder, ZuStr& file, ZuStr& title) const {
  // The folder and title do not depend on the number, so the playlists share one folder and differ
  // only in the file name.
  folder = SaveFolder(kPlaylistSuffix);
  file = PlaylistFile(mNumber);
  title = ZuStr(kPlaylistTitle);
}

void SaveJukeboxPlayListMCT::Finish() {
  Done();
  mUser->OnSaveJukeboxPlayList(mPortCode, mResult);
}

// Loads

LoadDataMCT::LoadDataMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, ZuStr path)
    : LoadFileMCT(user, device, portCode, taskId), mFilePath(std::move(path)) {}

// Sets the members that SetFile would set, but only when the task starts. SetFile itself would
// start the load at once.
void LoadDataMCT::Start() {
  mPath = mFilePath;
  mBuffer = MemcardFileBuffer::Data();
  mCapacity = MemcardFileBuffer::kSize;
  LoadFileMCT::Start();
}

void LoadDataMCT::Finish() {
  mStep = StepCode::Done;
  Done();
  if (mResult == kMcOk) {
    IOBPreallocMemStream in(MemcardFileBuffer::Data(), MemcardFileBuffer::kSize);
    // The shared buffer may hold older data behind this file. After a 200-byte file the other
    // 61240 bytes are not part of it, so the stream is cut to what was read.
    in.SetSize(BytesRead());
    if (!Parse(in)) mResult = kMcDamaged;
  }
  Report();
}

LoadPersonasMCT::LoadPersonasMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, PersonaList& personas)
    : LoadDataMCT(user, device, portCode, taskId, SaveFolder(kProfileSuffix) + ZuStr(kProfileFile)),
      mPersonas(personas) {}

bool LoadPersonasMCT::Parse(IOBPreallocMemStream& in) {
  // Pieces are found by name in the inventory, so it must be in before the first profile is read.
  if (VornAssetManager* assets = VornAssetManager::Instance()) assets->WaitLoaded();
  PersonaList read;
  // A profile takes at least its version, the campaign's two numbers, an appearance and its birthday.
  const int count = in.ReadCount(4 * 6);
  // Stops at the first record that fails, so a wrong count does not keep adding empty profiles.
  for (int i = 0; i < count && !in.Fail(); ++i) read.emplace_back(std::make_unique<MetPersonaData>())->Load(in);
  // Bytes after the last record mean a count that lost some: a save of what was read would drop them.
  if (in.Fail() || in.Remaining() != 0) return false;
  // Profiles are added to the list, not put in place of it: 2 already there and 3 read make 5.
  // Nothing is moved before the whole file has passed, so a damaged one adds none.
  for (std::unique_ptr<MetPersonaData>& persona : read) mPersonas.push_back(std::move(persona));
  return true;
}

void LoadPersonasMCT::Report() { mUser->OnLoadPersonas(mPortCode, mResult); }

LoadGlobalSettingsMCT::LoadGlobalSettingsMCT(MemcardUser* user, Memcard* device, int portCode, int taskId,
                                             GlobalSettings& settings)
    : LoadDataMCT(user, device, portCode, taskId, SaveFolder(kSettingsSuffix) + ZuStr(kSettingsFile)),
      mSettings(settings) {}

bool LoadGlobalSettingsMCT::Parse(IOBPreallocMemStream& in) {
  // Loading into a copy keeps mSettings whole if the stream fails halfway; whatever Load does not
  // set keeps its present value.
  GlobalSettings read = mSettings;
  read.Load(in);
  if (in.Fail()) return false;
  mSettings = std::move(read);
  return true;
}

void LoadGlobalSettingsMCT::Report() { mUser->OnLoadGlobalSettings(mPortCode, mResult); }

LoadJukeboxPlayListMCT::LoadJukeboxPlayListMCT(MemcardUser* user, Memcard* device, int portCode, int taskId,
                                               JukeboxPlayList& playlist, int number)
    : LoadDataMCT(user, device, portCode, taskId, SaveFolder(kPlaylistSuffix) + PlaylistFile(number)),
      mPlaylist(playlist) {}

bool LoadJukeboxPlayListMCT::Parse(IOBPreallocMemStream& in) {
  JukeboxPlayList read = mPlaylist;
  read.Load(in);
  if (in.Fail()) return false;
  // Reached only after a clean read, so the caller's playlist changes in one go or not at all. The
  // task holds it by reference, so it must outlive the task.
  mPlaylist = std::move(read);
  return true;
}

// Runs after Parse, so mResult already says kMcDamaged if the file was read but could not be
// parsed.
void LoadJukeboxPlayListMCT::Report() { mUser->OnLoadJukeboxPlayList(mPortCode, mResult); }

#pragma once

// The save and load tasks of the three files of player data: the profile list "gen/pers.dat", the global settings
// "glo/globset.dat" and the jukebox playlists "juk/jukebox<n>.dat".
//
// A save serialises when it is queued, into bytes of its own, so that neither later changes nor another task queued
// behind it can alter what it writes. It fails, writing nothing, when the data do not fit a file (61440 bytes) or the
// card has fewer than 60 kilobytes free. A load parses into a copy and changes its target only when the whole file
// read cleanly; a damaged file ends the load with `kMcFailed` and leaves the target as it was.

#include <memory>
#include <vector>

#include "vorn/core/stream/MemStream.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardTask.h"

class GlobalSettings;
class JukeboxPlayList;

/// The common part of the three saves: the file buffer's stream, the card check and the folder's name and title.
class SaveDataMCT : public SaveFileMCT {
 public:
  SaveDataMCT(MemcardUser* user, Memcard* device, int portCode, int taskId);

  void Start() override;
  void OnCheckInfo(const CheckInfoOp& op) override;

 protected:
  /// The folder's suffix, the data file and the title.
  virtual void Describe(ZuStr& folder, ZuStr& file, ZuStr& title) const = 0;

  std::vector<uint8_t> mBytes;
  IOBPreallocMemStream mStream;
};

class SavePersonasMCT final : public SaveDataMCT {
 public:
  SavePersonasMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const PersonaList& personas);
  void Finish() override;

 private:
  void Describe(ZuStr& folder, ZuStr& file, ZuStr& title) const override;
};

class SaveGlobalSettingsMCT final : public SaveDataMCT {
 public:
  SaveGlobalSettingsMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const GlobalSettings& settings);
  void Finish() override;

 private:
  void Describe(ZuStr& folder, ZuStr& file, ZuStr& title) const override;
};

class SaveJukeboxPlayListMCT final : public SaveDataMCT {
 public:
  SaveJukeboxPlayListMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, const JukeboxPlayList& playlist,
                         int number);
  void Finish() override;

 private:
  void Describe(ZuStr& folder, ZuStr& file, ZuStr& title) const override;

  int mNumber;
};

/// The common part of the three loads: the path, read into the file buffer.
class LoadDataMCT : public LoadFileMCT {
 public:
  LoadDataMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, ZuStr path);

  void Start() override;
  void Finish() override;

 protected:
  /// Parses the bytes read; false when they are damaged, and then the target is untouched.
  virtual bool Parse(IOBPreallocMemStream& in) = 0;
  virtual void Report() = 0;

 private:
  ZuStr mFilePath;
};

class LoadPersonasMCT final : public LoadDataMCT {
 public:
  LoadPersonasMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, PersonaList& personas);

 private:
  bool Parse(IOBPreallocMemStream& in) override;
  void Report() override;

  PersonaList& mPersonas;
};

class LoadGlobalSettingsMCT final : public LoadDataMCT {
 public:
  LoadGlobalSettingsMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, GlobalSettings& settings);

 private:
  bool Parse(IOBPreallocMemStream& in) override;
  void Report() override;

  GlobalSettings& mSettings;
};

class LoadJukeboxPlayListMCT final : public LoadDataMCT {
 public:
  LoadJukeboxPlayListMCT(MemcardUser* user, Memcard* device, int portCode, int taskId, JukeboxPlayList& playlist,
                         int number);

 private:
  bool Parse(IOBPreallocMemStream& in) override;
  void Report() override;

  JukeboxPlayList& mPlaylist;
};

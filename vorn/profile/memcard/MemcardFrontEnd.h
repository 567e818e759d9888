#pragma once

#include <list>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/platform/card/Memcard.h"
#include "vorn/profile/memcard/MemcardTask.h"

class GlobalSettings;
class JukeboxPlayList;
class MetPersonaData;
class VornAppearance;
struct RemixInfo;

/// The queue of memory-card tasks: one runs at a time, oldest first, from the game manager's frame.
///
/// A caller stores itself as the current user, then queues; the task reports to that user in a later frame. A queued
/// save has already serialised its data, so later changes to the profiles, settings or playlist do not reach it.
class MemcardFrontEnd {
 public:
  /// Made on first use; `Destroy` drops it with its queue and device.
  static MemcardFrontEnd& Get();
  /// The same, with `user` the one that hears of the next results.
  static MemcardFrontEnd& For(MemcardUser* user) {
    MemcardFrontEnd& cards = Get();
    cards.SetUser(user);
    return cards;
  }
  static void Destroy();

  explicit MemcardFrontEnd(std::unique_ptr<Memcard> device);
  ~MemcardFrontEnd();

  /// Deletes a finished head task, starts the next one, and lets the card device work.
  void Update();
  bool IsIdle() const { return mTasks.empty() && mpDevice->IsIdle(); }
  /// The queued and running tasks.
  int Pending() const { return static_cast<int>(mTasks.size()); }

  void SetUser(MemcardUser* user) { mpUser = user; }
  MemcardUser* GetUser() const { return mpUser; }
  Memcard& Device() { return *mpDevice; }

  void GetConnectState(int portCode);
  /// `states` is emptied by the caller and filled as the cards answer.
  void GetAllConnectStates(std::vector<MemcardState>& states);
  void MinimumSaveSpace(int portCode);
  void FormatCard(int portCode);
  /// Returns a card to the unformatted state, whatever it holds.
  void UnformatCard(int portCode);
  void SavePersonas(int portCode, const std::vector<std::unique_ptr<MetPersonaData>>& personas);
  void SaveGlobalSettings(int portCode, const GlobalSettings& settings);
  void SaveJukeboxPlayList(int portCode, const JukeboxPlayList& playlist, int number);
  /// Appends what it reads; the caller empties the list first and owns the new profiles.
  void LoadPersonas(int portCode, std::vector<std::unique_ptr<MetPersonaData>>& personas);
  void LoadGlobalSettings(int portCode, GlobalSettings& settings);
  void LoadJukeboxPlayList(int portCode, JukeboxPlayList& playlist, int number);
  /// The remix data block waits in the shared memory stream until the save ends.
  void SaveRemix(int portCode, const ZuStr& remixName, const std::vector<VornAppearance>& creators,
                 const ZuStr& levelName, int albumNumber);
  /// Leaves the block in the shared memory stream.
  void LoadRemix(int portCode, const ZuStr& remixName, const ZuStr& levelName);
  void DeleteRemix(int portCode, const ZuStr& remixName);
  /// Appends what it reads; the caller empties the list first.
  void ListRemixes(int portCode, std::vector<RemixInfo>& remixes);

 private:
  template <class T, class... Args>
  void Queue(Args&&... args);

  MemcardUser* mpUser = nullptr;
  /// The last request id handed out; ids start at 1.
  int mRequestCount = 0;
  std::list<std::unique_ptr<MemcardTask>> mTasks;
  std::unique_ptr<Memcard> mpDevice;
};

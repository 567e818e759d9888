#pragma once

#include <map>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/game/JukeboxPlayList.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/platform/file/Async.h"
#include "vorn/profile/memcard/MemcardUser.h"
#include "vorn/remix/RemixInfo.h"

/// The one keeper of remix state in the menus: the remixes of the disc's index and of the cards, the current remix,
/// and the loading of a remix's data into the game's shared memory stream, from which the next game reads it.
///
/// It is a screen in form only, so that it can open the dialogue box and show screens by name; it shows nothing.
/// Each list load empties every list and rebuilds those of the sources it is given: pointers into the lists last
/// only until the next list load.
///
/// A disc read that fails counts as a completed source with no remixes; disc data that fails to read, or does not
/// fit the shared stream, ends the load as a failed one.
class MetRemixManager : public MetScreen, public MemcardUser, public AsyncCallback {
 public:
  static constexpr const char* kName = "MetRemixManager";
  /// The source code of the disc.
  static constexpr int kDiscSource = -1;
  /// A card list whose task has not answered yet.
  static constexpr int kListPending = 15;
  static constexpr const char* kIndexPath = "Levels/remixes/dz2/index";
  static constexpr const char* kRemixFolder = "Levels/remixes/dz2/";

  /// What a finished remix load goes on with.
  enum LoadMode { kStartJukeboxGame = 0, kCloseDialog = 1 };

  MetRemixManager(MetRenderer* renderer, int loadZone);
  ~MetRemixManager() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);
  /// The registered manager, found on the first call and kept.
  static MetRemixManager* Instance();
  /// The disc's source record, which every list load names beside the cards.
  static MemcardState DiscSource();

  void Enter() override;
  void OnExitDone() override {}
  void OnDialogDone(const ZuStr& key, int answer) override;

  /// Rebuilds the lists of the sources, the playlist too with `withPlaylist`, and shows and focuses `screens` once
  /// everything is in.
  void LoadRemixLists(const std::vector<ZuStr>& screens, const std::vector<MemcardState>& sources, bool withPlaylist);
  /// Lists the card in use, when there is one, and the disc, then shows the remix load screens.
  void ListForLoading();
  /// Loads one remix's data under a dialogue: the done screens follow success, the fail screens a failure that the
  /// player has acknowledged.
  void LoadRemix(const std::vector<ZuStr>& doneScreens, const std::vector<ZuStr>& failScreens, const RemixInfo& remix,
                 bool fromDisc);
  /// Starts the data load alone.
  void LoadRemixData(const RemixInfo& remix, bool fromDisc);
  /// The first remix of that name, disc first; a factory remix counts only on the disc, another only on a card.
  RemixInfo* FindRemix(const ZuStr& remixName);

  RemixInfo& GetCurrentRemix() { return mCurrentRemix; }
  void SetCurrentRemix(const RemixInfo& remix) { mCurrentRemix = remix; }
  /// The list of a source, made empty when it has none.
  std::vector<RemixInfo>& ListFor(int sourceCode) { return mRemixLists[sourceCode]; }
  /// 0 for a source that has none yet.
  int GetListResult(int sourceCode) { return mListResults[sourceCode]; }

  void OnListRemixes(int portCode, int result) override;
  void OnLoadRemix(int portCode, int result) override;
  void OnLoadJukeboxPlayList(int portCode, int result) override;
  void OnComplete(int id, int fd, void* buffer, int size, AsyncStatus status) override;

  int GetLoadMode() const { return mLoadMode; }

  // The jukebox: the playlist's songs played one after another as jam games, in order or shuffled without repeats
  // within a cycle. A song whose remix is no longer listed is skipped; an empty playlist is refused.

  /// Starts the playlist from its first song, or a random one; false, starting nothing, when no song is playable.
  bool StartJukebox(const std::vector<ZuStr>& returnScreens, bool shuffle);
  /// Loads the current song; its game starts once the data is in.
  void PlayCurrentTrack();
  /// Sets up and starts the current song's game, and moves on to the next song.
  void StartJukeboxGame();
  void StopJukebox();
  int NextTrack();
  int PrevTrack();
  void SetCurrentTrack(int track);
  int GetCurrentTrack() const { return mCurrentPlaylistTrack; }
  /// The next song of the shuffle cycle; a new cycle starts once every song has played.
  void RandomTrack();
  void RemoveMissingSongs();
  JukeboxPlayList& GetPlayList() { return mPlayList; }
  void SavePlayList(const std::vector<ZuStr>& screens);
  void OnSaveJukeboxPlayList(int portCode, int result) override;
  void OnFormatCard(int portCode, int result) override;

  /// The name of the remix of the online game joined as a guest.
  ZuStr mNetRemixName;
  /// Source code to its remixes; the disc is -1, a card its port code.
  std::map<int, std::vector<RemixInfo>> mRemixLists;
  std::map<int, int> mListResults;

 private:
  /// The slot label of each card of the last list load.
  std::map<int, ZuStr> mSourceLabels;
  void ShowScreens(const std::vector<ZuStr>& screens);
  void OnSourceDone();
  /// Closes the box of a list load that has completed, or turns it into the notice of a card whose remix index is
  /// damaged, whose answer goes on as the closing would.
  void EndListLoad();
  void ReadIndex();
  void ReadRemixFile(const ZuStr& fileName);
  void TakeIndex(void* buffer, int size, AsyncStatus status);
  void TakeRemixData(void* buffer, int size, AsyncStatus status);
  void OnRemixDataIn();
  void ShowLoadFailed(int result);
  /// The current song's remix, or null when it is no longer listed.
  RemixInfo* CurrentSongRemix();
  /// Makes the next song whose remix is listed current; false when the playlist has none.
  bool SkipToPlayable();
  /// After a song that failed to load: back to the menus as if the game had been abandoned.
  void EndJukebox();

  std::vector<ZuStr> mDoneScreens;
  std::vector<ZuStr> mFailScreens;
  JukeboxPlayList mPlayList;
  int mSourcesDone = 0;
  int mSourcesExpected = 0;
  int mCloseWhenDone = 1;
  int mIndexReadId = 0;
  int mRemixReadId = 0;
  int mDiscKey = kDiscSource;
  int mCurrentPlaylistTrack = 0;
  int mShuffle = 0;
  int mLoadMode = kStartJukeboxGame;
  std::vector<bool> mPlayed;
  RemixInfo mCurrentRemix{.gameOk = 1};
  ZuStr mIndexPath;
  ZuStr mRemixFolder;
};

/*
 * Keeps the lists of remixes found on disc and memory cards, loads one remix's data at a time, and
 * runs the jukebox on top of both. Work is started under a progress dialogue and finishes in
 * callbacks from the file reader or the card front end. Those callbacks close or replace the
 * dialogue, and OnDialogDone then picks the next step from the dialogue's key. A list load ends
 * when the count of finished sources meets the expected count and the playlist, if requested, has
 * answered. Disc and card data loads both end in OnRemixDataIn, where the load mode set beforehand
 * decides between starting a jukebox game and closing the dialogue.
 */
#include "vorn/remix/MetRemixManager.h"

#include <algorithm>

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/Random.h"
#include "vorn/core/Zone.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/MemcardTask.h"
#include "vorn/render/core/View.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetRemixManager);

namespace {

constexpr int kTextLoadingCard = 711;
constexpr int kTextLoadFailed = 724;
constexpr int kTextCannotLoad = 764;
constexpr int kTextRemixFromCard = 753;
constexpr int kTextSongFromCard = 754;
constexpr int kTextListFromDisc = 760;
constexpr int kTextRemixFromDisc = 761;
constexpr int kTextSongFromDisc = 762;
constexpr int kTextFormatAsk = 717;
constexpr int kTextFormatting = 718;
constexpr int kTextFormatted = 719;
constexpr int kTextAlreadyFormatted = 720;
constexpr int kTextFormatFailed = 721;
constexpr int kTextPlaylistSaveFailed = 722;
constexpr int kTextSaving = 728;
constexpr int kTextNoCard = 729;
constexpr int kTextNoSpace = 730;

// OnDialogDone tells the dialogues apart by these keys alone, so a new key needs a branch there or
// its answer leads nowhere.
constexpr const char* kKeySave = "mem_save";
constexpr const char* kKeySaveFailed = "playlist_save_failed";
constexpr const char* kKeySaveRetry = "playlist_save_failed_tryagain";
constexpr const char* kKeyFormatCheck = "mem_format_check";
constexpr const char* kKeyFormatGo = "mem_format_go";
constexpr const char* kKeyFormatDone = "mem_format_done";
constexpr const char* kKeyFormatFail = "format_fail";

/// The jukebox game of a song.
constexpr int kGameKindJam = 2;
constexpr int kPlayModeSolo = 1;
/// The solo arenas that the jukebox draws from.
constexpr int kSoloArenaDraw = 4;

/// The game kind of a song played as a game.
constexpr int kGameKindGame = 1;

constexpr const char* kKeyLists = "mem_load";
constexpr const char* kKeyRemixData = "mem_load_remix_data";
constexpr const char* kKeyLoadFailed = "remix_load_failed";

/// The card that the settings chose, slot 1 without one.
int ChosenPort() {
  const GlobalSettings* settings = GlobalSettings::Get();
  if (!settings || settings->cardStates.empty()) return MetCardSlot::kFirstPort;
  return settings->cardStates.front().portCode;
}

// Filled by the first successful Instance() call and cleared by the destructor, so it does not
// outlive the manager it points to.
MetRemixManager* gInstance = nullptr;

ZuStr WithSlot(int id) { return MetUi::FormatWithLabel(id, MetCardSlot::Current()); }
// ShowScreens focuses the first name of a list, so the order matters here: the remix list comes
// before the screens around it.
constexpr const char* kLoadScreens[] = {"MetRemixLoadScreen", "MetScreenTitleScreen", "MetRemixDataScreen",
                                        "MetHelpScreen"};
const std::vector<ZuStr> kJukeboxScreens = {"MetJukeboxTopButtonsScreen", "MetHelpScreen"};

}  // namespace

MetRemixManager::MetRemixManager(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "dlg", "metagame/Shared", "dialogue"),
      mIndexPath(MakeDataPath(kIndexPath)),
      mRemixFolder(MakeDataPath(kRemixFolder)) {
  // The hooks look the manager up on each call instead of capturing this, and do nothing or return
  // an empty result when none is registered.
  MetServices().remixLoadCurrentSong = [] {
    if (MetRemixManager* manager = Instance()) manager->PlayCurrentTrack();
  };
  MetServices().remixLeaveJukebox = [] {
    if (MetRemixManager* manager = Instance()) manager->StopJukebox();
  };
  MetServices().remixChooseCustomSong = [] {
    MetRemixManager* manager = Instance();
    if (manager) manager->ListForLoading();
    return manager != nullptr;
  };
  MetServices().remixCurrentName = [] {
    MetRemixManager* manager = Instance();
    return manager ? manager->GetCurrentRemix().remixName : ZuStr();
  };
}

MetRemixManager::~MetRemixManager() {
  // The reads call back into this object, so an outstanding one has to be cancelled before the
  // object goes. An id of 0 means that no read is running.
  if (mIndexReadId) AsyncCancel(mIndexReadId);
  if (mRemixReadId) AsyncCancel(mRemixReadId);
  // Another user may have taken over the card front end since, and that one must be left in place.
  if (MemcardFrontEnd::Get().GetUser() == this) MemcardFrontEnd::Get().SetUser(nullptr);
  if (gInstance == this) gInstance = nullptr;
  MetServices().remixLoadCurrentSong = nullptr;
  MetServices().remixLeaveJukebox = nullptr;
  MetServices().remixChooseCustomSong = nullptr;
  MetServices().remixCurrentName = nullptr;
}

MetScreen* MetRemixManager::Create(MetRenderer* renderer, int loadZone) {
  return new MetRemixManager(renderer, loadZone);
}

MetRemixManager* MetRemixManager::Instance() {
  // A failed lookup leaves the pointer null, so a later call searches again.
  if (!gInstance) gInstance = dynamic_cast<MetRemixManager*>(FindScreen(kName));
  return gInstance;
}

MemcardState MetRemixManager::DiscSource() { return {kDiscSource, "disc", -1, -1, 0}; }

void MetRemixManager::Enter() {
  if (view) view->SetShowing(false);
}

void MetRemixManager::ShowScreens(const std::vector<ZuStr>& screens) {
  // An empty list changes nothing on screen; without this return, front() on an empty vector would
  // be undefined.
  if (screens.empty()) return;
  for (const ZuStr& name : screens) ShowScreen(name);
  FocusScreen(screens.front());
}

// Lists

void MetRemixManager::LoadRemixLists(const std::vector<ZuStr>& screens, const std::vector<MemcardState>& sources,
                                     bool withPlaylist) {
  mDoneScreens = screens;
  bool disc = false;
  ZuStr cardLabels;
  int cards = 0;
  for (const MemcardState& source : sources) {
    if (source.portCode == kDiscSource) {
      disc = true;
      continue;
    }
    // The first card's label is taken alone and later ones are joined with commas: labels "1" and
    // "2" give "1, 2". The disc is left out because it has its own sentence.
    cardLabels = cards++ ? MakeString("%s, %s", cardLabels.c_str(), source.slotLabel.c_str()) : source.slotLabel;
  }
  const ZuStr discPart = MetGetText(kTextListFromDisc);
  const ZuStr cardPart = MakeString(MetGetText(kTextLoadingCard).c_str(), cardLabels.c_str());
  const ZuStr body = disc && cards ? ZuStr(MakeString("%s %s", discPart.c_str(), cardPart.c_str()))
                     : disc        ? discPart
                                   : cardPart;
  MetMsgScreen::OpenProgress(kKeyLists, MetGetText(MetText::kWarning), body, this);

  MemcardFrontEnd& front = MemcardFrontEnd::For(this);
  mRemixLists.clear();
  mListResults.clear();
  mSourceLabels.clear();
  // The counters are set before a source is started because ReadIndex can report a failed disc
  // read at once, from inside the loop below. With the disc and one card, 2 are expected, so such
  // a failure brings the count to 1 and the load goes on waiting for the card.
  mSourcesDone = 0;
  mCurrentPlaylistTrack = 0;
  mSourcesExpected = static_cast<int>(sources.size());
  for (const MemcardState& source : sources) {
    // A std::map does not move its elements on insertion, so this reference stays valid while
    // lists for further sources are added.
    std::vector<RemixInfo>& list = mRemixLists[source.portCode];
    if (source.portCode == kDiscSource) {
      mDiscKey = kDiscSource;
      // The disc has no pending state: its result is 0 from the start and stays 0 even if the
      // index cannot be read.
      mListResults[kDiscSource] = 0;
      ReadIndex();
    } else {
      front.ListRemixes(source.portCode, list);
      mListResults[source.portCode] = kListPending;
      mSourceLabels[source.portCode] = source.slotLabel;
    }
  }
  // The playlist is emptied even when it is not loaded again, so a load without it leaves the
  // jukebox with no songs.
  mPlayList.Clear();
  if (withPlaylist) {
    // Holds the dialogue open even if every source finishes first. OnLoadJukeboxPlayList sets the
    // flag back to 1, and whichever answer comes last ends the load.
    mCloseWhenDone = 0;
    front.LoadJukeboxPlayList(ChosenPort(), mPlayList, ScriptEvalInt(ExprId::AlbumNum));
  }
}

void MetRemixManager::ListForLoading() {
  std::vector<MemcardState> sources;
  // Without autosave, or without shared state, only the disc is listed. With autosave but no
  // recorded card state, port 0 with the label "1" stands in.
  if (MetSharedState::Get() && MetSharedState::Get()->autosave) {
    const std::vector<MemcardState>& states = GlobalSettings::Get()->cardStates;
    sources.push_back(states.empty() ? MemcardState{0, "1", 0, -1, 0} : states.front());
  }
  sources.push_back(DiscSource());
  LoadRemixLists({std::begin(kLoadScreens), std::end(kLoadScreens)}, sources, false);
}

void MetRemixManager::ReadIndex() {
  {
    ZoneScope heap(kNoZone);
    // No buffer is passed, so the read supplies one. It arrives through OnComplete, and TakeIndex
    // frees it.
    mIndexReadId = AsyncRead(mIndexPath.c_str(), nullptr, 0, this);
  }
  // A read that cannot start never completes.
  if (mIndexReadId <= 0) {
    // A negative id must not stay here, since the destructor cancels whatever is not 0.
    mIndexReadId = 0;
    ConsolePrintf("Cannot read the remix index %s\n", mIndexPath.c_str());
    OnSourceDone();
  }
}

void MetRemixManager::OnSourceDone() {
  ++mSourcesDone;
  // Ends the load on the exact match only: with three sources the third call does it, provided
  // that the playlist is not still awaited.
  if (mSourcesDone == mSourcesExpected && mCloseWhenDone) EndListLoad();
}

void MetRemixManager::EndListLoad() {
  // The map runs in ascending port order and the first damaged card returns, so only one card is
  // named even if several are damaged.
  for (const auto& [code, result] : mListResults) {
    if (code != kDiscSource && result == kMcDamaged) {
      // The notice keeps the key of the list load, so its OK takes the same branch of OnDialogDone
      // as a plain close and the done screens still follow.
      MetMsgScreen::AskOrUpdate(kKeyLists, MetGetText(MetText::kError),
                                MetUi::FormatWithLabel(kTextCannotLoad, mSourceLabels[code]), {MetText::kOk}, this);
      return;
    }
  }
  HideScreen(MetMsgScreen::kName);
}

void MetRemixManager::TakeIndex(void* buffer, int size, AsyncStatus status) {
  if (status == AsyncStatus::Ok && buffer) {
    IOBMemStream in(buffer, size);
    in.Seek(0);
    RemixIndex index;
    index.Load(in);
    // Damage is only logged; the elements that the index holds after loading are still listed
    // below.
    if (in.Fail()) ConsolePrintf("The remix index %s is damaged\n", mIndexPath.c_str());
    std::vector<RemixInfo>& list = mRemixLists[mDiscKey];
    for (const RemixIndexElement& element : index.elements) {
      // The factory flag has to be true for disc entries, because FindRemix passes over a disc
      // entry without it.
      list.push_back({.levelName = element.LevelName(),
                      .remixName = element.RemixName(),
                      .fileName = element.FileName(),
                      .date = element.date,
                      .gameOk = element.gameOK,
                      .factory = true,
                      .creators = element.creators,
                      .albumNumber = element.albumNum});
    }
  } else {
    ConsolePrintf("Cannot read the remix index %s\n", mIndexPath.c_str());
  }
  // The buffer is this method's to free, whether or not the read succeeded.
  if (buffer) ZoneFreeAllocated(buffer);
  mDiscKey = kDiscSource;
  // Cleared before the source is counted, so that no finished read is still marked as running when
  // the load ends.
  mIndexReadId = 0;
  OnSourceDone();
}

void MetRemixManager::OnListRemixes(int portCode, int result) {
  // Stored before counting, because this may be the last source and EndListLoad reads the results
  // at once.
  mListResults[portCode] = result;
  OnSourceDone();
}

void MetRemixManager::OnLoadJukeboxPlayList(int, int) {
  // The result is not looked at: a playlist that fails to load still lets the list load finish. If
  // sources are outstanding, the last of them closes the dialogue through OnSourceDone.
  mCloseWhenDone = 1;
  if (mSourcesDone == mSourcesExpected) EndListLoad();
}

// One remix

void MetRemixManager::LoadRemix(const std::vector<ZuStr>& doneScreens, const std::vector<ZuStr>& failScreens,
                                const RemixInfo& remix, bool fromDisc) {
  // The game kind only changes the wording, between a song to be played as a game and a remix.
  const bool song = MetGameManager().GetGameKind() == kGameKindGame;
  const ZuStr body = fromDisc ? MetGetText(song ? kTextSongFromDisc : kTextRemixFromDisc)
                              : ZuStr(MakeString(MetGetText(song ? kTextSongFromCard : kTextRemixFromCard).c_str(),
                                                 MetCardSlot::Current().c_str()));
  MetMsgScreen::OpenProgress(kKeyRemixData, MetGetText(MetText::kWarning), body, this);
  // The mode and both screen lists are set before the load starts, since a disc read that cannot
  // start goes to ShowLoadFailed within the call below.
  mLoadMode = kCloseDialog;
  mDoneScreens = doneScreens;
  mFailScreens = failScreens;
  LoadRemixData(remix, fromDisc);
}

void MetRemixManager::LoadRemixData(const RemixInfo& remix, bool fromDisc) {
  // The disc finds a remix by its file name, a card by remix and level name on the chosen port.
  // Completion depends on mLoadMode, so a caller sets that first.
  if (fromDisc) {
    ReadRemixFile(remix.fileName);
    return;
  }
  MemcardFrontEnd::For(this).LoadRemix(ChosenPort(), remix.remixName, remix.levelName);
}

void MetRemixManager::ReadRemixFile(const ZuStr& fileName) {
  const ZuStr path = mRemixFolder + fileName;
  {
    ZoneScope heap(kNoZone);
    mRemixReadId = AsyncRead(path.c_str(), nullptr, 0, this);
  }
  if (mRemixReadId <= 0) {
    mRemixReadId = 0;
    ConsolePrintf("Cannot read the remix %s\n", path.c_str());
    // No completion will arrive for a read that did not start, so the failure has to be reported
    // from here.
    ShowLoadFailed(kMcFailed);
  }
}

void MetRemixManager::TakeRemixData(void* buffer, int size, AsyncStatus status) {
  // The read is over whatever its status, so the destructor must no longer cancel it.
  mRemixReadId = 0;
  bool loaded = status == AsyncStatus::Ok && buffer;
  if (loaded) {
    IOBPreallocMemStream& shared = *TheApp().ResetMemStream();
    shared.Write(buffer, size);
    // A write beyond the stream's fixed capacity shows up as a failure here, which turns a
    // completed read into a failed load.
    loaded = !shared.Fail();
    // Writing left the position at the end of the data; the reader has to begin at the start.
    shared.Seek(0);
    if (!loaded)
      ConsolePrintf("The remix takes %d bytes, more than the %d that a game reads\n", size, shared.Capacity());
  }
  if (buffer) ZoneFreeAllocated(buffer);
  if (!loaded) {
    ShowLoadFailed(kMcFailed);
    return;
  }
  OnRemixDataIn();
}

void MetRemixManager::OnRemixDataIn() {
  // In the jukebox the game starts straight away. Otherwise closing the progress dialogue brings
  // OnDialogDone with its key, and that shows the done screens.
  if (mLoadMode == kStartJukeboxGame)
    StartJukeboxGame();
  else if (mLoadMode == kCloseDialog)
    HideScreen(MetMsgScreen::kName);
}

void MetRemixManager::ShowLoadFailed(int result) {
  ZuStr body = MetGetText(kTextLoadFailed);
  // A card that answered with a damaged file is named, so that the player does not look for a missing card.
  if (result == kMcDamaged) body = MakeString("%s %s", body.c_str(), WithSlot(kTextCannotLoad).c_str());
  MetMsgScreen::Ask(kKeyLoadFailed, MetGetText(MetText::kWarning), body, {MetText::kOk}, this);
}

void MetRemixManager::OnLoadRemix(int, int result) {
  // Every result other than 0 counts as a failure; a damaged card only changes the text of the
  // message.
  if (result != 0) {
    ShowLoadFailed(result);
    return;
  }
  OnRemixDataIn();
}

void MetRemixManager::OnComplete(int id, int, void* buffer, int size, AsyncStatus status) {
  // The ids are 0 while idle, so the test against 0 keeps a completion with id 0 from matching a
  // read that is not running.
  if (id != 0 && id == mRemixReadId) {
    TakeRemixData(buffer, size, status);
  } else if (id != 0 && id == mIndexReadId) {
    TakeIndex(buffer, size, status);
  } else if (buffer) {
    // A completion that matches neither read still hands over its buffer, which would leak if it
    // were not freed here.
    ZoneFreeAllocated(buffer);
  }
}

// The answer is the position of the button in the list given when the dialogue was opened: for
// Retry and Continue, 0 is Retry; for No and Yes, 1 is Yes.
void MetRemixManager::OnDialogDone(const ZuStr& key, int answer) {
  if (key == kKeyRemixData) {
    ShowScreens(mDoneScreens);
  } else if (key == kKeyLists) {
    ShowScreens(mDoneScreens);
    // With both at -1, a source that answers late raises the count to 0, which does not match, so
    // the finished load is not ended a second time.
    mSourcesDone = -1;
    mSourcesExpected = -1;
  } else if (key == kKeyLoadFailed) {
    GameParams params = *MetGameManager().GetGameParams();
    // StartJukeboxGame sets this flag for the game it starts; a failed load must not leave it set.
    params.loadinggame = 0;
    MetGameManager().SetGameParams(params);
    // The mode becomes 1 only when a jukebox game has been set up. If the very first song fails to
    // load, it is normally not 1 yet, and the fail screens that StartJukebox chose are shown
    // instead.
    if (params.jukeboxmode == 1)
      EndJukebox();
    else
      ShowScreens(mFailScreens);
  } else if (key == kKeySave || key == kKeySaveFailed) {
    ShowScreens(mDoneScreens);
  } else if (key == kKeySaveRetry || key == kKeyFormatFail) {
    if (answer == 0)
      SavePlayList(mDoneScreens);
    else
      ShowScreens(mDoneScreens);
  } else if (key == kKeyFormatCheck) {
    if (answer == 1) {
      MemcardFrontEnd::For(this).FormatCard(ChosenPort());
      MetMsgScreen::OpenProgress(kKeyFormatGo, MetGetText(MetText::kWarning), WithSlot(kTextFormatting), this);
    } else {
      SavePlayList(mDoneScreens);
    }
  } else if (key == kKeyFormatDone) {
    SavePlayList(mDoneScreens);
  }
}

RemixInfo* MetRemixManager::FindRemix(const ZuStr& remixName) {
  // The disc's key of -1 sorts before card ports such as 0, which is what makes the disc win when
  // a name exists in both places.
  for (auto& [source, list] : mRemixLists) {
    for (RemixInfo& remix : list) {
      // The result points into the list itself, so callers that go on to change state copy the
      // record first.
      if (remix.remixName == remixName && remix.factory == (source == kDiscSource)) return &remix;
    }
  }
  return nullptr;
}

// The jukebox

void MetRemixManager::SetCurrentTrack(int track) {
  // The inner max keeps the upper bound at 0 for an empty playlist, as std::clamp needs bounds in
  // order. With 5 songs, track 9 becomes 4.
  mCurrentPlaylistTrack = std::clamp(track, 0, std::max(mPlayList.Size() - 1, 0));
}

int MetRemixManager::NextTrack() {
  if (mShuffle) {
    RandomTrack();
    return mCurrentPlaylistTrack;
  }
  const int last = mPlayList.Size() - 1;
  // In order, the track wraps after the last song: with 3 songs it goes 0, 1, 2, 0.
  if (mCurrentPlaylistTrack != last)
    mCurrentPlaylistTrack = std::min(mCurrentPlaylistTrack + 1, last);
  else
    SetCurrentTrack(0);
  return mCurrentPlaylistTrack;
}

int MetRemixManager::PrevTrack() {
  // Shuffle keeps no history, so going back draws another unplayed song. In order, the track stops
  // at 0 and does not wrap to the end.
  if (mShuffle)
    RandomTrack();
  else
    mCurrentPlaylistTrack = std::max(0, mCurrentPlaylistTrack - 1);
  return mCurrentPlaylistTrack;
}

void MetRemixManager::RandomTrack() {
  const int songs = mPlayList.Size();
  if (songs == 0) return;
  // Songs added since the cycle began come in as unplayed.
  mPlayed.resize(songs, false);
  int open = static_cast<int>(std::count(mPlayed.begin(), mPlayed.end(), false));
  if (open == 0) {
    // A new cycle forgets the current song too, so the last song of one cycle can also be the
    // first of the next.
    std::fill(mPlayed.begin(), mPlayed.end(), false);
    open = songs;
  }
  int pick = SharedRand.Range(0, open);
  // Counts down over the unplayed songs only. With songs 0 and 2 of four played, open is 2 and
  // pick is 0 or 1; a pick of 1 passes song 1 and lands on song 3.
  for (int i = 0; i < songs; ++i) {
    if (mPlayed[i]) continue;
    if (pick-- == 0) {
      mPlayed[i] = true;
      SetCurrentTrack(i);
      break;
    }
  }
  ConsolePrintf("MetRemixManager::RandomTrack() - mCurrentPlaylistTrack = %i.\n", mCurrentPlaylistTrack);
}

void MetRemixManager::RemoveMissingSongs() {
  // A song is found only if its source was part of the last list load, so the lists must be
  // complete, with the cards included, before this is called.
  mPlayList.RemoveMissing([this](const JukeboxPlayList::Entry& song) { return FindRemix(song.name) != nullptr; });
}

RemixInfo* MetRemixManager::CurrentSongRemix() {
  const std::optional<JukeboxPlayList::Entry> song = mPlayList.GetSong(mCurrentPlaylistTrack);
  return song ? FindRemix(song->name) : nullptr;
}

bool MetRemixManager::SkipToPlayable() {
  // The bound stops the search when nothing is listed. In order with 3 songs, starting at 1 and
  // only song 0 listed, it tries 1, then 2, then wraps to 0 and succeeds.
  for (int tried = 0; tried < mPlayList.Size(); ++tried) {
    if (CurrentSongRemix()) return true;
    ConsolePrintf("The jukebox skips a song that is no longer listed\n");
    NextTrack();
  }
  return CurrentSongRemix() != nullptr;
}

bool MetRemixManager::StartJukebox(const std::vector<ZuStr>& returnScreens, bool shuffle) {
  if (mPlayList.Size() == 0) {
    ConsolePrintf("The jukebox has no songs to play\n");
    return false;
  }
  mFailScreens = kJukeboxScreens;
  // Starts a fresh shuffle cycle sized to the playlist; the first RandomTrack below marks its pick
  // as played.
  mPlayed.assign(mPlayList.Size(), false);
  SetCurrentTrack(0);
  mShuffle = shuffle ? 1 : 0;
  if (mShuffle) RandomTrack();
  mDoneScreens = returnScreens;
  // Checked here although PlayCurrentTrack checks again, so that the caller gets false and stays
  // where it is instead of being sent through EndJukebox.
  if (!SkipToPlayable()) {
    ConsolePrintf("The jukebox has no songs to play\n");
    return false;
  }
  PlayCurrentTrack();
  return true;
}

void MetRemixManager::PlayCurrentTrack() {
  // Set before the load so that OnRemixDataIn starts the game, even if an earlier LoadRemix left
  // the mode on closing the dialogue.
  mLoadMode = kStartJukeboxGame;
  if (!SkipToPlayable()) {
    EndJukebox();
    return;
  }
  const RemixInfo remix = *CurrentSongRemix();
  // The record is found by name, but the playlist entry decides between disc and card. The entry
  // exists, since a remix was just found through it.
  LoadRemixData(remix, mPlayList.GetSong(mCurrentPlaylistTrack)->onDisc);
}

void MetRemixManager::StartJukeboxGame() {
  // Looked up again because the data arrived some time after PlayCurrentTrack, and the lists may
  // have been rebuilt meanwhile.
  const RemixInfo* found = CurrentSongRemix();
  if (!found) {
    EndJukebox();
    return;
  }
  const RemixInfo remix = *found;
  GameParams params = *MetGameManager().GetGameParams();
  const std::vector<MetSessionEntry>& arenas = MetSessionTable::Current();
  if (!arenas.empty()) {
    // Solo play draws from 0 to 2, as Range leaves out its upper bound of 3; with 6 arenas the
    // other modes draw from 0 to 4. The outer min keeps the solo draw inside a table shorter than
    // four.
    const int draw = MetGameManager().GetPlayMode() == kPlayModeSolo ? kSoloArenaDraw : static_cast<int>(arenas.size());
    // The draw never reaches its last entry; a table of one has only that one.
    const int index = std::min(SharedRand.Range(0, std::max(draw - 1, 1)), static_cast<int>(arenas.size()) - 1);
    params.arena = arenas[index].name;
  }
  params.kind = kGameKindJam;
  // From here on, a failed load ends the jukebox through EndJukebox's message to the renderer
  // instead of showing the fail screens.
  params.jukeboxmode = 1;
  params.level = remix.levelName;
  params.loadinggame = 1;
  params.custom = remix.remixName;
  MetGameManager().SetGameParams(params);
  // There are persona textures for four players only; a record from a card or a peer may name more creators.
  const int creators = std::min(static_cast<int>(remix.creators.size()), RemixInfo::kMaxCreators);
  for (int i = 0; i < creators; ++i) remix.creators[i].BurnName(i);
  // Advances before the game is even shown, so from now on the current track is the next song to
  // play, not the one playing. The remixLoadCurrentSong hook relies on this to continue the
  // playlist.
  NextTrack();
  ShowScreen("MetLoadGameScreen");
  FocusScreen("MetLoadGameScreen");
}

void MetRemixManager::StopJukebox() {
  GameParams params = *MetGameManager().GetGameParams();
  params.jukeboxmode = 0;
  MetGameManager().SetGameParams(params);
  // Only the position is rewound; the record of shuffled songs is reset by the next StartJukebox.
  SetCurrentTrack(0);
}

void MetRemixManager::EndJukebox() {
  // Without a jukebox game behind it there is nothing to end, and the fail screens are enough.
  if (MetGameManager().GetGameParams()->jukeboxmode != 1) {
    ShowScreens(mFailScreens);
    return;
  }
  if (Synth* synth = TheApp().GetSynth()) synth->LoadMetagameBank();
  renderer->SuspendMenus();
  MetVornEndedMsg ended(MetVornEndedMsg::Result::NoResult);
  renderer->Receive(ended);
}

void MetRemixManager::SavePlayList(const std::vector<ZuStr>& screens) {
  // A retry from OnDialogDone passes mDoneScreens itself, so this can be a self-assignment, which
  // std::vector allows.
  mDoneScreens = screens;
  MetMsgScreen::OpenProgress(kKeySave, MetGetText(MetText::kWarning), WithSlot(kTextSaving), this);
  MemcardFrontEnd::For(this).SaveJukeboxPlayList(ChosenPort(), mPlayList, ScriptEvalInt(ExprId::AlbumNum));
}

void MetRemixManager::OnSaveJukeboxPlayList(int, int result) {
  // Success closes the box, an unformatted card leads to the format question, and a full or
  // failing card offers a retry. Other results can only be acknowledged, after which the done
  // screens follow without a save.
  switch (result) {
    case kMcOk:
      HideScreen(MetMsgScreen::kName);
      break;
    case kMcUnformatted:
      MetMsgScreen::Ask(kKeyFormatCheck, MetGetText(MetText::kSettings), WithSlot(kTextFormatAsk),
                        {MetText::kNo, MetText::kYes}, this);
      break;
    case kMcNoSpace:
    case kMcFailed:
      MetMsgScreen::Ask(kKeySaveRetry, MetGetText(MetText::kError),
                        WithSlot(result == kMcNoSpace ? kTextNoSpace : kTextNoCard),
                        {MetText::kRetry, MetText::kContinue}, this);
      break;
    default:
      MetMsgScreen::Ask(kKeySaveFailed, MetGetText(MetText::kError), MetGetText(kTextPlaylistSaveFailed),
                        {MetText::kOk}, this);
  }
}

void MetRemixManager::OnFormatCard(int, int result) {
  // A card that turns out to be formatted already is as good as a fresh format; in both cases the
  // save is tried again after the notice.
  if (result == kMcOk || result == kMcAlreadyFormatted) {
    MetMsgScreen::AskOrUpdate(kKeyFormatDone, MetGetText(MetText::kFormat),
                              WithSlot(result == kMcOk ? kTextFormatted : kTextAlreadyFormatted), {MetText::kContinue},
                              this);
  } else {
    // Retry does not format directly: it repeats the save, and a card that is still unformatted
    // brings the format question back.
    MetMsgScreen::Ask(kKeyFormatFail, MetGetText(MetText::kError), MetGetText(kTextFormatFailed),
                      {MetText::kRetry, MetText::kContinue}, this);
  }
}

#include "vorn/remix/MetRemixManager.h"

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/Zone.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/menu/framework/MetCardSlot.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTextTable.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/core/View.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetRemixManager);

namespace {

constexpr int kTextLoadingCard = 711;
constexpr int kTextLoadFailed = 724;
constexpr int kTextRemixFromCard = 753;
constexpr int kTextSongFromCard = 754;
constexpr int kTextListFromDisc = 760;
constexpr int kTextRemixFromDisc = 761;
constexpr int kTextSongFromDisc = 762;
constexpr int kTitleWarning = 794;
constexpr int kLabelOk = 800;

/// The game kind of a song played as a game.
constexpr int kGameKindGame = 1;

constexpr const char* kKeyLists = "mem_load";
constexpr const char* kKeyRemixData = "mem_load_remix_data";
constexpr const char* kKeyLoadFailed = "remix_load_failed";

GameManager& Manager() { return *TheApp().GetGameManager(); }

MemcardFrontEnd& Cards(MemcardUser* user) {
  MemcardFrontEnd& cards = MemcardFrontEnd::Get();
  cards.SetUser(user);
  return cards;
}

/// The card that the settings chose, slot 1 without one.
int ChosenPort() {
  const GlobalSettings* settings = GlobalSettings::Get();
  if (!settings || settings->cardStates.empty()) return MetCardSlot::kFirstPort;
  return settings->cardStates.front().portCode;
}

MetRemixManager* gInstance = nullptr;

}  // namespace

MetRemixManager::MetRemixManager(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "dlg", "metagame/Shared", "dialogue"),
      mIndexPath(MakeDataPath(kIndexPath)),
      mRemixFolder(MakeDataPath(kRemixFolder)) {}

MetRemixManager::~MetRemixManager() {
  if (mIndexReadId) AsyncCancel(mIndexReadId);
  if (mRemixReadId) AsyncCancel(mRemixReadId);
  if (MemcardFrontEnd::Get().GetUser() == this) MemcardFrontEnd::Get().SetUser(nullptr);
  if (gInstance == this) gInstance = nullptr;
}

MetScreen* MetRemixManager::Create(MetRenderer* renderer, int loadZone) {
  return new MetRemixManager(renderer, loadZone);
}

MetRemixManager* MetRemixManager::Instance() {
  if (!gInstance) gInstance = dynamic_cast<MetRemixManager*>(FindScreen(kName));
  return gInstance;
}

MemcardState MetRemixManager::DiscSource() { return {kDiscSource, "disc", -1, -1, 0}; }

void MetRemixManager::Enter() {
  if (view) view->SetShowing(false);
}

void MetRemixManager::ShowScreens(const std::vector<ZuStr>& screens) {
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
    cardLabels = cards++ ? MakeString("%s, %s", cardLabels.c_str(), source.slotLabel.c_str()) : source.slotLabel;
  }
  const ZuStr discPart = MetGetText(kTextListFromDisc);
  const ZuStr cardPart = MakeString(MetGetText(kTextLoadingCard).c_str(), cardLabels.c_str());
  const ZuStr body = disc && cards ? ZuStr(MakeString("%s %s", discPart.c_str(), cardPart.c_str()))
                     : disc        ? discPart
                                   : cardPart;
  MetMsgScreen::Open(kKeyLists, MetGetText(kTitleWarning), body, 0, {}, this);

  MemcardFrontEnd& front = Cards(this);
  mRemixLists.clear();
  mListResults.clear();
  mSourcesDone = 0;
  mCurrentPlaylistTrack = 0;
  mSourcesExpected = static_cast<int>(sources.size());
  for (const MemcardState& source : sources) {
    std::vector<RemixInfo>& list = mRemixLists[source.portCode];
    if (source.portCode == kDiscSource) {
      mDiscKey = kDiscSource;
      mListResults[kDiscSource] = 0;
      ReadIndex();
    } else {
      front.ListRemixes(source.portCode, list);
      mListResults[source.portCode] = kListPending;
    }
  }
  mPlayList.Clear();
  if (withPlaylist) {
    mCloseWhenDone = 0;
    front.LoadJukeboxPlayList(ChosenPort(), mPlayList, ScriptEvalInt(ExprId::AlbumNum));
  }
}

void MetRemixManager::ReadIndex() {
  {
    ZoneScope heap(kNoZone);
    mIndexReadId = AsyncRead(mIndexPath.c_str(), nullptr, 0, this);
  }
  // A read that cannot start never completes.
  if (mIndexReadId <= 0) {
    mIndexReadId = 0;
    ConsolePrintf("Cannot read the remix index %s\n", mIndexPath.c_str());
    OnSourceDone();
  }
}

void MetRemixManager::OnSourceDone() {
  ++mSourcesDone;
  if (mSourcesDone == mSourcesExpected && mCloseWhenDone) HideScreen(MetMsgScreen::kName);
}

void MetRemixManager::TakeIndex(void* buffer, int size, AsyncStatus status) {
  if (status == AsyncStatus::Ok && buffer) {
    IOBMemStream in(buffer, size);
    in.Seek(0);
    RemixIndex index;
    index.Load(in);
    if (in.Fail()) ConsolePrintf("The remix index %s is damaged\n", mIndexPath.c_str());
    std::vector<RemixInfo>& list = mRemixLists[mDiscKey];
    for (const RemixIndexElement& element : index.elements) {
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
  if (buffer) ZoneFree(buffer);
  mDiscKey = kDiscSource;
  mIndexReadId = 0;
  OnSourceDone();
}

void MetRemixManager::OnListRemixes(int portCode, int result) {
  mListResults[portCode] = result;
  OnSourceDone();
}

void MetRemixManager::OnLoadJukeboxPlayList(int, int) {
  mCloseWhenDone = 1;
  if (mSourcesDone == mSourcesExpected) HideScreen(MetMsgScreen::kName);
}

// One remix

void MetRemixManager::LoadRemix(const std::vector<ZuStr>& doneScreens, const std::vector<ZuStr>& failScreens,
                                const RemixInfo& remix, bool fromDisc) {
  const bool song = Manager().GetGameKind() == kGameKindGame;
  const ZuStr body = fromDisc ? MetGetText(song ? kTextSongFromDisc : kTextRemixFromDisc)
                              : ZuStr(MakeString(MetGetText(song ? kTextSongFromCard : kTextRemixFromCard).c_str(),
                                                 MetCardSlot::Current().c_str()));
  MetMsgScreen::Open(kKeyRemixData, MetGetText(kTitleWarning), body, 0, {}, this);
  mLoadMode = kCloseDialog;
  mDoneScreens = doneScreens;
  mFailScreens = failScreens;
  LoadRemixData(remix, fromDisc);
}

void MetRemixManager::LoadRemixData(const RemixInfo& remix, bool fromDisc) {
  if (fromDisc) {
    ReadRemixFile(remix.fileName);
    return;
  }
  Cards(this).LoadRemix(ChosenPort(), remix.remixName, remix.levelName);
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
    ShowLoadFailed();
  }
}

void MetRemixManager::TakeRemixData(void* buffer, int size, AsyncStatus status) {
  mRemixReadId = 0;
  bool loaded = status == AsyncStatus::Ok && buffer;
  if (loaded) {
    IOBPreallocMemStream& shared = *TheApp().ResetMemStream();
    shared.Write(buffer, size);
    loaded = !shared.Fail();
    shared.Seek(0);
    if (!loaded)
      ConsolePrintf("The remix takes %d bytes, more than the %d that a game reads\n", size, shared.Capacity());
  }
  if (buffer) ZoneFree(buffer);
  if (!loaded) {
    ShowLoadFailed();
    return;
  }
  OnRemixDataIn();
}

void MetRemixManager::OnRemixDataIn() {
  if (mLoadMode == kStartJukeboxGame)
    StartJukeboxGame();
  else if (mLoadMode == kCloseDialog)
    HideScreen(MetMsgScreen::kName);
}

void MetRemixManager::ShowLoadFailed() {
  MetMsgScreen::Open(kKeyLoadFailed, MetGetText(kTitleWarning), MetGetText(kTextLoadFailed), 1, {MetGetText(kLabelOk)},
                     this);
}

void MetRemixManager::OnLoadRemix(int, int result) {
  if (result != 0) {
    ShowLoadFailed();
    return;
  }
  OnRemixDataIn();
}

void MetRemixManager::OnComplete(int id, int, void* buffer, int size, AsyncStatus status) {
  if (id != 0 && id == mRemixReadId) {
    TakeRemixData(buffer, size, status);
  } else if (id != 0 && id == mIndexReadId) {
    TakeIndex(buffer, size, status);
  } else if (buffer) {
    ZoneFree(buffer);
  }
}

void MetRemixManager::OnDialogDone(const ZuStr& key, int) {
  if (key == kKeyRemixData) {
    ShowScreens(mDoneScreens);
  } else if (key == kKeyLists) {
    ShowScreens(mDoneScreens);
    mSourcesDone = -1;
    mSourcesExpected = -1;
  } else if (key == kKeyLoadFailed) {
    GameParams params = *Manager().GetGameParams();
    params.loadinggame = 0;
    Manager().SetGameParams(params);
    if (params.jukeboxmode == 1) {
      // TODO(jukebox): the jukebox ends.
    } else {
      ShowScreens(mFailScreens);
    }
  }
}

RemixInfo* MetRemixManager::FindRemix(const ZuStr& remixName) {
  for (auto& [source, list] : mRemixLists) {
    for (RemixInfo& remix : list) {
      if (remix.remixName == remixName && remix.factory == (source == kDiscSource)) return &remix;
    }
  }
  return nullptr;
}

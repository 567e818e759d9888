/*
 * Takes the player through the lobby service, from connecting and logging in to sitting in a chat
 * room and hosting or joining a game. Calls from outside send requests through the lobby client or
 * the hosting wrapper; the answers wait in mResults until Update flushes them into OnMsg, whose
 * handlers advance mState and pass outcomes to the owner through Send. Update then checks the time
 * limit, carries out a postponed room move and runs the refresh timers. Handlers use mState and
 * mJoining to tell apart answers of the same type, so these must be set before the request goes
 * out.
 */
#include "vorn/net/lobby/NetLobby.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/time/Timer.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/lobby/TeskClient.h"
#include "vorn/platform/netconfig/NetConfigClients.h"
#include "vorn/script/AlbumCache.h"

namespace {

/// The screen name on its way through the lobby's filter.
class FilterNameTask : public TextFilteredTask {
 public:
  FilterNameTask(NetLobbyRT& lobby, FilterTaskSet& tasks) : mLobby(lobby), mTasks(tasks) {}
  void OnFiltered(const ZuStr& text) override {
    mTasks.Done(*this);
    mLobby.ContinueLogin(text);
  }

 private:
  NetLobbyRT& mLobby;
  FilterTaskSet& mTasks;
};

/// The name of a chat room to create, on its way through the filter.
class CreateChatroomTask : public TextFilteredTask {
 public:
  CreateChatroomTask(NetLobbyRT& lobby, FilterTaskSet& tasks, const ZuStr& name)
      : mLobby(lobby), mTasks(tasks), mName(name) {}
  void OnFiltered(const ZuStr& text) override {
    mTasks.Done(*this);
    mLobby.ContinueCreateChatroom(mName, text);
  }

 private:
  NetLobbyRT& mLobby;
  FilterTaskSet& mTasks;
  // The name as typed, kept because ContinueCreateChatroom compares it with the filtered text.
  ZuStr mName;
};

/// Due when strictly earlier than now.
bool Due(int time, int now) { return time < now; }

/// A game's song id, 0 for no level.
int SongId(const ZuStr& level) { return level.View().empty() ? 0 : AlbumCache::LevelSongId(level); }

}  // namespace

NetLobbyImpl::NetLobbyImpl() = default;

NetLobbyRT::NetLobbyRT(NetManager& owner, const VornAppearance& appearance) : mOwner(owner), mAppearance(appearance) {
  // The text form is made once here and reused for the log-in and for each later game report.
  mAppearance.ToText(mStats);
  mResults.AddSink(this);
}

NetLobbyRT::~NetLobbyRT() = default;

LobbyClient& NetLobbyRT::Client() const {
  LobbyClient* client = TheLobbyClient();
  if (!client) Fatal("The lobby adapter runs without a lobby client");
  return *client;
}

bool NetLobbyRT::HasError() const {
  // Unlike Client(), this tolerates a missing client and then reports no error.
  const LobbyClient* client = TheLobbyClient();
  return client && client->HasError();
}

bool NetLobbyRT::IsConnected() const {
  // ConnectingLobby and MovingRoom are left out on purpose of the switch: the old connection is
  // dropped and the new one is not confirmed, so Update must not send timed requests.
  switch (mState) {
    case State::SessionStarting:
    case State::SessionRunning:
    case State::LoggingIn:
    case State::InRoom:
    case State::Ending:
      return true;
    default:
      return false;
  }
}

void NetLobbyRT::Send(Message& message) { mOwner.Receive(message); }

// The connection

void NetLobbyRT::Connect(const ZuStr& hostName, const ZuStr& address, int port) {
  mHostName = hostName;
  mState = State::Connecting;
  Client().CheckServer(this, address, port, 1);
}

void NetLobbyRT::Disconnect() {
  // In these three states no session is running yet, so there is none to end and the connection is
  // dropped at once. Otherwise the state waits in Ending until OnSessionEnd drops it. Both ways
  // lead to Disconnected, from which Update sends the disconnect result.
  const bool early = mState == State::Failed || mState == State::Connecting || mState == State::SessionStarting;
  if (!early && !Client().HasError()) {
    mState = State::Ending;
    Client().SessionEnd();
  } else {
    Client().DisconnectLobby();
    mState = State::Disconnected;
  }
}

void NetLobbyRT::Login() {
  mState = State::LoggingIn;
  // A new log-in waits afresh, also after one that was refused in this state.
  mLoginAnswered = false;
  // Setting a state other than LoggingIn makes GiveUpUnansweredStep see a change at its next run
  // and restart the clock. Without it, a second log-in made while still in LoggingIn would inherit
  // the first one's start time and could expire at once.
  mTimedState = State::Created;
  RefPtr<FilterNameTask> task = MakeRef<FilterNameTask>(*this, mFilterTasks);
  mFilterTasks.Submit(*task, mAppearance.GetUsername());
}

void NetLobbyRT::ContinueLogin(const ZuStr& filtered) {
  // A name that the filter changed in any way is refused with code 1 before the lobby is asked.
  if (filtered != mAppearance.GetUsername()) {
    ReportLogin(1);
    return;
  }
  Client().AnonymousLogin(mAppearance.GetUsername(), mStats);
}

void NetLobbyRT::RequestAnnouncements() {
  // Parts are appended as they arrive, so text left from an earlier request must go first.
  mAnnouncements = ZuStr();
  Client().RequestAnnouncements();
}

void NetLobbyRT::RequestLocations() { Client().RequestLocations(); }

void NetLobbyRT::PickLocation(int id) {
  mLocationId = id;
  Client().PickLocation(id);
}

void NetLobbyRT::JoinGame(int worldId) {
  mGameWorldId = worldId;
  // Tells OnJoinGame that the coming answer belongs to a player joining, not to a game being
  // hosted here.
  mJoining = true;
  Client().JoinGame(worldId);
}

void NetLobbyRT::CreateChatroom(const ZuStr& name) {
  RefPtr<CreateChatroomTask> task = MakeRef<CreateChatroomTask>(*this, mFilterTasks, name);
  mFilterTasks.Submit(*task, name);
}

void NetLobbyRT::ContinueCreateChatroom(const ZuStr& name, const ZuStr& filtered) {
  // As with the log-in name, an altered name is refused here and no request is sent.
  if (filtered != name) {
    Send(LSCreateChatroomResultMsg(2, -1));
    return;
  }
  Client().CreateChatroom(name);
}

void NetLobbyRT::JoinChatroom(int roomId) { Client().JoinChatroom(roomId); }

void NetLobbyRT::SendChat(const ZuStr& senderName, const ZuStr& text) {
  Client().SendChat(text);
  mChat.Add(senderName, -1, text);
}

void NetLobbyRT::BootPlayer(int accountId) { Client().SendWorldNumbers(mGameWorldId, accountId); }

// Hosting

void NetLobbyRT::HostGame(const GameParams& params) {
  // Hosting runs in steps, each started by the answer to the one before: Start, OnServerSession,
  // OnServerHost, OnServerCreateGame and at last OnJoinGame, which reports success. A failure at
  // any step sends HostGameResultMsg(0). The game's data must be stored first, because
  // OnServerHost reads it from mHosted, and PickLocation must already have set mLocationId.
  SetCurrentGame(params);
  mHosted.inProgress = 0;
  if (TeskClient* tesk = TheTeskClient()) {
    tesk->Start(mLocationId, this);
  } else {
    Send(HostGameResultMsg(0));
  }
}

void NetLobbyRT::EndHostedGame() {
  Client().SendWorldStatus(mGameWorldId, ZuStr(), ZuStr(), 0);
  if (TeskClient* tesk = TheTeskClient()) tesk->EndGame();
}

void NetLobbyRT::OnServerSession(const LSServerSessionBeginResultMsg& result) {
  TeskClient* tesk = TheTeskClient();
  // In the three server results 0 means failure, whereas in the join result that ends the chain 0
  // means success.
  if (result.code == 0 || !tesk) {
    Send(HostGameResultMsg(0));
    return;
  }
  tesk->Host();
}

void NetLobbyRT::OnServerHost(const LSServerHostResultMsg& result) {
  TeskClient* tesk = TheTeskClient();
  if (result.code == 0 || !tesk) {
    Send(HostGameResultMsg(0));
    return;
  }
  mHosted.RebuildName();
  // These three numbers followed by the five below are the first eight of the nine that
  // UpdateRecords sends, in the same order; the ninth there is the status. A change to one layout
  // has to be made in the other.
  const int leading[3] = {2, mHosted.maxplayers, mHosted.songId};
  const int more[5] = {mHosted.difficulty, mHosted.SkillValue(), 0, mLobbyInfo.WorldId, mHosted.Closed() ? 1 : 0};
  tesk->CreateGame(leading, mHosted.name, ZuStr(), more);
}

void NetLobbyRT::OnServerCreateGame(const LSServerCreateGameResultMsg& result) {
  mGameWorldId = result.worldId;
  // Without a game world the hosting screen would wait for ever.
  if (result.result == 0) Send(HostGameResultMsg(0));
}

void NetLobbyRT::OnJoinGame(const LSJoinGameResultMsg& result) {
  // Zero makes both records due, so the first UpdateRecords after joining sends them without
  // waiting out the 30000 ms.
  mNextPlayerRecord = 0;
  mNextGameRecord = 0;
  if (!mJoining) {
    if (result.code == 0) {
      mGameHostInfo = result.info;
      Send(HostGameResultMsg(1));
    } else {
      Send(HostGameResultMsg(0));
    }
    return;
  }
  if (result.code == 0) {
    LSGetGameAddressResultMsg address;
    address.info = result.info;
    Send(address);
  } else {
    // Code 2 is passed on as 1 and every other failure as 2.
    Send(GSConnectResultMsg(result.code == 2 ? 1 : 2));
  }
  mJoining = false;
}

// Results

void NetLobbyRT::OnConnectResult(const LSConnectResultMsg& result) {
  const bool success = result.result == 1;
  switch (mState) {
    case State::Connecting:
      // The owner is not told of success yet: it hears of it from OnSessionBegin, once the session
      // has started too.
      if (success) {
        mState = State::SessionStarting;
        Client().SessionBegin();
      } else {
        mState = State::Failed;
        // Send takes a message it may modify, so the const result has to be copied.
        LSConnectResultMsg copy = result;
        Send(copy);
      }
      break;
    case State::ConnectingLobby:
      if (success) {
        mState = State::InRoom;
        Client().SendEnteredAction();
        ReportLogin(0);
        // Only the first room information after the log-in sets the owner's chat room name; the
        // flag is cleared when it arrives.
        mRoomNameWanted = true;
        Client().RequestChatroomInfo(mChatroomId);
      } else {
        ReportLogin(2);
      }
      break;
    case State::MovingRoom:
      if (success) {
        mState = State::InRoom;
        Client().SendEnteredAction();
        Send(LSChangedChatroomResultMsg(1));
        // The lists still describe the old room. A time of 0 makes those that refresh themselves
        // due again, unless a request is still outstanding.
        mGameControl.nextRefresh = mPlayerControl.nextRefresh = mRoomControl.nextRefresh = 0;
      } else {
        Send(LSChangedChatroomResultMsg(0));
      }
      break;
    default:
      break;
  }
}

void NetLobbyRT::OnSessionBegin(const LSSessionBeginResultMsg& result) {
  if (result.code != 0) {
    mState = State::SessionRunning;
    Send(LSConnectResultMsg(1, 0));
  } else {
    mState = State::Failed;
    Send(LSConnectResultMsg(0, 2));
  }
}

void NetLobbyRT::OnSessionEnd(const LSSessionEndResultMsg&) {
  Client().DisconnectLobby();
  mState = State::Disconnected;
}

void NetLobbyRT::OnLogin(const LSAnonymousLoginResultMsg& result) {
  // A log-in answer that arrives after Disconnect must not pull the state out of Ending and open a
  // new connection.
  if (mState == State::Ending) return;
  if (result.result == 0) {
    ReportLogin(2);
    return;
  }
  mChatroomId = result.world;
  mLobbyInfo = result.info;
  // The state is set before Connect so that the next connect result is read as the chat lobby's
  // and not as the first connection's.
  mState = State::ConnectingLobby;
  Client().DisconnectLobby();
  Client().Connect(this, mLobbyInfo);
}

void NetLobbyRT::OnJoinChatroom(const LSJoinChatroomResultMsg& result) {
  if (result.result == 0) {
    mState = State::InRoom;
    Send(LSChangedChatroomResultMsg(0));
    return;
  }
  // The move is only noted here. PerformRoomMove makes it once the client has no pending requests,
  // since changing the connection earlier would cut off their answers.
  mMovePending = true;
  mMoveInfo = result.info;
  mMoveRoomId = result.roomId;
}

void NetLobbyRT::PerformRoomMove() {
  if (!mMovePending || Client().GetPendingRequests() != 0) return;
  mMovePending = false;
  mState = State::MovingRoom;
  Client().DisconnectLobby();
  // This comparison needs the old mChatroomId, so it has to come before the assignment below.
  // Moving to another connection of the same room keeps the chat log.
  if (mMoveRoomId != mChatroomId) mChat.Clear();
  mLobbyInfo = mMoveInfo;
  mChatroomId = mMoveRoomId;
  Client().Connect(this, mLobbyInfo);
}

void NetLobbyRT::OnMsg(Message& message) {
  // List entries and list ends are taken first, as the handlers below do not cover them.
  if (OnListResult(message)) return;
  const bool handled =
      Dispatch(this, message, &NetLobbyRT::OnConnectResult, &NetLobbyRT::OnSessionBegin, &NetLobbyRT::OnSessionEnd,
               &NetLobbyRT::OnLogin, &NetLobbyRT::OnJoinChatroom, &NetLobbyRT::OnJoinGame, &NetLobbyRT::OnServerSession,
               &NetLobbyRT::OnServerHost, &NetLobbyRT::OnServerCreateGame) ||
      Dispatch(
          message, [this](const LSChatMessage2Msg& chat) { mChat.Add(chat.sender, -1, chat.text); },
          [this](const LobbyAnnouncementListResultMsg& part) {
            // Each part ends in a newline, so "A" and "B" become "A\nB\n". The owner gets the
            // whole text only when the end message arrives.
            std::string text(mAnnouncements.View());
            text += part.text.View();
            text += '\n';
            mAnnouncements = ZuStr(text);
          },
          [this](const LobbyAnnouncementListEndMsg&) { Send(LobbyAnnouncementListResultMsg(mAnnouncements)); },
          [this](LobbyLocationListResultMsg& result) { Send(result); },
          [this](LobbyLocationListEndMsg& result) { Send(result); },
          [this](LobbyPickLocationResultMsg& result) { Send(result); },
          [this](LSCreateChatroomResultMsg& result) { Send(result); },
          [this](const LobbyChatroomInfoResultMsg& info) {
            if (!mRoomNameWanted) return;
            mRoomNameWanted = false;
            mOwner.SetChatroomName(info.name);
          },
          [](const LobbyPlayerInfoResultMsg&) {}, [](const LobbyGameInfoResultMsg&) {});
  // A message type without a handler stops the program, so a new one needs an entry above even if
  // it is to be ignored, as the two empty handlers show.
  if (!handled) Fatal("DISPATCH_CHECK: Unhandled Message %s in %s", message.Name(), "NetLobbyRT");
}

void NetLobbyRT::Update() {
  // Flushing comes first so that an answer already in the queue still counts before the time limit
  // is checked, and so that the timers see the new state.
  mResults.Flush();
  GiveUpUnansweredStep();
  if (mState == State::Disconnected && QuorraDNSLookupDone()) Send(LSDisconnectResultMsg());
  PerformRoomMove();
  if (IsConnected()) RunTimers();
}

void NetLobbyRT::GiveUpUnansweredStep() {
  const int now = GetTimeMs();
  // Each change of state restarts the clock, so the log-in and the move to the chat lobby get a
  // full limit each. A step begun at 5000 is still waiting at 35000 and is given up at 35001.
  if (mState != mTimedState) {
    mTimedState = mState;
    mStepStart = now;
    return;
  }
  if (mLoginAnswered || now - mStepStart <= kAnswerLimitMs) return;
  // The log-in and the move to the chat lobby wait under a box without buttons, which a lobby that never answers
  // would hold up for good. The connect and the session start wait under a notice that the player can cancel.
  switch (mState) {
    case State::LoggingIn:
    case State::ConnectingLobby:
      Client().DisconnectLobby();
      mState = State::Failed;
      ReportLogin(2);
      break;
    default:
      break;
  }
}

void NetLobbyRT::ReportLogin(int code) {
  mLoginAnswered = true;
  Send(LSCreateUserResultMsg(code));
}

// Lists

void NetLobbyRT::RefreshNow() {
  const int now = GetTimeMs();
  for (ListControl* control : {&mRoomControl, &mGameControl, &mPlayerControl}) {
    // With a last request at 10000, a call at 10500 sets 12000, while a call at 15000 sets 15000.
    // This also replaces the kNever of one-page mode, which is how that mode gets its next page.
    if (control->autoRefresh) control->nextRefresh = std::max(now, control->lastRequest + kMinRequestGapMs);
  }
}

void NetLobbyRT::SetGameInProgress() {
  mHosted.status = HostedGameRecord::kInProgress;
  mHosted.inProgress = 1;
  // Zero has the changed record sent at the next UpdateRecords; several changes before then go out
  // as one.
  mNextGameRecord = 0;
}

void NetLobbyRT::SetGameOpen() {
  mHosted.status = HostedGameRecord::kOpen;
  mHosted.inProgress = 0;
  mNextGameRecord = 0;
}

void NetLobbyRT::SetGameFull(bool full) {
  // An unchanged value returns early so that repeated calls do not force a record out each time.
  if (mHosted.full == static_cast<int>(full)) return;
  mHosted.full = full;
  mNextGameRecord = 0;
}

void NetLobbyRT::SetWatchedGame(int worldId) {
  if (mWatched.worldId == worldId) return;
  mWatched.worldId = worldId;
  mWatched.nextRequest = 0;
}

void NetLobbyRT::SetGameFilter(int mode, int skill, const ZuStr& levelName) {
  switch (mode) {
    case 0:
      // The filters are only stored here. They reach the lobby when SetGameListMode is called with
      // both arguments true, so that call must come afterwards. An unknown mode keeps the former
      // mFilterA, but mFilterB is replaced on every call.
      mFilterA = {6, 0, 0};
      break;
    case 1:
      mFilterA = skill == -1 ? Filter{6, 2, 3} : Filter{6, 1, skill};
      break;
    case 2:
      mFilterA = {6, 1, 3};
      break;
    default:
      break;
  }
  mFilterB = levelName.View().empty() ? Filter{4, 0, 0} : Filter{4, 1, SongId(levelName)};
}

void NetLobbyRT::SetGameListMode(bool on, bool onePage) {
  if (on) {
    std::vector<LobbyClient::ListChange> changes;
    if (onePage) {
      changes = {{8, 0, 0},
                 {mFilterA.field, mFilterA.mode, mFilterA.value},
                 {9, 1, 0},
                 {mFilterB.field, mFilterB.mode, mFilterB.value}};
      mGameControl.nextRefresh = 0;
      mGameControl.page = 1;
    } else {
      // Fields 6 and 4 get the same values that SetGameFilter uses for any skill and any level,
      // which lifts a filter left from one-page mode.
      changes = {{8, 1, mLobbyInfo.WorldId}, {6, 0, 0}, {9, 0, 0}, {4, 0, 0}};
    }
    Client().SendListChanges(changes);
  }
  // Games gathered in the other mode must not stay on show, so an empty list is published and
  // marked pending until the next one is complete.
  if (onePage != mOnePageWanted) {
    mGames.Back().clear();
    mGames.Publish();
    mGames.pending = true;
    mGameControl.nextRefresh = 0;
  }
  mOnePageWanted = onePage;
  mGameControl.autoRefresh = on;
}

void NetLobbyRT::RequestGameList() {
  mGameControl.outstanding = true;
  mGames.Back().clear();
  // One-page mode empties the visible list while the next page is on its way and keeps the page
  // number that OnGameListEnd chose. The other mode leaves the old list visible and starts again
  // from page 1.
  if (mOnePageRunning) {
    mGames.Publish();
    mGames.Back().clear();
    mGames.pending = true;
  }
  if (!mOnePageRunning) mGameControl.page = 1;
  mGameControl.received = 0;
  Client().RequestGameList(mGameControl.page, kGamesPerPage);
  mWatched.nextRequest = 0;
}

void NetLobbyRT::RequestPlayerList() {
  mPlayers.Back().clear();
  mPlayerControl.outstanding = true;
  Client().RequestPlayerList(mChatroomId);
}

void NetLobbyRT::RequestChatroomList() {
  mRoomControl.received = 0;
  mRoomControl.page = 1;
  mRoomControl.outstanding = true;
  mRooms.Back().clear();
  Client().RequestChatroomList(1, kRoomsPerPage);
}

void NetLobbyRT::SetCurrentGame(const GameParams& params) {
  mHosted.maxplayers = params.maxplayers;
  mHosted.level = params.level;
  mHosted.arena = params.arena;
  mHosted.songId = SongId(params.level);
  mHosted.difficulty = params.difficulty;
  mHosted.kind = params.kind;
  mHosted.loadinggame = params.loadinggame;
  mHosted.status = HostedGameRecord::kOpen;
  mHosted.RebuildName();
}

void NetLobbyRT::UpdateHostedGame(const GameParams& params) {
  SetCurrentGame(params);
  mNextGameRecord = 0;
}

bool NetLobbyRT::OnListResult(Message& message) {
  if (auto* room = message.As<LobbyChatroomListResultMsg>()) {
    ++mRoomControl.received;
    mRooms.Back().push_back(room->entry);
  } else if (message.As<LobbyChatroomListEndMsg>()) {
    // A full page may have a successor: 8 rooms lead to a request for page 2, which may come back
    // empty and so end the list. If the connection has gone meanwhile, the rooms received so far
    // are published.
    if (mRoomControl.received == kRoomsPerPage && IsConnected()) {
      ++mRoomControl.page;
      mRoomControl.received = 0;
      Client().RequestChatroomList(mRoomControl.page, kRoomsPerPage);
    } else {
      mRoomControl.outstanding = false;
      mRooms.Publish();
    }
  } else if (auto* player = message.As<LobbyPlayerListResultMsg>()) {
    mPlayers.Back().push_back(player->entry);
  } else if (message.As<LobbyPlayerListEndMsg>()) {
    mPlayers.Publish();
    mPlayerControl.outstanding = false;
  } else if (auto* game = message.As<LobbyGameListResultMsg>()) {
    ++mGameControl.received;
    mGames.Back().push_back(DecodeGameName(game->entry));
  } else if (message.As<LobbyGameListEndMsg>()) {
    OnGameListEnd();
  } else if (auto* member = message.As<GamePlayerListResultMsg>()) {
    mGamePlayers.Back().players.push_back(member->info);
  } else if (message.As<GamePlayerListEndMsg>()) {
    mGamePlayers.Publish();
    mWatched.outstanding = false;
  } else {
    return false;
  }
  return true;
}

void NetLobbyRT::OnGameListEnd() {
  ListControl& games = mGameControl;
  if (!mOnePageRunning) {
    // All pages are gathered before publishing: 23 games arrive as 10, 10 and 3, and the short
    // page ends the list.
    if (games.received == kGamesPerPage) {
      games.received = 0;
      ++games.page;
      Client().RequestGameList(games.page, kGamesPerPage);
    } else {
      mGames.Publish();
      mGames.pending = false;
      games.page = 1;
      games.outstanding = false;
    }
    return;
  }
  const int oldPage = games.page;
  // Each refresh shows the next page and wraps round at the end. If page 2 holds 4 games, they are
  // published and page 3 is next; when page 3 turns out empty, page 1 is requested at once. An
  // empty page 1 is published as it is, since asking again would loop for as long as no game
  // matches.
  games.page = games.received > 0 ? games.page + 1 : 1;
  if (oldPage == 1 || games.received > 0) {
    mGames.Publish();
    mGames.pending = false;
    games.outstanding = false;
  } else {
    games.received = 0;
    Client().RequestGameList(games.page, kGamesPerPage);
  }
}

void NetLobbyRT::RunTimers() {
  const int now = GetTimeMs();
  ListControl& games = mGameControl;
  if (games.autoRefresh && Due(games.nextRefresh, now) && !games.outstanding) {
    // The wanted mode takes effect only when a new request starts, so the pages of a running
    // request are handled in the mode they were asked for.
    mOnePageRunning = mOnePageWanted;
    // One-page mode does not refresh by itself; it waits until RefreshNow, SetGameListMode or a
    // room move sets a new time.
    games.nextRefresh = mOnePageRunning ? kNever : now + kRefreshMs;
    games.lastRequest = now;
    RequestGameList();
  }
  for (auto [control, request] : {std::pair{&mPlayerControl, &NetLobbyRT::RequestPlayerList},
                                  std::pair{&mRoomControl, &NetLobbyRT::RequestChatroomList}}) {
    if (control->autoRefresh && Due(control->nextRefresh, now) && !control->outstanding) {
      control->lastRequest = now;
      control->nextRefresh = now + kRefreshMs;
      (this->*request)();
    }
  }
  if (!mOwner.HasGame() && mWatched.worldId != -1 && games.autoRefresh && Due(mWatched.nextRequest, now) &&
      !mWatched.outstanding) {
    // The players are asked for once, then again after each new game list request or change of
    // watched game, both of which reset this time to 0.
    mWatched.nextRequest = kNever;
    mWatched.outstanding = true;
    mGamePlayers.Back().worldId = mWatched.worldId;
    mGamePlayers.Back().players.clear();
    Client().RequestGamePlayerList(mWatched.worldId);
  }
  if (mOwner.HasGame()) UpdateRecords(now);
}

void NetLobbyRT::UpdateRecords(int now) {
  if (mOwner.IsHost() && Due(mNextGameRecord, now)) {
    // The setters for status and fullness do not rebuild the name, so it is brought up to date
    // before sending.
    mHosted.RebuildName();
    const int numbers[9] = {2, mHosted.maxplayers, mHosted.songId,           mHosted.difficulty, mHosted.SkillValue(),
                            0, mLobbyInfo.WorldId, mHosted.Closed() ? 1 : 0, mHosted.status};
    Client().UpdateGameWorld(mGameWorldId, 1, mHosted.name, ZuStr(), numbers);
    mNextGameRecord = now + kRecordUpdateMs;
  }
  // Every player in a game sends this report, while the game record above is left to the host.
  if (Due(mNextPlayerRecord, now)) {
    Client().SendGameReport(mGameWorldId, mStats);
    mNextPlayerRecord = now + kRecordUpdateMs;
  }
}

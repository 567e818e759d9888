/*
 * Brings the network up in stages, then drives the lobby, its clients and the current game session
 * on every update. Until StartOnline has finished, mLobby is null, and lobby calls do nothing or
 * give the base class's empty answers. Host and Join merely ask the lobby; the session is created
 * in OnMsg when the lobby's result arrives. Whether this console hosts is not stored but read from
 * the session's dynamic type, which makes the order of steps matter when a session ends.
 */
#include "vorn/net/NetManagerImpl.h"

#include <cstdlib>

#include "vorn/core/Console.h"
#include "vorn/core/RendererBase.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Timer.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/net/NetGameHost.h"
#include "vorn/net/NetGameJoin.h"
#include "vorn/net/lobby/LobbyClient.h"
#include "vorn/net/lobby/NetLobby.h"
#include "vorn/net/lobby/TeskClient.h"
#include "vorn/platform/netconfig/NetConfigClients.h"

namespace {

constexpr int kChatroomNameText = 1067;

GameManager* Manager() { return TheApp().GetGameManager(); }

}  // namespace

NetManagerImpl::NetManagerImpl(const VornAppearance& appearance, const ZuStr& endpoint)
    : mAppearance(appearance), mChatroomName(MetGetText(kChatroomNameText)) {
  const std::string_view text = endpoint.View();
  mServerHost = TheApp().GetServerAddress();
  mServerPort = TheApp().GetServerPort();
  // For "*host:6000" the colon is at index 5, so the four characters after the star give "host"
  // and the rest gives port 6000. Without a colon the port from start-up stays; without a star
  // both start-up values do.
  if (!text.empty() && text[0] == '*') {
    const size_t colon = text.find(':');
    mServerHost = ZuStr(text.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1));
    if (colon != std::string_view::npos) mServerPort = std::atoi(std::string(text.substr(colon + 1)).c_str());
  }
  QuorraNetCheck();
  // The callback looks the manager up when it runs instead of capturing this one, so it holds no
  // pointer that could go stale.
  MetServices().requestAnnouncements = [] {
    if (NetManager* net = TheApp().GetNetManager()) net->RequestAnnouncements();
  };
}

NetManagerImpl::~NetManagerImpl() {
  MetServices().requestAnnouncements = nullptr;
  // Users go before what they use: the game chat refers to the session, the sessions and the lobby
  // chat to the client and the lobby. The client therefore goes last.
  mRetiredGame.reset();
  mGameChat.reset();
  mGame.reset();
  mLobby.reset();
  mLobbyChat.reset();
  mTesk.reset();
  mClient.reset();
}

// Failed is a final state, since StartOnline returns at once in it. The manager is told with the
// same message type that a lobby connection attempt yields.
void NetManagerImpl::FailStart() {
  mStartState = StartState::Failed;
  LSConnectResultMsg failed(0, 1);
  if (GameManager* manager = Manager()) manager->Receive(failed);
}

void NetManagerImpl::StartOnline() {
  if (mStartState == StartState::Online || mStartState == StartState::Failed) return;
  // Polling the client is what completes its calls.
  QuorraIsBusy();
  // Each update advances by at most one stage, and a stage whose call is still running is simply
  // tried again at the next update.
  switch (mStartState) {
    case StartState::CheckingNetwork:
      if (!QuorraNetCheckDone()) return;
      if (QuorraNetCheckResult() == 0) {
        FailStart();
        return;
      }
      mStartState = StartState::LookingUp;
      QuorraDNSLookup(mServerHost.View());
      return;
    case StartState::LookingUp: {
      if (!QuorraDNSLookupDone()) return;
      const std::string address = QuorraDNSResult();
      if (address.empty()) {
        FailStart();
        return;
      }
      mStartState = StartState::Online;
      // The clients are created together with the lobby, so Update's single test of mLobby covers
      // mClient and mTesk too. Connect comes last, when everything its results may touch exists.
      mClient = std::make_unique<LobbyClient>();
      mTesk = std::make_unique<TeskClient>();
      mLobby = std::make_unique<NetLobbyRT>(*this, mAppearance);
      mLobbyChat = std::make_unique<LobbyChatServer>(*mLobby, mAppearance);
      mGameChat.reset();
      mLobby->Connect(mServerHost, ZuStr(address), mServerPort);
      return;
    }
    default:
      return;
  }
}

void NetManagerImpl::Update() {
  // A session that failed inside its own handler is destroyed here, when that handler is no longer
  // on the call stack.
  mRetiredGame.reset();
  StartOnline();
  if (!mLobby) return;
  mLobby->Update();
  if (mGame) mGame->Update();
  mClient->Update();
  mTesk->Update();
  CheckPlayerCount();
  // The lobby and the session get a turn both before and after the clients. A guest's request
  // countdown thus moves twice per manager update. mGame is tested anew because a message handled
  // in between can end the session.
  mLobby->Update();
  if (mGame) mGame->Update();
  // The flag limits this to one post per session; EndSession clears it for the next.
  if (mGame && mGame->HasConnectionError() && !mKillPosted) {
    if (GameManager* manager = Manager()) manager->PostMsg(KillGameConnectionMsg(false));
    mKillPosted = true;
  }
  if (mLobby->HasError() && !mLostPosted) {
    if (GameManager* manager = Manager()) manager->PostMsg(LobbyConnectionLostMsg());
    mLostPosted = true;
  }
}

void NetManagerImpl::CheckPlayerCount() {
  // Comparing versions keeps the lobby from being told again on every update while the player
  // table is unchanged.
  if (!mGame || mGame->GetPlayersVersion() == mSeenPlayersVersion) return;
  mSeenPlayersVersion = mGame->GetPlayersVersion();
  mLobby->SetGameFull(mGame->GetPlayerCount() == mParams.maxplayers);
}

// Connection results go to the game manager, screen results to the menus, and the two address
// results create sessions. An unlisted type is fatal, so a new lobby message needs a case here.
void NetManagerImpl::OnMsg(Message& message) {
  GameManager* manager = Manager();
  switch (message.TypeId()) {
    case LSConnectResultMsg::kTypeId:
      if (manager) manager->Receive(message);
      break;
    case LSDisconnectResultMsg::kTypeId:
      if (manager) manager->RequestNetExit();
      break;
    case LSCreateUserResultMsg::kTypeId:
    case LobbyLocationListResultMsg::kTypeId:
    case LobbyLocationListEndMsg::kTypeId:
    case LobbyPickLocationResultMsg::kTypeId:
    case LobbyAnnouncementListResultMsg::kTypeId:
    case LSCreateChatroomResultMsg::kTypeId:
    case LSChangedChatroomResultMsg::kTypeId:
      NetPostToMenus(message);
      break;
    case HostGameResultMsg::kTypeId:
      CreateHostSession(message);
      break;
    case LSGetGameAddressResultMsg::kTypeId:
      CreateGuestSession(message);
      break;
    case GSConnectResultMsg::kTypeId:
      if (message.As<GSConnectResultMsg>()->result != 0) {
        // The session is inside its own handler: it goes at the next update.
        const bool host = IsHost();
        // The host flag is read before the move, because IsHost looks at mGame: afterwards it
        // would be false and EndSession would leave the hosted game listed. The chat goes at once,
        // while the session lives on in mRetiredGame.
        mRetiredGame = std::move(mGame);
        EndSession(host);
      }
      if (manager) manager->PostMsg(message);
      break;
    default:
      Fatal("DISPATCH_CHECK: Unhandled Message %s in %s", message.Name(), "NetManagerImpl");
  }
}

void NetManagerImpl::CreateHostSession(const Message& result) {
  // Here 0 means failure, whereas in GSConnectResultMsg 0 means success; the manager therefore
  // gets a nonzero result.
  if (result.As<HostGameResultMsg>()->code == 0) {
    if (GameManager* manager = Manager()) manager->PostMsg(GSConnectResultMsg(2));
    return;
  }
  auto host = std::make_unique<NetGameHost>(*mClient, mAppearance, mLobby->GetGameHostRecord());
  // The session has its parameters, and mGame and the chat are in place, before Connect starts
  // anything that may report back.
  host->SetGameParams(mParams);
  mGame = std::move(host);
  mGameChat = std::make_unique<GameChatServer>(*mGame, mAppearance);
  mGame->Connect();
}

void NetManagerImpl::CreateGuestSession(const Message& result) {
  // No parameters are set for a guest: they come with the host's accept.
  mGame = std::make_unique<NetGameJoin>(*mClient, result.As<LSGetGameAddressResultMsg>()->info);
  mGameChat = std::make_unique<GameChatServer>(*mGame, mAppearance);
  mGame->Connect();
}

void NetManagerImpl::WorldDestroyed() {
  const bool host = IsHost();
  EndSession(host);
}

// The caller passes the host flag because mGame may already have been moved away. The chat is
// destroyed before the session it was built on.
void NetManagerImpl::EndSession(bool host) {
  if (host && mLobby) mLobby->EndHostedGame();
  mGameChat.reset();
  mGame.reset();
  mKillPosted = false;
}

void NetManagerImpl::Shutdown() {
  // Only the first call acts. With a lobby, the exit is requested later, when
  // LSDisconnectResultMsg reaches OnMsg; without one no such message would come, so it is
  // requested directly.
  if (mDisconnectRequested) return;
  mDisconnectRequested = true;
  if (mLobby) {
    EndGame();
    mLobby->Disconnect();
  } else if (GameManager* manager = Manager()) {
    manager->RequestNetExit();
  }
}

// A cast of a null pointer gives null, so this is false outside a game as well as for a guest.
bool NetManagerImpl::IsHost() const { return dynamic_cast<const NetGameHost*>(mGame.get()) != nullptr; }

// The game

void NetManagerImpl::StartRemixSharing() {
  if (IsHost() && mLobby) mLobby->SetGameInProgress();
  if (mGame) mGame->Launch();
}

void NetManagerImpl::EndOfGame() {
  if (IsHost() && mLobby) mLobby->SetGameOpen();
  if (mGame) mGame->Reopen();
}

// Both pointers lead into the session and die with it, so callers need to fetch them again after a
// game ends.
MsgSink* NetManagerImpl::GameOutput() { return mGame ? &mGame->GetPacketSink() : nullptr; }
MsgSource* NetManagerImpl::GameInput() { return mGame ? &mGame->GetWorldSource() : nullptr; }

void NetManagerImpl::ReportLevelLoaded(int loaded) {
  if (mGame) mGame->SetForwarding(loaded != 0);
}

void NetManagerImpl::SetGameParams(const GameParams& params) {
  // Kept even without a session, because Host and CreateHostSession read them later.
  mParams = params;
  if (mGame) mGame->SetGameParams(params);
  if (mLobby) mLobby->UpdateHostedGame(params);
}

void NetManagerImpl::ForwardHostUpdate() {
  if (mGame) mGame->ClearRemixMarks();
}

const std::vector<NetPlayerEntry>& NetManagerImpl::GetPlayers() const {
  // Every call refills the same vector, which changes what earlier callers still refer to. An
  // entry's index is not its slot: with slots 0 and 2 taken, the entries are at 0 and 1.
  mPlayerEntries.clear();
  // Free slots are left out: the load screen makes a persona of every entry.
  for (const auto& player : GetGamePlayers()) {
    if (player) mPlayerEntries.push_back({player->id, player->name, player->appearance, player->startTrack});
  }
  return mPlayerEntries;
}

int NetManagerImpl::GetMyPlayerId() const { return mGame ? mGame->GetMySlot() : -1; }
int NetManagerImpl::GetLocalLobbyValue() const { return mClient ? mClient->GetAccountId() : -1; }

void NetManagerImpl::Host() {
  if (mLobby) mLobby->HostGame(mParams);
}

void NetManagerImpl::Join() {
  if (mLobby) mLobby->JoinGame(mJoinWorldId);
}

void NetManagerImpl::SetClientStatus(ClientStatus status) {
  if (mGame) mGame->SetClientStatus(static_cast<int>(status));
}

// Outside a game this is the local clock, so the value can jump when a session starts or ends.
int NetManagerImpl::GetGameClockMs() const { return mGame ? mGame->GetGameTime() : GetTimeMs(); }

void NetManagerImpl::BootPlayer(int accountId) {
  // Without a session the lobby is not asked either.
  if (!mGame) return;
  mGame->Boot(accountId);
  if (mLobby) mLobby->BootPlayer(accountId);
}

void NetManagerImpl::ShareRemix(const ZuStr& title, bool shareOnly) {
  IOBPreallocMemStream* stream = TheApp().GetMemStream();
  if (!mGame || !stream) return;
  // No copy is made here: the session reads straight from the shared stream, whose contents must
  // stay put meanwhile.
  mGame->ShareRemix(title, shareOnly, stream->Data(), stream->Size());
}

const NetPlayerTable& NetManagerImpl::GetGamePlayers() const {
  return mGame ? mGame->GetPlayers() : NetManager::GetGamePlayers();
}
int NetManagerImpl::GetGamePlayersVersion() const { return mGame ? mGame->GetPlayersVersion() : 0; }

// The lobby

ZuStr NetManagerImpl::GetLobbyLibraryBuildTime() const {
  return mClient ? mClient->GetLibraryBuildTime() : ZuStr("error");
}
ZuStr NetManagerImpl::GetMessageLibraryVersion() const { return mClient ? mClient->GetJexVersion() : ZuStr("error"); }

// A request made before the lobby exists is dropped, not queued; the caller has to repeat it.
void NetManagerImpl::RequestLocations() {
  if (mLobby) mLobby->RequestLocations();
}
void NetManagerImpl::PickLocation(int id) {
  if (mLobby) mLobby->PickLocation(id);
}
void NetManagerImpl::RequestAnnouncements() {
  if (mLobby) mLobby->RequestAnnouncements();
}
void NetManagerImpl::Login() {
  if (mLobby) mLobby->Login();
}
void NetManagerImpl::CreateChatroom(const ZuStr& name) {
  if (mLobby) mLobby->CreateChatroom(name);
}
void NetManagerImpl::JoinChatroom(int roomId) {
  if (mLobby) mLobby->JoinChatroom(roomId);
}

// Before the lobby exists this refers to the base class's static empty list, afterwards to the
// lobby's own, so a reference taken early never fills.
const ChatroomList& NetManagerImpl::GetChatroomList() const {
  return mLobby ? mLobby->GetChatroomList() : NetManager::GetChatroomList();
}
int NetManagerImpl::GetChatroomListVersion() const { return mLobby ? mLobby->GetChatroomListVersion() : 0; }
void NetManagerImpl::SetChatroomListAutoRefresh(bool on) {
  if (mLobby) mLobby->SetChatroomListAutoRefresh(on);
}
const LobbyPlayerList& NetManagerImpl::GetPlayerList() const {
  return mLobby ? mLobby->GetPlayerList() : NetManager::GetPlayerList();
}
bool NetManagerImpl::GetPlayerListPending() const { return mLobby && mLobby->GetPlayerListPending(); }
int NetManagerImpl::GetPlayerListVersion() const { return mLobby ? mLobby->GetPlayerListVersion() : 0; }
void NetManagerImpl::SetPlayerListAutoRefresh(bool on) {
  if (mLobby) mLobby->SetPlayerListAutoRefresh(on);
}
void NetManagerImpl::RefreshLists() {
  if (mLobby) mLobby->RefreshNow();
}
const GameList& NetManagerImpl::GetGameList() const {
  return mLobby ? mLobby->GetGameList() : NetManager::GetGameList();
}
int NetManagerImpl::GetGameListVersion() const { return mLobby ? mLobby->GetGameListVersion() : 0; }
void NetManagerImpl::SetGameListMode(bool on, bool onePage) {
  if (mLobby) mLobby->SetGameListMode(on, onePage);
}
bool NetManagerImpl::GetGameListPending() const { return mLobby && mLobby->GetGameListPending(); }
void NetManagerImpl::SetWatchedGame(int worldId) {
  if (mLobby) mLobby->SetWatchedGame(worldId);
}
int NetManagerImpl::GetGamePlayerListVersion() const { return mLobby ? mLobby->GetGamePlayerListVersion() : 0; }
const GamePlayerList& NetManagerImpl::GetGamePlayerList() const {
  return mLobby ? mLobby->GetGamePlayerList() : NetManager::GetGamePlayerList();
}
// The filter is not remembered here, so one set before the lobby exists has no later effect.
void NetManagerImpl::SetGameFilter(int mode, int skill, const ZuStr& levelName) {
  if (mLobby) mLobby->SetGameFilter(mode, skill, levelName);
}

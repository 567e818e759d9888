/*
 * Drives one connection through a chain of states, with callbacks and `Update` taking turns. The
 * layer's free-function callbacks find the object through `gTesk`, check a reply's status and move
 * `mState`; `Update` then pumps the layer and issues the request that the new state calls for. The
 * chain runs from lobby connection to session, game server address, disconnect and second
 * connection, after which the owner is expected to call `Host`, `CreateGame` and `EndGame`. A
 * failed session, host or create stage posts a failure result and parks the object in `Failed`,
 * where `Update` returns at once.
 */
#include "vorn/net/lobby/TeskClient.h"

#include <algorithm>
#include <cstring>

#include "vorn/core/Console.h"
#include "vorn/net/FixedFields.h"
#include "vorn/net/lobby/LobbyClient.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/online/tesk/Tesk.h"

namespace {

// The callbacks receive no context pointer, so they reach the object through this one and do
// nothing while it is null.
TeskClient* gTesk = nullptr;

constexpr const char* kSessionId = "1";
constexpr const char* kGameServerId = "2";
constexpr const char* kCreateId = "3";
constexpr const char* kEndId = "4";
constexpr int kAddressMode = 2;

/// The record of a reply, when it is long enough to be one.
template <class Record>
Record ReplyRecord(const uint8_t* bytes) {
  // Copying puts no alignment demand on `bytes`, but a full `Record` must be readable there, as no
  // length comes with the pointer.
  Record record;
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

int32_t Ignore(int32_t, int32_t, int32_t, const uint8_t*) { return 0; }

// Answers by echoing the request's MessageID, cut to the field and terminated, so that the answer
// carries the same id as the request.
int32_t OnServerRequest(int32_t, int32_t, int32_t, const uint8_t* record) {
  TeskAnswer answer;
  std::memcpy(answer.MessageID, record, sizeof answer.MessageID);
  answer.MessageID[sizeof answer.MessageID - 1] = 0;
  answer.value21 = 0;
  return TESKAnswerServer(&answer);
}

void OnConnect(int32_t, int32_t result) {
  if (gTesk) gTesk->OnConnected(result);
}
int32_t OnSession(int32_t, int32_t, int32_t, const uint8_t* record, int32_t) {
  if (gTesk) gTesk->OnSessionReply(record);
  return 0;
}
int32_t OnGameServer(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (gTesk) gTesk->OnGameServerReply(record);
  return 0;
}
int32_t OnCreated(int32_t, int32_t, int32_t, const uint8_t* record) {
  if (gTesk) gTesk->OnCreateGameReply(record);
  return 0;
}
int32_t OnEnded(int32_t, int32_t, int32_t, const uint8_t*) {
  if (gTesk) gTesk->OnEndReply();
  return 0;
}
void OnHost(int32_t connection, int32_t, int32_t, int32_t error) {
  if (gTesk) gTesk->OnHosted(connection, error);
}
void OnClientJoined(int32_t, int32_t, const NetworkAddress*) {}

}  // namespace

TeskClient* TheTeskClient() { return gTesk; }

void TeskClient::LogError(int line, int code) {
  if (code != 0) ConsolePrintf(" * * * TESK Error: %d,  line: %d\n", code, line);
}

TeskClient::TeskClient() {
  // Set before `TESKInitialize`, so that a callback arriving during initialization already finds
  // the object.
  gTesk = this;
  TeskInitializeParams params;
  params.startMessageClient = 0;
  params.onPushed7 = Ignore;
  params.onServerRequest = OnServerRequest;
  params.onPushed11 = Ignore;
  params.onPushed13 = nullptr;
  params.clientLimit = 8;
  params.applicationId = LobbyClient::kApplicationId;
  int32_t result = 0;
  LogError(__LINE__, TESKInitialize(&params, &result));
  mState = State::Idle;
}

TeskClient::~TeskClient() {
  // The layer is closed while `gTesk` still points here, so a callback made during the close does
  // not meet a null pointer.
  LogError(__LINE__, TESKClose());
  if (gTesk == this) gTesk = nullptr;
}

void TeskClient::Post(Message& message) {
  if (mResults) mResults->Receive(message);
}

void TeskClient::Fail(Message& result) {
  // The state changes before the result is posted; a sink that calls `Start` from its handler
  // would otherwise have its new state overwritten with `Failed`.
  mState = State::Failed;
  Post(result);
}

void TeskClient::FailSession() { Fail(LSServerSessionBeginResultMsg(0)); }

void TeskClient::Start(int startValue, MsgSink* results) {
  mResults = results;
  if (mState == State::Failed) mState = State::Idle;
  mStartValue = startValue;
  mState = State::Starting;
  const LobbyClient* client = TheLobbyClient();
  TeskConnectDescription description;
  TESKInitConnectInfo(&description);
  TESKMakeConnectInfo(&description, client ? client->GetServerAddress().c_str() : "",
                      client ? client->GetServerPort() : 0, 1, OnConnect);
  // Set before `TESKConnect`, because `OnConnected` tells the lobby connection from the game
  // server one by this state alone.
  mState = State::ConnectingLobby;
  int32_t result = 0;
  if (TESKConnect(&description, &result) != 0) FailSession();
}

// Serves both connections. A success that arrives in a state other than the two connecting ones is
// ignored, while an error fails the session in any state.
void TeskClient::OnConnected(int error) {
  if (error != 0) {
    FailSession();
  } else if (mState == State::ConnectingLobby) {
    mState = State::ConnectedLobby;
  } else if (mState == State::ConnectingGameServer) {
    mState = State::ConnectedGameServer;
    // Zero makes the next `StepReport` send at once instead of waiting out an interval.
    mReportCountdown = 0;
  }
}

void TeskClient::OnSessionReply(const uint8_t* record) {
  const auto reply = ReplyRecord<TeskConnectionReply>(record);
  if (reply.Status != 0) {
    FailSession();
    return;
  }
  std::memcpy(mSessionKey, reply.Connection.SessionKey, sizeof mSessionKey);
  // The last byte is forced to zero, so the key is a terminated string whatever the reply held.
  // `StepReport` copies it into its reports.
  mSessionKey[sizeof mSessionKey - 1] = 0;
  mState = State::SessionOpen;
}

void TeskClient::OnGameServerReply(const uint8_t* record) {
  const auto reply = ReplyRecord<TeskConnectionReply>(record);
  if (reply.Status != 0) {
    FailSession();
    return;
  }
  // Kept for two later uses: `Update` connects with it once the lobby connection is closed, and
  // `OnCreateGameReply` hands it on in the join result.
  mGameServer = reply.Connection;
  mState = State::MovingToGameServer;
}

void TeskClient::OnCreateGameReply(const uint8_t* record) {
  const auto reply = ReplyRecord<TeskCreateWorldReply>(record);
  if (reply.Status != 0) {
    Fail(LSServerCreateGameResultMsg(0, -1));
    return;
  }
  mState = State::GameCreated;
  // The sink hears that the world exists, with its id, before it is told to join.
  Post(LSServerCreateGameResultMsg(1, reply.WorldId));
  Post(LSJoinGameResultMsg(0, 2, mGameServer));
}

void TeskClient::OnEndReply() { mState = State::Disconnecting; }

void TeskClient::OnHosted(int connection, int error) {
  if (error == 0) {
    mHostingConnection = connection;
    mState = State::HostingReady;
  } else {
    Fail(LSServerHostResultMsg(0));
  }
}

// Returns the immediate code of `JexHostSession` without acting on it; the state moves on from
// `HostingRequested` when `OnHosted` brings the outcome.
int TeskClient::Host() {
  JexHostParams params;
  JexInitHostParams(&params);
  params.onConnect = OnHost;
  params.onClientJoined = OnClientJoined;
  params.onClientLeft = LobbyClient::HandleClientLeft;
  mState = State::HostingRequested;
  JexResult result;
  return JexHostSession(&params, &result);
}

void TeskClient::CreateGame(const int leading[3], const ZuStr& name, const ZuStr& password, const int more[5]) {
  LobbyClient* client = TheLobbyClient();
  // Must come before `GetGameNamePrefix`, so that the name below uses the prefix made for this
  // world.
  if (client) client->MakeGameNamePrefix();
  TeskCreateWorld record;
  CopyToField(record.MessageID, kCreateId);
  const std::string prefix = client ? client->GetGameNamePrefix() : "";
  CopyToField(record.GameName, prefix + " " + std::string(name.View()));
  CopyToField(record.Description, "");
  CopyToField(record.Password, password.View());
  // The first two of `leading` change places on the way into the record: a `leading` of {3, 8, 12}
  // gives the application id, 8, 3, 12 and then the five of `more`.
  const int numbers[9] = {
      LobbyClient::kApplicationId, leading[1], leading[0], leading[2], more[0], more[1], more[2], more[3], more[4]};
  std::copy(numbers, numbers + 9, record.values);
  record.AddressMode = kAddressMode;
  record.value464 = 1;
  mState = State::CreatingGame;
  if (TESKCreateGameWorld(&record, OnCreated) != 0) Fail(LSServerCreateGameResultMsg(0, -1));
}

void TeskClient::EndGame() { mState = State::EndRequested; }

// Unlike `Start`, this takes the connection info whole, as the service sent it, instead of
// building it from an address and port.
void TeskClient::Connect(const ConnectionInfo& info) {
  TeskConnectDescription description;
  TESKInitConnectInfo(&description);
  description.info = info;
  description.callback = OnConnect;
  mState = State::ConnectingGameServer;
  int32_t result = 0;
  if (TESKConnect(&description, &result) != 0) FailSession();
}

// Sends when the countdown is zero and otherwise just counts down. After a report the next 3000
// calls are spent counting, and the one after them sends.
void TeskClient::StepReport() {
  if (mReportCountdown > 0) {
    --mReportCountdown;
    return;
  }
  TeskServerReport report;
  std::memcpy(report.SessionKey, mSessionKey, sizeof report.SessionKey);
  report.values[0] = 1;
  report.values[1] = 8;
  report.values[2] = mReportNumbers[0];
  report.values[3] = mReportNumbers[1];
  report.ReportState = 0;
  LogError(__LINE__, TESKSendServerReport(&report));
  mReportCountdown = kReportInterval;
}

void TeskClient::Update() {
  if (mState == State::Off || mState == State::Failed) return;
  // Pumped before the switch, so that a state set by a callback during the pump is acted on in
  // this same update.
  TESKUpdate();
  switch (mState) {
    case State::ConnectedLobby: {
      TeskSessionRequest request;
      CopyToField(request.MessageID, kSessionId);
      request.StartValue = mStartValue;
      request.ApplicationId = LobbyClient::kApplicationId;
      request.AddressMode = kAddressMode;
      // Moved on before the request goes out: the request is then sent once, and a reply handled
      // inside the call is not overwritten. The other requests below follow the same order.
      mState = State::AwaitingSession;
      if (TESKBeginSession(&request, OnSession) != 0) FailSession();
      break;
    }
    case State::SessionOpen: {
      TeskGameServerRequest request;
      CopyToField(request.MessageID, kGameServerId);
      request.value24 = 0;
      mState = State::AwaitingGameServer;
      if (TESKRequestGameServer(&request, OnGameServer) != 0) FailSession();
      break;
    }
    case State::MovingToGameServer:
      // A refused disconnect is tried again at the next update.
      if (TESKDisconnect() == 0) Connect(mGameServer);
      break;
    case State::ConnectedGameServer:
      StepReport();
      mState = State::SessionRunning;
      Post(LSServerSessionBeginResultMsg(1));
      break;
    case State::HostingReady:
      StepReport();
      mState = State::Hosting;
      Post(LSServerHostResultMsg(1));
      break;
    case State::SessionRunning:
    case State::CreatingGame:
    case State::GameCreated:
      StepReport();
      break;
    case State::EndRequested: {
      TeskIdRecord record;
      CopyToField(record.MessageID, kEndId);
      mState = State::AwaitingEnd;
      // If the request could not be sent there is no reply to wait for, so the disconnect follows
      // without `OnEndReply`.
      if (TESKEndSession(&record, OnEnded) != 0) mState = State::Disconnecting;
      break;
    }
    case State::Disconnecting:
      TESKDisconnect();
      mState = State::Idle;
      break;
    default:
      break;
  }
}

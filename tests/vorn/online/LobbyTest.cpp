#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/servers/LobbyStandIn.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/online/lobby/LobbyCatalogue.h"
#include "vorn/online/lobby/Lobrin.h"
#include "vorn/online/tesk/Tesk.h"

namespace {

using namespace std::chrono_literals;

/// What the callbacks saw, by answer type.
struct Seen {
  // Indexed by type number, with the answers of one type in order of arrival: front() is the first
  // and back() the latest.
  std::vector<std::vector<uint8_t>> records[kLobbyTypes];
  // -2 stands for "no callback yet". Connect sets it before it connects and waits for it to
  // change.
  int connected = -2;
  int probed = -1;
  uint32_t roundTrip = 0;
};
Seen gSeen;

/// Files an answer under the type the test names it by.
template <LobbyType Type>
int32_t Note(int32_t, int32_t, int32_t, const uint8_t* record) {
  // The callback is handed no length, so the catalogue supplies it from the type. Registering Note
  // under the wrong type would copy the wrong number of bytes. Making the type a template
  // parameter gives every answer type a plain function of its own, with nothing to capture.
  const int size = LobbyRecordSize(static_cast<int>(Type));
  gSeen.records[static_cast<int>(Type)].emplace_back(record, record + size);
  return size;
}

void Connected(int32_t connection) { gSeen.connected = connection; }

void Probed(int32_t error, const char*, uint32_t roundTrip) {
  gSeen.probed = error;
  gSeen.roundTrip = roundTrip;
}

// Copies the bytes instead of casting the pointer, so alignment does not matter. A size mismatch
// is reported as a failure, and the copy then stops at the shorter of the two lengths, so nothing
// is read or written past either end.
template <class T>
T As(const std::vector<uint8_t>& bytes) {
  T record;
  EXPECT_EQ(bytes.size(), sizeof record);
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return record;
}

class Lobby : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(mServer.Ready());
    // gSeen outlives a test, and answers left over from the one before would end the waits at
    // once.
    gSeen = {};
    LobrinInitializeParams params;
    // Chat lines are not answers to one particular request, so their callback is given at start-up
    // and LobrinSendChat takes none.
    params.startup.onChat = Note<LobbyType::ChatMessage>;
    params.startup.keepAliveInterval = 15000;
    params.clientLimit = 32;
    // Starts at 1 so that the check for 0 proves the call wrote it.
    int32_t result = 1;
    ASSERT_EQ(LobrinInitialize(&params, &result), kLobrinOk);
    EXPECT_EQ(result, 0);
  }
  void TearDown() override {
    // The hosting layer goes first. Its result is ignored, because many tests never start it and
    // it then only reports that.
    TESKClose();
    // When the shutdown does not succeed the transport is closed directly, so that it is not left
    // open for the next test.
    if (LobrinShutdown() != kLobrinOk) JexClose();
  }

  // Runs LobrinUpdate until `done` holds or the limit runs out, and reports which. A condition
  // that never holds turns it into a plain wait, which the tests use to show that nothing more
  // arrives.
  bool Pump(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([] { LobrinUpdate(); }, done, limit);
  }

  /// Connects to the stand-in with `info`, or to its address when none is given.
  void Connect(const ConnectionInfo* info = nullptr) {
    LobrinConnectDescription description;
    if (info) {
      description.info = *info;
    } else {
      LobrinMakeConnectInfo(&description.info, nullptr, mServer.Address().c_str(), mServer.Port(), 1);
    }
    description.callback = Connected;
    // Reset before the call, since LogIn connects twice and the first connection's index would
    // otherwise end the second wait at once.
    gSeen.connected = -2;
    LobrinConnectResult result;
    // An ASSERT in a helper leaves only the helper; the test that called it carries on with the
    // failure recorded.
    ASSERT_EQ(LobrinConnect(&description, &result), kLobrinOk);
    ASSERT_TRUE(Pump([] { return gSeen.connected != -2; }));
    ASSERT_GE(gSeen.connected, 1);
  }

  // The wait ends as soon as slot 4 holds anything, so it truly waits only for the first session
  // after gSeen is cleared.
  void BeginSession() {
    LobbySessionBeginRequest begin;
    begin.SessionMode = 1;
    ASSERT_EQ(LobrinSessionBegin(&begin, Note<LobbyType::SessionBeginResponse>), kLobrinOk);
    ASSERT_TRUE(Pump([] { return !gSeen.records[4].empty(); }));
  }

  // Fills in the session's key and a new message id. The id holds the key, a dot and a number
  // whose low seven bits are `tag`; answers carry it back, which lets a test match them to the
  // request. A session must have begun first, or there is no key to use.
  LobbyRequestHead Head(int tag) {
    LobbyRequestHead head;
    LobrinGetSessionKey(head.SessionKey);
    LobrinMakeMessageID(head.SessionKey, tag, head.MessageID);
    return head;
  }

  /// Logs in under `name` and moves to the lobby world the answer names, as the game does.
  ConnectionInfo LogIn(const char* name) {
    Connect();
    BeginSession();
    LobbyAnonymousLoginRequest login;
    login.head = Head(93);
    std::strcpy(login.ScreenName, name);
    // The helper returns a value, which rules out gtest's ASSERT macros, so failures here are
    // recorded with EXPECT.
    EXPECT_EQ(LobrinAnonymousLogin(&login, Note<LobbyType::AnonymousLoginResponse>), kLobrinOk);
    EXPECT_TRUE(Pump([] { return !gSeen.records[26].empty(); }));
    const auto answer = As<LobbyLoginResponse>(gSeen.records[26].back());
    // One connection at a time is allowed, so the first has to go before the answer's address can
    // be used.
    EXPECT_EQ(LobrinDisconnect(), kLobrinOk);
    Connect(&answer.Connection);
    return answer.Connection;
  }

  test::LobbyStandIn mServer;
};

TEST_F(Lobby, ProbesConnectsInTheClearAndBeginsASession) {
  ASSERT_EQ(JexResolveHost(mServer.Address().c_str(), Probed), kJexOk);
  ASSERT_TRUE(Pump([] { return gSeen.probed >= 0; }));
  EXPECT_EQ(gSeen.probed, 0);

  LobbySessionBeginRequest early;
  // Refused on the spot, without a callback, as there is no connection yet.
  EXPECT_EQ(LobrinSessionBegin(&early, nullptr), kLobrinNotConnected);
  Connect();
  EXPECT_EQ(mServer.FirstFrameLength(), 76);
  ConnectionInfo second;
  LobrinMakeConnectInfo(&second, nullptr, mServer.Address().c_str(), mServer.Port(), 1);
  LobrinConnectDescription description{second, Connected};
  LobrinConnectResult result;
  EXPECT_EQ(LobrinConnect(&description, &result), kLobrinAlreadyConnected);

  BeginSession();
  const auto begun = As<LobbySessionBeginResponse>(gSeen.records[4].back());
  EXPECT_EQ(begun.head.StatusCode, 0);
  // Sixteen characters and the terminator.
  char key[17] = {};
  ASSERT_EQ(LobrinGetSessionKey(key), kLobrinOk);
  EXPECT_EQ(std::strlen(key), 16u);
  EXPECT_STREQ(key, begun.SessionKey);

  // Both keep-alives run: the transport's ping and the session's user action, each once the interval has passed.
  EXPECT_EQ(mServer.KeepAlives(), 0);
  uint32_t start = 0, now = 0;
  JexGetTime(&start);
  // The fixture sets an interval of 15000 ms, so 16 seconds leave room for one keep-alive.
  EXPECT_TRUE(Pump([&] { return mServer.Requests(static_cast<int>(LobbyType::UserAction)) > 0; }, 16s));
  EXPECT_TRUE(Pump([&] { return mServer.KeepAlives() > 0; }, 16s));
  JexGetTime(&now);
  // A little under 15000, because the intervals began to run when the connection and session were
  // made, shortly before `start` was read.
  EXPECT_GE(now - start, 14900u);
}

TEST_F(Lobby, ReportsASilentServerAfterThirtySeconds) {
  Connect();
  uint32_t start = 0, end = 0;
  mServer.SetSilent(true);
  JexGetTime(&start);
  int32_t error = 0;
  // JexUpdate is called from the condition and nothing else is pumped, since its return value is
  // what the test waits for; going through LobrinUpdate would not show the transport's own code.
  ASSERT_TRUE(PumpUntil([] {}, [&] { return (error = JexUpdate()) != 0; }, 40s));
  JexGetTime(&end);
  EXPECT_EQ(error, kJexSilentServer);
  // The limit must be passed and not just reached: 30000 ms exactly is not yet silence.
  EXPECT_GE(end - start, 30001u);
  EXPECT_LT(end - start, 31000u);
}

std::vector<JexDiscoveryEvent> gDiscoveries;

TEST_F(Lobby, AsksTheAddressServerForTheOutsideAddressFiveTimesAtMost) {
  gDiscoveries.clear();
  JexAddressQuery query;
  ASSERT_EQ(JexInitAddressQuery(&query), kJexOk);
  query.callback = [](const JexDiscoveryEvent* event) { gDiscoveries.push_back(*event); };
  query.server.kind = static_cast<uint32_t>(JexAddressKind::AddressServer);
  std::strcpy(query.server.address, "127.0.0.1");

  // An address server that never answers gets five requests, then the query fails once.
  const int quiet = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &bound.sin_addr);
  // Port 0 lets the system pick a free one, which getsockname then reads back. The socket stays
  // open and bound, so requests to it simply go unanswered instead of being refused.
  ASSERT_EQ(bind(quiet, reinterpret_cast<const sockaddr*>(&bound), sizeof bound), 0);
  socklen_t length = sizeof bound;
  getsockname(quiet, reinterpret_cast<sockaddr*>(&bound), &length);
  query.server.port = ntohs(bound.sin_port);
  JexResult result;
  ASSERT_EQ(JexStartAddressQuery(&query, &result), kJexOk);
  const host::Time start = host::Now();
  ASSERT_TRUE(Pump([] { return !gDiscoveries.empty(); }, 10s));
  // Five requests have four gaps between them, each 800 ms or more, so failure cannot come before
  // 3.2 seconds.
  EXPECT_GE(host::Now() - start, 4 * 800ms);
  EXPECT_NE(gDiscoveries[0].error, kJexOk);
  std::vector<std::vector<uint8_t>> requests;
  sockaddr_in console{};
  uint8_t datagram[64];
  // Drains everything that has queued up; the socket does not block, so an empty queue returns -1
  // and ends the loop. recvfrom overwrites the length, so it is set again before each call.
  // `console` keeps the last sender, to which the late answer goes.
  for (ssize_t got; (got = recvfrom(quiet, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&console),
                                    &(length = sizeof console))) > 0;) {
    requests.emplace_back(datagram, datagram + got);
  }
  EXPECT_THAT(requests, testing::Each(testing::ElementsAre(0, 0, 0xE4, 0)));
  EXPECT_EQ(requests.size(), 5u);
  // A late answer changes nothing.
  const uint8_t late[6] = {10, 0, 0, 9, 0x12, 0x34};
  sendto(quiet, late, sizeof late, 0, reinterpret_cast<const sockaddr*>(&console), sizeof console);
  // A full second of pumping gives a wrongly accepted answer time to show up as a second event.
  Pump([] { return false; }, 1s);
  EXPECT_EQ(gDiscoveries.size(), 1u);
  close(quiet);

  // The stand-in answers with the address and port it saw.
  query.server.port = mServer.UdpPort();
  ASSERT_EQ(JexStartAddressQuery(&query, &result), kJexOk);
  // The failure from the first query is still entry 0, so the new answer is entry 1.
  ASSERT_TRUE(Pump([] { return gDiscoveries.size() == 2; }, 5s));
  EXPECT_EQ(gDiscoveries[1].error, kJexOk);
  EXPECT_STREQ(gDiscoveries[1].local[0].Address, TestAddress(2).c_str());
  EXPECT_EQ(gDiscoveries[1].local[0].Port, kJexDefaultPort);
}

TEST_F(Lobby, LogsInListsChatsAndFiltersText) {
  const ConnectionInfo world = LogIn("Amber");
  EXPECT_EQ(world.Kind, 1);
  EXPECT_EQ(world.Address1.AddressType, 3);
  EXPECT_NE(world.AccessKey[0], 0);
  const auto login = As<LobbyLoginResponse>(gSeen.records[26].back());
  EXPECT_GT(login.AccountId, 0);
  EXPECT_EQ(login.value36, world.WorldId);

  LobbyLocationsRequest locations{Head(91)};
  // Six requests go out one after another without waiting, and their answers are then awaited
  // together, so the test does not depend on the order in which they come back.
  ASSERT_EQ(LobrinGetLocations(&locations, Note<LobbyType::LocationsResponse>), kLobrinOk);
  LobbyTextFilterRequest filter{Head(90), 1};
  std::strcpy(filter.Text, "hello there");
  ASSERT_EQ(LobrinTextFilter(&filter, Note<LobbyType::TextFilterResponse>), kLobrinOk);
  LobbyPageRequest rooms{Head(27), 1, 8};
  ASSERT_EQ(LobrinGetChatroomList(&rooms, Note<LobbyType::ChatroomListResponse>), kLobrinOk);
  LobbyIdRequest players{Head(33), world.WorldId};
  ASSERT_EQ(LobrinGetPlayerList(&players, Note<LobbyType::PlayerListResponse>), kLobrinOk);
  LobbySendChatRequest chat{Head(49), 0, -1};
  std::strcpy(chat.Text, "#first words");
  ASSERT_EQ(LobrinSendChat(&chat), kLobrinOk);
  LobbyGameListRequest games{Head(32), static_cast<int32_t>(kJexApplicationId), 1, 8};
  ASSERT_EQ(LobrinGetGameList(&games, Note<LobbyType::GameListResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] {
    // In order: locations, text filter, chat rooms, players, the chat line and the game list.
    for (const int type : {141, 153, 44, 46, 60, 42}) {
      if (gSeen.records[type].empty()) return false;
    }
    return true;
  }));

  const auto location = As<LobbyLocationResponse>(gSeen.records[141].front());
  EXPECT_EQ(location.StatusCode, 0);
  EXPECT_EQ(location.EndOfList, 1);
  EXPECT_STREQ(As<LobbyTextFilterResponse>(gSeen.records[153].front()).FilteredText, "hello there");
  const auto room = As<LobbyChatroomResponse>(gSeen.records[44].front());
  EXPECT_STREQ(room.ChatroomName, "VORNNET CHATROOM #1");
  EXPECT_EQ(room.MemberCount, 1);
  const auto player = As<LobbyPlayerResponse>(gSeen.records[46].front());
  EXPECT_STREQ(player.AccountName, "Amber");
  EXPECT_EQ(player.AccountId, login.AccountId);
  EXPECT_EQ(player.EndOfList, 1);
  const auto line = As<LobbyChatMessage>(gSeen.records[60].front());
  EXPECT_STREQ(line.Text, "#first words");
  // The server sends the line back to its own sender, and the message id shows that it is the one
  // sent above.
  EXPECT_STREQ(line.MessageID, chat.head.MessageID);
  EXPECT_EQ(line.SenderAccountId, login.AccountId);
  // No game yet: one empty element with status 1 ends the list.
  const auto none = As<LobbyGameResponse>(gSeen.records[42].front());
  EXPECT_EQ(none.head.StatusCode, 1);
  EXPECT_EQ(none.WorldId, 0);
  EXPECT_EQ(none.EndOfList, 1);
  EXPECT_STREQ(none.head.MessageID, games.head.MessageID);
}

TEST_F(Lobby, TerminatesFieldsBeforeItChecksAnything) {
  LobbyTextFilterRequest filter;
  // Fills both fields to the brim, terminator included. The call is refused for want of a
  // connection, yet it has already put a zero in the last byte of each: 64 bytes become 63
  // characters and 17 become 16.
  std::memset(filter.Text, 'x', sizeof filter.Text);
  std::memset(filter.head.SessionKey, 'k', sizeof filter.head.SessionKey);
  EXPECT_EQ(LobrinTextFilter(&filter, nullptr), kLobrinNotConnected);
  EXPECT_EQ(std::strlen(filter.Text), 63u);
  EXPECT_EQ(std::strlen(filter.head.SessionKey), 16u);
  // With the library closed the same request gets a different refusal, so the start is checked
  // before the connection.
  LobrinClose();
  EXPECT_EQ(LobrinTextFilter(&filter, nullptr), kLobrinNotInitialized);
  EXPECT_EQ(LobrinUpdate(), kLobrinNotInitialized);
  int32_t result = 0;
  EXPECT_EQ(LobrinStartup(nullptr, &result), kLobrinInitializing);
}

TEST_F(Lobby, RequestIdsCountThroughFiveHundredAndThirteenValuesAndAcrossRestarts) {
  char id[21];
  const auto next = [&](const char* key) {
    LobrinMakeMessageID(key, 5, id);
    return std::string(id);
  };
  // The counter sits above the seven bits of the tag: with tag 5 and counter 3 the number is 5 + 3
  // * 128 = 389, and the empty key leaves ".389".
  const auto number = [](int counter) { return "." + std::to_string(5 | counter << 7); };
  // Earlier tests in the same process may have used up ids, so the test reads where the counter
  // stands instead of expecting 0. ".645" gives (645 - 5) >> 7 = 5.
  const int start = (std::stoi(next("").substr(1)) - 5) >> 7;
  for (int i = 1; i <= 512; ++i) {
    // The counter runs from 0 to 512 and then starts over. The loop visits the 512 values other
    // than `start`, and the call after it comes back to `start`.
    const int counter = (start + i) % 513;
    if (counter == 512) {
      // A full key takes 16 characters and the dot one more, which leaves three for the number.
      // With an empty key the same number would fit whole.
      EXPECT_EQ(next("0123456789abcdef"), "0123456789abcdef.655");  // 5 | 512 << 7 is 65541, cut to 20 characters
    } else {
      ASSERT_EQ(next(""), number(counter)) << i;
    }
  }
  EXPECT_EQ(next(""), number(start)) << "the 514th id is the first again";

  // A new start of the library, as each online session makes, goes on counting and keeps the session's key.
  Connect();
  BeginSession();
  char key[17] = {};
  ASSERT_EQ(LobrinGetSessionKey(key), kLobrinOk);
  ASSERT_EQ(LobrinShutdown(), kLobrinOk);
  LobrinInitializeParams params;
  params.startup.keepAliveInterval = 15000;
  int32_t result = 1;
  ASSERT_EQ(LobrinInitialize(&params, &result), kLobrinOk);
  // One past the last id handed out before the restart, so neither shutting down nor starting
  // again resets the counter.
  EXPECT_EQ(next(""), number((start + 1) % 513));
  char kept[17] = {};
  // Read with no connection and no new session: the key comes from before the restart.
  EXPECT_EQ(LobrinGetSessionKey(kept), kLobrinOk);
  EXPECT_STREQ(kept, key);
}

// Follows one game through its life: session, move to the game server, creation, listing,
// filtering, joining and end. The hosting layer and the lobby client run side by side, each with
// its own connection, so one process plays both host and guest.
TEST_F(Lobby, HostsAGameThatAnotherLoginFindsAndJoins) {
  const ConnectionInfo world = LogIn("Host");
  TeskInitializeParams tesk;
  tesk.clientLimit = 8;
  int32_t result = 1;
  ASSERT_EQ(TESKInitialize(&tesk, &result), kTeskOk);
  TeskConnectDescription lobby;
  TESKMakeConnectInfo(&lobby, mServer.Address().c_str(), mServer.Port(), 1, nullptr);
  ASSERT_EQ(TESKConnect(&lobby, &result), kTeskOk);

  // Static so that lambdas without captures, which are what the callbacks take, can reach them;
  // cleared by hand because statics keep their contents when the test is repeated.
  static std::vector<uint8_t> session, server, created;
  session.clear();
  server.clear();
  created.clear();
  mServer.SetFullHostingKeys(true);
  TeskSessionRequest begin;
  begin.ApplicationId = static_cast<int32_t>(kJexApplicationId);
  begin.AddressMode = 2;
  ASSERT_EQ(TESKBeginSession(&begin,
                             [](int32_t, int32_t, int32_t, const uint8_t* record, int32_t) {
                               // The record comes as a bare pointer; 180 is the size of a
                               // TeskConnectionReply, which As checks again.
                               session.assign(record, record + 180);
                               return 180;
                             }),
            kTeskOk);
  ASSERT_TRUE(Pump([] { return !session.empty(); }));
  const auto reply = As<TeskConnectionReply>(session);
  EXPECT_EQ(reply.Status, 0);
  EXPECT_EQ(reply.Connection.Address0.AddressType, 3);
  EXPECT_EQ(reply.Connection.Address0.Port, mServer.UdpPort());
  // Every server report carries the session's key as the reply gave it, all 17 bytes of its field.
  TeskServerReport report;
  report.ReportState = 2;
  ASSERT_EQ(TESKSendServerReport(&report), kTeskOk);
  std::vector<std::vector<uint8_t>> reports;
  // Each try stores what it took, so the batch that ends the wait is still there to be examined.
  ASSERT_TRUE(Pump([&] { return !(reports = mServer.TakeReports()).empty(); }));
  ASSERT_EQ(reports.front().size(), 32u);
  // Compared by length and not as a C string, so a key that fills its field without a terminator
  // is still compared whole.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reports.front().data()), 17),
            std::string(reply.Connection.SessionKey, 17));
  // Index 16 is the last byte of the 17-byte key field. It holds a character where a terminator
  // would normally stand.
  EXPECT_EQ(reports.front()[16], 'H');
  EXPECT_EQ(reports.front()[28], 2);

  TeskGameServerRequest ask;
  ASSERT_EQ(TESKRequestGameServer(&ask,
                                  [](int32_t, int32_t, int32_t, const uint8_t* record) {
                                    server.assign(record, record + 180);
                                    return 180;
                                  }),
            kTeskOk);
  // Pumps TESKUpdate instead of the fixture's Pump. The request begins with an address discovery,
  // which has to finish before an answer can come.
  ASSERT_TRUE(PumpUntil([] { TESKUpdate(); }, [] { return !server.empty(); }));
  const auto gameServer = As<TeskConnectionReply>(server);
  EXPECT_EQ(gameServer.Connection.Kind, 1);
  // The same move as at login: leave the current server, then connect to the one the answer names.
  ASSERT_EQ(TESKDisconnect(), kTeskOk);
  TeskConnectDescription moved{gameServer.Connection, nullptr};
  ASSERT_EQ(TESKConnect(&moved, &result), kTeskOk);

  // An answer to an admission request carries its 64 bytes from byte 40 on.
  TeskAnswer answer;
  std::strcpy(answer.MessageID, "admit");
  answer.value21 = 1;
  std::strcpy(answer.text22, "peer");
  // Every byte differs, from 100 to 163, so data shifted by even one place would be noticed.
  for (size_t i = 0; i < sizeof answer.data40; ++i) answer.data40[i] = static_cast<uint8_t>(100 + i);
  ASSERT_EQ(TESKAnswerServer(&answer), kTeskOk);
  std::vector<std::vector<uint8_t>> answers;
  ASSERT_TRUE(Pump([&] { return !(answers = mServer.TakeAnswers()).empty(); }));
  // 40 bytes of fields and 64 of data.
  ASSERT_EQ(answers.front().size(), 104u);
  EXPECT_EQ(answers.front()[21], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(answers.front().data() + 22), "peer");
  EXPECT_EQ(answers.front()[39], 0);
  for (size_t i = 0; i < 64; ++i) ASSERT_EQ(answers.front()[40 + i], 100 + i) << i;

  TeskCreateWorld make;
  std::strcpy(make.GameName, "abcdefghij Night Race");
  const int32_t values[9] = {static_cast<int32_t>(kJexApplicationId), 4, 2, 7, 1, 3, 0, world.WorldId, 0};
  std::copy(values, values + 9, make.values);
  ASSERT_EQ(TESKCreateGameWorld(&make,
                                [](int32_t, int32_t, int32_t, const uint8_t* record) {
                                  created.assign(record, record + 28);
                                  return 28;
                                }),
            kTeskOk);
  ASSERT_TRUE(PumpUntil([] { TESKUpdate(); }, [] { return !created.empty(); }));
  const int32_t gameId = As<TeskCreateWorldReply>(created).WorldId;
  // Zero is the id in the empty element that ends a list without games, so a real game must have
  // another.
  EXPECT_GT(gameId, 0);
  // The host's two addresses were discovered through the probe port before they went out.
  EXPECT_EQ(make.Address0.AddressType, 1);
  EXPECT_EQ(make.Address1.AddressType, 2);

  LobbyGameListRequest list{Head(32), static_cast<int32_t>(kJexApplicationId), 1, 8};
  ASSERT_EQ(LobrinGetGameList(&list, Note<LobbyType::GameListResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] { return !gSeen.records[42].empty(); }));
  const auto listed = As<LobbyGameResponse>(gSeen.records[42].front());
  EXPECT_EQ(listed.WorldId, gameId);
  EXPECT_STREQ(listed.GameName, "abcdefghij Night Race");
  EXPECT_EQ(listed.value104, 1);

  // A filter on the level's song id hides the game until it is taken off again.
  LobbyListEntryRequest filter{Head(55), 4, 2, 99};
  ASSERT_EQ(LobrinSendListEntry(&filter, Note<LobbyType::ListEntryResponse>), kLobrinOk);
  // Emptied before each new request, or the listing from last time would end the wait at once.
  gSeen.records[42].clear();
  ASSERT_EQ(LobrinGetGameList(&list, Note<LobbyType::GameListResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] { return !gSeen.records[42].empty(); }));
  // The empty end-of-list element again: the game exists but is filtered out.
  EXPECT_EQ(As<LobbyGameResponse>(gSeen.records[42].front()).WorldId, 0);
  // Carries the same 4 as the request that set the filter, which is how the server knows what to
  // take off.
  LobbyIdRequest unfilter{Head(12), 4};
  ASSERT_EQ(LobrinSendListId(&unfilter, Note<LobbyType::ListIdResponse>), kLobrinOk);
  gSeen.records[42].clear();
  ASSERT_EQ(LobrinGetGameList(&list, Note<LobbyType::GameListResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] { return !gSeen.records[42].empty(); }));
  EXPECT_EQ(As<LobbyGameResponse>(gSeen.records[42].front()).WorldId, gameId);

  // The join goes out once this console's addresses are known, from the address server the lobby world named.
  LobbyJoinGameRequest join{Head(42), gameId};
  join.AddressMode = 2;
  ASSERT_EQ(LobrinJoinGame(&join, Note<LobbyType::JoinGameResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] { return !gSeen.records[36].empty(); }));
  const auto joined = As<LobbyJoinGameResponse>(gSeen.records[36].front());
  EXPECT_EQ(joined.head.StatusCode, 0);
  EXPECT_EQ(joined.Connection.Kind, 2);
  EXPECT_EQ(joined.Connection.Address0.AddressType, 1);
  EXPECT_EQ(joined.Connection.Address1.AddressType, 2);
  // The guest is given the very address and port the host discovered when it made the game.
  EXPECT_STREQ(joined.Connection.Address0.Address, make.Address0.Address);
  EXPECT_EQ(joined.Connection.Address0.Port, make.Address0.Port);

  gSeen.records[42].clear();
  ASSERT_EQ(LobrinGetGameList(&list, Note<LobbyType::GameListResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] { return !gSeen.records[42].empty(); }));
  // It was 1 before the join and is 2 after it.
  EXPECT_EQ(As<LobbyGameResponse>(gSeen.records[42].front()).value104, 2);

  TeskIdRecord end;
  static bool ended = false;
  ended = false;
  ASSERT_EQ(TESKEndSession(&end,
                           [](int32_t, int32_t, int32_t, const uint8_t*) {
                             ended = true;
                             return 22;
                           }),
            kTeskOk);
  ASSERT_TRUE(PumpUntil([] { TESKUpdate(); }, [] { return ended; }));
  EXPECT_EQ(TESKClose(), kTeskOk);
}

TEST_F(Lobby, NumbersTheCatalogueInOrderAndKeepsEachAnswersCallbackApart) {
  EXPECT_EQ(LobrinTypeNumber(LobbyType::GameWorldUpdate), 0u);
  EXPECT_EQ(LobrinTypeNumber(static_cast<LobbyType>(158)), 158u);
  // A type, the size of its record and the type that answers it; -1 marks a type without an
  // answer. Two requests may share one answer, as 75 and 76 do with 77.
  const struct {
    int type, size, response;
  } cases[] = {{3, 28, 4},   {12, 460, -1}, {13, 432, 14},  {25, 326, 26}, {31, 236, 32},
               {75, 44, 77}, {76, 44, 77},  {123, 276, -1}, {135, 77, -1}, {141, 100, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(LobbyRecordSize(c.type), c.size) << c.type;
    EXPECT_EQ(LobbyResponseType(c.type), c.response) << c.type;
  }

  Connect();
  static int first = 0, second = 0;
  first = second = 0;
  uint8_t ask84[76] = {}, ask90[76] = {};
  // The comma counts the call and then returns 32, the size of the record.
  ASSERT_EQ(LobrinRequest84(ask84, [](int32_t, int32_t, int32_t, const uint8_t*) { return ++first, 32; }), 0);
  ASSERT_EQ(LobrinRequest90(ask90, [](int32_t, int32_t, int32_t, const uint8_t*) { return ++second, 328; }), 0);
  // A request's record and an answer nobody waits for are stepped over at their sizes, so the answer behind them
  // is found.
  std::vector<uint8_t> answer = {1, 3};
  // A message holds a 1, the type number and then the record, here all zeros, and several can
  // follow in one frame: 30, 30 and 34 bytes. A wrong size for either of the first two would put
  // the reader in the middle of a record, and type 85 would not be found.
  answer.resize(2 + 28);
  answer.insert(answer.end(), {1, 87});
  answer.resize(answer.size() + 28);
  answer.insert(answer.end(), {1, 85});
  answer.resize(answer.size() + 32);
  mServer.PushToAll(answer);
  ASSERT_TRUE(Pump([] { return first > 0; }));
  // Keeps pumping a little longer, so that a second call to either callback would still be
  // counted.
  Pump([] { return false; }, 100ms);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(LobrinLastJexError(), 0);
}

TEST_F(Lobby, MakesAndJoinsChatRoomsAndHandsOutTheNoticeAndTheAnnouncements) {
  LogIn("Amber");
  LobbyCreateChatroomRequest create{Head(18), static_cast<int32_t>(kJexApplicationId), 6};
  std::strcpy(create.ChatroomName, "Night owls");
  ASSERT_EQ(LobrinCreateChatroom(&create, Note<LobbyType::CreateChatroomResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] { return !gSeen.records[34].empty(); }));
  const int32_t room = As<LobbyWorldResponse>(gSeen.records[34].front()).WorldId;
  // The room's id comes from the answer to its creation, so that answer has to be awaited; the
  // four requests from here on can go out together.
  LobbyJoinChatroomRequest join{Head(43), room};
  ASSERT_EQ(LobrinJoinChatroom(&join, Note<LobbyType::JoinChatroomResponse>), kLobrinOk);
  LobbyIdRequest info{Head(29), room};
  ASSERT_EQ(LobrinGetChatroomInfo(&info, Note<LobbyType::ChatroomInfoResponse>), kLobrinOk);
  LobbyNoticeRequest notice{Head(96)};
  ASSERT_EQ(LobrinGetNotice(&notice, Note<LobbyType::NoticeResponse>), kLobrinOk);
  LobbyApplicationRequest news{Head(24), static_cast<int32_t>(kJexApplicationId)};
  ASSERT_EQ(LobrinGetAnnouncements(&news, Note<LobbyType::AnnouncementsResponse>), kLobrinOk);
  ASSERT_TRUE(Pump([] {
    for (const int type : {38, 54, 135, 77}) {
      if (gSeen.records[type].empty()) return false;
    }
    return true;
  }));
  const auto joined = As<LobbyJoinChatroomResponse>(gSeen.records[38].front());
  EXPECT_EQ(joined.head.StatusCode, 0);
  EXPECT_EQ(joined.Connection.WorldId, room);
  const auto described = As<LobbyChatroomInfoResponse>(gSeen.records[54].front());
  EXPECT_STREQ(described.ChatroomName, "Night owls");
  EXPECT_EQ(described.ChatroomSize, 6);
  EXPECT_EQ(described.value92, 1);
  EXPECT_GT(std::strlen(As<LobbyNoticeResponse>(gSeen.records[135].front()).Text), 0u);
  // The announcement's record is longer than a message can be cut into: it comes as one frame.
  const auto announced = As<LobbyAnnouncementResponse>(gSeen.records[77].front());
  EXPECT_GT(std::strlen(announced.Text), 0u);
  EXPECT_EQ(announced.EndOfList, 1);
  EXPECT_EQ(LobrinLastJexError(), 0);
}

}  // namespace

TEST_F(Lobby, TeskStartsOnceAndShapesItsRecordsBeforeItSends) {
  // Before start-up: a report is checked in its own order, and TESKSend8 and TESKSend12 do not ask for the start.
  const struct {
    int16_t values[4];
    int32_t state, result, stateAfter;
  } reports[] = {
      {{1, 2, 3, 4}, 4, kTeskNotStarted, 0},   // out of range goes out as 0
      {{1, 2, 3, 4}, -1, kTeskNotStarted, 0},  // compared unsigned
      {{1, 2, -3, 4}, 4, kTeskNotStarted, 4},  // a negative number is refused before the state is looked at
      {{1, 2, 3, 4}, 3, kTeskNotStarted, 3},
  };
  for (const auto& c : reports) {
    TeskServerReport report;
    std::copy(std::begin(c.values), std::end(c.values), report.values);
    report.ReportState = c.state;
    // The rows here share one result, so the order of the checks shows only in what is left in
    // ReportState: a bad state is set to 0, unless a negative number stopped the call first.
    EXPECT_EQ(TESKSendServerReport(&report), c.result);
    EXPECT_EQ(report.ReportState, c.stateAfter) << c.state << " " << c.values[2];
  }
  TeskRecord28 eight;
  EXPECT_EQ(TESKSend8(&eight), kTeskSend);  // refused by Jex for want of a connection, not by the start check
  char field[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(TESKTerminate(field, 4), 0);
  // The terminator replaces the last character, 'd', and not one after it.
  EXPECT_STREQ(field, "abc");
  EXPECT_EQ(TESKTerminate(nullptr, 4), -1);
  uint8_t bytes[4];
  EXPECT_EQ(TESKParseAddress(bytes, "10.1.22.255"), 0);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{10, 1, 22, 255}));
  EXPECT_EQ(TESKParseAddress(bytes, nullptr), kTeskStartup);

  TeskInitializeParams tesk;
  int32_t result = 1;
  ASSERT_EQ(TESKInitialize(&tesk, &result), kTeskOk);
  // A second start is refused, and the same code is given both as the return value and through
  // `result`.
  EXPECT_EQ(TESKInitialize(&tesk, &result), kTeskStartup);
  EXPECT_EQ(result, kTeskStartup);
  // The first start stays in force; a session asked for in a discovering mode sends no port of its own.
  TeskSessionRequest begin;
  begin.AddressMode = 2;
  begin.DirectPort = 5000;
  EXPECT_EQ(TESKBeginSession(&begin, nullptr), kTeskSend);  // no connection yet
  // The record is shaped before the send is tried, so the cleared port and the version text can be
  // seen even though the send fails.
  EXPECT_EQ(begin.DirectPort, 0);
  EXPECT_STREQ(begin.VersionText, "1.38.1000");
  TeskGameServerRequest ask;
  // Without a session reply no address server is known, so the discovery cannot start.
  EXPECT_EQ(TESKRequestGameServer(&ask, nullptr), kTeskSend);
  EXPECT_EQ(TESKUpdate(), kTeskOk);
  EXPECT_EQ(TESKClose(), kTeskOk);
  EXPECT_EQ(TESKClose(), kTeskNotStarted);
}

// Pairs of connection index and outcome, one for each callback, so a callback that came twice
// would show.
std::vector<std::pair<int32_t, int32_t>> gTeskConnects;

void TeskConnected(int32_t connection, int32_t outcome) { gTeskConnects.emplace_back(connection, outcome); }

TEST_F(Lobby, AFailedTeskConnectDisconnectsTheLayerAndLeavesItFreeToConnectAgain) {
  TeskInitializeParams tesk;
  int32_t result = 1;
  ASSERT_EQ(TESKInitialize(&tesk, &result), kTeskOk);
  TeskConnectDescription description;
  TESKInitConnectInfo(&description);

  // The failure leaves the layer without a connection, so that its disconnect fails, and says so first.
  TakeText();
  // This connect fails inside the call itself: the callback has already run when TESKConnect
  // returns, so nothing is pumped before the checks.
  TESKMakeConnectInfo(&description, mServer.Address().c_str(), 1, 1, TeskConnected);
  EXPECT_EQ(TESKConnect(&description, &result), kTeskConnect);
  EXPECT_EQ(gTeskConnects, (std::vector<std::pair<int32_t, int32_t>>{{-1, kTeskConnect}}));
  EXPECT_THAT(TakeText(), testing::HasSubstr("Error Disconnecting from Lobrin Server --- Jex Error 23.\n"
                                             "TESKConnect Failed. NetErrorCode = 3\n"));

  // A server that hangs up on every connection: more failures than Jex has client connections, and the layer can
  // still try again after each.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
  TESKMakeConnectInfo(&description, "127.0.0.1", ntohs(at.sin_port), 1, TeskConnected);
  for (int attempt = 0; attempt < 4; ++attempt) {
    gTeskConnects.clear();
    // Here the connect starts well and returns kTeskOk; the failure comes later, through the
    // callback.
    ASSERT_EQ(TESKConnect(&description, &result), kTeskOk) << attempt;
    // One pumping step: update the layer, then take a waiting connection and close it at once. The
    // listener does not block, so accept returns -1 when nobody is waiting.
    const auto hangUp = [listener] {
      TESKUpdate();
      if (const int accepted = accept(listener, nullptr, nullptr); accepted >= 0) close(accepted);
    };
    ASSERT_TRUE(PumpUntil(
        hangUp, [] { return !gTeskConnects.empty(); }, 40s))
        << attempt;
    EXPECT_EQ(gTeskConnects.front(), std::pair(-1, static_cast<int32_t>(kTeskConnect)));
    EXPECT_THAT(TakeText(), testing::HasSubstr("Error Disconnecting from Lobrin Server --- Jex Error 23.\n"
                                               "TESKConnect Failed. NetErrorCode = 3\n"));
    // Back to -1, meaning no connection, which lets the next round connect again.
    EXPECT_EQ(TESKConnectionIndex(), -1);
  }
  close(listener);
}

TEST(LobbyCatalogue, EveryTypesFieldsSpanExactlyItsRecord) {
  // The message library refuses a message shorter than its described fields, so a layout that ends early or runs
  // past its record would let short records through or refuse whole ones.
  for (int type = 0; type < kLobbyTypes; ++type) {
    // The extent is the furthest byte that a field reaches, so the order of the fields does not
    // matter; the alignment is the widest element found. A field that is neither Int nor Short
    // counts one byte per element.
    uint32_t extent = 0, alignment = 1;
    for (const lobby::Field& field : lobby::Fields(type)) {
      uint32_t element = 1;
      if (field.kind == lobby::FieldKind::Int) element = 4;
      if (field.kind == lobby::FieldKind::Short) element = 2;
      extent = std::max<uint32_t>(extent, field.offset + element * field.count);
      alignment = std::max(alignment, element);
    }
    // Two answers end in four bytes that no field names.
    const uint32_t unnamed = type == 58 || type == 83 ? 4 : 0;
    // Rounds the end up to the alignment, as a C++ struct is padded: fields ending at 41 with a
    // four-byte member need (41 + 3) / 4 * 4 = 44. A record of single bytes has alignment 1 and
    // keeps an odd size such as 77.
    EXPECT_EQ((extent + alignment - 1) / alignment * alignment + unnamed, static_cast<uint32_t>(LobbyRecordSize(type)))
        << "type " << type;
  }
}

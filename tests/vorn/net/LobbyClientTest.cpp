#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/servers/LobbyStandIn.h"
#include "tests/support/vorn/MessageLog.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/net/FixedFields.h"
#include "vorn/net/lobby/LobbyClient.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/net/lobby/TextFilter.h"
#include "vorn/online/jex/JexInternal.h"

namespace {

using namespace std::chrono_literals;

/// Keeps a clone of every result.
class Results : public LSListener, public MsgSink, public test::MessageLog {
 public:
  MsgSink* GetSink() override { return this; }
  void OnMsg(Message& message) override { Keep(message); }
};

/// Collects whole packets and connection events of the game channel.
class Receiver : public DataReceiver {
 public:
  void OnMsg(Message& message) override { messages.push_back(message.Clone()); }
  void OnData(int sender, const uint8_t* data, int length) override {
    packets.push_back({sender, std::vector<uint8_t>(data, data + length)});
  }
  void OnHostLost() override { ++hostLost; }
  void OnClientDropped(int client) override { dropped.push_back(client); }

  std::vector<std::unique_ptr<Message>> messages;
  std::vector<std::pair<int, std::vector<uint8_t>>> packets;
  std::vector<int> dropped;
  int hostLost = 0;
};

class LobbyClientTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(mServer.Ready());
    mClient = std::make_unique<LobbyClient>();
    EXPECT_FALSE(mClient->HasJexError());
  }
  void TearDown() override { mClient.reset(); }

  bool Pump(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([this] { mClient->Update(); }, done, limit);
  }

  /// Probes the stand-in, connects, begins a session and logs in, then moves to the lobby world it names.
  void LogIn(const char* name) {
    mClient->CheckServer(&mResults, ZuStr(mServer.Address()), mServer.Port(), 1);
    ASSERT_TRUE(Pump([&] { return mResults.Last<LSConnectResultMsg>(); }));
    ASSERT_EQ(mResults.Last<LSConnectResultMsg>()->result, 1);
    mClient->SessionBegin();
    ASSERT_TRUE(Pump([&] { return mResults.Last<LSSessionBeginResultMsg>(); }));
    EXPECT_EQ(mResults.Last<LSSessionBeginResultMsg>()->code, 1);
    ASSERT_EQ(mClient->AnonymousLogin(ZuStr(name), ZuStr("stats")), 0);
    ASSERT_TRUE(Pump([&] { return mResults.Last<LSAnonymousLoginResultMsg>(); }));
    const auto* login = mResults.Last<LSAnonymousLoginResultMsg>();
    ASSERT_EQ(login->result, 1);
    EXPECT_GT(mClient->GetAccountId(), 0);
    const ConnectionInfo world = login->info;
    mClient->DisconnectLobby();
    mResults.all.clear();
    mClient->Connect(&mResults, world);
    ASSERT_TRUE(Pump([&] { return mResults.Last<LSConnectResultMsg>(); }));
    ASSERT_EQ(mResults.Last<LSConnectResultMsg>()->result, 1);
  }

  /// A chat message from the server, as another console's line arrives.
  void PushChat(int sender, const char* id, const std::string& text) {
    LobbyChatMessage message;
    std::strcpy(message.MessageID, id);
    message.SenderAccountId = sender;
    std::strcpy(message.SenderName, "Other");
    std::strncpy(message.Text, text.c_str(), sizeof message.Text - 1);
    std::vector<uint8_t> payload = {1, static_cast<uint8_t>(LobrinTypeNumber(LobbyType::ChatMessage))};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&message);
    payload.insert(payload.end(), bytes, bytes + sizeof message);
    mServer.PushToAll(payload);
  }

  /// An answer of the server, as it arrives for the request of its type.
  template <class Record>
  void PushReply(LobbyType type, const Record& record) {
    std::vector<uint8_t> payload = {1, static_cast<uint8_t>(LobrinTypeNumber(type))};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    payload.insert(payload.end(), bytes, bytes + sizeof record);
    mServer.PushToAll(payload);
  }

  test::LobbyStandIn mServer;
  Results mResults;
  std::unique_ptr<LobbyClient> mClient;
};

TEST_F(LobbyClientTest, AFailedProbeOrConnectionIsReported) {
  // An address that cannot be probed fails with reason 1; a probed server that refuses the connection with 2.
  for (const auto& [address, port, reason] : {std::tuple("", 1, 1), std::tuple("127.0.0.1", 1, 2)}) {
    mResults.all.clear();
    mClient->CheckServer(&mResults, ZuStr(address), port, 1);
    ASSERT_TRUE(Pump([&] { return mResults.Last<LSConnectResultMsg>(); }, 15s)) << address;
    const auto* result = mResults.Last<LSConnectResultMsg>();
    EXPECT_EQ(std::pair(result->result, result->detail), std::pair(0, reason)) << address;
    mClient->DisconnectLobby();
  }
}

TEST_F(LobbyClientTest, LogsInListsAndEndsEveryListItAsksFor) {
  LogIn("Amber");
  ASSERT_EQ(mClient->RequestLocations(), 0);
  ASSERT_EQ(mClient->RequestChatroomList(1, 8), 0);
  ASSERT_EQ(mClient->RequestGameList(1, 10), 0);
  ASSERT_TRUE(Pump([&] {
    return mResults.Last<LobbyLocationListEndMsg>() && mResults.Last<LobbyChatroomListEndMsg>() &&
           mResults.Last<LobbyGameListEndMsg>();
  }));
  EXPECT_FALSE(mResults.Of<LobbyLocationListResultMsg>().empty());
  ASSERT_FALSE(mResults.Of<LobbyChatroomListResultMsg>().empty());
  EXPECT_EQ(mResults.Of<LobbyChatroomListResultMsg>()[0]->entry.name, ZuStr("VORNNET CHATROOM #1"));
  EXPECT_EQ(mClient->GetPendingRequests(), 0);

  // A filtered text comes back under the key its request was given.
  ZuStr key;
  ASSERT_EQ(mClient->FilterText(ZuStr("hello there"), key), 0);
  EXPECT_FALSE(key.View().empty());
  EXPECT_EQ(mClient->GetPendingRequests(), 1);
  ASSERT_TRUE(Pump([&] { return mClient->GetPendingRequests() == 0; }));
}

/// Keeps what the filter answered.
class Filtered : public TextFilteredTask {
 public:
  void OnFiltered(const ZuStr& text) override { answers.push_back(text); }
  std::vector<ZuStr> answers;
};

TEST_F(LobbyClientTest, QueuedTextsGoToTheFilterAndComeBackInOrder) {
  LogIn("Amber");
  RefPtr<Filtered> task = MakeRef<Filtered>();
  const int before = mClient->GetPendingRequests();
  TextFilter::Submit(*task, ZuStr("first words"));
  EXPECT_EQ(mClient->GetPendingRequests(), before + 1) << "the text goes to the filter at once";
  TextFilter::Submit(*task, ZuStr(std::string(80, 'z')));  // cut to the field
  ASSERT_TRUE(Pump([&] { return task->answers.size() == 2; }));
  EXPECT_EQ(task->answers[0], ZuStr("first words"));
  EXPECT_EQ(task->answers[1], ZuStr(std::string(TextFilter::kMaxLength, 'z')));
  EXPECT_EQ(TextFilter::NumWaiting(), 0);

  // A task whose owner goes away hears nothing of its pending text.
  RefPtr<Filtered> gone = MakeRef<Filtered>();
  TextFilter::Submit(*gone, ZuStr("never heard"));
  TextFilter::Cancel(*gone);
  EXPECT_EQ(TextFilter::NumWaiting(), 0);
  Pump([] { return false; }, 200ms);
  EXPECT_TRUE(gone->answers.empty());
}

TEST_F(LobbyClientTest, AnUnansweredTextHoldsBackNoLaterOne) {
  LogIn("Amber");
  RefPtr<Filtered> lost = MakeRef<Filtered>();
  RefPtr<Filtered> later = MakeRef<Filtered>();
  // The stand-in never answers the first request.
  TextFilter::Submit(*lost, ZuStr("(unanswered) words"));
  TextFilter::Submit(*later, ZuStr("later words"));
  ASSERT_TRUE(Pump([&] { return later->answers.size() == 1; }));
  EXPECT_EQ(later->answers[0], ZuStr("later words"));
  EXPECT_TRUE(lost->answers.empty());
  EXPECT_EQ(TextFilter::NumWaiting(), 1);  // the lost one stays queued, its task alive
  TextFilter::Cancel(*lost);
}

TEST_F(LobbyClientTest, ATextThatTheLobbyDidNotTakeIsNotSentAgain) {
  // Before the connection the lobby takes no request: the text waits for an answer that never comes.
  RefPtr<Filtered> early = MakeRef<Filtered>();
  TextFilter::Submit(*early, ZuStr("too early"));
  LogIn("Amber");
  RefPtr<Filtered> later = MakeRef<Filtered>();
  TextFilter::Submit(*later, ZuStr("later words"));
  ASSERT_TRUE(Pump([&] { return later->answers.size() == 1; }));
  Pump([] { return false; }, 200ms);
  EXPECT_TRUE(early->answers.empty()) << "the early text never reached the filter";
  EXPECT_EQ(TextFilter::NumWaiting(), 1);
  TextFilter::Cancel(*early);
}

// A second answer to one request before the pump replaces the first.
TEST(TextFilterAnswers, TheLastAnswerBeforeThePumpIsTheOneHeard) {
  RefPtr<Filtered> task = MakeRef<Filtered>();
  TextFilter::Submit(*task, ZuStr("abc"));  // no lobby to take it: its message id is empty
  TextFilter::OnResult(ZuStr("a"), ZuStr(""));
  TextFilter::OnResult(ZuStr("b"), ZuStr(""));
  TextFilter::Poll();
  ASSERT_EQ(task->answers.size(), 1u);
  EXPECT_EQ(task->answers[0], ZuStr("b"));
  EXPECT_EQ(TextFilter::NumWaiting(), 0);
}

TEST_F(LobbyClientTest, ChatLinesArriveWholeFromTheirPieces) {
  LogIn("Amber");
  const std::string long65(65, 'x');
  PushChat(900, "a.1", "<" + std::string(32, 'a'));
  PushChat(901, "b.1", "-stray");  // no open line from this sender: dropped
  PushChat(900, "a.2", "-" + std::string(32, 'b'));
  PushChat(900, "a.2", "-repeated id");  // the last id again: dropped
  PushChat(900, "a.3", ">c");
  PushChat(mClient->GetAccountId(), "me.1", "^mine");  // the own line: dropped
  PushChat(901, "b.2", "^short");
  ASSERT_TRUE(Pump([&] { return mResults.Of<LSChatMessage2Msg>().size() >= 2; }));
  Pump([] { return false; }, 100ms);
  const auto lines = mResults.Of<LSChatMessage2Msg>();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->text, ZuStr(std::string(32, 'a') + std::string(32, 'b') + "c"));
  EXPECT_EQ(lines[0]->sender, ZuStr("Other"));
  EXPECT_EQ(lines[1]->text, ZuStr("short"));

  // Sending cuts into pieces of 32 with their markers; the stand-in counts the requests.
  const int before = mServer.Requests(static_cast<int>(LobbyType::SendChat));
  mClient->SendChat(ZuStr(long65));
  mClient->SendChat(ZuStr(std::string(32, 'y')));
  mClient->SendChat(ZuStr(""));
  ASSERT_TRUE(Pump([&] { return mServer.Requests(static_cast<int>(LobbyType::SendChat)) >= before + 4; }));
}

TEST_F(LobbyClientTest, FailedAndMalformedAnswersEndTheirListsAndStayWithinTheirFields) {
  LogIn("Amber");
  mServer.SetSilent(true);

  // A game-player answer names its player whatever its status, and a failed one still ends the list and releases the
  // pending request.
  ASSERT_EQ(mClient->RequestGamePlayerList(7), 0);
  LobbyGamePlayerResponse player;
  player.head.StatusCode = 1;
  player.AccountId = 55;
  PushReply(LobbyType::GamePlayerListResponse, player);
  ASSERT_TRUE(Pump([&] { return mResults.Last<GamePlayerListEndMsg>(); }));
  ASSERT_EQ(mResults.Of<GamePlayerListResultMsg>().size(), 1u);
  EXPECT_EQ(mResults.Of<GamePlayerListResultMsg>()[0]->info.accountId, 55);
  EXPECT_EQ(mClient->GetPendingRequests(), 0);

  // Game names lose their creator's prefix only when they have one, and an unterminated name ends at its field.
  ASSERT_EQ(mClient->RequestGameList(1, 10), 0);
  LobbyGameResponse game;
  game.WorldId = 3;
  std::strcpy(game.GameName, "short");
  PushReply(LobbyType::GameListResponse, game);
  std::memset(game.GameName, 'n', sizeof game.GameName);
  game.EndOfList = 1;
  PushReply(LobbyType::GameListResponse, game);
  ASSERT_TRUE(Pump([&] { return mResults.Last<LobbyGameListEndMsg>(); }));
  const auto games = mResults.Of<LobbyGameListResultMsg>();
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0]->entry.name, ZuStr());
  EXPECT_EQ(games[1]->entry.name, ZuStr(std::string(sizeof game.GameName - 11, 'n')));

  // A failed game-info answer is a failure; a room-info answer gives its name and size whatever its status.
  ASSERT_EQ(mClient->RequestGameInfo(3), 0);
  LobbyGameInfoResponse info;
  info.head.StatusCode = 1;
  std::strcpy(info.GameName, "stale");
  PushReply(LobbyType::GameInfoResponse, info);
  ASSERT_TRUE(Pump([&] { return mResults.Last<LobbyGameInfoResultMsg>(); }));
  EXPECT_EQ(mResults.Last<LobbyGameInfoResultMsg>()->result, 0);
  EXPECT_EQ(mResults.Last<LobbyGameInfoResultMsg>()->record.gameName, ZuStr());
  ASSERT_EQ(mClient->RequestChatroomInfo(1), 0);
  LobbyChatroomInfoResponse room;
  room.head.StatusCode = 1;
  room.ChatroomSize = 12;
  std::strcpy(room.ChatroomName, "elsewhere");
  PushReply(LobbyType::ChatroomInfoResponse, room);
  ASSERT_TRUE(Pump([&] { return mResults.Last<LobbyChatroomInfoResultMsg>(); }));
  EXPECT_EQ(mResults.Last<LobbyChatroomInfoResultMsg>()->name, ZuStr("elsewhere"));
  EXPECT_EQ(mClient->GetPendingRequests(), 0);
  EXPECT_EQ(mClient->ChatroomSize(), 12);
}

/// One piece of game data as the game connection hands it over, `arrived` bytes long in all.
void ArriveGameData(LobbyClient& client, int connection, int sender, uint16_t header, const std::vector<uint8_t>& bytes,
                    uint32_t arrived) {
  std::vector<uint8_t> record(2 + LobbyClient::kMaxPiece + 8);
  std::memcpy(record.data(), &header, sizeof header);
  std::copy(bytes.begin(), bytes.end(), record.begin() + 2);
  jex::Lib().dispatchLength = arrived;
  client.OnGameData(connection, sender, record.data());
  jex::Lib().dispatchLength = 0;
}

TEST_F(LobbyClientTest, GameDataIsTakenFromMembersWithinWhatArrivedAndCollectedPerSender) {
  constexpr uint16_t kOnly = 0x4000, kMore = 0x8000, kLast = 0xC000;
  constexpr int kConnection = 5;
  Receiver receiver;
  mClient->ConnectGame(&receiver, ConnectionInfo{}, true, kConnection);
  const std::vector<uint8_t> ten(10, 7);
  const struct {
    int connection, sender;
    uint16_t header;
    uint32_t arrived;
    bool taken;
  } pieces[] = {
      {kConnection, 1, kOnly | 10, 12, true},
      {kConnection + 1, 1, kOnly | 10, 12, false},                     // another connection
      {kConnection, -1, kOnly | 10, 12, false},                        // no client index
      {kConnection, LobbyClient::kMaxClients, kOnly | 10, 12, false},  // no client index
      {kConnection, 1, kOnly | 10, 11, false},                         // longer than what arrived
      {kConnection, 1, kOnly | (LobbyClient::kMaxPiece + 1), 2 + LobbyClient::kMaxPiece + 1, false},
  };
  for (const auto& c : pieces) {
    receiver.packets.clear();
    ArriveGameData(*mClient, c.connection, c.sender, c.header, ten, c.arrived);
    EXPECT_EQ(receiver.packets.size(), c.taken ? 1u : 0u) << c.connection << " " << c.sender << " " << c.arrived;
  }

  // Two senders' large packets arrive interleaved and each comes out whole.
  receiver.packets.clear();
  ArriveGameData(*mClient, kConnection, 1, kMore | 3, {'a', 'a', 'a'}, 5);
  ArriveGameData(*mClient, kConnection, 2, kMore | 3, {'b', 'b', 'b'}, 5);
  ArriveGameData(*mClient, kConnection, 1, kLast | 2, {'c', 'c'}, 4);
  ArriveGameData(*mClient, kConnection, 2, kLast | 2, {'d', 'd'}, 4);
  ASSERT_EQ(receiver.packets.size(), 2u);
  EXPECT_EQ(receiver.packets[0], std::make_pair(1, std::vector<uint8_t>{'a', 'a', 'a', 'c', 'c'}));
  EXPECT_EQ(receiver.packets[1], std::make_pair(2, std::vector<uint8_t>{'b', 'b', 'b', 'd', 'd'}));

  // A piece whose header names no kind is collected as a middle one.
  receiver.packets.clear();
  ArriveGameData(*mClient, kConnection, 1, 3, {'e', 'e', 'e'}, 5);
  ArriveGameData(*mClient, kConnection, 1, kLast | 1, {'f'}, 3);
  ASSERT_EQ(receiver.packets.size(), 1u);
  EXPECT_EQ(receiver.packets[0], std::make_pair(1, std::vector<uint8_t>{'e', 'e', 'e', 'f'}));

  // A packet beyond the largest is dropped whole, and the sender's next one is taken.
  receiver.packets.clear();
  const std::vector<uint8_t> full(LobbyClient::kMaxPiece, 1);
  const uint16_t fullPiece = LobbyClient::kMaxPiece;
  for (int piece = 0; piece * LobbyClient::kMaxPiece <= LobbyClient::kMaxPacket; ++piece)
    ArriveGameData(*mClient, kConnection, 3, kMore | fullPiece, full, LobbyClient::kMaxPiece + 2);
  ArriveGameData(*mClient, kConnection, 3, kLast | 1, {9}, 3);
  EXPECT_TRUE(receiver.packets.empty());
  ArriveGameData(*mClient, kConnection, 3, kOnly | 10, ten, 12);
  ASSERT_EQ(receiver.packets.size(), 1u);
  EXPECT_EQ(receiver.packets[0].second, ten);
  mClient->DisconnectGame();
}

TEST_F(LobbyClientTest, AClientEndedWithinAnUpdateThatPumpedTheLobbyOnlyDefersItsGameDisconnect) {
  ASSERT_NO_FATAL_FAILURE(LogIn("host"));
  Receiver receiver;
  const auto leaves = [&] { return mServer.Requests(static_cast<int>(LobbyType::UserAction)); };
  // Left between updates, the game sends the lobby its leaving.
  mClient->ConnectGame(&receiver, ConnectionInfo{}, true, 5);
  mClient->DisconnectGame();
  ASSERT_TRUE(Pump([&] { return leaves() == 1; }));

  // An update that pumps the lobby keeps its flag raised, and the client's end finds it so.
  mClient->ConnectGame(&receiver, ConnectionInfo{}, true, 5);
  while (true) {
    mClient->Update();
    if (mClient->InUpdate()) break;
  }
  mClient.reset();
  test::RunFor(300ms);
  EXPECT_EQ(leaves(), 1);
}

TEST_F(LobbyClientTest, AJoinWithoutAnswerTimesOutAfterItsUpdates) {
  LogIn("Amber");
  mServer.SetSilent(true);
  ASSERT_EQ(mClient->JoinGame(12345), 0);
  int updates = 0;
  while (!mResults.Last<LSJoinGameResultMsg>() && updates < 400) {
    mClient->Update();
    ++updates;
  }
  ASSERT_TRUE(mResults.Last<LSJoinGameResultMsg>());
  EXPECT_EQ(mResults.Last<LSJoinGameResultMsg>()->code, 1);
  EXPECT_EQ(updates, LobbyClient::kJoinTimeoutUpdates);
}

TEST(FixedFields, TextsAreCutToTheirFieldAndReadUpToTheirTerminatorOrTheFieldsEnd) {
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {{"", ""}, {"abc", "abc"}, {"abcdefg", "abcdefg"}, {"abcdefgh", "abcdefg"}, {"abcdefghijk", "abcdefg"}};
  for (const auto& c : cases) {
    struct {
      char field[8];
      char after = '!';
    } record;
    std::memset(record.field, 'x', sizeof record.field);
    CopyToField(record.field, c.text);
    EXPECT_STREQ(record.field, c.kept) << c.text;
    EXPECT_EQ(record.after, '!') << c.text;
  }
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(FieldText(unterminated), ZuStr("abcd"));
  const char terminated[4] = {'a', 0, 'c', 'd'};
  EXPECT_EQ(FieldText(terminated), ZuStr("a"));
}

}  // namespace

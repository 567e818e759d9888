/*
 * Drives NetLobbyRT, which sits between a network manager and the lobby, by calling its methods
 * and reading the messages that reach Owner. LobbyAdapterTest runs it against a LobbyStandIn
 * server, with requests going out through the two clients and counted at the server. LobbyListTest
 * skips the network and puts results straight into the adapter's sink, where they wait for the
 * next Update. The last test needs no adapter and checks how a game's name text is decoded and
 * built. Messages reach the owner while updates run, so a check follows frames or an Update, or
 * tests what a call does at once.
 */
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/servers/LobbyStandIn.h"
#include "tests/support/TestConsole.h"
#include "tests/support/vorn/MessageLog.h"
#include "tests/support/vorn/StubNetManager.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/time/Timer.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/lobby/LobbyClient.h"
#include "vorn/net/lobby/LobbyLists.h"
#include "vorn/net/lobby/NetLobby.h"
#include "vorn/net/lobby/TeskClient.h"
#include "vorn/online/lobby/Lobrin.h"

namespace {

using namespace std::chrono_literals;

/// The adapter's owner: it keeps every message the adapter sends.
class Owner : public test::StubNetManager, public test::MessageLog {
 public:
  // Last<T>() on this log gives a null pointer until a T has arrived, so the tests use it directly
  // as a condition for waiting.
  void OnMsg(Message& message) override { Keep(message); }
  bool HasNetGame() const override { return hasGame; }
  const std::vector<NetPlayerEntry>& GetPlayers() const override { return players; }
  int GetMyPlayerId() const override { return -1; }
  int GetLocalLobbyValue() const override { return -1; }
  // Having a game and hosting it are one flag here, so this owner is never a guest in a game.
  bool IsHost() const override { return hasGame; }
  const ZuStr& GetChatroomName() const override { return roomName; }
  void SetChatroomName(const ZuStr& name) override { roomName = name; }

  std::vector<NetPlayerEntry> players;
  ZuStr roomName;
  bool hasGame = false;
};

// The adapter takes the player's name from an appearance, and the tests vary nothing but the name.
VornAppearance Named(const std::string& name) {
  VornAppearance appearance;
  appearance.SetUsername(ZuStr(name));
  return appearance;
}

// Gives each test its own server, owner and clients. The adapter starts out null, and a test must
// build it, directly or through Start or LogIn, before it runs a frame.
class LobbyAdapterTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(mServer.Ready());
    mClient = std::make_unique<LobbyClient>();
    // Both clients stand before any adapter does: the adapter's constructor is not handed them,
    // and Frame updates them without a null check.
    mTesk = std::make_unique<TeskClient>();
  }
  void TearDown() override {
    // The adapter goes first, while the clients it works through still exist.
    mLobby.reset();
    mTesk.reset();
    mClient.reset();
  }

  /// The network manager's frame.
  void Frame() {
    // The adapter is updated on both sides of the clients. Results that the clients deliver during
    // this frame wait in its sink, and the second update hands them on before the caller's
    // condition is tested.
    mLobby->Update();
    mClient->Update();
    mTesk->Update();
    mLobby->Update();
  }
  // Returns whether the condition came true within the limit. Passing a condition that is always
  // false runs frames for the whole limit, which is how the tests show that something does not
  // happen.
  bool FramesUntil(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([this] { Frame(); }, done, limit);
  }

  // Connects and waits for the session. The connect result must be 1, which is success here. Any
  // earlier LSConnectResultMsg still in the owner's log would end the wait too soon, so a second
  // Start in one test needs the log cleared first.
  void Start(const std::string& name) {
    mLobby = std::make_unique<NetLobbyRT>(mOwner, Named(name));
    mLobby->Connect(ZuStr("lobby"), ZuStr(mServer.Address()), mServer.Port());
    ASSERT_TRUE(FramesUntil([&] { return mOwner.Last<LSConnectResultMsg>(); }));
    ASSERT_EQ(mOwner.Last<LSConnectResultMsg>()->result, 1);
    EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::SessionRunning);
  }
  void LogIn(const std::string& name) {
    Start(name);
    mLobby->Login();
    // The owner learns of the log-in through LSCreateUserResultMsg. The tests meet three codes: 0
    // for success, 1 for a name that is refused and 2 for a lobby that did not answer.
    ASSERT_TRUE(FramesUntil([&] { return mOwner.Last<LSCreateUserResultMsg>(); }));
    ASSERT_EQ(mOwner.Last<LSCreateUserResultMsg>()->code, 0);
  }

  // Members are destroyed in reverse order, so the server and the owner outlive the clients and
  // the adapter.
  test::LobbyStandIn mServer;
  Owner mOwner;
  std::unique_ptr<LobbyClient> mClient;
  std::unique_ptr<TeskClient> mTesk;
  std::unique_ptr<NetLobbyRT> mLobby;
};

TEST_F(LobbyAdapterTest, LogsInAndEntersTheFirstRoomUnderItsName) {
  LogIn("Amber");
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::InRoom);
  // The state is already InRoom when the log-in is reported, but the room's name may come some
  // frames later, so it is waited for separately.
  ASSERT_TRUE(FramesUntil([&] { return !mOwner.roomName.View().empty(); }));
  EXPECT_EQ(mOwner.roomName, ZuStr("VORNNET CHATROOM #1"));
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::AnonymousLogin)), 1);

  // The session ends with a request, and then the owner hears of it at every update.
  mLobby->Disconnect();
  // Waiting for two results, not one, shows that the report is repeated.
  ASSERT_TRUE(FramesUntil([&] { return mOwner.Of<LSDisconnectResultMsg>().size() >= 2; }));
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::Disconnected);
}

TEST_F(LobbyAdapterTest, ALogInThatTheLobbyNeverAnswersFailsAfterThirtySecondsAndAConnectWaitsToBeCancelled) {
  // Silent from the connection's opening: the connect waits, under the notice that the player cancels.
  mServer.SetSilent(true);
  mLobby = std::make_unique<NetLobbyRT>(mOwner, Named("Amber"));
  mLobby->Connect(ZuStr("lobby"), ZuStr(mServer.Address()), mServer.Port());
  // 35 seconds is longer than the 30 second answer limit, so a connect under that limit would have
  // failed by now.
  FramesUntil([] { return false; }, 35s);
  EXPECT_EQ(mOwner.Last<LSConnectResultMsg>(), nullptr);
  // How far the connect got before the silence stopped it is left open, so either waiting state
  // passes.
  const NetLobbyRT::State waiting = mLobby->GetState();
  EXPECT_TRUE(waiting == NetLobbyRT::State::Connecting || waiting == NetLobbyRT::State::SessionStarting)
      << static_cast<int>(waiting);
  mLobby->Disconnect();
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::Disconnected) << "at once, with nothing more asked of the lobby";
  // No session was running, so there was none to end at the server.
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::SessionEnd)), 0);

  // Silent from the log-in on: the log-in fails.
  mServer.SetSilent(false);
  // Cleared so that the waits below see messages of the second adapter alone.
  mOwner.all.clear();
  Start("Amber");
  // The silence starts after the session runs and before Login, so the log-in request is the one
  // left without an answer.
  mServer.SetSilent(true);
  mLobby->Login();
  const int start = GetTimeMs();
  // The wait of 40 seconds leaves room beyond the limit, and the check on elapsed time below
  // catches a failure that comes too early.
  ASSERT_TRUE(FramesUntil([&] { return mOwner.Last<LSCreateUserResultMsg>(); }, 40s));
  EXPECT_EQ(mOwner.Last<LSCreateUserResultMsg>()->code, 2);
  EXPECT_GE(GetTimeMs() - start, NetLobbyRT::kAnswerLimitMs);
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::Failed);
}

TEST_F(LobbyAdapterTest, ANameTheFilterChangesIsRefusedWithoutALoginRequest) {
  // With 64 characters the name is one too long, so the filtered name differs from the given one
  // and Login stops there.
  Start(std::string(64, 'n'));  // the filter takes 63 characters
  mLobby->Login();
  ASSERT_TRUE(FramesUntil([&] { return mOwner.Last<LSCreateUserResultMsg>(); }));
  EXPECT_EQ(mOwner.Last<LSCreateUserResultMsg>()->code, 1);
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::AnonymousLogin)), 0);

  // The answered log-in is not given up later: the state stays, and nothing more is reported.
  FramesUntil([] { return false; }, 35s);
  EXPECT_EQ(mOwner.Of<LSCreateUserResultMsg>().size(), 1u);
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::LoggingIn);
}

TEST_F(LobbyAdapterTest, AnEarlyDisconnectEndsAtOnceWithoutASessionEnd) {
  mLobby = std::make_unique<NetLobbyRT>(mOwner, Named("Amber"));
  mLobby->Connect(ZuStr("lobby"), ZuStr(mServer.Address()), mServer.Port());
  // No frame runs between the two calls, so the session has not begun when it is given up.
  mLobby->Disconnect();
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::Disconnected);
  // The state changed inside Disconnect, but the owner's message needs an update.
  Frame();
  EXPECT_FALSE(mOwner.Of<LSDisconnectResultMsg>().empty());
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::SessionEnd)), 0);
}

TEST_F(LobbyAdapterTest, ChatLinesAreLoggedAtOnceAndTheLogKeepsItsLimit) {
  LogIn("Amber");
  // Chat requests are counted from here, so what the log-in itself may have sent does not matter.
  const int before = mServer.Requests(static_cast<int>(LobbyType::SendChat));
  mLobby->SendChat(ZuStr("Amber"), ZuStr(std::string(65, 'x')));
  ASSERT_EQ(mLobby->GetChatLog().Lines().size(), 1u);
  EXPECT_EQ(mLobby->GetChatLog().Lines()[0].text.View().size(), 65u);
  // It leaves in three pieces, and this console's own echo does not come back into the log.
  ASSERT_TRUE(FramesUntil([&] { return mServer.Requests(static_cast<int>(LobbyType::SendChat)) == before + 3; }));
  // All three pieces have reached the server by now, and the extra 300 ms give the echoes time to
  // return.
  FramesUntil([] { return false; }, 300ms);
  EXPECT_EQ(mLobby->GetChatLog().Lines().size(), 1u);
  // Six more lines make seven in all. The log keeps six, so the long first line drops out and "2"
  // becomes the oldest.
  for (int line = 2; line <= 7; ++line) mLobby->SendChat(ZuStr("Amber"), ZuStr(std::to_string(line)));
  ASSERT_EQ(mLobby->GetChatLog().Lines().size(), 6u);
  EXPECT_EQ(mLobby->GetChatLog().Lines().front().text, ZuStr("2"));
}

TEST_F(LobbyAdapterTest, ListsTheRoomsAndPlayersOfTheLobby) {
  LogIn("Amber");
  // The versions rise when a list is published. Comparing with the values from before tells a
  // fresh list from the one already held.
  const int rooms = mLobby->GetChatroomListVersion();
  const int players = mLobby->GetPlayerListVersion();
  mLobby->SetChatroomListAutoRefresh(true);
  mLobby->SetPlayerListAutoRefresh(true);
  // The two lists are asked for separately and may arrive in different frames, so both versions
  // must have moved.
  ASSERT_TRUE(FramesUntil(
      [&] { return mLobby->GetChatroomListVersion() > rooms && mLobby->GetPlayerListVersion() > players; }));
  ASSERT_EQ(mLobby->GetChatroomList().size(), 2u);
  EXPECT_EQ(mLobby->GetChatroomList()[1].name, ZuStr("VORNNET CHATROOM #2"));
  ASSERT_EQ(mLobby->GetPlayerList().size(), 1u);
  EXPECT_EQ(mLobby->GetPlayerList()[0].screenName, ZuStr("Amber"));
  // The next request waits for its 20 seconds; a refresh brings it forward, but not sooner than 2 seconds after.
  const int requests = mServer.Requests(static_cast<int>(LobbyType::ChatroomList));
  mLobby->RefreshNow();
  // Nothing goes out in the first 1.5 seconds, and the request must follow within 2 more. That is
  // 3.5 seconds at the latest, far short of the regular 20, so the refresh is what caused it.
  FramesUntil([] { return false; }, 1500ms);
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::ChatroomList)), requests);
  ASSERT_TRUE(FramesUntil([&] { return mServer.Requests(static_cast<int>(LobbyType::ChatroomList)) > requests; }, 2s));

  // Moving to another room empties the chat log; the move waits for the lists outstanding.
  mLobby->SendChat(ZuStr("Amber"), ZuStr("hello"));
  mLobby->JoinChatroom(2);
  ASSERT_TRUE(FramesUntil([&] { return mOwner.Last<LSChangedChatroomResultMsg>(); }));
  // For a room move 1 means success and 0 a refusal, unlike the log-in's code, where 0 is success.
  EXPECT_EQ(mOwner.Last<LSChangedChatroomResultMsg>()->code, 1);
  EXPECT_EQ(mLobby->GetChatroomId(), 2);
  EXPECT_TRUE(mLobby->GetChatLog().Lines().empty());
}

TEST_F(LobbyAdapterTest, ASearchShowsOnePageAtATimeAndAfterTheLastOneTheFirstAgain) {
  std::vector<int> listed;
  // With pages of ten, 25 games make pages of 10, 10 and 5. The ids are kept in the order of
  // listing, which is the order the pages must follow.
  for (int game = 0; game < 25; ++game) listed.push_back(mServer.AddListedGame("club/dome/01240"));
  // Gives the ids that a page should show. The range must stay inside the 25 games, as first 20
  // with count 5 just does.
  const auto games = [&](size_t first, size_t count) {
    return std::vector<int>(listed.begin() + static_cast<long>(first),
                            listed.begin() + static_cast<long>(first + count));
  };
  const auto shown = [&] {
    std::vector<int> worlds;
    for (const auto& game : mLobby->GetGameList()) worlds.push_back(game->lobrinWorldID);
    return worlds;
  };
  LogIn("Amber");
  mLobby->SetGameFilter(0, 0, ZuStr(""));
  // The second argument chooses the paged search. The hosting test passes false there and gets the
  // plain list.
  mLobby->SetGameListMode(true, true);
  // Switching to search marks the list as pending at once, so this wait cannot end before the
  // first page is in.
  ASSERT_TRUE(FramesUntil([&] { return !mLobby->GetGameListPending(); }));
  EXPECT_EQ(shown(), games(0, 10));
  // Each refresh first shows an empty list, then the next page; the empty page after the last is not shown, and the
  // first comes at once.
  for (const auto& page : {games(10, 10), games(20, 5), games(0, 10)}) {
    const int version = mLobby->GetGameListVersion();
    mLobby->RefreshNow();
    ASSERT_TRUE(
        FramesUntil([&] { return mLobby->GetGameListVersion() >= version + 2 && !mLobby->GetGameListPending(); }));
    // Exactly two steps hold for the wrap to the first page as well: an empty page that was
    // published would have made it three.
    EXPECT_EQ(mLobby->GetGameListVersion(), version + 2);
    EXPECT_EQ(shown(), page);
  }
  // Nothing more is asked for until the next refresh.
  const int requests = mServer.Requests(static_cast<int>(LobbyType::GameList));
  FramesUntil([] { return false; }, 2500ms);
  EXPECT_EQ(mServer.Requests(static_cast<int>(LobbyType::GameList)), requests);
}

TEST_F(LobbyAdapterTest, HostsAGameThatTheLobbyListsByItsNameText) {
  LogIn("Amber");
  GameParams params;
  params.arena = "dome";  // no level: its song id needs no script
  params.kind = 1;
  params.difficulty = 2;
  params.maxplayers = 4;
  mLobby->HostGame(params);
  // The name is ready as soon as HostGame returns, before the lobby answers. The level is empty,
  // so the text begins with the slash, and after the leading 0 come kind 1, difficulty 2, four
  // players at most and the status digit 0.
  EXPECT_EQ(mLobby->GetHostedGame().name, ZuStr("/dome/01240"));
  ASSERT_TRUE(FramesUntil([&] { return mOwner.Last<HostGameResultMsg>(); }, 15s))
      << static_cast<int>(mTesk->GetState());
  ASSERT_EQ(mOwner.Last<HostGameResultMsg>()->code, 1);
  EXPECT_GT(mLobby->GetGameWorldID(), 0);
  EXPECT_EQ(mLobby->GetGameHostRecord().Kind, 1);
  EXPECT_EQ(mTesk->GetState(), TeskClient::State::GameCreated);

  const int version = mLobby->GetGameListVersion();
  mLobby->SetGameListMode(true, false);
  // The game comes back through the lobby's list, so the fields checked below were decoded from
  // the name text and not read from params.
  ASSERT_TRUE(FramesUntil([&] { return mLobby->GetGameListVersion() > version; }));
  ASSERT_EQ(mLobby->GetGameList().size(), 1u);
  const GameInfo& game = *mLobby->GetGameList()[0];
  EXPECT_EQ(game.lobrinWorldID, mLobby->GetGameWorldID());
  EXPECT_EQ(game.params.arena, ZuStr("dome"));
  EXPECT_EQ(game.params.difficulty, 2);
  EXPECT_EQ(game.status, GameInfo::kOpen);

  // While the game lasts, the lobby's record of it is kept up to date.
  mOwner.hasGame = true;
  const int updates = mServer.Requests(static_cast<int>(LobbyType::GameWorldUpdate));
  mLobby->SetGameInProgress();
  ASSERT_TRUE(FramesUntil([&] { return mServer.Requests(static_cast<int>(LobbyType::GameWorldUpdate)) > updates; }));
  mLobby->EndHostedGame();
  // Ending the hosted game takes further frames; the TeskClient is back in Idle when it is done.
  ASSERT_TRUE(FramesUntil([&] { return mTesk->GetState() == TeskClient::State::Idle; }));
}

/// The adapter alone, fed the lobby's results by hand.
class LobbyListTest : public LobbyAdapterTest {
 protected:
  void SetUp() override {
    LobbyAdapterTest::SetUp();
    // The adapter is built but not connected, and these tests never call Frame. The clients are
    // not updated, so the results it handles are those a test delivers.
    mLobby = std::make_unique<NetLobbyRT>(mOwner, Named("Amber"));
  }
  // Receive takes an lvalue, and the named parameter is one even when a temporary was passed.
  // Handling waits for Update.
  void Deliver(Message&& message) { mLobby->GetSink()->Receive(message); }
  // Delivers one page: the games, then the end message, then an update to handle them. Ids are one
  // higher than the index, so Games(3, 20) gives 21, 22 and 23.
  void Games(int count, int first = 0) {
    for (int game = first; game < first + count; ++game) {
      Deliver(LobbyGameListResultMsg({game + 1, ZuStr("club/dome/01240"), 1, 1}));
    }
    Deliver(LobbyGameListEndMsg());
    mLobby->Update();
  }
};

TEST_F(LobbyListTest, TwentyThreeGamesArriveInThreePagesAndArePublishedOnce) {
  const int version = mLobby->GetGameListVersion();
  mLobby->RequestGameList();
  Games(10);
  Games(10, 10);
  // Two full pages of ten say that more may follow, so nothing is published yet. The short page of
  // three ends the list.
  EXPECT_EQ(mLobby->GetGameListVersion(), version);
  EXPECT_TRUE(mLobby->GetGameList().empty());
  Games(3, 20);
  EXPECT_EQ(mLobby->GetGameListVersion(), version + 1);
  ASSERT_EQ(mLobby->GetGameList().size(), 23u);
  EXPECT_EQ(mLobby->GetGameList()[22]->lobrinWorldID, 23);
  EXPECT_FALSE(mLobby->GetGameListPending());
}

TEST_F(LobbyListTest, SwitchingToSearchPublishesAnEmptyPendingList) {
  mLobby->RequestGameList();
  Games(2);
  ASSERT_EQ(mLobby->GetGameList().size(), 2u);
  const int version = mLobby->GetGameListVersion();
  mLobby->SetGameListMode(true, true);
  // The change shows at once, without an update, so the two plain games are not left standing as
  // search results.
  EXPECT_EQ(mLobby->GetGameListVersion(), version + 1);
  EXPECT_TRUE(mLobby->GetGameList().empty());
  EXPECT_TRUE(mLobby->GetGameListPending());
}

TEST_F(LobbyListTest, EveryHostingAndJoiningOutcomeReachesTheOwner) {
  // A game world that could not be made still answers the hosting screen.
  Deliver(LSServerCreateGameResultMsg(0, 9));
  mLobby->Update();
  ASSERT_TRUE(mOwner.Last<HostGameResultMsg>());
  EXPECT_EQ(mOwner.Last<HostGameResultMsg>()->code, 0);
  EXPECT_EQ(mLobby->GetGameWorldID(), 9);

  ConnectionInfo record{};
  record.WorldId = 5;
  // No JoinGame came before this, so the adapter takes the join as the host entering its own game
  // and answers with a HostGameResultMsg. After JoinGame, the same message is reported as a
  // guest's outcome.
  Deliver(LSJoinGameResultMsg(0, 0, record));
  mLobby->Update();
  EXPECT_EQ(mOwner.Last<HostGameResultMsg>()->code, 1);
  EXPECT_EQ(mLobby->GetGameHostRecord().WorldId, 5);

  // Pairs each join code with the GSConnectResultMsg value it becomes. The numbers are not passed
  // through: 2 becomes 1, and 1 becomes 2.
  const struct {
    int code;
    int connectResult;  // -1: the host's address is handed on instead
  } joins[] = {{2, 1}, {1, 2}, {0, -1}};
  for (const auto& c : joins) {
    // Removes the hosting results from above, so that the check at the end of the round covers
    // this round alone.
    mOwner.all.clear();
    mLobby->JoinGame(7);
    Deliver(LSJoinGameResultMsg(c.code, 0, record));
    mLobby->Update();
    if (c.connectResult < 0) {
      ASSERT_TRUE(mOwner.Last<LSGetGameAddressResultMsg>());
      EXPECT_EQ(mOwner.Last<LSGetGameAddressResultMsg>()->info.WorldId, 5);
    } else {
      ASSERT_TRUE(mOwner.Last<GSConnectResultMsg>()) << c.code;
      EXPECT_EQ(mOwner.Last<GSConnectResultMsg>()->result, c.connectResult) << c.code;
    }
    EXPECT_FALSE(mOwner.Last<HostGameResultMsg>()) << c.code;
  }
}

TEST_F(LobbyListTest, ResultsWaitForTheUpdateAndAreHandledInTheOrderTheyCame) {
  Deliver(LobbyAnnouncementListResultMsg(ZuStr("first")));
  Deliver(LobbyAnnouncementListResultMsg(ZuStr("second")));
  Deliver(LobbyAnnouncementListEndMsg());
  Deliver(LobbyPlayerInfoResultMsg(LobbyPlayerDetails{}));
  EXPECT_TRUE(mOwner.all.empty());
  mLobby->Update();
  // Four messages give one: the announcements are gathered, each with a line break after it, and
  // sent when the end message comes. The player details do not reach the owner as a message.
  ASSERT_EQ(mOwner.all.size(), 1u);
  ASSERT_TRUE(mOwner.Last<LobbyAnnouncementListResultMsg>());
  EXPECT_EQ(mOwner.Last<LobbyAnnouncementListResultMsg>()->text, ZuStr("first\nsecond\n"));

  // A message type that the adapter does not handle halts the program with its name and is not
  // silently dropped.
  EXPECT_THAT(::test::HaltMessage([&] {
                Deliver(LSCreateAccountResultMsg(0, ZuStr()));
                mLobby->Update();
              }),
              testing::HasSubstr("DISPATCH_CHECK: Unhandled Message LSCreateAccountResultMsg in NetLobbyRT"));
}

TEST_F(LobbyListTest, AConnectResultCountsOnlyInTheStateThatAwaitsIt) {
  // Nothing awaits a connection yet.
  Deliver(LSConnectResultMsg(1, 0));
  mLobby->Update();
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::Created);
  EXPECT_TRUE(mOwner.all.empty());

  // A refused first connection reaches the owner as it came, and the adapter has failed.
  mLobby->Connect(ZuStr("lobby"), ZuStr(mServer.Address()), mServer.Port());
  Deliver(LSConnectResultMsg(0, 1));
  mLobby->Update();
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::Failed);
  ASSERT_TRUE(mOwner.Last<LSConnectResultMsg>());
  EXPECT_EQ(std::pair(mOwner.Last<LSConnectResultMsg>()->result, mOwner.Last<LSConnectResultMsg>()->detail),
            std::pair(0, 1));
}

TEST_F(LobbyListTest, ARoomMoveToTheSameRoomKeepsTheChatAndARefusedOneIsReported) {
  mLobby->SendChat(ZuStr("Amber"), ZuStr("hello"));
  Deliver(LSJoinChatroomResultMsg(0, 3, ConnectionInfo{}));
  mLobby->Update();
  ASSERT_TRUE(mOwner.Last<LSChangedChatroomResultMsg>());
  // The refusal names room 3 and still leaves the adapter InRoom, so the player stays in the
  // present room.
  EXPECT_EQ(mOwner.Last<LSChangedChatroomResultMsg>()->code, 0);
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::InRoom);

  // The accepted room is the one the adapter is already in. The log is emptied for a different
  // room only, so "hello" stays.
  Deliver(LSJoinChatroomResultMsg(1, mLobby->GetChatroomId(), ConnectionInfo{}));
  mLobby->Update();
  EXPECT_EQ(mLobby->GetState(), NetLobbyRT::State::MovingRoom);
  EXPECT_EQ(mLobby->GetChatLog().Lines().size(), 1u);
}

TEST(GameNameText, DecodesWhatTheHostWroteAndDropsUnsafeNames) {
  // In "club/dome/01240" the digits after the first give kind 1, difficulty 2, four players and
  // status 0. Four players present make the game full, and a last digit of 1 makes it marked.
  // Without digits the numbers are 0, and the game stays open even though one player exceeds a
  // maximum of 0.
  const struct {
    const char* name;
    int players;
    const char* level;
    const char* arena;
    int kind, difficulty, maxplayers, status;
  } cases[] = {
      {"club/dome/01240", 1, "club", "dome", 1, 2, 4, GameInfo::kOpen},
      {"club/dome/01240", 4, "club", "dome", 1, 2, 4, GameInfo::kFull},
      {"club/dome/01241", 1, "club", "dome", 1, 2, 4, GameInfo::kMarked},
      {"a01240", 1, "a01240", "blank", 1, 2, 4, GameInfo::kOpen},  // no '/': the digits from the second on
      {"club/do", 1, "club", "do", 0, 0, 0, GameInfo::kOpen},
      // A name that is not plain is dropped, level and arena both; the game is still listed with its numbers.
      {"club')+x('/dome/01240", 1, "", "", 1, 2, 4, GameInfo::kOpen},
      {"club/do\"me/01240", 4, "", "", 1, 2, 4, GameInfo::kFull},
  };
  for (const auto& c : cases) {
    // The list entry carries world id 7, the name and the number of players present; that number
    // is compared with the maximum from the name.
    const std::unique_ptr<GameInfo> game = DecodeGameName({7, ZuStr(c.name), c.players, 1});
    ASSERT_NE(game, nullptr) << c.name;
    EXPECT_EQ(game->lobrinWorldID, 7);
    EXPECT_EQ(game->params.level, ZuStr(c.level)) << c.name;
    EXPECT_EQ(game->params.arena, ZuStr(c.arena)) << c.name;
    EXPECT_EQ(std::tuple(game->params.kind, game->params.difficulty, game->params.maxplayers, game->status),
              std::tuple(c.kind, c.difficulty, c.maxplayers, c.status))
        << c.name;
  }
  HostedGameRecord record;
  record.level = "club";
  record.arena = "dome";
  record.kind = 1;
  record.difficulty = 2;
  record.maxplayers = 4;
  // The other direction: the host builds the same text that the first case decodes, so the two
  // formats have to change together.
  record.RebuildName();
  EXPECT_EQ(record.name, ZuStr("club/dome/01240"));
}

}  // namespace

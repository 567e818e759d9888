/*
 * Takes the game manager through its network states by posting the messages a connection would
 * bring, with a fake network manager instead of a real one. The fixture loads the play view's
 * files, installs the factory that makes the fake and creates the manager through it.
 * JoinAndLaunch then goes from entering, through the join request and the game room, to the wait
 * for the start; tests branch off there or at an earlier state. What the game sends or reports to
 * the network piles up in the fake, which tests reach through its static pointer.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "host/kernel/Clock.h"
#include "host/modules/Loader.h"
#include "tests/support/vorn/GameTest.h"
#include "tests/support/vorn/StubNetManager.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/Packets.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"
#include "vorn/script/ScriptEval.h"

namespace {

using namespace std::chrono_literals;
using State = GameManager::NetState;

/// A network manager with one game of two players, of which this console's is player 1.
class FakeNet : public test::StubNetManager {
 public:
  // The game manager owns the fake through the factory's unique_ptr, so this is the tests' way to
  // it. The destructor sets it back to null, which lets a test tell whether the network manager
  // was kept.
  static inline FakeNet* current = nullptr;

  FakeNet() {
    current = this;
    // The ids must agree with GetMyPlayerId: the client test expects player 1 to be the one local
    // player and player 0 to be remote.
    players = {{0, "host", VornAppearance(), 0}, {1, "me", VornAppearance(), 1}};
  }
  ~FakeNet() override { current = nullptr; }

  // There is no connection to close, so the request to leave goes straight back to the game
  // manager.
  void Shutdown() override { TheApp().GetGameManager()->RequestNetExit(); }
  void EndOfGame() override { ++gamesEnded; }
  MsgSink* GameOutput() override { return &sent; }
  MsgSource* GameInput() override { return &received; }
  bool HasNetGame() const override { return true; }
  const std::vector<NetPlayerEntry>& GetPlayers() const override { return players; }
  int GetMyPlayerId() const override { return 1; }
  // The boot test depends on this number: a boot packet carrying 77 ends this console's game, one
  // carrying 5 does not.
  int GetLocalLobbyValue() const override { return 77; }
  // Kept as plain ints in order of arrival, so that a test can compare the whole sequence at once.
  void SetClientStatus(ClientStatus status) override { statuses.push_back(static_cast<int>(status)); }
  // The host clock in whole milliseconds, so a start time of this value plus 200 lies 200 ms
  // ahead.
  int GetGameClockMs() const override { return static_cast<int>(host::Now() / 1ms); }

  struct Sent : MsgSink {
    void OnMsg(Message& message) override { ids.push_back(message.TypeId()); }
    std::vector<int> ids;
  } sent;
  MsgSource received;
  std::vector<NetPlayerEntry> players;
  std::vector<int> statuses;
  int gamesEnded = 0;
};

class NetworkFlow : public test::GameTest {
 protected:
  // LoadHostsGame must have run before this body does, because CreateNetManager needs the factory
  // it installs. The body leaves the manager in the ManagerCreated state.
  NetworkFlow() : GameTest(&LoadHostsGame) {
    Manager().AddPersona(MetPersonaData());
    Manager().CreateNetManager("127.0.0.1:1");
    Manager().SetPlayMode(static_cast<int>(PlayMode::Net));
  }
  // The factory is static and outlives the fixture; resetting it keeps the fake out of tests that
  // follow in the same process.
  ~NetworkFlow() override { NetManager::SetFactory(nullptr); }

  /// The menus load the play view's files of the host's game before it is built; the game manager's network
  /// manager is the fake.
  static void LoadHostsGame() {
    GameParams hosts;
    hosts.level = "neon";
    hosts.arena = "grid";
    Renderer::LoadCommon();
    Renderer::LoadLevel(hosts);
    NetManager::SetFactory(
        [](const VornAppearance&, const ZuStr&) -> std::unique_ptr<NetManager> { return std::make_unique<FakeNet>(); });
  }
  // Asked for anew at each use: stepping can end the game and destroy its world, so a pointer kept
  // across steps could dangle. Null means that there is no world.
  static GrooveWorld* World() { return Manager().GetWorld(); }

  // The update directly after the post lets the manager act on the message before the caller
  // checks the state.
  void Post(const Message& message) {
    Manager().PostMsg(message);
    Manager().Update();
  }
  /// Joins the host's game and loads its level, up to the wait for the start.
  void JoinAndLaunch() {
    Manager().EnterNetGame(false);
    Post(GSConnectResultMsg(0));
    ASSERT_EQ(Manager().GetNetState(), State::JoinRequested);
    // Names the same level and arena that LoadHostsGame loaded; a level added here has to be
    // loaded there as well.
    SPJoinAcceptPacket accept;
    accept.params.level = "neon";
    accept.params.arena = "grid";
    accept.params.kind = static_cast<int>(GameKind::Game);
    Post(accept);
    ASSERT_EQ(Manager().GetNetState(), State::GameRoom);
    ASSERT_NE(World(), nullptr);
    // The launch takes two calls in this order, and the world already exists from the accepted
    // join.
    Manager().StartNetLaunch();
    Manager().LaunchNetGame();
    ASSERT_EQ(Manager().GetNetState(), State::WaitingForStart);
  }
};

TEST_F(NetworkFlow, AFailedConnectionGoesBackToTheLobby) {
  ASSERT_EQ(Manager().GetNetState(), State::ManagerCreated);
  Manager().EnterNetGame(false);
  EXPECT_EQ(Manager().GetNetState(), State::Entering);
  // A result other than 0 means failure here: 1 leads back to the lobby, while 0 would lead on to
  // JoinRequested.
  Post(GSConnectResultMsg(1));
  EXPECT_EQ(Manager().GetNetState(), State::Lobby);
  EXPECT_FALSE(Manager().IsNetHost());
  Post(GSConnectResultMsg(0));
  EXPECT_EQ(Manager().GetNetState(), State::Lobby) << "a result outside the entering state is ignored";
}

TEST_F(NetworkFlow, ARefusedJoinOrANewLevelClearsTheSchedulerAlsoWithoutAWorld) {
  Manager().EnterNetGame(false);
  Post(GSConnectResultMsg(0));
  ASSERT_EQ(Manager().GetNetState(), State::JoinRequested);
  ASSERT_EQ(World(), nullptr);
  Sch::CmdID id;
  // Due a second from now, so it is still pending when the refusal arrives and has to be dropped
  // by it, not run.
  TheApp().GetTimer()->PostInWithId(Sch::MakeCommand("Later", [] {}), Sch::kSecond, id);
  ASSERT_GT(TheApp().GetScheduler()->Count(), 0);

  Post(SPJoinDenyPacket(1));
  EXPECT_EQ(Manager().GetNetState(), State::Lobby);
  EXPECT_FALSE(Manager().IsNetHost());
  EXPECT_EQ(TheApp().GetScheduler()->Count(), 0) << "what was pending is dropped, also without a world";

  TheApp().GetTimer()->PostInWithId(Sch::MakeCommand("Later", [] {}), Sch::kSecond, id);
  // No level has this name, so no world gets built, yet the packet must still clear the scheduler.
  GameParams unknown;
  unknown.level = "nowhere";
  Post(SCLoadLevelPacket(unknown));
  EXPECT_EQ(World(), nullptr);
  EXPECT_EQ(TheApp().GetScheduler()->Count(), 0) << "a new level drops what was pending too";
}

TEST_F(NetworkFlow, AClientJoinsLoadsTheHostsLevelAndStartsAtTheHostsTime) {
  JoinAndLaunch();
  EXPECT_THAT(FakeNet::current->sent.ids, testing::Contains(PSJoinRequestPacket::kTypeId));
  ASSERT_EQ(World()->GetNumPlayers(), 2);
  EXPECT_EQ(World()->GetNumLocalPlayers(), 1);
  EXPECT_EQ(World()->GetLocalPlayers().front()->GetId(), 1);
  EXPECT_TRUE(World()->GetPlayer(0)->IsRemote());

  Post(SCStartPlayingPacket(FakeNet::current->GetGameClockMs() + 200));
  EXPECT_EQ(Manager().GetNetState(), State::Playing);
  // A second start packet must not move the start. Were its time of 0 taken, the game would
  // already be playing after the 40 steps below.
  Post(SCStartPlayingPacket(0));
  for (int i = 0; i < 40; ++i) Step();
  EXPECT_FALSE(World()->IsPlaying()) << "the start waits for the host's time";
  // The two loops bracket the start: still waiting after 40 steps, playing after 60.
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_TRUE(World()->IsPlaying());
  EXPECT_THAT(FakeNet::current->statuses, testing::ElementsAre(2, 3, 4, 5));
}

TEST_F(NetworkFlow, AKilledConnectionWhileWaitingStartsAndEndsTheGameAndLeavesIt) {
  JoinAndLaunch();
  Post(KillGameConnectionMsg(true));
  // The count is only a limit against an endless loop; the loop normally stops as soon as the
  // world is gone.
  for (int i = 0; i < 3000 && World(); ++i) Step();
  EXPECT_EQ(World(), nullptr);
  EXPECT_EQ(Manager().GetLastResult(), 0);
  EXPECT_EQ(Manager().GetNetState(), State::Lobby);
  EXPECT_EQ(FakeNet::current->gamesEnded, 0) << "a game that was left is not reported as ended";
}

TEST_F(NetworkFlow, ALostLobbyWhileWaitingEndsTheGameAsAKilledOneAndKeepsTheNetwork) {
  JoinAndLaunch();
  Post(LobbyConnectionLostMsg());
  for (int i = 0; i < 3000 && World(); ++i) Step();
  EXPECT_EQ(World(), nullptr);
  EXPECT_EQ(Manager().GetLastResult(), 0);
  EXPECT_EQ(Manager().GetNetState(), State::Lobby);
  EXPECT_NE(FakeNet::current, nullptr) << "a game that waited to start ends as a killed one, which keeps the network";
}

TEST_F(NetworkFlow, ABootOfThisConsoleEndsItsGame) {
  JoinAndLaunch();
  // A time of 0 is not ahead of the game clock, so there is nothing to wait for and 20 steps are
  // enough, where the client test still waits after 40.
  Post(SCStartPlayingPacket(0));
  for (int i = 0; i < 20; ++i) Step();
  ASSERT_TRUE(World()->IsPlaying());
  SCBootPacket other;
  other.player = 5;
  Post(other);
  EXPECT_TRUE(World()->IsPlaying()) << "another console's boot is the network game's business";
  SCBootPacket me;
  me.player = 77;
  Post(me);
  for (int i = 0; i < 3000 && World(); ++i) Step();
  EXPECT_EQ(World(), nullptr);
  EXPECT_EQ(Manager().GetNetState(), State::Lobby);
}

TEST_F(NetworkFlow, ALevelFileThatFailsWhileTheGameRoomWaitsStopsTheProgramWhenItsWorldGoes) {
  // The world of the game room reads its level in the background; a refused join takes it down before it is built.
  ScriptExecString("level_list['neon'].get_midi_file = lambda: 'levels/neon/gone.mid'");
  // The join is spelled out instead of using JoinAndLaunch, which would go on to launch the level;
  // here the world must still be in the game room when the refusal comes.
  Manager().EnterNetGame(false);
  Post(GSConnectResultMsg(0));
  SPJoinAcceptPacket accept;
  accept.params.level = "neon";
  accept.params.arena = "grid";
  accept.params.kind = static_cast<int>(GameKind::Game);
  Post(accept);
  ASSERT_NE(World(), nullptr);
  EXPECT_THAT(test::HaltMessage([&] { Post(SPJoinDenyPacket(1)); }),
              testing::HasSubstr("Error reading midi file asynchronously"));
}

}  // namespace

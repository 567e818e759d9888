#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/modules/Loader.h"
#include "tests/support/vorn/MessageLog.h"
#include "tests/support/vorn/QuietGameManager.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Timer.h"
#include "vorn/net/AddGemRelay.h"
#include "vorn/net/NetGameHost.h"
#include "vorn/net/NetGameJoin.h"

namespace {

using namespace std::chrono_literals;

/// The game connections of several consoles, joined in memory. What one sends arrives at the others at the next
/// `Deliver`, in order; a console that is cut off sends and receives nothing.
class Hub {
 public:
  class Link : public GameLink {
   public:
    Link(Hub& hub, int index) : mHub(hub), mIndex(index) {}

    void ConnectGame(DataReceiver* receiver, const ConnectionInfo&, bool, int) override {
      this->receiver = receiver;
      mHub.mConnecting.push_back(mIndex);
    }
    void DisconnectGame() override { receiver = nullptr; }
    int SendGameData(const void* data, int length, GameDelivery, int destination) override {
      const auto* bytes = static_cast<const uint8_t*>(data);
      if (cut) return 0;
      mHub.mInFlight.push_back({mIndex, destination, std::vector<uint8_t>(bytes, bytes + length)});
      mHub.mHistory.push_back(mHub.mInFlight.back());
      return 0;
    }
    int GetClientIndex() const override { return mIndex; }
    int GetAccountId() const override { return 100 + mIndex; }
    bool HasJexError() const override { return false; }

    DataReceiver* receiver = nullptr;
    bool cut = false;

   private:
    Hub& mHub;
    int mIndex;
  };

  Link& Add() { return *mLinks.emplace_back(std::make_unique<Link>(*this, static_cast<int>(mLinks.size()))); }

  void Deliver() {
    for (const int index : std::exchange(mConnecting, {})) {
      if (DataReceiver* receiver = mLinks[index]->receiver) receiver->Receive(GSConnectResultMsg(0));
    }
    for (const Datagram& datagram : std::exchange(mInFlight, {})) {
      for (const auto& link : mLinks) {
        const int to = link->GetClientIndex();
        if (to == datagram.from || link->cut || !link->receiver) continue;
        if (datagram.to != -1 && datagram.to != to) continue;
        link->receiver->OnData(datagram.from, datagram.bytes.data(), static_cast<int>(datagram.bytes.size()));
      }
    }
  }

  /// Every packet of that class that went out so far, decoded.
  template <class T>
  std::vector<std::unique_ptr<T>> Sent() const {
    std::vector<std::unique_ptr<T>> found;
    for (const Datagram& datagram : mHistory) {
      IOBMemStream stream(datagram.bytes.data(), static_cast<int>(datagram.bytes.size()));
      stream.Seek(0);
      std::unique_ptr<Message> message = MessageRegistry::ReadNet(stream);
      if (message && message->As<T>()) found.emplace_back(static_cast<T*>(message.release()));
    }
    return found;
  }

 private:
  struct Datagram {
    int from;
    int to;
    std::vector<uint8_t> bytes;
  };
  std::vector<std::unique_ptr<Link>> mLinks;
  std::vector<int> mConnecting;
  std::vector<Datagram> mInFlight;
  std::vector<Datagram> mHistory;
};

/// Keeps what the sessions post to the game manager and send to the menus.
struct Manager : test::QuietGameManager, test::MessageLog {
  void PostMsg(const Message& message) override { Keep(message); }
  void StartNetLaunch() override { ++launches; }

  int launches = 0;
};

/// Collects what reaches one console's game world.
struct World : MsgSink {
  World() { game.AddSink(this); }
  void OnMsg(Message& message) override {
    if (const auto* gems = message.As<AddGemPacket>()) dedup.Forward(*gems);
    if (const auto* added = message.As<AddGemMsg>()) arrived.push_back(added->gem.gem);
    if (const auto* left = message.As<PlayerLeftGameMsg>()) leftSlots.push_back(left->playerId);
  }
  MsgSource game;  ///< where the deduplicated gems go
  AddGemDedup dedup{&game};
  std::vector<int> arrived;
  std::vector<int> leftSlots;
};

VornAppearance Named(const char* name) {
  VornAppearance appearance;
  appearance.SetUsername(name);
  return appearance;
}

class NetGameTest : public test::VornTest {
 protected:
  void SetUp() override {
    Mount({});
    host::LoadModule("ezmidi.irx");
    TheApp().Create([]() -> std::unique_ptr<GameManager> { return std::make_unique<Manager>(); });
    mParams.level = "club";
    mParams.arena = "dome";
    mParams.kind = 1;
    mParams.maxplayers = 4;
    mHost = std::make_unique<NetGameHost>(mHub.Add(), Named("Amber"), ConnectionInfo());
    mHost->SetGameParams(mParams);
    mHost->Connect();
  }
  void TearDown() override {
    mGuests.clear();
    mHost.reset();
    TheApp().Destroy();
  }

  static Manager& Posts() { return static_cast<Manager&>(*TheApp().GetGameManager()); }

  /// One frame of every console: the network manager updates a session before and after the lobby client's pump.
  void Frame() {
    mHost->Update();
    for (auto& guest : mGuests) guest->Update();
    mHub.Deliver();
    mHost->Update();
    for (auto& guest : mGuests) guest->Update();
  }
  bool FramesUntil(const std::function<bool()>& done, host::Time limit = 10s) {
    return test::RunUntil(
        [&] {
          Frame();
          return done();
        },
        limit);
  }

  /// A guest that has connected and asked to join, as its game manager does.
  NetGameJoin& AddGuest(const char* name) {
    auto& guest = *mGuests.emplace_back(std::make_unique<NetGameJoin>(mHub.Add(), ConnectionInfo()));
    guest.Connect();
    mHub.Deliver();
    guest.GetPacketSink().Receive(PSJoinRequestPacket(Named(name), guest.Client().GetAccountId()));
    return guest;
  }

  /// Hands a packet to a session as if it came from the console `sender`.
  static void Inject(NetGame& session, int sender, const Packet& packet) {
    IOBMemStream stream;
    MessageRegistry::WriteNet(stream, packet);
    session.OnData(sender, stream.View().data(), static_cast<int>(stream.View().size()));
  }

  Hub mHub;
  GameParams mParams;
  std::unique_ptr<NetGameHost> mHost;
  std::vector<std::unique_ptr<NetGameJoin>> mGuests;
};

TEST_F(NetGameTest, AGuestJoinsAsSlotOnePurpleAndSynchronisesWithTheHost) {
  mHub.Deliver();
  ASSERT_EQ(mHost->GetMySlot(), 0);
  EXPECT_TRUE(mHost->IsConnected());
  NetGameJoin& guest = AddGuest("Basil");
  ASSERT_TRUE(FramesUntil([&] { return guest.GetSync() == NetGameJoin::Sync::Synchronised; }, 5s));

  EXPECT_EQ(guest.GetMySlot(), 1);
  EXPECT_EQ(guest.GetMyClientIndex(), 1);
  for (const NetGame* session : {static_cast<NetGame*>(mHost.get()), static_cast<NetGame*>(&guest)}) {
    ASSERT_EQ(session->GetPlayerCount(), 2);
    EXPECT_EQ(session->GetPlayers()[1]->name, ZuStr("purple"));
    EXPECT_EQ(session->GetPlayers()[1]->appearance.GetUsername(), ZuStr("Basil"));
    EXPECT_EQ(session->GetPlayers()[0]->appearance.GetUsername(), ZuStr("Amber"));
  }
  EXPECT_EQ(mHost->GetPlayers()[1]->value, 101);  // the joiner's account id
  // Both clocks are one: the offset measured is 0, which is kept as 1 so as to mean "measured".
  EXPECT_EQ(guest.GetClockOffset(), 1);
  EXPECT_EQ(guest.GetGameTime(), GetTimeMs() + 1);
  // The game manager took the game's parameters from the accept.
  ASSERT_EQ(Posts().Of<SPJoinAcceptPacket>().size(), 1u);
  EXPECT_EQ(Posts().Of<SPJoinAcceptPacket>()[0]->params.level, ZuStr("club"));
  // Once synchronised, the guest's status reached the host.
  Frame();
  EXPECT_EQ(mHost->GetPlayers()[1]->status1, NetGame::kStatusNew);
  guest.SetClientStatus(2);
  Frame();
  EXPECT_EQ(mHost->GetPlayers()[1]->status1, 2);
}

/// A guest alone, whose host is played by the test.
class LoneGuestTest : public NetGameTest {
 protected:
  void SetUp() override {
    NetGameTest::SetUp();
    mGuest = std::make_unique<NetGameJoin>(mHub.Add(), ConnectionInfo());
    mGuest->Connect();
    mHub.Deliver();
  }
  void TearDown() override {
    mGuest.reset();
    NetGameTest::TearDown();
  }

  SPJoinAcceptPacket Accept() const {
    SPJoinAcceptPacket accept;
    accept.to = mGuest->Client().GetClientIndex();
    accept.plid = 1;
    accept.params = mParams;
    accept.clr = "purple";
    return accept;
  }
  void Accepted() {
    Inject(*mGuest, 0, Accept());
    mGuest->Update();
    ASSERT_EQ(mGuest->GetSync(), NetGameJoin::Sync::Synchronising);
  }
  /// A host answer whose clock runs `offset` ms ahead, with no time on the way.
  void Answer(int offset) {
    TimePacket answer(GetTimeMs(), GetTimeMs() + offset);
    answer.to = mGuest->Client().GetClientIndex();
    Inject(*mGuest, 0, answer);
    mGuest->Update();
  }

  std::unique_ptr<NetGameJoin> mGuest;
};

TEST_F(LoneGuestTest, TheClockOffsetIsTheMedianOfFiveHostAnswers) {
  Accepted();
  for (const int offset : {40, -10, 12, 90}) Answer(offset);
  EXPECT_EQ(mGuest->GetClockOffset(), 0);
  // A guest's answer removes it from the unheard but is no sample.
  TimePacket other(GetTimeMs(), GetTimeMs() + 1000);
  other.to = mGuest->Client().GetClientIndex();
  Inject(*mGuest, 2, other);
  mGuest->Update();
  EXPECT_EQ(mGuest->GetClockOffset(), 0);
  Answer(15);
  mGuest->Update();
  EXPECT_EQ(mGuest->GetClockOffset(), 15);
  EXPECT_EQ(mGuest->GetSync(), NetGameJoin::Sync::Synchronised);
  EXPECT_EQ(mGuest->GetGameTime(), GetTimeMs() + 15);
}

TEST_F(LoneGuestTest, FourAnswersAreNotEnoughAndTheGuestGivesUpAfterFiveSeconds) {
  Accepted();
  for (const int offset : {40, -10, 12, 90}) Answer(offset);
  ASSERT_TRUE(test::RunUntil(
      [&] {
        mGuest->Update();
        return mGuest->GetSync() == NetGameJoin::Sync::None;
      },
      6s));
  EXPECT_EQ(mGuest->GetClockOffset(), 0);
  EXPECT_EQ(Posts().Of<MetIncompatibleGameMsg>().size(), 1u);
  EXPECT_FALSE(mGuest->IsConnected());
}

TEST_F(LoneGuestTest, OnlyTheHostsPlainAnswerIsTaken) {
  // Before the answer, other packets are dropped, and only client 0 answers.
  Inject(*mGuest, 0, SCBootPacket());
  Inject(*mGuest, 2, Accept());
  SPJoinAcceptPacket scripted = Accept();
  scripted.params.level = "club')+evil('";
  Inject(*mGuest, 0, scripted);
  SPJoinAcceptPacket outside = Accept();
  outside.plid = 4;
  Inject(*mGuest, 0, outside);  // handled as a later answer, but no slot 4 is written
  mGuest->Update();
  EXPECT_EQ(mGuest->GetSync(), NetGameJoin::Sync::None);
  EXPECT_EQ(Posts().Of<SCBootPacket>().size(), 0u);
  EXPECT_EQ(mGuest->GetPlayerCount(), 0);
  // The host's accept whose level is no plain name is not waited on: the join ends as a refused one.
  ASSERT_EQ(Posts().Of<SPJoinDenyPacket>().size(), 1u);
  EXPECT_NE(Posts().Of<SPJoinDenyPacket>()[0]->reason, 0);
}

TEST_F(LoneGuestTest, TheHostsWordForASlotReplacesWhatTheGuestHeldThere) {
  // An accept that lists another console in the guest's own slot: that console takes the slot and must answer a clock
  // request; a later joined notice for the slot replaces it again.
  SPJoinAcceptPacket accept = Accept();
  accept.players.emplace_back(accept.plid, "green", VornAppearance(), 3);
  Inject(*mGuest, 0, accept);
  mGuest->Update();
  ASSERT_NE(mGuest->GetPlayers()[1], nullptr);
  EXPECT_EQ(mGuest->GetPlayers()[1]->console, 3);
  for (int i = 0; i < 5; ++i) Answer(0);
  EXPECT_EQ(mGuest->GetSync(), NetGameJoin::Sync::Synchronising) << "console 3 has not answered";
  Inject(*mGuest, 0, SCPlayerJoinedPacket(PlayerInfo(accept.plid, "yellow", VornAppearance(), 4)));
  mGuest->Update();
  EXPECT_EQ(mGuest->GetPlayers()[1]->console, 4);
}

TEST_F(LoneGuestTest, OnceAnsweredTheHostsLaterAnswersAreHandledLikeItsOtherOrders) {
  Accepted();
  SPJoinDenyPacket deny(0);
  deny.to = mGuest->Client().GetClientIndex();
  for (const int sender : {2, 0}) Inject(*mGuest, sender, deny);
  mGuest->Update();
  EXPECT_EQ(Posts().Of<SPJoinDenyPacket>().size(), 1u);
}

TEST_F(LoneGuestTest, OrdersAreObeyedOnlyFromTheHost) {
  Accepted();
  const struct {
    int sender;
    size_t boots;
  } cases[] = {{2, 0}, {0, 1}};
  for (const auto& c : cases) {
    SCBootPacket boot;
    boot.player = 101;
    Inject(*mGuest, c.sender, boot);
    SCLoadLevelPacket load;
    load.params = mParams;
    Inject(*mGuest, c.sender, load);
    mGuest->Update();
    EXPECT_EQ(Posts().Of<SCBootPacket>().size(), c.boots) << c.sender;
    EXPECT_EQ(Posts().Of<SCLoadLevelPacket>().size(), c.boots) << c.sender;
  }
  // A level name that is no plain name never reaches the game manager.
  SCLoadLevelPacket load;
  load.params.level = "x\"]; import os; [\"";
  Inject(*mGuest, 0, load);
  EXPECT_EQ(Posts().Of<SCLoadLevelPacket>().size(), 1u);
}

TEST_F(LoneGuestTest, APacketGoesWhereItsHeaderSaysButTheGameManagerTakesOnlyItsOwnPackets) {
  Accepted();
  test::Recorder world;
  mGuest->GetWorldSource().AddSink(&world);
  mGuest->SetForwarding(true);
  ClientDroppedPacket dropped;
  dropped.player = 3;
  SCGameOverPacket over;
  SCBootPacket boot;
  boot.player = 101;
  CSClientStatusPacket status(NetGame::kStatusReady);
  const struct {
    Packet* packet;
    Packet::Recipient recipient;
    size_t world, manager;
  } cases[] = {
      {&dropped, Packet::Recipient::World, 1, 0},
      {&over, Packet::Recipient::World, 1, 0},
      {&boot, Packet::Recipient::GameController, 0, 0},
      {&status, Packet::Recipient::GameController, 0, 0},
  };
  for (const auto& c : cases) {
    c.packet->recipient = c.recipient;
    const size_t posted = Posts().all.size();
    Inject(*mGuest, 0, *c.packet);
    mGuest->Update();
    const auto named = [&](const test::MessageLog& log, size_t from) {
      size_t count = 0;
      for (size_t i = from; i < log.all.size(); ++i) count += log.all[i]->TypeId() == c.packet->TypeId();
      return count;
    };
    EXPECT_EQ(named(world, 0), c.world) << c.packet->Name();
    EXPECT_EQ(named(Posts(), posted), c.manager) << c.packet->Name();
    world.all.clear();
  }
  mGuest->GetWorldSource().RemoveSink(&world);
}

TEST_F(LoneGuestTest, ARemixIsTakenOnlyWithinItsAnnouncedSizeAndTheSharedBuffer) {
  Accepted();
  IOBPreallocMemStream& stream = *TheApp().GetMemStream();
  for (const int size : {0, -5, stream.Capacity() + 1}) {
    Inject(*mGuest, 0, SCRemixSharingBeginPacket("t", "Amber", size, true, RemixInfo()));
    const uint8_t byte = 1;
    Inject(*mGuest, 0, SCRemixStreamPacket(&byte, 1));
    mGuest->Update();
    EXPECT_TRUE(mHub.Sent<CSReceivedRemixPacket>().empty()) << size;
  }
  Inject(*mGuest, 0, SCRemixSharingBeginPacket("t", "Amber", 3, true, RemixInfo()));
  const uint8_t bytes[4] = {7, 8, 9, 10};
  Inject(*mGuest, 0, SCRemixStreamPacket(bytes, 4));  // past the announced size
  Inject(*mGuest, 0, SCRemixStreamPacket(bytes, 3));
  mGuest->Update();
  EXPECT_EQ(mHub.Sent<CSReceivedRemixPacket>().size(), 1u);
  ASSERT_EQ(stream.Size(), 3);
  EXPECT_EQ(std::vector<uint8_t>(stream.Data(), stream.Data() + 3), (std::vector<uint8_t>{7, 8, 9}));
}

TEST_F(NetGameTest, BothConsolesStartAtTheSameTimeOnTheHostsClock) {
  mHub.Deliver();
  NetGameJoin& guest = AddGuest("Basil");
  ASSERT_TRUE(FramesUntil([&] { return guest.GetSync() == NetGameJoin::Sync::Synchronised; }, 5s));
  guest.SetClientStatus(NetGame::kStatusReady);
  Frame();
  const int hostClock = GetTimeMs();
  mHost->SetClientStatus(NetGame::kStatusReady);
  ASSERT_TRUE(FramesUntil([&] { return Posts().Of<SCStartPlayingPacket>().size() == 2; }, 1s));
  for (const SCStartPlayingPacket* start : Posts().Of<SCStartPlayingPacket>()) {
    EXPECT_GE(start->startTime, hostClock + NetGameHost::kStartDelayMs);
    EXPECT_LE(start->startTime, hostClock + NetGameHost::kStartDelayMs + 5);
    EXPECT_EQ(start->startTime, Posts().Of<SCStartPlayingPacket>()[0]->startTime);
  }
  EXPECT_EQ(mHost->GetPlayers()[1]->status1, NetGame::kStatusReady);
  EXPECT_TRUE(mHub.Sent<SCBootPacket>().empty());
}

TEST_F(NetGameTest, AGuestNotReadyFiveSecondsAfterTheHostIsBooted) {
  mHub.Deliver();
  NetGameJoin& guest = AddGuest("Basil");
  ASSERT_TRUE(FramesUntil([&] { return guest.GetSync() == NetGameJoin::Sync::Synchronised; }, 5s));
  const int since = GetTimeMs();
  mHost->SetClientStatus(NetGame::kStatusReady);
  ASSERT_TRUE(FramesUntil([&] { return !Posts().Of<SCStartPlayingPacket>().empty(); }, 6s));
  EXPECT_GT(GetTimeMs() - since, NetGameHost::kStartWaitMs);
  Frame();
  ASSERT_EQ(mHub.Sent<SCBootPacket>().size(), 1u);
  EXPECT_EQ(mHub.Sent<SCBootPacket>()[0]->player, 101);
  EXPECT_EQ(Posts().Of<SCBootPacket>().size(), 1u);  // the guest's game manager decides it is the one
  EXPECT_EQ(mHost->GetPlayerCount(), 1);
  ASSERT_EQ(mHub.Sent<ClientDroppedPacket>().size(), 1u);
  EXPECT_EQ(mHub.Sent<ClientDroppedPacket>()[0]->player, 1);
}

TEST_F(NetGameTest, JoinsAreRefusedWhenFullOrClosedAndAskedOnlyOnce) {
  mHub.Deliver();
  mParams.maxplayers = 2;
  mHost->SetGameParams(mParams);
  NetGameJoin& first = AddGuest("Basil");
  Frame();
  EXPECT_EQ(mHost->GetPlayerCount(), 2);
  // The same console asking again gets no second slot.
  first.GetPacketSink().Receive(PSJoinRequestPacket(Named("Basil"), 101));
  Frame();
  EXPECT_EQ(mHost->GetPlayerCount(), 2);

  AddGuest("Cedar");
  Frame();
  Frame();
  mGuests.pop_back();  // a refused guest's session is deleted
  mParams.maxplayers = 4;
  mHost->SetGameParams(mParams);
  mHost->Launch();
  AddGuest("Dill");
  Frame();
  Frame();
  const auto denies = Posts().Of<SPJoinDenyPacket>();
  ASSERT_EQ(denies.size(), 2u);
  EXPECT_EQ(denies[0]->reason, NetGameHost::kDenyFull);
  EXPECT_EQ(denies[1]->reason, NetGameHost::kDenyClosed);
  EXPECT_EQ(mHost->GetPlayerCount(), 2);
  EXPECT_EQ(Posts().launches, 2);  // the host's and the admitted guest's
  // A freed slot is the next joiner's.
  mHost->Reopen();
  mHost->DropClient(1);
  AddGuest("Elm");
  Frame();
  ASSERT_TRUE(mHost->GetPlayers()[1]);
  EXPECT_EQ(mHost->GetPlayers()[1]->appearance.GetUsername(), ZuStr("Elm"));
}

TEST_F(NetGameTest, TheHostRoutesByTheHeaderAndSendsItsStatusOnceConnected) {
  // The status set before the game connection is up waits for it; then it goes out and the local entry takes it.
  mHost->SetClientStatus(2);
  mHost->SetClientStatus(3);
  EXPECT_TRUE(mHub.Sent<CSClientStatusPacket>().empty());
  mHub.Deliver();
  ASSERT_EQ(mHub.Sent<CSClientStatusPacket>().size(), 1u);
  EXPECT_EQ(mHub.Sent<CSClientStatusPacket>()[0]->status, 3);
  EXPECT_EQ(mHost->GetPlayers()[0]->status1, 3);

  // A packet to the host, or to the host's own client index, is handled here and never sent; one to everyone is
  // sent and handled here; one to the others is only sent.
  mHost->GetPacketSink().Receive(BSLoadLevelPacket(mParams));
  SPJoinDenyPacket self(NetGameHost::kDenyClosed);
  self.SetTo(0);
  mHost->GetPacketSink().Receive(self);
  mHost->GetPacketSink().Receive(CSClientStatusPacket(4));
  mHost->Update();
  EXPECT_TRUE(mHub.Sent<BSLoadLevelPacket>().empty());
  EXPECT_TRUE(mHub.Sent<SPJoinDenyPacket>().empty());
  EXPECT_EQ(mHub.Sent<SCLoadLevelPacket>().size(), 1u);
  EXPECT_EQ(Posts().Of<SCLoadLevelPacket>().size(), 1u);
  EXPECT_EQ(mHub.Sent<CSClientStatusPacket>().size(), 2u);
  EXPECT_EQ(mHost->GetPlayers()[0]->status1, 3);

  // Booting an account that nobody has still tells the others, but drops nobody.
  mHost->Boot(999);
  EXPECT_EQ(mHub.Sent<SCBootPacket>().size(), 1u);
  EXPECT_TRUE(mHub.Sent<ClientDroppedPacket>().empty());

  // A player removed while nothing is forwarded is gone from the table, and no world hears of it.
  World world;
  mHost->GetWorldSource().AddSink(&world);
  AddGuest("Basil");
  Frame();
  ASSERT_EQ(mHost->GetPlayerCount(), 2);
  const int version = mHost->GetPlayersVersion();
  mHost->RemovePlayer(7);
  EXPECT_EQ(mHost->GetPlayersVersion(), version);
  mHost->RemovePlayer(1);
  EXPECT_EQ(mHost->GetPlayersVersion(), version + 1);
  EXPECT_EQ(mHost->GetPlayerCount(), 1);
  EXPECT_TRUE(world.leftSlots.empty());
  mHost->GetWorldSource().RemoveSink(&world);

  // Alone at the launch, the host plays track 0 and the seed travels along.
  Posts().params.powerupseed = 77;
  mHost->Launch();
  const auto launched = mHub.Sent<SCAllPlayersInfoPacket>();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0]->value, 77);
  EXPECT_EQ(launched[0]->players, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(NetGameTest, AGameForMoreThanFourHasFourSlotsAndRefusesTheFifthPlayer) {
  mHub.Deliver();
  mParams.maxplayers = 6;
  mHost->SetGameParams(mParams);
  for (const char* name : {"Basil", "Cedar", "Dill", "Elm"}) {
    AddGuest(name);
    Frame();
    Frame();
  }
  EXPECT_EQ(mHost->GetPlayerCount(), NetGame::kSlots);
  EXPECT_EQ(mHost->GetPlayers()[3]->appearance.GetUsername(), ZuStr("Dill"));
  const auto denies = Posts().Of<SPJoinDenyPacket>();
  ASSERT_EQ(denies.size(), 1u);
  EXPECT_EQ(denies[0]->reason, NetGameHost::kDenyFull);
}

TEST_F(NetGameTest, TheHostIgnoresLevelAndPlayerOrdersFromGuests) {
  mHub.Deliver();
  AddGuest("Basil");
  Frame();
  BSLoadLevelPacket load(mParams);
  Inject(*mHost, 1, load);
  PlayerInfo stranger(3, "red", Named("Mallory"), 5);
  Inject(*mHost, 1, SCPlayerJoinedPacket(stranger));
  // The host's own orders, from a guest: its game manager loads nothing, and no name of the guest's reaches a script.
  GameParams scripted = mParams;
  scripted.level = "club'); quit('";
  Inject(*mHost, 1, SCLoadLevelPacket(scripted));
  Inject(*mHost, 1, SCStartPlayingPacket());
  Frame();
  EXPECT_TRUE(mHub.Sent<SCLoadLevelPacket>().empty());
  EXPECT_TRUE(Posts().Of<SCLoadLevelPacket>().empty());
  EXPECT_TRUE(Posts().Of<SCStartPlayingPacket>().empty());
  EXPECT_EQ(mHost->GetPlayerCount(), 2);
  // Its own game manager's order goes to every console, the host's included.
  mHost->GetPacketSink().Receive(load);
  Frame();
  EXPECT_EQ(mHub.Sent<SCLoadLevelPacket>().size(), 1u);
  EXPECT_EQ(Posts().Of<SCLoadLevelPacket>().size(), 2u);
}

TEST_F(NetGameTest, ASixHundredByteRemixArrivesWholeInThreePieces) {
  mHub.Deliver();
  NetGameJoin& guest = AddGuest("Basil");
  ASSERT_TRUE(FramesUntil([&] { return guest.GetSync() == NetGameJoin::Sync::Synchronised; }, 5s));
  std::vector<uint8_t> remix(600);
  for (size_t i = 0; i < remix.size(); ++i) remix[i] = static_cast<uint8_t>(i * 7 + 3);
  mHost->ShareRemix("Night", false, remix.data(), static_cast<int>(remix.size()));
  EXPECT_TRUE(mHost->IsClosed());
  ASSERT_TRUE(FramesUntil([&] { return !mHost->IsSharing(); }, 2s));

  std::vector<int> pieces;
  for (const auto& piece : mHub.Sent<SCRemixStreamPacket>()) pieces.push_back(piece->size);
  EXPECT_EQ(pieces, (std::vector<int>{256, 256, 88}));
  EXPECT_EQ(mHub.Sent<CSReceivedRemixPacket>().size(), 3u);
  const IOBPreallocMemStream& stream = *TheApp().GetMemStream();
  ASSERT_EQ(stream.Size(), 600);
  EXPECT_TRUE(std::equal(remix.begin(), remix.end(), stream.View().begin()));
  EXPECT_TRUE(mHost->GetPlayers()[1]->flag);

  // Everyone has it now: a second share sends nothing.
  mHost->ShareRemix("Night", true, remix.data(), static_cast<int>(remix.size()));
  EXPECT_FALSE(mHost->IsSharing());
  EXPECT_EQ(mHub.Sent<SCRemixSharingBeginPacket>().size(), 1u);
}

TEST_F(NetGameTest, AGuestThatDoesNotAcknowledgeAPieceIsBootedAndTheShareGoesOn) {
  mHub.Deliver();
  NetGameJoin& guest = AddGuest("Basil");
  ASSERT_TRUE(FramesUntil([&] { return guest.GetSync() == NetGameJoin::Sync::Synchronised; }, 5s));
  std::vector<uint8_t> remix(300, 1);
  static_cast<Hub::Link&>(guest.Client()).cut = true;
  mHost->ShareRemix("Night", true, remix.data(), static_cast<int>(remix.size()));
  ASSERT_TRUE(FramesUntil([&] { return !mHost->IsSharing(); }, 7s));
  EXPECT_EQ(mHub.Sent<SCBootPacket>().size(), 1u);
  EXPECT_EQ(mHost->GetPlayerCount(), 1);
  EXPECT_FALSE(mHost->IsClosed());
}

TEST_F(NetGameTest, GemsReachTheOtherConsolesWorldOnceWhileItsLevelIsLoaded) {
  mHub.Deliver();
  NetGameJoin& guest = AddGuest("Basil");
  ASSERT_TRUE(FramesUntil([&] { return guest.GetSync() == NetGameJoin::Sync::Synchronised; }, 5s));
  World world;
  guest.GetWorldSource().AddSink(&world);
  AddGemRelay relay(&mHost->GetPacketSink());
  Gem gem;
  gem.gem = 2;
  gem.bar = 3;
  gem.loc = 0;
  relay.Add(gem);
  relay.Flush();
  Frame();
  EXPECT_TRUE(world.arrived.empty());  // the guest's level is not loaded yet
  guest.SetForwarding(true);
  gem.gem = 1;
  relay.Add(gem);
  for (int flush = 0; flush < AddGemRelay::kResendAfter + 2; ++flush) {
    relay.Flush();
    Frame();
  }
  EXPECT_EQ(mHub.Sent<AddGemPacket>().size(), 4u);  // each gem twice
  // The first gem's second sending makes up for the first.
  EXPECT_EQ(world.arrived, (std::vector<int>{1, 2}));

  // A player who leaves while the level is loaded leaves the world too.
  mHost->SetForwarding(true);
  World hostWorld;
  mHost->GetWorldSource().AddSink(&hostWorld);
  mHost->DropClient(1);
  EXPECT_EQ(hostWorld.leftSlots, (std::vector<int>{1}));
}

TEST_F(NetGameTest, APendingChatLineIsDroppedWithItsSession) {
  mHub.Deliver();
  const int before = TextFilter::NumWaiting();
  mHost->SendLaunchpadChat("Amber", "hello all");
  EXPECT_EQ(TextFilter::NumWaiting(), before + 1);
  ASSERT_EQ(mHost->GetChatLog().Lines().size(), 1u);
  EXPECT_EQ(mHost->GetChatLog().Lines()[0].client, 0);
  mHost.reset();
  EXPECT_EQ(TextFilter::NumWaiting(), before);
}

TEST(ChatLog, KeepsTheNewestLinesUpToItsLimitAndCountsEveryChange) {
  ChatLog log;
  for (int line = 1; line <= 7; ++line) log.Add("a", -1, ZuStr(std::to_string(line)));
  ASSERT_EQ(log.Lines().size(), 6u);
  EXPECT_EQ(log.Lines().front().text, ZuStr("2"));
  EXPECT_EQ(log.Version(), 7);
  // A lowered limit costs the oldest line at each later line, not the whole excess at once.
  log.SetLimit(3);
  log.Add("a", -1, "8");
  ASSERT_EQ(log.Lines().size(), 6u);
  EXPECT_EQ(log.Lines().front().text, ZuStr("3"));
  EXPECT_EQ(log.Lines().back().text, ZuStr("8"));
  log.Clear();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(log.Version(), 9);
}

TEST(ConnectInfoText, PrintsKindsAndAddressesAndMasksTheKeys) {
  ConnectionInfo info;
  info.Kind = 1;
  info.Address0.AddressType = 1;
  std::strcpy(info.Address0.Address, "10.0.0.5");
  info.Address0.Port = 2000;
  std::strcpy(info.SessionKey, "secret");
  info.ServerPublicKey[0] = 1;
  std::ostringstream text;
  PrintConnectInfo(text, info);
  EXPECT_EQ(text.str(),
            "[tcp {10.0.0.5:2000/external none}\n world 0 session '' access ''\n serverkey < 1 0 0 0 0 0 0 0 0 0 0 0 "
            "0 0 0 0 >]");
  // The lobby's records come from outside: kinds and address types out of range on either side are named unknown.
  info.Kind = 7;
  info.Address0.AddressType = -1;
  info.Address1.AddressType = 4;
  std::ostringstream unknown;
  PrintConnectInfo(unknown, info);
  EXPECT_THAT(unknown.str(), testing::StartsWith("[UNKNOWN 7 {10.0.0.5:2000/UNKNOWN -1 :0/UNKNOWN 4}"));
}

}  // namespace

/*
 * Drives the internet connection manager through reading saved combinations, connecting,
 * disconnecting and shutting down. Results reach the test in two ways: as return values and as
 * messages to a sink, which keeps each one's type, success and code. Connecting and disconnecting
 * finish only while the manager is polled, so the tests either poll until a message arrives or
 * count the polls. Combinations must be read before one can be selected and connected.
 */
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "host/card/Card.h"
#include "host/disc/FileService.h"
#include "host/kernel/Faults.h"
#include "tests/iop/velmar/NetConfigFixture.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/time/Timer.h"
#include "vorn/net/lobby/InternetConnectionManager.h"

namespace {

using namespace std::chrono_literals;

struct Outcome {
  int type;
  bool succeeded;
  int code;
  bool operator==(const Outcome&) const = default;
};

// Casts to the shared base InternetMsg, so load, connect and disconnect results land in one list
// in order of arrival, and other messages are ignored.
class Sink : public MsgSink {
 public:
  void OnMsg(Message& message) override {
    if (const auto* internet = dynamic_cast<const InternetMsg*>(&message)) {
      seen.push_back({message.TypeId(), internet->succeeded, internet->code});
    }
  }
  std::vector<Outcome> seen;
};

constexpr int kLoad = InternetCombinationLoadMsg::kTypeId;
constexpr int kConnect = InternetConnectAttemptMsg::kTypeId;
constexpr int kDisconnect = InternetDisconnectAttemptMsg::kTypeId;

class InternetConnection : public test::NetConfigTest {
 protected:
  void SetUp() override {
    NetConfigTest::SetUp();
    mManager = InternetConnectionManager::Create();
    // Set before Init so that whatever the manager reports from then on is recorded.
    InternetConnectionManager::SetSink(&mSink);
    mManager->Init();
  }
  // Also runs after a test that has shut the manager down itself, which works because a repeated
  // shutdown does nothing.
  void TearDown() override { InternetConnectionManager::Shutdown(); }

  // Polls before asking done(), so the condition sees the messages that this very poll delivered.
  bool PollUntil(const std::function<bool()>& done, host::Time limit = 10s) {
    return test::RunUntil(
        [&] {
          mManager->Poll();
          return done();
        },
        limit);
  }

  // A member of the fixture, so it still exists when TearDown shuts the manager down.
  Sink mSink;
  InternetConnectionManager* mManager = nullptr;
};

TEST_F(InternetConnection, ListsTheSavedCombinationsByTheirShortNames) {
  EXPECT_EQ(mManager->GetNumCombinations(), 0);  // nothing read yet
  // Discards the text printed so far, so the check below sees only what the read prints.
  TakeText();
  EXPECT_EQ(mManager->ReadCombinations(), 1);
  EXPECT_EQ(mSink.seen, (std::vector<Outcome>{{kLoad, true, 1}}));
  EXPECT_THAT(TakeText(), testing::HasSubstr("done reading configs...\ncombolist size is 3\n"));
  ASSERT_EQ(mManager->GetNumCombinations(), 3);
  EXPECT_EQ(mManager->GetDefaultCombination(), 0);
  ZuStr name, device, interface;
  // Indexes start at 0: with three combinations 2 is the last valid one, and 3 is refused below.
  ASSERT_TRUE(mManager->GetCombination(2, name, device, interface));
  EXPECT_EQ(std::tuple(name, device, interface), std::tuple(ZuStr("3"), ZuStr("Sample/Modem"), ZuStr("Dial")));
  EXPECT_FALSE(mManager->GetCombination(3, name, device, interface));

  // Without the card the list fails with a mapped code, and nothing is listed.
  host::card::Remove({0, 0});
  mSink.seen.clear();
  const int code = mManager->ReadCombinations();
  EXPECT_LT(code, 0);
  EXPECT_EQ(mSink.seen, (std::vector<Outcome>{{kLoad, false, code}}));
  // A failed read also drops the three combinations listed before it.
  EXPECT_EQ(mManager->GetNumCombinations(), 0);
}

// The configuration server's results that have no code of their own, such as a damaged database or one that the
// card would not give whole, are reported as a general failure.
TEST_F(InternetConnection, ADamagedOrUnreadableDatabaseIsAGeneralFailure) {
  const std::string index = "mc0:/RIRERUZI/RIRERUZI";
  const std::optional<host::Bytes> whole = host::file::Load(index);
  // More than one byte is needed so that the file cut by one byte below is damaged but not empty.
  ASSERT_TRUE(whole && whole->size() > 1);
  ASSERT_EQ(host::file::Save(index, host::ByteView(*whole).first(whole->size() - 1)), 0);
  EXPECT_EQ(mManager->ReadCombinations(), -2);
  EXPECT_EQ(mSink.seen, (std::vector<Outcome>{{kLoad, false, -2}}));
  EXPECT_EQ(mManager->GetNumCombinations(), 0);

  // The whole file goes back first, so the next failure can come only from the card.
  ASSERT_EQ(host::file::Save(index, *whole), 0);
  host::InjectFault(host::FaultSite::Card, 2);
  EXPECT_EQ(mManager->ReadCombinations(), -2);
  host::InjectFault(host::FaultSite::Card, 1, 0);
  // A read that succeeds here shows that the earlier failures leave nothing behind that blocks a
  // later one.
  EXPECT_EQ(mManager->ReadCombinations(), 1);
}

TEST_F(InternetConnection, ConnectsABroadbandCombinationAndDisconnectsOnTheFortyFirstPoll) {
  ASSERT_EQ(mManager->ReadCombinations(), 1);
  mSink.seen.clear();
  mManager->SelectCombination(0);
  // The 1 says only that the attempt has started; its outcome comes through the sink during a
  // later poll.
  EXPECT_EQ(mManager->Connect(), 1);
  ASSERT_TRUE(PollUntil([&] { return !mSink.seen.empty(); }));
  EXPECT_EQ(mSink.seen, (std::vector<Outcome>{{kConnect, true, 1}}));
  EXPECT_FALSE(mManager->IsConnecting());

  mSink.seen.clear();
  mManager->Disconnect();
  // These polls must stay silent; the single one after them delivers the result, which pins the
  // count exactly.
  for (int poll = 0; poll < InternetConnectionManager::kDisconnectPolls; ++poll) mManager->Poll();
  EXPECT_TRUE(mSink.seen.empty());
  mManager->Poll();
  EXPECT_EQ(mSink.seen, (std::vector<Outcome>{{kDisconnect, true, 1}}));
}

// The deadline is judged at every poll of an attempt, also at the one that sees the interface come up.
TEST_F(InternetConnection, AnInterfaceThatComesUpPastTheDeadlineIsReportedAndThenTimedOut) {
  ASSERT_EQ(mManager->ReadCombinations(), 1);
  mSink.seen.clear();
  mManager->SelectCombination(0);
  ASSERT_EQ(mManager->Connect(), 1);
  // The interface comes up meanwhile, unpolled. The clock is read each second, as a frame would, so that the
  // cycle counter's wraps are all counted.
  const int start = GetTimeMs();
  while (GetTimeMs() - start <= InternetConnectionManager::kBroadbandTimeoutMs) test::RunFor(1s);
  // Nothing is reported while nobody polls, however much time passes.
  ASSERT_TRUE(mSink.seen.empty());
  TakeText();
  mManager->Poll();
  // One poll yields both messages, success first, so a listener must accept a failure right after
  // a success.
  EXPECT_EQ(mSink.seen, (std::vector<Outcome>{{kConnect, true, 1}, {kConnect, false, InternetMsg::kTimedOut}}));
  EXPECT_FALSE(mManager->IsConnecting());
  // The timeout also takes down the interface that had just come up.
  EXPECT_THAT(TakeText(), testing::HasSubstr("QuorraDownInterface returned"));
}

TEST_F(InternetConnection, ShuttingDownTakesTheInterfaceDown) {
  ASSERT_EQ(mManager->ReadCombinations(), 1);
  mManager->SelectCombination(0);
  mManager->Connect();
  ASSERT_TRUE(PollUntil([&] { return !mSink.seen.empty(); }));
  TakeText();
  // Shutting down while connected needs no Disconnect and no further polls.
  EXPECT_EQ(InternetConnectionManager::Shutdown(), 1);
  EXPECT_THAT(TakeText(), testing::HasSubstr("QuorraDownInterface returned"));
  EXPECT_EQ(InternetConnectionManager::Instance(), nullptr);
  EXPECT_EQ(InternetConnectionManager::Shutdown(), 1) << "a second shut-down has nothing to do";
  // The text of the first shutdown was already taken above, so this looks at the second one alone.
  EXPECT_THAT(TakeText(), testing::Not(testing::HasSubstr("QuorraDownInterface")));
}

TEST_F(InternetConnection, AnUnknownSelectionFailsAtOnce) {
  ASSERT_EQ(mManager->ReadCombinations(), 1);
  mSink.seen.clear();
  // Only indexes 0 to 2 exist. Selecting 7 reports nothing by itself; Connect sends the failure
  // before it returns, without a poll.
  mManager->SelectCombination(7);
  mManager->Connect();
  EXPECT_EQ(mSink.seen, (std::vector<Outcome>{{kConnect, false, InternetMsg::kConnectionError}}));
  EXPECT_FALSE(mManager->IsConnecting());
}

}  // namespace

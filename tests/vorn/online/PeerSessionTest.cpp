#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "host/kernel/Settings.h"
#include "tests/support/Files.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/online/jex/Jex.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr const char* kHost = "127.0.7.2";

/// Another console in a process of its own, which joins the session at kHost.
class Peer {
 public:
  Peer(const std::filesystem::path& data, const std::string& address, int seconds) : mLog(data / "peer.log") {
    std::filesystem::create_directories(data);
    std::vector<std::string> words = {test::ProgramPath("online_peer").string(), address, data.string(), kHost,
                                      std::to_string(seconds)};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&mProcess, argv[0], &actions, nullptr, argv.data(), environ) != 0) mProcess = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Peer() {
    if (mProcess > 0) {
      kill(mProcess, SIGTERM);
      waitpid(mProcess, nullptr, 0);
    }
  }
  std::string Log() const { return std::filesystem::exists(mLog) ? test::ReadTextFile(mLog) : ""; }
  bool Says(const std::string& line) const { return Log().find(line + "\n") != std::string::npos; }

 private:
  std::filesystem::path mLog;
  pid_t mProcess = -1;
};

std::vector<int32_t> gJoined;
int gHosted = -2;

void Hosted(int32_t, int32_t state, int32_t, int32_t) { gHosted = state; }
void Joined(int32_t, int32_t client, const NetworkAddress*) { gJoined.push_back(client); }

class PeerSession : public test::OnlineTest {
 protected:
  void SetUp() override {
    host::GetSettings().address = kHost;
    OnlineTest::SetUp();
    gJoined.clear();
    gHosted = -2;
    JexStartupParams params;
    JexInitialize(&params);
    JexResult result;
    ASSERT_EQ(JexStartMessageClient(&params, &result), kJexOk);
  }
  void TearDown() override { JexClose(); }

  bool Pump(const std::function<bool()>& done, host::Time limit) {
    return PumpUntil([] { JexUpdate(); }, done, limit);
  }
};

TEST_F(PeerSession, ConsolesJoinInTurnUpToTheLimitAndTheNextHostTakesOver) {
  JexHostParams params;
  ASSERT_EQ(JexInitHostParams(&params), kJexOk);
  params.onConnect = Hosted;
  params.onClientJoined = Joined;
  params.playerLimit = 3;
  JexResult result;
  ASSERT_EQ(JexHostSession(&params, &result), kJexOk);
  ASSERT_TRUE(Pump([] { return gHosted != -2; }, 5s));
  EXPECT_EQ(gHosted, static_cast<int32_t>(JexState::Connected));
  uint32_t own = 256, host = 256;
  JexGetOwnClientIndex(&own, kJexPeerConnection);
  EXPECT_EQ(own, 0u);

  const Peer first(Directory() / "first", "127.0.7.3", 60);
  ASSERT_TRUE(Pump([&] { return first.Says("joined 1"); }, 20s)) << first.Log();
  const Peer second(Directory() / "second", "127.0.7.4", 60);
  ASSERT_TRUE(Pump([&] { return second.Says("joined 2"); }, 20s)) << second.Log();
  ASSERT_TRUE(Pump([] { return gJoined.size() >= 2; }, 5s));
  EXPECT_THAT(gJoined, testing::ElementsAre(1, 2));
  uint32_t count = 0;
  JexCountClients(&count, kJexPeerConnection);
  EXPECT_EQ(count, 3u);

  const Peer third(Directory() / "third", "127.0.7.5", 60);
  ASSERT_TRUE(Pump([&] { return third.Says("failed 4"); }, 20s)) << third.Log();

  ASSERT_EQ(JexGetSessionHost(kJexPeerConnection, &host), kJexOk);
  EXPECT_EQ(host, 0u);
  ASSERT_EQ(JexDisconnect(kJexPeerConnection), kJexOk);
  EXPECT_TRUE(Pump([&] { return first.Says("host 1") && second.Says("host 1"); }, 10s)) << first.Log() << second.Log();
}

}  // namespace

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "host/base/ByteReader.h"
#include "host/base/Format.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/net/Network.h"
#include "tests/iop/kelonet/Client.h"
#include "tests/support/Files.h"

extern char** environ;

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

/// The second console, host 3 of the test's subnet.
class Peer {
 public:
  Peer(const std::filesystem::path& data, int packets) : mLog(data / "peer.log") {
    std::filesystem::create_directories(data);
    std::vector<std::string> words = {::test::ProgramPath("kelonet_peer").string(), test::PrivateAddress(3),
                                      data.string(), std::to_string(packets)};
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
  /// Its exit status, once it has ended within `limit` of real time; -1 otherwise.
  int Wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(mProcess, &status, WNOHANG) == mProcess) {
        mProcess = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::test::RunFor(20ms);
    }
    return -1;
  }
  std::string Log() const { return std::filesystem::exists(mLog) ? ::test::ReadTextFile(mLog) : ""; }

 private:
  std::filesystem::path mLog;
  pid_t mProcess = -1;
};

class GameLink : public test::KelonetTest {};

TEST_F(GameLink, TwoConsolesFindEachOtherByNameAndKeepPacketsInOrder) {
  constexpr int kPackets = 40;
  host::GetSettings().address = test::PrivateAddress(2);
  Peer peer(Directory() / "peer", kPackets);
  test::Client client;
  ASSERT_TRUE(test::StartNetwork(client));
  const uint32_t util = static_cast<uint32_t>(client.Call(kGameUtil, kCreate).result);
  client.Call(kGameUtil, kConnect,
              {.arg0 = util, .arg1 = static_cast<uint32_t>(kFindByName), .arg2 = client.Text(":5000")});
  uint32_t link = 0;
  ASSERT_TRUE(::test::RunUntil(
      [&] { return (link = client.Call(kGameUtil, kGameUtilComplete, {.arg0 = util}).result) != 0; }, 30s))
      << peer.Log();
  // The console with the higher address listens.
  EXPECT_EQ(client.Call(kGameUtil, kStatus, {.arg0 = util, .arg1 = kRoleJoin}).result, 1);
  EXPECT_EQ(static_cast<uint32_t>(client.Call(kGameUtil, kStatus, {.arg0 = util, .arg1 = kHostIp}).result),
            *net::ParseIpv4(test::PrivateAddress(3)));

  test::GameLinkClient game(client, link);
  ASSERT_NE(game.Handle(), 0u);
  const auto status = client.Call(kGameLink, kStatus, {.arg0 = game.Handle()}, kGameLinkStatusSize);
  ASSERT_EQ(status.length, kGameLinkStatusSize);
  host::ByteReader history(host::ByteView(status.output).subspan(68));
  for (int bucket = 0; bucket < 32; ++bucket) {
    EXPECT_EQ(history.U16(), 200);
    EXPECT_EQ(history.U16(), 200);
    EXPECT_EQ(history.U16(), 200);
    EXPECT_EQ(history.U16(), 1);
  }

  std::vector<test::GamePacket> sent, received;
  uint8_t echo[] = {3, 0};
  EXPECT_GT(game.Send({{kEcho, host::Bytes(std::begin(echo), std::end(echo))}}), 0);
  for (int i = 0; i < kPackets; ++i) {
    const std::string text = "packet " + std::to_string(i);
    sent.push_back({7, host::Bytes(text.begin(), text.end())});
    if (i % 4 == 3) {
      // Some datagrams are lost on the way, in either direction.
      host::InjectFault(host::FaultSite::Network, 3);
      EXPECT_GT(game.Send(std::vector(sent.end() - 4, sent.end())), 0);
      ::test::RunFor(60ms);
    }
    for (auto& packet : game.Take()) received.push_back(std::move(packet));
  }
  EXPECT_TRUE(::test::RunUntil(
      [&] {
        for (auto& packet : game.Take()) received.push_back(std::move(packet));
        return received.size() >= sent.size();
      },
      30s));
  EXPECT_EQ(received, sent);
  EXPECT_EQ(peer.Wait(20s), 0) << peer.Log();
  // Both consoles name the same host.
  EXPECT_THAT(peer.Log(),
              testing::HasSubstr(host::Format("peer: linked, host %08x", *net::ParseIpv4(test::PrivateAddress(3)))));
}

}  // namespace
}  // namespace kelonet

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace test {

/// A small lobby service on loopback, for two to four consoles on one machine: log-in, locations, chat rooms and
/// chat, game lists, hosting through the game-communication messages, joining, and the address probe on its UDP
/// port. It speaks the consoles' stream frames without sealing, answers every request at its full record size and
/// relays no game traffic: consoles play directly with each other. It runs on a thread of its own until destroyed.
class LobbyStandIn {
 public:
  /// Port 0 takes free ports.
  explicit LobbyStandIn(uint16_t port = 0, uint16_t udpPort = 0, const std::string& address = "127.0.0.1");
  LobbyStandIn(const LobbyStandIn&) = delete;
  LobbyStandIn& operator=(const LobbyStandIn&) = delete;
  ~LobbyStandIn();

  bool Ready() const { return mReady; }
  const std::string& Address() const { return mAddress; }
  uint16_t Port() const { return mPort; }
  uint16_t UdpPort() const { return mUdpPort; }

  /// Stops answering anything while set, as a server that has fallen silent.
  void SetSilent(bool silent) { mSilent = silent; }
  /// How many stream connections it has taken so far.
  int Connections() const { return mConnections; }
  /// How many keep-alive frames it has answered.
  int KeepAlives() const { return mKeepAlives; }
  /// How many requests of a class-1 type have arrived.
  int Requests(int type) const;
  /// The length of the first frame of the latest connection.
  int FirstFrameLength() const { return mFirstFrame; }
  /// The payloads of server-bound frames of classes other than the lobby's and hosting's, since the last call.
  std::vector<std::vector<uint8_t>> TakeOtherMessages();
  /// The records of the hosts' answers to admission requests, since the last call.
  std::vector<std::vector<uint8_t>> TakeAnswers();
  /// The hosts' server reports, since the last call.
  std::vector<std::vector<uint8_t>> TakeReports();
  /// Hands out hosting sessions whose key fills all 17 bytes of its field, with no terminator.
  void SetFullHostingKeys(bool full);
  /// Sends one frame to every connection: server data, or with a source client, data from that client.
  void PushToAll(const std::vector<uint8_t>& payload, int source = -1);
  /// Lists a game that no console hosts, open for four players, under the name text a host would have given it;
  /// answers its world id. It expires as a game whose host has fallen silent does.
  int AddListedGame(const std::string& name);

  struct State;

 private:
  void Run();

  std::string mAddress;
  uint16_t mPort = 0;
  uint16_t mUdpPort = 0;
  int mListener = -1;
  int mUdp = -1;
  int mWake[2] = {-1, -1};
  bool mReady = false;
  std::atomic<bool> mSilent{false};
  std::atomic<int> mConnections{0};
  std::atomic<int> mKeepAlives{0};
  std::atomic<int> mFirstFrame{0};
  std::unique_ptr<State> mState;
  std::thread mThread;
};

}  // namespace test

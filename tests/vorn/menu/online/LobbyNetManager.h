/*
 * Stands in for the lobby's network side by pure bookkeeping: calls from the screens land in
 * public counters, flags and vectors, and the getters return what a test has put into the lists.
 * No call here starts work or sends a reply, so a test delivers the answering message itself. A
 * list and its version belong together, and a reader can tell a replaced list by the changed
 * number. The getters for lists return references to the members, so what they give changes with
 * the next setter call.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/vorn/StubNetManager.h"
#include "vorn/net/NetManager.h"

namespace test {

/// A network manager without a network: it keeps what the lobby screens ask of it, and holds the lobby's lists as a
/// test sets them. Each setter raises the list's version, as a new list from the lobby would.
class LobbyNetManager : public StubNetManager {
 public:
  const std::vector<NetPlayerEntry>& GetPlayers() const override { return players; }

  void RequestLocations() override { ++locationRequests; }
  void PickLocation(int id) override { picked.push_back(id); }
  void Login() override { ++logins; }
  const ZuStr& GetChatroomName() const override { return chatroom; }
  void RefreshLists() override { ++refreshes; }

  const GameList& GetGameList() const override { return games; }
  int GetGameListVersion() const override { return gameListVersion; }
  void SetGameListMode(bool on, bool onePage) override {
    // Just the latest on/off value is kept, while onePages gathers the second argument of
    // successive calls in order.
    gameListOn = on;
    onePages.push_back(onePage);
  }
  bool GetGameListPending() const override { return gameListPending; }
  void SetWatchedGame(int world) override { watched = world; }
  const GamePlayerList& GetGamePlayerList() const override { return gamePlayers; }
  int GetGamePlayerListVersion() const override { return gamePlayersVersion; }
  void SetGameFilter(int mode, int skill, const ZuStr& level) override {
    filters.push_back({mode, skill, std::string(level.View())});
  }

  const LobbyPlayerList& GetPlayerList() const override { return roomPlayers; }
  int GetPlayerListVersion() const override { return roomPlayersVersion; }
  void SetPlayerListAutoRefresh(bool on) override { playerPolling = on; }

  void SetGames(std::vector<GameInfo> list) {
    // Clearing destroys the earlier GameInfo objects, so a pointer taken from the old list is dead
    // after this call.
    games.clear();
    for (GameInfo& game : list) games.push_back(std::make_unique<GameInfo>(std::move(game)));
    ++gameListVersion;
  }
  void SetGamePlayers(int world, std::vector<NetPlayerInfo> list) {
    gamePlayers = {world, std::move(list)};
    ++gamePlayersVersion;
  }
  void SetRoomPlayers(LobbyPlayerList list) {
    roomPlayers = std::move(list);
    ++roomPlayersVersion;
  }

  struct Filter {
    int mode, skill;
    std::string level;
    bool operator==(const Filter&) const = default;
  };

  std::vector<NetPlayerEntry> players;
  ZuStr chatroom = "VORNNET CHATROOM #1";
  int locationRequests = 0;
  std::vector<int> picked;
  int logins = 0;
  int refreshes = 0;
  GameList games;
  int gameListVersion = 1;
  bool gameListOn = false;
  std::vector<bool> onePages;
  bool gameListPending = false;
  // Stays -1 until a screen names a world to watch.
  int watched = -1;
  GamePlayerList gamePlayers;
  int gamePlayersVersion = 1;
  std::vector<Filter> filters;
  LobbyPlayerList roomPlayers;
  int roomPlayersVersion = 1;
  bool playerPolling = false;
};

}  // namespace test

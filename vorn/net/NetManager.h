#pragma once

#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/profile/avatar/VornAppearance.h"

class GameParams;
class IBStream;
class MsgSource;
class OBStream;

/// One entry of the current network game's player list. An entry without a player has id -1.
struct NetPlayerEntry {
  int id = -1;
  ZuStr name;
  VornAppearance appearance;
  int startTrack = 0;
};

/// The one object through which the game reaches online play. The game manager owns it from the lobby connection
/// until it asks to be deleted (`GameManager::RequestNetExit`).
// TODO(network): `NetManagerImpl`, the lobby, the sessions and the transport; `Create` answers null until they exist.
class NetManager : public MsgSink {
 public:
  /// The client statuses that this console reports to the host.
  enum class ClientStatus { Joined = 2, Launching = 3, Loaded = 4, Playing = 5, Ended = 6 };

  static std::unique_ptr<NetManager> Create(const VornAppearance& appearance, const ZuStr& endpoint);
  /// Who makes the managers that `Create` gives.
  using Factory = std::unique_ptr<NetManager> (*)(const VornAppearance& appearance, const ZuStr& endpoint);
  static void SetFactory(Factory factory);

  /// Once; the manager then asks the game manager to delete it.
  virtual void Shutdown() = 0;
  virtual void Update() = 0;
  virtual void StartRemixSharing() = 0;
  virtual void EndOfGame() = 0;
  /// The current network game's outgoing packets and incoming packets; null without a game.
  virtual MsgSink* GameOutput() = 0;
  virtual MsgSource* GameInput() = 0;
  virtual bool HasNetGame() const = 0;
  virtual void ReportLevelLoaded(int loaded) = 0;
  virtual void SetOption(int option) = 0;
  virtual void SetGameParams(const GameParams& params) = 0;
  virtual void ForwardHostUpdate() = 0;
  virtual const std::vector<NetPlayerEntry>& GetPlayers() const = 0;
  virtual int GetMyPlayerId() const = 0;
  /// Carried by the join request and compared with the field of a boot packet.
  virtual int GetLocalLobbyValue() const = 0;
  virtual void Save(OBStream&) const {}
  virtual void Load(IBStream&) {}
  virtual void Host() = 0;
  virtual void Join() = 0;
  virtual void WorldDestroyed() = 0;
  virtual void SetClientStatus(ClientStatus status) = 0;
  /// Milliseconds, in step with the host.
  virtual int GetGameClockMs() const = 0;
  virtual bool IsHost() const = 0;
};

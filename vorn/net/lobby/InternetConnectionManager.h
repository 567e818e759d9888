#pragma once

#include "host/memory/Memory.h"
#include "vorn/core/ZuStr.h"

class MsgSink;

/// Brings the console's network interface up and down from the configurations saved on the first memory card, and
/// reports every outcome as an `InternetMsg` to its sink, the menus. One exists for the whole run; the game manager
/// polls it every frame.
class InternetConnectionManager {
 public:
  static constexpr int kBroadbandTimeoutMs = 30000;
  static constexpr int kDisconnectPolls = 40;

  static InternetConnectionManager* Create();
  /// Null before `Create` and after `Shutdown`.
  static InternetConnectionManager* Instance();
  /// Brings the network interface down and ends the manager. Returns 1.
  static int Shutdown();
  /// Returns the sink it replaces.
  static MsgSink* SetSink(MsgSink* sink);

  virtual ~InternetConnectionManager() = default;

  virtual void Init() = 0;
  virtual int Poll() = 0;
  virtual int GetNumCombinations() = 0;
  virtual int GetDefaultCombination() = 0;
  /// False when no saved combination has that index.
  virtual bool GetCombination(int index, ZuStr& name, ZuStr& device, ZuStr& interface) = 0;
  virtual void SelectCombination(int index) = 0;
  virtual int StopConnecting() = 0;
  virtual int ReadCombinations() = 0;
  virtual int Connect() = 0;
  virtual int Disconnect() = 0;

  bool IsConnecting() const { return mConnecting; }
  bool IsDisconnecting() const { return mDisconnecting; }

 protected:
  MsgSink* mSink = nullptr;
  bool mConnecting = false;
  bool mDisconnecting = false;
};

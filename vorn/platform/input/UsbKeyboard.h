#pragma once

#include <cstdint>
#include <optional>

#include "host/input/Keyboard.h"

class RawController;

/// The first USB keyboard. While there is none, it is looked for again after every hundred reads.
class UsbKeyboard {
 public:
  void Open();
  /// Once a frame; passes on at most one key.
  void Read(RawController& receiver);

  /// The game's code for one of the keyboard's: the character itself, a code from 290 up, or 0 for an unused key.
  static int MapKey(uint16_t code);

 private:
  enum class Pending { Nothing = 0, Read = 1, Info = 2 };
  static constexpr int kConnected = -1;

  /// Passes on the first key of a report, or waits before looking for a keyboard again.
  void OnRead(RawController& receiver, bool success);
  void OnInfo();

  Pending mPending = Pending::Nothing;
  /// Polls until the next search for a keyboard, or `kConnected` while one is read every poll.
  int mWait = 0;
  std::optional<host::keyboard::Packet> mKeyData;
  bool mKeyboardFound = false;
};

#pragma once

#include <cstdint>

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
  bool mConnected = false;
  int mWait = 0;
};

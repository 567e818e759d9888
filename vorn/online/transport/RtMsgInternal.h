#pragma once

// What the message client's stream side and its datagram and echo sides share.

#include <cstdint>

#include "vorn/online/transport/RtMsg.h"

namespace rtmsg {

/// Holds the library lock for a scope; entry points return kRtMsgLock when it is not held.
class LockScope {
 public:
  LockScope();
  ~LockScope();
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;
  bool Held() const { return mHeld; }

 private:
  bool mHeld;
};

bool Started();
/// At least 512 bytes.
uint8_t* Scratch();

void ResetSides();
void StopSides();
/// The datagram step, then with `process` the echo receive.
int32_t UpdateSides(bool process);

}  // namespace rtmsg

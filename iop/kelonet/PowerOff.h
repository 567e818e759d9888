#pragma once

// A clean switch-off while the network adaptor is in use: once the power button is pressed, the interfaces go down
// and the hard disk, or else the adaptor, is stopped before the console goes off.

#include <memory>

#include "host/kernel/Sync.h"
#include "host/kernel/Thread.h"

namespace kelonet {

class PowerOffWatch {
 public:
  /// 1 when it watches the button; 0 when the adaptor's driver is not loaded, and nothing is set up.
  int Setup();

 private:
  void Run();

  /// Shared with the button's handler, which may outlive the watch.
  std::shared_ptr<host::Semaphore> mPressed;
  host::Thread mThread;
};

}  // namespace kelonet

#pragma once

#include "vorn/core/BootConfig.h"

namespace test {

/// Boots the file layer from the host's folder until the end of the scope, as a development machine does, so that
/// the program reads back by plain names what it wrote there. From the disc, writes go to the host's folder but reads
/// never look there.
class HostBoot {
 public:
  HostBoot() { TheBootConfig.bootMode = BootMode::HostOnly; }
  ~HostBoot() { TheBootConfig.bootMode = mSaved; }
  HostBoot(const HostBoot&) = delete;
  HostBoot& operator=(const HostBoot&) = delete;

 private:
  BootMode mSaved = TheBootConfig.bootMode;
};

}  // namespace test

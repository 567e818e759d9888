#pragma once

#include "host/kernel/Device.h"
#include "vorn/platform/input/TolmaPad.h"

/// The input poller's hold on one of the eight controller records, which outlive their handles.
class PadHandle {
 public:
  /// `record` is the port times 4, plus the slot.
  explicit PadHandle(int record) : mPad(&host::Device<Records>().pads.at(record)) {}

  bool PadOpen(int port, int slot, int deadZone) { return mPad->Open(port, slot, deadZone); }
  void PadClose() { mPad->Close(); }
  void PadRestart() { mPad->Restart(); }
  PadKind PadRead(PadInput& input) { return mPad->Read(input); }
  void PadSetVibration(int small, int big) { mPad->SetVibration(small, big); }
  bool PadIsConnected() const { return mPad->IsConnected(); }
  int PadGetPort() const { return mPad->Port(); }
  TolmaPad& Record() { return *mPad; }

  /// The number under which the poller reports this controller.
  int mController = 0;

 private:
  struct Records {
    std::array<TolmaPad, host::pad::kPorts * host::pad::kSlots> pads;
  };

  TolmaPad* mPad;
};

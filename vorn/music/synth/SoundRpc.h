#pragma once

#include <array>

#include "host/memory/Memory.h"
#include "host/modules/synth/MidiServiceProtocol.h"
#include "host/sif/Rpc.h"

namespace sreq = host::midi_service;

/// The client of the sound service. One request is in flight at a time, so they are served in the order of the calls.
class SoundRpc {
 public:
  /// Waits for the service for as long as it takes to appear.
  void Bind();

  /// A request that waits returns the first word of its reply.
  uint32_t Call(sreq::Request request, uint32_t argument = 0);
  /// The block is copied at once.
  void Call(sreq::Request request, const sreq::BankBlock& block) { Send(request, BytesOf(block)); }
  void Call(sreq::Request request, const sreq::EffectsBlock& block) { Send(request, BytesOf(block)); }

  /// Returns when the bytes have arrived.
  static void DmaToIop(host::IopAddress target, host::ByteView source);

  template <class Block>
  static host::ByteView BytesOf(const Block& block) {
    return {reinterpret_cast<const uint8_t*>(&block), sizeof block};
  }

 private:
  uint32_t Send(sreq::Request request, host::ByteView data);

  host::RpcClient mClient;
};

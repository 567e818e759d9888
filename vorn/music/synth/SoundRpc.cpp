#include "vorn/music/synth/SoundRpc.h"

#include "host/sif/Dma.h"

namespace {

/// How often the sound service is asked for while it is not there yet.
constexpr auto kBindRetry = std::chrono::microseconds(100);

}  // namespace

void SoundRpc::Bind() {
  // The service's module may still be starting, so it is waited for as long as it takes. Binding itself cannot fail
  // here: a service that is not there yet is all that the client can learn.
  while (!mClient.Bind(sreq::kService)) host::Poll(kBindRetry);
}

uint32_t SoundRpc::Call(sreq::Request request, uint32_t argument) {
  std::array<uint8_t, sreq::kWordRequestBytes> data{};
  host::StoreScalar(data.data(), argument);
  return Send(request, data);
}

uint32_t SoundRpc::Send(sreq::Request request, host::ByteView data) {
  while (mClient.Busy()) {
  }
  std::array<uint8_t, sreq::kReplyBytes> reply{};
  if (request & sreq::kWaits) {
    mClient.Call(request, data, reply);
  } else {
    mClient.Start(request, data);
  }
  return host::LoadScalar<uint32_t>(reply.data());
}

void SoundRpc::DmaToIop(host::IopAddress target, host::ByteView source) {
  host::DmaId transfer;
  do {
    transfer = host::SendToIop(target, source);
  } while (transfer == host::DmaId::None);
  host::WaitDma(transfer);
}

#include "vorn/music/synth/SoundRpc.h"

#include "host/sif/Dma.h"
#include "vorn/core/Console.h"

void SoundRpc::Bind() {
  const host::Time deadline = host::Now() + std::chrono::seconds(10);
  while (!mClient.Bind(sreq::kService)) {
    if (host::Now() > deadline) Fatal("error: razSifBindRpc \n");
    host::Poll(std::chrono::microseconds(100));
  }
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

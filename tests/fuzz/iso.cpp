// A disc image: the drive's reading of its directories, and then quenfile's file table and sector reads of the images
// that the drive takes.

#include <filesystem>
#include <fstream>

#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/sif/Rpc.h"
#include "iop/quenfile/protocol.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

constexpr uint32_t kSystemArea = 16;
/// Reads of the table's files, each from two bytes of the input's end: a sector and a count.
constexpr int kReads = 4;

std::filesystem::path gImage;
host::RpcClient* gClient = nullptr;

/// The input follows the system area, so that it begins with the volume descriptor.
void WriteImage(host::ByteView input) {
  std::ofstream file(gImage, std::ios::binary | std::ios::trunc);
  const host::Bytes systemArea(kSystemArea * host::disc::kSectorSize);
  file.write(reinterpret_cast<const char*>(systemArea.data()), static_cast<std::streamsize>(systemArea.size()));
  file.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
}

void ListAndRead(host::ByteView input) {
  using namespace quenfile;
  host::Bytes request(4), table(kTableSize);
  host::StoreScalar<uint32_t>(request.data(), 1);
  gClient->Call(CDVD_iopinit, request, table);
  host::Bytes sectors(kMaxReadSectors * kSectorSize);
  for (int i = 0; i < kReads && input.size() >= 2u * (i + 1); ++i) {
    const uint8_t* pair = input.data() + input.size() - 2u * (i + 1);
    host::ByteWriter read;
    read.U32(kSystemArea + pair[0]).U32(pair[1] % (kMaxReadSectors + 2));
    gClient->Call(CDVD_iopread, read.View(), sectors);
  }
}

void Read(host::ByteView input) {
  host::disc::Swap({});
  WriteImage(input);
  try {
    host::disc::IsoImage image(gImage);
    image.Find("BROVIK03/DATA");
  } catch (const std::runtime_error&) {
    return;
  }
  host::disc::Swap(gImage);
  host::disc::CloseTray();
  ListAndRead(input);
}

void Prepare() {
  gImage = host::GetSettings().dataDirectory / "fuzz.iso";
  if (host::LoadModule("cdrom0:\\IRX\\QUENFILE.IRX") <= 0) std::abort();
  static host::RpcClient client;
  for (int i = 0; i < 1000 && !client.Bind(quenfile::QUENFILE_RPC); ++i) host::Delay(std::chrono::milliseconds(1));
  if (!client.Bound()) std::abort();
  gClient = &client;
}

const fuzz::Define kTarget({.prepare = Prepare, .read = [](const fuzz::Choice& choice) { Read(choice.input); }});

}  // namespace

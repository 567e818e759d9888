#include "konfigo/shell/sound/SoundClient.h"

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "host/sif/Rpc.h"

namespace konfigo {
namespace {

using namespace snd717;

constexpr size_t kWord = sizeof(int32_t);
constexpr int kBindTries = 1000;
constexpr int kCommandBindLine = 112, kLoaderBindLine = 134;
constexpr int kSyncPoll = 1;

struct QueuedCommand {
  Command command;
  std::vector<int32_t> arguments;
  SndCallback callback;
};

struct Client {
  SndStatusBlock& Status() const { return status.As<SndStatusBlock>()[0]; }
  int32_t Result(size_t index) const { return host::LoadScalar<int32_t>(&reply[(index + 1) * kWord]); }

  SndSystem system;
  std::array<uint8_t, (kMaxBatch + 2) * kWord> reply{};
  host::RpcClient commands, loader;
  std::vector<QueuedCommand> queued, sent;
  bool inFlight = false;
  int batches = 0;

  host::EeBuffer status{sizeof(SndStatusBlock)};
  bool streamsStarted = false;
  std::function<void()> onReadDone;

  std::vector<int32_t> banks;
  int32_t menuHandle = 0;
};

Client& TheClient() { return host::Device<Client>(); }

void Bind(host::RpcClient& client, uint32_t service, int line) {
  for (int tries = 0; !client.Bind(service); ++tries) {
    if (tries == kBindTries) host::Halt("error: razSifBindRpc in snd/717snd, at line " + std::to_string(line));
    host::Delay(std::chrono::milliseconds(1));
  }
}

void SendBatch(Client& client) {
  host::ByteWriter request;
  request.U32(client.queued.size());
  for (const QueuedCommand& entry : client.queued) {
    for (size_t i = 0; i < kCommandWords; ++i) request.I32(i < entry.arguments.size() ? entry.arguments[i] : 0);
    request.U32(entry.command);
  }
  client.sent = std::exchange(client.queued, {});
  ++client.batches;
  const auto reply = std::span(client.reply).first((client.sent.size() + 2) * kWord);
  client.inFlight = client.commands.Start(SND_CMD_BATCH, request.View(), reply);
  if (!client.inFlight) host::Halt("717snd: the sound module is not loaded");
}

void RunCallbacks(Client& client) {
  // A callback may queue a command, and so send the next batch.
  std::vector<std::pair<SndCallback, int32_t>> due;
  for (QueuedCommand& entry : client.sent) due.emplace_back(std::move(entry.callback), client.Result(due.size()));
  client.inFlight = false;
  for (const auto& [callback, result] : due) {
    if (callback) callback(result);
  }
}

void WaitForRoom(Client& client) {
  int tries = 0;
  for (; client.queued.size() == kMaxBatch; snd_FlushSoundCommands()) {
    if (++tries != 2) continue;
    host::Printf("snd_SendIOPCommandNoWait: BUFFER %d FULL(%d)! Sound stalled waiting for IOP comands to finish!\n",
                 client.batches % 2, static_cast<int>(kMaxBatch));
  }
  if (tries >= 2) host::Printf("snd_SendIOPCommandNoWait: continueing (%d).\n", tries);
}

void StoreMenuHandle(int32_t handle) { TheClient().menuHandle = handle; }

}  // namespace

void SndInit(SndSystem system) {
  Client& client = TheClient();
  client.system = std::move(system);
  for (const char* name : {"sio2man.irx", "libsd.irx", "717snd.irx"}) client.system.loadModule(name);
  Bind(client.commands, SND_RPC_COMMAND, kCommandBindLine);
  Bind(client.loader, SND_RPC_LOADER, kLoaderBindLine);
  client.Status() = {};
  snd_SendIOPCommand(SND_CMD_INIT, {static_cast<int32_t>(client.status.Start().value)});
}

void SndTerm() {
  snd_SendIOPCommand(SND_CMD_SHUTDOWN);
  TheClient().streamsStarted = false;
}

int32_t snd_SendIOPCommand(Command command, SndArguments arguments) {
  Client& client = TheClient();
  while (client.inFlight) snd_FlushSoundCommands();
  host::ByteWriter request;
  for (int32_t argument : arguments) request.I32(argument);
  if (!client.commands.Call(command, request.View(), std::span(client.reply).first(3 * kWord))) {
    host::Halt("717snd: the sound module is not loaded");
  }
  return client.Result(0);
}

void snd_SendIOPCommandNoWait(Command command, SndArguments arguments, SndCallback callback) {
  WaitForRoom(TheClient());
  TheClient().queued.push_back({command, arguments, std::move(callback)});
  snd_FlushSoundCommands();
}

bool snd_FlushSoundCommands() {
  Client& client = TheClient();
  if (client.inFlight && !client.commands.Busy()) RunCallbacks(client);
  if (!client.inFlight && !client.queued.empty()) SendBatch(client);
  if (client.onReadDone && !client.Status().busy) std::exchange(client.onReadDone, {})();
  return client.inFlight;
}

void SndService() { snd_FlushSoundCommands(); }

int32_t snd_BankLoad(std::string_view path, uint32_t offset) {
  host::ByteWriter request;
  request.U32(offset).TerminatedText(path);
  std::array<uint8_t, kWord> reply{};
  if (request.Position() <= kLoaderRequestBytes) TheClient().loader.Call(SND_LOAD_BANK_FILE, request.View(), reply);
  return host::ByteReader(reply).I32();
}

int SndLoad(std::string_view name) {
  Client& client = TheClient();
  const std::string text(name);
  const int32_t bank = snd_BankLoad(client.system.filePath(name), 0);
  if (bank == 0) host::Halt("SndLoad() error: Can't load sound bank " + text);
  client.banks.push_back(bank);
  host::Printf("SndLoad(): Loaded sound bank %s\n", text.c_str());
  return static_cast<int>(client.banks.size()) - 1;
}

void SndLinkBanks() { snd_SendIOPCommandNoWait(SND_CMD_LINK_BANKS); }

int32_t SndPlay(int bankSlot, int sound, int percent) {
  Client& client = TheClient();
  const int32_t bank = static_cast<size_t>(bankSlot) < client.banks.size() ? client.banks[bankSlot] : 0;
  client.menuHandle = -1;
  snd_SendIOPCommandNoWait(SND_CMD_PLAY_SOUND, {bank, sound, percent * kFullScale / 100}, StoreMenuHandle);
  return client.menuHandle;
}

int32_t SndMenuHandle() { return TheClient().menuHandle; }

void SndCheckPlaying() {
  const int32_t handle = SndMenuHandle();
  if (handle != 0 && handle != -1) snd_SendIOPCommandNoWait(SND_CMD_SOUND_ACTIVE, {handle}, StoreMenuHandle);
  snd_FlushSoundCommands();
}

void SndInitStreams(int channels, int bufferBytes, int discSpeed, bool readBuffer) {
  if (TheClient().streamsStarted) return;
  snd_SyncSectors(0);
  snd_SendIOPCommandNoWait(SND_CMD_STREAM_INIT, {channels, bufferBytes, discSpeed, readBuffer});
  TheClient().streamsStarted = true;
}

void SndPlayStream(uint32_t sector, int volume, int pan, int group, SndCallback onHandle) {
  snd_SendIOPCommandNoWait(SND_CMD_PLAY_STREAM, {static_cast<int32_t>(sector), 0, volume << 16, pan << 16, group},
                           std::move(onHandle));
}

bool snd_ReadSectors(uint32_t sector, uint32_t count, host::EeAddress target, std::function<void()> done) {
  Client& client = TheClient();
  if (!client.streamsStarted)
    return host::disc::StartRead(sector, host::BytesAt(target, size_t{count} * host::disc::kSectorSize));
  if (snd_SyncSectors(kSyncPoll)) return false;
  client.Status() = {.busy = 1};
  client.onReadDone = std::move(done);
  snd_SendIOPCommandNoWait(
      SND_CMD_CD_READ, {static_cast<int32_t>(sector), static_cast<int32_t>(count), static_cast<int32_t>(target.value)});
  return true;
}

bool snd_SyncSectors(int mode) {
  Client& client = TheClient();
  if (!client.streamsStarted) {
    if (mode != kSyncPoll) host::disc::WaitIdle();
    return host::disc::Busy();
  }
  do {
    host::Poll();
    snd_FlushSoundCommands();
  } while (mode != kSyncPoll && client.Status().busy);
  return client.Status().busy != 0;
}

uint32_t SndReadError() {
  return TheClient().streamsStarted ? TheClient().Status().code : static_cast<uint32_t>(host::disc::LastError());
}

}  // namespace konfigo

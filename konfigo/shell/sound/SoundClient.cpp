/*
 * Sends commands to the sound module over RPC, one call at a time, and collects their results.
 * Commands that need not wait gather in a queue, which goes out as one batch when no call is in
 * flight. snd_FlushSoundCommands drives this: it ends a finished call, runs callbacks and sends
 * the next batch, so it has to be called regularly. Bank loads have a binding of their own, and
 * sector reads go through the module once streams are started and straight to the disc before
 * that. SndInit comes first, since it makes both bindings.
 */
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
using host::ByteSpan;
using host::ByteView;

constexpr size_t kWord = sizeof(int32_t);
constexpr int kSyncPoll = 1;

struct QueuedCommand {
  Command command;
  std::vector<int32_t> arguments;
  SndCallback callback;
};

/// The reply area of the one call in flight, which has `results` words between two marks.
struct PendingCall {
  int32_t Word(size_t index) const { return host::LoadScalar<int32_t>(&reply[index * kWord]); }
  // The area must hold count + 2 words. A batch of 3 takes 5, with the marks in words 0 and 4 and
  // the results in 1 to 3. Clearing the marks keeps an older reply in the same area from passing
  // as the new one.
  void Begin(ByteSpan area, size_t count) {
    reply = area.first((count + 2) * kWord);
    results = count;
    host::StoreScalar(&reply[0], 0);
    host::StoreScalar(&reply[(count + 1) * kWord], 0);
  }
  /// Both marks read -1 only once the whole reply has arrived.
  bool Arrived() const { return Word(0) == kReplyMark && Word(results + 1) == kReplyMark; }

  ByteSpan reply;
  size_t results = 0;
};

struct Client {
  SndStatusBlock& Status() const { return status.As<SndStatusBlock>()[0]; }
  int32_t Result(size_t index) const { return host::LoadScalar<int32_t>(&reply[(index + 1) * kWord]); }
  int32_t BankReply() const { return host::LoadScalar<int32_t>(bankReply.data()); }

  SndSystem system;
  std::array<uint8_t, (kMaxBatch + 2) * kWord> reply{};
  std::array<uint8_t, 3 * kWord> single{};
  host::RpcClient commands, loader;
  // The order in `sent` is the order of the batch, as results are matched to callbacks by
  // position.
  std::vector<QueuedCommand> queued, sent;
  PendingCall pending;
  bool inFlight = false;
  bool batchInFlight = false;  ///< else the call in flight is a single command, whose result nobody waits for
  int batches = 0;

  std::array<uint8_t, kWord> bankReply{};  ///< -1 while a load runs
  SndCallback onBankLoaded;

  host::EeBuffer status{sizeof(SndStatusBlock)};
  bool streamsStarted = false;
  std::function<void()> onReadDone;

  std::vector<int32_t> banks;
  int32_t menuHandle = 0;
};

Client& TheClient() { return host::Device<Client>(); }

void Bind(host::RpcClient& client, uint32_t service) {
  // The module may still be starting, so its service is waited for as long as it takes. Binding itself cannot fail
  // here: a service that is not there yet is all that the client can learn.
  while (!client.Bind(service)) host::Delay(std::chrono::milliseconds(1));
}

/// Whether the call in flight, if any, has its whole reply.
bool CallComplete(Client& client) {
  if (!client.inFlight) return true;
  // A call that has ended without its marks will bring no reply. Busy is asked first: in the other
  // order, a reply landing between the two tests would look lost.
  if (!client.commands.Busy() && !client.pending.Arrived()) {
    host::Halt("717snd: the sound module went away during a call");
  }
  return client.pending.Arrived();
}

void WaitWhileBusy(host::RpcClient& binding) {
  while (binding.Busy()) {
    host::Print("717snd: RPC collision!\n");
    snd_FlushSoundCommands();
  }
}

void Start(Client& client, Command command, ByteView request, ByteSpan area, size_t results) {
  client.pending.Begin(area, results);
  WaitWhileBusy(client.commands);
  client.inFlight = client.commands.Start(command, request, client.pending.reply);
  if (!client.inFlight) host::Halt("717snd: the sound module is not loaded");
}

void SendBatch(Client& client) {
  host::ByteWriter request;
  // The request is the count, then for each command kCommandWords argument words, filled up with
  // zeros, and the command number. Arguments beyond kCommandWords are left out.
  request.U32(client.queued.size());
  for (const QueuedCommand& entry : client.queued) {
    for (size_t i = 0; i < kCommandWords; ++i) request.I32(i < entry.arguments.size() ? entry.arguments[i] : 0);
    request.U32(entry.command);
  }
  client.sent = std::exchange(client.queued, {});
  ++client.batches;
  Start(client, SND_CMD_BATCH, request.View(), client.reply, client.sent.size());
  client.batchInFlight = true;
}

void RunCallbacks(Client& client) {
  // A callback may queue a command, and so send the next batch.
  std::vector<std::pair<SndCallback, int32_t>> due;
  // The size is read before the entry is added, so it is the entry's own index. Results are copied
  // out because a callback may start a batch that uses the same reply area.
  for (QueuedCommand& entry : client.sent) due.emplace_back(std::move(entry.callback), client.Result(due.size()));
  client.sent.clear();
  // Cleared before the callbacks run, or commands queued by them could not be sent from there.
  client.inFlight = client.batchInFlight = false;
  for (const auto& [callback, result] : due) {
    if (callback) callback(result);
  }
}

void WaitForRoom(Client& client) {
  int tries = 0;
  // A flush empties the queue by sending it once the call in flight is done. The message is
  // printed at the second try only, not on each round.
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
  Bind(client.commands, SND_RPC_COMMAND);
  Bind(client.loader, SND_RPC_LOADER);
  // Cleared before INIT hands over its address, so nothing that the module writes there is wiped.
  client.Status() = {};
  snd_SendIOPCommand(SND_CMD_INIT, {static_cast<int32_t>(client.status.Start().value)});
}

void SndTerm() {
  snd_SendIOPCommand(SND_CMD_SHUTDOWN);
  // Sector reads go straight to the disc again, and SndInitStreams can run anew.
  TheClient().streamsStarted = false;
}

// Blocks until the result is there. The call in flight is finished first, callbacks included, and
// the flushes send what was queued, so this command keeps its place behind earlier ones.
int32_t snd_SendIOPCommand(Command command, SndArguments arguments) {
  Client& client = TheClient();
  while (client.inFlight) snd_FlushSoundCommands();
  host::ByteWriter request;
  for (int32_t argument : arguments) request.I32(argument);
  Start(client, command, request.View(), client.single, 1);
  while (!CallComplete(client)) host::Idle();
  // Read before the flush below, which may start a batch and point `pending` at another reply.
  const int32_t result = client.pending.Word(1);
  client.inFlight = false;
  if (!client.queued.empty()) snd_FlushSoundCommands();
  return result;
}

void snd_SendIOPCommandNoWait(Command command, SndArguments arguments, SndCallback callback) {
  Client& client = TheClient();
  // A bare command skips the queue when the line is idle. Otherwise it has to join it, to keep the
  // order and because only one call can be in flight.
  if (arguments.size() == 0 && !callback && client.queued.empty() && !client.inFlight) {
    Start(client, command, {}, client.single, 1);
    return;
  }
  WaitForRoom(client);
  client.queued.push_back({command, arguments, std::move(callback)});
  snd_FlushSoundCommands();
}

bool snd_FlushSoundCommands() {
  Client& client = TheClient();
  if (client.inFlight && CallComplete(client)) {
    if (client.batchInFlight) {
      RunCallbacks(client);
    } else {
      client.inFlight = false;
    }
  }
  // The exchange takes the callback out before it runs, so it runs once and may itself start
  // another load.
  if (client.onBankLoaded && client.BankReply() != kReplyMark) {
    std::exchange(client.onBankLoaded, {})(client.BankReply());
  }
  if (!client.inFlight && !client.queued.empty()) SendBatch(client);
  if (client.onReadDone && !client.Status().busy) std::exchange(client.onReadDone, {})();
  return client.inFlight || client.BankReply() == kReplyMark;
}

void SndService() { snd_FlushSoundCommands(); }

int32_t snd_BankLoad(std::string_view path, uint32_t offset, SndCallback onLoaded) {
  Client& client = TheClient();
  if (client.onBankLoaded) {
    host::Print("snd_BankLoad: Load already in progress!\n");
    return 0;
  }
  host::ByteWriter request;
  request.U32(offset).TerminatedText(path);
  // Refused before any state changes, so a path that is too long leaves no load marked as running.
  if (request.Position() > kLoaderRequestBytes) return 0;
  // Set before the wait below, whose flush would otherwise find the old reply and run the new
  // callback at once.
  host::StoreScalar(client.bankReply.data(), kReplyMark);
  client.onBankLoaded = std::move(onLoaded);
  WaitWhileBusy(client.loader);
  if (client.loader.Start(SND_LOAD_BANK_FILE, request.View(), client.bankReply)) {
    while (client.loader.Busy()) host::Idle();
  }
  // A module that went away mid-load answered nothing.
  if (client.BankReply() == kReplyMark) host::StoreScalar(client.bankReply.data(), 0);
  // A callback, if given, gets this value from a later flush, and a failed load reaches it as 0.
  return client.BankReply();
}

int SndLoad(std::string_view name) {
  Client& client = TheClient();
  const std::string text(name);
  const int32_t bank = snd_BankLoad(client.system.filePath(name), 0);
  if (bank == 0) {
    const std::string message = "SndLoad() error: Can't load sound bank " + text + "\n";
    host::Print(message);
    host::Halt(message);
  }
  client.banks.push_back(bank);
  host::Printf("SndLoad(): Loaded sound bank %s\n", text.c_str());
  // The slot is an index, so the first bank gets 0. A failed load has halted above and takes no
  // slot.
  return static_cast<int>(client.banks.size()) - 1;
}

void SndLinkBanks() { snd_SendIOPCommandNoWait(SND_CMD_LINK_BANKS); }

int32_t SndPlay(int bankSlot, int sound, int percent) {
  Client& client = TheClient();
  // The cast turns a negative slot into a huge one, so one test covers both ends; an unknown slot
  // gives bank 0.
  const int32_t bank = static_cast<size_t>(bankSlot) < client.banks.size() ? client.banks[bankSlot] : 0;
  client.menuHandle = -1;
  // Multiplying first keeps the fraction, as 50 / 100 is 0 in whole numbers. The handle arrives
  // later through StoreMenuHandle, and until then menuHandle reads -1.
  snd_SendIOPCommandNoWait(SND_CMD_PLAY_SOUND, {bank, sound, percent * kFullScale / 100}, StoreMenuHandle);
  return client.menuHandle;
}

int32_t SndMenuHandle() { return TheClient().menuHandle; }

void SndCheckPlaying() {
  const int32_t handle = SndMenuHandle();
  // Neither 0 nor -1 is a handle to ask about. The module's answer replaces the stored handle.
  if (handle != 0 && handle != -1) snd_SendIOPCommandNoWait(SND_CMD_SOUND_ACTIVE, {handle}, StoreMenuHandle);
  snd_FlushSoundCommands();
}

void SndInitStreams(int channels, int bufferBytes, int discSpeed, bool readBuffer) {
  if (TheClient().streamsStarted) return;
  // Has to come before the flag is set, as the flag turns the wait from the disc to the status
  // block. A direct read still running is thus waited for.
  snd_SyncSectors(0);
  snd_SendIOPCommandNoWait(SND_CMD_STREAM_INIT, {channels, bufferBytes, discSpeed, readBuffer});
  TheClient().streamsStarted = true;
}

void SndPlayStream(const SndStream& stream, SndCallback onHandle) {
  // The third and fourth words carry a header offset in their low half and the volume or the pan in the high one.
  const auto pack = [](int high, uint16_t low) {
    // The unsigned cast keeps the bits of a negative value in the high half: 1 and 32 give 65568,
    // and -1 and 0 give the bits 0xFFFF0000.
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | low);
  };
  const auto flags =
      static_cast<int32_t>((stream.paused ? kStreamStartPaused : 0) | (stream.reverb ? kStreamReverbSend : 0));
  snd_SendIOPCommandNoWait(SND_CMD_PLAY_STREAM,
                           {static_cast<int32_t>(stream.sector), static_cast<int32_t>(stream.secondSector),
                            pack(stream.volume, stream.headerOffset), pack(stream.pan, stream.secondHeaderOffset),
                            stream.group, stream.queueBehind, flags},
                           std::move(onHandle));
}

void SndStopAllStreams() { snd_SendIOPCommandNoWait(SND_CMD_STOP_ALL_STREAMS); }

bool snd_ReadSectors(uint32_t sector, uint32_t count, host::EeAddress target, std::function<void()> done) {
  Client& client = TheClient();
  if (!client.streamsStarted)
    return host::disc::StartRead(sector, host::BytesAt(target, size_t{count} * host::disc::kSectorSize));
  // Turned down while another read runs, since there is one status block and one callback for
  // both.
  if (snd_SyncSectors(kSyncPoll)) return false;
  // Marked busy before the callback is stored and the command queued, or the flush there would
  // take the read as done. This also clears the last read's error code.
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
  // Asking only reads the status block; waiting runs the service until the module has done the reading.
  if (!client.Status().busy) return false;
  if (mode == kSyncPoll) return true;
  // The flush is part of the wait: the read command may still be queued, and it leaves only
  // through a flush.
  while (client.Status().busy) {
    host::Poll();
    snd_FlushSoundCommands();
  }
  return false;
}

uint32_t SndReadError() {
  return TheClient().streamsStarted ? TheClient().Status().code : static_cast<uint32_t>(host::disc::LastError());
}

}  // namespace konfigo

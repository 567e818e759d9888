/*
 * Runs the online library's sockets over a network service on the I/O processor, reached by calls
 * and by DMA between the two memories. PsSockInit must succeed before the socket calls work;
 * PsSockCreate then builds a record with one ring per direction, attaches both, opens the
 * connection and returns a handle that later calls look up. Stream rings carry one batch at a
 * time, owned according to a state word, while datagram and echo rings hold a chain of blocks with
 * headers. Sending and receiving don't wait for room or data: they succeed with a zero count, so
 * callers try again.
 */
#include "vorn/online/PsSocketLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>

#include "host/kernel/Clock.h"
#include "host/kernel/Sync.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/memory/Memory.h"
#include "host/modules/netring/NetRingProtocol.h"
#include "host/net/Inet.h"
#include "host/sif/Dma.h"
#include "vorn/online/RtMemory.h"

namespace {

using namespace std::chrono_literals;
namespace ring = host::netring;

constexpr int kMaxInterfaces = 256;
constexpr int kListedInterfaces = 32;
// How long ChooseInterface polls before PsSockInit fails. The limit is checked after a whole pass,
// so the interfaces are looked at before it can expire.
constexpr host::Time kInterfaceWait = 95000ms;
constexpr host::Time kInterfacePause = 2ms;
constexpr int kOpenWaitMs = 10000;
constexpr int kCloseWaitMs = 500;
// The size of a block's header, and also the unit to which PsRingReserve rounds whole blocks.
constexpr uint32_t kBlock = ring::kBlockHeaderSize;
// The datagram limit of echo sockets, above the two bytes that PsSockEchoSend queues.
constexpr uint32_t kEchoLimit = 4;
constexpr int32_t kFlagRunning = 2;
// Contains the running bit and one more. ChooseInterface wants both, while FindLocalAddress is
// content with the running bit alone.
constexpr uint32_t kFlagsBoth = 3;
/// The stack's errors in a ring's state that mean its stream is over.
constexpr int32_t kNotConnected = -508;
constexpr int32_t kWrongKind = -509;
constexpr int32_t kStackFailed = -510;

/// One direction of a socket, in main memory where the service reaches it.
class PsSockRing {
 public:
  // Header and data share one allocation, so one address locates both. This must succeed before
  // the accessors below are used.
  bool Allocate() {
    mArea = host::Buffer<host::Processor::Ee>(ring::kRingAreaSize);
    return static_cast<bool>(mArea);
  }
  host::ByteSpan Area() { return mArea.Span(); }
  host::ByteSpan Data() { return mArea.Span().subspan(ring::kRingHeaderSize, ring::kRingDataSize); }
  host::EeAddress Address() const { return mArea.Start(); }

  // Header fields are named by word index, not byte offset: index 3 reads bytes 12 to 15.
  uint32_t Word(size_t word) const { return host::LoadScalar<uint32_t>(mArea.Span().data() + 4 * word); }
  // For words such as the state, where a count is positive and an error negative.
  int32_t Signed(size_t word) const { return static_cast<int32_t>(Word(word)); }
  void SetWord(size_t word, uint32_t value) { host::StoreScalar<uint32_t>(mArea.Span().data() + 4 * word, value); }

  // Here `offset` is in bytes from the start of the data area and `word` counts within the block's
  // header: offset 64 and word 2 read data byte 72.
  uint32_t BlockWord(uint32_t offset, size_t word) {
    return host::LoadScalar<uint32_t>(Data().data() + offset + 4 * word);
  }
  void SetBlockWord(uint32_t offset, size_t word, uint32_t value) {
    host::StoreScalar<uint32_t>(Data().data() + offset + 4 * word, value);
  }
  host::ByteSpan Block(uint32_t offset) { return Data().subspan(offset, kBlock); }
  // The main-memory address of a block's header. A writer stores it in the block so that the
  // reader knows where to return the freed header.
  host::EeAddress BlockAddress(uint32_t offset) const { return mArea.Start() + ring::kRingHeaderSize + offset; }
  // Meaningful only after PsRingAttach: in the request this word holds our own address, and the
  // service's reply is written over it.
  host::IopAddress IopHeader() const { return host::IopAddress{Word(ring::kRingHeaderAddress)}; }
  host::IopAddress IopData() const { return host::IopAddress{Word(ring::kRingIopData)}; }

 private:
  host::Buffer<host::Processor::Ee> mArea;
};

// What is kept for one open socket. The map in Layer owns it and its rings go with it, so
// PsSockClose tells the service to close the connection before erasing the record.
struct PsSockRecord {
  int32_t type = 0;
  int32_t remotePort = 0;
  int32_t connection = 0;
  uint32_t datagramLimit = 0;
  PsSockRing receive;
  PsSockRing send;
};

// The library's single shared state. The two address texts are filled once by PsSockInit and only
// copied out afterwards.
struct Layer {
  bool initialised = false;
  char localAddress[kPsSockLocalAddressText] = {};
  char interfaceAddress[kPsSockInterfaceAddressText] = {};
  int32_t chosenInterface = -1;
  std::array<int32_t, kListedInterfaces> interfaces{};
  /// By handle: a record's address does not fit a 32-bit handle here, and a stale or forged handle finds nothing.
  RtMap<PsSockHandle, RtUnique<PsSockRecord>> sockets;
  // Incremented before use, so handles start at 1 and 0 can stand for no socket, which is what
  // PsSockCreate stores when it fails.
  PsSockHandle lastHandle = 0;
};

Layer& TheLayer() {
  static Layer layer;
  return layer;
}

// The pointer belongs to the map and is good until PsSockClose erases the entry.
PsSockRecord* Find(PsSockHandle handle) {
  const auto found = TheLayer().sockets.find(handle);
  return found == TheLayer().sockets.end() ? nullptr : found->second.get();
}

// PsSockCreate masks the top bit off the handles it issues, so a handle with that bit set can't be
// one of them and is refused without a lookup.
bool Negative(PsSockHandle handle) { return static_cast<int32_t>(handle) < 0; }

// Cuts the text to fit and always terminates it: with a capacity of 16, a text of 20 characters
// keeps 15. The capacity must be at least 1, because it is reduced by one before use.
void CopyText(char* target, const std::string& text, size_t capacity) {
  const size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

/// Waits for the transfer; 4 when it could not be queued.
int PsDmaToIop(host::ByteView source, host::IopAddress target) {
  const host::DmaId id = host::SendToIop(target, source);
  if (id == host::DmaId::None) return 4;
  // Waiting here lets the caller change the source afterwards, and makes consecutive calls arrive
  // in order. The "data first, then header" steps below rest on that.
  host::WaitDma(id);
  return 0;
}

// The stream functions only print a failed transfer and go on, whereas the datagram functions
// check the result of PsDmaToIop themselves.
void StreamDma(host::ByteView source, host::IopAddress target) {
  if (PsDmaToIop(source, target) != 0) host::Print("Error DMAing data to IOP memory!!!\n");
}

// ---- Streams: one batch at a time in each direction

/// Hands up to one ring of data to the service; 0 while the previous batch is still with it, the socket's error
/// when it has one.
int32_t PsRingStreamWrite(PsSockRing& ring, host::ByteView data) {
  // The service writes to this memory too, so the cache is flushed before the state word is read.
  host::FlushDataCache();
  const int32_t state = ring.Signed(ring::kRingState);
  if (state != 0) return state < 0 ? state : 0;
  // A partial write is normal: if the ring held 1000 bytes, offering 1500 would return 1000, and
  // the caller would have to offer the other 500 again later.
  const auto n = static_cast<uint32_t>(std::min<size_t>(data.size(), ring.Word(ring::kRingSize)));
  std::copy_n(data.begin(), n, ring.Data().begin());
  // The data first: the service sends once it sees the state word.
  host::FlushDataCache();
  StreamDma(ring.Data().first(n), ring.IopData());
  // The state is both the batch's length and the mark that the service owns the data area. Until
  // it is zero again, further writes return 0. Empty data gives n = 0, which leaves the ring free.
  ring.SetWord(ring::kRingState, n);
  host::FlushDataCache();
  // Only the header's first word is sent, so the service's copies of the other header words stay
  // as they are.
  StreamDma(ring.Area().first(4), ring.IopHeader());
  return static_cast<int32_t>(n);
}

/// Copies unread data; with nothing unread, 0 and the receive flags. The service may fill the area again only once
/// everything has been read.
int32_t PsRingStreamRead(PsSockRing& ring, host::ByteSpan buffer, uint32_t* flags) {
  host::FlushDataCache();
  const int32_t state = ring.Signed(ring::kRingState);
  if (state < 0) return state;
  // The flags are passed on only when nothing is unread, so a caller learns that the peer has
  // closed only after taking the last of its data.
  if (state == 0) {
    *flags = ring.Word(ring::kRingFlags);
    return 0;
  }
  // The count is the service's word: what is copied never runs past the end of the data area.
  const uint32_t offset = std::min(ring.Word(ring::kRingReadOffset), kPsSockRingData);
  const auto n = std::min<uint32_t>(
      {static_cast<uint32_t>(state), static_cast<uint32_t>(buffer.size()), kPsSockRingData - offset});
  std::copy_n(ring.Data().begin() + offset, n, buffer.begin());
  // The state counts down what is unread while the offset moves up. With 300 bytes and a buffer of
  // 100, three calls copy from offsets 0, 100 and 200 and leave states of 200, 100 and 0; only the
  // third tells the service.
  ring.SetWord(ring::kRingState, static_cast<uint32_t>(state) - n);
  if (static_cast<uint32_t>(state) > n) {
    ring.SetWord(ring::kRingReadOffset, offset + n);
  } else {
    // The next batch is read from the start of the area again.
    ring.SetWord(ring::kRingReadOffset, 0);
    host::FlushDataCache();
    StreamDma(ring.Area().first(4), ring.IopHeader());
  }
  return static_cast<int32_t>(n);
}

// ---- Address texts

/// "%u.%u.%u.%u" into an address record, each number kept modulo 256; false for any other text.
bool PsAddrFromText(const char* text, std::span<uint8_t, ring::kAddressSize> address) {
  unsigned parts[4];
  if (std::sscanf(text, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) return false;
  std::fill(address.begin(), address.end(), 0);
  for (int i = 0; i < 4; ++i) address[7 - i] = static_cast<uint8_t>(parts[i]);
  return true;
}

// The inverse of PsAddrFromText. The target must have room for kPsSockAddressText characters.
void PsAddrToText(std::span<const uint8_t, ring::kAddressSize> address, char* text) {
  std::snprintf(text, kPsSockAddressText, "%u.%u.%u.%u", address[7], address[6], address[5], address[4]);
}

// ---- Blocks

void PsRingFormatFree(PsSockRing& ring, uint32_t offset, uint32_t capacity) {
  // Capacity leaves out the header, so a block spans capacity + kBlock bytes. Only main memory
  // changes here; callers send the header to the service where it needs to know.
  host::ByteSpan block = ring.Block(offset);
  // Clearing the full and valid marks is what makes the block free.
  std::fill(block.begin(), block.end(), 0);
  ring.SetBlockWord(offset, ring::kBlockCapacity, capacity);
  ring.SetBlockWord(offset, ring::kBlockLength, capacity);
}

bool PsRingFormat(PsSockRing& ring) {
  const uint32_t size = ring.Word(ring::kRingSize);
  // The size comes back from the service, and blocks are only ever laid out within our own data area.
  if (size < 2 * kBlock || size > kPsSockRingData) return false;
  // The whole ring starts as one free block, which PsRingReserve splits as datagrams are queued.
  PsRingFormatFree(ring, 0, size - kBlock);
  return true;
}

// Adds up neighbouring free blocks from `offset`, headers included, up to the first used block or
// the end of the ring; it doesn't wrap round. Free capacities of 100 and 200 give 300 plus two
// headers.
uint32_t PsRingFreeSpan(PsSockRing& ring, uint32_t offset) {
  const uint32_t size = ring.Word(ring::kRingSize);
  uint32_t span = 0;
  // The subtraction is unsigned, so `offset` must not pass `size`. PsRingReserve checks that at
  // the start, and the capacity test in the loop keeps it true.
  while (size - offset >= kBlock) {
    if (ring.BlockWord(offset, ring::kBlockFull) || ring.BlockWord(offset, ring::kBlockValid)) break;
    const uint32_t block = ring.BlockWord(offset, ring::kBlockCapacity) + kBlock;
    // A capacity that the service has damaged ends the span rather than lead past the area.
    if (block > size - offset) break;
    span += block;
    offset += block;
  }
  return span;
}

// No means that the ring is full for now and the caller may try again; Failed means a bad write
// offset or a transfer that could not be queued.
enum class Room { Yes, No, Failed };

// Leaves a free block of just the needed size at the ring's write offset, joining free neighbours
// and splitting off what is left over. If the end of the ring is too short, it is covered with a
// skip marker and the second attempt starts at offset 0. Two attempts are enough, since offset 0
// is never skipped.
Room PsRingReserve(PsSockRing& ring, uint32_t length) {
  const uint32_t size = ring.Word(ring::kRingSize);
  // Both header and payload are rounded to whole units of kBlock: a payload of one byte takes two
  // units, and one of kBlock + 1 bytes takes three.
  const uint32_t blockSize = host::RoundUp(length + kBlock, kBlock);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint32_t offset = ring.Word(ring::kRingBlockOffset);
    if (offset >= size) return Room::Failed;
    // A mark at the write offset means that the oldest block there has not been handed back yet,
    // so the ring is full.
    if (ring.BlockWord(offset, ring::kBlockFull) || ring.BlockWord(offset, ring::kBlockValid)) return Room::No;
    const uint32_t span = PsRingFreeSpan(ring, offset);
    if (span < blockSize) {
      // Skipping helps only when the free span runs to the ring's end. If room for a header
      // remains beyond the span, a used block stopped it and the reader has to free that first. At
      // offset 0 a skip would only lead back to the same place.
      if (size - (offset + span) >= kBlock || offset == 0) return Room::No;
      // The marker covers everything up to the end. Counted in units of kBlock, a ring of 16 with
      // the offset at 13 gets a marker of capacity 2, and 13 + 1 + 2 is 16.
      PsRingFormatFree(ring, offset, size - offset - kBlock);
      ring.SetBlockWord(offset, ring::kBlockFull, 1);
      ring.SetBlockWord(offset, ring::kBlockSkip, 1);
      ring.SetBlockWord(offset, ring::kBlockValid, 1);
      // Markers carry our address as well, since they are handed back like datagrams.
      ring.SetBlockWord(offset, ring::kBlockWriterAddress, ring.BlockAddress(offset).value);
      if (PsDmaToIop(ring.Block(offset), ring.IopData() + offset) != 0) return Room::Failed;
      ring.SetWord(ring::kRingBlockOffset, 0);
      continue;
    }
    if (span > blockSize) {
      // The rest of the span becomes a free block of its own: from a span of 10 units, a block of
      // 3 leaves one with a capacity of 6. Its header is sent before the shortened block that
      // leads to it, so the service finds a proper header when it steps on.
      PsRingFormatFree(ring, offset + blockSize, span - blockSize - kBlock);
      if (PsDmaToIop(ring.Block(offset + blockSize), ring.IopData() + offset + blockSize) != 0) return Room::Failed;
    }
    PsRingFormatFree(ring, offset, blockSize - kBlock);
    if (PsDmaToIop(ring.Block(offset), ring.IopData() + offset) != 0) return Room::Failed;
    return Room::Yes;
  }
  return Room::No;
}

/// Queues one datagram; the count sent is 0 when there is no room now. kPsSockFailed on a socket error.
int32_t PsRingDgramWrite(PsSockRing& ring, host::ByteView address, uint16_t port, host::ByteView payload,
                         uint32_t flags, uint16_t* sent) {
  *sent = 0;
  const uint32_t size = ring.Word(ring::kRingSize);
  // The subtraction can't wrap for a block ring, because PsRingFormat refuses a ring smaller than
  // two headers.
  if (payload.empty() || payload.size() > ring.Word(ring::kRingLimit) || payload.size() >= size - kBlock) {
    return kPsSockFailed;
  }
  host::FlushDataCache();
  if (ring.Signed(ring::kRingState) < 0) return kPsSockFailed;
  switch (PsRingReserve(ring, static_cast<uint32_t>(payload.size()))) {
    case Room::Failed:
      return kPsSockFailed;
    case Room::No:
      return kPsSockOk;
    case Room::Yes:
      break;
  }
  // Read only now, because PsRingReserve may have moved the offset back to 0.
  const uint32_t offset = ring.Word(ring::kRingBlockOffset);
  // The rounded capacity, not the payload's length, decides how much is transferred and how far
  // the ring moves on. A payload of one byte stores a length of 1 but advances by two units.
  const uint32_t capacity = ring.BlockWord(offset, ring::kBlockCapacity);
  ring.SetBlockWord(offset, ring::kBlockFull, 1);
  ring.SetBlockWord(offset, ring::kBlockSkip, 0);
  ring.SetBlockWord(offset, ring::kBlockLength, static_cast<uint32_t>(payload.size()));
  std::ranges::copy(address.first(ring::kAddressSize), ring.Block(offset).begin() + 4 * ring::kBlockAddress);
  ring.SetBlockWord(offset, ring::kBlockPort, port);
  ring.SetBlockWord(offset, ring::kBlockFlags, flags);
  ring.SetBlockWord(offset, ring::kBlockValid, 1);
  ring.SetBlockWord(offset, ring::kBlockWriterAddress, ring.BlockAddress(offset).value);
  std::ranges::copy(payload, ring.Data().begin() + offset + kBlock);
  // The payload first: the service takes the block once it sees the header.
  if (PsDmaToIop(ring.Data().subspan(offset + kBlock, capacity), ring.IopData() + offset + kBlock) != 0 ||
      PsDmaToIop(ring.Block(offset), ring.IopData() + offset) != 0) {
    return kPsSockFailed;
  }
  // A block that reaches the end of the ring sends the writer back to the start: in units, offset
  // 13 with capacity 2 gives 16, which in a ring of 16 becomes 0.
  const uint32_t next = offset + capacity + kBlock;
  ring.SetWord(ring::kRingBlockOffset, next >= size ? 0 : next);
  *sent = static_cast<uint16_t>(payload.size());
  return kPsSockOk;
}

/// Where the next datagram waits, past the skip markers before it, without taking anything.
std::optional<uint32_t> PsRingHasData(PsSockRing& ring) {
  const uint32_t size = ring.Word(ring::kRingSize);
  const uint32_t start = ring.Word(ring::kRingBlockOffset);
  uint32_t offset = start;
  // A block takes at least one header, so a ring can't hold more than size / kBlock of them. The
  // step limit ends the walk even if damaged capacities form a loop that never meets `start`
  // again.
  for (uint32_t steps = 0; steps <= size / kBlock && offset + kBlock <= size; ++steps) {
    // A block counts as waiting only with both marks set; the first one without them ends the
    // chain.
    if (!ring.BlockWord(offset, ring::kBlockFull) || !ring.BlockWord(offset, ring::kBlockValid)) return std::nullopt;
    if (ring.BlockWord(offset, ring::kBlockSkip) != 1) return offset;
    // The capacity is cut to what is left of the ring, so the offset can reach the end but not
    // pass it.
    offset += std::min(ring.BlockWord(offset, ring::kBlockCapacity), size - offset - kBlock) + kBlock;
    if (offset >= size) offset = 0;
    // Back at the start, having met nothing but skip markers.
    if (offset == start) return std::nullopt;
  }
  return std::nullopt;
}

// One datagram taken off a ring. Keeping both lengths lets a caller notice a cut: a datagram of 10
// bytes read into a buffer of 2 gives a length of 2 and a datagram of 10.
struct Taken {
  uint32_t length = 0;    ///< copied into the buffer
  uint32_t datagram = 0;  ///< the datagram's own length, of which the rest is lost
  uint32_t flags = 0;
  uint32_t port = 0;
  std::array<uint8_t, ring::kAddressSize> address{};
};

/// The next datagram, cut to the buffer, or none when nothing waits. `failed` is set when a freed block could not
/// be handed back to the service.
std::optional<Taken> PsRingDgramRead(PsSockRing& ring, host::ByteSpan buffer, bool* failed) {
  *failed = false;
  const uint32_t size = ring.Word(ring::kRingSize);
  // Each pass frees one block: a skip marker leads to another pass, a datagram ends the loop.
  for (uint32_t steps = 0; steps <= size / kBlock; ++steps) {
    host::FlushDataCache();
    // Skip markers are freed one by one, but only once a datagram waits behind them.
    if (!PsRingHasData(ring)) return std::nullopt;
    uint32_t offset = ring.Word(ring::kRingBlockOffset);
    // PsRingHasData has just found room for a header at this offset, so the subtraction doesn't
    // wrap.
    const uint32_t capacity = std::min(ring.BlockWord(offset, ring::kBlockCapacity), size - offset - kBlock);
    const bool skip = ring.BlockWord(offset, ring::kBlockSkip) == 1;
    Taken taken;
    if (!skip) {
      taken.datagram = std::min(ring.BlockWord(offset, ring::kBlockLength), capacity);
      taken.length = std::min(taken.datagram, static_cast<uint32_t>(buffer.size()));
      std::copy_n(ring.Data().begin() + offset + kBlock, taken.length, buffer.begin());
      taken.flags = ring.BlockWord(offset, ring::kBlockFlags);
      taken.port = ring.BlockWord(offset, ring::kBlockPort);
      std::copy_n(ring.Block(offset).begin() + 4 * ring::kBlockAddress, ring::kAddressSize, taken.address.begin());
    }
    // Fetched before the header is changed: this is where the service's own copy of the header
    // lies.
    const host::IopAddress writer{ring.BlockWord(offset, ring::kBlockWriterAddress)};
    // The header goes back in the form that PsRingFormatFree gives, with the marks clear and the
    // length equal to the capacity. This must follow the copying above, because the service may
    // refill the block once it sees the header.
    ring.SetBlockWord(offset, ring::kBlockFull, 0);
    ring.SetBlockWord(offset, ring::kBlockSkip, 0);
    ring.SetBlockWord(offset, ring::kBlockValid, 0);
    ring.SetBlockWord(offset, ring::kBlockLength, ring.BlockWord(offset, ring::kBlockCapacity));
    // A writer address outside the service's memory is not followed, and counts as a transfer that failed.
    if (!host::IopMemory().TryAt(writer, kBlock) || PsDmaToIop(ring.Block(offset), writer) != 0) *failed = true;
    // The reader moves on even if the block could not be handed back, so the next call starts at
    // the following one.
    offset += capacity + kBlock;
    ring.SetWord(ring::kRingBlockOffset, offset >= size ? 0 : offset);
    if (*failed) return std::nullopt;
    if (!skip) return taken;
  }
  return std::nullopt;
}

// Registers one direction with the service. The ring's own header serves as the request and
// receives the reply, after which IopHeader and IopData give the service's addresses. The record's
// connection must have been created already.
bool PsRingAttach(PsSockRecord& record, PsSockRing& ring, bool receive) {
  host::ByteSpan area = ring.Area();
  std::fill_n(area.begin(), ring::kAttachSize, 0);
  ring.SetWord(ring::kRingType, static_cast<uint32_t>(record.type));
  ring.SetWord(ring::kRingEeData, (ring.Address() + ring::kRingHeaderSize).value);
  ring.SetWord(ring::kRingRemotePort, static_cast<uint32_t>(record.remotePort));
  ring.SetWord(ring::kRingConnection, static_cast<uint32_t>(record.connection));
  ring.SetWord(ring::kRingDirection, receive ? ring::kDirectionReceive : ring::kDirectionSend);
  ring.SetWord(ring::kRingLimit, record.datagramLimit);
  ring.SetWord(ring::kRingSize, ring::kRingDataSize);
  ring.SetWord(ring::kRingHeaderAddress, ring.Address().value);
  // The request is copied out because the reply is written over the same bytes.
  host::Bytes request(area.begin(), area.begin() + ring::kAttachSize);
  const int result = host::inet::CallService(receive ? ring::kAttachReceive : ring::kAttachSend, request,
                                             area.first(ring::kAttachSize));
  if (result < 0) return false;
  // Whatever the reply holds there, the ring starts empty: for sending, zero means free to write,
  // and for receiving, nothing unread.
  ring.SetWord(ring::kRingState, 0);
  const int32_t type = ring.Signed(ring::kRingType);
  // Streams and listeners use the data area as plain bytes, so no blocks are laid out.
  if (type == ring::kStream || type == ring::kListener) return true;
  // The service may have changed the size; a ring that can't hold the largest allowed datagram and
  // its header is refused.
  if (ring.Word(ring::kRingSize) < ring.Word(ring::kRingLimit) + kBlock) return false;
  return PsRingFormat(ring);
}

// Tells the service to close and allows it kCloseWaitMs for that. The record stays with the
// caller.
int32_t CloseRecord(PsSockRecord& record) {
  std::array<uint8_t, 16> request{}, reply{};
  host::StoreScalar<int32_t>(request.data(), record.connection);
  host::StoreScalar<int32_t>(request.data() + 4, kCloseWaitMs);
  return host::inet::CallService(ring::kClose, request, reply) < 0 ? kPsSockFailed : kPsSockOk;
}

// No value means that the query failed, which differs from an interface whose flags are all clear.
std::optional<int32_t> FlagsOf(int32_t interface) {
  std::array<uint8_t, 4> flags{};
  if (host::inet::InterfaceControl(interface, ring::kInterfaceFlags, flags) < 0) return std::nullopt;
  return host::LoadScalar<int32_t>(flags.data());
}

bool AddressText(int32_t interface, int code, char* text, size_t capacity) {
  std::array<uint8_t, ring::kAddressSize> address{};
  if (host::inet::InterfaceControl(interface, code, address) < 0) return false;
  CopyText(text, host::inet::Address2String(address), capacity);
  return true;
}

// Takes the first running interface. If none runs, the result of the kWaitStarted call is used as
// the interface's number. A failed flags query ends the search rather than skipping that
// interface.
bool FindLocalAddress(Layer& layer) {
  std::array<int32_t, kMaxInterfaces> ids{};
  const int count = host::inet::GetInterfaceList(ids);
  if (count < 0) return false;
  for (int i = 0; i < count; ++i) {
    const auto flags = FlagsOf(ids[i]);
    if (!flags) return false;
    if (*flags & kFlagRunning) {
      return AddressText(ids[i], ring::kInterfaceAddress, layer.localAddress, sizeof layer.localAddress);
    }
  }
  std::array<uint8_t, 4> started{};
  const int id = host::inet::CallService(ring::kWaitStarted, {}, started);
  return id >= 0 && AddressText(id, ring::kInterfaceAddress, layer.localAddress, sizeof layer.localAddress);
}

// The list is fetched once, and then only the flags are polled, so an interface that is added
// during the wait is not considered.
bool ChooseInterface(Layer& layer) {
  const int count = host::inet::GetInterfaceList(layer.interfaces);
  if (count <= 0) return false;
  const host::Time start = host::Now();
  while (true) {
    for (int i = 0; i < count; ++i) {
      const auto flags = FlagsOf(layer.interfaces[i]);
      if (!flags) return false;
      if ((*flags & kFlagsBoth) == kFlagsBoth) {
        layer.chosenInterface = layer.interfaces[i];
        return true;
      }
    }
    if (host::Now() - start > kInterfaceWait) return false;
    // Spaces the passes out, so that the service is not queried without a break.
    const host::Time pause = host::Now() + kInterfacePause;
    while (host::Now() < pause) host::Idle();
  }
}

}  // namespace

// The order matters: binding comes before the first call to the service, and the interface must be
// chosen before its address is asked for. The flag is set last, so a failed start leaves the layer
// uninitialised and may be tried again.
int32_t PsSockInit() {
  Layer& layer = TheLayer();
  if (layer.initialised) return kPsSockAlreadyInitialised;
  if (!host::inet::Bind()) return kPsSockFailed;
  std::array<uint8_t, 4> reply{};
  if (host::inet::CallService(ring::kRegisterHandler, {}, reply) < 0) return kPsSockFailed;
  if (!FindLocalAddress(layer) || !ChooseInterface(layer) || layer.chosenInterface < 0) return kPsSockFailed;
  if (!AddressText(layer.chosenInterface, ring::kInterfaceSecondAddress, layer.interfaceAddress,
                   sizeof layer.interfaceAddress)) {
    return kPsSockFailed;
  }
  layer.initialised = true;
  return kPsSockOk;
}

int32_t PsSockTerm() {
  Layer& layer = TheLayer();
  if (!layer.initialised) return kPsSockNotInitialised;
  std::array<uint8_t, 4> reply{};
  // If the service refuses, the layer stays initialised and the call can be repeated.
  if (host::inet::CallService(ring::kUnregisterHandler, {}, reply) < 0) return kPsSockFailed;
  layer.initialised = false;
  layer.chosenInterface = -1;
  return kPsSockOk;
}

int32_t PsSockCreate(PsSockHandle* handle, const char* hostName, uint16_t port, const PsSockParams* params) {
  if (!handle) return kPsSockBadArgument;
  *handle = 0;
  Layer& layer = TheLayer();
  if (!layer.initialised) return kPsSockNotInitialised;
  if (!params) return kPsSockBadArgument;
  const int32_t kind = params->kind;
  if (kind < 0 || kind > static_cast<int32_t>(PsSockKind::Echo)) return kPsSockUnknownKind;
  const auto sockKind = static_cast<PsSockKind>(kind);
  // A host name is required for a stream and refused for the other kinds; below, only an echo
  // socket may do without a port.
  if ((sockKind == PsSockKind::Stream) != (hostName != nullptr)) return kPsSockBadArgument;
  if (sockKind != PsSockKind::Echo && port == 0) return kPsSockBadArgument;
  if (sockKind == PsSockKind::Datagram && params->datagramLimit < 1) return kPsSockBadArgument;

  // Indexed by the caller's kind, so the order must follow the values of PsSockKind.
  static constexpr int32_t kStackType[] = {ring::kStream, ring::kDatagram, ring::kListener, ring::kEcho};
  std::array<uint8_t, ring::kCreationSize> creation{};
  host::StoreScalar<int32_t>(creation.data() + ring::kCreationType, kStackType[kind]);
  // A datagram socket or listener binds to the given port, whereas a stream uses it as the remote
  // port below.
  const int32_t localPort = sockKind == PsSockKind::Stream ? -1 : sockKind == PsSockKind::Echo ? 1 : port;
  host::StoreScalar<int32_t>(creation.data() + ring::kCreationLocalPort, localPort);
  if (sockKind != PsSockKind::Datagram) {
    // Listeners and echo sockets pass no name at all, and a datagram socket keeps the zeroed
    // address, since each datagram names its own target.
    const auto name = sockKind == PsSockKind::Stream ? std::optional<std::string_view>(hostName) : std::nullopt;
    if (host::inet::Name2Address(name, std::span(creation).subspan(ring::kCreationAddress, ring::kAddressSize), 0, 0,
                                 0) < 0) {
      return kPsSockFailed;
    }
  }
  host::StoreScalar<int32_t>(creation.data() + ring::kCreationRemotePort, sockKind == PsSockKind::Stream ? port : 0);

  RtUnique<PsSockRecord> record = RtMake<PsSockRecord>();
  if (!record) return kPsSockFailed;
  record->type = kStackType[kind];
  record->remotePort = port;
  record->datagramLimit = sockKind == PsSockKind::Datagram ? static_cast<uint32_t>(params->datagramLimit)
                          : sockKind == PsSockKind::Echo   ? kEchoLimit
                                                           : 0;
  // The rings are allocated before the connection is created, so that running out of memory leaves
  // nothing to close at the service.
  if (!record->receive.Allocate() || !record->send.Allocate()) return kPsSockFailed;
  record->connection = host::inet::Create(creation);
  if (record->connection < 0) return kPsSockFailed;
  // Starts as a failure: if either ring can't be attached, Open is not tried and the connection is
  // closed below.
  int opened = ring::kFailure;
  if (PsRingAttach(*record, record->receive, true) && PsRingAttach(*record, record->send, false)) {
    // No peer needs to be there yet for a listener, so it is opened without waiting and a timeout
    // counts as success.
    opened = host::inet::Open(record->connection, sockKind == PsSockKind::Listener ? 0 : kOpenWaitMs);
    if (sockKind == PsSockKind::Listener && opened == ring::kTimedOut) opened = 0;
  }
  if (opened < 0) {
    CloseRecord(*record);
    return kPsSockFailed;
  }
  if (sockKind == PsSockKind::Stream || sockKind == PsSockKind::Listener) {
    // The number 1 as 32 bits, low byte first.
    std::array<uint8_t, 4> one{1, 0, 0, 0};
    if (host::inet::Control(record->connection, ring::kControlStreamOption, one) < 0) {
      CloseRecord(*record);
      return kPsSockFailed;
    }
  }
  // From here on the map owns the record, and the caller gets the handle only after everything has
  // succeeded.
  const PsSockHandle id = ++layer.lastHandle & 0x7FFF'FFFF;
  layer.sockets[id] = std::move(record);
  *handle = id;
  return kPsSockOk;
}

int32_t PsSockClose(PsSockHandle handle) {
  Layer& layer = TheLayer();
  if (!layer.initialised) return kPsSockNotInitialised;
  if (Negative(handle)) return kPsSockBadArgument;
  PsSockRecord* record = Find(handle);
  // An unknown handle is kPsSockFailed here, where the other socket calls return
  // kPsSockBadArgument.
  if (!record) return kPsSockFailed;
  // The record is erased whatever the service answers, so the handle is gone even when the result
  // is an error.
  const int32_t result = CloseRecord(*record);
  layer.sockets.erase(handle);
  return result;
}

// Success doesn't mean that everything was sent: `sent` is 0 while the previous batch is still
// with the service and may be less than `length` otherwise.
int32_t PsSockSend(PsSockHandle handle, const uint8_t* data, uint16_t length, uint16_t* sent) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !data || !sent) return kPsSockBadArgument;
  *sent = 0;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  const int32_t n = PsRingStreamWrite(record->send, {data, length});
  if (n < 0) return kPsSockFailed;
  *sent = static_cast<uint16_t>(n);
  return kPsSockOk;
}

int32_t PsSockSendTo(PsSockHandle handle, const char* address, uint16_t port, const uint8_t* data, uint16_t length,
                     uint16_t* sent) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !address || port == 0 || !data || !sent) return kPsSockBadArgument;
  *sent = 0;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  // PsRingDgramWrite treats an empty payload as an error, so an empty send is answered here,
  // before the address is even parsed.
  if (length == 0) return kPsSockOk;
  std::array<uint8_t, ring::kAddressSize> target{};
  if (!PsAddrFromText(address, target)) return kPsSockFailed;
  // Streams and listeners have a limit of zero, so this also turns them away before their ring is
  // used as blocks.
  if (length > record->datagramLimit) return kPsSockFailed;
  return PsRingDgramWrite(record->send, target, port, {data, length}, 0, sent);
}

int32_t PsSockEchoSend(PsSockHandle handle, uint8_t* queued, const char* address, uint16_t value) {
  // Cleared before the checks, so that it reads 0 on every early return.
  if (queued) *queued = 0;
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !queued || !address) return kPsSockBadArgument;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  std::array<uint8_t, ring::kAddressSize> target{};
  if (!PsAddrFromText(address, target)) return kPsSockFailed;
  std::array<uint8_t, 2> payload{};
  host::StoreScalar<uint16_t>(payload.data(), value);
  uint16_t sent = 0;
  // An echo has no port, and the flag in the block marks it for the service. Both bytes are queued
  // or neither.
  const int32_t result = PsRingDgramWrite(record->send, target, 0, payload, ring::kBlockEcho, &sent);
  *queued = sent == payload.size();
  return result;
}

int32_t PsSockRecv(PsSockHandle handle, uint8_t* buffer, uint16_t capacity, uint16_t* received) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !buffer || !received || capacity > kPsSockRingData) return kPsSockBadArgument;
  *received = 0;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  uint32_t flags = 0;
  const int32_t n = PsRingStreamRead(record->receive, {buffer, capacity}, &flags);
  if (n < 0) return kPsSockFailed;
  // The flags are filled in only when the ring has nothing unread, so kPsSockClosed can't hide
  // data that is still waiting.
  if (n == 0) return flags & ring::kPeerClosed ? kPsSockClosed : kPsSockOk;
  *received = static_cast<uint16_t>(n);
  return kPsSockOk;
}

int32_t PsSockRecvFrom(PsSockHandle handle, char* address, uint16_t* port, uint8_t* buffer, uint16_t capacity,
                       uint16_t* received) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !address || !port || !buffer || !received || capacity > kPsSockRingData) {
    return kPsSockBadArgument;
  }
  *received = 0;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  bool failed = false;
  const auto taken = PsRingDgramRead(record->receive, {buffer, capacity}, &failed);
  if (failed) return kPsSockFailed;
  // Nothing waiting is a success with a count of 0, and address and port are left as they were.
  // When a datagram is longer than the buffer the count is the cut length: 100 bytes read into 60
  // give 60.
  if (!taken) return kPsSockOk;
  PsAddrToText(taken->address, address);
  *port = static_cast<uint16_t>(taken->port);
  *received = static_cast<uint16_t>(taken->length);
  return kPsSockOk;
}

int32_t PsSockEchoRecv(PsSockHandle handle, uint8_t* got, char* address, uint16_t* value) {
  if (got) *got = 0;
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !got || !address || !value) return kPsSockBadArgument;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  std::array<uint8_t, 2> payload{};
  bool failed = false;
  const auto taken = PsRingDgramRead(record->receive, payload, &failed);
  if (failed) return kPsSockFailed;
  // The datagram's own length is compared, since the copied length is at most 2 and would hide a
  // longer one. A datagram of another size has already left the ring and is dropped, with `got`
  // still 0.
  if (!taken || taken->datagram != payload.size()) return kPsSockOk;
  *got = 1;
  *value = host::LoadScalar<uint16_t>(payload.data());
  PsAddrToText(taken->address, address);
  return kPsSockOk;
}

// Reports what a receive would find without taking it: the unread bytes of a stream, or the length
// of the next datagram alone, not the sum of those waiting.
int32_t PsSockPoll(PsSockHandle handle, uint16_t* count) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !count) return kPsSockBadArgument;
  *count = 0;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  PsSockRing& ring = record->receive;
  host::FlushDataCache();
  const int32_t state = ring.Signed(ring::kRingState);
  uint32_t flags = ring.Word(ring::kRingFlags);
  if (record->type == ring::kDatagram) {
    // For datagrams the flags come from the waiting block instead of the ring's header, so they
    // are zero when nothing waits.
    flags = 0;
    if (const auto offset = PsRingHasData(ring)) {
      *count = static_cast<uint16_t>(ring.BlockWord(*offset, ring::kBlockLength));
      flags = ring.BlockWord(*offset, ring::kBlockFlags);
    }
  } else if (state > 0) {
    *count = static_cast<uint16_t>(state);
  }
  // The count is already stored, so a closed stream can still report unread bytes. Negative states
  // other than these three are plain failures.
  if ((flags & ring::kPeerClosed) || state == kNotConnected || state == kWrongKind || state == kStackFailed) {
    return kPsSockClosed;
  }
  return state < 0 ? kPsSockFailed : kPsSockOk;
}

// Copies the text found during PsSockInit without asking the service again. The target must have
// room for kPsSockLocalAddressText characters.
int32_t PsSockLocalAddress(char* text) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (!text) return kPsSockBadArgument;
  CopyText(text, TheLayer().localAddress, kPsSockLocalAddressText);
  return kPsSockOk;
}

int32_t PsSockInterfaceAddress(char* text) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (!text) return kPsSockBadArgument;
  CopyText(text, TheLayer().interfaceAddress, kPsSockInterfaceAddressText);
  return kPsSockOk;
}

int32_t PsSockResolve(const char* hostName, char* text) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (!hostName || !text) return kPsSockBadArgument;
  std::array<uint8_t, ring::kAddressSize> address{};
  if (host::inet::Name2Address(std::string_view(hostName), address, 0, 0, 0) < 0) return kPsSockFailed;
  CopyText(text, host::inet::Address2String(address), kPsSockAddressText);
  return kPsSockOk;
}

int32_t PsSockPeerAddress(PsSockHandle handle, char* text) {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  if (Negative(handle) || !text) return kPsSockBadArgument;
  PsSockRecord* record = Find(handle);
  if (!record) return kPsSockBadArgument;
  std::array<uint8_t, ring::kInfoSize> info{};
  // Only a result of exactly 1 counts as success; the remote address is then taken from its place
  // in the reply.
  if (host::inet::Control(record->connection, ring::kControlInfo, {}, info) != 1) return kPsSockFailed;
  CopyText(text, host::inet::Address2String(std::span(info).subspan(ring::kInfoRemote)), kPsSockAddressText);
  return kPsSockOk;
}

int32_t PsSockNotifyService() {
  if (!TheLayer().initialised) return kPsSockNotInitialised;
  // Flushed first, so that the service finds the latest contents in main memory when it is
  // notified.
  host::FlushDataCache();
  return host::inet::CallService(ring::kNotify, {}, {}) < 0 ? kPsSockFailed : kPsSockOk;
}

int32_t PsSockBuildStamp(char* text, int maximum) {
  if (!text) return -512;
  if (maximum <= 0) return kPsSockOk;
  // The build passes its date ("Mmm dd yyyy") and time ("hh:mm:ss") in, from the sources' date where it is given, so
  // that equal sources build equal code.
  static constexpr char kDate[] = VORN_BUILD_DATE;
  static constexpr char kTime[] = VORN_BUILD_TIME;
  // The fixed positions used below hold only for texts of exactly 11 and 8 characters plus the
  // terminator.
  static_assert(sizeof kDate == 12 && sizeof kTime == 9);
  static constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char month[4] = {kDate[0], kDate[1], kDate[2], 0};
  const char* found = std::strstr(kMonths, month);
  // Each month takes three letters: "Mar" is found at position 6, and 6 / 3 + 1 is 3. A name that
  // is not found gives 0.
  const int monthNumber = found ? static_cast<int>(found - kMonths) / 3 + 1 : 0;
  // A day padded with a space still prints with two digits, as atoi skips the space and " 5"
  // becomes "05". The precisions cut each text field, so the separators of the time are left out.
  std::snprintf(text, static_cast<size_t>(maximum), "%.2d.%.2d.%.4s.%.2s.%.2s.%.2s", monthNumber, std::atoi(kDate + 4),
                kDate + 7, kTime, kTime + 3, kTime + 6);
  return kPsSockOk;
}

// A null target is accepted and ignored. No size is passed, so the target must have room for the
// whole version text and its terminator.
int32_t PsSockCopyVersion(char* text, const char* version) {
  if (text) std::strcpy(text, version);
  return kPsSockOk;
}

int32_t PsSockCopyBuildStamp(char* text) {
  // The stamp has 19 characters and a terminator, so it fits whole; the caller's buffer must offer
  // this many bytes.
  static constexpr int kStampText = 32;
  if (text) PsSockBuildStamp(text, kStampText);
  return kPsSockOk;
}

// ---- The OS layer

int32_t RtOsSockInit() { return PsSockInit(); }
int32_t RtOsSockTerm() { return PsSockTerm(); }
int32_t RtOsSockCreate(PsSockHandle* handle, const char* hostName, uint32_t port, const PsSockParams* params) {
  return PsSockCreate(handle, hostName, static_cast<uint16_t>(port), params);
}
int32_t RtOsSockClose(PsSockHandle handle) { return PsSockClose(handle); }
// This layer takes 32-bit numbers but passes only their low 16 bits on, so lengths, capacities,
// ports and echo values must stay within 65535.
int32_t RtOsSockSend(PsSockHandle handle, const uint8_t* data, uint32_t length, uint16_t* sent) {
  return PsSockSend(handle, data, static_cast<uint16_t>(length), sent);
}
int32_t RtOsSockSendTo(PsSockHandle handle, const char* address, uint32_t port, const uint8_t* data, uint32_t length,
                       uint16_t* sent) {
  return PsSockSendTo(handle, address, static_cast<uint16_t>(port), data, static_cast<uint16_t>(length), sent);
}
int32_t RtOsSockEchoSend(PsSockHandle handle, uint8_t* queued, const char* address, uint32_t value) {
  return PsSockEchoSend(handle, queued, address, static_cast<uint16_t>(value));
}
int32_t RtOsSockRecv(PsSockHandle handle, uint8_t* buffer, uint32_t capacity, uint16_t* received) {
  return PsSockRecv(handle, buffer, static_cast<uint16_t>(capacity), received);
}
int32_t RtOsSockRecvFrom(PsSockHandle handle, char* address, uint16_t* port, uint8_t* buffer, uint32_t capacity,
                         uint16_t* received) {
  return PsSockRecvFrom(handle, address, port, buffer, static_cast<uint16_t>(capacity), received);
}
int32_t RtOsSockEchoRecv(PsSockHandle handle, uint8_t* got, char* address, uint16_t* value) {
  return PsSockEchoRecv(handle, got, address, value);
}
int32_t RtOsSockLocalAddress(char* text) { return PsSockLocalAddress(text); }
int32_t RtOsSockInterfaceAddress(char* text) { return PsSockInterfaceAddress(text); }
int32_t RtOsSockResolve(const char* hostName, char* text) { return PsSockResolve(hostName, text); }
int32_t RtOsSockPoll(PsSockHandle handle, uint16_t* count) { return PsSockPoll(handle, count); }
int32_t RtOsSockPeerAddress(PsSockHandle handle, char* text) { return PsSockPeerAddress(handle, text); }
int32_t RtOsSockNotifyService() { return PsSockNotifyService(); }
int32_t RtOsSockBuildStamp(char* text, int maximum) { return PsSockBuildStamp(text, maximum); }

namespace {

// A lock record holds only a number; the semaphores themselves live here and are owned by the map.
std::map<int, std::unique_ptr<host::Semaphore>>& Semaphores() {
  static std::map<int, std::unique_ptr<host::Semaphore>> semaphores;
  return semaphores;
}

// Null for a null record or a number that is not in the map, which the callers turn into their
// error results.
host::Semaphore* SemaphoreOf(const RtOsLockRecord* lock) {
  if (!lock) return nullptr;
  const auto found = Semaphores().find(lock->semaphore);
  return found == Semaphores().end() ? nullptr : found->second.get();
}

}  // namespace

int32_t RtOsSemaCreate(RtOsLockRecord* lock) {
  if (!lock) return 2;
  static int lastSemaphore = 0;
  lock->owner = 0;
  // Numbers count up instead of being reused, so the record of a deleted lock finds nothing.
  lock->semaphore = ++lastSemaphore;
  // A count of 1 with a maximum of 1 makes it a lock that starts out free.
  Semaphores()[lock->semaphore] = std::make_unique<host::Semaphore>("the online library's lock", 1, 1);
  return 0;
}

int32_t RtOsSemaDelete(RtOsLockRecord* lock) {
  if (!SemaphoreOf(lock)) return 1;
  // Erasing the entry destroys the semaphore, so no thread may still be waiting on it.
  Semaphores().erase(lock->semaphore);
  return 0;
}

int32_t RtOsSemaWait(RtOsLockRecord* lock) {
  host::Semaphore* semaphore = SemaphoreOf(lock);
  return semaphore && semaphore->Wait() == host::WaitResult::Ok ? 0 : 1;
}

// The result says only whether the arguments were usable; whether the lock was obtained is in
// `taken`.
int32_t RtOsSemaPoll(RtOsLockRecord* lock, uint8_t* taken) {
  if (!lock || !lock->created || !taken) return 2;
  *taken = 0;
  if (host::Semaphore* semaphore = SemaphoreOf(lock); semaphore && semaphore->TryWait()) *taken = 1;
  return 0;
}

int32_t RtOsSemaSignal(RtOsLockRecord* lock) {
  host::Semaphore* semaphore = SemaphoreOf(lock);
  return semaphore && semaphore->Signal() ? 0 : 1;
}

int32_t RtOsThreadId(int32_t* id) {
  if (id) *id = static_cast<int32_t>(host::CurrentThread());
  return 0;
}

#pragma once

// The main processor's side of kelonet's request ring, as its outside client would speak it.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "host/memory/Memory.h"
#include "iop/kelonet/protocol.h"
#include "tests/support/TestConsole.h"

namespace kelonet::test {

struct Reply {
  int32_t result = 0;
  uint32_t length = 0;
  host::Bytes output;
  bool answered = false;
};

struct Arguments {
  uint32_t arg0 = 0, arg1 = 0, arg2 = 0, arg3 = 0;
};

class Client {
 public:
  /// Lays out a ring of `slots` requests and attaches it; the module must be loaded.
  explicit Client(uint32_t slots = 8, uint32_t modulus = 0x1'0000);
  ~Client();

  host::IopAddress Header() const { return mHeader.Start(); }
  void Attach();
  void Detach();

  /// One request by handler word; waits up to 10 s of console time for its reply.
  Reply CallHandler(uint32_t handler, Arguments arguments, size_t capacity = 0);
  /// By group and function, from the member table, which is fetched on first use.
  Reply Call(uint32_t group, uint32_t function, Arguments arguments = {}, size_t capacity = 0);
  /// The handler word of a member, or 0.
  uint32_t Handler(uint32_t group, uint32_t function);
  /// The request slot that the next call uses.
  uint32_t NextSlot() const { return mSlot; }
  /// Writes a request into the next slot without waking the module or waiting; returns the slot.
  uint32_t Place(uint32_t handler, Arguments arguments, uint32_t sequence, size_t capacity = 0);
  void Wake() const;
  /// The reply in a slot of the reply ring, if its sequence word is `sequence`.
  Reply Answer(uint32_t slot, uint32_t sequence) const;

  /// Places bytes or a zero-terminated text in I/O processor memory, for as long as the client lives.
  uint32_t Block(host::ByteView bytes, size_t size = 0);
  uint32_t Text(std::string_view text);

 private:
  uint32_t mSlots;
  uint32_t mModulus;
  host::IopBuffer mHeader, mRequests, mStaging, mDmaIds;
  host::EeBuffer mReplies, mOutput;
  std::vector<host::IopBuffer> mBlocks;
  std::map<uint64_t, uint32_t> mTable;
  uint32_t mSlot = 1;
  uint32_t mSequence = 1;
};

/// Host `host` of a subnet of loopback of this process's own, such as "127.38.201.2": tests that take the fixed
/// ports of the protocol must not meet those that run at the same time in other processes.
std::string PrivateAddress(int host);

/// Saves a combination on the first card and brings the network up with it; false when it does not come online.
bool StartNetwork(Client& client);

/// A game packet as the game link carries it.
struct GamePacket {
  uint8_t kind = 0;
  host::Bytes payload;
  bool operator==(const GamePacket&) const = default;
};

/// The client's side of a game link: records to send, and pushes of received ones into its memory.
class GameLinkClient {
 public:
  /// Over a link that 'gmut' 'comp' gave.
  GameLinkClient(Client& client, uint32_t link);
  uint32_t Handle() const { return mHandle; }

  /// Lays the packets out as send records and sends them; the result of 'send'.
  int32_t Send(const std::vector<GamePacket>& packets);
  /// The packets of the pushes that have arrived, arming the next push as each is taken.
  std::vector<GamePacket> Take();

 private:
  void Arm();

  Client& mClient;
  uint32_t mHandle = 0;
  host::EeBuffer mPush;
  bool mArmed = false;
};

/// A console with kelonet loaded.
class KelonetTest : public ::test::ConsoleTest {
 protected:
  KelonetTest();
};

}  // namespace kelonet::test

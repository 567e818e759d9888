#pragma once

#include "vorn/core/msg/Message.h"

/// Makes messages from their type ids, and writes and reads them as bytes.
/// The readers answer null for an unknown id, and whenever the stream has failed: a packet or sequence that was cut
/// short would otherwise hand on a message whose fields were never read.
class MessageRegistry {
 public:
  using Creator = std::unique_ptr<Message> (*)();

  /// The latest registration of an id holds.
  static void Register(int typeId, Creator creator);
  static std::unique_ptr<Message> Create(int typeId);

  /// The file framing: a marker byte, a 32-bit type id, the body. Messages nested too deeply fail the stream, so that a
  /// damaged sequence cannot recurse until the stack runs out.
  static void Write(OBStream& out, const Message& message);
  static std::unique_ptr<Message> Read(IBStream& in);

  /// The network framing: a 16-bit type id, the body.
  static void WriteNet(OBStream& out, const Message& message);
  static std::unique_ptr<Message> ReadNet(IBStream& in);
};

/// A static one registers the classes.
template <class... Classes>
struct MessageRegistrar {
  MessageRegistrar() { (MessageRegistry::Register(Classes::kTypeId, Create<Classes>), ...); }

  template <class T>
  static std::unique_ptr<Message> Create() {
    return std::make_unique<T>();
  }
};

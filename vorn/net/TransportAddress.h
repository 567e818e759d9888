#pragma once

#include <cstdint>

class IBStream;
class OBStream;

/// A console's network address. A new one is empty.
// TODO(network): the transport's own address record replaces this one when the network play is built.
class TransportAddress {
 public:
  virtual ~TransportAddress() = default;

  virtual void Save(OBStream& out) const;
  virtual void Load(IBStream& in);

  bool IsEmpty() const { return ip == 0 && port == 0; }
  bool operator==(const TransportAddress&) const = default;

  uint32_t ip = 0;
  uint16_t port = 0;
};

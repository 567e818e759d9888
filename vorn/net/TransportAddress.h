#pragma once

#include <ostream>

#include "vorn/core/ZuStr.h"

class IBStream;
class OBStream;

/// The network address of a game, as its descriptor carries and stores it: three texts and a port. A new one is
/// empty, with port -1.
class TransportAddress {
 public:
  TransportAddress() = default;
  TransportAddress(const ZuStr& first, const ZuStr& second, const ZuStr& third, int port)
      : first(first), second(second), third(third), port(port) {}
  virtual ~TransportAddress() = default;

  virtual void Save(OBStream& out) const;
  /// A text longer than the stream fails it.
  virtual void Load(IBStream& in);
  virtual void Print(std::ostream& out) const;

  const ZuStr& GetFirst() const { return first; }
  const ZuStr& GetSecond() const { return second; }
  const ZuStr& GetThird() const { return third; }
  int GetPort() const { return port; }

  bool IsEmpty() const { return first.View().empty() && second.View().empty() && third.View().empty() && port == -1; }
  bool operator==(const TransportAddress&) const = default;

 private:
  ZuStr first;
  ZuStr second;
  ZuStr third;
  int port = -1;
};

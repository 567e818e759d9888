/*
 * Stores a game's address as three texts and a 32-bit port; Save and Load must keep the same
 * order.
 */
#include "vorn/net/TransportAddress.h"

#include "vorn/core/stream/BinStream.h"

void TransportAddress::Save(OBStream& out) const { out << first << second << third << int32_t{port}; }

void TransportAddress::Load(IBStream& in) { in >> first >> second >> third >> port; }

void TransportAddress::Print(std::ostream& out) const {
  out << "[TransportAddress " << first << " " << second << " " << third << " " << port << "]";
}

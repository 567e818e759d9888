#include "vorn/net/TransportAddress.h"

#include "vorn/core/stream/BinStream.h"

void TransportAddress::Save(OBStream& out) const { out << ip << port; }

void TransportAddress::Load(IBStream& in) { in >> ip >> port; }

/*
 * Turns 32-bit I/O processor addresses into host-side texts and blocks, with 0 answered before
 * memory is looked at.
 */
#include "iop/kelonet/Instances.h"

namespace kelonet {

std::string TextAt(uint32_t address, size_t limit) {
  if (address == 0) return "";
  const host::ByteSpan memory = host::IopMemory().From(host::IopAddress{address});
  const auto text = host::AsText(memory.first(std::min(memory.size(), limit)));
  // Without a zero, find gives npos and the whole limited span is kept.
  return std::string(text.substr(0, text.find('\0')));
}

std::optional<host::ByteSpan> BlockAt(uint32_t address, size_t size) {
  if (address == 0) return std::nullopt;
  return host::IopMemory().TryAt(host::IopAddress{address}, size);
}

}  // namespace kelonet

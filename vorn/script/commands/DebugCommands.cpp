// Commands with which a developer looks into the running program.

#include <cstdlib>
#include <sstream>
#include <vector>

#include "vorn/core/Console.h"
#include "vorn/core/SpewRouter.h"
#include "vorn/core/Zone.h"
#include "vorn/script/ZuModule.h"

namespace {

// Only an empty call gets the listing; any other call must pass the two-argument check before the
// strings are read.
ZuResult Spew(const ZuArgs& args) {
  if (args.Count() == 0) {
    std::ostringstream listing;
    listing << "Spew Connections:\n";
    SpewRouter::Get().Print(listing);
    return ZuStr(listing.str());
  }
  args.Require(2, "requires arguments: ZuStr, ZuStr");
  const ZuStr from = args.String(0), to = args.String(1);
  SpewRouter::Get().Connect(from, to);
  return {};
}

void PrintTrace(const ZuArgs& args) {
  args.Require(1, "requires 1 arg");
  ConsolePrint((args.Text(0) + '\n').c_str());
}

void ProbeHeap() {
  constexpr int kMostBlocks = 8192;
  constexpr int kOverhead = 16;
  for (const int size : {2048, 256}) {
    std::vector<void*> blocks;
    // The cap is tested before malloc, so no block is allocated and then left out of the list that
    // frees it. The loop ends at 8192 blocks or at the first null.
    for (void* block; blocks.size() < kMostBlocks && (block = std::malloc(size));) blocks.push_back(block);
    const int count = static_cast<int>(blocks.size());
    // The total counts 16 extra bytes per block: 8192 blocks of 256 print as 8192 * 272 = 2228224
    // bytes.
    ConsolePrintf("Able to allocate %d blocks of size %d (%d bytes total)\n", count, size, count * (size + kOverhead));
    // Freed before the next size is tried, so the two counts do not compete for memory.
    for (void* block : blocks) std::free(block);
  }
}

const ZuCommand kSpew("spew", Spew);
const ZuCommand kTrace("trace", PrintTrace);
const ZuCommand kMemlogTerm("memlog_term", ProbeHeap);
const ZuCommand kZoneDump("zone_dump", ZoneDump);

}  // namespace

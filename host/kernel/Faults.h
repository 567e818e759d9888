#pragma once

namespace host {

/// What a test can make fail.
enum class FaultSite { Disc, File, Card, Network, RealTimeClock, ModuleLoad, SifDma, IopMemory };

/// Makes `count` operations in a row fail, beginning with the `nth` from now (1 is the next).
void InjectFault(FaultSite site, int nth = 1, int count = 1);

/// A device asks this once for each operation.
bool ShouldFail(FaultSite site);

/// How often the site has been asked, so that a test can try a fault at each operation in turn.
int OperationCount(FaultSite site);

}  // namespace host

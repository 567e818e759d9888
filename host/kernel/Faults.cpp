/*
 * Counts the operations of each site in a plan that is kept as a device, so resetting the console
 * forgets counts and injected faults alike.
 */
#include "host/kernel/Faults.h"

#include <map>

#include "host/kernel/Device.h"

namespace host {
namespace {

struct FaultPlan {
  int operations = 0;
  int firstFailure = 0;
  int failures = 0;
};

FaultPlan& PlanOf(FaultSite site) { return Device<std::map<FaultSite, FaultPlan>>()[site]; }

}  // namespace

void InjectFault(FaultSite site, int nth, int count) {
  FaultPlan& plan = PlanOf(site);
  plan.firstFailure = plan.operations + nth;
  plan.failures = count;
}

bool ShouldFail(FaultSite site) {
  FaultPlan& plan = PlanOf(site);
  // After 4 operations, `nth` 2 and `count` 3 put firstFailure at 6, so operations 6, 7 and 8
  // fail.
  const int sinceFirst = ++plan.operations - plan.firstFailure;
  return sinceFirst >= 0 && sinceFirst < plan.failures;
}

int OperationCount(FaultSite site) { return PlanOf(site).operations; }

}  // namespace host

/*
 * Formats a message and prints it unless the same line has appeared before or 64 different ones
 * have. On the paths' thread the line is deferred instead, and passes through ReportOnce again
 * when the console waits, so that thread never touches the set.
 */
#include "host/gfx/device/Report.h"

#include <set>
#include <string>

#include "host/base/Format.h"
#include "host/gfx/device/PathsThread.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"

namespace host::gfx {
namespace {

constexpr size_t kMaxReports = 64;

struct Reports {
  std::set<std::string> printed;
};

}  // namespace

void ReportOnce(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string line = FormatList(format, arguments);
  va_end(arguments);
  if (OnPathsThread()) return DeferReport(std::move(line));
  std::set<std::string>& printed = Device<Reports>().printed;
  if (printed.size() == kMaxReports) return;
  if (printed.insert(line).second) Printf("graphics: %s\n", line.c_str());
}

}  // namespace host::gfx

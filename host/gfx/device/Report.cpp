#include "host/gfx/device/Report.h"

#include <set>
#include <string>

#include "host/base/Format.h"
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
  std::set<std::string>& printed = Device<Reports>().printed;
  if (printed.size() == kMaxReports) return;
  va_list arguments;
  va_start(arguments, format);
  const std::string line = FormatList(format, arguments);
  va_end(arguments);
  if (printed.insert(line).second) Printf("graphics: %s\n", line.c_str());
}

}  // namespace host::gfx

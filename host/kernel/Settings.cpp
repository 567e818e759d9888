/*
 * Builds the one shared Settings on the first call, so every caller sees the same changes.
 */
#include "host/kernel/Settings.h"

namespace host {

Settings& GetSettings() {
  static Settings settings;
  return settings;
}

}  // namespace host

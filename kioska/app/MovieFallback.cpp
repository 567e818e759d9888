// TODO(movie): stand-ins that keep the menu linked until the movie player is in; its own definitions replace these.

#include "host/kernel/System.h"
#include "kioska/movie/Movie.h"

namespace kioska {

[[gnu::weak]] MovieOutcome MoviePlay(std::string_view path, int) {
  host::Printf("movie player missing, skipping %.*s\n", static_cast<int>(path.size()), path.data());
  return MovieOutcome::Ended;
}

[[gnu::weak]] int MovieVBlankStep(int) { return 0; }
[[gnu::weak]] int MovieStartup() { return 0; }
[[gnu::weak]] int MovieShutdown() { return 0; }

}  // namespace kioska

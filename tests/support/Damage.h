#pragma once

#include <functional>

#include "host/base/Bytes.h"

namespace test {

/// Feeds `read` up to `copies` truncated and as many bit-flipped copies of `good`, the same ones on every run.
/// It may accept a copy, refuse it or halt the console; a crash, a hang or an exception is the failure looked for.
void FeedDamagedCopies(host::ByteView good, const std::function<void(host::ByteView)>& read, int copies = 200);

}  // namespace test

#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/profile/avatar/VornAppearance.h"

class IBStream;
class OBStream;

/// One remix without its musical data: the level it was made on, its name, its file, when it was saved, who made it
/// and the album it belongs to. A plain record that owns everything it holds.
///
/// The album form is what the remix-sharing packets carry. Reading it fails the stream, and leaves the record as it
/// was, when a length or the creator count is more than the bytes that are left.
struct RemixInfo {
  /// The creators that a remix's panel shows; a record from a card or a peer may hold more.
  static constexpr int kMaxCreators = 4;

  OBStream& Save(OBStream& out) const;
  IBStream& Load(IBStream& in);

  ZuStr levelName;
  ZuStr remixName;
  ZuStr fileName;
  ZuStr date;
  uint8_t gameOk = 0;
  bool factory = false;
  std::vector<VornAppearance> creators;
  int32_t albumNumber = 0;

  bool operator==(const RemixInfo&) const = default;
};

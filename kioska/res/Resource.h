#pragma once

// The base of everything that the resource manager holds, and of the drawable textures.

#include <cstdint>

#include "host/memory/Memory.h"

namespace kioska {

/// The resource types of the tables.
enum class ResType : uint8_t {
  Texture = 100,
  MultiTexture = 101,
  Model = 110,
  Font = 120,
  Text = 130,
  End = 255,  ///< ends a table; marks a free slot
};

class Resource {
 public:
  virtual ~Resource() = default;
  virtual ResType Type() const = 0;
};

/// A texture that uploads itself, with its palette and mip levels, into the shared texture areas and then sets the
/// texture registers. Whoever draws with it runs Upload first, or calls CallAddr from its own chain.
class MapRes : public Resource {
 public:
  /// 0, or -1 when the texture has no chain.
  virtual int Upload() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  /// Bytes a pixel: 1, 3 or 4.
  virtual int Depth() const = 0;
  /// The register packet's second entry, the one after TEXFLUSH: CLAMP_1 or TEX0_1, depending on the kind.
  virtual uint64_t Tag() const = 0;
  /// The register packet, for callers that send only the registers.
  virtual host::EeAddress FlushTag() const = 0;
  /// The DMA address of the upload that returns to its caller.
  virtual uint32_t CallAddr() const = 0;
  virtual host::EeAddress ClutAddr() const = 0;
  virtual host::EeAddress PicAddr() const = 0;
};

}  // namespace kioska

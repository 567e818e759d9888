#pragma once

// The engine's vectors as the host's four-float vectors and quadwords, the form that the console's packets carry.

#include "host/gfx/VectorMath.h"
#include "vorn/render/core/math/Vector.h"

namespace Rnd {

/// A colour or a homogeneous point as it stands.
constexpr host::gfx::Vector ToGfx(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
/// A vector with the given w: 0 for a direction, 1 for a point.
constexpr host::gfx::Vector ToGfx(const Vector3& v, float w) { return {v.x, v.y, v.z, w}; }
/// Beside the host's own for its vectors.
inline host::gfx::Quadword ToQuadword(const Vector4& v) { return host::gfx::ToQuadword(ToGfx(v)); }

}  // namespace Rnd

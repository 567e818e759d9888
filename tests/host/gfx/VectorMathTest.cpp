/*
 * Checks the vector and matrix routines against results worked out by hand, with points as row
 * vectors, so the leftmost matrix of a product acts first.
 */
#include <gmock/gmock.h>

#include <numbers>

#include "host/gfx/VectorMath.h"

namespace host::gfx {
namespace {

float Distance(const Vector& a, const Vector& b) { return std::sqrt(Dot(a - b, a - b)); }

TEST(VectorMath, RotatesAboutZFirstAndInverts) {
  constexpr float kQuarter = std::numbers::pi_v<float> / 2;
  const Matrix m = Rotation({kQuarter, 0, kQuarter}) * Translation({10, 20, 30});
  const Vector point{1, 0, 0, 1};
  EXPECT_LT(Distance(point * m, {10, 20, 31}), 1e-5);
  EXPECT_LT(Distance(point * m * RigidInverse(m), point), 1e-5);
  EXPECT_EQ(Normalised({0, 0, 0, 1}), (Vector{0, 0, 0, 1}));
}

TEST(VectorMath, ProjectsIntoTheWindow) {
  const Matrix m =
      CameraMatrix({0, 0, -1}, {0, 0, 2}, {0, 1, 0}) * ViewScreenMatrix({320, 1, 1, 2048, 2048, 0, 1000, 1, 5});
  // This point is at depth 1, so x is 2048 + 0.5 * 320 = 2208 in sixteenths; the next, at depth 5,
  // gets 2048 + 5 * 320 / 5 = 2368.
  EXPECT_THAT(Project({0.5f, -0.25f, 0, 1}, m), testing::ElementsAre(2208 * 16, 1968 * 16, 1000 * 16, 16));
  EXPECT_THAT(Project({5, 0, 4, 1}, m), testing::ElementsAre(2368 * 16, 2048 * 16, 0, 16));
  // At depth 0 the division has no finite result, and the coordinate saturates.
  EXPECT_EQ(Project({1, 0, -1, 1}, m)[0], INT32_MAX);
}

}  // namespace
}  // namespace host::gfx

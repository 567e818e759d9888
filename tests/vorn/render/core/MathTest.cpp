/*
 * Checks the rotation, geometry and line-mapping maths against numbers worked out by hand, and
 * what a profiler keeps when its frame restarts. Vectors are rows that stand to the left of a
 * matrix, so a product applies its left factor first. Results that pass through trigonometry are
 * compared within a tolerance, while simple arithmetic must match exactly. The tests share no
 * state and can run in any order.
 */
#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/core/Profiler.h"
#include "vorn/render/core/math/LinearMap.h"

namespace test {
namespace {

TEST(Rotations, AgreeInAllThreeForms) {
  // A fixed reference value. The loop below compares the forms only with one another, so it would
  // not notice an error common to them.
  EXPECT_TRUE(Near(Matrix3::FromEuler({0.3f, -0.7f, 1.1f}).row0, {0.5166f, 0.5953f, 0.6154f}));
  // The x angles stay within a quarter turn either way, while y and z go almost to a half turn.
  // Within these ranges a matrix gives back the same three angles.
  for (const Vector3& angles : {Vector3{0.3f, -0.7f, 1.1f}, {0.1f, 3, 0}, {0, 0.2f, 3}, {-1, 3, 3}}) {
    const Matrix3 m = Matrix3::FromEuler(angles);
    for (const Quat& q : {Quat::FromEuler(angles), Quat::FromMatrix(m)}) {
      for (int row = 0; row < 3; ++row) EXPECT_TRUE(Near(q.ToMatrix()[row], m[row]));
    }
    Vector3 found, scale;
    // A mirrored matrix shows only that its handedness is negative, not which axis was flipped.
    // The sign is reported on z, so z carries the minus here.
    ScaleMatrixRows({2, 3, -4}, m).ToEulerScale(found, scale);
    EXPECT_TRUE(Near(found, angles));
    EXPECT_TRUE(Near(scale, {2, 3, -4}));
  }
}

TEST(Rotations, AZeroScaleSpoilsOnlyItsOwnRow) {
  // A row of no length leaves the handedness negative, so z is divided by -2; the row itself, divided by 0, turns
  // into the largest numbers: as an X row it points e.y a quarter turn back, as a Y row it locks the gimbal.
  const struct {
    Matrix3 m;
    Vector3 angles, scale;
  } cases[] = {{{{0, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {0, -kHalfPi, 0}, {0, 2, -2}},
               {{{2, 0, 0}, {0, 0, 0}, {0, 0, 2}}, {kHalfPi, 0, 0}, {2, 0, -2}}};
  for (const auto& c : cases) {
    Vector3 angles, scale;
    c.m.ToEulerScale(angles, scale);
    EXPECT_TRUE(Near(angles, c.angles)) << c.scale.x;
    EXPECT_EQ(scale, c.scale) << c.scale.x;
  }
}

TEST(Rotations, SlerpExtrapolatesAndTakesTheShorterArc) {
  // A quaternion and its negative stand for the same rotation, but the straight path from the
  // identity to the negated one goes the long way round.
  const Quat quarter = Quat::FromAxisAngle({0, 0, 1}, kHalfPi), negated = {0, 0, -quarter.z, -quarter.w};
  // A third of 90 degrees, taken backwards, is -30.
  EXPECT_TRUE(Near(Quat::Slerp({}, quarter, -1.0f / 3).ToMatrix().ToEuler(), {0, 0, Radians(-30)}));
  // The long way would end at -135 degrees instead of 45.
  EXPECT_TRUE(Near(Quat::Slerp({}, negated, 0.5f).ToMatrix().ToEuler(), {0, 0, Radians(45)}));
  // From 3 to -3 the short way passes through pi, and its middle is pi itself. A plain average
  // would give 0.
  EXPECT_TRUE(Near(Euler::LerpShortest({3, 0, 0}, {-3, 1, 0}, 0.5f), {kPi, 0.5f, 0}));
}

TEST(Geometry, SegmentsHitTrianglesFromTheAllowedSideOnly) {
  // A triangle in the plane z = 0 whose normal points up. Its slanted edge is the line x + y = 2.
  const Triangle floor = {{}, {2, 0, 0}, {0, 2, 0}, {0, 0, 4}};
  const Segment down = {{0.5f, 0.5f, 1}, {0.5f, 0.5f, -3}}, up = {down.end, down.start};
  // The first segment crosses the plane at x + y = 3, outside the triangle. The second lies in the
  // plane, so there is no single crossing point.
  const Segment beside = {{1.5f, 1.5f, 1}, {1.5f, 1.5f, -1}}, coplanar = {{-1, 0.5f, 0}, {3, 0.5f, 0}};
  float t = 0;
  EXPECT_TRUE(down.IntersectTriangle(floor, CullMode::CW, t));
  // Going from z = 1 to z = -3, the segment meets the plane after one of its four units.
  EXPECT_EQ(t, 0.25f);
  EXPECT_FALSE(up.IntersectTriangle(floor, CullMode::CW, t));
  EXPECT_TRUE(up.IntersectTriangle(floor, CullMode::CCW, t));
  EXPECT_FALSE(beside.IntersectTriangle(floor, CullMode::NoCull, t));
  EXPECT_FALSE(coplanar.IntersectTriangle(floor, CullMode::NoCull, t));
}

TEST(Geometry, FindsAndCullsSpheres) {
  const Sphere through = Sphere::Through4({3, 2, 3}, {-1, 2, 3}, {1, 4, 3}, {1, 2, 5});
  EXPECT_TRUE(Near(through.centre, {1, 2, 3}));
  EXPECT_NEAR(through.radius, 2, 1e-4);
  Sphere grown = {{}, 1};
  grown.GrowToContain({{4, 0, 0}, 1});
  // The spheres cover -1 to 1 and 3 to 5 on the x axis. Together that is -1 to 5: centre 2, radius
  // 3.
  EXPECT_EQ(grown, (Sphere{{2, 0, 0}, 3}));

  Frustum frustum;
  // Depth runs along y. With a quarter-turn field and a ratio of 0.5, the half width at depth 10
  // is 10 and the half height 5, so z = 4 is inside and z = 6 is not.
  frustum.Set(1, 100, kHalfPi, 0.5f);
  EXPECT_TRUE(frustum.PointInside({9, 10, 4}));
  EXPECT_FALSE(frustum.PointInside({0, 10, 6}));
  // This sphere reaches back to exactly 100, the far plane, and touching doesn't count as outside.
  // The next one ends at 101.
  EXPECT_FALSE(frustum.SphereOutside({{0, 102, 0}, 2}));
  EXPECT_TRUE(frustum.SphereOutside({{0, 103, 0}, 2}));
}

TEST(LinearMap, ClampsAFallingLine) {
  LinearMap map = {.x0 = 0, .x1 = 100, .y0 = 10, .y1 = -10};
  // Fit works out the output bounds that Eval clamps to. On a falling line y1 is the lower one, so
  // the two have to change places.
  map.Fit();
  EXPECT_EQ(map.minOut, -10);
  EXPECT_EQ(map.maxOut, 10);
  // The line is 10 - x / 5. For 63 that is -2.6, which is cut towards zero to -2; -50 and 500 are
  // clamped to the ends.
  for (const auto& [x, y] : {std::pair{-50, 10}, {25, 5}, {63, -2}, {500, -10}}) EXPECT_EQ(map.Eval(x), y) << x;
}

TEST(Profiler, RestartingTheFrameTimerClearsItAndTheWordsBesideIt) {
  Profiler profiler;
  profiler.FrameTimer() = {.startTick = 1, .accumTicks = 500, .nesting = 3};
  profiler.FrameWords() = {7, 8};
  profiler.RestartFrame();
  EXPECT_EQ(profiler.FrameTimer().accumTicks, 0u);
  // The nesting goes to 1 and not to 0, because a restarted timer is already running.
  EXPECT_EQ(profiler.FrameTimer().nesting, 1);
  EXPECT_EQ(profiler.FrameWords(), (std::array<uint32_t, 2>{0, 0}));
}

TEST(Rotations, MatrixProductsMayWriteOverEitherInput) {
  const Matrix3 quarter = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  const Matrix3 twice = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  Matrix3 product;
  Matrix3::Multiply(quarter, twice, product);
  Vector3 v = {1, 0, 0};
  // The input vector is also the output. Writing x before y and z are worked out would spoil them.
  // The quarter turn takes (1, 0, 0) to (0, 1, 0), and the scale then doubles it.
  Matrix3::MultiplyVector(v, product, v);
  EXPECT_EQ(v, (Vector3{0, 2, 0}));
  const Matrix3 a = Matrix3::FromEuler({0.3f, -0.7f, 1.1f}), b = Matrix3::FromEuler({1, 0.2f, -0.4f});
  Matrix3 expected;
  Matrix3::Multiply(a, b, expected);
  Matrix3 intoA = a, intoB = b;
  Matrix3::Multiply(intoA, b, intoA);
  Matrix3::Multiply(a, intoB, intoB);
  EXPECT_EQ(intoA, expected);
  EXPECT_EQ(intoB, expected);
  Vector3 row = b.row1;
  Matrix3 m = b;
  // The hardest overlap: the row is the input vector, the output and a part of the matrix at once.
  // The expected value therefore uses copies taken beforehand.
  Matrix3::MultiplyVector(m.row1, m, m.row1);
  EXPECT_EQ(m.row1, row * b);
  Vector4 colour = {0, 0, 0.4f, 1};
  Vector4::Scale(colour, 2, colour);
  // The fourth component is scaled like the others and is not clamped to 1.
  EXPECT_EQ(colour, (Vector4{0, 0, 0.8f, 2}));

  const Transform first = {a, {1, 2, 3}}, then = {b, {-4, 0, 5}};
  Transform placed;
  Transform::Multiply(first, then, placed);
  // The first position is rotated by the second transform and only then moved by it.
  EXPECT_EQ(placed.pos, (Vector3{1, 2, 3} * b + Vector3{-4, 0, 5}));
  Transform overFirst = first, overThen = then;
  Transform::Multiply(overFirst, then, overFirst);
  Transform::Multiply(first, overThen, overThen);
  EXPECT_EQ(overFirst, placed);
  EXPECT_EQ(overThen, placed);
  Vector3 sum = {1, 2, 3};
  Vector3::Sub(sum, {1, 2, 0}, sum);
  Vector3::Add(sum, sum, sum);
  Vector3::Normalize(sum, sum);
  // The steps give (0, 0, 3), then (0, 0, 6), then length 1.
  EXPECT_EQ(sum, (Vector3{0, 0, 1}));
}

}  // namespace
}  // namespace test

// Motion queries (speed against its threshold, the linked point and node), the vector operations
// (the normal component removed, the angle between vectors with their axis) and the proximity and
// angle routines (radius tests, the distance to a segment, the signed wrap, the angle pair).
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "script/typed_values/typed_values_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace tv = ::tavo::script::typed_values;

inline constexpr uint32_t kNode = 0x82960000;
inline constexpr uint32_t kGlobal = 0x82960100;
inline constexpr uint32_t kObj = 0x82960200;
inline constexpr uint32_t kCell = 0x82960240;
inline constexpr uint32_t kMotion = 0x82960400;
inline constexpr uint32_t kSub = 0x82960800;
inline constexpr uint32_t kA = 0x82962000;
inline constexpr uint32_t kB = 0x82962010;
inline constexpr uint32_t kC = 0x82962020;
inline constexpr uint32_t kOut = 0x82962030;
inline constexpr uint32_t kOut2 = 0x82962040;
inline constexpr uint32_t kSentinel = 0xA5A5A5A5;

using Floats = std::vector<float>;

class MotionGeometryTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82BD6D08, 5.0f);      // speed threshold
    PlantFloat(0x82005DC4, 180.0f);    // H
    PlantFloat(0x82005DC8, 90.0f);     // L
    PlantFloat(0x8200938C, 360.0f);    // P
    PlantFloat(0x820092CC, 12345.0f);  // degenerate segment
    PlantU32(kNode + 4, kObj);
    PlantU32(kNode + 36, kGlobal);
    PlantU32(kObj + 8, kCell);
    PlantU32(kCell, kMotion);
    PlantU32(kMotion + 328, kSub);
  }
  void PlantVector(uint32_t address, const Floats& v) {
    for (size_t i = 0; i < 3; ++i)
      PlantFloat(address + 4 * static_cast<uint32_t>(i), v[i]);
  }
  Floats ReadVector(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
};

TEST_F(MotionGeometryTest, SpeedAboveThreshold) {
  struct Case {
    float speed;
    uint32_t result;
    float out;
  };
  for (const Case& c : std::vector<Case>{{5.0f, 0, 0.0f}, {5.5f, 1, 5.5f}, {-9.0f, 0, 0.0f}}) {
    PlantFloat(kSub + 288, c.speed);
    PlantFloat(kOut, 77.0f);
    EXPECT_EQ(tv::kGetSpeedAboveThreshold(kNode, kOut), c.result) << c.speed;
    EXPECT_EQ(ReadFloat(kOut), c.out);
    EXPECT_EQ(tv::kGetSpeedAboveThreshold(kNode, 0), c.result);
  }
  PlantU32(kMotion + 328, 0);
  PlantFloat(kOut, 77.0f);
  EXPECT_EQ(tv::kGetSpeedAboveThreshold(kNode, kOut), 0u);
  EXPECT_EQ(ReadFloat(kOut), 0.0f);
  PlantU32(kCell, 0);
  EXPECT_EQ(tv::kGetSpeedAboveThreshold(kNode, kOut), 0u);
  EXPECT_EQ(tv::kGetSpeedAboveThreshold(0, kOut), 0u);
}

TEST_F(MotionGeometryTest, LinkedPointAndNode) {
  PlantVector(kSub + 52, {1, 2, 3});
  PlantU32(kOut, kSentinel);
  PlantU32(kSub + 4, 0xFFFFFFFE);
  EXPECT_EQ(tv::kGetMotionLinkPoint(kNode, kOut), 0u);
  EXPECT_EQ(ReadU32(kOut), kSentinel);
  PlantU32(kSub + 4, 1);
  EXPECT_EQ(tv::kGetMotionLinkPoint(kNode, kOut), 1u);
  EXPECT_EQ(ReadVector(kOut), (Floats{1, 2, 3}));

  PlantU32(kMotion + 636, 0x82964000);
  PlantU32(kMotion + 12, ~4u);
  EXPECT_EQ(tv::kGetMotionLinkNode(kNode), 0u);
  PlantU32(kMotion + 12, 4);
  EXPECT_EQ(tv::kGetMotionLinkNode(kNode), 0x82964000u);
  EXPECT_EQ(tv::kGetMotionLinkNode(0), 0u);
  PlantU32(kCell, 0);
  EXPECT_EQ(tv::kGetMotionLinkNode(kNode), 0u);
}

TEST_F(MotionGeometryTest, RemoveNormalComponent) {
  struct Case {
    Floats v, n, out;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3}, {0, 0, 1}, {1, 2, 0}},
      {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}},  // perpendicular: unchanged
      {{2, 2, 0}, {0.5f, 0.5f, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    PlantVector(kA, c.v);
    PlantVector(kB, c.n);
    tv::kRemoveNormalComponent(kOut, kA, kB);
    EXPECT_EQ(ReadVector(kOut), c.out);
    tv::kRemoveNormalComponent(kA, kA, kB);  // into v itself
    EXPECT_EQ(ReadVector(kA), c.out);
  }
}

TEST_F(MotionGeometryTest, AngleBetweenVectors) {
  PlantVector(kA, {2, 0, 0});
  PlantVector(kB, {0, 3, 0});
  PlantVector(kC, {9, 9, 9});
  EXPECT_EQ(tv::kAngleBetweenVectors(kA, kB, kC), std::acos(0.0f));
  EXPECT_EQ(ReadVector(kC), (Floats{0, 0, 1}));
  // Parallel: the arc cosine of one, the zero axis left as it is.
  PlantVector(kB, {4, 0, 0});
  EXPECT_EQ(tv::kAngleBetweenVectors(kA, kB, kC), 0.0f);
  EXPECT_EQ(ReadVector(kC), (Floats{0, 0, 0}));
  // Opposite: clamped to the arc cosine of -1.
  PlantVector(kB, {-4, 0, 0});
  EXPECT_EQ(tv::kAngleBetweenVectors(kA, kB, 0), std::acos(-1.0f));
  // A zero vector: zero, the axis untouched.
  PlantVector(kA, {0, -0.0f, 0});
  PlantU32(kC, kSentinel);
  EXPECT_EQ(tv::kAngleBetweenVectors(kA, kB, kC), 0.0f);
  EXPECT_EQ(ReadU32(kC), kSentinel);
}

TEST_F(MotionGeometryTest, RadiusTests) {
  struct Case {
    Floats a, b;
    float radius;
    uint32_t within;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float above = std::nextafter(2.0f, 3.0f);
  const std::vector<Case> cases = {
      {{1, 1, 1}, {1, 1, 1}, 0, 1},     {{0, 0, 0}, {2, 0, 0}, 2, 1},      // on the boundary
      {{0, 0, 0}, {above, 0, 0}, 2, 0}, {{0, 0, 0}, {0, 0, 2}, -2, 1},     // the radius squared
      {{0, 0, 0}, {0, 3, 0}, -2, 0},    {{nan, 0, 0}, {100, 0, 0}, 1, 1},  // unordered: within
  };
  for (const Case& c : cases) {
    PlantVector(kA, c.a);
    PlantVector(kB, c.b);
    EXPECT_EQ(tv::kIsWithinDistance(kA, kB, c.radius), c.within);
    // From a node at a: its position is written whatever the answer.
    PlantVector(kGlobal + 52, c.a);
    PlantVector(kOut, {7, 7, 7});
    EXPECT_EQ(tv::kIsNodeWithinDistance(kNode, kB, 0, kOut, c.radius), c.within);
    EXPECT_EQ(ReadU32(kOut + 4), ReadU32(kA + 4));
  }
}

TEST_F(MotionGeometryTest, DistanceToSegment) {
  struct Case {
    const char* name;
    Floats p, a, b;
    float distance;
  };
  const std::vector<Case> cases = {
      {"beside the segment", {1, 2, 0}, {0, 0, 0}, {4, 0, 0}, 2},
      {"beyond b on the line", {8, 0, 0}, {0, 0, 0}, {4, 0, 0}, 0},
      {"a equals b", {1, 1, 1}, {3, 3, 3}, {3, 3, 3}, 12345},
      {"behind a", {-3, 4, 0}, {0, 0, 0}, {4, 0, 0}, 5},
  };
  for (const Case& c : cases) {
    PlantVector(kA, c.p);
    PlantVector(kB, c.a);
    PlantVector(kC, c.b);
    EXPECT_EQ(tv::kDistanceToSegment(kA, kB, kC), c.distance) << c.name;
  }
}

TEST_F(MotionGeometryTest, SignedWrapAndAnglePair) {
  struct Case {
    float in, out;
  };
  for (const Case& c :
       std::vector<Case>{{180, 180}, {-180, 180}, {541, 181}, {-10, -10}, {181, -179}}) {
    EXPECT_EQ(tv::kWrapAngleSigned(c.in), c.out) << c.in;
  }
  struct Pair {
    float first, second;
    float first_out, second_out;
  };
  const std::vector<Pair> pairs = {
      {400, 90, 40, 90},      // the second at L: unreflected
      {10, 100, 10, 80},      // above L and positive: H - b
      {-10, -100, 350, 280},  // below -L: -H - b = -80, wrapped
  };
  for (const Pair& p : pairs) {
    PlantFloat(kA, p.first);
    PlantFloat(kB, p.second);
    tv::kNormalizeAnglePair(0, kA, kB);
    EXPECT_EQ(ReadFloat(kA), p.first_out);
    EXPECT_EQ(ReadFloat(kB), p.second_out);
  }
  // The pair of three points: the first angle is the one reflected.
  std::vector<std::string> calls;
  RegisterDouble<float(uint32_t, uint32_t, uint32_t)>(
      0x821AE570, [&](uint32_t p, uint32_t q, uint32_t c) {
        calls.push_back("first " + std::to_string(p == kA && q == kB && c == kC));
        return 100.0f;
      });
  RegisterDouble<float(uint32_t, uint32_t, uint32_t)>(
      0x821AE720, [&](uint32_t p, uint32_t q, uint32_t c) {
        calls.push_back("second " + std::to_string(p == kA && q == kB && c == kC));
        return -30.0f;
      });
  tv::kComputeAnglePair(0, kA, kB, kOut, kOut2, kC);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
  EXPECT_EQ(ReadFloat(kOut), 80.0f);
  EXPECT_EQ(ReadFloat(kOut2), 330.0f);
}

// Values with full mantissas, so that sums taken in another order or with other roundings
// differ in their last bits.
class Scatter {
 public:
  float Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<int64_t>(state_ >> 40) - (1 << 23)) / 65536.0f;
  }
  Floats Vector() { return {Next(), Next(), Next()}; }

 private:
  uint64_t state_ = 0x5EED;
};

float Dot(const Floats& a, const Floats& b) {  // x, then y and z fused
  return std::fma(a[2], b[2], std::fma(a[1], b[1], a[0] * b[0]));
}
Floats Minus(const Floats& a, const Floats& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float Length(const Floats& v) {
  return std::sqrt(Dot(v, v));
}

// Bit for bit against the sums in their order: the normal's dot product starts with the y
// product, the segment's sums with x; the differences and products rounded one by one.
TEST_F(MotionGeometryTest, FusedSumsInTheirOrder) {
  Scatter scatter;
  int order_shows = 0;
  for (int i = 0; i < 300; ++i) {
    const Floats v = scatter.Vector();
    const Floats n = scatter.Vector();
    const float d = std::fma(n[2], v[2], std::fma(n[0], v[0], n[1] * v[1]));
    const Floats out = {v[0] - d * n[0], v[1] - d * n[1], v[2] - d * n[2]};
    if (d != std::fma(n[2], v[2], std::fma(n[1], v[1], n[0] * v[0]))) ++order_shows;
    PlantVector(kA, v);
    PlantVector(kB, n);
    tv::kRemoveNormalComponent(kOut, kA, kB);
    EXPECT_EQ(ReadVector(kOut), out) << i;

    const Floats p = scatter.Vector();
    const Floats a = scatter.Vector();
    const Floats b = scatter.Vector();
    const Floats ab = Minus(b, a);
    const float t = Dot(ab, Minus(p, a)) / Dot(ab, ab);
    float distance = 0;
    if (t < 0) {
      const float to_a = Length(Minus(a, p));
      const float to_b = Length(Minus(b, p));
      distance = to_b < to_a ? to_b : to_a;
    } else {
      const Floats c = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
      distance = Length(Minus(c, p));
    }
    PlantVector(kA, p);
    PlantVector(kB, a);
    PlantVector(kC, b);
    EXPECT_EQ(std::bit_cast<uint32_t>(tv::kDistanceToSegment(kA, kB, kC)),
              std::bit_cast<uint32_t>(distance))
        << i;
  }
  EXPECT_GT(order_shows, 30);
}

}  // namespace
}  // namespace tavo::test::script

// The primitives' rounding, bit for bit, on pseudo-random inputs: each result against the
// arithmetic written out in the tests in the order the routines are specified (products fused
// where they say so, every other step rounded once), and a check that a differently rounded
// version would have differed on some of the inputs (so the comparison decides something).
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

// A deterministic stream of floats in [-range, range).
class Stream {
 public:
  float Next(float range) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(state_ >> 11) / 9007199254740992.0;
    return static_cast<float>((unit * 2.0 - 1.0) * range);
  }
  Stream() = default;
  explicit Stream(uint64_t seed) : state_(seed) {}
  Vec NextVec(float range) { return {Next(range), Next(range), Next(range)}; }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

float DotFused(const Vec& a, const Vec& b) {
  return Fused(a[2], b[2], Fused(a[1], b[1], a[0] * b[0]));
}
float DotRounded(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

using CollisionRoundingTest = CollisionPrimitiveTest;

TEST_F(CollisionRoundingTest, TraceSegmentSphereAsSpecified) {
  Stream stream;
  int hits = 0, decided = 0;
  for (int n = 0; n < 500; ++n) {
    const Vec c = stream.NextVec(4);
    const float r = 1.0f + std::fabs(stream.Next(2));
    // A start outside the sphere, heading through the sphere's neighbourhood.
    const Vec off = stream.NextVec(0.8f);
    const Vec s{c[0] - 3 * r, c[1] + off[1] * r, c[2] + off[2] * r};
    const Vec d{6 * r + off[0], -off[1] * r, -off[2] * r};
    PlantVec(kP0, s);
    PlantVec(kP1, d);
    PlantVec(kP2, c);
    ResetOutputs();
    if (kTraceSegmentSphere(kP0, kP1, kP2, r, kOutT, kOutPoint, kOutNormal) == 0) continue;
    ++hits;
    const Vec w{s[0] - c[0], s[1] - c[1], s[2] - c[2]};
    const float a = DotFused(d, d);
    const float b = 2.0f * DotFused(d, w);
    const float cc = Fused(-r, r, DotFused(w, w));
    const float disc = Fused(b, b, -((a * cc) * 4.0f));
    ASSERT_GT(disc, 0.0f);
    const float root = std::sqrt(disc);
    const float k = 1.0f / (a * 2.0f);
    const float first = (-b + root) * k;
    const float second = (-b - root) * k;
    const float t = second <= first ? second : first;
    EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(t)) << n;
    const float kr = 1.0f / r;
    for (uint32_t i = 0; i < 3; ++i) {
      const float p = Fused(t, d[i], s[i]);
      EXPECT_EQ(Bits(ReadFloat(kOutPoint + 4 * i)), Bits(p)) << n << " axis " << i;
      EXPECT_EQ(Bits(ReadFloat(kOutNormal + 4 * i)), Bits((p - c[i]) * kr)) << n << " axis " << i;
    }
    // Rounded products throughout would have given another t on some inputs.
    const float a2 = DotRounded(d, d), b2 = 2.0f * DotRounded(d, w);
    const float c2 = DotRounded(w, w) - r * r;
    const float disc2 = b2 * b2 - (a2 * c2) * 4.0f;
    if (disc2 > 0.0f) {
      const float k2 = 1.0f / (a2 * 2.0f);
      const float f2 = (-b2 + std::sqrt(disc2)) * k2, s2 = (-b2 - std::sqrt(disc2)) * k2;
      if (Bits(s2 <= f2 ? s2 : f2) != Bits(t)) ++decided;
    }
  }
  EXPECT_GT(hits, 300);
  EXPECT_GT(decided, 0);
}

TEST_F(CollisionRoundingTest, TraceSegmentTriangleAsSpecified) {
  Stream stream;
  int hits = 0, decided = 0;
  // A large triangle about the origin facing roughly +z, crossed from above.
  const Vec va{-20, -20, 0.5f}, vb{20, -20, -0.5f}, vc{0, 20, 0.25f};
  const Vec e1{vb[0] - va[0], vb[1] - va[1], vb[2] - va[2]};
  const Vec e2{vc[0] - va[0], vc[1] - va[1], vc[2] - va[2]};
  const Vec nrm{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                e1[0] * e2[1] - e1[1] * e2[0]};
  const float w = -DotFused(nrm, va);
  PlantVec(kP2, va);
  PlantVec(kP3, vb);
  PlantVec(kP4, vc);
  PlantVec(kP5, nrm);
  for (int n = 0; n < 500; ++n) {
    const Vec s{stream.Next(5), stream.Next(5), 3 + std::fabs(stream.Next(2))};
    const Vec d{stream.Next(2), stream.Next(2), -7 - std::fabs(stream.Next(3))};
    PlantVec(kP0, s);
    PlantVec(kP1, d);
    ResetOutputs();
    if (kTraceSegmentTriangle(kP0, kP1, kP2, kP3, kP4, kP5, w, kOutT, kOutPoint) == 0) continue;
    ++hits;
    const float m = DotFused(d, nrm);
    const float dist = DotFused(s, nrm) + w;
    const float t = -(dist / m);
    EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(t)) << n;
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(Bits(ReadFloat(kOutPoint + 4 * i)), Bits(Fused(t, d[i], s[i]))) << n;
    const float t2 = -((DotRounded(s, nrm) + w) / DotRounded(d, nrm));
    if (Bits(t2) != Bits(t)) ++decided;
  }
  EXPECT_GT(hits, 400);
  EXPECT_GT(decided, 0);
}

TEST_F(CollisionRoundingTest, ClosestPointOnLineAsSpecified) {
  // t from fused dot products, the point with the product and the sum rounded apart, and the
  // distance summed y, z, x.
  Stream stream;
  int decided = 0;
  for (int n = 0; n < 500; ++n) {
    const Vec p = stream.NextVec(8), a = stream.NextVec(8), d = stream.NextVec(3);
    PlantVec(kP0, p);
    PlantVec(kP1, a);
    PlantVec(kP2, d);
    const float distance = kClosestPointOnLine(kP0, kP1, kP2, kOutT, kOutPoint);
    const Vec v{p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const float t = DotFused(d, v) / DotFused(d, d);
    ASSERT_EQ(Bits(ReadFloat(kOutT)), Bits(t)) << n;
    Vec q;
    for (uint32_t i = 0; i < 3; ++i) {
      q[i] = a[i] + t * d[i];
      EXPECT_EQ(Bits(ReadFloat(kOutPoint + 4 * i)), Bits(q[i])) << n;
      if (Bits(Fused(t, d[i], a[i])) != Bits(q[i])) ++decided;
    }
    const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    EXPECT_EQ(Bits(distance), Bits(std::sqrt(Fused(dx, dx, Fused(dz, dz, dy * dy))))) << n;
  }
  EXPECT_GT(decided, 0);
}

// The sphere growth, the sphere merge and the face crossing point: distance squares summed x
// first with y and z fused, new coordinates c + (p - c) * k fused, the crossing's other
// coordinates start + direction * t fused.
float Distance(const Vec& p, const Vec& q) {
  const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return std::sqrt(Fused(dz, dz, Fused(dy, dy, dx * dx)));
}

class BoundingRoundingTest : public CollisionPrimitiveTest {
 protected:
  void SetUp() override {
    CollisionPrimitiveTest::SetUp();
    PlantFloat(0x820056A8, 0.5f);
  }
  // The centre's words against c + (p - c) * k fused; whether unfused would
  // have differed.
  bool ExpectCenter(uint32_t at, const Vec& c, const Vec& p, float k) {
    bool unfused_differs = false;
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ReadU32(at + 4 * i), Bits(Fused(p[i] - c[i], k, c[i]))) << "axis " << i;
      if (Bits((p[i] - c[i]) * k + c[i]) != Bits(Fused(p[i] - c[i], k, c[i])))
        unfused_differs = true;
    }
    return unfused_differs;
  }
};

TEST_F(BoundingRoundingTest, GrowSphereToPointAsSpecified) {
  Stream stream(0x9E3779B97F4A7C15ull);
  int decided = 0;
  for (int n = 0; n < 500; ++n) {
    const Vec c = stream.NextVec(50);
    const Vec p = stream.NextVec(50);
    const float r = std::fabs(stream.Next(20));
    PlantVec(kP0, c);
    PlantVec(kP1, p);
    kGrowSphereToPoint(kOutPoint, kOutT, kP0, r, kP1);
    const float d = Distance(c, p);
    if (!(d > r)) {
      EXPECT_EQ(ReadVec(kOutPoint), c);
      EXPECT_EQ(ReadFloat(kOutT), r);
      continue;
    }
    const float k = 0.5f * (1.0f - r / d);
    if (ExpectCenter(kOutPoint, c, p, k)) ++decided;
    EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(0.5f * (d + r)));
  }
  EXPECT_GT(decided, 0);
}

TEST_F(BoundingRoundingTest, MergeSpheresAsSpecified) {
  Stream stream(0x9E3779B97F4A7C15ull);
  int merged = 0, decided = 0;
  for (int n = 0; n < 500; ++n) {
    const Vec a = stream.NextVec(30);
    const Vec b = stream.NextVec(30);
    const float ra = std::fabs(stream.Next(20));
    const float rb = std::fabs(stream.Next(20));
    PlantVec(kP0, a);
    PlantVec(kP1, b);
    kMergeSpheres(kOutPoint, kOutT, kP0, ra, kP1, rb);
    const float d = Distance(a, b);
    const float s1 = d + ra;
    if (!(rb < s1)) {
      EXPECT_EQ(ReadVec(kOutPoint), b);
      EXPECT_EQ(ReadFloat(kOutT), rb);
    } else if (ra > d + rb) {
      EXPECT_EQ(ReadVec(kOutPoint), a);
      EXPECT_EQ(ReadFloat(kOutT), ra);
    } else {
      ++merged;
      const float k = 0.5f * (1.0f - (ra - rb) / d);
      if (ExpectCenter(kOutPoint, a, b, k)) ++decided;
      EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(0.5f * (rb + s1)));
    }
  }
  EXPECT_GT(merged, 100);
  EXPECT_GT(decided, 0);
}

TEST_F(BoundingRoundingTest, FaceCrossingPointAsSpecified) {
  Stream stream(0x9E3779B97F4A7C15ull);
  int decided = 0;
  PlantVec(kP2, {-1, -1, -1});
  PlantVec(kP3, {1, 1, 1});
  for (int n = 0; n < 500; ++n) {
    // From beyond the x minimum face towards the box's neighbourhood.
    const Vec s{-1.0f - std::fabs(stream.Next(3)) - 0.01f, stream.Next(2), stream.Next(2)};
    const Vec e = stream.NextVec(1.5f);
    const Vec d{e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    PlantVec(kP0, s);
    PlantVec(kP4, d);
    ResetOutputs();
    kSegmentCrossesBoxFace(kP0, kP1, kP4, kP2, kP3, 1, kOutPoint);
    const float t = (-1.0f - s[0]) / d[0];
    EXPECT_EQ(ReadFloat(kOutPoint), -1.0f);
    for (uint32_t k = 1; k < 3; ++k) {
      EXPECT_EQ(ReadU32(kOutPoint + 4 * k), Bits(Fused(d[k], t, s[k])));
      if (Bits(d[k] * t + s[k]) != Bits(Fused(d[k], t, s[k]))) ++decided;
    }
  }
  EXPECT_GT(decided, 0);
}

}  // namespace
}  // namespace tavo::render::collision::test

// The primitives' rounding, bit for bit, on pseudo-random inputs: each result against the
// arithmetic written out in the tests in the order the routines are specified (products fused
// where they say so, every other step rounded once), and a check that a differently rounded
// version would have differed on some of the inputs (so the comparison decides something).
#include <cmath>
#include <cstdint>
#include <utility>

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

// The segment entering a box through the x minimum face: the crossing's plane coordinate is the
// corner's, the others start + delta * t fused.
TEST_F(CollisionRoundingTest, SegmentEnteringBoxCrossingAsSpecified) {
  Stream stream(0xD1B54A32D192ED03ull);
  int decided = 0;
  for (uint32_t at = 0x8283D638; at < 0x8283D638 + 72; at += 4)
    PlantFloat(at, 0.0f);  // the image's face normals
  PlantVec(kP3, {-1, -1, -1});
  PlantVec(kP4, {1, 1, 1});
  for (int n = 0; n < 500; ++n) {
    // The start beyond the x minimum face only, the end not beyond it: that face alone is tried.
    const Vec s{-1.01f - std::fabs(stream.Next(3)), stream.Next(1), stream.Next(1)};
    const Vec e{-0.99f + std::fabs(stream.Next(2)), stream.Next(1.5f), stream.Next(1.5f)};
    const Vec d{e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    PlantVec(kP0, s);
    PlantVec(kP1, e);
    PlantVec(kP2, d);
    ResetOutputs();
    kIntersectSegmentBoxFace(kP0, kP1, kP2, kP3, kP4, kOutT, kOutPoint, kOutNormal);
    const float t = (-1.0f - s[0]) / d[0];
    ASSERT_EQ(Bits(ReadFloat(kOutT)), Bits(t)) << n;
    EXPECT_EQ(ReadU32(kOutPoint), Bits(-1.0f)) << n;
    for (uint32_t k = 1; k < 3; ++k) {
      EXPECT_EQ(ReadU32(kOutPoint + 4 * k), Bits(Fused(d[k], t, s[k]))) << n << " axis " << k;
      if (Bits(s[k] + d[k] * t) != Bits(Fused(d[k], t, s[k]))) ++decided;
    }
  }
  EXPECT_GT(decided, 0);
}

// Point in triangle as specified: the dropped axis from the planted threshold, each edge's cross
// product with the second product rounded and the difference fused, or every step rounded.
bool InTriangle(const Vec& p, const Vec& a, const Vec& b, const Vec& c, const Vec& n, bool fused) {
  const Vec r[3] = {{a[0] - p[0], a[1] - p[1], a[2] - p[2]},
                    {b[0] - p[0], b[1] - p[1], b[2] - p[2]},
                    {c[0] - p[0], c[1] - p[1], c[2] - p[2]}};
  int k = 1, i = 2, j = 0;
  if (std::fabs(n[2]) >= kAxisThreshold) {
    k = 2, i = 0, j = 1;
  } else if (std::fabs(n[0]) >= kAxisThreshold) {
    k = 0, i = 1, j = 2;
  }
  const bool front = n[k] >= 0.0f;
  for (int e = 0; e < 3; ++e) {
    const Vec& u = r[e];
    const Vec& v = r[(e + 1) % 3];
    const float cross = fused ? Fused(u[i], v[j], -(u[j] * v[i])) : u[i] * v[j] - u[j] * v[i];
    if ((cross >= 0.0f) != front) return false;
  }
  return true;
}
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
// A point of the edge from a to b (rounded), where the rounding of the cross products decides.
Vec OnEdge(const Vec& a, const Vec& b, float along) {
  return {a[0] + along * (b[0] - a[0]), a[1] + along * (b[1] - a[1]), a[2] + along * (b[2] - a[2])};
}

TEST_F(CollisionRoundingTest, PointInTriangleOnEdgesAsSpecified) {
  Stream stream(0x94D049BB133111EBull);
  int decided = 0;
  for (int n = 0; n < 2000; ++n) {
    const Vec a = stream.NextVec(10), b = stream.NextVec(10), c = stream.NextVec(10);
    const Vec nrm = Cross(Minus(b, a), Minus(c, a));
    const Vec corners[3] = {a, b, c};
    const Vec p = OnEdge(corners[n % 3], corners[(n + 1) % 3], std::fabs(stream.Next(1)));
    PlantVec(kP0, p);
    PlantVec(kP1, a);
    PlantVec(kP2, b);
    PlantVec(kP3, c);
    PlantVec(kP4, nrm);
    const bool expected = InTriangle(p, a, b, c, nrm, true);
    EXPECT_EQ(kPointInTriangle(kP0, kP1, kP2, kP3, kP4), expected ? 1u : 0u) << n;
    if (InTriangle(p, a, b, c, nrm, false) != expected) ++decided;
  }
  EXPECT_GT(decided, 0);
}

Vec Unit(const Vec& v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

// The yes-or-no segment test against a sphere on lines that pass the centre at about the radius:
// the three cross-product components with the second product rounded and the difference fused.
uint32_t HitsSphere(const Vec& s, const Vec& d, const Vec& c, float r, bool fused) {
  const float q0 = r * r;
  const Vec w = Minus(s, c);
  const Vec e{w[0] + d[0], w[1] + d[1], w[2] + d[2]};
  if (DotFused(e, e) <= q0) return 1;
  if (DotFused(w, w) <= q0) return 1;
  for (int k = 0; k < 3; ++k) {
    if (d[k] > 0.0f) {
      if (w[k] > r || e[k] < -r) return 0;
    } else if (w[k] < -r || e[k] > r) {
      return 0;
    }
  }
  const float sd = DotFused(w, d);
  if (sd > 0.0f) return 0;
  const float dd = DotFused(d, d);
  if (-sd > dd) return 0;
  const float q = dd * q0;
  const auto diff = [fused](float a1, float b1, float a2, float b2) {
    return fused ? Fused(a1, b1, -(a2 * b2)) : a1 * b1 - a2 * b2;
  };
  const float cz = diff(d[1], w[0], d[0], w[1]);
  const float cy = diff(d[2], w[0], d[0], w[2]);
  const float cx = diff(d[2], w[1], d[1], w[2]);
  float a = cz * cz;
  if (a >= q) return 0;
  a = Fused(cy, cy, a);
  if (a >= q) return 0;
  a = Fused(cx, cx, a);
  return a >= q ? 0 : 1;
}

TEST_F(CollisionRoundingTest, SegmentHitsSphereNearTheRadiusAsSpecified) {
  Stream stream(0xBF58476D1CE4E5B9ull);
  int decided = 0, hits = 0;
  for (int n = 0; n < 2000; ++n) {
    const Vec c = stream.NextVec(4);
    const float r = 1.0f + std::fabs(stream.Next(2));
    // A line in a random direction u passing the centre at the radius along v (v across u).
    const Vec u = Unit(stream.NextVec(1));
    const Vec g = stream.NextVec(1);
    const float along = g[0] * u[0] + g[1] * u[1] + g[2] * u[2];
    const Vec v = Unit({g[0] - along * u[0], g[1] - along * u[1], g[2] - along * u[2]});
    Vec s, d;
    for (int k = 0; k < 3; ++k) {
      s[k] = c[k] + r * v[k] - 3 * r * u[k];
      d[k] = 6 * r * u[k];
    }
    PlantVec(kP0, s);
    PlantVec(kP1, d);
    PlantVec(kP2, c);
    const uint32_t expected = HitsSphere(s, d, c, r, true);
    hits += static_cast<int>(expected);
    EXPECT_EQ(kSegmentHitsSphere(kP0, kP1, kP2, r), expected) << n;
    if (HitsSphere(s, d, c, r, false) != expected) ++decided;
  }
  EXPECT_GT(hits, 0);
  EXPECT_GT(decided, 0);
}

// The yes-or-no segment test against a triangle on segments that cross its plane next to an edge:
// both dot products start with the y product, the crossing point is fused, or (the alternative)
// x-first dot products and a rounded crossing point.
uint32_t HitsTriangle(const Vec& s, const Vec& d, const Vec& va, const Vec& vb, const Vec& vc,
                      const Vec& n, float w, bool as_specified) {
  const Vec e{s[0] + d[0], s[1] + d[1], s[2] + d[2]};
  for (int k = 0; k < 3; ++k) {
    const float high = std::fmax(va[k], std::fmax(vb[k], vc[k]));
    const float low = std::fmin(va[k], std::fmin(vb[k], vc[k]));
    if ((d[k] > 0.0f ? s[k] : e[k]) > high) return 0;
    if (low > (d[k] > 0.0f ? e[k] : s[k])) return 0;
  }
  const auto dot_y_first = [](const Vec& a, const Vec& b) {
    return Fused(a[2], b[2], Fused(a[0], b[0], a[1] * b[1]));
  };
  const float dn = as_specified ? dot_y_first(n, d) : DotFused(n, d);
  if (!(dn < 0.0f)) return 0;
  const float dist = (as_specified ? dot_y_first(s, n) : DotFused(s, n)) + w;
  const float t = -(dist / dn);
  if (t < 0.0f || t > 1.0f) return 0;
  Vec h;
  for (int k = 0; k < 3; ++k)
    h[k] = as_specified ? Fused(t, d[k], s[k]) : s[k] + t * d[k];
  return InTriangle(h, va, vb, vc, n, true) ? 1 : 0;
}

TEST_F(CollisionRoundingTest, SegmentHitsTriangleNextToTheEdgesAsSpecified) {
  Stream stream(0x2545F4914F6CDD1Dull);
  int decided = 0;
  const Vec va{-20, -20, 0.5f}, vb{20, -20, -0.5f}, vc{0, 20, 0.25f};
  const Vec nrm = Cross(Minus(vb, va), Minus(vc, va));
  const float w = -DotFused(nrm, va);
  PlantVec(kP2, va);
  PlantVec(kP3, vb);
  PlantVec(kP4, vc);
  PlantVec(kP5, nrm);
  const Vec corners[3] = {va, vb, vc};
  for (int n = 0; n < 2000; ++n) {
    const Vec x =
        OnEdge(corners[n % 3], corners[(n + 1) % 3], 0.05f + 0.9f * std::fabs(stream.Next(1)));
    const Vec slant{stream.Next(3), stream.Next(3), 0};
    const Vec s{x[0] + slant[0], x[1] + slant[1], x[2] + 3 + std::fabs(stream.Next(1))};
    const Vec d{-2 * slant[0], -2 * slant[1], -2 * (s[2] - x[2])};
    PlantVec(kP0, s);
    PlantVec(kP1, d);
    const uint32_t expected = HitsTriangle(s, d, va, vb, vc, nrm, w, true);
    EXPECT_EQ(kSegmentHitsTriangle(kP0, kP1, kP2, kP3, kP4, kP5, w), expected) << n;
    if (HitsTriangle(s, d, va, vb, vc, nrm, w, false) != expected) ++decided;
  }
  EXPECT_GT(decided, 0);
}

// Point in sphere on points about the surface: |P - C|^2 summed y, z, x.
TEST_F(CollisionRoundingTest, PointInSphereOnTheSurfaceAsSpecified) {
  Stream stream(0x9FB21C651E98DF25ull);
  int decided = 0;
  for (int n = 0; n < 2000; ++n) {
    const Vec c = stream.NextVec(20);
    const float r = 0.5f + std::fabs(stream.Next(10));
    const Vec u = Unit(stream.NextVec(1));
    const Vec p{c[0] + r * u[0], c[1] + r * u[1], c[2] + r * u[2]};
    PlantVec(kP0, p);
    PlantVec(kP1, c);
    const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
    const uint32_t expected = Fused(dx, dx, Fused(dz, dz, dy * dy)) > r * r ? 0 : 1;
    EXPECT_EQ(kPointInSphere(kP0, kP1, r), expected) << n;
    if ((Fused(dz, dz, Fused(dy, dy, dx * dx)) > r * r ? 0u : 1u) != expected) ++decided;
  }
  EXPECT_GT(decided, 0);
}

// A box with its minimum corner in [-5, 5) and extents from 0.5 to 4.5: minimum, maximum.
std::pair<Vec, Vec> RandomBox(Stream& stream) {
  const Vec min = stream.NextVec(5);
  const Vec extent{0.5f + std::fabs(stream.Next(4)), 0.5f + std::fabs(stream.Next(4)),
                   0.5f + std::fabs(stream.Next(4))};
  return {min, {min[0] + extent[0], min[1] + extent[1], min[2] + extent[2]}};
}

// The edge-plane code of points about the box's edge planes: each weighted product and each sum
// rounded on its own.
uint32_t EdgeCode(const Vec& p, const Vec& min, const Vec& max, bool fused) {
  constexpr int kAxes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  uint32_t code = 0;
  int bit = 0;
  for (const auto& axes : kAxes) {
    for (int side = 0; side < 4; ++side, ++bit) {
      const bool a_max = side < 2, b_max = side % 2 == 0;
      const int a = axes[0], b = axes[1];
      const float wa = a_max ? max[a] - min[a] : -(max[a] - min[a]);
      const float wb = b_max ? max[b] - min[b] : -(max[b] - min[b]);
      const float ca = a_max ? max[a] : min[a], cb = b_max ? max[b] : min[b];
      const float point = fused ? Fused(p[a], wa, p[b] * wb) : p[a] * wa + p[b] * wb;
      const float corner = fused ? Fused(ca, wa, cb * wb) : ca * wa + cb * wb;
      if (point > corner) code |= 1u << bit;
    }
  }
  return code;
}

TEST_F(CollisionRoundingTest, EdgePlaneCodeAboutThePlanesAsSpecified) {
  Stream stream(0xC2B2AE3D27D4EB4Full);
  int decided = 0;
  for (int n = 0; n < 2000; ++n) {
    const auto [min, max] = RandomBox(stream);
    const Vec ext = Minus(max, min);
    // A point of an edge plane: from a corner of the edge, along the edge plane's direction.
    const int axes = n % 3;
    const int a = axes == 2 ? 1 : 0, b = axes == 0 ? 1 : 2;
    const float along = stream.Next(2);
    Vec p = stream.NextVec(5);
    p[a] = max[a] + along * ext[b];
    p[b] = max[b] - along * ext[a];
    PlantVec(kP0, p);
    PlantVec(kP1, min);
    PlantVec(kP2, max);
    PlantVec(kP3, ext);
    PlantVec(kP4, {-ext[0], -ext[1], -ext[2]});
    const uint32_t expected = EdgeCode(p, min, max, false);
    EXPECT_EQ(kPointBoxEdgeOutcode(kP0, kP1, kP2, kP3, kP4), expected) << n;
    if (EdgeCode(p, min, max, true) != expected) ++decided;
  }
  EXPECT_GT(decided, 0);
}

// A triangle slicing a box with every edge outside it: the diagonal stage answers, with the
// crossing point start + t * direction fused on each axis (t from the plane's dot products, fused
// as everywhere in the primitives).
TEST_F(CollisionRoundingTest, TriangleBoxDiagonalCrossingAsSpecified) {
  Stream stream(0x853C49E6748FEA9Bull);
  int hits = 0, decided = 0;
  for (int n = 0; n < 500; ++n) {
    const auto [min, max] = RandomBox(stream);
    const Vec centre{0.5f * (min[0] + max[0]), 0.5f * (min[1] + max[1]), 0.5f * (min[2] + max[2])};
    // A plane of gentle slope through the box's centre, its triangle far larger than the box.
    const float slope_x = stream.Next(1e-4f), slope_y = stream.Next(1e-4f);
    const auto vertex = [&](float dx, float dy) {
      return Vec{centre[0] + dx, centre[1] + dy, centre[2] + slope_x * dx + slope_y * dy};
    };
    const Vec a = vertex(-1000, -1000), b = vertex(1000, -1000), c = vertex(0, 1000);
    const Vec nrm = Cross(Minus(b, a), Minus(c, a));
    PlantVec(kP0, a);
    PlantVec(kP1, b);
    PlantVec(kP2, c);
    PlantVec(kP3, nrm);
    PlantVec(kP4, min);
    PlantVec(kP5, max);
    ResetOutputs();
    if (kIntersectTriangleBox(kP0, kP1, kP2, kP3, kP4, kP5, kOutPoint) == 0) continue;
    ++hits;
    // The first diagonal, from the minimum corner along the extents.
    const Vec ext = Minus(max, min);
    const float t = (DotFused(nrm, a) - DotFused(nrm, min)) / DotFused(nrm, ext);
    ASSERT_TRUE(t >= 0.0f && t <= 1.0f) << n;
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(ReadU32(kOutPoint + 4 * k), Bits(Fused(t, ext[k], min[k]))) << n << " axis " << k;
      if (Bits(min[k] + t * ext[k]) != Bits(Fused(t, ext[k], min[k]))) ++decided;
    }
  }
  EXPECT_GT(hits, 400);
  EXPECT_GT(decided, 0);
}

// The sphere sweep's outputs from the t it reports: the centre a + t * b and the segment point
// c + s * d with every product and sum rounded, s = ((d.b) t + d.w) / (d.d) with fused dots.
TEST_F(CollisionRoundingTest, SphereSweepPointsAsSpecified) {
  Stream stream(0x5851F42D4C957F2Dull);
  int hits = 0, decided = 0;
  for (int n = 0; n < 500; ++n) {
    // A segment along about y, a sphere moving across it in about x.
    const Vec c{stream.Next(2), -5 + stream.Next(1), stream.Next(2)};
    const Vec d{stream.Next(0.5f), 10 + stream.Next(1), stream.Next(0.5f)};
    const Vec a{c[0] - 6 + stream.Next(1), c[1] + 5 + stream.Next(2), c[2] + stream.Next(0.5f)};
    const Vec b{12 + stream.Next(1), stream.Next(1), stream.Next(0.5f)};
    const float r = 0.5f + std::fabs(stream.Next(1));
    PlantVec(kP0, a);
    PlantVec(kP1, b);
    PlantVec(kP2, c);
    PlantVec(kP3, d);
    ResetOutputs();
    if (kSweepSphereAgainstSegment(kP0, kP1, kP2, kP3, 0, kOutT, kOutPoint, kOutNormal, r) == 0)
      continue;
    ++hits;
    const float t = ReadFloat(kOutT);
    const Vec w = Minus(a, c);
    const float s = (DotFused(d, b) * t + DotFused(d, w)) * (1.0f / DotFused(d, d));
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(ReadU32(kOutPoint + 4 * k), Bits(a[k] + t * b[k])) << n << " axis " << k;
      EXPECT_EQ(ReadU32(kOutNormal + 4 * k), Bits(c[k] + s * d[k])) << n << " axis " << k;
      if (Bits(Fused(t, b[k], a[k])) != Bits(a[k] + t * b[k])) ++decided;
    }
  }
  EXPECT_GT(hits, 400);
  EXPECT_GT(decided, 0);
}

}  // namespace
}  // namespace tavo::render::collision::test

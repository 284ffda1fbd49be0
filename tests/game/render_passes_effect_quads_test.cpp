// The effect quads appended to the immediate batch: for each kind, where its corners go in
// corner order 0 to 3 (0 = -right +up, 1 = +right +up, 2 = +right -up, 3 = -right -up), the
// texture coordinates of each corner, the colour words and the count; the material state the
// material kinds leave; and the sprite sheet's cell.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace passes = tavo::render::passes;

constexpr uint32_t kCount = 0x82B38308, kStart = 0x82B38318, kData = 0x82B27FD0;
constexpr uint32_t kEffectView = 0x82B27DF0;
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kOne = 0x82005388, kZero = 0x82005390, kColourScale = 0x82005DB8,
                   kHalf = 0x820056A8, kAlphaUnpack = 0x820104D4;
constexpr uint32_t kSequenced = 0x82AABB15, kSequenceTime = 0x82C420D0;
constexpr uint32_t kReserve = 0x821E78D8, kFlush = 0x821E1988, kComputeAxes = 0x821D3920;
constexpr uint32_t kAlongAxis = 0x82AABD60, kAcrossAxis = 0x82B13D80;

constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kWork = 0x30100000;
constexpr uint32_t kVertices = kWork + 0x10000;  // the locked data
constexpr uint32_t kMaterial = kWork, kPoints = kWork + 0x400;
constexpr uint32_t kFirst = 40;  // the batch's count before the quad

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
  bool operator==(const Vertex&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Vertex& v) {
  return os << "{" << v.x << "," << v.y << "," << v.z << " " << std::hex << v.colour << std::dec
            << " " << v.u << "," << v.v << "}";
}

class EffectQuadsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kWork, 0x20000);
    InstallRegisteredFunctions();
    PlantU32(kContextCell, kContext);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kColourScale, 256.0f);  // a power of two: the products are exact
    PlantFloat(kHalf, 0.5f);
    PlantFloat(kAlphaUnpack, 1.0f / 256.0f);
    PlantU32(kData, kVertices);
    PlantU32(kCount, kFirst);
    PlantU32(kStart, kFirst);
    // The effect view's right axis (row 0) and up axis (row 1).
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(kEffectView + 4 + 4 * i, 0.0f);
    PlantFloat(kEffectView + 4, 1.0f);
    PlantFloat(kEffectView + 0x18, 1.0f);
    PlantFloat(kContext + 0x5A6CC, 0.5f);  // render alpha: 128
    PlantU32(kContext + 8, 0x00000777);
    PlantU32(kMaterial, 0x11111111);
    RegisterDouble<void(uint32_t)>(kReserve, [this](uint32_t n) {
      reserved_.push_back(n);
      reserve_saw_material_.push_back(ReadU32(kContext + 0x5A644));
      reserve_saw_time_flag_.push_back(ReadU8(kSequenced));
    });
    RegisterDouble<void()>(kFlush, [this] { ++flushes_; });
  }

  Vertex At(uint32_t i) const {
    const uint32_t a = kVertices + 24 * i;
    return {ReadFloat(a),    ReadFloat(a + 4),  ReadFloat(a + 8),
            ReadU32(a + 12), ReadFloat(a + 16), ReadFloat(a + 20)};
  }
  std::vector<Vertex> Quad(uint32_t first, uint32_t count = 4) const {
    std::vector<Vertex> out;
    for (uint32_t i = 0; i < count; ++i)
      out.push_back(At(first + i));
    return out;
  }
  uint32_t Point(uint32_t k, float x, float y, float z) {
    const uint32_t a = kPoints + 16 * k;
    PlantFloat(a, x);
    PlantFloat(a + 4, y);
    PlantFloat(a + 8, z);
    return a;
  }

  std::vector<uint32_t> reserved_, reserve_saw_material_;
  std::vector<uint8_t> reserve_saw_time_flag_;
  int flushes_ = 0;
};

constexpr uint32_t kHalfAlpha = 0x80FFFFFF;  // white, alpha 128

// Centre (10, 20, 30), half width 2, half height 3: corner 0 at (-right, +up) and so on; the
// billboards map (0, 1), (1, 1), (1, 0), (0, 0); the flat quad the reverse in u and v.
TEST_F(EffectQuadsTest, BillboardAndFlatQuadCornersAndTextureCoordinates) {
  const uint32_t c = Point(0, 10, 20, 30);
  const std::vector<Vertex> billboard = {
      {8, 23, 30, 0, 0, 1}, {12, 23, 30, 0, 1, 1}, {12, 17, 30, 0, 1, 0}, {8, 17, 30, 0, 0, 0}};
  auto coloured = [](std::vector<Vertex> q, uint32_t colour) {
    for (Vertex& v : q)
      v.colour = colour;
    return q;
  };
  passes::kAddBillboardQuad(c, 2.0f, 3.0f);
  EXPECT_EQ(Quad(kFirst), coloured(billboard, kHalfAlpha));
  EXPECT_EQ(ReadU32(kCount), kFirst + 4);

  passes::kAddColoredBillboardQuad(c, 2.0f, 3.0f, 0x80402010);
  EXPECT_EQ(Quad(kFirst + 4), coloured(billboard, 0x80402010));

  // The flat quad ignores the view axes.
  PlantFloat(kEffectView + 4, 5.0f);
  passes::kAddAxisAlignedQuad(c, 2.0f, 3.0f, 0x01020304);
  EXPECT_EQ(Quad(kFirst + 8), (std::vector<Vertex>{{8, 23, 30, 0x01020304, 1, 0},
                                                   {12, 23, 30, 0x01020304, 0, 0},
                                                   {12, 17, 30, 0x01020304, 0, 1},
                                                   {8, 17, 30, 0x01020304, 1, 1}}));
  EXPECT_EQ(ReadU32(kCount), kFirst + 12);
  // Their reservation is the batch's own: the immediate batch test checks it at the room test.
}

// The alpha byte: the product truncated toward zero to 64 bits, its low 8 bits (255.x, 256.0,
// 300, negative, NaN, and values past the 32-bit range, which a 32-bit conversion would
// saturate to 0xFF).
TEST_F(EffectQuadsTest, RenderAlphaBytesWrapThroughTheLowEightBits) {
  struct Case {
    float alpha;
    uint32_t byte;
  } cases[] = {{255.5f / 256.0f, 255},
               {1.0f, 0},
               {300.0f / 256.0f, 44},
               {-1.0f / 256.0f, 0xFF},
               {-0.5f / 256.0f, 0},
               {NAN, 0},
               {2147483904.0f / 256.0f, 0},
               {4294967296.0f / 256.0f, 0},
               {0.0f, 0},
               {200.0f / 256.0f, 200}};
  const uint32_t c = Point(0, 0, 0, 0);
  for (const Case& k : cases) {
    PlantFloat(kContext + 0x5A6CC, k.alpha);
    PlantU32(kCount, kFirst);
    passes::kAddBillboardQuad(c, 1.0f, 1.0f);
    EXPECT_EQ(At(kFirst).colour, (k.byte << 24) | 0x00FFFFFFu) << k.alpha;
  }
}

// The material billboard maps (uA, vB), (uB, vB), (uB, vA), (uA, vA); the four-corner quads
// (uA, vA), (uB, vA), (uB, vB), (uA, vB) with the corners' own positions.
TEST_F(EffectQuadsTest, MaterialQuadCornersAndTextureRectangles) {
  const uint32_t c = Point(0, 10, 20, 30);
  PlantU32(kContext + 0x5A6BC, 0);
  PlantU32(kContext + 0x5A64C, 5);
  PlantU8(kSequenced, 1);
  EXPECT_EQ(
      passes::kAddMaterialBillboard(c, kMaterial, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 0, 0xFFFFFFFF), 0u);
  EXPECT_EQ(Quad(kFirst), (std::vector<Vertex>{{8, 23, 30, kHalfAlpha, 0.1f, 0.4f},
                                               {12, 23, 30, kHalfAlpha, 0.3f, 0.4f},
                                               {12, 17, 30, kHalfAlpha, 0.3f, 0.2f},
                                               {8, 17, 30, kHalfAlpha, 0.1f, 0.2f}}));
  EXPECT_EQ(ReadFloat(kSequenceTime), 4294967296.0f);  // unsigned, not -1
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 1u);
  EXPECT_EQ(ReadU32(kContext + 0x5A64C), 0u);
  EXPECT_EQ(ReadU8(kSequenced), 0u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);

  const uint32_t p0 = Point(1, 1, 2, 3), p1 = Point(2, 4, 5, 6), p2 = Point(3, 7, 8, 9),
                 p3 = Point(4, -1, -2, -3);
  PlantU32(kCount, kFirst);
  passes::kAddMaterialQuad(0, p0, p1, p2, p3, 0.1f, 0.2f, 0.3f, 0.4f, kMaterial);
  EXPECT_EQ(Quad(kFirst), (std::vector<Vertex>{{1, 2, 3, kHalfAlpha, 0.1f, 0.2f},
                                               {4, 5, 6, kHalfAlpha, 0.3f, 0.2f},
                                               {7, 8, 9, kHalfAlpha, 0.3f, 0.4f},
                                               {-1, -2, -3, kHalfAlpha, 0.1f, 0.4f}}));
  // The material keeps the render flags in effect before the call; the context keeps
  // every flag but 0x400.
  EXPECT_EQ(ReadU32(kMaterial), 0x777u);
  EXPECT_EQ(ReadU32(kContext + 8), 0xFFFFFBFFu);
  EXPECT_EQ(ReadU32(kContext + 0x0C), 0xFFFFFBFFu);
  EXPECT_EQ(reserve_saw_material_.back(), kMaterial);

  PlantU32(kCount, kFirst);
  PlantU32(kContext + 8, 0x123);
  passes::kAddMaterialQuadCornerAlpha(0, p0, p1, p2, p3, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 0.0f,
                                      255.0f / 256.0f, 300.0f / 256.0f, kMaterial);
  const uint32_t colours[] = {0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF, 0x2CFFFFFF};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(At(kFirst + i).colour, colours[i]) << i;
  EXPECT_EQ(At(kFirst + 2).u, 0.3f);
  EXPECT_EQ(ReadU32(kMaterial), 0x123u);

  // Drawn at once: the same quad, then the flush.
  PlantU32(kCount, kFirst);
  passes::kDrawMaterialQuad(0, p0, p1, p2, p3, 0.1f, 0.2f, 0.3f, 0.4f, kMaterial);
  EXPECT_EQ(At(kFirst + 3), (Vertex{-1, -2, -3, kHalfAlpha, 0.1f, 0.4f}));
  EXPECT_EQ(flushes_, 1);
}

// A turned billboard: angle 0 is the plain billboard; a quarter turn moves the right axis to
// -up: A = -U, B = R.
TEST_F(EffectQuadsTest, RotatedBillboardCornersTurnWithTheAngle) {
  const uint32_t c = Point(0, 10, 20, 30);
  passes::kAddRotatedMaterialBillboard(c, kMaterial, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 7);
  EXPECT_EQ(Quad(kFirst), (std::vector<Vertex>{{8, 23, 30, kHalfAlpha, 0.1f, 0.4f},
                                               {12, 23, 30, kHalfAlpha, 0.3f, 0.4f},
                                               {12, 17, 30, kHalfAlpha, 0.3f, 0.2f},
                                               {8, 17, 30, kHalfAlpha, 0.1f, 0.2f}}));
  EXPECT_EQ(ReadFloat(kSequenceTime), 7.0f);
  const float quarter = 1.5707964f;
  PlantU32(kCount, kFirst);
  passes::kAddRotatedMaterialBillboard(c, kMaterial, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, quarter, 0);
  // A = R c - U s, B = U c + R s with R = (2, 0, 0), U = (0, 3, 0).
  const float co = static_cast<float>(vdk::crt::Cos(quarter));
  const float si = static_cast<float>(vdk::crt::Sin(quarter));
  const float ax = vdk::ppc::Fmsub(2.0f, co, 0.0f * si), ay = vdk::ppc::Fmsub(0.0f, co, 3.0f * si);
  const float bx = vdk::ppc::Fmadd(0.0f, co, 2.0f * si), by = vdk::ppc::Fmadd(3.0f, co, 0.0f * si);
  EXPECT_EQ(At(kFirst).x, (10.0f - ax) + bx);
  EXPECT_EQ(At(kFirst).y, (20.0f - ay) + by);
  EXPECT_EQ(At(kFirst + 1).x, (10.0f + bx) + ax);
  EXPECT_EQ(At(kFirst + 2).y, (20.0f + ay) - by);
  EXPECT_NEAR(At(kFirst).x, 12.0f, 1e-5);  // (P - A) + B = P + U + R ... a quarter turn
  EXPECT_NEAR(At(kFirst).y, 23.0f, 1e-5);
  EXPECT_EQ(At(kFirst + 3).u, 0.1f);
  EXPECT_EQ(At(kFirst + 3).v, 0.2f);
  // Drawn at once: the quad, then the flush.
  passes::kDrawRotatedMaterialBillboard(c, kMaterial, 2, 3, 0, 0, 1, 1, 0.0f, 0);
  EXPECT_EQ(flushes_, 1);
}

// The beam between A = (0, 0, 0) and B = (0, 4, 0): the midpoint, half length 2 handed to the
// axis routine with the direction; mode 0 one quad with an alpha per end, mode 1 two quads
// opaque in the middle.
TEST_F(EffectQuadsTest, BeamQuadsInBothModes) {
  const uint32_t a = Point(0, 0, 0, 0), b = Point(1, 0, 4, 0);
  std::vector<float> axis_calls;
  RegisterDouble<void(uint32_t, uint32_t, float, float)>(
      kComputeAxes, [&](uint32_t transform, uint32_t direction, float across, float along) {
        EXPECT_EQ(transform, kEffectView);
        axis_calls = {ReadFloat(direction), ReadFloat(direction + 4), ReadFloat(direction + 8),
                      across, along};
        // Y along the beam (half length), X across it (half width).
        PlantFloat(kAlongAxis, 0), PlantFloat(kAlongAxis + 4, along), PlantFloat(kAlongAxis + 8, 0);
        PlantFloat(kAcrossAxis, across), PlantFloat(kAcrossAxis + 4, 0),
            PlantFloat(kAcrossAxis + 8, 0);
      });
  passes::kAddMaterialBeam(a, b, kMaterial, 1.0f, 9.0f, 255.0f, 0, 0.0f);
  EXPECT_EQ(axis_calls, (std::vector<float>{0, 4, 0, 1, 2}));
  EXPECT_EQ(reserved_, (std::vector<uint32_t>{6}));
  EXPECT_EQ(reserve_saw_time_flag_, (std::vector<uint8_t>{1}));
  EXPECT_EQ(Quad(kFirst), (std::vector<Vertex>{{-1, 0, 0, 0xFFFFFFFF, 0, 0},
                                               {1, 0, 0, 0xFFFFFFFF, 1, 0},
                                               {1, 4, 0, 0x00FFFFFF, 1, 1},
                                               {-1, 4, 0, 0x00FFFFFF, 0, 1}}));
  EXPECT_EQ(ReadU32(kCount), kFirst + 4);
  EXPECT_EQ(ReadFloat(kSequenceTime), 9.0f);
  EXPECT_EQ(ReadU8(kSequenced), 0u);
  EXPECT_EQ(ReadU32(kMaterial), 0xFFFFFBF7u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);

  passes::kAddMaterialBeam(a, b, kMaterial, 1.0f, 0.0f, 0.0f, 1, 0.0f);
  EXPECT_EQ(Quad(kFirst + 4, 8), (std::vector<Vertex>{{-1, 0, 0, 0x00FFFFFF, 0, 0},
                                                      {1, 0, 0, 0x00FFFFFF, 1, 0},
                                                      {1, 2, 0, 0xFFFFFFFF, 1, 0.5f},
                                                      {-1, 2, 0, 0xFFFFFFFF, 0, 0.5f},
                                                      {-1, 2, 0, 0xFFFFFFFF, 0, 0.5f},
                                                      {1, 2, 0, 0xFFFFFFFF, 1, 0.5f},
                                                      {1, 4, 0, 0x00FFFFFF, 1, 1},
                                                      {-1, 4, 0, 0x00FFFFFF, 0, 1}}));
  EXPECT_EQ(ReadU32(kCount), kFirst + 12);
}

// General values, where the order of the steps and a fused multiply-add against a rounded
// product and a sum change the result: the billboard, the turned billboard, the beam and the
// strip place every corner by their formulas in order, one rounding a step and one a fused step.
TEST_F(EffectQuadsTest, GeneralValuesRoundEachStepInTheFormulasOrder) {
  auto fmadd = [](float a, float b, float c) {
    return static_cast<float>(std::fma(double{a}, double{b}, double{c}));
  };
  auto pos = [](const Vertex& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
  // Each component's corners show a fused step taken as two roundings (the centre does not
  // absorb the difference).
  const float right[3] = {0.55f, 0.66f, 0.81f}, up[3] = {0.35f, 0.28f, 0.61f};
  for (int i = 0; i < 3; ++i) {
    PlantFloat(kEffectView + 4 + 4 * i, right[i]);
    PlantFloat(kEffectView + 0x14 + 4 * i, up[i]);
  }
  const float p[3] = {31 / 10.0f - 5.0f, 37 / 10.0f - 5.0f, 40 / 10.0f - 5.0f};
  const uint32_t centre = Point(0, p[0], p[1], p[2]);
  const float w = 1.3f, h = 0.7f;
  float r[3], u[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = w * right[i];
    u[i] = h * up[i];
  }

  passes::kAddBillboardQuad(centre, w, h);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pos(At(kFirst), i), (p[i] - r[i]) + u[i]) << i;
    EXPECT_EQ(pos(At(kFirst + 1), i), (p[i] + r[i]) + u[i]) << i;
    EXPECT_EQ(pos(At(kFirst + 2), i), (p[i] + r[i]) - u[i]) << i;
    EXPECT_EQ(pos(At(kFirst + 3), i), (p[i] - r[i]) - u[i]) << i;
  }

  // A = R c - (U s), B = U c + (R s): the parenthesised product rounded, then one fused step.
  const float angle = 0.3f;
  const float co = static_cast<float>(vdk::crt::Cos(angle));
  const float si = static_cast<float>(vdk::crt::Sin(angle));
  PlantU32(kCount, kFirst);
  passes::kAddRotatedMaterialBillboard(centre, kMaterial, w, h, 0, 0, 1, 1, angle, 0);
  int fused_differs = 0;
  for (int i = 0; i < 3; ++i) {
    const float a = fmadd(r[i], co, -(u[i] * si)), b = fmadd(u[i], co, r[i] * si);
    fused_differs += a != r[i] * co - u[i] * si || b != u[i] * co + r[i] * si;
    EXPECT_EQ(pos(At(kFirst), i), (p[i] - a) + b) << i;
    EXPECT_EQ(pos(At(kFirst + 1), i), (p[i] + b) + a) << i;
    EXPECT_EQ(pos(At(kFirst + 2), i), (p[i] + a) - b) << i;
    EXPECT_EQ(pos(At(kFirst + 3), i), (p[i] - a) - b) << i;
  }
  EXPECT_GT(fused_differs, 0);  // the values tell a fused step from two roundings

  // The beam: d = B - A, M = fma(d, KH, A), L2 = fma(dz, dz, fma(dy, dy, dx dx)), h = sqrt(L2) KH.
  const float kh = 0.45f;
  PlantFloat(kHalf, kh);
  const float pa[3] = {0.3f, 1.7f, -2.1f}, pb[3] = {-0.4f, -1.9f, 2.9f};
  const float x[3] = {0.02f, -0.09f, 0.30f}, y[3] = {0.14f, -0.09f, -0.57f};
  float along = 0;
  RegisterDouble<void(uint32_t, uint32_t, float, float)>(
      kComputeAxes, [&](uint32_t, uint32_t, float, float half_length) {
        along = half_length;
        for (uint32_t i = 0; i < 3; ++i) {
          PlantFloat(kAcrossAxis + 4 * i, x[i]);
          PlantFloat(kAlongAxis + 4 * i, y[i]);
        }
      });
  PlantU32(kCount, kFirst);
  passes::kAddMaterialBeam(Point(1, pa[0], pa[1], pa[2]), Point(2, pb[0], pb[1], pb[2]), kMaterial,
                           1.0f, 0.0f, 1.0f, 0, 1.0f);
  float d[3], m[3];
  fused_differs = 0;
  for (int i = 0; i < 3; ++i) {
    d[i] = pb[i] - pa[i];
    m[i] = fmadd(d[i], kh, pa[i]);
    fused_differs += m[i] != pa[i] + d[i] * kh;
  }
  const float l2 = fmadd(d[2], d[2], fmadd(d[1], d[1], d[0] * d[0]));
  EXPECT_NE(std::sqrt(l2) * kh, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * kh);
  EXPECT_EQ(along, std::sqrt(l2) * kh);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pos(At(kFirst), i), (m[i] - x[i]) - y[i]) << i;
    EXPECT_EQ(pos(At(kFirst + 1), i), (m[i] + x[i]) - y[i]) << i;
    EXPECT_EQ(pos(At(kFirst + 2), i), m[i] + (x[i] + y[i])) << i;
    EXPECT_EQ(pos(At(kFirst + 3), i), (m[i] - x[i]) + y[i]) << i;
  }
  EXPECT_EQ(fused_differs, 3);

  // The strip's band borders: S1 = P1 + ((P2 - P1) t), S3 = P2 - ((P2 - P1) t), each step
  // rounded (no fused step).
  const float q1[3] = {0.3f, 1.1f, 2.7f}, q2[3] = {4.1f, -3.3f, 0.9f}, t = 0.3f;
  const uint32_t zero = Point(3, 0, 0, 0);
  PlantU32(kCount, kFirst);
  passes::kAddFadedMaterialStrip(0, zero, Point(4, q1[0], q1[1], q1[2]),
                                 Point(5, q2[0], q2[1], q2[2]), zero, 0, 0, 1, 1, kMaterial, 1.0f,
                                 t);
  fused_differs = 0;
  for (int i = 0; i < 3; ++i) {
    const float s1 = q1[i] + (q2[i] - q1[i]) * t, s3 = q2[i] - (q2[i] - q1[i]) * t;
    fused_differs += s1 != fmadd(q2[i] - q1[i], t, q1[i]);
    EXPECT_EQ(pos(At(kFirst + 2), i), s1) << i;
    EXPECT_EQ(pos(At(kFirst + 6), i), s3) << i;
  }
  EXPECT_GT(fused_differs, 0);
}

// The strip from P0-P1 (y 0) to P3-P2 (y 8) with end bands of a quarter: three quads, P0, P2
// and P3 transparent, P1 carrying the colour.
TEST_F(EffectQuadsTest, FadedStripQuadsAndBands) {
  const uint32_t p0 = Point(0, 0, 0, 0), p1 = Point(1, 2, 0, 0), p2 = Point(2, 2, 8, 0),
                 p3 = Point(3, 0, 8, 0);
  passes::kAddFadedMaterialStrip(0, p0, p1, p2, p3, 0.0f, 0.0f, 1.0f, 1.0f, kMaterial,
                                 255.0f / 256.0f, 0.25f);
  const uint32_t c = 0xFFFFFFFF;
  EXPECT_EQ(Quad(kFirst, 12), (std::vector<Vertex>{{0, 0, 0, 0, 0, 0},
                                                   {2, 0, 0, c, 1, 0},
                                                   {2, 2, 0, c, 1, 0.25f},
                                                   {0, 2, 0, c, 0, 0.25f},
                                                   {0, 2, 0, c, 0, 0.25f},
                                                   {2, 2, 0, c, 1, 0.25f},
                                                   {2, 6, 0, c, 1, 0.75f},
                                                   {0, 6, 0, c, 0, 0.75f},
                                                   {0, 6, 0, c, 0, 0.75f},
                                                   {2, 6, 0, c, 1, 0.75f},
                                                   {2, 8, 0, 0, 1, 1},
                                                   {0, 8, 0, 0, 0, 1}}));
  EXPECT_EQ(reserved_, (std::vector<uint32_t>{12}));
  EXPECT_EQ(ReadU32(kCount), kFirst + 12);
  EXPECT_EQ(ReadU32(kMaterial), 0x777u);
  EXPECT_EQ(ReadU32(kContext + 8), 0xFFFFFBFFu);
}

// The coloured oriented quad drawn directly: the material's flags, its stage applied, the quad
// drawn with the caller's colour; the flags back afterwards.
TEST_F(EffectQuadsTest, TheColouredOrientedQuadDrawsWithTheCallersColour) {
  constexpr uint32_t kApplyStage = 0x821D0BF8, kDrawOrientedQuad = 0x821E1CE8;
  constexpr uint32_t kEffectDirect = 0x82B3CB7C;
  std::vector<std::string> calls;
  RegisterDouble<void()>(kApplyStage, [&] { calls.push_back("stage"); });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(
      kDrawOrientedQuad, [&](uint32_t centre, uint32_t, uint32_t, uint32_t colour, uint32_t a,
                             uint32_t b, float ha, float hb) {
        calls.push_back("quad");
        EXPECT_EQ(centre, kPoints);
        EXPECT_EQ(colour, 0x40302010u);
        EXPECT_EQ(a, kPoints + 16);
        EXPECT_EQ(b, kPoints + 32);
        EXPECT_EQ(ha, 2.0f);
        EXPECT_EQ(hb, 3.0f);
        EXPECT_EQ(ReadU32(kContext + 8), 0x11111111u);
        EXPECT_EQ(ReadU32(kContext + 0x5A64C), 1u);
      });
  PlantU32(kContext + 0x14, 0x8000);
  PlantU32(kEffectDirect, 1);
  EXPECT_EQ(
      passes::kDrawColoredMaterialOrientedQuad(Point(0, 0, 0, 0), kMaterial, 2, 3, 0, 5,
                                               Point(1, 1, 0, 0), Point(2, 0, 1, 0), 0x40302010),
      0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"stage", "quad"}));
  EXPECT_EQ(ReadU32(kContext + 0x0C), 0x11111111u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);
  EXPECT_EQ(ReadFloat(kSequenceTime), 5.0f);
}

// The many-argument entries called on registers and stack words set by hand, as a guest caller
// sets them: integer slots in r3..r10, floats in f1.., the later slots at the caller's r1 + 0x54,
// + 0x5C and + 0x7C; a slot an entry does not read holds a wrong value.
TEST_F(EffectQuadsTest, ManyArgumentEntriesReadTheirRegistersAndStackWords) {
  vdk::PPCContext& c = ctx();
  // The caller's frame: its stack pointer lies below the thread's first frame.
  const uint32_t first_frame = c.r1.u32;
  const uint32_t sp = first_frame - 0x400;
  c.r1.u32 = sp;
  const uint32_t p0 = Point(1, 1, 2, 3), p1 = Point(2, 4, 5, 6), p2 = Point(3, 7, 8, 9),
                 p3 = Point(4, -1, -2, -3);
  const uint32_t other = kMaterial + 0x100;
  auto corners = [&] {
    c.r3.u64 = 0xBAD;
    c.r4.u64 = p0, c.r5.u64 = p1, c.r6.u64 = p2, c.r7.u64 = p3;
    c.f1.f64 = 0.125, c.f2.f64 = 0.25, c.f3.f64 = 0.375, c.f4.f64 = 0.5;
    PlantU32(kCount, kFirst);
  };

  // AddMaterialQuad: the material at + 0x5C.
  corners();
  PlantU32(sp + 0x54, 0xBAD);
  PlantU32(sp + 0x5C, kMaterial);
  CallRaw(0x821EA0C8);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
  EXPECT_EQ(At(kFirst + 2), (Vertex{7, 8, 9, kHalfAlpha, 0.375f, 0.5f}));

  // AddMaterialQuadCornerAlpha: the corner alphas in f5..f8, the material at + 0x7C.
  corners();
  c.f5.f64 = 0.0, c.f6.f64 = 1.0, c.f7.f64 = 0.5, c.f8.f64 = 200.0 / 256.0;
  PlantU32(sp + 0x5C, 0xBAD);
  PlantU32(sp + 0x7C, other);
  CallRaw(0x821EA3F8);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), other);
  EXPECT_EQ(At(kFirst + 2).colour, 0x80FFFFFFu);
  EXPECT_EQ(At(kFirst + 3), (Vertex{-1, -2, -3, 0xC8FFFFFF, 0.125f, 0.5f}));

  // AddFadedMaterialStrip: alpha f5, t f6, the material at + 0x5C.
  corners();
  c.f5.f64 = 0.5, c.f6.f64 = 0.0;
  PlantU32(sp + 0x5C, kMaterial);
  CallRaw(0x821EA740);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
  EXPECT_EQ(At(kFirst + 2), (Vertex{4, 5, 6, 0x80FFFFFF, 0.375f, 0.25f}));  // S1 = P1 at t 0
  EXPECT_EQ(ReadU32(kCount), kFirst + 12);

  // AddRotatedMaterialBillboard: centre r3, material r4, f1..f7, the time at + 0x5C.
  c.r3.u64 = Point(0, 10, 20, 30), c.r4.u64 = other;
  c.f1.f64 = 2, c.f2.f64 = 3, c.f3.f64 = 0.125, c.f4.f64 = 0.25, c.f5.f64 = 0.375,
  c.f6.f64 = 0.5, c.f7.f64 = 0;
  PlantU32(sp + 0x54, 0xBAD);
  PlantU32(sp + 0x5C, 7);
  PlantU32(kCount, kFirst);
  CallRaw(0x821EB488);
  EXPECT_EQ(ReadFloat(kSequenceTime), 7.0f);
  EXPECT_EQ(c.r3.u32, 0u);
  EXPECT_EQ(At(kFirst), (Vertex{8, 23, 30, kHalfAlpha, 0.125f, 0.5f}));

  // DrawColoredMaterialOrientedQuad: centre r3, material r4, time r8, axes r9 and r10, half
  // extents f1 and f2, the colour at + 0x54; DrawOrientedQuad takes centre r3, colour r6, axes
  // r7 and r8, f1 and f2.
  std::vector<uint64_t> drawn;
  RegisterRawDouble(0x821E1CE8, [&](vdk::PPCContext& q, uint8_t*) {
    drawn = {q.r3.u64, q.r6.u32, q.r7.u64, q.r8.u64};
    EXPECT_EQ(q.f1.f64, 2.0);
    EXPECT_EQ(q.f2.f64, 3.0);
  });
  RegisterDouble<void()>(0x821D0BF8, [] {});
  PlantU32(0x82B3CB7C, 1);
  c.r3.u64 = p0, c.r4.u64 = kMaterial, c.r5.u64 = 0xBAD, c.r6.u64 = 0xBAD, c.r7.u64 = 0xBAD;
  c.r8.u64 = 5, c.r9.u64 = p1, c.r10.u64 = p2;
  c.f1.f64 = 2, c.f2.f64 = 3;
  PlantU32(sp + 0x54, 0x40302010);
  CallRaw(0x821E9F68);
  EXPECT_EQ(drawn, (std::vector<uint64_t>{p0, 0x40302010, p1, p2}));
  EXPECT_EQ(ReadFloat(kSequenceTime), 5.0f);
  c.r1.u32 = first_frame;
}

// The sprite sheet, four cells a row of a quarter each: the frame from the time since the start
// on the material clock, clamped to the last frame; a sheet of no frames shows cell 0.
class SpriteSheetTest : public EffectQuadsTest {
 protected:
  static constexpr uint32_t kClock = 0x82AABB0C, kScale = 0x82C21D7C, kDefaultDuration = 0x82009394,
                            kFrameFactor = 0x82005DA0, kCell = 0x8200F41C;
  void SetUp() override {
    EffectQuadsTest::SetUp();
    PlantFloat(kScale, 1.0f);
    PlantFloat(kDefaultDuration, 100.0f);
    PlantFloat(kFrameFactor, 1.0f);
    PlantFloat(kCell, 0.25f);
  }
  // Corner 0's (u, v) and corner 2's for frames F, duration D at clock time t from start 0.
  std::vector<float> Cell(float frames, float duration, float time) {
    PlantFloat(kMaterial + 20, frames);
    PlantFloat(kMaterial + 24, duration);
    PlantFloat(kClock, time);
    PlantU32(kCount, kFirst);
    passes::kAddSpriteSheetBillboard(kMaterial, Point(0, 0, 0, 0), 1, 1, 0.0f);
    return {At(kFirst).u, At(kFirst).v, At(kFirst + 2).u, At(kFirst + 2).v};
  }
};

TEST_F(SpriteSheetTest, TheCellFollowsTheFrameOfTheElapsedTime) {
  struct Case {
    const char* what;
    float frames, duration, time;
    std::vector<float> uv;
  } cases[] = {
      {"frame 0", 8, 10, 5, {0, 0.75f, 0.25f, 1}},
      {"frame 5: row 1, column 1", 8, 10, 55, {0.25f, 0.5f, 0.5f, 0.75f}},
      {"past the end the last cell stays", 8, 10, 1000, {0.75f, 0.5f, 1, 0.75f}},
      {"a period before the start: the last cell", 8, 10, -10, {0.75f, 0.5f, 1, 0.75f}},
      {"less than a period before: frame 0", 8, 10, -5, {0, 0.75f, 0.25f, 1}},
      {"duration zero takes the image's duration", 8, 0, 250, {0.5f, 0.75f, 0.75f, 1}},
      {"no frames: cell 0, not cell -1", 0, 10, 5, {0, 0.75f, 0.25f, 1}},
      {"NaN frames convert to no frames", NAN, 10, 5, {0, 0.75f, 0.25f, 1}},
      {"a NaN period gives frame 0", 8, NAN, 55, {0, 0.75f, 0.25f, 1}},
      {"a huge frame count: frame 5 stands", 1e30f, 10, 55, {0.25f, 0.5f, 0.5f, 0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cell(c.frames, c.duration, c.time), c.uv);
  }
  EXPECT_EQ(At(kFirst).colour, kHalfAlpha);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 1u);
}

}  // namespace

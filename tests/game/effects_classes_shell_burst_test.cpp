// The shell burst (kind 14): the set-up's bands and segments, its keep test and quad budget, the
// quad built (corners, centre, shrink, texture modes, spins, velocity, fade, fall) with its rand
// draws, the refusals, and the update's fading, falling, moving and spinning.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/shell_burst/shell_burst_api.h"
#include "effects_classes_quad_kinds_fixture.h"
#include "effects_particles_rand_model.h"

namespace tavo::test {
namespace {

namespace fx = effects::classes;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

constexpr uint32_t kData = 0x82600010;
constexpr uint32_t kHandle = 7;
constexpr uint32_t kQuadSize = 116;
constexpr uint32_t kDirection = 0x82610000;
constexpr float kScale = RandModel::kScale;

class EffectsClassesShellBurstBase : public EffectsClassesQuadKindsFixture {
 protected:
  void SetUp() override {
    EffectsClassesQuadKindsFixture::SetUp();
    Commit(0x82600000, 0x100000);
    Commit(kDirection, 0x1000);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82009F18, kScale);
    PlantFloat(0x820091D0, 1.0f);   // Ka
    PlantFloat(0x820099AC, 1.0f);   // Kb
    PlantFloat(0x820056A4, 0.5f);   // least band step
    PlantFloat(0x8200938C, 6.0f);   // turn
    PlantFloat(0x8200FED4, -0.5f);  // first band height
    PlantFloat(0x82009388, 0.25f);  // bands end once the upper height reaches it
    PlantFloat(0x820091D4, 1.0f);   // keep draw range: x below 1
    PlantFloat(0x82009398, 3.0f);   // keep bound, fourth texture mode
    PlantFloat(0x8200F40C, 0.5f);
    PlantFloat(0x82009390, 4.0f);
    PlantFloat(0x8200F41C, 0.25f);
    PlantFloat(0x82005DCC, 0.5f);
    PlantFloat(0x8200F464, 0.25f);
    PlantFloat(0x8200FECC, 200.0f);
    PlantFloat(0x8200FED0, 8.0f);
    PlantFloat(0x8200F424, 0.5f);
    PlantInstance();
  }

  void PlantInstance(uint32_t flags = 0) {
    PlantU32(Instance(0), flags);
    PlantU32(Instance(0) + 4, 14);
    PlantVec(Instance(0) + 0x38, {10, 20, 30});
  }
  // Shrink factor k and segments per band S in the direction, and in the instance's copy of it
  // (the spawn copies the direction to +0x48 before the set-up runs).
  void PlantDirection(float shrink, float segments) {
    PlantFloat(kDirection + 4, shrink);
    PlantFloat(kDirection + 8, segments);
    PlantFloat(Instance(0) + 0x4C, shrink);
    PlantFloat(Instance(0) + 0x50, segments);
  }
  uint32_t Setup(uint32_t budget, float radius = 2.0f, float mode = 1.0f, float speed = 3.0f) {
    return fx::kSetupShellBurst(14, Instance(0), Instance(0) + 0x38, kDirection, 0, 0, 0, 0,
                                kMaterial, 0, radius, mode, speed, 0.0f, 0, budget);
  }
  uint32_t Quad(uint32_t q) const { return data_ + q * kQuadSize; }
  void PlantQuad(uint32_t q, KindV3 centre, const KindV3 (&corners)[4], KindV3 spin,
                 KindV3 velocity, float alpha, float fade, float fall) {
    const uint32_t at = Quad(q);
    PlantVec(at, centre);
    for (int k = 0; k < 4; ++k)
      PlantVec(at + 0x0C + 12 * k, corners[k]);
    PlantVec(at + 0x3C, spin);
    PlantVec(at + 0x48, velocity);
    PlantFloat(at + 0x64, alpha);
    PlantFloat(at + 0x68, fade);
    PlantFloat(at + 0x70, fall);
  }
  KindV3 Corner(uint32_t q, int k) const { return Vec(Quad(q) + 0x0C + 12 * k); }

  uint32_t data_ = kData;
};

// The set-up against doubles of the heap.
class EffectsClassesShellBurstTest : public EffectsClassesShellBurstBase {
 protected:
  void SetUp() override {
    EffectsClassesShellBurstBase::SetUp();
    RegisterDouble(fx::kAllocEffectObject, [this](uint32_t size) {
      allocs_.push_back(size);
      return alloc_answer_;
    });
    RegisterDouble(fx::kResolveEffectHandle, [this](uint32_t handle) {
      return handle == kHandle && resolvable_ ? kData : 0u;
    });
  }

  uint32_t alloc_answer_ = kHandle;
  bool resolvable_ = true;
  std::vector<uint32_t> allocs_;
};

// The update on arrays of the effect heap itself, which bounds the walk by the object's size.
class EffectsClassesShellBurstUpdateTest : public EffectsClassesShellBurstBase {
 protected:
  void SetUp() override {
    EffectsClassesShellBurstBase::SetUp();
    fx::kResetEffectHeap();
  }
  void RegisterArray(uint32_t quads) {
    handle_ = fx::kAllocEffectObject(quads * kQuadSize);
    ASSERT_NE(handle_, 0u);
    data_ = fx::kResolveEffectHandle(handle_);
    PlantU32(Instance(0) + 0x70, handle_);
    PlantU32(Instance(0) + 0x74, quads);
  }

  uint32_t handle_ = 0;
};

TEST_F(EffectsClassesShellBurstTest, AFailedAllocationRefusesTheInstance) {
  alloc_answer_ = 0;
  PlantInstance(0x10);
  PlantDirection(1.0f, 3.0f);
  EXPECT_EQ(Setup(5), 0u);
  EXPECT_EQ(allocs_, (std::vector<uint32_t>{5 * kQuadSize}));
  EXPECT_EQ(ReadU32(Instance(0)), 0x11u);
  EXPECT_EQ(ReadU32(Instance(0) + 0x70), 0u);
  EXPECT_EQ(ReadU32(Instance(0) + 0x74), 0u);
}

TEST_F(EffectsClassesShellBurstTest, AnArrayThatDoesNotResolveRefusesTheInstance) {
  resolvable_ = false;
  PlantDirection(1.0f, 3.0f);
  EXPECT_EQ(Setup(5), 0u);
  EXPECT_EQ(ReadU32(Instance(0)), 0u);
  EXPECT_EQ(ReadU32(Instance(0) + 0x70), kHandle);
  EXPECT_EQ(ReadU32(Instance(0) + 0x74), 5u);
}

TEST_F(EffectsClassesShellBurstTest, ArraySizesAreComputedWideAndRefusedAboveTheHeapLimit) {
  struct Case {
    uint32_t budget;
    bool allocates;
  };
  // 37025581 x 116 = 2^32 + 100 would wrap to 100 bytes; 9039 x 116 = 0xFFFCC fits, 9040 not.
  const Case cases[] = {{37025581, false}, {0xFFFFFFFF, false}, {9040, false}, {9039, true}};
  PlantDirection(1.0f, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    allocs_.clear();
    PlantInstance();
    const uint32_t result = Setup(c.budget);
    if (c.allocates) {
      EXPECT_EQ(allocs_, (std::vector<uint32_t>{c.budget * kQuadSize}));
      EXPECT_EQ(result, 1u);
    } else {
      EXPECT_TRUE(allocs_.empty());
      EXPECT_EQ(result, 0u);
      EXPECT_EQ(ReadU32(Instance(0)), 1u);
      EXPECT_EQ(ReadU32(Instance(0) + 0x74), 0u);
    }
  }
}

TEST_F(EffectsClassesShellBurstTest, NoSegmentsBuildNothingAndDrawNoRand) {
  const float counts[] = {0.0f, -2.0f, std::nanf("")};
  for (float segments : counts) {
    SCOPED_TRACE(segments);
    PlantDirection(1.0f, segments);
    vdk::crt::Srand(4);
    RandModel rand(4);
    EXPECT_EQ(Setup(8), 1u);
    EXPECT_EQ(ReadU32(Instance(0) + 0x74), 0u);
    EXPECT_EQ(static_cast<uint32_t>(vdk::crt::Rand()), rand.NextInt());
  }
}

TEST_F(EffectsClassesShellBurstTest, AnEndlessSegmentCountStopsAtTheSegmentLimit) {
  // S = infinity: the step is clamped to 0.5 (two bands) and each band stops after 65536
  // segments, each of which still draws its keep test.
  PlantDirection(1.0f, std::numeric_limits<float>::infinity());
  vdk::crt::Srand(5);
  RandModel rand(5);
  EXPECT_EQ(Setup(2), 1u);
  EXPECT_EQ(ReadU32(Instance(0) + 0x74), 2u);
  rand.Skip(2 * fx::kShellBurstMaxSegments + 2 * 6);
  EXPECT_EQ(static_cast<uint32_t>(vdk::crt::Rand()), rand.NextInt());
}

TEST_F(EffectsClassesShellBurstTest, TheBudgetCutsTheShellAndEverySegmentDrawsItsKeepTest) {
  // S = 3: step max((1 - 3) x 1, 0.5) = 0.5; bands [-0.5, 0] and [0, 0.5]: six segments.
  struct Case {
    uint32_t budget;
    float keep_bound;
    uint32_t built;
  };
  const Case cases[] = {{4, 3.0f, 4}, {10, 3.0f, 6}, {10, 0.0f, 0}, {0, 3.0f, 0}};
  PlantDirection(1.0f, 3.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    PlantFloat(0x82009398, c.keep_bound);
    vdk::crt::Srand(9);
    RandModel rand(9);
    EXPECT_EQ(Setup(c.budget), 1u);
    EXPECT_EQ(ReadU32(Instance(0) + 0x74), c.built);
    // Mode 1 draws no texture rand: six keep tests and six draws per quad built.
    rand.Skip(static_cast<int>(6 + 6 * c.built));
    EXPECT_EQ(static_cast<uint32_t>(vdk::crt::Rand()), rand.NextInt());
  }
}

TEST_F(EffectsClassesShellBurstTest, TheLastBandIsTheFirstWhoseTopIsNotBelowTheBound) {
  // S = 3, step 0.5 from -0.5: a top of exactly 0.5 ends the shell after two bands; a bound just
  // above 0.5 lets a third band [0.5, 1] in.
  struct Case {
    float bound;
    uint32_t built;
  };
  const Case cases[] = {{0.5f, 6}, {0.50001f, 9}, {0.0f, 3}, {-1.0f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    PlantFloat(0x82009388, c.bound);
    PlantDirection(1.0f, 3.0f);
    PlantInstance();
    EXPECT_EQ(Setup(20), 1u);
    EXPECT_EQ(ReadU32(Instance(0) + 0x74), c.built);
  }
}

TEST_F(EffectsClassesShellBurstTest, AQuadIsCutShrunkAndSentOutwards) {
  PlantDirection(0.5f, 3.0f);
  vdk::crt::Srand(21);
  RandModel rand(21);
  ASSERT_EQ(Setup(1), 1u);
  ASSERT_EQ(ReadU32(Instance(0) + 0x74), 1u);

  // The first segment of the first band: z = -0.5, z2 = 0, a = 0, b = d = 6 / 3 = 2.
  const float r1 = std::sqrt(vdk::ppc::Fnmsub(-0.5f, -0.5f, 1.0f));
  const float r2 = 1.0f;
  const float cb = static_cast<float>(vdk::crt::Cos(2.0f));
  const float sb = static_cast<float>(vdk::crt::Sin(2.0f));
  const float low = 30.0f + (-0.5f * 2.0f);
  const float high = 30.0f + 0.0f * 2.0f;
  KindV3 c[4] = {{Fmadd(1.0f * r1, 2.0f, 10.0f), Fmadd(0.0f * r1, 2.0f, 20.0f), low},
                 {Fmadd(cb * r1, 2.0f, 10.0f), Fmadd(sb * r1, 2.0f, 20.0f), low},
                 {Fmadd(cb * r2, 2.0f, 10.0f), Fmadd(sb * r2, 2.0f, 20.0f), high},
                 {Fmadd(1.0f * r2, 2.0f, 10.0f), Fmadd(0.0f * r2, 2.0f, 20.0f), high}};
  const KindV3 centre{(c[0].x + c[1].x) * 0.5f, (c[0].y + c[1].y) * 0.5f, (c[0].z + c[2].z) * 0.5f};
  EXPECT_EQ(Vec(Quad(0)), centre);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const KindV3 shrunk{Fmadd(c[k].x - centre.x, 0.5f, centre.x),
                        Fmadd(c[k].y - centre.y, 0.5f, centre.y),
                        Fmadd(c[k].z - centre.z, 0.5f, centre.z)};
    EXPECT_EQ(Corner(0, k), shrunk);
  }
  EXPECT_EQ(Vec(Quad(0) + 0x54), (KindV3{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x60), 1.0f);

  rand.Skip(1);  // the keep test
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(ReadFloat(Quad(0) + 0x3C + 4 * k), Fmsub(rand.Next() * 1.0f, kScale, 0.5f));
  const float speed_draw = rand.Next();
  const float dx = centre.x - 10.0f;
  const float dy = centre.y - 20.0f;
  const float dz = centre.z - 30.0f;
  const float u = 1.0f / std::sqrt(Fmadd(dz, dz, Fmadd(dy, dy, dx * dx)));
  const float w = Fmadd(speed_draw * 0.25f, kScale, 0.5f) * 3.0f;
  EXPECT_EQ(Vec(Quad(0) + 0x48), (KindV3{(dx * u) * w, (dy * u) * w, (dz * u) * w}));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 200.0f);
  EXPECT_EQ(ReadU32(Quad(0) + 0x6C), 0u);
  EXPECT_EQ(ReadFloat(Quad(0) + 0x68), Fmadd(rand.Next() * 8.0f, kScale, 255.0f));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x70), Fmadd(rand.Next() * 2.0f, kScale, 1.0f));
  rand.Skip(5);  // the keep tests of the other five segments, past the budget
  EXPECT_EQ(static_cast<uint32_t>(vdk::crt::Rand()), rand.NextInt());
}

TEST_F(EffectsClassesShellBurstTest, TheRingRadiiAreFusedDifferences) {
  // z = -0.9: sqrt(1 - z z) with the difference fused differs from the separately rounded one.
  // With P = 0, R = 1 and k = 1, corner c0 of the first quad is (r1, 0, z).
  PlantFloat(0x8200FED4, -0.9f);
  PlantDirection(1.0f, 1.0f);
  PlantVec(Instance(0) + 0x38, {0, 0, 0});
  ASSERT_EQ(Setup(1, 1.0f), 1u);
  const float r1 = std::sqrt(vdk::ppc::Fnmsub(-0.9f, -0.9f, 1.0f));
  volatile float square = -0.9f * -0.9f;
  ASSERT_NE(r1, std::sqrt(1.0f - square));
  EXPECT_EQ(Corner(0, 0).x, r1);
}

TEST_F(EffectsClassesShellBurstTest, TheTextureModeChoosesTheRectangleAndItsDraws) {
  PlantDirection(1.0f, 1.0f);
  const float modes[] = {0.0f, 1.0f, 2.0f, 3.0f, 5.0f};
  for (float mode : modes) {
    SCOPED_TRACE(mode);
    PlantBytes(Quad(0) + 0x54, std::vector<uint8_t>(16, 0));
    vdk::crt::Srand(33);
    RandModel rand(33);
    ASSERT_EQ(Setup(1, 2.0f, mode), 1u);
    rand.Skip(1);
    const float rect[4] = {ReadFloat(Quad(0) + 0x54), ReadFloat(Quad(0) + 0x58),
                           ReadFloat(Quad(0) + 0x5C), ReadFloat(Quad(0) + 0x60)};
    if (mode == 0.0f) {
      const float u0 = (rand.Next() * 0.5f) * kScale;
      const float v0 = (rand.Next() * 0.5f) * kScale;
      EXPECT_EQ(rect[0], u0);
      EXPECT_EQ(rect[1], v0);
      EXPECT_EQ(rect[2], u0 + 0.5f);
      EXPECT_EQ(rect[3], 0.5f + v0);
    } else if (mode == 1.0f) {
      EXPECT_EQ(rect[0], 0.0f);
      EXPECT_EQ(rect[2], 1.0f);
      EXPECT_EQ(rect[3], 1.0f);
    } else if (mode == 2.0f || mode == 3.0f) {
      const float cells = mode == 2.0f ? 2.0f : 4.0f;
      const float size = mode == 2.0f ? 0.5f : 0.25f;
      const float i = std::trunc((rand.Next() * cells) * kScale);
      const float j = std::trunc((rand.Next() * cells) * kScale);
      EXPECT_EQ(rect[0], i * size);
      EXPECT_EQ(rect[1], j * size);
      EXPECT_EQ(rect[2], (1.0f + i) * size);
      EXPECT_EQ(rect[3], (1.0f + j) * size);
    } else {
      for (float v : rect)
        EXPECT_EQ(v, 0.0f);
    }
    // Then six draws for the quad and one keep test for the second band's segment.
    rand.Skip(7);
    EXPECT_EQ(static_cast<uint32_t>(vdk::crt::Rand()), rand.NextInt());
  }
}

TEST_F(EffectsClassesShellBurstUpdateTest, TheUpdateFadesFallsAndMovesAVisibleQuad) {
  PlantFloat(kTimeStep, 0.5f);
  RegisterArray(1);
  PlantQuad(0, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}, {0, 0, 0}, {1, 2, 3},
            10.0f, 2.0f, 4.0f);
  fx::kUpdateShellBurst(Instance(0));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 9.0f);
  // vz = 3 - (4 x 0.5) x 0.5 = 2; the centre moves by v x 0.5 with the new vz.
  EXPECT_EQ(Vec(Quad(0) + 0x48), (KindV3{1, 2, 2}));
  EXPECT_EQ(Vec(Quad(0)), (KindV3{0.5f, 1, 1}));
  EXPECT_EQ(Corner(0, 0), (KindV3{1.5f, 1, 1}));
  EXPECT_EQ(Corner(0, 1), (KindV3{0.5f, 2, 1}));
  EXPECT_EQ(Corner(0, 2), (KindV3{0.5f, 1, 2}));
  EXPECT_EQ(Corner(0, 3), (KindV3{-0.5f, 1, 1}));
  EXPECT_EQ(ReadU32(Instance(0)), 0u);
}

TEST_F(EffectsClassesShellBurstUpdateTest, TheUpdateSpinsCornersAboutTheCentre) {
  PlantFloat(kTimeStep, 0.5f);
  RegisterArray(2);
  // Quad 0 spins about z only, quad 1 about x only, each at 1 per unit: angle 0.5.
  PlantQuad(0, {5, 5, 5}, {{6, 5, 5}, {6, 5, 5}, {6, 5, 5}, {6, 5, 5}}, {0, 0, 1}, {0, 0, 0}, 10.0f,
            0.0f, 0.0f);
  PlantQuad(1, {5, 5, 5}, {{5, 6, 5}, {5, 6, 5}, {5, 6, 5}, {5, 6, 5}}, {1, 0, 0}, {0, 0, 0}, 10.0f,
            0.0f, 0.0f);
  fx::kUpdateShellBurst(Instance(0));
  const float c = static_cast<float>(vdk::crt::Cos(0.5f));
  const float s = static_cast<float>(vdk::crt::Sin(0.5f));
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Corner(0, k), (KindV3{5 + c, 5 - s, 5}));
    EXPECT_EQ(Corner(1, k), (KindV3{5, 5 + c, 5 - s}));
  }
}

TEST_F(EffectsClassesShellBurstUpdateTest, TheThreeTurnsComposeInTheirOrder) {
  // Angles 0.1, 0.2, 0.3 about x, y, z applied to the offset (1, 2, 3) about the centre:
  // about x: y1 = s z + c y, z1 = c z - y s; about y: x1 = z1 s + x c, z2 = z1 c - x s;
  // about z: x2 = y1 s + c x1, y2 = y1 c - x1 s; each p q + r t as r t rounded, then fused.
  PlantFloat(kTimeStep, 0.5f);
  RegisterArray(1);
  const KindV3 corner{2, 4, 6};
  PlantQuad(0, {1, 2, 3}, {corner, corner, corner, corner}, {0.2f, 0.4f, 0.6f}, {0, 0, 0}, 10.0f,
            0.0f, 0.0f);
  fx::kUpdateShellBurst(Instance(0));
  const auto cs = [](float angle) {
    return std::pair<float, float>{static_cast<float>(vdk::crt::Cos(angle)),
                                   static_cast<float>(vdk::crt::Sin(angle))};
  };
  const auto [cx, sx] = cs(0.5f * 0.2f);
  const auto [cy, sy] = cs(0.5f * 0.4f);
  const auto [cz, sz] = cs(0.5f * 0.6f);
  const float x = 1, y = 2, z = 3;
  const float y1 = Fmadd(sx, z, cx * y);
  const float z1 = Fmsub(cx, z, y * sx);
  const float x1 = Fmadd(z1, sy, x * cy);
  const float z2 = Fmsub(z1, cy, x * sy);
  const float x2 = Fmadd(y1, sz, cz * x1);
  const float y2 = Fmsub(y1, cz, x1 * sz);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Corner(0, k), (KindV3{1 + x2, 2 + y2, 3 + z2}));
  }
}

TEST_F(EffectsClassesShellBurstUpdateTest, TheSetupReadsItsDirectionFromTheInstanceCopy) {
  // The caller's direction may lie in a heap object that the set-up's allocation moves, or be
  // unmapped: the shrink factor and segment count come from the instance's +0x4C and +0x50.
  fx::ScopedEffectHeapMoving moving;
  const uint32_t holder = fx::kAllocEffectObject(16);
  ASSERT_NE(holder, 0u);
  const uint32_t in_heap = fx::kResolveEffectHandle(holder);
  const uint32_t directions[] = {in_heap, 0u, 0x7FFF0000u};
  for (uint32_t direction : directions) {
    SCOPED_TRACE(direction);
    PlantInstance();
    PlantFloat(fx::kResolveEffectHandle(holder) + 4, 1.0f);
    PlantFloat(fx::kResolveEffectHandle(holder) + 8, 3.0f);
    PlantFloat(Instance(0) + 0x4C, 1.0f);
    PlantFloat(Instance(0) + 0x50, 3.0f);
    ASSERT_EQ(fx::kSetupShellBurst(14, Instance(0), Instance(0) + 0x38, direction, 0, 0, 0, 0,
                                   kMaterial, 0, 2.0f, 1.0f, 3.0f, 0.0f, 0, 10),
              1u);
    EXPECT_EQ(ReadU32(Instance(0) + 0x74), 6u);
    data_ = fx::kResolveEffectHandle(ReadU32(Instance(0) + 0x70));
    // k = 1 leaves the corners unshrunk: c0 stays at the band's lower ring.
    EXPECT_EQ(Corner(0, 0).z, 30.0f + (-0.5f * 2.0f));
  }
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

TEST_F(EffectsClassesShellBurstUpdateTest, FadedQuadsKeepStillAndTheLastOneEndsTheInstance) {
  PlantFloat(kTimeStep, 0.5f);
  RegisterArray(2);
  PlantQuad(0, {0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {1, 1, 1}, {1, 1, 1}, 1.0f,
            4.0f, 1.0f);
  PlantQuad(1, {0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}, 3.0f,
            4.0f, 0.0f);
  fx::kUpdateShellBurst(Instance(0));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), -1.0f);
  EXPECT_EQ(Corner(0, 0), (KindV3{1, 1, 1}));
  EXPECT_EQ(Vec(Quad(0) + 0x48), (KindV3{1, 1, 1}));
  EXPECT_EQ(ReadFloat(Quad(1) + 0x64), 1.0f);
  EXPECT_EQ(ReadU32(Instance(0)), 0u);
  fx::kUpdateShellBurst(Instance(0));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), -3.0f);
  EXPECT_EQ(ReadFloat(Quad(1) + 0x64), -1.0f);
  EXPECT_EQ(ReadU32(Instance(0)), 1u);
}

TEST_F(EffectsClassesShellBurstUpdateTest, AnAlphaFallingExactlyToTheFloorHidesTheQuad) {
  // 2 - 4 x 0.5 = 0: not above the floor 0, so the quad stays still and the instance ends.
  PlantFloat(kTimeStep, 0.5f);
  RegisterArray(1);
  PlantQuad(0, {0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {1, 1, 1}, 2.0f,
            4.0f, 0.0f);
  fx::kUpdateShellBurst(Instance(0));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 0.0f);
  EXPECT_EQ(Vec(Quad(0)), (KindV3{0, 0, 0}));
  EXPECT_EQ(ReadU32(Instance(0)), 1u);
}

TEST_F(EffectsClassesShellBurstUpdateTest, AMissingArrayOrNoQuadsEndsTheInstance) {
  RegisterArray(1);
  PlantQuad(0, {0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}, 10.0f,
            0.0f, 0.0f);
  fx::kFreeEffectObject(handle_);
  fx::kUpdateShellBurst(Instance(0));
  EXPECT_EQ(ReadU32(Instance(0)), 1u);
  RegisterArray(1);
  PlantInstance();
  PlantU32(Instance(0) + 0x74, 0);
  fx::kUpdateShellBurst(Instance(0));
  EXPECT_EQ(ReadU32(Instance(0)), 1u);
}

TEST_F(EffectsClassesShellBurstUpdateTest, AForgedCountWalksOnlyTheQuadsTheObjectHolds) {
  // The heap stays in place here, so that the quad planted past the array lies in free space.
  fx::ScopedEffectHeapMoving still(false);
  fx::kResetEffectHeap();
  PlantFloat(kTimeStep, 0.5f);
  RegisterArray(2);
  PlantU32(Instance(0) + 0x74, 50);
  for (uint32_t q = 0; q < 3; ++q)
    PlantQuad(q, {0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0},
              10.0f, 2.0f, 0.0f);
  fx::kUpdateShellBurst(Instance(0));
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 9.0f);
  EXPECT_EQ(ReadFloat(Quad(1) + 0x64), 9.0f);
  EXPECT_EQ(ReadFloat(Quad(2) + 0x64), 10.0f);
}

TEST_F(EffectsClassesShellBurstUpdateTest, HostileBudgetsAndSegmentCountsStayInTheirArray) {
  // On the moving heap: whatever the budget and the segment count, the set-up builds no more
  // quads than the array holds, the updates walk only that array, and the heap stays sound.
  fx::ScopedEffectHeapMoving moving;
  const float inf = std::numeric_limits<float>::infinity();
  const float segment_counts[] = {3.0f, std::nanf(""), inf, -inf, 1e30f, -1.0f, 0.5f};
  // 9039 quads (0xFFFCC bytes) no longer fit beside the neighbour: a failed allocation.
  struct Budget {
    uint32_t quads;
    bool fits;
  };
  const Budget budgets[] = {{0, true},     {1, true},           {9000, true},
                            {9039, false}, {0x7FFFFFFF, false}, {0xFFFFFFFF, false}};
  PlantFloat(kTimeStep, 0.5f);
  for (float segments : segment_counts) {
    for (const auto [budget, fits] : budgets) {
      SCOPED_TRACE(testing::Message() << segments << " segments, budget " << budget);
      fx::kResetEffectHeap();
      const uint32_t neighbour = fx::kAllocEffectObject(48);
      PlantInstance();
      PlantU32(Instance(0) + 0x70, 0);
      PlantDirection(0.5f, segments);
      const uint32_t kept = Setup(budget);
      const uint32_t count = ReadU32(Instance(0) + 0x74);
      if (!fits) {
        EXPECT_EQ(kept, 0u);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(ReadU32(Instance(0)), 1u);
      } else {
        EXPECT_EQ(kept, 1u);
        EXPECT_LE(count, budget);
        EXPECT_LE(count * kQuadSize, fx::EffectObjectDataSize(ReadU32(Instance(0) + 0x70)));
      }
      fx::kFreeEffectObject(neighbour);
      for (int step = 0; step < 3; ++step)
        fx::kUpdateShellBurst(Instance(0));
      EXPECT_EQ(fx::CheckEffectHeap(), "");
    }
  }
}

TEST_F(EffectsClassesShellBurstUpdateTest, HostileHandlesAndCountsAreWalkedSafely) {
  // Handles 0, freed, from before a heap reset (naming a smaller new object) and forged, with
  // counts up to 0xFFFFFFFF: nothing is written outside the object the handle names.
  struct Case {
    const char* name;
    uint32_t handle;
    uint32_t count;
    bool ends;  // the instance is marked for removal
  };
  fx::ScopedEffectHeapMoving moving;
  fx::kResetEffectHeap();
  ASSERT_NE(fx::kAllocEffectObject(16), 0u);
  const uint32_t old_handle = fx::kAllocEffectObject(8 * kQuadSize);
  fx::kResetEffectHeap();
  ASSERT_NE(fx::kAllocEffectObject(16), 0u);
  const uint32_t small = fx::kAllocEffectObject(kQuadSize);  // takes the old handle's number
  ASSERT_EQ(small, old_handle);
  const uint32_t guard = fx::kAllocEffectObject(kQuadSize);
  const uint32_t freed = fx::kAllocEffectObject(16);
  fx::kFreeEffectObject(freed);
  data_ = fx::kResolveEffectHandle(guard);
  PlantQuad(0, {0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}, 10.0f,
            2.0f, 0.0f);
  data_ = fx::kResolveEffectHandle(small);
  PlantQuad(0, {0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}, 10.0f,
            2.0f, 0.0f);
  const Case cases[] = {
      {"zero", 0, 5, true},
      {"freed", freed, 5, true},
      {"forged", 0xFFFFFFFF, 0xFFFFFFFF, true},
      {"before the reset", old_handle, 8, false},
      {"huge count", small, 0xFFFFFFFF, false},
  };
  PlantFloat(kTimeStep, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantInstance();
    PlantU32(Instance(0) + 0x70, c.handle);
    PlantU32(Instance(0) + 0x74, c.count);
    fx::kUpdateShellBurst(Instance(0));
    EXPECT_EQ(ReadU32(Instance(0)), c.ends ? 1u : 0u);
  }
  // The quad of the small object faded twice; its neighbour was never touched.
  data_ = fx::kResolveEffectHandle(small);
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 8.0f);
  data_ = fx::kResolveEffectHandle(guard);
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 10.0f);
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

TEST_F(EffectsClassesShellBurstUpdateTest, UnderTheMovingHeapTheQuadsFollowTheirHandle) {
  fx::ScopedEffectHeapMoving moving;
  const uint32_t other = fx::kAllocEffectObject(64);
  ASSERT_NE(other, 0u);
  PlantDirection(1.0f, 3.0f);
  ASSERT_EQ(Setup(10), 1u);
  ASSERT_EQ(ReadU32(Instance(0) + 0x74), 6u);
  const uint32_t handle = ReadU32(Instance(0) + 0x70);
  ASSERT_NE(fx::kAllocEffectObject(32), 0u);  // every block moves again
  fx::kFreeEffectObject(other);
  data_ = fx::kResolveEffectHandle(handle);
  for (uint32_t q = 0; q < 6; ++q)
    EXPECT_EQ(ReadFloat(Quad(q) + 0x64), 200.0f);
  PlantFloat(kTimeStep, 0.5f);
  fx::kUpdateShellBurst(Instance(0));
  for (uint32_t q = 0; q < 6; ++q)
    EXPECT_LT(ReadFloat(Quad(q) + 0x64), 200.0f);
  EXPECT_EQ(fx::CheckEffectHeap(), "");
}

}  // namespace
}  // namespace tavo::test

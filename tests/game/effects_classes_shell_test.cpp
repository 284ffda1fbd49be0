// Effect kind 15, the shell: its set-up (rings, segments, the quad budget, the size bound), its
// update (fade and turn) and the shell quad draws of kinds 14 and 15.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/shell/shell_api.h"
#include "effects_particles_rand_model.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace classes = tavo::effects::classes;
namespace passes = tavo::render::passes;

constexpr uint32_t kInstance = 0x82C08FC0;
constexpr uint32_t kStep = 0x8288B414;
constexpr uint32_t kView = 0x82C08FA0;
constexpr uint32_t kDirection = 0x82C50000;
constexpr uint32_t kBlock = 0x828A3E18 + 0x200;  // a block inside the heap region
constexpr uint32_t kData = kBlock + 16;
constexpr uint32_t kHandle = 7;
constexpr uint32_t kQuad = 116;
constexpr float kTurn = 6.2831855f;  // the segment angle's full turn

uint32_t Quad(uint32_t q) { return kData + kQuad * q; }

struct Corner {
  float x, y, z;
};

struct DrawnQuad {
  uint32_t view, c0, c1, c2, c3;
  float u0, v0, u1, v1;
  uint32_t material;
};

class EffectsClassesShellTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x820091D0, 6.0f);   // Ka
    PlantFloat(0x820099AC, 0.5f);   // Kb
    PlantFloat(0x820056A4, 0.25f);  // least ring step
    PlantFloat(0x8200938C, kTurn);
    PlantFloat(0x8200FED4, -1.0f);  // first ring height
    PlantFloat(0x82009388, 1.0f);   // top
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82009C2C, 0.5f);   // Kr1
    PlantFloat(0x82009F18, 0.25f);  // Kr2
    PlantFloat(0x8200940C, 1.0f);   // Kr3
    PlantFloat(0x82005DB8, 255.0f);
    PlantU32(kView, 0x82D00080);
    PlantFloat(kInstance + 0x38, 10.0f);
    PlantFloat(kInstance + 0x3C, 20.0f);
    PlantFloat(kInstance + 0x40, 30.0f);
    if (HeapDoubles()) {
      RegisterDouble(classes::kAllocEffectObject, [this](uint32_t size) {
        allocs_.push_back(size);
        if (alloc_result_ != 0) PlantEntry(size);
        return alloc_result_;
      });
      RegisterDouble(classes::kResolveEffectHandle,
                     [this](uint32_t handle) { return handle == kHandle ? resolved_ : 0u; });
    }
    RegisterDouble(passes::kSetRenderAlpha, [this](double a) { alphas_.push_back(a); });
    RegisterDouble(passes::kAddMaterialQuad,
                   [this](uint32_t view, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                          float u0, float v0, float u1, float v1, uint32_t material) {
                     quads_.push_back({view, c0, c1, c2, c3, u0, v0, u1, v1, material});
                   });
    vdk::crt::Srand(99);
  }
  // The heap's allocation and handle lookup answer from the test (or the heap itself).
  virtual bool HeapDoubles() const { return true; }
  // The heap's registry entry of the array: the handle, the block size (data rounded up, header
  // included) and the block.
  void PlantEntry(uint32_t data_size, uint32_t handle = kHandle) {
    PlantU32(0x829A3E18, 1);
    PlantU32(0x82890598, handle);
    PlantU32(0x82890598 + 4, ((data_size + 31) / 16) * 16);
    PlantU32(0x82890598 + 8, kBlock);
  }
  uint32_t Setup(float segments, float radius, uint32_t budget) {
    PlantFloat(kDirection + 8, segments);
    return classes::kSetupShellEffect(15, kInstance, kInstance + 0x38, kDirection, 0, 0, 0, 0,
                                      0x82D40000, 0, radius, 200.0f, 3.0f, 0.5f, 0, budget);
  }
  Corner ReadCorner(uint32_t a) const { return {ReadFloat(a), ReadFloat(a + 4), ReadFloat(a + 8)}; }
  void PlantCorner(uint32_t a, Corner c) {
    PlantFloat(a, c.x), PlantFloat(a + 4, c.y), PlantFloat(a + 8, c.z);
  }

  // The quad of the set-up between heights z and z2 at angles a and a + d, radius R about P =
  // (10, 20, 30), and its three random draws.
  void ExpectShellQuad(uint32_t q, float z, float z2, float a, float d, float radius,
                       tavo::test::RandModel& rand) {
    const uint32_t base = kData + kQuad * q;
    const float b = a + d;
    const float ca = static_cast<float>(std::cos(double{a}));
    const float sa = static_cast<float>(std::sin(double{a}));
    const float cb = static_cast<float>(std::cos(double{b}));
    const float sb = static_cast<float>(std::sin(double{b}));
    const float r1 = std::sqrt(1.0f - z * z), r2 = std::sqrt(1.0f - z2 * z2);
    const Corner expected[4] = {
        {10.0f + ca * r1 * radius, 20.0f + sa * r1 * radius, 30.0f + radius * z},
        {10.0f + cb * r1 * radius, 20.0f + sb * r1 * radius, 30.0f + radius * z},
        {10.0f + cb * r2 * radius, 20.0f + sb * r2 * radius, 30.0f + radius * z2},
        {10.0f + ca * r2 * radius, 20.0f + sa * r2 * radius, 30.0f + radius * z2}};
    for (uint32_t c = 0; c < 4; ++c) {
      const Corner got = ReadCorner(base + 0x0C + 12 * c);
      EXPECT_EQ(got.x, expected[c].x) << q << " " << c;
      EXPECT_EQ(got.y, expected[c].y) << q << " " << c;
      EXPECT_EQ(got.z, expected[c].z) << q << " " << c;
    }
    const Corner ref = ReadCorner(base);
    EXPECT_EQ(ref.x, (expected[0].x + expected[1].x) * 0.5f);
    EXPECT_EQ(ref.y, (expected[0].y + expected[1].y) * 0.5f);
    EXPECT_EQ(ref.z, (expected[0].z + expected[2].z) * 0.5f);
    EXPECT_EQ(ReadFloat(base + 0x54), (ca + 1.0f) * 0.5f);
    EXPECT_EQ(ReadFloat(base + 0x58), (z + 1.0f) * 0.5f);
    EXPECT_EQ(ReadFloat(base + 0x5C), (cb + 1.0f) * 0.5f);
    EXPECT_EQ(ReadFloat(base + 0x60), (z2 + 1.0f) * 0.5f);
    for (uint32_t k = 0; k < 3; ++k)
      EXPECT_EQ(ReadFloat(base + 0x3C + 4 * k), rand.Next() * 0.5f * 0.25f - 1.0f) << q;
    EXPECT_EQ(ReadFloat(base + 0x64), 200.0f);
    EXPECT_EQ(ReadFloat(base + 0x68), 3.0f);
    EXPECT_EQ(ReadU32(base + 0x6C), 0u);
    EXPECT_EQ(ReadFloat(base + 0x70), 0.5f);
  }

  uint32_t alloc_result_ = kHandle;
  uint32_t resolved_ = kData;
  std::vector<uint32_t> allocs_;
  std::vector<double> alphas_;
  std::vector<DrawnQuad> quads_;
};


// The textured quad call: view word r3, corners r4..r7, the texture rectangle f1..f4, and the
// material as the word at +0x5C of the caller's frame.
using QuadLayout = vdk::guest::SignatureTraits<decltype(passes::kAddMaterialQuad)::Signature>;
using Where = vdk::guest::ArgLocation::Kind;
static_assert(QuadLayout::kLayout[0].kind == Where::kGeneral && QuadLayout::kLayout[0].reg == 3);
static_assert(QuadLayout::kLayout[1].reg == 4 && QuadLayout::kLayout[4].reg == 7);
static_assert(QuadLayout::kLayout[5].kind == Where::kFloat && QuadLayout::kLayout[5].reg == 1);
static_assert(QuadLayout::kLayout[8].kind == Where::kFloat && QuadLayout::kLayout[8].reg == 4);
static_assert(QuadLayout::kLayout[9].kind == Where::kStack &&
              QuadLayout::kLayout[9].stack_offset + 4 == 0x5C);

TEST_F(EffectsClassesShellTest, SetupBuildsTheRingsSegmentBySegment) {
  // S = 4: h = (6 - 4) x 0.5 = 1, so two rings (z = -1 and 0) of four segments.
  ASSERT_EQ(Setup(4.0f, 2.0f, 100), 1u);
  EXPECT_EQ(allocs_, std::vector<uint32_t>{100 * kQuad});
  EXPECT_EQ(ReadU32(kInstance + 0x70), kHandle);
  EXPECT_EQ(ReadU32(kInstance + 0x74), 8u);
  EXPECT_EQ(ReadU32(kInstance) & 1, 0u);
  tavo::test::RandModel rand(99);
  const float d = kTurn / 4.0f;
  float a = 0.0f;
  for (uint32_t q = 0; q < 8; ++q) {
    if (q == 4) a = 0.0f;
    const float z = q < 4 ? -1.0f : 0.0f;
    ExpectShellQuad(q, z, z + 1.0f, a, d, 2.0f, rand);
    a = a + d;
  }
  // Hand-worked: ring 0 has r1 = 0, so c0 = c1 = (10, 20, 30 + 2 x -1).
  EXPECT_EQ(ReadFloat(Quad(0) + 0x0C), 10.0f);
  EXPECT_EQ(ReadFloat(Quad(0) + 0x14), 28.0f);
  EXPECT_EQ(ReadFloat(Quad(0) + 0x08), 29.0f);  // (28 + 30) x 0.5
  EXPECT_EQ(ReadFloat(Quad(0) + 0x30), 12.0f);  // c3.x = 10 + cos 0 x 1 x 2
  EXPECT_EQ(ReadFloat(Quad(0) + 0x58), 0.0f);   // V0 = (-1 + 1) x 0.5
  EXPECT_EQ(ReadFloat(Quad(4) + 0x60), 1.0f);   // V1 = (1 + 1) x 0.5
  EXPECT_EQ(ReadU32(Quad(8)), 0u);              // nothing past the eighth quad
}

TEST_F(EffectsClassesShellTest, SetupStopsAtTheBudgetFirstRingsFirst) {
  ASSERT_EQ(Setup(4.0f, 2.0f, 5), 1u);
  EXPECT_EQ(allocs_, std::vector<uint32_t>{5 * kQuad});
  EXPECT_EQ(ReadU32(kInstance + 0x74), 5u);
  tavo::test::RandModel rand(99);
  const float d = kTurn / 4.0f;
  float a = 0.0f;
  for (uint32_t q = 0; q < 4; ++q, a = a + d) ExpectShellQuad(q, -1.0f, 0.0f, a, d, 2.0f, rand);
  ExpectShellQuad(4, 0.0f, 1.0f, 0.0f, d, 2.0f, rand);
  EXPECT_EQ(vdk::crt::RandSeed(), rand.seed());  // three draws per quad built, no more
}

TEST_F(EffectsClassesShellTest, SetupKeepsTheRingStepAtItsLeast) {
  // S = 100: (6 - 100) x 0.5 is below 0.25, so eight rings of 0.25 from -1 to 1.
  ASSERT_EQ(Setup(100.0f, 1.0f, 1000), 1u);
  EXPECT_EQ(ReadU32(kInstance + 0x74), 800u);
  EXPECT_EQ(ReadFloat(Quad(100) + 0x58), 0.125f);  // ring 1: z = -0.75
  EXPECT_EQ(ReadFloat(Quad(799) + 0x60), 1.0f);    // last ring ends at z2 = 1
}

TEST_F(EffectsClassesShellTest, SetupWithNoSegmentsKeepsAnEmptyInstance) {
  for (float s : {0.0f, -3.0f, std::nanf("")}) {
    allocs_.clear();
    ASSERT_EQ(Setup(s, 1.0f, 10), 1u) << s;
    EXPECT_EQ(allocs_.size(), 1u);
    EXPECT_EQ(ReadU32(kInstance + 0x74), 0u);
  }
}

TEST_F(EffectsClassesShellTest, SetupWithEndlessSegmentsStopsAtTheBudget) {
  // An infinite or huge segment count: the first ring alone takes the whole budget.
  for (float s : {std::numeric_limits<float>::infinity(), 1e30f, 3e9f}) {
    ASSERT_EQ(Setup(s, 1.0f, 50), 1u) << s;
    EXPECT_EQ(ReadU32(kInstance + 0x74), 50u) << s;
    EXPECT_EQ(ReadFloat(Quad(49) + 0x58), 0.0f) << s;  // still ring 0 (z = -1)
  }
}

TEST_F(EffectsClassesShellTest, SetupReadsTheInstancesDirectionWhenTheAddressHoldsNothing) {
  // The creator's direction copied into the instance holds S = 4: two rings of four segments.
  for (const uint32_t direction : {0u, 0x10000000u, 0xFFFFFFF8u}) {
    PlantFloat(kInstance + 0x50, 4.0f);
    EXPECT_EQ(classes::kSetupShellEffect(15, kInstance, kInstance + 0x38, direction, 0, 0, 0, 0,
                                         0x82D40000, 0, 2.0f, 200.0f, 3.0f, 0.5f, 0, 100),
              1u)
        << std::hex << direction;
    EXPECT_EQ(ReadU32(kInstance + 0x74), 8u) << std::hex << direction;
  }
}

TEST_F(EffectsClassesShellTest, SetupRefusesAFailedAllocationAndAnOversizedBudget) {
  struct Case {
    uint32_t budget;
    uint32_t handle;
    bool allocates;
  };
  const Case cases[] = {
      {10, 0, true},               // the heap is full
      {9040, kHandle, false},      // 9040 x 116 = 0x100040 exceeds 0xFFFF0
      {0xFFFFFFFF, kHandle, false},  // would wrap in 32 bits
      {0x8D3DCB09, kHandle, false},  // x 116 wraps to 0x14 in 32 bits
  };
  for (const auto& c : cases) {
    allocs_.clear();
    PlantU32(kInstance, 0);
    alloc_result_ = c.handle;
    EXPECT_EQ(Setup(4.0f, 1.0f, c.budget), 0u) << c.budget;
    EXPECT_EQ(allocs_.size(), c.allocates ? 1u : 0u) << c.budget;
    EXPECT_EQ(ReadU32(kInstance) & 1, 1u);
    EXPECT_EQ(ReadU32(kInstance + 0x74), 0u);
    EXPECT_EQ(ReadU32(kInstance + 0x70), 0u);
  }
  // The largest budget the heap can hold is asked for.
  allocs_.clear();
  alloc_result_ = kHandle;
  EXPECT_EQ(Setup(4.0f, 1.0f, 9039), 1u);
  EXPECT_EQ(allocs_, std::vector<uint32_t>{9039 * kQuad});
}

TEST_F(EffectsClassesShellTest, SetupRefusesAnArrayThatDoesNotResolve) {
  resolved_ = 0;
  EXPECT_EQ(Setup(4.0f, 1.0f, 10), 0u);
  EXPECT_EQ(ReadU32(kInstance + 0x70), kHandle);
}

class EffectsClassesShellUpdateTest : public EffectsClassesShellTest {
 protected:
  void SetUp() override {
    EffectsClassesShellTest::SetUp();
    PlantEntry(4 * kQuad);
    PlantU32(kInstance + 0x70, kHandle);
    PlantU32(kInstance + 0x74, 3);
    PlantFloat(kStep, 0.5f);
  }
  void PlantQuad(uint32_t q, float alpha, float fade, float turn) {
    for (uint32_t c = 0; c < 4; ++c)
      PlantCorner(Quad(q) + 0x0C + 12 * c, {12.0f + c, 21.0f - c, 5.0f + c});
    PlantCorner(Quad(q), {1.0f, 2.0f, 3.0f});
    PlantFloat(Quad(q) + 0x64, alpha);
    PlantFloat(Quad(q) + 0x68, fade);
    PlantFloat(Quad(q) + 0x70, turn);
  }
};

TEST_F(EffectsClassesShellUpdateTest, LivingQuadsFadeAndTurnAboutTheCentresVerticalLine) {
  PlantQuad(0, 100.0f, 10.0f, 1.0f);
  PlantQuad(1, 5.0f, 10.0f, 1.0f);  // runs out: faded, not turned
  PlantQuad(2, 50.0f, -4.0f, 2.0f);
  classes::kUpdateShellEffect(kInstance);
  EXPECT_EQ(ReadU32(kInstance) & 1, 0u);
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 95.0f);
  EXPECT_EQ(ReadFloat(Quad(1) + 0x64), 0.0f);
  EXPECT_EQ(ReadFloat(Quad(2) + 0x64), 52.0f);
  for (uint32_t q : {0u, 2u}) {
    const float theta = 0.5f * (q == 0 ? 1.0f : 2.0f);
    const float c = static_cast<float>(std::cos(double{theta}));
    const float s = static_cast<float>(std::sin(double{theta}));
    for (uint32_t k = 0; k < 4; ++k) {
      const float dx = (12.0f + k) - 10.0f, dy = (21.0f - k) - 20.0f;
      const Corner got = ReadCorner(Quad(q) + 0x0C + 12 * k);
      EXPECT_EQ(got.x, 10.0f + dx * c + dy * s);
      EXPECT_EQ(got.y, 20.0f + dy * c - dx * s);
      EXPECT_EQ(got.z, 5.0f + k);  // z never changes
    }
    const Corner ref = ReadCorner(Quad(q));
    EXPECT_EQ(ref.x, 1.0f);  // the reference point is not moved
  }
  EXPECT_EQ(ReadFloat(Quad(1) + 0x0C), 12.0f);
}

TEST_F(EffectsClassesShellUpdateTest, TheInstanceEndsWhenNoQuadLives) {
  PlantQuad(0, 5.0f, 10.0f, 1.0f);
  PlantQuad(1, 0.0f, 0.0f, 1.0f);
  PlantQuad(2, std::nanf(""), 0.0f, 1.0f);
  classes::kUpdateShellEffect(kInstance);
  EXPECT_EQ(ReadU32(kInstance) & 1, 1u);
  EXPECT_EQ(ReadFloat(Quad(0) + 0x64), 0.0f);  // stored even at the floor
}

TEST_F(EffectsClassesShellUpdateTest, AMissingArrayOrAnEmptyOneEndsTheInstance) {
  PlantU32(kInstance + 0x70, 99);  // does not resolve
  classes::kUpdateShellEffect(kInstance);
  EXPECT_EQ(ReadU32(kInstance) & 1, 1u);
  PlantU32(kInstance, 0);
  PlantU32(kInstance + 0x70, kHandle);
  PlantU32(kInstance + 0x74, 0);
  classes::kUpdateShellEffect(kInstance);
  EXPECT_EQ(ReadU32(kInstance) & 1, 1u);
}

TEST_F(EffectsClassesShellUpdateTest, TheWalkStopsAtTheRoomOfTheHeapObject) {
  PlantEntry(2 * kQuad);  // room for two quads
  PlantU32(kInstance + 0x74, 1000);
  for (uint32_t q = 0; q < 3; ++q) PlantQuad(q, 100.0f, 10.0f, 1.0f);
  classes::kUpdateShellEffect(kInstance);
  EXPECT_EQ(ReadFloat(Quad(1) + 0x64), 95.0f);
  EXPECT_EQ(ReadFloat(Quad(2) + 0x64), 100.0f);  // beyond the object: untouched
}

class EffectsClassesShellDrawTest : public EffectsClassesShellUpdateTest {};

TEST_F(EffectsClassesShellDrawTest, BothDrawsHandEveryLivingQuadAtItsAlpha) {
  for (const bool shell : {true, false}) {
    alphas_.clear();
    quads_.clear();
    PlantQuad(0, 100.0f, 0.0f, 0.0f);
    PlantQuad(1, 0.0f, 0.0f, 0.0f);  // exactly the floor: not drawn
    PlantQuad(2, 0.5f, 0.0f, 0.0f);
    PlantU32(Quad(1) + 0x6C, 9);
    for (uint32_t q = 0; q < 3; ++q) {
      PlantFloat(Quad(q) + 0x54, 0.1f * q), PlantFloat(Quad(q) + 0x58, 0.2f);
      PlantFloat(Quad(q) + 0x5C, 0.3f), PlantFloat(Quad(q) + 0x60, 0.4f + q);
    }
    PlantU32(kInstance + 0x0C, 0x82D50000);
    if (shell) classes::kDrawShellEffect(kInstance); else classes::kDrawShellBurst(kInstance);
    EXPECT_EQ(alphas_, (shell ? std::vector<double>{25500.0, 127.5}
                              : std::vector<double>{100.0, 0.5}));
    ASSERT_EQ(quads_.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t q = i * 2;
      EXPECT_EQ(quads_[i].view, 0x82D00080u);
      EXPECT_EQ(quads_[i].c0, Quad(q) + 0x0C);
      EXPECT_EQ(quads_[i].c1, Quad(q) + 0x18);
      EXPECT_EQ(quads_[i].c2, Quad(q) + 0x24);
      EXPECT_EQ(quads_[i].c3, Quad(q) + 0x30);
      EXPECT_EQ(quads_[i].u0, 0.1f * q);
      EXPECT_EQ(quads_[i].v0, 0.2f);
      EXPECT_EQ(quads_[i].u1, 0.3f);
      EXPECT_EQ(quads_[i].v1, 0.4f + q);
      EXPECT_EQ(quads_[i].material, 0x82D50000u);
      EXPECT_EQ(ReadU32(Quad(q) + 0x6C), 1u);
    }
    EXPECT_EQ(ReadU32(Quad(1) + 0x6C), 9u);
    EXPECT_EQ(ReadU32(kInstance) & 1, 0u);
  }
}

TEST_F(EffectsClassesShellDrawTest, AnUnresolvedArrayEndsTheInstanceAndAnEmptyOneDrawsNothing) {
  PlantU32(kInstance + 0x74, 0);
  classes::kDrawShellEffect(kInstance);
  EXPECT_TRUE(quads_.empty());
  EXPECT_EQ(ReadU32(kInstance), 0u);
  PlantU32(kInstance + 0x74, 3);
  PlantU32(kInstance + 0x70, 5);
  classes::kDrawShellBurst(kInstance);
  EXPECT_TRUE(quads_.empty());
  EXPECT_TRUE(alphas_.empty());
  EXPECT_EQ(ReadU32(kInstance), 1u);
}

TEST_F(EffectsClassesShellDrawTest, TheCountIsReadAgainAfterEveryQuad) {
  // The render alpha's double changes the count while the first quad is drawn: the walk follows
  // the new count, never past the array's room of four quads.
  const struct {
    uint32_t before, during, drawn;
  } cases[] = {{3, 1, 1}, {1, 4, 4}, {1, 9, 4}};
  for (const auto& c : cases) {
    quads_.clear();
    for (uint32_t q = 0; q < 4; ++q) PlantQuad(q, 10.0f, 0.0f, 0.0f);
    PlantU32(kInstance + 0x74, c.before);
    bool first = true;
    RegisterDouble(passes::kSetRenderAlpha, [&](double) {
      if (first) PlantU32(kInstance + 0x74, c.during);
      first = false;
    });
    classes::kDrawShellBurst(kInstance);
    EXPECT_EQ(quads_.size(), c.drawn) << c.before << " " << c.during;
  }
}

TEST_F(EffectsClassesShellDrawTest, TheDrawStopsAtTheRoomOfTheHeapObject) {
  PlantEntry(1 * kQuad);
  PlantU32(kInstance + 0x74, 0xFFFFFFFF);
  for (uint32_t q = 0; q < 3; ++q) PlantQuad(q, 10.0f, 0.0f, 0.0f);
  classes::kDrawShellBurst(kInstance);
  EXPECT_EQ(quads_.size(), 1u);
  // A registry that does not hold the handle gives no room at all.
  quads_.clear();
  PlantEntry(3 * kQuad, 8);
  classes::kDrawShellEffect(kInstance);
  EXPECT_TRUE(quads_.empty());
}

// The shell on the heap itself, in its moving mode: every allocation and free moves every block,
// so each routine must find the array by its handle again.
class EffectsClassesShellMovingTest : public EffectsClassesShellTest {
 protected:
  bool HeapDoubles() const override { return false; }
};

TEST_F(EffectsClassesShellMovingTest, TheShellFollowsItsArrayWhileTheHeapMovesIt) {
  classes::kResetEffectHeap();
  classes::ScopedEffectHeapMoving moving;
  const uint32_t before = classes::kAllocEffectObject(48);
  ASSERT_NE(before, 0u);
  ASSERT_EQ(Setup(4.0f, 2.0f, 8), 1u);
  const uint32_t handle = ReadU32(kInstance + 0x70);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(ReadU32(kInstance + 0x74), 8u);
  const uint32_t first = classes::kResolveEffectHandle(handle);
  EXPECT_EQ(ReadFloat(first + 0x14), 28.0f);  // quad 0's c0.z = 30 + 2 x -1
  // Another object comes and goes: the array moves twice.
  classes::kFreeEffectObject(classes::kAllocEffectObject(200));
  classes::kFreeEffectObject(before);
  PlantFloat(kStep, 0.5f);
  classes::kUpdateShellEffect(kInstance);
  EXPECT_EQ(ReadU32(kInstance) & 1, 0u);
  const uint32_t data = classes::kResolveEffectHandle(handle);
  ASSERT_NE(data, 0u);
  EXPECT_NE(data, first);  // the array has moved since the set-up
  EXPECT_EQ(ReadFloat(data + 0x64), 200.0f - 3.0f * 0.5f);
  EXPECT_EQ(ReadFloat(data + 0x14), 28.0f);  // turning never changes z
  PlantU32(kInstance + 0x0C, 0x82D50000);
  classes::kDrawShellEffect(kInstance);
  ASSERT_EQ(quads_.size(), 8u);
  for (uint32_t q = 0; q < 8; ++q) {
    EXPECT_EQ(quads_[q].c0, data + kQuad * q + 0x0C) << q;
    EXPECT_EQ(ReadU32(data + kQuad * q + 0x6C), 1u) << q;
  }
  EXPECT_EQ(classes::CheckEffectHeap(), "");
}

}  // namespace

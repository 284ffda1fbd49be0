// The active-light stack (its depth, the refused pushes of a full stack, the marks), the reach
// mask and the reach test of the scene walk, and the per-instance light selection.
//   Stack: 50 light words at 0x82C3BE20, depth at 0x82C3C010; reach mask 0x82B27F94 (50 bytes).
//   Render context (pointer at 0x82C42194): draw flags +0x14, instance centre +0x18, radius +0x24,
//   ambient sum +0x27128, draw list 0 at +0x5A664, object transform +0x5A598. Draw list 0's
//   current light list at +219192: count +0, lights +4, ambient word +36. Mesh: sphere radius +44,
//   centre +48. Light fields: enabled +0, kind +8, outer range +12, position +100, colour +156,
//   subtree mark +176, ambient mode +179, volume radius +240.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/context/context_api.h"
#include "support/guest_test.h"

namespace {

namespace ctx = tavo::render::context;
namespace xf = tavo::engine::transform;

constexpr uint32_t kStack = 0x82C3BE20;
constexpr uint32_t kDepth = 0x82C3C010;
constexpr uint32_t kMask = 0x82B27F94;
constexpr uint32_t kContextPointer = 0x82C42194;

constexpr uint32_t kBlock = 0x40000000;
constexpr uint32_t kContext = kBlock;              // 0x5A6E8 bytes
constexpr uint32_t kDrawList = kBlock + 0x60000;   // 219220 bytes
constexpr uint32_t kLightList = kBlock + 0xA0000;  // 56 bytes
constexpr uint32_t kMesh = kBlock + 0xA0100;       // 92 bytes
constexpr uint32_t kTransform = kBlock + 0xA0200;  // 84 bytes
constexpr uint32_t kList = kBlock + 0xA0300;       // light words
constexpr uint32_t kPoint = kBlock + 0xA0400;
constexpr uint32_t kLights = kBlock + 0xA1000;  // 0x120 apart
constexpr uint32_t kAmbient = kContext + 0x27128;

uint32_t LightAt(uint32_t i) {
  return kLights + 0x120 * i;
}

class LightSelectionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kBlock, 0x100000);
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DB8, 255.0f);  // the colour byte scale
    PlantU32(kContextPointer, kContext);
    PlantU32(kContext + 0x5A664, kDrawList);
    PlantU32(kDrawList + 219192, kLightList);
    PlantU32(kContext + 0x5A598, kTransform);
    // The instance transform: a translation by (1, 2, 3) and the planted scale.
    RegisterDouble(
        xf::kTransformPoint, [this](xf::Vector3Ptr out, xf::TransformPtr t, xf::Vector3Ptr p) {
          EXPECT_EQ(t.address(), kTransform);
          const float x = ReadFloat(p.address()) + 1.0f, y = ReadFloat(p.address() + 4) + 2.0f,
                      z = ReadFloat(p.address() + 8) + 3.0f;
          PlantFloat(out.address(), x);
          PlantFloat(out.address() + 4, y);
          PlantFloat(out.address() + 8, z);
        });
    RegisterDouble(xf::kGetTransformMaxScale, [this](vdk::GuestPtr<xf::Transform> t) {
      EXPECT_EQ(t.address(), kTransform);
      return scale_;
    });
    SetMesh(-1.0f, -2.0f, -3.0f, 5.0f);  // centred at the origin once transformed
    for (uint32_t i = 0; i < 50; ++i)
      PlantU8(kMask + i, 1);
  }
  void SetMesh(float x, float y, float z, float radius) {
    PlantFloat(kMesh + 44, radius);
    PlantFloat(kMesh + 48, x);
    PlantFloat(kMesh + 52, y);
    PlantFloat(kMesh + 56, z);
  }
  // An enabled, marked light of the kind at (x, 0, 0).
  uint32_t MakeLight(uint32_t i, uint16_t kind, float outer, float x) {
    const uint32_t l = LightAt(i);
    for (uint32_t b = 0; b < 272; ++b)
      PlantU8(l + b, 0);
    PlantU8(l, 1);
    PlantU16(l + 8, kind);
    PlantFloat(l + 12, outer);
    PlantFloat(l + 100, x);
    PlantU8(l + 176, 1);
    return l;
  }
  void Select(const std::vector<uint32_t>& lights) {
    for (size_t i = 0; i < lights.size(); ++i)
      PlantU32(kList + 4 * i, lights[i]);
    ctx::SelectInstanceLights(vdk::GuestPtr<vdk::be_ptr<ctx::Light>>(kList), kMesh,
                              static_cast<int32_t>(lights.size()));
  }
  std::vector<uint32_t> Selected() const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < ReadU8(kLightList); ++i)
      out.push_back(ReadU32(kLightList + 4 + 4 * i));
    return out;
  }
  uint32_t AmbientWord() const { return ReadU32(kLightList + 36); }

  float scale_ = 1.0f;
};

TEST_F(LightSelectionTest, AFullStackRefusesAndAPopOfSixtyEmptiesIt) {
  for (uint32_t i = 0; i < 51; ++i)
    ctx::kPushActiveLight(0, LightAt(i));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kDepth)), 50);
  EXPECT_EQ(ReadU32(kStack + 4 * 49), LightAt(49));
  ctx::kPopActiveLights(0, 60);
  EXPECT_EQ(ReadU32(kDepth), 0u);
  ctx::kPopActiveLights(0, 1);
  EXPECT_EQ(ReadU32(kDepth), 0u);
}

// A push on the full stack changes nothing; a walk that pops only what raised the depth (as the
// scene walks do) keeps its parents' lights, also when every push is matched by a pop elsewhere.
TEST_F(LightSelectionTest, ARefusedPushChangesNothingSoTheParentsKeepTheirLights) {
  for (uint32_t i = 0; i < 50; ++i)
    ctx::kPushActiveLight(0, LightAt(i));
  auto walk_push = [&](uint32_t light) {
    const uint32_t before = ReadU32(kDepth);
    ctx::kPushActiveLight(0, light);
    return ReadU32(kDepth) > before;
  };
  const bool a = walk_push(LightAt(50)), b = walk_push(LightAt(51));
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(ReadU32(kDepth), 50u);
  EXPECT_EQ(ReadU32(kStack + 4 * 49), LightAt(49));  // the 50th light stays on top
  if (b) ctx::kPopActiveLights(0, 1);
  if (a) ctx::kPopActiveLights(0, 1);
  ctx::kPopActiveLights(0, 1);  // the 50th node's own pop
  EXPECT_EQ(ReadU32(kDepth), 49u);
  ctx::kPopActiveLights(0, 60);  // never below 0
  EXPECT_EQ(ReadU32(kDepth), 0u);
  ctx::kPushActiveLight(0, LightAt(0));
  ctx::kClearActiveLights();
  EXPECT_EQ(ReadU32(kDepth), 0u);
}

TEST_F(LightSelectionTest, MarksAndSlotBytes) {
  const uint32_t a = MakeLight(0, 1, 0.0f, 0.0f), b = MakeLight(1, 1, 0.0f, 0.0f);
  ctx::kSetActiveLightsObjectByte(0);  // depth 0: no light touched
  EXPECT_EQ(ReadU8(a + 176), 1);
  ctx::kPushActiveLight(0, a);
  ctx::kPushActiveLight(0, b);
  ctx::kSetActiveLightsObjectByte(0);
  EXPECT_EQ(ReadU8(a + 176), 0);
  EXPECT_EQ(ReadU8(b + 176), 0);

  PlantU8(kMask + 50, 0x77);  // past the mask
  ctx::kFillLightSlotBytes(9);
  for (uint32_t i = 0; i < 50; ++i)
    EXPECT_EQ(ctx::GetLightSlotByte(i), 9) << i;
  ctx::kSetLightSlotByte(3, 0);
  EXPECT_EQ(ReadU8(kMask + 3), 0);
  ctx::kSetLightSlotByte(50, 0);
  ctx::kSetLightSlotByte(0xFFFFFFFF, 0);
  EXPECT_EQ(ReadU8(kMask + 50), 0x77);
  EXPECT_EQ(ctx::GetLightSlotByte(50), 0);
}

TEST_F(LightSelectionTest, TheSceneWalksReachTest) {
  struct Case {
    uint16_t kind;
    float outer, box_radius, x, radius;
    uint32_t reaches;
  };
  // The sphere is centred at the origin, the light at (x, 0, 0); the test is strict.
  for (const Case c : {Case{2, 5.0f, 0.0f, 10.0f, 5.5f, 1}, Case{2, 5.0f, 0.0f, 10.0f, 5.0f, 0},
                       Case{3, 5.0f, 0.0f, 10.0f, 5.5f, 1}, Case{7, 5.0f, 0.0f, 10.0f, 4.9f, 0},
                       Case{5, 50.0f, 3.0f, 10.0f, 6.0f, 0}, Case{5, 0.0f, 3.0f, 10.0f, 7.5f, 1},
                       Case{1, 0.0f, 0.0f, 1e6f, 0.0f, 1}, Case{4, 0.0f, 0.0f, 1e6f, 0.0f, 1},
                       Case{6, 0.0f, 0.0f, 1e6f, 0.0f, 1}, Case{8, 0.0f, 0.0f, 1e6f, 0.0f, 1}}) {
    const uint32_t l = MakeLight(0, c.kind, c.outer, c.x);
    PlantFloat(l + 240, c.box_radius);
    for (uint32_t i = 0; i < 12; i += 4)
      PlantFloat(kPoint + i, 0.0f);
    EXPECT_EQ(ctx::kLightReachesSphere(l, kPoint, c.radius), c.reaches)
        << c.kind << " " << c.radius;
  }
}

TEST_F(LightSelectionTest, SelectionByKindRangeRadiusAndMask) {
  struct Case {
    const char* what;
    uint16_t kind;
    float outer, distance, radius;
    uint8_t enabled, mark, mask;
    bool selected;
  };
  for (const Case c : {
           Case{"point within reach", 2, 5.0f, 10.0f, 5.0f, 1, 1, 1, true},
           Case{"point just out", 2, 5.0f, 10.0f, 4.9f, 1, 1, 1, false},
           Case{"beam as point", 7, 5.0f, 10.0f, 5.0f, 1, 1, 1, true},
           Case{"spot needs strictly less", 3, 5.0f, 10.0f, 5.0f, 1, 1, 1, false},
           Case{"spot within", 3, 5.0f, 10.0f, 5.1f, 1, 1, 1, true},
           Case{"radius 0: point", 2, 1.0f, 1000.0f, 0.0f, 1, 1, 1, true},
           Case{"radius 0: spot", 3, 1.0f, 1000.0f, 0.0f, 1, 1, 1, true},
           Case{"radius 0: beam", 7, 1.0f, 1000.0f, 0.0f, 1, 1, 1, true},
           Case{"directional", 1, 0.0f, 1e6f, 1.0f, 1, 1, 1, true},
           Case{"volume", 5, 1e6f, 0.0f, 1.0f, 1, 1, 1, false},
           Case{"object parameters", 6, 1e6f, 0.0f, 1.0f, 1, 1, 1, false},
           Case{"short-lived", 8, 1e6f, 0.0f, 1.0f, 1, 1, 1, false},
           Case{"kind 0", 0, 1e6f, 0.0f, 1.0f, 1, 1, 1, false},
           Case{"off", 1, 0.0f, 0.0f, 1.0f, 0, 1, 1, false},
           Case{"unmarked", 1, 0.0f, 0.0f, 1.0f, 1, 0, 1, false},
           Case{"masked", 1, 0.0f, 0.0f, 1.0f, 1, 1, 0, false},
       }) {
    SetMesh(-1.0f, -2.0f, -3.0f, c.radius);
    const uint32_t l = MakeLight(0, c.kind, c.outer, c.distance);
    PlantU8(l, c.enabled);
    PlantU8(l + 176, c.mark);
    PlantU8(kMask, c.mask);
    PlantU8(kLightList, 5);
    Select({l});
    EXPECT_EQ(Selected(), c.selected ? std::vector<uint32_t>{l} : std::vector<uint32_t>{})
        << c.what;
    EXPECT_EQ(AmbientWord(), 0u) << c.what;
  }
}

TEST_F(LightSelectionTest, TheInstanceSphereAndTheContextWords) {
  scale_ = 2.5f;
  SetMesh(4.0f, 0.0f, 1.0f, 2.0f);
  PlantU32(kContext + 0x14, 0x8000);
  Select({});
  EXPECT_EQ(ReadFloat(kContext + 0x18), 5.0f);
  EXPECT_EQ(ReadFloat(kContext + 0x1C), 2.0f);
  EXPECT_EQ(ReadFloat(kContext + 0x20), 4.0f);
  EXPECT_EQ(ReadFloat(kContext + 0x24), 5.0f);
  EXPECT_EQ(ReadU32(kContext + 0x14), 0u);
  EXPECT_EQ(ReadFloat(kAmbient), 0.0f);
  EXPECT_EQ(ReadFloat(kAmbient + 12), 1.0f);
}

TEST_F(LightSelectionTest, WithoutASceneTransformTheMeshSphereIsTheInstances) {
  PlantU32(kContext + 0x5A598, 0);
  SetMesh(4.0f, 0.0f, 1.0f, 2.0f);
  const uint32_t near = MakeLight(0, 2, 1.5f, 6.5f);  // point lights, one reaching the sphere
  const uint32_t far = MakeLight(1, 2, 1.0f, 7.5f);
  Select({near, far});
  EXPECT_EQ(ReadFloat(kContext + 0x18), 4.0f);
  EXPECT_EQ(ReadFloat(kContext + 0x1C), 0.0f);
  EXPECT_EQ(ReadFloat(kContext + 0x20), 1.0f);
  EXPECT_EQ(ReadFloat(kContext + 0x24), 2.0f);
  EXPECT_EQ(Selected(), std::vector<uint32_t>{near});
}

TEST_F(LightSelectionTest, AmbientLightsByModeWithTheClamp) {
  struct Case {
    uint8_t mode_a, mode_b;
    float ra, ga, aa, rb, gb, ab;
    float sum[4];
    uint32_t word;
  };
  for (const Case c : {
           // Red is clamped to one; green 0.25 x 255 = 63.75 gives 63.
           Case{2, 2, 0.5f, 0.25f, 9.0f, 0.75f, 0.0f, 9.0f, {1.25f, 0.25f, 0.0f, 1.0f}, 0xFFFF3F00},
           Case{0, 1, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.25f, {0.5f, 0.0f, 0.0f, 1.75f}, 0xFF7F0000},
           Case{3, 3, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, {0.0f, 0.0f, 0.0f, 1.0f}, 0xFF000000},
           // No lower bound: -0.5 x 255 = -127.5 gives -127, whose low byte is 0x81.
           Case{2, 3, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, {-0.5f, 0.0f, 0.0f, 1.0f}, 0xFF810000},
       }) {
    const uint32_t a = MakeLight(0, 4, 0.0f, 0.0f), b = MakeLight(1, 4, 0.0f, 0.0f);
    PlantU8(a + 179, c.mode_a);
    PlantU8(b + 179, c.mode_b);
    PlantFloat(a + 156, c.ra);
    PlantFloat(a + 160, c.ga);
    PlantFloat(a + 168, c.aa);
    PlantFloat(b + 156, c.rb);
    PlantFloat(b + 160, c.gb);
    PlantFloat(b + 168, c.ab);
    Select({a, b});
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(ReadFloat(kAmbient + 4 * i), c.sum[i]) << i;
    EXPECT_EQ(AmbientWord(), c.word) << int{c.mode_a};
    EXPECT_TRUE(Selected().empty());
  }
  // The override gives every instance the full ambient word, with or without ambient lights.
  ctx::kAmbientOverrideFlag->set(1);
  Select({MakeLight(0, 1, 0.0f, 0.0f)});
  EXPECT_EQ(AmbientWord(), 0xFFFFFFFFu);
  EXPECT_EQ(Selected().size(), 1u);
}

TEST_F(LightSelectionTest, TheFirstEightDistinctLightsInListOrder) {
  std::vector<uint32_t> lights;
  for (uint32_t i = 0; i < 9; ++i)
    lights.push_back(MakeLight(i, 1, 0.0f, 0.0f));
  Select(lights);
  EXPECT_EQ(Selected(), std::vector<uint32_t>(lights.begin(), lights.begin() + 8));

  // The same light pushed twice is listed once; the mask byte of each position counts.
  ctx::kClearActiveLights();
  ctx::kPushActiveLight(0, lights[0]);
  ctx::kPushActiveLight(0, lights[1]);
  ctx::kPushActiveLight(0, lights[0]);
  ctx::kPushActiveLight(0, lights[2]);
  PlantU8(kMask + 1, 0);
  ctx::SelectInstanceLights(ctx::kActiveLightStack, kMesh, static_cast<int32_t>(ReadU32(kDepth)));
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{lights[0], lights[2]}));
}

TEST_F(LightSelectionTest, AListLongerThanTheMaskReadsNoFurther) {
  // Fifty lights of no listed kind, then an ambient light at position 50 (past the mask's bytes).
  std::vector<uint32_t> lights;
  for (uint32_t i = 0; i < 50; ++i) lights.push_back(MakeLight(i, 0, 0.0f, 0.0f));
  const uint32_t ambient = MakeLight(50, 4, 0.0f, 0.0f);
  PlantFloat(ambient + 156, 1.0f);
  lights.push_back(ambient);
  PlantU8(kMask + 50, 1);
  Select(lights);
  EXPECT_EQ(AmbientWord(), 0u);
  EXPECT_EQ(ReadFloat(kAmbient), 0.0f);
}

}  // namespace

// The shared emitter's one-call handlers: lights, screen effects, renderer calls, sound,
// delegated emitters, the override trail and the switches.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/emitters/shared/screen_handlers.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/trails/trails_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/effect_lights_api.h"
#include "sound/api/sound_api.h"
#include "support/guest_test.h"

namespace {

namespace particles = tavo::effects::particles;
using particles::SharedEffectCall;

constexpr uint32_t kVectors = 0x82C50000;
constexpr uint32_t kP = kVectors;
constexpr uint32_t kD = kVectors + 0x10;
constexpr uint32_t kLp = kVectors + 0x20;
constexpr uint32_t kLd = kVectors + 0x30;
// The k-th vector is at kScratch + 16 * k, so the fifth starts at 0x82C50080 and the block ends at
// 0x82C50090.
constexpr uint32_t kScratch = kVectors + 0x40;  // five 16-byte vectors
constexpr uint32_t kMaterial = 0x82C60000;
constexpr uint32_t kParams = 0x82C1D550;
constexpr uint32_t kOverrideFlag = 0x8288B3E4;
constexpr uint32_t kOverrideMaterial = 0x8288B3EC;
constexpr uint32_t kSprites = 0x82C1AD40;
constexpr uint32_t kGauges = 0x82C191C0;

// Builds a SharedEffectCall by hand and passes it straight to the screen handlers, without the
// emitter in front. Each test registers doubles for the routines its ids reach, and the remaining
// effects are read back from guest memory.
class EffectsParticlesSharedScreenTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);    // K0
    PlantFloat(0x82005390, 0.0f);    // Z0
    PlantFloat(0x82005DB8, 255.0f);
    // Chosen so a result shows its source: 300 comes back as the radius of the lights of ids 3015
    // to 3019, and 0.25 and 0.75 as single colour components.
    PlantFloat(0x82009198, 300.0f);
    PlantFloat(0x820092B0, 0.25f);
    PlantFloat(0x82009194, 0.5f);
    PlantFloat(0x8200DD54, 0.75f);
    PlantFloat(0x820092EC, 0.5f);
    Vec(kP, 1, 2, 3);
    Vec(kD, 4, 5, 6);
    // The local pair starts with the same numbers as the caller's pair. A test tells them apart
    // either by comparing addresses or by changing just one of the two.
    Vec(kLp, 1, 2, 3);
    Vec(kLd, 4, 5, 6);
  }
  void Vec(uint32_t a, float x, float y, float z) {
    PlantFloat(a, x);
    PlantFloat(a + 4, y);
    PlantFloat(a + 8, z);
  }
  // Value-initialises the record first, so a field not set below is zero and not stack content.
  SharedEffectCall Call(uint32_t id, float scale) const {
    SharedEffectCall call{};
    call.id = id;
    call.position = kP;
    call.direction = kD;
    call.material = kMaterial;
    call.scale = scale;
    call.local_position = kLp;
    call.local_direction = kLd;
    for (uint32_t k = 0; k < 5; ++k) call.scratch[k] = kScratch + 16 * k;
    return call;
  }
};

struct Light {
  uint32_t position;
  float colour[4];
  float radius;
  // Lets whole vectors of lights be compared in one expectation, which checks their number and
  // order along with each field.
  bool operator==(const Light&) const = default;
};

TEST_F(EffectsParticlesSharedScreenTest, LightsQueueTheirColourAndRadiusAtThePosition) {
  std::vector<Light> lights;
  RegisterDouble(tavo::render::resources::kAddEffectLight,
                 [&](uint32_t r3, tavo::engine::transform::Vector3Ptr p,
                     vdk::GuestPtr<vdk::be_f32> c, float radius) {
                   EXPECT_EQ(r3, 0u);
                   lights.push_back({p.address(),
                                     {ReadFloat(c.address()), ReadFloat(c.address() + 4),
                                      ReadFloat(c.address() + 8), ReadFloat(c.address() + 12)},
                                     radius});
                 });
  // Only the caller's direction changes, while the local one stays (4, 5, 6). The colour (1, 0, 0)
  // of the first light therefore proves that id 3014 reads the caller's vector.
  Vec(kD, 1, 0, 0);
  // All six ids get the scale 2.5, but only 3014 uses it as its radius. The others take both
  // colour and radius from constants.
  for (uint32_t id = 3014; id <= 3019; ++id) {
    EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(id, 2.5f)));
  }
  EXPECT_EQ(lights, (std::vector<Light>{{kP, {1, 0, 0, 0}, 2.5f},
                                        {kP, {0.25f, 0.5f, 255, 0}, 300},
                                        {kP, {0, 255, 0, 0}, 300},
                                        {kP, {0, 0.75f, 255, 0}, 300},
                                        {kP, {0, 255, 255, 0}, 300},
                                        {kP, {0, 0, 255, 0}, 300}}));
  EXPECT_EQ(lights[0].colour[3], 0.0f);
}

TEST_F(EffectsParticlesSharedScreenTest, ScreenEffectsPassTheirSettingsRecords) {
  std::vector<std::string> calls;
  // Flattens a settings record into one line: the words at +0 and +4, then the five floats from
  // +8, each cut to an integer. The leading name tells which of the two routines received it.
  auto record = [&](const char* who, uint32_t s) {
    std::string line = std::string(who) + " " + std::to_string(ReadU32(s));
    line += " " + std::to_string(ReadU32(s + 4));
    for (uint32_t k = 0; k < 5; ++k) line += " " + std::to_string(static_cast<int>(ReadFloat(s + 8 + 4 * k)));
    calls.push_back(line);
  };
  RegisterDouble(tavo::render::context::kConfigureScreenEffect,
                 [&](uint32_t s) { record("screen", s); });
  RegisterDouble(tavo::render::resources::kConfigureScreenFilter,
                 [&](uint32_t s) { record("overlay", s); });
  // Only the written fields are compared; the others hold what the stack held.
  EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(5002, 0.0f)));
  ASSERT_EQ(calls.size(), 1u);
  // The first 18 characters end after the fourth float, which leaves the fifth out of the
  // comparison.
  EXPECT_EQ(calls[0].substr(0, 18), "screen 2 0 1 2 3 4");
  calls.clear();
  EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(5011, 7.9f)));
  // The scale 7.9 is cut to 7 for the word at +4. The floats are the position (1, 2, 3) followed
  // by the first two components of the direction (4, 5, 6).
  EXPECT_EQ(calls, std::vector<std::string>{"screen 0 7 1 2 3 4 5"});
  calls.clear();
  EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(5008, -3.2f)));
  // -3.2 is cut toward zero to -3, whose low word is 0xFFFFFFFD. It prints as ten digits, so 28
  // characters reach exactly to the fourth float.
  EXPECT_EQ(calls[0].substr(0, 28), "overlay 1 " + std::to_string(0xFFFFFFFDu) + " 1 2 3 4");
  calls.clear();
  EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(5012, 2.0f)));
  EXPECT_EQ(calls[0].substr(0, 14), "overlay 2 2 1 ");
  calls.clear();
  EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(5000, 2.0f)));
  // Id 5000 configures both routines, the overlay before the screen, while id 5007 below reaches
  // the overlay alone.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].substr(0, 10), "overlay 0 ");
  EXPECT_EQ(calls[1].substr(0, 9), "screen 0 ");
  calls.clear();
  EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(5007, 2.0f)));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].substr(0, 10), "overlay 0 ");
}

TEST_F(EffectsParticlesSharedScreenTest, FlagModeNeedsScaleAndPositionOffZero) {
  std::vector<uint32_t> modes;
  RegisterDouble(tavo::render::core::kSetViewPostPath, [&](uint32_t view, uint32_t mode) {
    EXPECT_EQ(view, 0u);
    modes.push_back(mode);
  });
  particles::EmitSharedScreenEffect(Call(5013, 0.0f));
  particles::EmitSharedScreenEffect(Call(5013, 1.0f));
  // A zero x is enough to give mode 255, although y and z are not zero.
  Vec(kP, 0, 2, 3);
  particles::EmitSharedScreenEffect(Call(5013, 1.0f));
  Vec(kP, std::nanf(""), 2, 3);
  particles::EmitSharedScreenEffect(Call(5013, 1.0f));  // unordered counts as different
  EXPECT_EQ(modes, (std::vector<uint32_t>{255, 5, 255, 5}));
}

TEST_F(EffectsParticlesSharedScreenTest, RendererCallsTakeTheirArguments) {
  std::vector<std::string> calls;
  RegisterDouble(tavo::render::core::kMainLoopRendererHookA,
                 [&](uint32_t w) { calls.push_back("hook " + std::to_string(w)); });
  RegisterDouble(tavo::render::core::kSetViewGlowIntensity, [&](int32_t v, float s) {
    calls.push_back("glow " + std::to_string(v) + " " + std::to_string(s));
  });
  RegisterDouble(tavo::render::passes::kStartScreenFade, [&](uint32_t on, uint32_t d, float s) {
    calls.push_back("fade " + std::to_string(on) + " " + std::to_string(d == kD) + " " +
                    std::to_string(s));
  });
  RegisterDouble(tavo::render::passes::ripple::kSetRandomDropsAt,
                 [&](uint32_t p, uint32_t w, float s) -> uint32_t {
                   calls.push_back("drops " + std::to_string(p == kP) + " " + std::to_string(w) +
                                   " " + std::to_string(s));
                   return 0;
                 });
  RegisterDouble(tavo::sound::api::kSetPendingSoundId, [&](uint32_t id) -> uint32_t {
    calls.push_back("sound " + std::to_string(id));
    return id;
  });
  particles::EmitSharedScreenEffect(Call(260, 1.0f));
  particles::EmitSharedScreenEffect(Call(4602, 1.0f));
  particles::EmitSharedScreenEffect(Call(2027, 0.5f));
  particles::EmitSharedScreenEffect(Call(262, 0.5f));
  // Only the caller's x becomes zero, and the fade's first argument drops from 1 to 0. The local
  // position still has x = 1, so the switch follows the caller's vector.
  Vec(kP, 0, 2, 3);
  particles::EmitSharedScreenEffect(Call(262, 0.5f));
  // The x of -7.9 is cut toward zero to -7 and arrives as the unsigned word 0xFFFFFFF9.
  Vec(kD, -7.9f, 0, 0);
  particles::EmitSharedScreenEffect(Call(7006, 0.5f));
  particles::EmitSharedScreenEffect(Call(1205, 7.9f));
  // 1e20 is far beyond a 32-bit integer, so the conversion stops at 2147483647 and does not wrap.
  particles::EmitSharedScreenEffect(Call(1205, 1e20f));
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "hook 15", "hook 10", "glow 0 0.500000", "fade 1 1 0.500000",
                       "fade 0 1 0.500000", "drops 1 " + std::to_string(0xFFFFFFF9u) + " 0.500000",
                       "sound 7", "sound 2147483647"}));
  EXPECT_EQ(ReadFloat(0x829A4D54), 0.5f);
}

TEST_F(EffectsParticlesSharedScreenTest, GaugeEffectAndSurfaceIdsPassTheirValues) {
  // Each constant has its own value, so the expected rows show which address feeds which argument:
  // 11 and 12 lead the call of id 4606, 13 and 14 that of id 5606.
  PlantFloat(0x8200F49C, 11.0f);
  PlantFloat(0x8200F4A0, 12.0f);
  PlantFloat(0x8200F494, 13.0f);
  PlantFloat(0x8200F498, 14.0f);
  std::vector<std::vector<float>> values;
  std::vector<uint32_t> words;
  RegisterDouble(tavo::render::passes::kSetRenderEffectParamsA,
                 [&](float a, float b, float c, float d, float e, float f, uint32_t m, float g) {
                   // The material comes between the floats in the argument list and goes into
                   // words, so the scale ends up as the last float of the row.
                   values.push_back({a, b, c, d, e, f, g});
                   words.push_back(m);
                 });
  RegisterDouble(tavo::render::passes::kSetRenderEffectParamsB,
                 [&](float a, float b, float c, float d, float e, uint32_t m, float f) {
                   values.push_back({a, b, c, d, e, f});
                   words.push_back(m);
                 });
  RegisterDouble(tavo::render::passes::ripple::kDisturbRippleSurfacesAt, [&](uint32_t p, float s) {
    values.push_back({s});
    words.push_back(p);
  });
  RegisterDouble(tavo::render::passes::ripple::kMoveRippleSurfacesAt, [&](uint32_t p, uint32_t d) {
    words.push_back(p);
    words.push_back(d);
  });
  particles::EmitSharedScreenEffect(Call(4606, 9.0f));
  particles::EmitSharedScreenEffect(Call(5606, 8.0f));
  particles::EmitSharedScreenEffect(Call(7005, 7.0f));
  particles::EmitSharedScreenEffect(Call(7007, 7.0f));
  // In the first row 3 is the position's z, 4 to 6 are the direction and 9 is the scale. Id 7007
  // passes two addresses and no float, which is why four calls leave three rows.
  EXPECT_EQ(values, (std::vector<std::vector<float>>{
                        {11, 12, 3, 4, 5, 6, 9}, {13, 14, 4, 5, 6, 8}, {7}}));
  EXPECT_EQ(words, (std::vector<uint32_t>{kMaterial, kMaterial, kP, kP, kD}));
}

TEST_F(EffectsParticlesSharedScreenTest, DelegatedEmittersGetTheCallersOrTheLocalVectors) {
  std::vector<std::string> calls;
  // Makes one recording double per routine. The vectors are identified by address because kP and
  // kLp hold equal numbers, and an address that is neither prints as a question mark.
  auto emitter = [&](const char* name) {
    return [&calls, name](uint32_t p, uint32_t d, uint32_t m, float s) {
      calls.push_back(std::string(name) + (p == kP ? " P" : p == kLp ? " lp" : " ?") +
                      (d == kD ? " D" : d == kLd ? " ld" : " ?") + (m == kMaterial ? " m " : " ? ") +
                      std::to_string(s));
    };
  };
  RegisterDouble(particles::kEmitAlongSegment, emitter("72"));
  RegisterDouble(particles::kEmitRateLimitedPuffAlt, emitter("83"));
  RegisterDouble(particles::kEmitSegmentParticle, emitter("2021"));
  RegisterDouble(particles::kEmitEffect104, emitter("104"));
  RegisterDouble(particles::kEmitEffect158, emitter("158"));
  RegisterDouble(particles::kEmitEffect1202, emitter("1202"));
  RegisterDouble(particles::kEmitEffect1203, emitter("1203"));
  RegisterDouble(particles::kEmitEffect1204, emitter("1204"));
  // Ids 1204 and 7000 end in the same routine. Id 7000 comes last, and only it passes the local
  // vectors in place of the caller's.
  for (uint32_t id : {72u, 83u, 2021u, 104u, 158u, 1202u, 1203u, 1204u, 7000u}) {
    EXPECT_TRUE(particles::EmitSharedScreenEffect(Call(id, 2.0f)));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "72 P D m 2.000000", "83 P D m 2.000000", "2021 P D m 2.000000",
                       "104 P D m 2.000000", "158 P D m 2.000000", "1202 P D m 2.000000",
                       "1203 P D m 2.000000", "1204 P D m 2.000000", "1204 lp ld m 2.000000"}));
}

TEST_F(EffectsParticlesSharedScreenTest, StripPointCallsUseTheLocalPosition) {
  std::vector<std::string> calls;
  RegisterDouble(particles::kResetEffectStripPoints, [&] { calls.push_back("reset"); });
  RegisterDouble(particles::kAddEffectStripPoint, [&](uint32_t p, uint32_t m, float r) {
    calls.push_back("add " + std::to_string(p == kLp && m == kMaterial) + " " + std::to_string(r));
  });
  RegisterDouble(particles::kTakeNearestEffectStripPoint, [&](uint32_t p) -> uint32_t {
    calls.push_back("take " + std::to_string(p == kLp));
    return 0;
  });
  particles::EmitSharedScreenEffect(Call(4000, 1.0f));
  // The scale travels on as the point's last argument, here 3.
  particles::EmitSharedScreenEffect(Call(4001, 3.0f));
  particles::EmitSharedScreenEffect(Call(4002, 1.0f));
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "add 1 3.000000", "take 1"}));
}

TEST_F(EffectsParticlesSharedScreenTest, ScreenElementIdsFillTheirSlotsFromTheLocalVectors) {
  PlantU32(kOverrideMaterial, 0xBB);
  // For this id the scale is the slot number: 3 selects the gauge 108 bytes into the table, at
  // 0x82C1922C.
  particles::EmitSharedScreenEffect(Call(120, 3.0f));
  const uint32_t g = kGauges + 36 * 3;
  EXPECT_EQ(ReadFloat(g), 1.0f);
  EXPECT_EQ(ReadFloat(g + 8), 4.0f);
  EXPECT_EQ(ReadFloat(g + 24), 3.0f);  // lp.z is the fraction
  EXPECT_EQ(ReadU32(g + 28), 6u);      // ld.z is the alpha
  // The override material is taken although this test arms the override flag only further down, so
  // the gauge does not depend on that flag.
  EXPECT_EQ(ReadU32(g + 16), 0xBBu);   // background: the override material
  EXPECT_EQ(ReadU32(g + 20), kMaterial);

  particles::EmitSharedScreenEffect(Call(125, 4.0f));
  const uint32_t s = kSprites + 48 * 4;
  EXPECT_EQ(ReadU32(s + 24), 6u);
  // With the override not armed, the far texture corner is 1.
  EXPECT_EQ(ReadFloat(s + 40), 1.0f);  // the full texture
  PlantU8(kOverrideFlag, 1);
  PlantFloat(kParams, 0.125f);
  PlantFloat(kParams + 4, 0.25f);
  PlantFloat(kParams + 16, 0.5f);
  PlantFloat(kParams + 20, 0.625f);
  // Uses a fresh slot, so nothing left by the previous call can satisfy the checks below. Armed,
  // the handler takes the parameters at +0, +4, +16 and +20 and stores them side by side from +32.
  particles::EmitSharedScreenEffect(Call(125, 5.0f));
  const uint32_t t = kSprites + 48 * 5;
  EXPECT_EQ(ReadFloat(t + 32), 0.125f);
  EXPECT_EQ(ReadFloat(t + 36), 0.25f);
  EXPECT_EQ(ReadFloat(t + 40), 0.5f);
  EXPECT_EQ(ReadFloat(t + 44), 0.625f);
  EXPECT_EQ(ReadU8(kOverrideFlag), 1u);  // the spawn clears it, not the handler
}

TEST_F(EffectsParticlesSharedScreenTest, DecalIdTakesItsNormalFromTheOverrideBlock) {
  RegisterDouble(particles::kEffectCrossProduct, [this](uint32_t out, uint32_t a, uint32_t b) {
    // All six components are read before the first write, so the result stays right even if out is
    // the same address as a or b.
    const float ax = ReadFloat(a), ay = ReadFloat(a + 4), az = ReadFloat(a + 8);
    const float bx = ReadFloat(b), by = ReadFloat(b + 4), bz = ReadFloat(b + 8);
    PlantFloat(out, ay * bz - az * by);
    PlantFloat(out + 4, az * bx - ax * bz);
    PlantFloat(out + 8, ax * by - ay * bx);
  });
  Vec(kParams, 0, 0, 1);
  // Tilted against the normal (0, 0, 1) on purpose. The cross product gives (0, 0 - 1, 0) = (0,
  // -1, 0), and axis B comes out as (1, 0, 0), the direction with its part along the normal
  // removed.
  Vec(kLd, 1, 0, 1);
  particles::EmitSharedScreenEffect(Call(4608, 1.0f));
  const uint32_t d = 0x82C19760;
  EXPECT_EQ(ReadU32(0x8288B478), 1u);
  EXPECT_EQ(ReadFloat(d), 1.0f);       // lp
  // The y component of axis A, which therefore starts at +32.
  EXPECT_EQ(ReadFloat(d + 36), -1.0f); // axis A = ld x n = (0, -1, 0)
  EXPECT_EQ(ReadFloat(d + 16), 1.0f);  // axis B = (1, 0, 0)
  EXPECT_EQ(ReadU32(d + 48), kMaterial);
}

struct Triangle {
  uint32_t a, b, c, material;
  // Texture coordinates in the order u0, v0, u1, v1, u2, v2, matching corners a, b and c.
  float uv[6];
  float duration;
  uint32_t flags;
  bool operator==(const Triangle&) const = default;
};

TEST_F(EffectsParticlesSharedScreenTest, OverrideTrailAddsOneOrTwoTriangles) {
  std::vector<Triangle> triangles;
  RegisterDouble(particles::kAddEffectTrailTriangle,
                 [&](uint32_t a, uint32_t b, uint32_t c, uint32_t m, float u0, float v0, float u1,
                     float v1, float u2, float v2, float duration, uint32_t flags) {
                   triangles.push_back({a, b, c, m, {u0, v0, u1, v1, u2, v2}, duration, flags});
                 });
  PlantU32(kOverrideMaterial, 0xCC);
  // The parameter at +28 becomes the duration of both triangles.
  PlantFloat(kParams + 28, 12.0f);
  particles::EmitSharedScreenEffect(Call(500, 3.0f));
  // The triangles share the edge from kParams to kLp, with the same coordinates (0, 0) and (1, 1)
  // at its ends. Together their four corners cover the unit square of the texture.
  EXPECT_EQ(triangles, (std::vector<Triangle>{
                           {kParams, kParams + 16, kLp, 0xCC, {0, 0, 1, 0, 1, 1}, 12.0f, 3},
                           {kLd, kParams, kLp, 0xCC, {0, 1, 0, 0, 1, 1}, 12.0f, 3}}));
  triangles.clear();
  // The scale becomes the flags word, and its lowest bit asks for the second triangle: 3 is odd
  // and gives two, 2 is even and gives one.
  particles::EmitSharedScreenEffect(Call(500, 2.0f));
  ASSERT_EQ(triangles.size(), 1u);
  EXPECT_EQ(triangles[0].flags, 2u);
}

TEST_F(EffectsParticlesSharedScreenTest, SwitchesStoreTheMaterialOrFlag) {
  particles::EmitSharedScreenEffect(Call(167, 0.75f));
  EXPECT_EQ(ReadU8(0x8288B3E7), 1u);
  // 0.5 still stores 0, so the switch point is not below 0.5, and 0.75 lies above it.
  particles::EmitSharedScreenEffect(Call(167, 0.5f));
  EXPECT_EQ(ReadU8(0x8288B3E7), 0u);
  particles::EmitSharedScreenEffect(Call(2900, 1.0f));
  EXPECT_EQ(ReadU32(0x8288B3D8), kMaterial);
  // Scale 1 stores the material and scale 2 clears the same word, so the previous call must have
  // filled it for this check to mean anything.
  particles::EmitSharedScreenEffect(Call(2900, 2.0f));
  EXPECT_EQ(ReadU32(0x8288B3D8), 0u);
  // Id 3000 does two things: it stores its material and copies this word to 0x82C21D60.
  PlantU32(0x82B3CAB0, 0xABCD);
  particles::EmitSharedScreenEffect(Call(3000, 0.0f));
  EXPECT_EQ(ReadU32(0x8288B448), kMaterial);
  EXPECT_EQ(ReadU32(0x82C21D60), 0xABCDu);
  particles::EmitSharedScreenEffect(Call(3002, 0.0f));
  EXPECT_EQ(ReadU32(0x8288B3E8), kMaterial);
  particles::EmitSharedScreenEffect(Call(3300, 0.0f));
  EXPECT_EQ(ReadU32(0x8288B3F0), kMaterial);
}

// Scales that are no numbers or lie far outside a table: the slot ids leave every table as it was,
// the saturating conversion gives the trail its flags word and the sound its number, and the
// settings record's enable word is the low word of the 64-bit conversion.
TEST_F(EffectsParticlesSharedScreenTest, HostileScalesStayInsideTheTables) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float scale;
    uint32_t saturated;   // the 32-bit conversion toward zero
    // Differs from the 32-bit result for large values. 3e9 exceeds 2147483647 and saturates there,
    // but it fits in 64 bits and keeps 3000000000. Infinity saturates at the largest 64-bit value,
    // whose low word is all ones, and minus infinity at the smallest, whose low word is 0.
    uint32_t low_word;    // the low word of the 64-bit conversion
  };
  // The 200 is a plain number just past the sprites: 48 * 200 bytes from kSprites is 0x82C1D2C0,
  // where the next table begins. A write there would fall inside the compared range.
  const Case cases[] = {{nan, 0x80000000u, 0u},
                        {inf, 0x7FFFFFFFu, 0xFFFFFFFFu},
                        {-inf, 0x80000000u, 0u},
                        {1e30f, 0x7FFFFFFFu, 0xFFFFFFFFu},
                        {3e9f, 0x7FFFFFFFu, 3000000000u},
                        {-1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
                        {200.0f, 200u, 200u}};
  std::vector<Triangle> triangles;
  RegisterDouble(particles::kAddEffectTrailTriangle,
                 [&](uint32_t a, uint32_t b, uint32_t c, uint32_t m, float u0, float v0, float u1,
                     float v1, float u2, float v2, float duration, uint32_t flags) {
                   triangles.push_back({a, b, c, m, {u0, v0, u1, v1, u2, v2}, duration, flags});
                 });
  std::vector<uint32_t> sounds;
  RegisterDouble(tavo::sound::api::kSetPendingSoundId, [&](uint32_t id) -> uint32_t {
    sounds.push_back(id);
    return 0;
  });
  std::vector<uint32_t> enables;
  RegisterDouble(tavo::render::context::kConfigureScreenEffect,
                 [&](uint32_t s) { enables.push_back(ReadU32(s + 4)); });
  // The gauges, the decals, the sprites and the surfaces lie one after the other.
  constexpr uint32_t kFirst = kGauges;
  // 17280 bytes, ending at 0x82C1D540. The override parameters at 0x82C1D550 lie just outside the
  // range.
  constexpr uint32_t kBytes = 0x82C1D2C0 + 640 - kGauges;
  for (const Case& c : cases) {
    // Adds the scale to each failure message below, since all cases share the same assertions.
    SCOPED_TRACE(c.scale);
    const std::vector<uint8_t> before = ReadBytes(kFirst, kBytes);
    // Both flag states are tried because id 125 takes its texture corners from the override block
    // when armed, which is a separate path to the table.
    for (uint8_t armed : {0, 1}) {
      PlantU8(kOverrideFlag, armed);
      particles::EmitSharedScreenEffect(Call(120, c.scale));
      particles::EmitSharedScreenEffect(Call(125, c.scale));
    }
    // Disarmed again so that the trail, sound and screen ids below run in the same state for each
    // case.
    PlantU8(kOverrideFlag, 0);
    EXPECT_EQ(ReadBytes(kFirst, kBytes), before);
    triangles.clear();
    particles::EmitSharedScreenEffect(Call(500, c.scale));
    // Follows the lowest bit of the saturated word: infinity gives 0x7FFFFFFF, which is odd and
    // yields two triangles, while a NaN gives 0x80000000, which is even and yields one.
    ASSERT_EQ(triangles.size(), (c.saturated & 1u) != 0 ? 2u : 1u);
    EXPECT_EQ(triangles[0].flags, c.saturated);
    sounds.clear();
    particles::EmitSharedScreenEffect(Call(1205, c.scale));
    EXPECT_EQ(sounds, std::vector<uint32_t>{c.saturated});
    enables.clear();
    particles::EmitSharedScreenEffect(Call(5002, c.scale));
    EXPECT_EQ(enables, std::vector<uint32_t>{c.low_word});
  }
}

TEST_F(EffectsParticlesSharedScreenTest, OtherIdsAreLeftToTheOtherFamilies) {
  // A false result tells the caller that the id was not taken. Ids 3001 and 5001 lie directly
  // between ids that are handled here, so a handler that matched whole ranges would fail this
  // test.
  for (uint32_t id : {0u, 68u, 3001u, 3008u, 5001u, 9999u}) {
    EXPECT_FALSE(particles::EmitSharedScreenEffect(Call(id, 1.0f))) << id;
  }
}

}  // namespace

// Mesh particle emitters: one per mesh part, marked by texture names; started at the first draw
// (anchor, texture motion, emission, pre-warm), stepped by the time since the previous draw,
// frozen with the effects, drawn as billboards, and destroyed with their particle arrays. An
// emitter whose particle array could not be had draws nothing and writes nothing.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>
#include <vdkruntime/heap/process_heap.h>

#include "render/parameters/parameters_api.h"
#include "support/guest_test.h"

namespace tavo::render::parameters::test {
namespace {

constexpr uint32_t kEngineAlloc = 0x82189610;
constexpr uint32_t kEngineFree = 0x82189958;
constexpr uint32_t kSetRenderAlpha = 0x821EC988;
constexpr uint32_t kDrawBillboard = 0x821EC558;  // the timed material billboard

constexpr uint32_t kEngineClock = 0x82C0628C;
constexpr uint32_t kFrameStep = 0x82C062DC;
constexpr uint32_t kEffectsFreeze = 0x82C07D5A;

constexpr uint32_t kList = 0x82CAA130;
constexpr uint32_t kConstants = 0x82CAA140;
constexpr uint32_t kMarker = 0x82CAA190;
constexpr uint32_t kDeleteMeshEmitterCode = 0x82823204;

constexpr uint32_t kPool = 0x38000000;  // the engine allocator double's blocks
constexpr uint32_t kWork = 0x38400000;
constexpr uint32_t kMaterial = kWork;
constexpr uint32_t kOtherMaterial = kWork + 0x200;
constexpr uint32_t kPartA = kWork + 0x400;
constexpr uint32_t kPartB = kWork + 0x410;
constexpr uint32_t kPosition = kWork + 0x420;
constexpr uint32_t kTextures = kWork + 0x1000;  // 336 bytes each

// Emitter fields and particle fields.
constexpr uint32_t kKey = 4, kAnchor = 8, kParticles = 28, kCount = 32, kPending = 36,
                   kLastUpdate = 40;
constexpr uint32_t kVelocity = 16, kUnread = 28, kAlpha = 32, kFade = 36, kSize = 40;
constexpr uint32_t kParticleSize = 48;

struct Billboard {
  uint32_t centre, material;
  float half_width, half_height;
  uint32_t time;
  float alpha;
  bool operator==(const Billboard&) const = default;
};

class MeshEmittersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    Commit(kPool, 0x100000);
    Commit(kWork, 0x10000);
    InstallRegisteredFunctions();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t use) {
      allocs.push_back({size, use});
      if (fail_allocs) return 0u;
      const uint32_t block = kPool + next_;
      next_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kEngineFree, [this](uint32_t ref, uint32_t use) {
      frees.push_back({ReadU32(ref), use});
      PlantU32(ref, 0);
    });
    RegisterDouble<void(double)>(kSetRenderAlpha, [this](double a) {
      alpha_ = static_cast<float>(a);
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        kDrawBillboard, [this](uint32_t centre, uint32_t material, float w, float h, uint32_t,
                               uint32_t time) {
          drawn.push_back({centre, material, w, h, time, alpha_});
          return 0u;
        });
    PlantFloat(0x82009F18, 0.0f);  // the random scale: every draw its addend or offset alone
    PlantFloat(0x82005390, 0.0f);  // the floor
    PlantFloat(0x82005388, 1.0f);  // anchor w
    const float constants[15] = {
        2.0f,       // velocity spread x, y
        4.0f,       // velocity offset x, y; the step bound's multiple
        1.0f,       // velocity spread z
        2.0f,       // velocity base z
        0.5f,       // jitter spread
        0.25f,      // jitter offset
        0.5f,       // alpha spread
        1.0f,       // alpha base: fade spread and addend, z acceleration
        0.5f,       // size spread
        2.0f,       // size base: the pull's first factor
        0.125f,     // pull factor
        0.25f,      // shrink rate
        1 / 256.0f,  // pre-warm step
        1.5f,       // quad aspect
        1 / 1024.0f,  // clock scale
    };
    for (uint32_t i = 0; i < 15; ++i) PlantFloat(kConstants + 4 * i, constants[i]);
    PlantString(kMarker, "fx_emit");
    PlantFloat(kFrameStep, 1 / 64.0f);
    PlantU32(kEngineClock, 1000);
    PlantU32(kPartA, kMaterial);
    PlantU32(kPartB, kMaterial);
    PlantFloat(kPosition, 10.0f);
    PlantFloat(kPosition + 4, 20.0f);
    PlantFloat(kPosition + 8, 30.0f);
    live_before_ = vdk::heap::ProcessHeap()->Stats().live_blocks;
  }
  void TearDown() override {
    DestroyAllMeshEmitters();
    EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live_before_) << "an emitter leaked";
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // The emitters in list order.
  std::vector<uint32_t> Emitters() const {
    std::vector<uint32_t> out;
    for (uint32_t node = ReadU32(kList); node != 0 && out.size() < 100; node = ReadU32(node + 4))
      out.push_back(ReadU32(node));
    return out;
  }
  uint32_t Only() const {
    const std::vector<uint32_t> e = Emitters();
    EXPECT_EQ(e.size(), 1u);
    return e.empty() ? 0 : e[0];
  }
  uint32_t Particle(uint32_t emitter, uint32_t i) const {
    return ReadU32(emitter + kParticles) + i * kParticleSize;
  }
  void Draw(uint32_t part = kPartA) { UpdateAndDrawMeshEmitter(0, kPosition, part, kMaterial); }
  void Texture(uint32_t stage, uint32_t n, const char* name) {
    const uint32_t texture = kTextures + 336 * n;
    PlantString(texture + 74, name);
    PlantU32(kMaterial + 104 + 72 * stage, texture);
  }

  struct Call {
    uint32_t a, b;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> allocs, frees;
  std::vector<Billboard> drawn;
  bool fail_allocs = false;
  float alpha_ = -1;
  uint32_t next_ = 0;
  uint32_t live_before_ = 0;
};

TEST_F(MeshEmittersTest, OnePartHasOneEmitterAndTwoPartsTwoEvenWithOneMaterial) {
  FindOrCreateMeshEmitter(kPartA);
  FindOrCreateMeshEmitter(kPartA);
  ASSERT_EQ(Emitters().size(), 1u);
  FindOrCreateMeshEmitter(kPartB);
  const std::vector<uint32_t> e = Emitters();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(ReadU32(e[0] + kKey), kPartA);
  EXPECT_EQ(ReadU32(e[1] + kKey), kPartB);
  // Two particle arrays and two list nodes, all from the second channel.
  EXPECT_EQ(allocs, (std::vector<Call>{{1440, 1}, {8, 1}, {1440, 1}, {8, 1}}));
  EXPECT_EQ(ReadU32(e[0] + kCount), 30u);
  EXPECT_EQ(ReadU32(e[0] + kPending), 1u);
  EXPECT_EQ(ReadFloat(e[0] + kLastUpdate), 1000.0f);
  EXPECT_EQ(ReadU32(ReadU32(e[0])), kDeleteMeshEmitterCode);  // slot 0 of its method table
  EXPECT_EQ(IsMeshEmitterPendingStart(e[0]), 1u);
}

TEST_F(MeshEmittersTest, APartQualifiesWhenAnyStageTextureNameHoldsTheMarker) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, const char*>> stages;
    uint32_t expected;
  };
  const Case cases[] = {
      {"no textures", {}, 0},
      {"an empty name", {{0, ""}}, 0},
      {"another name", {{0, "rock_wall"}}, 0},
      {"the marker in another case", {{1, "FX_EMIT_smoke"}}, 0},
      {"the marker inside the name", {{0, "rock"}, {2, "torch_fx_emit_01"}}, 1},
      {"the marker in the last stage", {{3, "fx_emit"}}, 1},
      {"the marker then a plain stage", {{0, "fx_emit"}, {3, "rock"}}, 1},
  };
  for (const Case& c : cases) {
    for (uint32_t s = 0; s < 4; ++s) PlantU32(kMaterial + 104 + 72 * s, 0);
    uint32_t n = 0;
    for (const auto& [stage, name] : c.stages) Texture(stage, n++, name);
    EXPECT_EQ(MaterialHasEmitterTexture(kPartA), c.expected) << c.name;
  }
}

TEST_F(MeshEmittersTest, ANameThatFillsItsFieldIsReadNoFurtherThanTheField) {
  for (uint32_t s = 0; s < 4; ++s) PlantU32(kMaterial + 104 + 72 * s, 0);
  PlantU32(kMaterial + 104, kTextures);
  const std::vector<uint8_t> full(262, 'a');  // the whole name field, no terminator
  PlantBytes(kTextures + 74, full);
  PlantString(kTextures + 336, "fx_emit");  // the marker just past the field
  EXPECT_EQ(MaterialHasEmitterTexture(kPartA), 0u);
  PlantString(kTextures + 74 + 255, "fx_emit");  // the marker in the field's last bytes
  EXPECT_EQ(MaterialHasEmitterTexture(kPartA), 1u);
}

TEST_F(MeshEmittersTest, APartWithoutAnEmitterDrawsNothing) {
  Draw();
  EXPECT_TRUE(drawn.empty());
}

TEST_F(MeshEmittersTest, TheFirstDrawStartsAtItsPositionEmitsAndPrewarms) {
  for (uint32_t offset : {124u, 128u, 148u, 152u}) PlantFloat(kMaterial + offset, 3.0f);
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  vdk::crt::Srand(99);
  Draw();
  EXPECT_EQ(ReadU32(e + kPending), 0u);
  EXPECT_EQ(ReadFloat(e + kAnchor), 10.0f);
  EXPECT_EQ(ReadFloat(e + kAnchor + 4), 20.0f);
  EXPECT_EQ(ReadFloat(e + kAnchor + 8), 30.0f);
  EXPECT_EQ(ReadFloat(e + kAnchor + 12), 1.0f);
  for (uint32_t offset : {124u, 128u, 148u, 152u}) EXPECT_EQ(ReadFloat(kMaterial + offset), 0.0f);
  // 30 emissions of eight draws; nothing re-emitted in the pre-warm.
  uint32_t seed = 99;
  for (int i = 0; i < 240; ++i) seed = seed * 214013u + 2531011u;
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  // 100 pre-warm steps of 1/256 (exact): alpha lost 1 per unit, size 1/4 per unit; the draw's own
  // step is 0, as the pre-warm stored the clock.
  for (uint32_t i = 0; i < 30; ++i) {
    const uint32_t p = Particle(e, i);
    EXPECT_EQ(ReadFloat(p + kAlpha), 1.0f - 100 / 256.0f) << i;
    EXPECT_EQ(ReadFloat(p + kSize), 2.0f - 100 / 1024.0f) << i;
    EXPECT_EQ(ReadFloat(p + kFade), 1.0f) << i;
    EXPECT_EQ(ReadFloat(p + kUnread), 0.0f) << i;
    EXPECT_EQ(ReadFloat(p + kVelocity + 8), 2.0f + 100 / 256.0f) << i;  // z: +1 per unit
    EXPECT_EQ(ReadFloat(p + 12), 1.0f) << i;  // w from the anchor
  }
  ASSERT_EQ(drawn.size(), 30u);
  for (uint32_t i = 0; i < 30; ++i) {
    const float size = 2.0f - 100 / 1024.0f;
    EXPECT_EQ(drawn[i], (Billboard{Particle(e, i), kMaterial, size, size * 1.5f, 1,
                                   1.0f - 100 / 256.0f}))
        << i;
  }
  // Later draws keep the anchor of the first.
  PlantFloat(kPosition, -5.0f);
  Draw();
  EXPECT_EQ(ReadFloat(e + kAnchor), 10.0f);
}

TEST_F(MeshEmittersTest, TheStartingDrawsOwnStepIsZeroHoweverLongAfterTheBuild) {
  FindOrCreateMeshEmitter(kPartA);  // built at clock 1000
  const uint32_t e = Only();
  PlantU32(kEngineClock, 1032);  // first drawn 32 counts later: the pre-warm stores this clock
  Draw();
  for (uint32_t i = 0; i < 30; ++i) {
    EXPECT_EQ(ReadFloat(Particle(e, i) + kAlpha), 1.0f - 100 / 256.0f) << i;  // no 1/32 lost
  }
  EXPECT_EQ(ReadFloat(e + kLastUpdate), 1032.0f);
}

TEST_F(MeshEmittersTest, TheClockIsReadAsAnUnsignedCount) {
  PlantU32(kEngineClock, 0x80000100);
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  EXPECT_EQ(ReadFloat(e + kLastUpdate), 2147483904.0f);
  PlantU32(kEngineClock, 0xFFFFFF00);
  UpdateMeshEmitter(e, 1 / 64.0f);
  EXPECT_EQ(ReadFloat(e + kLastUpdate), 4294967040.0f);
}

TEST_F(MeshEmittersTest, AnEmissionTakesEightRandomNumbersInOrder) {
  PlantFloat(0x82009F18, 1 / 32768.0f);
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  PlantFloat(e + kAnchor, 10.0f);
  PlantFloat(e + kAnchor + 4, 20.0f);
  PlantFloat(e + kAnchor + 8, 30.0f);
  PlantFloat(e + kAnchor + 12, 1.0f);
  uint32_t seed = 4242;
  vdk::crt::Srand(seed);
  std::vector<float> r;
  for (int i = 0; i < 8; ++i) {
    seed = seed * 214013u + 2531011u;
    r.push_back(static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f);  // exact
  }
  const uint32_t p = Particle(e, 0);
  SpawnMeshParticle(e, p);
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  EXPECT_EQ(ReadFloat(p + kVelocity), r[0] * 2 - 4);
  EXPECT_EQ(ReadFloat(p + kVelocity + 4), r[1] * 2 - 4);
  EXPECT_EQ(ReadFloat(p + kVelocity + 8), r[2] * 1 + 2);
  EXPECT_EQ(ReadFloat(p + 0), 10.0f + (r[3] * 0.5f - 0.25f));
  EXPECT_EQ(ReadFloat(p + 4), 20.0f + (r[4] * 0.5f - 0.25f));
  EXPECT_EQ(ReadFloat(p + 8), 30.0f);  // z is not jittered
  EXPECT_EQ(ReadFloat(p + kAlpha), r[5] * 0.5f + 1);
  EXPECT_EQ(ReadFloat(p + kFade), r[6] * 1 + 1);
  EXPECT_EQ(ReadFloat(p + kSize), r[7] * 0.5f + 2);
}

TEST_F(MeshEmittersTest, AStepMovesByTheOldVelocitiesAndPullsOnlyXAndYToTheAnchor) {
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  Draw();
  const uint32_t p = Particle(e, 0);
  const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
  const float vx = ReadFloat(p + kVelocity), vy = ReadFloat(p + kVelocity + 4),
              vz = ReadFloat(p + kVelocity + 8);
  UpdateMeshEmitter(e, 1 / 32.0f);
  const float step = 1 / 32.0f, pull = 2.0f * (0.125f * step);
  const float nx = x + vx * step, ny = y + vy * step;
  EXPECT_EQ(ReadFloat(p), nx);
  EXPECT_EQ(ReadFloat(p + 4), ny);
  EXPECT_EQ(ReadFloat(p + 8), z + vz * step);
  EXPECT_EQ(ReadFloat(p + kVelocity), vx + (10.0f - nx) * pull);
  EXPECT_EQ(ReadFloat(p + kVelocity + 4), vy + (20.0f - ny) * pull);
  EXPECT_EQ(ReadFloat(p + kVelocity + 8), vz + 1.0f * step);  // no pull on z
}

TEST_F(MeshEmittersTest, TheFadeIsOneFusedMultiplySubtract) {
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  Draw();
  PlantFloat(kFrameStep, 1.0f);  // the step below is within four frame steps
  const float near_one = 1.0f + 1 / 4096.0f;
  const uint32_t p = Particle(e, 0);
  PlantFloat(p + kAlpha, 2.0f);
  PlantFloat(p + kFade, near_one);
  UpdateMeshEmitter(e, near_one);
  // 2 - (1 + 2^-11 + 2^-24) exactly; a rounded product first would give 1 - 2^-11.
  EXPECT_EQ(ReadFloat(p + kAlpha), 1.0f - 1 / 2048.0f - 1 / 16777216.0f);
}

TEST_F(MeshEmittersTest, OutOfRangeStepsBecomeTheNominalFrameStep) {
  struct Case {
    const char* name;
    uint32_t clock;  // the draw's clock, 2000 counts after the start's
    float alpha_lost;
  };
  const Case cases[] = {
      {"within the bound", 2032, 1 / 32.0f},    // 32 counts: 1/32
      {"on the bound", 2064, 1 / 16.0f},         // 4 × 1/64 is not exceeded
      {"above the bound", 2128, 1 / 64.0f},      // 1/8: the nominal step
      {"a negative step", 1990, 1 / 64.0f},      // below the floor
      {"a zero step", 2000, 0.0f},               // not below the floor
  };
  for (const Case& c : cases) {
    DestroyAllMeshEmitters();
    FindOrCreateMeshEmitter(kPartA);
    const uint32_t e = Only();
    PlantU32(kEngineClock, 2000);
    Draw();
    const float before = ReadFloat(Particle(e, 7) + kAlpha);
    PlantU32(kEngineClock, c.clock);
    Draw();
    EXPECT_EQ(before - ReadFloat(Particle(e, 7) + kAlpha), c.alpha_lost) << c.name;
    EXPECT_EQ(ReadFloat(e + kLastUpdate), static_cast<float>(c.clock)) << c.name;
  }
}

TEST_F(MeshEmittersTest, AParticleOnTheFloorIsEmittedAgainInTheSameStep) {
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  Draw();
  const uint32_t p = Particle(e, 3);
  PlantFloat(p + kAlpha, 1 / 32.0f);  // fade 1: reaches exactly 0 after a step of 1/32
  PlantFloat(p, 55.0f);
  const uint32_t seed = vdk::crt::RandSeed();
  UpdateMeshEmitter(e, 1 / 32.0f);
  EXPECT_EQ(ReadFloat(p + kAlpha), 1.0f);  // emitted again
  EXPECT_EQ(ReadFloat(p), 10.0f - 0.25f);  // at the anchor, with the jitter's offset
  EXPECT_EQ(ReadFloat(p + kVelocity + 8), 2.0f);
  uint32_t expected = seed;
  for (int i = 0; i < 8; ++i) expected = expected * 214013u + 2531011u;
  EXPECT_EQ(vdk::crt::RandSeed(), expected);  // that particle alone
  PlantFloat(Particle(e, 4) + kSize, 1 / 128.0f);  // size: loses exactly 1/128 in a step of 1/32
  UpdateMeshEmitter(e, 1 / 32.0f);
  EXPECT_EQ(ReadFloat(Particle(e, 4) + kSize), 2.0f);
}

TEST_F(MeshEmittersTest, FrozenEffectsKeepTheParticlesButDrawThemAndCountTheTime) {
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  Draw();
  const std::vector<uint8_t> before = ReadBytes(ReadU32(e + kParticles), 1440);
  PlantU8(kEffectsFreeze, 1);
  PlantU32(kEngineClock, 1016);
  Draw();
  EXPECT_EQ(ReadBytes(ReadU32(e + kParticles), 1440), before);
  EXPECT_EQ(drawn.size(), 60u);
  EXPECT_EQ(ReadFloat(e + kLastUpdate), 1016.0f);
  PlantU8(kEffectsFreeze, 0);
  PlantU32(kEngineClock, 1032);  // 16 counts since the frozen draw: a step of 1/64
  Draw();
  EXPECT_EQ(ReadFloat(Particle(e, 0) + kAlpha), (1.0f - 100 / 256.0f) - 1 / 64.0f);
}

// The values the renderer's start-up writes: a texture named with the marker gets an emitter
// whose particles, drawn frame by frame at 60 frames a second for ten seconds, stay visible,
// stay near the anchor, rise, and are emitted again as they fade.
TEST_F(MeshEmittersTest, TheStartUpValuesMakeAWorkingEmitter) {
  SetRenderParameterConstants();
  PlantFloat(0x82009F18, 1 / 32768.0f);  // the random scale: rand() to [0, 1)
  PlantFloat(kFrameStep, 1 / 60.0f);
  Texture(2, 0, "lamp_emit_glow");
  ASSERT_EQ(MaterialHasEmitterTexture(kPartA), 1u);
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  uint32_t clock = 1000;
  int rising = 0, emitted = 0;
  std::vector<float> previous_alpha(kMeshParticleCount, 0.0f);
  for (int frame = 0; frame < 600; ++frame) {
    clock += frame % 3 == 0 ? 16 : 17;
    PlantU32(kEngineClock, clock);
    drawn.clear();
    Draw();
    ASSERT_EQ(drawn.size(), kMeshParticleCount) << frame;
    for (uint32_t i = 0; i < kMeshParticleCount; ++i) {
      const uint32_t p = Particle(e, i);
      const float alpha = ReadFloat(p + kAlpha), size = ReadFloat(p + kSize);
      ASSERT_GT(alpha, 0.0f) << frame << " " << i;
      ASSERT_LE(alpha, 1.0f) << frame << " " << i;
      ASSERT_GT(size, 0.0f) << frame << " " << i;
      ASSERT_LT(size, 1.0f) << frame << " " << i;
      EXPECT_EQ(drawn[i].half_height, size * 1.0f);
      const float dx = ReadFloat(p) - 10.0f, dy = ReadFloat(p + 4) - 20.0f;
      const float dz = ReadFloat(p + 8) - 30.0f;
      ASSERT_LT(dx * dx + dy * dy, 25.0f) << frame << " " << i;
      ASSERT_GE(dz, 0.0f) << frame << " " << i;
      ASSERT_LT(dz, 10.0f) << frame << " " << i;
      if (dz > 0.0f) ++rising;
      if (alpha > previous_alpha[i]) ++emitted;
      previous_alpha[i] = alpha;
    }
  }
  EXPECT_GT(rising, 0);
  EXPECT_GT(emitted, 100);  // lifetimes of half a second to two seconds: about 300 emissions
}

TEST_F(MeshEmittersTest, AFrozenStartLeavesTheParticlesAsEmitted) {
  PlantU8(kEffectsFreeze, 1);
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  Draw();
  EXPECT_EQ(ReadFloat(Particle(e, 0) + kAlpha), 1.0f);
  EXPECT_EQ(ReadFloat(Particle(e, 29) + kSize), 2.0f);
  EXPECT_EQ(ReadU32(e + kPending), 0u);
}

TEST_F(MeshEmittersTest, AnEmitterWithoutItsParticleArrayDrawsAndWritesNothing) {
  fail_allocs = true;  // the particle array and the list node both refused
  FindOrCreateMeshEmitter(kPartA);
  EXPECT_TRUE(Emitters().empty());  // no node: the emitter is released, the list stays empty
  fail_allocs = false;
  DestroyAllMeshEmitters();
  // The particle array alone refused: the emitter is listed without it.
  bool first = true;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [&](uint32_t size, uint32_t) {
    if (first) {
      first = false;
      return 0u;
    }
    const uint32_t block = kPool + next_;
    next_ += (size + 15) & ~15u;
    return block;
  });
  FindOrCreateMeshEmitter(kPartA);
  const uint32_t e = Only();
  EXPECT_EQ(ReadU32(e + kParticles), 0u);
  const uint32_t seed = vdk::crt::RandSeed();
  Draw();
  PlantU32(kEngineClock, 1100);
  Draw();
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  EXPECT_EQ(ReadU32(e + kPending), 0u);
  EXPECT_EQ(ReadFloat(e + kAnchor), 10.0f);
  frees.clear();
  DestroyAllMeshEmitters();
  EXPECT_EQ(frees.size(), 1u);  // the node alone
}

TEST_F(MeshEmittersTest, DestroyingFreesEveryArrayAndNodeAndEmptiesTheList) {
  FindOrCreateMeshEmitter(kPartA);
  FindOrCreateMeshEmitter(kPartB);
  const std::vector<uint32_t> e = Emitters();
  ASSERT_EQ(e.size(), 2u);
  const uint32_t array_a = ReadU32(e[0] + kParticles);
  const uint32_t array_b = ReadU32(e[1] + kParticles);
  const uint32_t node_a = ReadU32(kList);
  const uint32_t node_b = ReadU32(node_a + 4);
  DestroyAllMeshEmitters();
  EXPECT_EQ(frees, (std::vector<Call>{{array_a, 1}, {node_a, 1}, {array_b, 1}, {node_b, 1}}));
  EXPECT_EQ(ReadU32(kList), 0u);
  FindOrCreateMeshEmitter(kPartA);  // a new list after the teardown
  EXPECT_EQ(Emitters().size(), 1u);
}

}  // namespace
}  // namespace tavo::render::parameters::test

// The effects reset's stores and the kind-15 restart reached through the effect tables.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_tuning.h"
#include "render/passes/passes_api.h"
#include "resource/image/image_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::particles;
namespace tuning = effects::particles::tuning;

// Position and direction are 16 bytes apart and reach the restart as addresses, not values.
// kInstance is what the create double hands back as the new instance, and kParams is where the
// restart leaves three floats that the test reads back at +0, +4 and +8.
constexpr uint32_t kPosition = 0x82400000;
constexpr uint32_t kDirection = 0x82400010;
constexpr uint32_t kInstance = 0x82400100;
constexpr uint32_t kParams = 0x82C1D550;

// Shared setup for all the tests here. The base class sets up first, and only then are the
// functions installed and guest memory planted.
class EffectsParticlesResetTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // Multiplying by 2^-15 turns a rand() result of 0 to 32767 into a fraction that stays below 1
    // (at most 32767/32768).
    PlantFloat(0x82009F18, 1.0f / 32768.0f);
  }
};

TEST_F(EffectsParticlesResetTest, TheResetStoresEmptyThePoolAndRestartTheSchedules) {
  // One row per global: where it is, how wide it is and what the reset must leave there. A width
  // of 1 picks the byte accessors; any other width is handled as a 32-bit word.
  struct Word {
    uint32_t address;
    uint32_t bytes;
    uint32_t after;
  };
  const Word words[] = {
      {0x8288B3DC, 4, 0},                                     // particle count
      {0x8288B41C, 4, 0},                                     // capped count
      {0x82837E4C, 4, 1},                                     // reset flag
      {0x8288B3E7, 1, 0},                                     // style flag
      {fx::kSplashMaterial.address(), 4, 0},
      {fx::kEffect7ScheduleTime.address(), 4, 0},
      {fx::kSharedEmitterWordA.address(), 4, 0},
      {fx::kSharedEmitterWordB.address(), 4, 0},
      {fx::kEffectsPassTimer.address(), 4, 0},
      {fx::kEffectsResetWord.address(), 4, 0},
      {fx::kEffectsPassByteA.address(), 1, 0},
      {fx::kEffectsPassByteB.address(), 1, 0},
  };
  // Every cell starts with a pattern that matches neither 0 nor 1, so an expected value can only
  // come from a store made by the reset.
  for (const Word& w : words) {
    if (w.bytes == 1) {
      // The width matters here: a word planted at 0x8288B3E7 would spill into the three bytes
      // after it.
      PlantU8(w.address, 0x5A);
    } else {
      PlantU32(w.address, 0x5A5A5A5A);
    }
  }
  // This byte lies three below the style flag at 0x8288B3E7, in the same aligned word. A reset
  // that cleared the style flag with a word-wide store would wipe this one too.
  PlantU8(0x8288B3E4, 1);  // the emitter parameter flag survives
  PlantU32(0x82C21D80, 0x1234);  // the records are left as they are
  fx::ResetEffectGlobals();
  for (const Word& w : words) {
    const uint32_t got = w.bytes == 1 ? ReadU8(w.address) : ReadU32(w.address);
    EXPECT_EQ(got, w.after) << std::hex << w.address;
  }
  EXPECT_EQ(ReadU8(0x8288B3E4), 1u);
  EXPECT_EQ(ReadU32(0x82C21D80), 0x1234u);
  EXPECT_EQ(ReadFloat(fx::kEffectsPassTimer.address()), 0.0f);
  // These two checks fail the build rather than the run. The second one holds the two names to a
  // single function address.
  static_assert(fx::kResetEffectsForLevel.kAddress == 0x8218BA00);
  static_assert(fx::kResetEffectsCore.kAddress == fx::kResetEffects.kAddress);
}

// The fifteen arguments of one create call, in call order. The double fills this by position, so
// reordering fields of the same type would still compile but would record values under the wrong
// names.
struct Created {
  uint32_t kind, first, second, a4, a5, a6, a7, material, word84;
  float f1, f2, f3, f4;
  uint32_t word124, word132;
};

TEST_F(EffectsParticlesResetTest, TheRestartEndsTheTaggedInstanceThenCreatesANewOne) {
  std::vector<std::string> calls;
  std::vector<Created> created;
  // Both doubles append to the same list, which lets one comparison check the order of the calls
  // as well as their number.
  RegisterDouble(effects::classes::kEndTaggedEffectInstances, [&](uint32_t kind, uint32_t key) {
    calls.push_back("kill " + std::to_string(kind) + " " + std::to_string(key));
  });
  RegisterDouble(effects::classes::kCreateEffectInstance,
                 [&](uint32_t kind, uint32_t first, uint32_t second, uint32_t a4, uint32_t a5,
                     uint32_t a6, uint32_t a7, uint32_t material, uint32_t word84, float f1,
                     float f2, float f3, float f4, uint32_t word124, uint32_t word132) -> uint32_t {
                   calls.push_back("create");
                   created.push_back({kind, first, second, a4, a5, a6, a7, material, word84, f1,
                                      f2, f3, f4, word124, word132});
                   return kInstance;
                 });
  // Zero beforehand, so the 1 found at +8 afterwards is the restart's own store. It is the same
  // value as the key in "kill 15 1".
  PlantU32(kInstance + 8, 0);
  PlantFloat(kDirection, 99.0f);
  vdk::crt::Srand(17);
  // One step of the generator worked by hand: 17 * 214013 + 2531011 = 6169232. No draw, or a
  // second one, would leave a different seed.
  const uint32_t seed_after_one = 17u * 214013u + 2531011u;
  fx::kRestartKind15Effect(kPosition, kDirection, 0x82500000);

  EXPECT_EQ(calls, (std::vector<std::string>{"kill 15 1", "create"}));
  EXPECT_EQ(ReadFloat(kDirection), tuning::kRestartDirX);
  EXPECT_EQ(ReadFloat(kDirection + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kDirection + 8), tuning::kE18);
  EXPECT_EQ(ReadFloat(kParams), tuning::kE25);
  EXPECT_EQ(ReadFloat(kParams + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kParams + 8), 1.0f);
  EXPECT_EQ(vdk::crt::RandSeed(), seed_after_one);  // one draw, only to advance the generator
  ASSERT_EQ(created.size(), 1u);
  const Created& c = created[0];
  EXPECT_EQ(c.kind, 15u);
  EXPECT_EQ(c.first, kPosition);
  EXPECT_EQ(c.second, kDirection);
  // Four distinct 16-byte scratch vectors on the guest stack.
  EXPECT_EQ(c.a5, c.a4 + 16);
  // The offsets are taken from a4 because the absolute addresses depend on where the guest stack
  // stands at the call.
  EXPECT_EQ(c.a6, c.a4 + 32);
  EXPECT_EQ(c.a7, c.a4 + 48);
  EXPECT_EQ(c.material, 0x82500000u);
  EXPECT_EQ(c.word84, 0u);
  EXPECT_EQ(c.f1, tuning::kRestartScale);
  // The last three float arguments carry the same values as the three floats checked at kParams.
  EXPECT_EQ(c.f2, tuning::kE25);
  EXPECT_EQ(c.f3, 1.0f);
  EXPECT_EQ(c.f4, 1.0f);
  EXPECT_EQ(c.word124, 0u);
  // The float is truncated toward zero as a signed integer and then reinterpreted as a word. Going
  // through int32_t keeps a negative value defined: -1.5 would give -1, then 0xFFFFFFFF.
  EXPECT_EQ(c.word132, static_cast<uint32_t>(static_cast<int32_t>(tuning::kRestartDirX)));
  EXPECT_EQ(ReadU32(kInstance + 8), 1u);
  static_assert(fx::kRestartClass15Effect.kAddress == 0x8218B520);
}

// Creation returns 0 here, so there is no instance to write to, yet the end call must still have
// been made exactly once.
TEST_F(EffectsParticlesResetTest, ARefusedRestartStillEndsTheOldInstance) {
  int kills = 0;
  RegisterDouble(effects::classes::kEndTaggedEffectInstances, [&](uint32_t, uint32_t) { ++kills; });
  RegisterDouble(effects::classes::kCreateEffectInstance,
                 [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, float, float, float, float, uint32_t, uint32_t) -> uint32_t {
                   return 0;
                 });
  // r1 is the guest stack pointer. It must return to this value on the refused path as well, or
  // each refusal would leak stack.
  const uint32_t r1 = ctx().r1.u32;
  fx::kRestartClass15Effect(kPosition, kDirection, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(ctx().r1.u32, r1);  // the scratch frame is gone
}

// The full reset: the pool and effect words, then the decals, gauges, sprites and surfaces, then
// the behaviours, the effect classes, the trails, the strips and the renderer's two gauges, in
// that order. Each double sees what the steps before it left.
TEST_F(EffectsParticlesResetTest, TheFullResetRunsItsStepsInOrder) {
  constexpr uint32_t kDecalCount = 0x8288B478;
  constexpr uint32_t kGauges = 0x82C191C0;    // 40 gauges of 36 bytes, alpha +28
  // 200 * 48 is 0x2580 bytes, so the sprites end exactly where the surfaces begin, at 0x82C1D2C0.
  // A sprite loop running one entry too far would write into surface 0.
  constexpr uint32_t kSprites = 0x82C1AD40;   // 200 sprites of 48 bytes, alpha +24
  constexpr uint32_t kSurfaces = 0x82C1D2C0;  // 20 surfaces of 32 bytes, handle +24
  constexpr uint32_t kKeepFlag = 0x82B89000;
  PlantU32(0x8288B3DC, 12);  // particle count
  PlantU32(kDecalCount, 7);
  // Index 39 is the last gauge, at byte offset 36 * 39 + 28 = 1432, so a clearing loop that stops
  // early is caught.
  PlantU32(kGauges + 36 * 39 + 28, 5);
  PlantU32(kSprites + 48 * 199 + 24, 9);
  // Only this surface is given a handle, and the expected list holds a single surface entry, so
  // the other nineteen must cause no release call.
  PlantU32(kSurfaces + 32 * 3 + 24, 0x4444);
  PlantU8(kKeepFlag, 0);
  std::vector<std::string> calls;
  // The double records the call but leaves the cell alone. The zero that the behaviours step
  // expects there must therefore be stored by the reset itself.
  RegisterDouble(resource::image::kClearSurfaceHandle, [&](vdk::GuestPtr<vdk::be_u32> cell) {
    calls.push_back(cell.address() == kSurfaces + 32 * 3 + 24 ? "surface 3" : "surface ?");
  });
  RegisterDouble(fx::kClearEffectSlotRecords, [&] {
    // The decals and the gauges are cleared first; the surfaces come after the sprites.
    EXPECT_EQ(ReadU32(0x8288B3DC), 0u);
    EXPECT_EQ(ReadU32(kDecalCount), 0u);
    EXPECT_EQ(ReadU32(kGauges + 36 * 39 + 28), 0u);
    EXPECT_EQ(ReadU32(kSurfaces + 32 * 3 + 24), 0x4444u);
    calls.push_back("sprites");
  });
  // By this step the surface loop must have finished, which places the behaviours after the
  // surfaces.
  RegisterDouble(effects::behaviours::kClearEffectBehaviourTable, [&] {
    EXPECT_EQ(ReadU32(kSurfaces + 32 * 3 + 24), 0u);
    calls.push_back("behaviours");
  });
  RegisterDouble(effects::classes::kInitEffectSystem, [&] { calls.push_back("classes"); });
  RegisterDouble(fx::kClearEffectTrails, [&] { calls.push_back("trails"); });
  RegisterDouble(fx::kResetEffectStripPoints, [&] { calls.push_back("strips"); });
  RegisterDouble(render::passes::kHideGaugeA, [&] { calls.push_back("gauge A"); });
  RegisterDouble(render::passes::kHideGaugeB, [&] { calls.push_back("gauge B"); });
  fx::kResetEffects();
  EXPECT_EQ(calls, (std::vector<std::string>{"sprites", "surface 3", "behaviours", "classes",
                                             "trails", "strips", "gauge A", "gauge B"}));
  EXPECT_EQ(ReadU32(0x82837E4C), 1u);  // the reset flag
  EXPECT_EQ(ReadU32(kSprites + 48 * 199 + 24), 9u);  // the sprites are the double's
}

// With the keep flag set the surfaces are let go without releasing their handles, and the flag
// is cleared for the next reset.
TEST_F(EffectsParticlesResetTest, TheFullResetKeepsSurfaceHandlesWhenAsked) {
  constexpr uint32_t kSurfaces = 0x82C1D2C0;
  // The last of the 20 surfaces, so the loop has to cover the whole table on this path too.
  PlantU32(kSurfaces + 32 * 19 + 24, 0x5555);
  PlantU8(0x82B89000, 1);
  int released = 0;
  RegisterDouble(resource::image::kClearSurfaceHandle,
                 [&](vdk::GuestPtr<vdk::be_u32>) { ++released; });
  // These doubles do nothing, since this test checks the surfaces and the flag rather than the
  // order of the steps.
  RegisterDouble(effects::behaviours::kClearEffectBehaviourTable, [] {});
  RegisterDouble(effects::classes::kInitEffectSystem, [] {});
  RegisterDouble(render::passes::kHideGaugeA, [] {});
  RegisterDouble(render::passes::kHideGaugeB, [] {});
  fx::kResetEffects();
  // Taken together, no release call and a zeroed cell show that the handle was dropped, not
  // released. With the flag at 0, the test above expects a release call for the same kind of cell.
  EXPECT_EQ(released, 0);
  EXPECT_EQ(ReadU32(kSurfaces + 32 * 19 + 24), 0u);
  EXPECT_EQ(ReadU8(0x82B89000), 0u);
  EXPECT_EQ(ReadU32(0x8288B478), 0u);
}

}  // namespace
}  // namespace tavo::test

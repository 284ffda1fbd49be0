// The effect dispatcher's table walked id by id: each of the ids 1 to 67 reaches the emitter its
// row names (the emitters without a guest entry read through the trace probe, the ones with an
// entry through doubles at their addresses), the shared emitter with its id, or an inline recipe
// that calls no emitter; id 16 spawns nothing; the ids past the table go to the shared emitter.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/trace.h>

#include "effects_particles_dispatch_fixture.h"

namespace effects_dispatch_test {
namespace {

// The emitters without a guest entry that the test thread entered while the probe is on.
thread_local std::vector<std::string>* tls_emitters = nullptr;

void RecordEmitter(const char* name, vdk::PPCContext*) {
  if (tls_emitters == nullptr || name == nullptr) return;
  const std::string entered(name);
  if (entered.starts_with("Emit")) tls_emitters->push_back(entered);
}

// What serves an id: an inline recipe, nothing, the shared emitter, an emitter without a guest
// entry (by name) or one with an entry (by address).
enum class Serves { kInline, kNothing, kShared, kIsland, kEntry };

struct Route {
  uint32_t id;
  Serves serves;
  const char* emitter = nullptr;
  uint32_t address = 0;
};

constexpr Route Inline(uint32_t id) { return {id, Serves::kInline}; }
constexpr Route Shared(uint32_t id) { return {id, Serves::kShared}; }
constexpr Route Island(uint32_t id, const char* name) { return {id, Serves::kIsland, name}; }
constexpr Route AtEntry(uint32_t id, uint32_t address) {
  return {id, Serves::kEntry, nullptr, address};
}

// The dispatch table, ids 1 to 67.
const Route kRoutes[] = {
    Inline(1),
    Inline(2),
    Island(3, "EmitScatterWithCompanion"),
    AtEntry(4, 0x821904C8),
    Island(5, "EmitFourPointCluster"),
    Island(6, "EmitAxisFalloffCloud"),
    Inline(7),
    AtEntry(8, 0x8218E640),
    Inline(9),
    Inline(10),
    Inline(11),
    Inline(12),
    Island(13, "EmitFadingOrientedParticle"),
    Island(14, "EmitOrientedParticle"),
    AtEntry(15, 0x8218EEE0),
    {16, Serves::kNothing},
    Island(17, "EmitTransverseLine"),
    Island(18, "EmitRing"),
    Inline(19),
    Inline(20),
    Island(21, "EmitTrailSegment"),
    AtEntry(22, 0x82190D78),
    Inline(23),
    Island(24, "EmitBoxCloud"),
    Island(25, "EmitColumnBurst"),
    Inline(26),
    Inline(27),
    Island(28, "EmitTimedDirectedParticle"),
    Inline(29),
    Inline(30),
    Inline(31),
    Inline(32),
    Inline(33),
    Shared(34),
    AtEntry(35, 0x8218ED20),
    Shared(36),
    Shared(37),
    Shared(38),
    Inline(39),
    Shared(40),
    Shared(41),
    Inline(42),
    Shared(43),
    Shared(44),
    Inline(45),
    Inline(46),
    Inline(47),
    Inline(48),
    Inline(49),
    Inline(50),
    Inline(51),
    Island(52, "EmitParamOffsetParticle"),
    Shared(53),
    Shared(54),
    Inline(55),
    Shared(56),
    Shared(57),
    Shared(58),
    Shared(59),
    Island(60, "EmitFallingDrops"),
    Shared(61),
    Island(62, "EmitHorizontalBurst"),
    Shared(63),
    Shared(64),
    Island(65, "EmitOrbitingParticle"),
    Shared(66),
    AtEntry(67, 0x8218F688),
    // Past the table: the shared emitter with the id.
    Shared(0),
    Shared(68),
    Shared(9999),
};

using EffectsParticlesDispatchWalkTest = EffectsParticlesDispatchTest;

TEST_F(EffectsParticlesDispatchWalkTest, EveryIdReachesWhatItsRowNames) {
  // The emitters run their own code (the helpers they call installed); the dispatcher's way out
  // to the pool, the clock, the kinds' start-up, the gates and the shared emitter stay doubles.
  InstallRegisteredFunctions();
  uint32_t particles = 0;
  RegisterDouble(fx::kWriteParticle,
                 [&particles](uint32_t, uint32_t, uint32_t, float, float, float,
                              uint32_t) -> uint32_t {
                   ++particles;
                   return 0;
                 });
  RegisterDouble(fx::kComputeEffectTime, [this]() -> float { return clock; });
  RegisterDouble(tavo::effects::classes::kRegisterEffectKinds, []() {});
  RegisterDouble(tavo::engine::game::kIsEngineHeld, []() -> uint8_t { return 0; });
  RegisterDouble(tavo::engine::game::kIsGamePaused, []() -> uint8_t { return 0; });
  RegisterDouble(fx::kEmitSharedEffect, [this](uint32_t id, uint32_t position, uint32_t direction,
                                               uint32_t material, float scale) {
    shared.push_back({id, position, direction, material, 0, 0, 0, scale, 0});
  });
  std::vector<uint32_t> entry_calls;
  for (const Route& route : kRoutes) {
    if (route.serves != Serves::kEntry) continue;
    RegisterDouble<fx::EmitterFn>(route.address,
                                  [&entry_calls, address = route.address](uint32_t, uint32_t,
                                                                          uint32_t, float) {
                                    entry_calls.push_back(address);
                                  });
  }
  ASSERT_EQ(std::size(kRoutes), 67u + 3u);
  for (uint32_t i = 0; i < 67; ++i) ASSERT_EQ(kRoutes[i].id, i + 1);

  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.id);
    // A direction of a usable length and a count or radius in every component.
    PlantVec(kDirection, {2.0f, 3.0f, 1.0f});
    PlantVec(kPosition, {1.0f, 2.0f, 0.0f});
    particles = 0;
    shared.clear();
    entry_calls.clear();
    clock += 100.0f;  // every rate-limited recipe's time has come
    std::vector<std::string> emitters;
    tls_emitters = &emitters;
    vdk::trace::SetProbeHook(&RecordEmitter);
    Spawn(route.id, 1.0f);
    vdk::trace::SetProbeHook(nullptr);
    tls_emitters = nullptr;

    switch (route.serves) {
      case Serves::kInline:
        EXPECT_TRUE(emitters.empty()) << emitters.front();
        EXPECT_TRUE(shared.empty());
        EXPECT_TRUE(entry_calls.empty());
        break;
      case Serves::kNothing:
        EXPECT_TRUE(emitters.empty());
        EXPECT_TRUE(shared.empty());
        EXPECT_TRUE(entry_calls.empty());
        EXPECT_EQ(particles, 0u);
        break;
      case Serves::kShared:
        ASSERT_EQ(shared.size(), 1u);
        EXPECT_EQ(shared[0].index, route.id);
        EXPECT_TRUE(emitters.empty());
        EXPECT_TRUE(entry_calls.empty());
        break;
      case Serves::kIsland:
        ASSERT_FALSE(emitters.empty());
        EXPECT_EQ(emitters.front(), route.emitter);
        EXPECT_TRUE(shared.empty());
        EXPECT_TRUE(entry_calls.empty());
        break;
      case Serves::kEntry:
        EXPECT_EQ(entry_calls, std::vector<uint32_t>{route.address});
        EXPECT_TRUE(emitters.empty());
        EXPECT_TRUE(shared.empty());
        break;
    }
  }
}

}  // namespace
}  // namespace effects_dispatch_test

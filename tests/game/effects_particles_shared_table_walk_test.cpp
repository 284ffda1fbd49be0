// The shared effect emitter's decision table walked over every id it can be given (0 to 9999, and
// a few past it): each handled id to its family, the ids marked nothing to nothing, every other
// id to the default particle; and each family serves exactly its own ids (a family handler that
// refused one of them would leave it to the default particle).
#include <cstdint>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "effects/particles/emitters/shared/shared_emitter_call.h"
#include "effects/particles/emitters/shared/shared_emitters_api.h"
#include "effects_particles_shared_fixture.h"

namespace {

using tavo::effects::particles::SharedEffectHandling;
using tavo::effects::particles::SharedEffectHandlingOf;
using H = SharedEffectHandling;

// The table by family: single particles, bursts and moving emitters, effect instances, lights and
// screen effects, and the ids that do nothing.
std::map<uint32_t, H> DecisionTable() {
  std::map<uint32_t, H> table;
  const auto add = [&table](H handling, std::initializer_list<uint32_t> ids) {
    for (const uint32_t id : ids) {
      EXPECT_TRUE(table.emplace(id, handling).second) << "id " << id << " listed twice";
    }
  };
  add(H::kSingleParticle, {71, 110, 151, 156, 157, 163, 177, 178, 1201, 2022, 2025, 2026, 2029,
                           2030, 3031, 3252, 3450, 4012, 4604, 7008});
  add(H::kBurst, {68, 69, 99, 132, 155, 175, 176, 2031, 4605, 4607});
  add(H::kInstance, {2023, 2028, 3001, 3003, 3004, 3005, 3006, 3007, 3009, 3100, 3101, 3102, 3200,
                     3201, 3301, 3400, 3500, 4003, 4010, 4011});
  add(H::kScreen, {72,   83,   104,  120,  125,  158,  167,  260,  262,  500,  1202, 1203,
                   1204, 1205, 2021, 2027, 2900, 3000, 3002, 3014, 3015, 3016, 3017, 3018,
                   3019, 3300, 4000, 4001, 4002, 4602, 4606, 4608, 5000, 5002, 5007, 5008,
                   5011, 5012, 5013, 5606, 7000, 7005, 7006, 7007});
  add(H::kNothing, {100,  101,  102,  103,  105,  170,  171,  261,  300,  1242, 2024, 2032,
                    2033, 2034, 2901, 2902, 3008, 3010, 3020, 3030, 3251, 3299, 4500, 4600,
                    4601, 4603, 5001, 5003, 5004, 5005, 5006, 5009, 5010, 7001, 7002});
  return table;
}

TEST(EffectsParticlesSharedTableWalkTest, EveryIdTakesTheHandlingItsRowGives) {
  const std::map<uint32_t, H> table = DecisionTable();
  uint32_t handled = 0;
  for (uint32_t id = 0; id < 10000; ++id) {
    const auto row = table.find(id);
    const H expected = row == table.end() ? H::kDefaultParticle : row->second;
    if (row != table.end()) ++handled;
    ASSERT_EQ(SharedEffectHandlingOf(id), expected) << "id " << id;
  }
  EXPECT_EQ(handled, table.size());
  for (const uint32_t id : {10000u, 10001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(SharedEffectHandlingOf(id), H::kDefaultParticle) << "id " << id;
  }
}

// Every id through each family handler, with the locals the entry would give it: a family takes
// the ids its rows give it and refuses every other one.
class EffectsParticlesSharedFamiliesWalkTest : public shared_test::SharedEmitterTest {};

TEST_F(EffectsParticlesSharedFamiliesWalkTest, EachFamilyServesItsOwnIdsAndNoOther) {
  namespace fx = tavo::effects::particles;
  using Family = bool (*)(const fx::SharedEffectCall&);
  const std::pair<H, Family> families[] = {
      {H::kSingleParticle, fx::EmitSharedSingleParticleEffect},
      {H::kBurst, fx::EmitSharedBurstEffect},
      {H::kInstance, fx::EmitSharedInstanceEffect},
      {H::kScreen, fx::EmitSharedScreenEffect},
  };
  const std::map<uint32_t, H> table = DecisionTable();
  constexpr uint32_t kLocals = shared_test::kVectors + 0x1000;
  for (uint32_t id = 0; id < 10000; ++id) {
    const auto row = table.find(id);
    for (const auto& [handling, family] : families) {
      SetP(10.0f, 20.0f, 30.0f);
      SetD(1.0f, 2.0f, 3.0f);
      fx::SharedEffectCall call{};
      call.id = id;
      call.position = shared_test::kP;
      call.direction = shared_test::kD;
      call.material = shared_test::kMaterial;
      call.scale = 1.0f;
      call.local_position = kLocals;
      call.local_direction = kLocals + 16;
      for (uint32_t i = 0; i < 5; ++i) call.scratch[i] = kLocals + 32 + 16 * i;
      for (uint32_t i = 0; i < 7; ++i) {
        PlantFloat(kLocals + 16 * i, 1.0f);
        PlantFloat(kLocals + 16 * i + 4, 2.0f);
        PlantFloat(kLocals + 16 * i + 8, 3.0f);
        PlantFloat(kLocals + 16 * i + 12, 0.0f);
      }
      const bool served = row != table.end() && row->second == handling;
      ASSERT_EQ(family(call), served) << "id " << id << " family " << static_cast<int>(handling);
    }
  }
}

}  // namespace

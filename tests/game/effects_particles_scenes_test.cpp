// Scenes of the effects core with every function of it real: effect ids through the dispatcher and
// the shared emitter (the records written and the rand() calls made, worked out by hand), the
// timed emitters across a level reset, and many frames of mixed spawns stepped by a frame loop
// with the pool's invariants checked every frame.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "effects/particles/emitters/timed/timed_emitters_api.h"
#include "effects_particles_scene_fixture.h"

namespace effects_scene_test {
namespace {

// One record a request is expected to write (the first record of an empty pool).
struct Expected {
  uint32_t kind;
  std::vector<float> position;
  float param, width, height, size_scale;
  std::optional<float> alpha = std::nullopt;  // +112, where the handler writes it
};

struct IdCase {
  uint32_t id;
  float scale;
  std::vector<float> direction;
  int rand_calls;
  std::optional<Expected> record;  // none: the request writes no particle
  const char* working;
  uint32_t records = 1;  // how many records the request writes
};

// Position (10, 20, 30), material 0x1234, seed 4242.
std::vector<IdCase> Cases() {
  Rng rng{4242};
  const float r1_e39_e9 = rng.Draw(tuning::kE39, 0.25f);  // draw 1 of id 11
  const float r2_e9 = rng.Draw(0.25f);                    // draw 2 of id 11
  Rng flash{4242};
  const float flash_size = flash.Draw(tuning::Value(tuning::kE26), tuning::kE7);  // id 9, draw 1
  return {
      {9, 2.0f, {4, 5, 6}, 33, Expected{0x4500, {10, 20, 30}, 2.0f, flash_size, flash_size, 1.0f},
       "id 9: the flash first, its size draw 1 = draw(E26, E7), the parameter the scale; then 8 "
       "sparks of 4 draws each (v.x, v.y, v.z, size): 1 + 32 = 33 draws, 9 records; kinds "
       "0x4500 and 0x3001 draw nothing in the writer",
       9},
      {1, 2.0f, {4, 5, 6}, 0, Expected{0x10000, {10, 20, 30}, tuning::kE2, 3.0f, 3.0f, 1.0f},
       "id 1: one particle of kind 0x10000 at P, parameter E2, both sizes scale + 1.0; type 0 "
       "makes no draw; the size scale is the 1.0 the dispatcher resets it to"},
      {2, 2.0f, {4, 5, 6}, 0, Expected{0x10000, {10, 20, 30}, 4.0f, 3.0f, 3.0f, 1.0f},
       "id 2: as id 1 with the parameter from direction x (4.0)"},
      {11, 5.0f, {2, 1, 0}, 2,
       Expected{0x3303, {12, 20, 30}, 5.0f, r2_e9, r2_e9, r1_e39_e9},
       "id 11: a ring of int(direction y) = 1 particle of radius direction x = 2; angle 0, so "
       "the particle stands at (x + 2, y, z); draw 1 = the size scale Draw(E39, E9), draw 2 = "
       "both sizes Draw(E9); the parameter is the scale; kind 0x3303 (type 3) draws nothing"},
      {16, 1.0f, {4, 5, 6}, 0, std::nullopt, "id 16: the table's empty entry"},
      {50, 0.25f, {4, 5, 6}, 0, std::nullopt,
       "id 50: the parameter stash only (P, D, scale and handle kept, the flag armed), no "
       "particle and no draw"},
      {0, 3.0f, {4, 5, 6}, 0, Expected{0x04010000, {10, 20, 30}, 2.0f, 1.0f, 1.0f, 1.0f},
       "id 0: not in the dispatcher's table, so the shared emitter's default particle: kind "
       "0x04010000 at lp, parameter K(0x8200538C) = 2.0, both sizes K0 = K(0x82005388) = 1.0 "
       "whatever the scale; the shared emitter stores K0 into the size scale first"},
      {70, 3.0f, {4, 5, 6}, 0, Expected{0x04010000, {10, 20, 30}, 2.0f, 1.0f, 1.0f, 1.0f},
       "id 70: an explicit default entry of the range 68-132: the default particle"},
      {110, 0.5f, {4, 5, 6}, 0,
       Expected{0x11, {10, 20, 30}, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f},
       "id 110 (a single particle of the shared emitter): S' = S = 0.5 (not below Z0, not above "
       "K(0x8200F4E8) = 4.0); type 0x11 at lp along ld, life S', sizes K0; +112 := S'; no draw"},
      {110, 9.0f, {4, 5, 6}, 0,
       Expected{0x11, {10, 20, 30}, 3.5f, 1.0f, 1.0f, 1.0f, 3.5f},
       "id 110 with S = 9.0 above K(0x8200F4E8): S' = K(0x82005DB8) = 3.5"},
      {3008, 1.0f, {4, 5, 6}, 0, std::nullopt,
       "id 3008: the shared emitter's explicit nothing; only the size scale (K0) is stored"},
  };
}

TEST_F(ParticleSceneTest, EffectIdsWriteTheirRecordsWithTheirDraws) {
  PlantVec(kPosition, 10, 20, 30);
  PlantFloat(0x8200F4E8, 4.0f);
  PlantFloat(0x82005DB8, 3.5f);
  for (const IdCase& c : Cases()) {
    SCOPED_TRACE(c.working);
    PlantU32(kCount, 0);
    PlantU32(kMarked, 0);
    PlantU32(RecordAt(0), 0);
    PlantVec(kDirection, c.direction[0], c.direction[1], c.direction[2]);
    vdk::crt::Srand(kSeed);
    Spawn(c.id, c.scale);
    EXPECT_EQ(RandCalls(), c.rand_calls);
    if (c.id == 50) {
      EXPECT_EQ(ReadU8(0x8288B3E4), 1);                  // the stash's flag
      EXPECT_EQ(Vec(0x82C1D550), (std::vector<float>{10, 20, 30}));
      EXPECT_EQ(Vec(0x82C1D560), (std::vector<float>{4, 5, 6}));
      EXPECT_EQ(ReadFloat(0x82C1D56C), 0.25f);
      EXPECT_EQ(ReadU32(0x8288B3EC), kMaterial);
    }
    if (!c.record) {
      EXPECT_EQ(ReadU32(kCount), 0u);
      continue;
    }
    ASSERT_EQ(ReadU32(kCount), c.records);
    const uint32_t r = RecordAt(0);
    EXPECT_EQ(ReadU32(r), c.record->kind);
    EXPECT_EQ(Vec(r + 28), c.record->position);
    EXPECT_EQ(ReadFloat(r + 104), c.record->param);
    EXPECT_EQ(ReadFloat(r + 80), c.record->width);
    EXPECT_EQ(ReadFloat(r + 84), c.record->height);
    EXPECT_EQ(ReadFloat(r + 88), c.record->size_scale);
    EXPECT_EQ(ReadU32(r + 108), kMaterial);
    if (c.id == 9) {
      for (uint32_t k = 1; k < 9; ++k) EXPECT_EQ(ReadU32(RecordAt(k)), 0x3001u) << k;
    }
    if (c.record->alpha) { EXPECT_EQ(ReadFloat(r + 112), *c.record->alpha); }
  }
  EXPECT_EQ(ReadFloat(kAnimSpeed), 1.0f);  // 3008 came last: K0
  EXPECT_TRUE(behaviours.empty());
}

// The timed scatter emitter (id 1204, reached through the shared emitter) emits once per interval
// E7 of the effect clock; a level reset sets the reset word, which restarts its schedule at the
// present clock, so the next request emits even though the interval has not run out.
TEST_F(ParticleSceneTest, TheTimedEmitterRestartsItsIntervalAfterALevelReset) {
  PlantVec(kPosition, 1, 2, 3);
  PlantVec(kDirection, 0, 0, 1);
  PlantU32(kEngineCounter, 1000);  // clock 500.0
  Spawn(1204, 1.0f);
  ASSERT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(ReadU32(RecordAt(0)), 0x3014u);
  EXPECT_EQ(ReadFloat(fx::kTimedScatterNextTime.address()), 500.0f + tuning::kE7);
  Spawn(1204, 1.0f);  // the same clock: inside the interval
  EXPECT_EQ(ReadU32(kCount), 1u);

  fx::kResetEffects();
  EXPECT_EQ(ReadU32(kResetWord), 1u);
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(reset_services, 4);
  // The reset leaves the schedule time alone; the reset word restarts it.
  EXPECT_EQ(ReadFloat(fx::kTimedScatterNextTime.address()), 500.0f + tuning::kE7);
  Spawn(1204, 1.0f);
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(ReadFloat(fx::kTimedScatterNextTime.address()), 500.0f + tuning::kE7);

  // A frame with particles clears the reset word; the interval holds again.
  RunFrame(900);  // clock (100 + 900) * 0.5 = 500.0
  EXPECT_EQ(ReadU32(kResetWord), 0u);
  const uint32_t before = ReadU32(kCount);
  Spawn(1204, 1.0f);
  EXPECT_EQ(ReadU32(kCount), before);
  PlantU32(kEngineCounter, 1002);  // clock 501.0: the interval has run out
  Spawn(1204, 1.0f);
  EXPECT_EQ(ReadU32(kCount), before + 1);
  EXPECT_EQ(ReadFloat(fx::kTimedScatterNextTime.address()), 501.0f + tuning::kE7);
}

// Ids below 10000 that make particles, of the dispatcher's table and of the shared emitter.
constexpr uint32_t kMixedIds[] = {0, 1, 2, 3, 5, 6, 9, 11, 12, 13, 14, 17, 18, 24, 25, 68, 104, 1202, 1203, 1204};

std::pair<uint32_t, uint32_t> TypeAndMode(uint32_t kind) { return {kind & 0xFF, kind >> 28}; }

TEST_F(ParticleSceneTest, SixtyFramesOfMixedSpawnsKeepThePoolsInvariants) {
  PlantVec(kPosition, 10, 20, 30);
  PlantVec(kDirection, 2, 3, 1);
  // The types and draw modes the spawns of these ids write, gathered on an empty pool.
  std::set<std::pair<uint32_t, uint32_t>> written;
  for (uint32_t id : kMixedIds) {
    for (int n = 0; n < 8; ++n) {
      PlantU32(kCount, 0);
      PlantU32(kMarked, 0);
      PlantU32(kResetWord, 1);  // the timed ones emit at once
      Spawn(id, 1.0f + static_cast<float>(n));
      for (uint32_t i = 0; i < fx::BoundedParticleCount(); ++i) written.insert(TypeAndMode(ReadU32(RecordAt(i))));
    }
  }
  ASSERT_GT(written.size(), 5u);
  PlantU32(kCount, 0);
  PlantU32(kMarked, 0);
  vdk::crt::Srand(900);
  uint32_t pick = 12345;
  int spawned_frames = 0;
  uint32_t fullest = 0;
  for (uint32_t frame = 0; frame < 60; ++frame) {
    for (int s = 0; s < 900; ++s) {
      pick = pick * 1103515245u + 12345u;
      const uint32_t id = kMixedIds[(pick >> 16) % std::size(kMixedIds)];
      Spawn(id, 1.0f + static_cast<float>((pick >> 8) & 3));
      ASSERT_LE(ReadU32(kCount), 800u) << "frame " << frame << " spawn " << s;
      ASSERT_LE(ReadU32(kMarked), 35u);
      fullest = std::max(fullest, ReadU32(kCount));
    }
    RunFrame(frame, true);
    ++spawned_frames;
    for (uint32_t i = 0; i < fx::BoundedParticleCount(); ++i) {
      ASSERT_TRUE(written.count(TypeAndMode(ReadU32(RecordAt(i)))) != 0)
          << std::hex << ReadU32(RecordAt(i)) << " frame " << std::dec << frame;
    }
    ASSERT_FALSE(HasFailure()) << "frame " << frame;
  }
  EXPECT_EQ(spawned_frames, 60);
  EXPECT_EQ(fullest, 800u);  // the pool ran full, so reuse was exercised
  EXPECT_GT(draws, 0);
  EXPECT_GT(ReadU32(kCount), 0u);
}

}  // namespace
}  // namespace effects_scene_test

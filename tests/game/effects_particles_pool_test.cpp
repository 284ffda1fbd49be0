// The particle pool: the reuse search of a full pool, the compaction, the overlay expiry and the
// pool writer (slot choice, the capped class, the fields it fills, the start values by type and
// draw mode, the random draws it makes), each against values worked out from the rules or a host
// model of the pool.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "effects/particles/particles_api.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/random_draws.h"
#include "effects_particles_rand_model.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::particles;
namespace tuning = effects::particles::tuning;

// The pool is 800 consecutive records, index 0 to 799, in guest memory. The tests plant and read
// it by address, beside the words for its count and its capped count.
constexpr uint32_t kPool = 0x82C21D80;
// 33 words of 4 bytes. The compaction tests rely on this when they fill and compare words 1 to 32
// of a record.
constexpr uint32_t kRecordSize = 132;
constexpr uint32_t kCount = 0x8288B3DC;
constexpr uint32_t kMarked = 0x8288B41C;
constexpr uint32_t kScale = 0x82005DA0;
constexpr uint32_t kCounter = 0x82C0628C;
constexpr uint32_t kTicks = 0x82C1D540;
constexpr uint32_t kEffectTime = 0x8288B40C;
constexpr uint32_t kAnimSpeed = 0x82C21D7C;
constexpr uint32_t kRandomScaleAt = 0x82009F18;
constexpr uint32_t kE6At = 0x820056A4;
// 2^-15, so scaling a draw changes only its exponent and loses no bits. The draw form test plants
// a less convenient scale to expose the rounding.
constexpr float kRandomScale = 1.0f / 32768.0f;
constexpr float kE6 = 1.5f;
constexpr uint32_t kPosition = 0x82400000;
constexpr uint32_t kVector = 0x82400010;

// Expired and capped are single bits tested with a mask. Reusable is a whole word compared for
// equality, so 0x60000003 would not count as reusable.
constexpr uint32_t kExpired = 0x01000000;
constexpr uint32_t kCapped = 0x80000;
constexpr uint32_t kReusable = 0x60000000;

// Index 800 is used on purpose by several tests: it addresses the bytes right after the pool,
// where a planted word shows whether anything wrote past the end.
uint32_t RecordAt(uint32_t index) { return kPool + index * kRecordSize; }

// The C runtime's generator, stepped by the test itself.

// t = r * range rounded to single, then t * scale + base as one fused operation.
float ExpectDraw(uint32_t r, float range, float base) {
  // The cast rounds the product to single before the addition. Keeping it in double until the end
  // would skip a rounding and could miss the expected value by one bit.
  const float t = static_cast<float>(r) * range;
  return static_cast<float>(std::fma(static_cast<double>(t), kRandomScale, base));
}
// Without a range the draw itself is the product. A rand() result is small enough to be exact as a
// float, so the only rounding is in the final addition.
float ExpectDraw(uint32_t r, float base) {
  return static_cast<float>(std::fma(static_cast<double>(r), kRandomScale, base));
}
float ExpectSpan(uint32_t r, float range) {
  const float t = static_cast<float>(r) * range;
  // With no base to add there is no fused step, just two single precision products.
  return t * kRandomScale;
}

// A host model of the records the reuse search and the compaction look at.
struct HostRecord {
  uint32_t kind;
  // Effect time at the spawn, kept at offset 8 of the record. A smaller value means an older
  // particle.
  float birth;
};

// Works in two passes. The first finds the lowest reusable record, and without one the search
// refuses with -1. The second looks only at later records: an expired one is taken at once,
// otherwise the oldest eligible one wins, with the first reusable record as the fallback.
int32_t ModelFind(const std::vector<HostRecord>& pool) {
  int32_t first = -1;
  // Stops at 798, so a reusable record in the last slot alone does not open the search. The second
  // pass below does reach 799.
  for (int32_t i = 0; i <= 798; ++i) {
    if (pool[i].kind == kReusable) {
      first = i;
      break;
    }
  }
  if (first < 0) return -1;
  int32_t candidate = first;
  float oldest = pool[first].birth;
  for (int32_t k = first + 1; k < 800; ++k) {
    // Expiry is tested before age, so the first expired record ends the search even if an older
    // live one has already been seen.
    if (pool[k].kind & kExpired) return k;
    const uint32_t type = pool[k].kind & 0xFF;
    // Strictly less, so the earlier record wins a tie and a NaN birth never wins. The type is the
    // low byte alone, hence 0x116 is skipped as type 22 too.
    if (pool[k].birth < oldest && pool[k].kind != kReusable && type != 20 && type != 22) {
      candidate = k;
      oldest = pool[k].birth;
    }
  }
  return candidate;
}

class EffectsParticlesPoolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(kRandomScaleAt, kRandomScale);
    PlantFloat(kE6At, kE6);
    PlantFloat(kScale, 0.5f);
    // Counter 40 times the planted scale 0.5 gives the effect time 20.0 that a spawn writes into
    // its record.
    PlantU32(kCounter, 40);
    PlantFloat(kAnimSpeed, 1.25f);
    PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
    PlantVector(kVector, 10.0f, 20.0f, 30.0f);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  // Writes just the kind and the birth time. The count of records in use is left alone, so a test
  // that needs a full pool must plant kCount as well.
  void PlantPool(const std::vector<HostRecord>& pool) {
    for (uint32_t i = 0; i < pool.size(); ++i) {
      PlantU32(RecordAt(i), pool[i].kind);
      PlantFloat(RecordAt(i) + 8, pool[i].birth);
    }
  }
  // A full pool of plain live records, born late, none reusable.
  std::vector<HostRecord> FullPool() { return std::vector<HostRecord>(800, {0x1, 1000.0f}); }
  // The fixed width 5.0, height 6.0 and material 0x82500000 are what the field checks expect. A
  // vector of 0 stands for none.
  uint32_t Spawn(uint32_t kind, uint32_t vector = kVector, float param = 4.0f) {
    return fx::kWriteParticle(kind, kPosition, vector, param, 5.0f, 6.0f, 0x82500000);
  }
  // Returned as a std::vector so that one EXPECT_EQ compares all three components and prints them
  // on failure.
  std::vector<float> Vec(uint32_t at) { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
};

// ---- The reuse search --------------------------------------------------------------------------

TEST_F(EffectsParticlesPoolTest, TheReuseSearchFollowsItsRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, HostRecord>> records;  // over a full pool of plain records
    int32_t expected;
  };
  // Background records are born at 1000, so any planted record with a smaller birth beats them. In
  // the third case the candidate starts at 900, moves to 50, then to 20, and the 30 after it
  // loses.
  const std::vector<Case> cases = {
      {"no reusable record refuses", {}, -1},
      {"an expired record after the first reusable one wins whatever the ages",
       {{5, {kReusable, 900.0f}}, {7, {0x1, 1.0f}}, {9, {0x1 | kExpired, 2000.0f}}},
       9},
      {"the oldest ordinary record after the first reusable one",
       {{3, {kReusable, 900.0f}}, {10, {0x1, 50.0f}}, {20, {0x1, 20.0f}}, {30, {0x1, 30.0f}}},
       20},
      {"types 20 and 22 and later reusable records are never the oldest",
       {{0, {kReusable, 900.0f}},
        {1, {20, 1.0f}},
        {2, {22 | 0x100, 1.0f}},
        {3, {kReusable, 1.0f}},
        {4, {0x15, 800.0f}}},
       4},
      {"the first reusable record itself is returned when nothing is older",
       {{0, {kReusable, 1.0f}}, {1, {20, 0.5f}}},
       0},
      {"a reusable record at 799 alone does not count", {{799, {kReusable, 1.0f}}}, -1},
      {"a reusable record at 798 is examined", {{798, {kReusable, 2000.0f}}, {799, {0x1, 3.0f}}}, 799},
      {"records before the first reusable one are never looked at",
       {{2, {0x1 | kExpired, 1.0f}}, {4, {kReusable, 900.0f}}},
       4},
      {"a NaN age never becomes the oldest",
       {{1, {kReusable, 900.0f}}, {2, {0x1, std::numeric_limits<float>::quiet_NaN()}}},
       1},
  };
  for (const Case& c : cases) {
    std::vector<HostRecord> pool = FullPool();
    for (const auto& [index, record] : c.records) pool[index] = record;
    PlantPool(pool);
    // The guest function and the host model are both held to the hand-written answer. That is what
    // allows the model to serve as the reference for random pools.
    EXPECT_EQ(fx::kFindReplaceableParticle(), c.expected) << c.name;
    EXPECT_EQ(ModelFind(pool), c.expected) << c.name;
  }
}

TEST_F(EffectsParticlesPoolTest, TheReuseSearchMatchesAHostModelOnRandomPools) {
  // A fixed seed keeps the pools the same from run to run, so a failing round number can be
  // reproduced.
  std::mt19937 random(51);
  const uint32_t kinds[] = {0x1, 0x14, 0x16, 0x20016, 0x4010000, kReusable, 0x1 | kExpired, kCapped | 7};
  for (int round = 0; round < 40; ++round) {
    std::vector<HostRecord> pool(800);
    for (auto& record : pool) {
      // Mostly plain records; the rare kinds appear a few times each.
      const uint32_t pick = random() % 400;
      // Picks 0 to 7 of 400 select a special kind, about 16 records in a pool of 800. The rest
      // become types 1 to 3, leaving enough ordinary records for the age comparison to matter.
      record.kind = pick < static_cast<uint32_t>(std::size(kinds)) ? kinds[pick] : (0x1 + pick % 3);
      record.birth = static_cast<float>(random() % 5000);
    }
    // Guarantees at least one reusable record early in the pool. Otherwise a round could end in
    // the plain refusal and test nothing of the second pass.
    pool[random() % 100].kind = kReusable;
    PlantPool(pool);
    EXPECT_EQ(fx::kFindReplaceableParticle(), ModelFind(pool)) << "round " << round;
  }
}

// ---- The compaction ------------------------------------------------------------------------------

TEST_F(EffectsParticlesPoolTest, CompactionDropsEndedRecordsAndKeepsTheOthersInOrder) {
  for (uint32_t i = 0; i < 4; ++i) {
    // Each word encodes its record and position, for example 0x2005 for word 5 of record 1. A move
    // that drops or mixes words is then visible.
    for (uint32_t w = 1; w < 33; ++w) PlantU32(RecordAt(i) + 4 * w, 0x1000 * (i + 1) + w);
  }
  // Records 0 and 2 are expired, but only record 0 is also capped, so the capped count falls by
  // one, from 5 to 4. The live capped record 3 does not lower it.
  PlantU32(RecordAt(0), kExpired | kCapped | 3);
  PlantU32(RecordAt(1), 0x11);
  PlantU32(RecordAt(2), kExpired | 4);
  PlantU32(RecordAt(3), kCapped | 0x13);
  PlantU32(kCount, 4);
  PlantU32(kMarked, 5);
  fx::kCompactParticlePool();
  EXPECT_EQ(ReadU32(kCount), 2u);
  EXPECT_EQ(ReadU32(kMarked), 4u);
  EXPECT_EQ(ReadU32(RecordAt(0)), 0x11u);
  EXPECT_EQ(ReadU32(RecordAt(1)), kCapped | 0x13);
  for (uint32_t w = 1; w < 33; ++w) {
    EXPECT_EQ(ReadU32(RecordAt(0) + 4 * w), 0x2000 + w);
    EXPECT_EQ(ReadU32(RecordAt(1) + 4 * w), 0x4000 + w);
  }
}

TEST_F(EffectsParticlesPoolTest, CompactionOfAnEmptyPoolStoresZero) {
  PlantU32(kCount, 0);
  // Three capped records in an empty pool is contradictory, and the value must survive: the
  // compaction subtracts what it drops and does not recount.
  PlantU32(kMarked, 3);
  fx::kCompactParticlePool();
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(ReadU32(kMarked), 3u);
}

TEST_F(EffectsParticlesPoolTest, CompactionNeverWalksPastThePoolNorLowersTheCappedCountBelowZero) {
  for (uint32_t i = 0; i < 800; ++i) PlantU32(RecordAt(i), 0x5);
  PlantU32(RecordAt(799), kExpired | kCapped | 5);
  PlantU32(RecordAt(800), kExpired);  // the bytes after the pool are not a record
  // As a number this is far above 800, so the walk has to be limited to the pool. With record 799
  // dropped, 799 remain.
  PlantU32(kCount, 0xFFFFFFF0u);
  PlantU32(kMarked, 0);
  fx::kCompactParticlePool();
  EXPECT_EQ(ReadU32(kCount), 799u);
  // The dropped record was capped while the count was already 0. An unguarded decrement would wrap
  // to 0xFFFFFFFF and block later capped spawns.
  EXPECT_EQ(ReadU32(kMarked), 0u);
  EXPECT_EQ(ReadU32(RecordAt(800)), kExpired);
}

TEST_F(EffectsParticlesPoolTest, CompactionMatchesAHostModelOnRandomPools) {
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    const uint32_t count = random() % 801;
    std::vector<uint32_t> kinds(count);
    uint32_t marked = 35;
    std::vector<uint32_t> kept;
    uint32_t dropped_capped = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // Index plus 0x100 stays below 0x420, clear of both flag bits, so a kind still identifies
      // its source record after the flags are added.
      uint32_t kind = 0x100 + i;
      if (random() % 2) kind |= kExpired;
      if (random() % 4 == 0) kind |= kCapped;
      kinds[i] = kind;
      PlantU32(RecordAt(i), kind);
      // Tags the last word of the record with its original index, which shows that the end of the
      // record moved along with the kind and that the order was kept.
      PlantU32(RecordAt(i) + 128, i);
      if (kind & kExpired) {
        if (kind & kCapped) ++dropped_capped;
      } else {
        kept.push_back(i);
      }
    }
    PlantU32(kCount, count);
    PlantU32(kMarked, marked);
    fx::kCompactParticlePool();
    ASSERT_EQ(ReadU32(kCount), kept.size()) << "round " << round;
    // About one record in eight is both expired and capped, so large pools drop more than the 35
    // counted and reach the floor at zero, while small ones exercise the plain subtraction.
    EXPECT_EQ(ReadU32(kMarked), dropped_capped > marked ? 0u : marked - dropped_capped);
    for (uint32_t j = 0; j < kept.size(); ++j) {
      EXPECT_EQ(ReadU32(RecordAt(j)), kinds[kept[j]]);
      EXPECT_EQ(ReadU32(RecordAt(j) + 128), kept[j]);
    }
  }
}

// ---- The overlay expiry ------------------------------------------------------------------------

TEST_F(EffectsParticlesPoolTest, TheOverlayExpiryEndsEveryOverlayParticleAndCompacts) {
  // Type 17 is recognised by the low byte whatever the higher bits hold, so 0x4011 goes too. The
  // record that is already expired is removed by the same compaction, leaving 3 and 5.
  const uint32_t kinds[] = {17, 3, 17 | kExpired, 0x4000 | 17, 5};
  for (uint32_t i = 0; i < 5; ++i) PlantU32(RecordAt(i), kinds[i]);
  PlantU32(kCount, 5);
  fx::kAdvanceEffectsFrame();
  EXPECT_EQ(ReadU32(kCount), 2u);
  EXPECT_EQ(ReadU32(RecordAt(0)), 3u);
  EXPECT_EQ(ReadU32(RecordAt(1)), 5u);
}

TEST_F(EffectsParticlesPoolTest, TheOverlayExpiryWithoutOverlaysStillCompacts) {
  PlantU32(RecordAt(0), 3);
  PlantU32(RecordAt(1), 4 | kExpired);
  PlantU32(RecordAt(2), 0x11 << 8);  // 17 in the size program bits: not an overlay
  PlantU32(kCount, 3);
  fx::kExpireOverlayParticles();
  EXPECT_EQ(ReadU32(kCount), 2u);
  // The survivor moved from index 2 to 1. Its 17 sits in bits 8 to 15, which the type comparison
  // must not look at.
  EXPECT_EQ(ReadU32(RecordAt(1)), 0x1100u);
}

// ---- The pool writer -------------------------------------------------------------------------------

TEST_F(EffectsParticlesPoolTest, AFreshSpawnFillsTheNextRecord) {
  PlantU32(kCount, 3);
  // A slot is not cleared when taken, so this word must read the same after the spawn. A caller
  // that depends on it has to write it itself.
  PlantU32(RecordAt(3) + 76, 0xABCD);  // never written by the spawn
  vdk::crt::Srand(5);
  const uint32_t record = Spawn(0x1003);
  ASSERT_EQ(record, RecordAt(3));
  EXPECT_EQ(ReadU32(kCount), 4u);
  EXPECT_EQ(ReadU32(record), 0x1003u);
  EXPECT_EQ(Vec(record + 12), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  // The position is stored twice, at offsets 12 and 28. Several types later overwrite one of the
  // two copies, so tests of those types check them separately.
  EXPECT_EQ(Vec(record + 28), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(Vec(record + 44), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(ReadFloat(record + 8), 20.0f);  // 40 ticks at 0.5
  EXPECT_EQ(ReadFloat(kEffectTime), 20.0f);
  EXPECT_EQ(ReadU32(record + 116), 40u);
  EXPECT_EQ(ReadU32(kTicks), 40u);
  EXPECT_EQ(ReadFloat(record + 80), 5.0f);
  EXPECT_EQ(ReadFloat(record + 84), 6.0f);
  // Taken from the word at kAnimSpeed at the moment of the spawn, so a caller must set that word
  // before it spawns.
  EXPECT_EQ(ReadFloat(record + 88), 1.25f);
  EXPECT_EQ(ReadFloat(record + 104), 4.0f);
  EXPECT_EQ(ReadU32(record + 108), 0x82500000u);
  EXPECT_EQ(ReadFloat(record + 112), tuning::kE11);
  EXPECT_EQ(ReadU32(record + 128), 0u);
  EXPECT_EQ(ReadU32(record + 76), 0xABCDu);
  EXPECT_EQ(vdk::crt::RandSeed(), 5u);  // type 3 draws nothing
}

TEST_F(EffectsParticlesPoolTest, ASpawnWithoutAVectorKeepsTheSlotsOldVector) {
  // Stands for what an earlier particle left in the slot. With no vector given, these 12 bytes are
  // neither cleared nor replaced.
  PlantVector(RecordAt(0) + 44, 7.0f, 8.0f, 9.0f);
  ASSERT_EQ(Spawn(0x10003300, 0), RecordAt(0));
  EXPECT_EQ(Vec(RecordAt(0) + 44), (std::vector<float>{7.0f, 8.0f, 9.0f}));
  // The first-style kind without a vector keeps the default alpha.
  EXPECT_EQ(ReadFloat(RecordAt(0) + 112), tuning::kE11);
}

TEST_F(EffectsParticlesPoolTest, TheStartAlphaFollowsKindProgramAndType) {
  struct Case {
    uint32_t kind;
    float alpha;
  };
  const Case cases[] = {
      {0x10003300, 10.0f},        // vector.x
      {0x10003301, tuning::kE11},  // not the exact word
      {0x7003, tuning::kE13},      // alpha program 7
      {0x7008, tuning::kE15},      // type 8 sets its own afterwards
      {0x6003, tuning::kE11},
  };
  for (const Case& c : cases) {
    // Back to an empty pool, so each case lands in record 0 and is checked there.
    PlantU32(kCount, 0);
    ASSERT_NE(Spawn(c.kind), 0u);
    EXPECT_EQ(ReadFloat(RecordAt(0) + 112), c.alpha) << std::hex << c.kind;
  }
}

TEST_F(EffectsParticlesPoolTest, TheStampIsTheTruncatedRunningTimePlusItsOffset) {
  struct Case {
    float running;
    float offset;
    uint32_t stamp;
  };
  // The running time is truncated before the offset is added, and the sum is truncated again. The
  // first case shows it: 12 + 0.5 gives 12, whereas 12.75 + 0.5 would give 13.
  const Case cases[] = {
      {12.75f, 0.5f, 12u},
      {-3.5f, -0.25f, 0xFFFFFFFDu},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0x80000000u},
      {3.0e9f, 0.0f, 0x80000000u},  // 2^31 - 1 as a single is 2^31
      {7.9f, 4294967296.0f, 0u},     // 2^32 + 7 truncated to 64 bits: low word 0 (7 is lost)
  };
  for (const Case& c : cases) {
    PlantU32(kCount, 0);
    PlantFloat(fx::kRunningTime.address(), c.running);
    PlantFloat(fx::kSpawnStampOffset.address(), c.offset);
    ASSERT_NE(Spawn(0x3), 0u);
    EXPECT_EQ(ReadU32(RecordAt(0) + 4), c.stamp) << c.running << " + " << c.offset;
  }
}

TEST_F(EffectsParticlesPoolTest, TheCappedClassAdmitsAtMostThirtyFive) {
  PlantU32(kCount, 10);
  // One below the limit, so this spawn is the last capped one admitted, and the next must fail
  // even though the pool has plenty of room.
  PlantU32(kMarked, 34);
  ASSERT_EQ(Spawn(kCapped | 3), RecordAt(10));
  EXPECT_EQ(ReadU32(kMarked), 35u);
  PlantU32(RecordAt(11), 0x77);
  vdk::crt::Srand(9);
  // Type 6 would make three draws if it went through, so an unchanged seed afterwards proves that
  // the refusal comes before the random start values.
  EXPECT_EQ(Spawn(kCapped | 6), 0u);
  EXPECT_EQ(ReadU32(kCount), 11u);
  EXPECT_EQ(ReadU32(RecordAt(11)), 0x77u);
  EXPECT_EQ(vdk::crt::RandSeed(), 9u);  // a refused spawn draws nothing
  // An uncapped kind still goes in.
  EXPECT_EQ(Spawn(3), RecordAt(11));
  // A compaction that drops one capped record lets the next one in.
  PlantU32(RecordAt(10), kExpired | kCapped | 3);
  // The pool holds 12 records here. Dropping record 10 moves record 11 down and leaves 11 in use,
  // so the next spawn gets index 11 again.
  fx::kCompactParticlePool();
  EXPECT_EQ(ReadU32(kMarked), 34u);
  EXPECT_EQ(Spawn(kCapped | 3), RecordAt(11));
  // A count already above the limit refuses too.
  PlantU32(kMarked, 1000);
  // The limit has to be a range check: a test for exactly 35 would let 1000 through.
  EXPECT_EQ(Spawn(kCapped | 3), 0u);
}

TEST_F(EffectsParticlesPoolTest, AFullPoolReusesWhatTheSearchNamesWithoutCountingCappedKinds) {
  std::vector<HostRecord> pool = FullPool();
  // The search starts after record 2, born at 500. Record 5 is older than all others but has type
  // 20 and is skipped, so record 6, born at 20, is chosen.
  pool[2] = {kReusable, 500.0f};
  pool[5] = {20, 1.0f};
  pool[6] = {0x3, 20.0f};
  PlantPool(pool);
  PlantU32(kCount, 800);
  PlantU32(kMarked, 35);
  EXPECT_EQ(Spawn(kCapped | 3), RecordAt(6));
  EXPECT_EQ(ReadU32(kCount), 800u);
  // The limit and the count concern only fresh slots. A capped kind written over an old record is
  // not counted, so a later compaction can drop more capped records than were counted and has to
  // stop at zero.
  EXPECT_EQ(ReadU32(kMarked), 35u);
  EXPECT_EQ(ReadU32(RecordAt(6)), kCapped | 3);
}

TEST_F(EffectsParticlesPoolTest, AFullPoolWithNothingReusableRefusesWithoutDrawing) {
  // All 800 records are live and none is reusable, so the search yields -1 and the writer returns
  // 0 with the pool, the count and the seed unchanged.
  PlantPool(FullPool());
  PlantU32(kCount, 800);
  vdk::crt::Srand(3);
  EXPECT_EQ(Spawn(0x6), 0u);
  EXPECT_EQ(ReadU32(kCount), 800u);
  EXPECT_EQ(vdk::crt::RandSeed(), 3u);
  EXPECT_EQ(ReadU32(RecordAt(0)), 0x1u);
}

TEST_F(EffectsParticlesPoolTest, ACountAboveThePoolIsTreatedAsAFullPool) {
  std::vector<HostRecord> pool = FullPool();
  pool[3] = {kReusable, 500.0f};
  pool[7] = {0x2 | kExpired, 500.0f};
  PlantPool(pool);
  PlantU32(kCount, 5000);
  EXPECT_EQ(Spawn(0x3), RecordAt(7));
  // Reuse never corrects the count, not even one that is too high.
  EXPECT_EQ(ReadU32(kCount), 5000u);
  PlantU32(RecordAt(800), 0x99);  // past the pool: never taken
  PlantU32(kCount, 801);
  // Record 7 is no longer expired and is exactly as old as the reusable record 3. Age is compared
  // strictly, so the tie leaves record 3 as the choice.
  pool[7] = {0x2, 500.0f};
  PlantPool(pool);
  EXPECT_EQ(Spawn(0x3), RecordAt(3));
  EXPECT_EQ(ReadU32(RecordAt(800)), 0x99u);
}

TEST_F(EffectsParticlesPoolTest, EachTypeMakesItsOwnNumberOfDraws) {
  struct Case {
    uint32_t kind;
    int draws;
  };
  // The number of draws depends on the type byte: neither the capped bit nor draw modes 2 and 9
  // change it here. An extra or lost draw would shift the results of all later rand() users.
  const Case cases[] = {{0x0, 0},  {0x6, 3},  {0x7, 2},  {0xB, 2},  {0x8, 3},
                        {0xC, 2},  {0x12, 0}, {0x11, 0}, {0x16, 0}, {kCapped | 0x7, 2},
                        {0x20000006, 3}, {0x90000000, 0}};
  for (const Case& c : cases) {
    PlantU32(kCount, 0);
    PlantU32(kMarked, 0);
    vdk::crt::Srand(1234);
    RandModel lcg(1234);
    // Steps the model by the expected number of draws, after which equal seeds mean an equal
    // number of calls.
    for (int k = 0; k < c.draws; ++k) lcg.Next();
    ASSERT_NE(Spawn(c.kind), 0u);
    EXPECT_EQ(vdk::crt::RandSeed(), lcg.seed()) << std::hex << c.kind;
  }
}

TEST_F(EffectsParticlesPoolTest, TypeSixDrawsThreeSpins) {
  vdk::crt::Srand(77);
  RandModel lcg(77);
  // Declarators are evaluated left to right, so r1 to r3 follow the order of the calls. As
  // function arguments their order would be unspecified.
  const uint32_t r1 = lcg.NextInt(), r2 = lcg.NextInt(), r3 = lcg.NextInt();
  ASSERT_EQ(Spawn(0x6), RecordAt(0));
  // For this type offset 12 holds three drawn values in place of the copy of the position.
  EXPECT_EQ(ReadFloat(RecordAt(0) + 12), ExpectDraw(r1, tuning::kS14, -tuning::kSpinOffset));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 16), ExpectDraw(r2, tuning::kS14, -tuning::kSpinOffset));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 20), ExpectDraw(r3, tuning::kS14, -tuning::kSpinOffset));
}

TEST_F(EffectsParticlesPoolTest, TypesSevenAndElevenDriftWithAndWithoutTheCap) {
  for (uint32_t kind : {0x7u, 0xBu}) {
    PlantU32(kCount, 0);
    vdk::crt::Srand(11);
    RandModel lcg(11);
    const uint32_t r1 = lcg.NextInt(), r2 = lcg.NextInt();
    ASSERT_EQ(Spawn(kind), RecordAt(0));
    // Uncapped, the draw has no range factor and x starts from -E7. The capped form below uses
    // range E24 and base -E4 instead, and z keeps its base of 1.0 in both.
    EXPECT_EQ(ReadFloat(RecordAt(0) + 12), ExpectDraw(r1, -tuning::kE7));
    EXPECT_EQ(ReadFloat(RecordAt(0) + 16), 2.0f);  // the position's y
    EXPECT_EQ(ReadFloat(RecordAt(0) + 20), ExpectDraw(r2, 1.0f));
  }
  PlantU32(kCount, 0);
  PlantU32(kMarked, 0);
  vdk::crt::Srand(12);
  RandModel lcg(12);
  const uint32_t r1 = lcg.NextInt(), r2 = lcg.NextInt();
  ASSERT_EQ(Spawn(kCapped | 0x7), RecordAt(0));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 12), ExpectDraw(r1, tuning::kE24, -tuning::kE4));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 20), ExpectDraw(r2, tuning::kE24, 1.0f));
}

TEST_F(EffectsParticlesPoolTest, TypeEightSwaysWithItsOwnAlpha) {
  vdk::crt::Srand(99);
  RandModel lcg(99);
  const uint32_t r1 = lcg.NextInt(), r2 = lcg.NextInt(), r3 = lcg.NextInt();
  // Alpha program 7 alone would give E13. The type's own value is written later and wins, so the
  // final alpha is E15.
  ASSERT_EQ(Spawn(0x7008), RecordAt(0));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 12), ExpectSpan(r1, tuning::kSwayRange));
  // The range is the 1.5 planted in the image for this label, while the base is a constant of the
  // tuning header.
  EXPECT_EQ(ReadFloat(RecordAt(0) + 16), ExpectDraw(r2, kE6, -tuning::kE23));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 20), ExpectDraw(r3, tuning::kE13));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 112), tuning::kE15);
}

TEST_F(EffectsParticlesPoolTest, TypeEighteenStepsTowardsItsTarget) {
  vdk::crt::Srand(1);
  ASSERT_EQ(Spawn(0x12, kVector, 9.0f), RecordAt(0));
  EXPECT_EQ(ReadFloat(RecordAt(0) + 104), 0.0f);
  // The step is a fraction of the way from the position to the vector: (10 - 1, 20 - 2, 30 - 3) =
  // (9, 18, 27). The param passed, also 9.0, is not a factor and is stored as 0.
  EXPECT_EQ(Vec(RecordAt(0) + 12), (std::vector<float>{tuning::kHomingStep * 9.0f,
                                                       tuning::kHomingStep * 18.0f,
                                                       tuning::kHomingStep * 27.0f}));
  EXPECT_EQ(vdk::crt::RandSeed(), 1u);
}

TEST_F(EffectsParticlesPoolTest, TypeTwelveStartsOnItsCircle) {
  PlantVector(kVector, 0.0f, 0.0f, 1.0f);  // axes across it: a = (0, -1, 0), b = (1, 0, 0)
  vdk::crt::Srand(42);
  RandModel lcg(42);
  const uint32_t r1 = lcg.NextInt(), r2 = lcg.NextInt();
  ASSERT_EQ(Spawn(0xC, kVector, 2.0f), RecordAt(0));
  const float theta = ExpectSpan(r1, tuning::kS14);
  // The param 2.0 acts as the radius. The sine part runs along axis a and the cosine part along b.
  const float k1 = vdk::crt::Sinf(theta) * 2.0f;
  const float k2 = vdk::crt::Cosf(theta) * 2.0f;
  // This type reuses two fields: the size scale at offset 88 holds the starting angle, and the
  // stamp at offset 4 holds a second random value.
  EXPECT_EQ(ReadFloat(RecordAt(0) + 88), theta);
  EXPECT_EQ(ReadFloat(RecordAt(0) + 4), ExpectDraw(r2, tuning::kE7, tuning::kE7));
  EXPECT_EQ(Vec(RecordAt(0) + 12), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  // Centre plus b * k2 plus a * k1, which gives (1 + k2, 2 - k1, 3) with these axes. The centre
  // itself stays at offset 12.
  EXPECT_EQ(Vec(RecordAt(0) + 28), (std::vector<float>{1.0f + k2, 2.0f + (-k1), 3.0f}));
}

TEST_F(EffectsParticlesPoolTest, DrawModeTwoSetsTheAxesAcrossTheVector) {
  PlantVector(kVector, 0.0f, 0.0f, 1.0f);
  ASSERT_EQ(Spawn(0x20000003), RecordAt(0));
  EXPECT_EQ(ReadU32(RecordAt(0)), 0x20000003u);
  // Axis a goes to offset 12, over the copy of the position, and axis b to offset 60.
  EXPECT_EQ(Vec(RecordAt(0) + 12), (std::vector<float>{0.0f, -1.0f, 0.0f}));
  EXPECT_EQ(Vec(RecordAt(0) + 60), (std::vector<float>{1.0f, 0.0f, 0.0f}));
}

TEST_F(EffectsParticlesPoolTest, DrawModeNineBecomesModeTwoWithItsAxesTurned) {
  PlantVector(kVector, 0.0f, 0.0f, 1.0f);
  const float phi = 0.5f;
  // Clearing the low byte gives type 0, which writes no start values of its own, so offset 12
  // shows the turned axis. Only the top digit of the kind changes, from 9 to 2.
  ASSERT_EQ(Spawn(0x9000C703 & ~0xFFu, kVector, phi), RecordAt(0));
  EXPECT_EQ(ReadU32(RecordAt(0)), 0x2000C700u);
  // a = (0, -1, 0), b = (1, 0, 0): aux = a sin phi + b cos phi, axis2 likewise at phi + angle.
  const float c1 = vdk::crt::Cosf(phi), s1 = vdk::crt::Sinf(phi);
  // The second angle is the sum rounded to single. Sine and cosine must be taken of that rounded
  // value for the exact comparison to hold.
  const float phi2 = phi + tuning::kSecondAxisAngle;
  const float c2 = vdk::crt::Cosf(phi2), s2 = vdk::crt::Sinf(phi2);
  EXPECT_EQ(Vec(RecordAt(0) + 12), (std::vector<float>{c1, -s1, 0.0f}));
  EXPECT_EQ(Vec(RecordAt(0) + 60), (std::vector<float>{c2, -s2, 0.0f}));
}

TEST_F(EffectsParticlesPoolTest, ThePoolNamesAreTheSameEntries) {
  // Checked at compile time: two names with one address reach the same function or word, so code
  // may use either.
  static_assert(fx::kSpawnParticle.kAddress == fx::kWriteParticle.kAddress);
  static_assert(fx::kWriteParticle.kAddress == 0x8218BAC8);
  static_assert(fx::kFindReusableParticle.kAddress == fx::kFindReplaceableParticle.kAddress);
  static_assert(fx::kExpireOverlayParticles.kAddress == fx::kAdvanceEffectsFrame.kAddress);
  static_assert(fx::kCappedParticleCount.address() == fx::kMarkedParticleCount.address());
  PlantU32(kCount, 2);
  EXPECT_EQ(fx::kSpawnParticle(0x3, kPosition, kVector, 1.0f, 1.0f, 1.0f, 0), RecordAt(2));
  EXPECT_EQ(ReadU32(kCount), 3u);
  PlantPool(FullPool());
  EXPECT_EQ(fx::kFindReusableParticle(), -1);
}

// ---- The draw forms --------------------------------------------------------------------------

TEST_F(EffectsParticlesPoolTest, TheDrawFormsRoundTheProductThenFuseTheScale) {
  // A scale whose product with the draw needs the fused addition to show.
  const float scale = 1.0f + 0x1p-20f;
  // Replaces the 2^-15 planted by SetUp. A scale with low bits set makes the product inexact, so a
  // separately rounded product and sum can differ from the fused form.
  PlantFloat(kRandomScaleAt, scale);
  vdk::crt::Srand(2024);
  RandModel lcg(2024);
  const float range = 3.0f + 0x1p-21f, base = -0.75f, half = 1.25f;
  const uint32_t r1 = lcg.NextInt(), r2 = lcg.NextInt(), r3 = lcg.NextInt(), r4 = lcg.NextInt();
  auto fused = [&](float product, float addend) {
    return static_cast<float>(std::fma(static_cast<double>(product), scale, addend));
  };
  EXPECT_EQ(fx::Draw(range, base), fused(static_cast<float>(r1) * range, base));
  EXPECT_EQ(fx::Draw(base), fused(static_cast<float>(r2), base));
  EXPECT_EQ(fx::Span(range), (static_cast<float>(r3) * range) * scale);
  // The range is half - (-half) = 2.5 and the base -1.25, so the draw is spread on both sides of
  // zero.
  EXPECT_EQ(fx::Spread(half), fused(static_cast<float>(r4) * (half - (-half)), -half));
  EXPECT_EQ(vdk::crt::RandSeed(), lcg.seed());  // one rand() call per draw
}

TEST_F(EffectsParticlesPoolTest, ALabelReadsTheSameWhicheverKindItIs) {
  // Differs from the 1.5 of SetUp, so reading 2.5 shows that this label is fetched from memory at
  // the call. E7 is a plain constant and Value hands it back.
  PlantFloat(0x820056A4, 2.5f);
  EXPECT_EQ(tuning::Value(tuning::kE6), 2.5f);
  EXPECT_EQ(tuning::Value(tuning::kE7), tuning::kE7);
}

// ---- Many frames ---------------------------------------------------------------------------------

// 60 frames of 900 mixed spawns, some records ending every frame and the pool compacted: each
// spawn lands where a host model of the slot choice says, and the pool's invariants hold.
TEST_F(EffectsParticlesPoolTest, SixtyFramesOfMixedSpawnsKeepThePoolsInvariants) {
  // Includes the reusable word itself, without which a full pool would refuse each spawn, as well
  // as types 20 and 22, capped kinds and draw mode 9.
  const uint32_t kinds[] = {0x3, 0x6, 0x7, kCapped | 0x7, 0x8, 0xB, 0xC, 0x12, 0x14, 0x16,
                            kReusable, 0x20000003, 0x90000004, 0x10003300, kCapped | 0x11};
  std::mt19937 random(900);
  std::vector<HostRecord> model;
  uint32_t model_marked = 0;
  PlantU32(kCount, 0);
  PlantU32(kMarked, 0);
  for (uint32_t frame = 0; frame < 60; ++frame) {
    PlantU32(kCounter, 100 + frame);
    const float now = static_cast<float>(100 + frame) * 0.5f;
    // 900 is more than the pool holds, so each frame runs through fresh slots first and then
    // through reuse or refusal.
    for (int s = 0; s < 900; ++s) {
      const uint32_t kind = kinds[random() % std::size(kinds)];
      const uint32_t got = Spawn(kind);
      int32_t expected = -1;
      if (model.size() < 800) {
        if (!(kind & kCapped) || model_marked < 35) {
          if (kind & kCapped) ++model_marked;
          expected = static_cast<int32_t>(model.size());
          // A placeholder that takes the slot. Its kind and birth are filled in once the spawn is
          // seen to have landed there.
          model.push_back({0, 0});
        }
      } else {
        std::vector<HostRecord> full(model);
        // The model's capped count is neither checked nor changed on this path, in line with the
        // writer's handling of a full pool.
        expected = ModelFind(full);
      }
      if (expected < 0) {
        ASSERT_EQ(got, 0u) << "frame " << frame << " spawn " << s;
        continue;
      }
      ASSERT_EQ(got, RecordAt(expected)) << "frame " << frame << " spawn " << s;
      // The writer may turn draw mode 9 into 2; the model keeps what the record holds.
      model[expected] = {ReadU32(got), now};
      ASSERT_EQ(ReadFloat(got + 8), now);
    }
    // Some records end, the pool is compacted.
    for (uint32_t i = 0; i < model.size(); ++i) {
      // Uses the test's own generator, so ending records does not disturb the C runtime's seed.
      // About a third end, which makes room for fresh slots in the next frame.
      if (random() % 3 == 0) {
        model[i].kind |= kExpired;
        PlantU32(RecordAt(i), model[i].kind);
      }
    }
    fx::kCompactParticlePool();
    std::vector<HostRecord> kept;
    for (const HostRecord& r : model) {
      if (!(r.kind & kExpired)) {
        kept.push_back(r);
      } else if ((r.kind & kCapped) && model_marked > 0) {
        // The guard above keeps this at zero or more, since records reused by capped kinds were
        // never added to the count.
        --model_marked;
      }
    }
    model = kept;
    ASSERT_EQ(ReadU32(kCount), model.size());
    ASSERT_LE(ReadU32(kCount), 800u);
    ASSERT_EQ(ReadU32(kMarked), model_marked);
    ASSERT_LE(model_marked, 35u);
    for (uint32_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(ReadU32(RecordAt(i)), model[i].kind);
      ASSERT_EQ(ReadU32(RecordAt(i)) & kExpired, 0u);
    }
  }
}

// ---- Hostile words and arguments -----------------------------------------------------------

// The axes across v as the perpendicular pair gives them: the longest of (-y, x, 0), (0, -z, y),
// (-z, 0, x) (earlier on ties), scaled to unit length; b = v x a.
struct HostAxes {
  float a[3];
  float b[3];
};
// For (1, 2, 3) the squared lengths are 5, 13 and 10, so a is (0, -3, 2) / sqrt(13). For (0, 0, 1)
// the last two tie at 1 and the earlier one, (0, -1, 0), is kept. The vector must not be zero, as
// k would be infinite.
HostAxes ModelAxes(float x, float y, float z) {
  float c[3] = {-y, x, 0.0f};
  float l = std::fmaf(y, y, x * x);
  const float l2 = std::fmaf(z, z, y * y);
  if (l < l2) {
    c[0] = 0.0f, c[1] = -z, c[2] = y;
    l = l2;
  }
  const float l3 = std::fmaf(z, z, x * x);
  if (l < l3) {
    c[0] = -z, c[1] = 0.0f, c[2] = x;
    l = l3;
  }
  const float k = 1.0f / std::sqrt(l);
  HostAxes axes{{k * c[0], k * c[1], k * c[2]}, {}};
  // In each component one product is rounded and the other fused onto it. Which one is fused
  // matters to the last bit. b is not scaled, so it is as long as v.
  axes.b[0] = std::fmaf(axes.a[2], y, -(axes.a[1] * z));
  axes.b[1] = std::fmaf(z, axes.a[0], -(x * axes.a[2]));
  axes.b[2] = std::fmaf(x, axes.a[1], -(y * axes.a[0]));
  return axes;
}

TEST_F(EffectsParticlesPoolTest, TypeTwelveFusesTheSecondAxisTermOntoTheRoundedFirst) {
  PlantVector(kVector, 1.0f, 2.0f, 3.0f);
  const HostAxes axes = ModelAxes(1.0f, 2.0f, 3.0f);
  bool fused_differs = false;
  for (uint32_t seed : {3u, 17u, 29u, 101u, 555u}) {
    PlantU32(kCount, 0);
    vdk::crt::Srand(seed);
    RandModel lcg(seed);
    const uint32_t r1 = lcg.NextInt();
    ASSERT_EQ(Spawn(0xC, kVector, 2.5f), RecordAt(0));
    const float theta = ExpectSpan(r1, tuning::kS14);
    const float k1 = vdk::crt::Sinf(theta) * 2.5f;
    const float k2 = vdk::crt::Cosf(theta) * 2.5f;
    const float centre[3] = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
      // Three roundings in a fixed order: the a term, the fused sum with the b term, then the
      // addition of the centre.
      const float expected = centre[i] + std::fmaf(axes.b[i], k2, axes.a[i] * k1);
      // The same sum with the other term fused. At least one seed must separate the two, or the
      // test could not notice a swapped order.
      const float swapped = centre[i] + std::fmaf(axes.a[i], k1, axes.b[i] * k2);
      if (expected != swapped) fused_differs = true;
      EXPECT_EQ(ReadFloat(RecordAt(0) + 28 + 4 * i), expected) << "seed " << seed << " axis " << i;
    }
  }
  EXPECT_TRUE(fused_differs);  // the cases tell the two roundings apart
}

TEST_F(EffectsParticlesPoolTest, DrawModeNineFusesTheFirstAxisTermOntoTheRoundedSecond) {
  PlantVector(kVector, 1.0f, 2.0f, 3.0f);
  const HostAxes axes = ModelAxes(1.0f, 2.0f, 3.0f);
  bool fused_differs[3] = {false, false, false};
  for (int step = 0; step < 24; ++step) {
    // 24 steps of 0.37 from -3.0 reach about 5.5, more than a full turn, so sines and cosines of
    // both signs are covered.
    const float phi = -3.0f + 0.37f * static_cast<float>(step);
    PlantU32(kCount, 0);
    ASSERT_EQ(Spawn(0x90000003, kVector, phi), RecordAt(0));
    EXPECT_EQ(ReadU32(RecordAt(0)), 0x20000003u);
    const float c1 = vdk::crt::Cosf(phi), s1 = vdk::crt::Sinf(phi);
    const float phi2 = phi + tuning::kSecondAxisAngle;
    const float c2 = vdk::crt::Cosf(phi2), s2 = vdk::crt::Sinf(phi2);
    for (int i = 0; i < 3; ++i) {
      const float aux = std::fmaf(axes.a[i], s1, axes.b[i] * c1);
      const float axis2 = std::fmaf(axes.a[i], s2, axes.b[i] * c2);
      // Axis a has x = 0 for this vector, so both forms agree in component 0. That is why only
      // components 1 and 2 are required to differ.
      if (aux != std::fmaf(axes.b[i], c1, axes.a[i] * s1)) fused_differs[i] = true;
      EXPECT_EQ(ReadFloat(RecordAt(0) + 12 + 4 * i), aux) << "phi " << phi << " axis " << i;
      EXPECT_EQ(ReadFloat(RecordAt(0) + 60 + 4 * i), axis2) << "phi " << phi << " axis " << i;
    }
  }
  // The cases tell the two roundings apart in the components where both axes have a part.
  EXPECT_TRUE(fused_differs[1]);
  EXPECT_TRUE(fused_differs[2]);
}

// Counts the words say (in use, capped) that no real pool has: a spawn lands inside the pool or
// is refused, and never writes past it.
TEST_F(EffectsParticlesPoolTest, HostileCountsNeverTakeARecordOutsideThePool) {
  struct Case {
    const char* name;
    uint32_t count, marked, kind;
    int32_t expected;  // record index, or -1 for a refusal
    uint32_t count_after, marked_after;
  };
  // Counts are unsigned: 0xFFFFFFFF means far too many. Read as signed it would be -1, which would
  // pass a limit check and point to a record before the pool.
  const Case cases[] = {
      {"one above the pool reuses", 801, 0, 0x3, 7, 801, 0},
      {"a wrapped count reuses without counting", 0xFFFFFFFFu, 0, kCapped | 0x3, 7, 0xFFFFFFFFu, 0},
      {"a capped count above the limit refuses", 10, 36, kCapped | 0x3, -1, 10, 36},
      {"a wrapped capped count refuses", 10, 0xFFFFFFFFu, kCapped | 0x6, -1, 10, 0xFFFFFFFFu},
      {"an uncapped kind ignores the capped count", 10, 0xFFFFFFFFu, 0x6, 10, 11, 0xFFFFFFFFu},
      {"the last free record", 799, 34, kCapped | 0x3, 799, 800, 35},
  };
  for (const Case& c : cases) {
    std::vector<HostRecord> pool = FullPool();
    pool[3] = {kReusable, 500.0f};
    // The first expired record after the reusable record 3, so whenever a case goes through reuse
    // the answer is 7.
    pool[7] = {0x2 | kExpired, 500.0f};
    PlantPool(pool);
    PlantU32(RecordAt(800), 0x99);
    PlantU32(kCount, c.count);
    PlantU32(kMarked, c.marked);
    const uint32_t got = Spawn(c.kind);
    EXPECT_EQ(got, c.expected < 0 ? 0u : RecordAt(static_cast<uint32_t>(c.expected))) << c.name;
    EXPECT_EQ(ReadU32(kCount), c.count_after) << c.name;
    EXPECT_EQ(ReadU32(kMarked), c.marked_after) << c.name;
    EXPECT_EQ(ReadU32(RecordAt(800)), 0x99u) << c.name;
  }
}

// Every type byte with every draw mode, given vectors of zero length, NaN or none and hostile
// parameters: one record, inside the pool, at most three draws, draw mode 9 never kept.
TEST_F(EffectsParticlesPoolTest, EveryTypeAndDrawModeSpawnsOneRecordWithHostileArguments) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float params[] = {nan, inf, -inf, 1e30f, -1.0f, 0.0f};
  PlantVector(kVector + 0x20, 0.0f, 0.0f, 0.0f);
  PlantVector(kVector + 0x30, nan, inf, -inf);
  // Both indexes derive from n, so each vector meets two of the params: the zero vector meets NaN
  // and 1e30, the NaN one inf and -1, and no vector -inf and 0.
  const uint32_t vectors[] = {kVector + 0x20, kVector + 0x30, 0};
  uint32_t n = 0;
  for (uint32_t mode = 0; mode < 16; ++mode) {
    for (uint32_t type = 0; type < 256; ++type, ++n) {
      // Draw mode in the top four bits, type in the lowest eight. The running n varies the two
      // program fields between them and sets the capped bit on odd rounds.
      const uint32_t kind = (mode << 28) | (n % 16) << 12 | (n % 7) << 8 | type |
                            ((n & 1) != 0 ? kCapped : 0);
      PlantU32(kCount, 0);
      PlantU32(kMarked, 0);
      PlantU32(RecordAt(1), 0x77);
      vdk::crt::Srand(n);
      RandModel lcg(n);
      uint32_t after[4] = {lcg.seed(), 0, 0, 0};
      // The comma steps the model first and then reads its seed, so after[k] is the seed following
      // k draws.
      for (int k = 1; k < 4; ++k) after[k] = (lcg.NextInt(), lcg.seed());
      ASSERT_EQ(Spawn(kind, vectors[n % 3], params[n % 6]), RecordAt(0)) << std::hex << kind;
      EXPECT_EQ(ReadU32(kCount), 1u);
      EXPECT_EQ(ReadU32(RecordAt(1)), 0x77u);
      // Mode 9 is an instruction to the writer and must not survive in a record. The other 15
      // modes are stored as given.
      const uint32_t stored_mode = ReadU32(RecordAt(0)) >> 28;
      EXPECT_EQ(stored_mode, mode == 9 ? 2u : mode) << std::hex << kind;
      const uint32_t seed = vdk::crt::RandSeed();
      EXPECT_TRUE(seed == after[0] || seed == after[1] || seed == after[2] || seed == after[3])
          << std::hex << kind;
    }
  }
}

TEST_F(EffectsParticlesPoolTest, ASpawnWithoutAPositionIsRefusedBeforeASlotIsTaken) {
  PlantU32(kCount, 4);
  PlantU32(kMarked, 2);
  PlantU32(RecordAt(4), 0x55);
  vdk::crt::Srand(5);
  // These types draw random start values and two of the kinds have further work, the capped count
  // or mode 9. Unchanged counts and seed therefore show that the position is checked first.
  for (uint32_t kind : {0x6u, kCapped | 0x7u, 0x9000000Cu}) {
    EXPECT_EQ(fx::kWriteParticle(kind, 0, kVector, 1.0f, 2.0f, 3.0f, 0x82500000), 0u);
  }
  EXPECT_EQ(ReadU32(kCount), 4u);
  EXPECT_EQ(ReadU32(kMarked), 2u);
  EXPECT_EQ(ReadU32(RecordAt(4)), 0x55u);
  EXPECT_EQ(vdk::crt::RandSeed(), 5u);
}

TEST_F(EffectsParticlesPoolTest, TheOverlayExpiryWithAHostileCountStaysInsideThePool) {
  // The loop also fills the slot just past the pool with an overlay kind. An expiry that trusted
  // the count would mark or move it, yet it must still read 17 at the end.
  for (uint32_t i = 0; i < 801; ++i) PlantU32(RecordAt(i), 17);
  PlantU32(RecordAt(10), 3);
  PlantU32(kCount, 0xFFFFFFFFu);
  PlantU32(kMarked, 0);
  fx::kExpireOverlayParticles();
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(ReadU32(RecordAt(0)), 3u);
  EXPECT_EQ(ReadU32(RecordAt(800)), 17u);  // past the pool: not a record
}

}  // namespace
}  // namespace tavo::test

// Random allocate and free sequences against the host model of the heap: after every call the
// guest tables equal the model's and the invariant holds; the objects keep their contents through
// every compaction. With the moving mode on, addresses differ from the model's but handles,
// counts, results and contents do not.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects_classes_heap_fixture.h"

namespace tavo::test {
namespace {

struct SequenceCase {
  const char* name;
  uint32_t seed;
  uint32_t steps;
  uint32_t max_small;   // small requests: 0 .. max_small bytes
  uint32_t large_in;    // one request in large_in is large (up to 0x40000 bytes)
  uint32_t free_share;  // per 100 steps, frees
  uint32_t check_every;  // the full comparison and the invariant every this many steps
  uint32_t compact_in;   // of the steps that may compact explicitly (1 in 100), 1 in this many do
  bool moving;
  bool fills_registry;  // the sequence reaches 5000 live objects
};

class EffectsClassesHeapModelTest : public EffectsClassesHeapFixture,
                                    public ::testing::WithParamInterface<SequenceCase> {
 protected:
  // Each live object holds its handle in its first word and the handle's complement in its last.
  void Stamp(uint32_t handle, uint32_t size) {
    const uint32_t data = Resolve(handle);
    ASSERT_NE(data, 0u);
    if (size >= 4) PlantU32(data, handle);
    if (size >= 8) PlantU32(data + (size & ~3u) - 4, ~handle);
  }
  void ExpectStamps(const std::vector<std::pair<uint32_t, uint32_t>>& live) {
    for (const auto& [handle, size] : live) {
      const uint32_t data = Resolve(handle);
      ASSERT_NE(data, 0u) << handle;
      if (size >= 4) {
        ASSERT_EQ(ReadU32(data), handle);
      }
      if (size >= 8) {
        ASSERT_EQ(ReadU32(data + (size & ~3u) - 4), ~handle);
      }
    }
  }
};

TEST_P(EffectsClassesHeapModelTest, TheHeapFollowsItsModel) {
  const SequenceCase& c = GetParam();
  heap::ScopedEffectHeapMoving moving{c.moving};
  HeapModel model;
  model.Reset();
  std::mt19937 random(c.seed);
  std::vector<std::pair<uint32_t, uint32_t>> live;  // handle, data size
  uint32_t explicit_compactions = 0;
  size_t most_live = 0;
  for (uint32_t step = 0; step < c.steps; ++step) {
    const uint32_t roll = random() % 100;
    if (roll < c.free_share && !live.empty()) {
      const size_t pick = random() % live.size();
      const uint32_t handle = live[pick].first;
      Free(handle);
      model.Free(handle);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
    } else if (roll < c.free_share + 2) {
      // A handle that names nothing: never issued, or freed already.
      const uint32_t handle = model.next + 1000 + random() % 1000;
      Free(handle);
      model.Free(handle);
    } else if (roll == 99 && random() % c.compact_in == 0) {
      heap::kCompactEffectHeap();
      model.Compact();
      ++explicit_compactions;
    } else {
      const uint32_t size =
          random() % c.large_in == 0 ? random() % 0x40000 : random() % (c.max_small + 1);
      const uint32_t expected = model.Alloc(size);
      const uint32_t got = Alloc(size);
      ASSERT_EQ(got, expected) << "step " << step << " size " << size;
      if (got != 0) {
        live.emplace_back(got, size);
        Stamp(got, size);
      }
    }
    if (live.size() > most_live) most_live = live.size();
    if (step % c.check_every != 0 && step + 1 != c.steps) continue;
    ASSERT_EQ(heap::CheckEffectHeap(), "") << "step " << step;
    if (c.moving) {
      ASSERT_EQ(BlockCount(), model.blocks.size());
      for (uint32_t i = 0; i < model.blocks.size(); ++i) {
        ASSERT_EQ(BlockAt(i).handle, model.blocks[i].handle);
        ASSERT_EQ(BlockAt(i).size, model.blocks[i].size);
      }
      EXPECT_EQ(ReadU32(kNextHandle), model.next);
    } else {
      ExpectMatches(model);
    }
    if (HasFatalFailure()) return;
    if (step % (64 * c.check_every) == 0) ExpectStamps(live);
  }
  ExpectStamps(live);
  EXPECT_GT(model.compactions, explicit_compactions) << "the sequence should compact by itself";
  if (c.fills_registry) {
    EXPECT_EQ(most_live, 5000u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EffectsClassesHeapSequences, EffectsClassesHeapModelTest,
    ::testing::Values(
        // Mostly large objects: the heap fills and compacts on allocation.
        SequenceCase{"large", 1, 3000, 20000, 3, 45, 1, 1, false, false},
        // Many small objects and frees: the free list reaches 1000 entries and compacts on free;
        // the registry nears its limit.
        SequenceCase{"small", 2, 12000, 64, 100000, 25, 10, 50, false, true},
        SequenceCase{"mixed", 3, 8000, 4000, 40, 40, 1, 1, false, false},
        SequenceCase{"large_moving", 4, 1500, 20000, 3, 45, 1, 1, true, false},
        SequenceCase{"mixed_moving", 5, 2500, 4000, 40, 40, 1, 1, true, false}),
    [](const ::testing::TestParamInfo<SequenceCase>& param_info) {
      return std::string(param_info.param.name);
    });

class EffectsClassesHeapLimitsTest : public EffectsClassesHeapFixture {};

// A fixed run to the 5000-object limit, then frees of every other object, which fill the free list
// to 1000 entries and compact on free, against the model after every free.
TEST_F(EffectsClassesHeapLimitsTest, TheLimitsAgainstTheModel) {
  heap::ScopedEffectHeapMoving still{false};
  HeapModel model;
  model.Reset();
  for (uint32_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(Alloc(i % 3), model.Alloc(i % 3));
  }
  EXPECT_EQ(Alloc(0), 0u);
  EXPECT_EQ(model.Alloc(0), 0u);
  for (uint32_t i = 0; i < 5000; i += 2) {
    Free(i + 1);
    model.Free(i + 1);
    ExpectMatches(model);
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(model.compactions, 2u);
  ExpectSound();
}

}  // namespace
}  // namespace tavo::test

// The heap's checking mode: under the moving mode every allocation and free moves every live
// block and poisons the free space, so that an address kept across such a call no longer reaches
// its object; handles and contents stay. And the invariant check finds each kind of damage.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects_classes_heap_fixture.h"

namespace tavo::test {
namespace {

constexpr uint32_t kPoison = 0xDEADBEEF;

class EffectsClassesHeapMovingTest : public EffectsClassesHeapFixture {};

TEST_F(EffectsClassesHeapMovingTest, TheSwitchIsScoped) {
  const bool before = heap::EffectHeapMovingMode();
  {
    heap::ScopedEffectHeapMoving on;
    EXPECT_TRUE(heap::EffectHeapMovingMode());
    {
      heap::ScopedEffectHeapMoving off{false};
      EXPECT_FALSE(heap::EffectHeapMovingMode());
    }
    EXPECT_TRUE(heap::EffectHeapMovingMode());
  }
  EXPECT_EQ(heap::EffectHeapMovingMode(), before);
}

TEST_F(EffectsClassesHeapMovingTest, EveryAllocationAndFreeMovesEveryBlock) {
  heap::ScopedEffectHeapMoving on;
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < 6; ++i) {
    handles.push_back(Alloc(100 + 16 * i));
    PlantU32(Resolve(handles.back()), 0xC0DE0000 + i);
  }
  struct Step {
    bool free;
    uint32_t index_or_size;
  };
  const Step steps[] = {{false, 40}, {true, 2}, {false, 0}, {true, 0}, {true, 99}, {false, 0xFFFFFFFF}};
  for (const Step& s : steps) {
    std::vector<uint32_t> before;
    for (uint32_t h : handles) before.push_back(Resolve(h));
    if (s.free) {
      const uint32_t handle = s.index_or_size < handles.size() ? handles[s.index_or_size] : 12345;
      Free(handle);
      if (s.index_or_size < handles.size()) {
        handles.erase(handles.begin() + s.index_or_size);
        before.erase(before.begin() + s.index_or_size);
      }
    } else {
      Alloc(s.index_or_size);  // a refused request moves the blocks too
    }
    for (size_t k = 0; k < handles.size(); ++k) {
      const uint32_t now = Resolve(handles[k]);
      EXPECT_NE(now, before[k]) << "handle " << handles[k] << " did not move";
      EXPECT_EQ(ReadU32(now) & 0xFFFF0000u, 0xC0DE0000u);
    }
    ExpectSound();
    // All free space is one poisoned range.
    ASSERT_EQ(FreeCount(), 1u);
    const HeapModel::Range free = RangeAt(0);
    for (uint32_t at = free.start; at < free.end; at += 0x1000) EXPECT_EQ(ReadU32(at), kPoison);
    EXPECT_EQ(ReadU32(free.end - 4), kPoison);
  }
}

TEST_F(EffectsClassesHeapMovingTest, NewObjectsAreStillZero) {
  heap::ScopedEffectHeapMoving on;
  Alloc(64);
  Free(1);  // the region's free space is poison now
  const uint32_t handle = Alloc(256);
  const uint32_t data = Resolve(handle);
  for (uint32_t k = 0; k < 256; k += 4) ASSERT_EQ(ReadU32(data + k), 0u) << k;
}

// A user that keeps an address across an allocation, the fault the mode exists to find, against
// one that resolves again.
struct Outcome {
  uint32_t kept_address_write_seen;
  uint32_t resolved_write_seen;
};
Outcome RunUsers(uint32_t (*alloc)(uint32_t), uint32_t (*resolve)(uint32_t)) {
  const uint32_t first = alloc(64);
  const uint32_t second = alloc(64);
  uint32_t kept = resolve(first);
  alloc(32);  // may move every block
  vdk::guest::At<vdk::be_u32>(kept + 8) = 0x57A1E;
  vdk::guest::At<vdk::be_u32>(resolve(second) + 8) = 0xF2E5;
  return {vdk::guest::At<vdk::be_u32>(resolve(first) + 8),
          vdk::guest::At<vdk::be_u32>(resolve(second) + 8)};
}

TEST_F(EffectsClassesHeapMovingTest, AStaleAddressIsCaughtOnlyUnderTheMode) {
  auto alloc = [](uint32_t n) { return heap::kAllocEffectObject(n); };
  auto resolve = [](uint32_t h) { return heap::kResolveEffectHandle(h); };
  {
    heap::ScopedEffectHeapMoving off{false};
    const Outcome o = RunUsers(alloc, resolve);
    EXPECT_EQ(o.kept_address_write_seen, 0x57A1Eu);  // the stale write goes unnoticed
    EXPECT_EQ(o.resolved_write_seen, 0xF2E5u);
  }
  heap::kResetEffectHeap();
  {
    heap::ScopedEffectHeapMoving on;
    const Outcome o = RunUsers(alloc, resolve);
    EXPECT_NE(o.kept_address_write_seen, 0x57A1Eu);  // the stale write missed its object
    EXPECT_EQ(o.resolved_write_seen, 0xF2E5u);
    ExpectSound();
  }
}

TEST_F(EffectsClassesHeapMovingTest, AFullHeapStaysSoundThoughNothingCanMove) {
  heap::ScopedEffectHeapMoving on;
  const uint32_t whole = Alloc(0xFFFF0);
  ASSERT_NE(whole, 0u);
  EXPECT_EQ(FreeCount(), 0u);
  EXPECT_EQ(Resolve(whole), kHeapStart + 16);
  ExpectSound();
  Free(whole);
  EXPECT_EQ(BlockCount(), 0u);
  EXPECT_EQ(FreeCount(), 1u);
  EXPECT_EQ(ReadU32(kHeapStart), kPoison);
  ExpectSound();
}

// ---- The invariant check

class EffectsClassesHeapCheckTest : public EffectsClassesHeapFixture {
 protected:
  heap::ScopedEffectHeapMoving still_{false};
};

TEST_F(EffectsClassesHeapCheckTest, FindsEachKindOfDamage) {
  struct Plant {
    uint32_t address;
    uint32_t value;
  };
  struct Case {
    const char* name;
    std::vector<Plant> plants;
    const char* expected_words;  // a part of the report
  };
  // Three 32-byte blocks from the region start (handles 1 to 3), then the top range (entry 0).
  const uint32_t second = kRegistry + 16;
  const uint32_t second_header = kHeapStart + 32;
  const Case cases[] = {
      {"block count", {{kRegistryCount, 5001}}, "block count"},
      {"range count", {{kFreeCount, 1001}}, "free range count"},
      {"next handle", {{kNextHandle, 0}}, "next handle"},
      {"handle 0", {{second, 0}}, "handle 0"},
      {"duplicate handle", {{second, 1}, {second_header, 1}}, "twice"},
      {"header handle", {{second_header, 9}}, "header"},
      {"header size", {{second_header + 4, 48}}, "header"},
      {"block off grid", {{second + 8, kHeapStart + 40}}, "no sound run"},
      {"block size", {{second + 4, 24}}, "no sound run"},
      {"block outside", {{second + 8, 0x82000000}}, "no sound run"},
      {"overlap", {{second + 4, 48}, {second_header + 4, 48}}, "overlaps"},
      {"gap", {{kRegistryCount, 2}}, "in no run"},
      {"range size", {{kFreeList + 8, 16}}, "no sound run"},
      {"range end", {{kFreeList + 4, kHeapEnd + 16}}, "no sound run"},
  };
  for (const Case& c : cases) {
    heap::kResetEffectHeap();
    for (int i = 0; i < 3; ++i) Alloc(16);
    ASSERT_EQ(heap::CheckEffectHeap(), "");
    for (const Plant& p : c.plants) PlantU32(p.address, p.value);
    const std::string report = heap::CheckEffectHeap();
    EXPECT_NE(report.find(c.expected_words), std::string::npos) << c.name << ": " << report;
  }
}

}  // namespace
}  // namespace tavo::test

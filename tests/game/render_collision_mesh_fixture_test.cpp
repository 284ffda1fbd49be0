// The collision tests' own allocators: a full arena refuses, whatever the request, and a refused
// request moves nothing, so no block of a test lands past its arena (on the image's globals or the
// function table).
#include "render_collision_mesh_fixture.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"

namespace {

TEST(CollisionBumpArenaTest, ARequestThatDoesNotFitIsRefusedAndMovesNothing) {
  constexpr uint32_t kBegin = 0x1000;
  struct Case {
    const char* name;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> blocks;
  };
  // An arena of 64 bytes.
  const Case cases[] = {
      {"filled exactly", {64, 0, 1}, {kBegin, 0, 0}},
      {"filled by rounding", {49, 0}, {kBegin, 0}},
      {"an empty request takes 16 bytes", {48, 0, 0}, {kBegin, kBegin + 48, 0}},
      {"too large by one", {65, 64}, {0, kBegin}},
      {"a size that wraps when rounded", {0xFFFFFFF1, 16}, {0, kBegin}},
      {"the largest size",
       {0xFFFFFFFF, 0, 0, 0, 0, 0},
       {0, kBegin, kBegin + 16, kBegin + 32, kBegin + 48, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BumpArena arena(kBegin, kBegin + 64);
    std::vector<uint32_t> blocks;
    for (const uint32_t size : c.sizes)
      blocks.push_back(arena.Take(size));
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_LE(arena.left(), 64u);
  }
}

class CollisionMeshFixtureTest : public CollisionMeshTest {};

TEST_F(CollisionMeshFixtureTest, TheEngineAllocatorRefusesOnceItsHeapIsFull) {
  constexpr uint32_t kGuard = 0xA5A5A5A5;
  PlantU32(kHeapEnd, kGuard);
  namespace memory = tavo::engine::memory;
  EXPECT_EQ(memory::kEngineAlloc(kHeapEnd - kHeap - 16, 0), kHeap);
  EXPECT_EQ(memory::kEngineAlloc(0, 1), kHeapEnd - 16);
  EXPECT_EQ(memory::kEngineAlloc(0, 1), 0u);
  EXPECT_EQ(memory::kEngineAlloc(1, 1), 0u);
  EXPECT_EQ(memory::kEngineAlloc(0xFFFFFFFF, 1), 0u);
  EXPECT_EQ(ReadU32(kHeapEnd), kGuard);
  EXPECT_EQ(allocations_.size(), 2u);  // refusals are not recorded as blocks
}

TEST_F(CollisionMeshFixtureTest, PlantingPastTheRecordsArenaFailsTheTest) {
  EXPECT_EQ(Take(kHeap - kPlanted - 16), kPlanted);
  EXPECT_EQ(Take(16), kHeap - 16);
  uint32_t block = 1;
  EXPECT_NONFATAL_FAILURE(block = Take(0), "planted records past their arena");
  EXPECT_EQ(block, 0u);
}

}  // namespace

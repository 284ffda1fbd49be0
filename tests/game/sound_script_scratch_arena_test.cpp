// The script scratch arena: blocks handed out by a bump position from one 5,000-byte buffer,
// reclaimed as a whole when the last one comes back, and requests that do not fit refused.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread.h>

#include "game/sound_alloc_fixture.h"
#include "sound/script/runs/scratch_arena_api.h"

namespace {

namespace script = tavo::sound::script;

// The instance and its guard word, as placed.
constexpr uint32_t kArena = 0x82C82000;
constexpr uint32_t kGuard = 0x82C82020;

// arena() goes through GetScratchArena, which builds the arena on its first call, while Start,
// Current and Live read the raw words at kArena and build nothing. A test that looks at those
// words must therefore call arena() or Alloc first, unless it wants the state before construction.
class SoundScriptScratchArenaTest : public tavo::test::SoundAllocTest {
 protected:
  vdk::GuestPtr<script::ScratchArena> arena() const { return script::GetScratchArena(); }
  uint32_t Start() const { return ReadU32(kArena + 8); }
  uint32_t Current() const { return ReadU32(kArena + 12); }
  uint32_t Live() const { return ReadU32(kArena + 16); }
  uint32_t Alloc(uint32_t size) { return script::ScratchAlloc(arena(), size); }
  void Free(uint32_t block) { script::ScratchFree(arena(), block); }
};

// The guard's low bit is the built mark: 0 before the first call and 1 after it. The second call
// must return the same address without another buffer or lock, which the two counts of 1 check.
TEST_F(SoundScriptScratchArenaTest, IsBuiltOnceOnFirstUseWithItsLockAndBuffer) {
  EXPECT_EQ(ReadU32(kGuard) & 1, 0u);
  EXPECT_EQ(script::GetScratchArena().address(), kArena);
  EXPECT_EQ(script::GetScratchArena().address(), kArena);
  EXPECT_EQ(ReadU32(kGuard) & 1, 1u);
  EXPECT_EQ(live_blocks_, 1) << "one 5,000-byte buffer";
  EXPECT_EQ(locks_made_, 1);
  EXPECT_NE(ReadU32(kArena), 0u) << "the lock block";
  EXPECT_EQ(ReadU32(kArena + 4), 5000u);
  EXPECT_NE(Start(), 0u);
  EXPECT_EQ(Current(), Start());
  EXPECT_EQ(Live(), 0u);
}

TEST_F(SoundScriptScratchArenaTest, BlocksFollowEachOtherAndTheBufferIsFreeAgainWhenAllAreBack) {
  const uint32_t start = arena()->start;
  EXPECT_EQ(Alloc(100), start);
  EXPECT_EQ(Alloc(200), start + 100);
  EXPECT_EQ(Live(), 2u);
  Free(start + 100);
  EXPECT_EQ(Current(), start + 300) << "a block given back while another is out reclaims nothing";
  EXPECT_EQ(Alloc(50), start + 300);
  // The order of the frees and the block passed do not matter.
  Free(0);
  // The live count, not the address, decides when the buffer starts over: it goes 1, 2, 1, 2 up to
  // here, Free(0) takes it to 1 and this call to 0, which moves the bump position back to the
  // start.
  Free(start);
  EXPECT_EQ(Live(), 0u);
  EXPECT_EQ(Current(), start);
  EXPECT_EQ(Alloc(10), start);
}

// A zero-byte request returns a nonzero address, here start + 40, so it can't be mistaken for a
// refusal, which returns 0. It needs its own release, or the buffer would not start over.
TEST_F(SoundScriptScratchArenaTest, AZeroByteBlockIsTheBumpPositionAndCountsAsLive) {
  const uint32_t start = arena()->start;
  EXPECT_EQ(Alloc(40), start);
  EXPECT_EQ(Alloc(0), start + 40);
  EXPECT_EQ(Live(), 2u);
  EXPECT_EQ(Current(), start + 40);
  Free(start);
  EXPECT_EQ(Current(), start + 40) << "the zero-byte block is still out";
  Free(start + 40);
  EXPECT_EQ(Current(), start);
}

TEST_F(SoundScriptScratchArenaTest, TheLockIsTakenAroundEveryAllocationAndRelease) {
  // Builds the arena before the count is sampled, so the difference of 2 covers just the one
  // allocation and the one release.
  arena();
  const int before = lock_enters_;
  Free(Alloc(8));
  EXPECT_EQ(lock_enters_ - before, 2);
  EXPECT_EQ(inside_locks_, 0);
}

// A request past what is left of the buffer is refused: nothing is counted and the bump position
// stays, so no block ever reaches past the buffer's 5,000 bytes.
TEST_F(SoundScriptScratchArenaTest, RequestsThatDoNotFitAreRefused) {
  const uint32_t start = arena()->start;
  // The two huge sizes are there for 32-bit wraparound: 1 + 0xFFFFFFFF gives 0 and 4999 +
  // 0xFFFFFFF0 gives 4983, both below 5000, so a check that merely adds the sizes would let them
  // through.
  const struct {
    uint32_t first;
    uint32_t second;
    bool fits;
  } cases[] = {
      {4900, 100, true},      {4900, 101, false},        {0, 5000, true}, {0, 5001, false},
      {1, 0xFFFFFFFF, false}, {4999, 0xFFFFFFF0, false}, {5000, 0, true}, {2500, 2500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    const uint32_t first = Alloc(c.first);
    ASSERT_EQ(first, start);
    const uint32_t second = Alloc(c.second);
    if (c.fits) {
      EXPECT_EQ(second, start + c.first);
      EXPECT_LE(second + c.second, start + 5000);
      EXPECT_EQ(Live(), 2u);
      Free(second);
    } else {
      EXPECT_EQ(second, 0u);
      EXPECT_EQ(Live(), 1u);
      EXPECT_EQ(Current(), start + c.first);
    }
    Free(first);
    // An assertion that stops the test, since each following case counts on an empty buffer for
    // its first block to land at the start.
    ASSERT_EQ(Current(), start);
  }
}

TEST_F(SoundScriptScratchArenaTest, WithoutItsBufferEveryRequestIsRefused) {
  // Has to come before the first arena() call, because the buffer is allocated during
  // construction.
  RefuseAllocationsAfter(0);
  EXPECT_EQ(Start(), 0u);
  arena();
  EXPECT_EQ(Start(), 0u);
  // The bump position is 0 too without a buffer, so the returned 0 alone doesn't show a refusal;
  // the live count staying 0 does.
  EXPECT_EQ(Alloc(0), 0u);
  EXPECT_EQ(Alloc(16), 0u);
  EXPECT_EQ(Live(), 0u);
}

TEST_F(SoundScriptScratchArenaTest, AReleaseWithNoBlockOutChangesNothing) {
  const uint32_t start = arena()->start;
  Free(start);
  EXPECT_EQ(Live(), 0u) << "the count does not wrap below zero";
  EXPECT_EQ(Alloc(10), start);
  EXPECT_EQ(Live(), 1u);
  Free(start);
  EXPECT_EQ(Current(), start);
}

TEST_F(SoundScriptScratchArenaTest, DestructionFreesTheBufferAndTheExitStepOnlyUnmarks) {
  uint32_t freed_lock = 0;
  RegisterDouble(tavo::sound::framework::kFreeSoundLock, [&](uint32_t lock) { freed_lock = lock; });
  arena();
  // The lock's address is read while the arena still stands, to compare it later with the one the
  // destruction hands to the lock release.
  const uint32_t lock = ReadU32(kArena);
  ASSERT_EQ(live_blocks_, 1);
  script::ScratchArenaAtExit();
  EXPECT_EQ(ReadU32(kGuard) & 1, 0u);
  EXPECT_EQ(live_blocks_, 1) << "the exit step touches nothing else";
  // Alloc below goes through GetScratchArena, which would build a new arena with the mark cleared.
  // Setting it again makes that request reach the destroyed one.
  PlantU32(kGuard, 1);
  script::ScratchArenaDestruct(vdk::GuestPtr<script::ScratchArena>(kArena));
  EXPECT_EQ(live_blocks_, 0);
  EXPECT_EQ(freed_lock, lock);
  EXPECT_EQ(Alloc(16), 0u) << "a request after destruction is not handed the freed buffer";
  EXPECT_EQ(Live(), 0u);
}

// Runs on two threads take and give back blocks at once: every change happens inside the lock,
// every block lies inside the buffer, and the buffer is whole again at the end.
TEST_F(SoundScriptScratchArenaTest, TwoThreadsTakeAndGiveBackBlocksAtOnce) {
  // Built here, before the threads start, so that they share a finished arena and the count of
  // lock enters is that of requests and releases.
  const uint32_t start = arena()->start;
  std::unique_ptr<vdk::runtime::GuestThread> workers[2];
  for (auto& worker : workers) {
    worker = vdk::runtime::GuestThread::Create(memory());
    ASSERT_NE(worker, nullptr);
  }
  std::atomic<int> outside{0};
  std::atomic<int> refused{0};
  auto work = [&](int me) {
    workers[me]->Bind();
    const auto shared = vdk::GuestPtr<script::ScratchArena>(kArena);
    for (uint32_t round = 0; round < 2000; ++round) {
      // Sizes run from 1 to 900, and the offset of 500 makes the threads differ: round 0 asks for
      // 1 byte on the first and 501 on the second. Two blocks fit together, yet refusals can
      // happen, because the bump position keeps growing while the threads' blocks overlap in time
      // and the count never reaches 0.
      const uint32_t size = 1 + (round * 37 + 500 * me) % 900;
      const uint32_t block = script::ScratchAlloc(shared, size);
      if (block == 0) {
        ++refused;
        continue;
      }
      if (block < start || block + size > start + 5000) ++outside;
      script::ScratchFree(shared, block);
    }
    vdk::runtime::GuestThread::Unbind();
  };
  std::thread a(work, 0);
  std::thread b(work, 1);
  a.join();
  b.join();
  thread().Bind();
  EXPECT_EQ(outside.load(), 0);
  EXPECT_EQ(most_inside_.load(), 1) << "two changes were inside the arena's lock at once";
  EXPECT_EQ(Live(), 0u);
  EXPECT_EQ(Current(), start);
  // Two threads with 2000 rounds of two enters make 8000; a refused request enters once and has no
  // release, so one is taken off for each.
  EXPECT_EQ(lock_enters_.load(), 2 * 2 * 2000 - refused.load())
      << "one enter per request and per release";
}

}  // namespace

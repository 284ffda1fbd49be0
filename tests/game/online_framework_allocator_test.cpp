// The framework allocator: header words naming the release function, sizes raised to words, the
// lazily made allocator object and its lock, hooks, teardown, and the zero-filled sized blocks.
#include <cstdint>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_allocation_hooks.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;

// Entries 760 to 767 of the core runtime's block belong to no group: the tests' doubles.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
// Entries lie four bytes apart, so this address and the next are the two entries after kAllocHook,
// and each can be bound to a double of its own.
constexpr uint32_t kReleaseHook = kAllocHook + 4;
constexpr uint32_t kOtherReleaseHook = kAllocHook + 8;

using ReleaseCall = FrameworkHooksTest::ReleaseCall;
using AllocCall = FrameworkHooksTest::AllocCall;

// Adds a second release double with its own record to the base fixture's hooks, so that a test can
// tell which of two release functions a block went back through.
class FrameworkAllocatorTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    // This only makes the doubles callable. Nothing is hooked until a test sets a hook, so a test
    // that sets none allocates and releases through the defaults.
    RegisterHooks(kAllocHook, kReleaseHook);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kOtherReleaseHook, [this](uint32_t block, uint32_t pointer, uint32_t category) {
          other_releases_.emplace_back(block, pointer, category);
          // The heap must get the start of the block; `pointer` lies four bytes further on, past
          // the header word.
          vdk::crt::Free(block);
        });
  }

  std::vector<ReleaseCall> other_releases_;
};

TEST_F(FrameworkAllocatorTest, SizesAreRaisedToWordsPlusTheHeaderAndTheHookGetsTheCallersWords) {
  core::SetFrameworkAllocHook(kAllocHook);
  struct Case {
    uint32_t size;
    uint32_t total;
  };
  // The total is the size rounded up to a multiple of 4, plus 4 for the header: 5 becomes 8 + 4 =
  // 12. Size 0 still takes a header-only block of 4 and gives a non-null pointer.
  for (const Case c : {Case{0, 4}, Case{1, 8}, Case{4, 8}, Case{5, 12}, Case{8, 12}, Case{9, 16}}) {
    allocs_.clear();
    const uint32_t pointer = core::FrameworkAlloc(0, c.size, 0x82001230, 77, 9);
    ASSERT_NE(pointer, 0u) << c.size;
    EXPECT_EQ(pointer % 4, 0u);
    ASSERT_EQ(allocs_.size(), 1u);
    // The hook sees both the raised total and the size as the caller gave it, so the two are
    // checked apart.
    const auto [total, size, file, line, category] = allocs_[0];
    EXPECT_EQ(total, c.total) << c.size;
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(file, 0x82001230u);
    EXPECT_EQ(line, 77u);
    EXPECT_EQ(category, 9u);
    EXPECT_EQ(ReadU32(pointer - 4), 0u);  // the header: released by free
    core::FrameworkFree(0, pointer, 9);
  }
}

TEST_F(FrameworkAllocatorTest, ABlockIsReleasedByTheReleaseFunctionInForceWhenItWasMade) {
  // No release hook is set yet, so this block's header word is 0 and it belongs to free for its
  // whole life.
  const uint32_t plain = core::FrameworkAlloc(0, 16, 0, 0, 7);
  core::SetFrameworkReleaseHook(kReleaseHook);
  const uint32_t hooked = core::FrameworkAlloc(0, 16, 0, 0, 7);
  EXPECT_EQ(ReadU32(hooked - 4), kReleaseHook);

  core::FrameworkFree(0, plain, 7);  // made under free: the hook is not asked
  EXPECT_TRUE(releases_.empty());

  core::SetFrameworkReleaseHook(kOtherReleaseHook);
  core::FrameworkFree(0, hooked, 7);  // made under the first hook: that one releases it
  // The release function gets both addresses: the block from its header word, then the pointer the
  // caller held, four bytes later.
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{hooked - 4, hooked, 7}}));
  EXPECT_TRUE(other_releases_.empty());

  // The reverse order: the hook is cleared before the allocation and set again before the release.
  // The header still says free, so the count stays at the one release recorded above.
  core::SetFrameworkReleaseHook(0);
  const uint32_t again = core::FrameworkAlloc(0, 4, 0, 0, 7);
  core::SetFrameworkReleaseHook(kReleaseHook);
  core::FrameworkFree(0, again, 7);
  EXPECT_EQ(releases_.size(), 1u);
}

TEST_F(FrameworkAllocatorTest, ReleasingNullAndRefusedSizesDoNothing) {
  core::SetFrameworkAllocHook(kAllocHook);
  core::SetFrameworkReleaseHook(kReleaseHook);
  core::FrameworkFree(0, 0, 3);
  core::FrameworkFree(core::CurrentFrameworkAllocator(), 0, 3);
  EXPECT_TRUE(releases_.empty());

  // Asking for the current allocator above can make it, and its own blocks come through the
  // allocation hook; they are dropped so that the record holds only what follows.
  allocs_.clear();
  // A size whose words and header would pass 2^32 is refused before anything is asked.
  EXPECT_EQ(core::FrameworkAlloc(0, 0xFFFFFFF9u, 0, 0, 1), 0u);
  // 0xFFFFFFFF passes 2^32 on rounding alone. The 0xFFFFFFF9 before it rounds to 0xFFFFFFFC and
  // passes only when the 4 header bytes are added, which would wrap the total to 0.
  EXPECT_EQ(core::FrameworkAlloc(0, 0xFFFFFFFFu, 0, 0, 1), 0u);
  EXPECT_TRUE(allocs_.empty());
  // The largest size that fits is passed on; the hook refusing it gives 0 and no header.
  refuse_ = true;
  EXPECT_EQ(core::FrameworkAlloc(0, 0xFFFFFFF8u, 0, 0, 1), 0u);
  ASSERT_EQ(allocs_.size(), 1u);
  // 0xFFFFFFF8 is already a multiple of 4, so only the header is added. The refused request is
  // still recorded, which shows that it reached the hook.
  EXPECT_EQ(std::get<0>(allocs_[0]), 0xFFFFFFFCu);
}

TEST_F(FrameworkAllocatorTest, TheFirstObjectAllocationMakesTheAllocatorOnceWithItsLock) {
  core::SetFrameworkAllocHook(kAllocHook);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  const uint32_t object = core::FrameworkNew(16, 0x82001240, 12);
  const uint32_t allocator = core::FrameworkAllocatorInstance();
  ASSERT_NE(allocator, 0u);
  // The allocator object (20 bytes, category 3), its lock holder (4, category 3), the holder's
  // critical section (28, category 8), then the object itself (category 3).
  ASSERT_EQ(allocs_.size(), 4u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 20u);
  EXPECT_EQ(std::get<4>(allocs_[0]), 3u);
  EXPECT_EQ(std::get<1>(allocs_[1]), 4u);
  EXPECT_EQ(std::get<4>(allocs_[1]), 3u);
  EXPECT_EQ(std::get<1>(allocs_[2]), 28u);
  EXPECT_EQ(std::get<4>(allocs_[2]), 8u);
  EXPECT_EQ(allocs_[3], (AllocCall{20, 16, 0x82001240, 12, 3}));

  EXPECT_NE(ReadU32(allocator), 0u);  // its operation table
  EXPECT_EQ(ReadU32(allocator + 4), 0u);
  EXPECT_EQ(ReadU32(allocator + 8), 0u);
  EXPECT_EQ(ReadU32(allocator + 12), 0u);
  // The lock is reached in two steps: the word at +16 names the holder, and the holder's only word
  // names the critical section.
  const uint32_t holder = ReadU32(allocator + 16);
  ASSERT_NE(holder, 0u);
  const uint32_t section = ReadU32(holder);
  ASSERT_NE(section, 0u);
  EXPECT_EQ(ReadU8(section), 1u);                 // an initialised critical section
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);  // free

  // Once the allocator exists this call answers 0 and not the instance; CurrentFrameworkAllocator
  // is the one that keeps returning it.
  EXPECT_EQ(core::GetFrameworkAllocator(), 0u);  // never made twice
  EXPECT_EQ(core::CurrentFrameworkAllocator(), allocator);
  core::FrameworkDelete(object);
}

TEST_F(FrameworkAllocatorTest, TeardownReleasesTheLockAndTheObjectAndBlocksStayReleasable) {
  // Set before the first allocation, so that the allocator, its holder and its section all carry
  // this hook in their headers and their releases are recorded at teardown.
  core::SetFrameworkReleaseHook(kReleaseHook);
  const uint32_t before = core::FrameworkNew(8, 0, 0);
  const uint32_t allocator = core::FrameworkAllocatorInstance();
  // Both addresses are read now because teardown releases the blocks they are read from.
  const uint32_t holder = ReadU32(allocator + 16);
  const uint32_t section = ReadU32(holder);
  releases_.clear();
  // The teardown releases the lock's own section without entering it: still free (lock word
  // -1) when its release runs.
  uint32_t section_lock_word = 0;
  // Runs before the block is given up, while the section can still be read. The word starts at 0,
  // so finding -1 afterwards also proves that the section's release came through here.
  before_release_ = [&](uint32_t pointer) {
    if (pointer == section) section_lock_word = ReadU32(section + 16);
  };

  core::DestroyFrameworkAllocator();
  // The callback refers to locals of this test, so it must not outlive them.
  before_release_ = nullptr;
  EXPECT_EQ(section_lock_word, 0xFFFFFFFFu);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  EXPECT_EQ(core::FrameworkAllocatorState(), 2u);
  // Released from the inside out: each block holds the address of the one released before it, so
  // it has to go later.
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{section - 4, section, 8},
                                                 {holder - 4, holder, 3},
                                                 {allocator - 4, allocator, 3}}));
  releases_.clear();

  // After teardown nothing is made again: blocks go unlocked with a null allocator.
  core::FrameworkDelete(before);
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{before - 4, before, 3}}));
  const uint32_t after = core::FrameworkNew(8, 0, 0);
  EXPECT_NE(after, 0u);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  core::FrameworkDelete(after);
}

TEST_F(FrameworkAllocatorTest, ObjectArrayAndShorthandFormsPassTheirCategories) {
  core::SetFrameworkAllocHook(kAllocHook);
  core::SetFrameworkReleaseHook(kReleaseHook);
  // Makes the allocator ahead of time, so that its own allocations can be cleared and the two
  // below stand alone in the record.
  core::CurrentFrameworkAllocator();
  allocs_.clear();
  const uint32_t array = core::FrameworkNewArray(10, 0x82001250, 3);
  const uint32_t text = core::FrameworkAllocate(6, core::AllocationCategory::kText, 41);
  // The array form passes category 4 and kText passes 9. The totals are 10 raised to 12 plus 4,
  // and 6 raised to 8 plus 4; the shorthand form has no file and passes 0.
  EXPECT_EQ(allocs_, (std::vector<AllocCall>{{16, 10, 0x82001250, 3, 4}, {12, 6, 0, 41, 9}}));
  core::FrameworkDeleteArray(array);
  core::FrameworkRelease(text, core::AllocationCategory::kText);
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{array - 4, array, 4}, {text - 4, text, 9}}));
}

TEST_F(FrameworkAllocatorTest, HeaderSizeQueriesAndRawBlocks) {
  EXPECT_EQ(core::BlockFromUserPointer(0x1000), 0xFFCu);
  EXPECT_EQ(core::GetAllocationHeaderSize(), 4u);
  EXPECT_EQ(core::BlockFromUserPointer(0x1000), 0xFFCu);

  core::SetFrameworkAllocHook(kAllocHook);
  const uint32_t raw = core::RawFrameworkAlloc(10);  // no header, the size as it is
  ASSERT_EQ(allocs_.size(), 1u);
  EXPECT_EQ(std::get<0>(allocs_[0]), 10u);
  EXPECT_EQ(ReadU8(raw), 0xAAu);
  // A raw block has no header to name its release function, so the caller names it and hands over
  // the block's own start.
  core::FrameworkRawRelease(kReleaseHook, raw);
  EXPECT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<0>(releases_[0]), raw);
  // A release function of 0 means free, as a header word of 0 does, so this block has to come from
  // the matching Malloc.
  core::FrameworkRawRelease(0, vdk::crt::Malloc(8));
}

TEST_F(FrameworkAllocatorTest, SizedBlocksAreZeroFilledAndKeepTheirSize) {
  core::SetFrameworkAllocHook(kAllocHook);
  core::SetFrameworkReleaseHook(kReleaseHook);
  core::CurrentFrameworkAllocator();
  allocs_.clear();

  EXPECT_EQ(core::FrameworkMalloc(0), 0u);
  EXPECT_EQ(core::FrameworkCalloc(0, 8), 0u);
  EXPECT_EQ(core::FrameworkCalloc(8, 0), 0u);
  // 0x10000 times 0x10000 is 2^32, which would wrap to 0 in 32 bits.
  EXPECT_EQ(core::FrameworkCalloc(0x10000, 0x10000), 0u);  // the product does not fit
  EXPECT_EQ(core::FrameworkMalloc(0xFFFFFFFCu), 0u);       // no room for the size word
  EXPECT_TRUE(allocs_.empty());

  const uint32_t p = core::FrameworkMalloc(5);
  ASSERT_NE(p, 0u);
  ASSERT_EQ(allocs_.size(), 1u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 9u);  // the size word and the five bytes
  EXPECT_EQ(std::get<4>(allocs_[0]), 1u);
  // Two words stand in front of the bytes: the size as asked at p - 4 and the allocator's header
  // at p - 8.
  EXPECT_EQ(ReadU32(p - 4), 5u);
  EXPECT_EQ(ReadBytes(p, 5), (std::vector<uint8_t>(5, 0)));
  EXPECT_EQ(core::SizedBlockSize(p), 5u);

  const uint32_t q = core::FrameworkCalloc(3, 4);
  EXPECT_EQ(ReadU32(q - 4), 12u);
  EXPECT_EQ(ReadBytes(q, 12), (std::vector<uint8_t>(12, 0)));

  core::FrameworkMallocFree(0);
  core::FrameworkMallocFree(p);
  core::FrameworkMallocFree(q);
  // To the allocator the user pointer is the size word, so a release reports p - 4 as the pointer
  // and p - 8 as the block.
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{p - 8, p - 4, 1}, {q - 8, q - 4, 1}}));
}

TEST_F(FrameworkAllocatorTest, TwoThreadsAllocateAndReleaseThroughTheLockedAllocator) {
  const uint32_t allocator = core::CurrentFrameworkAllocator();
  ASSERT_NE(allocator, 0u);
  constexpr int kRounds = 2000;
  auto work = [&](uint8_t mark, bool* ok) {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    std::vector<uint32_t> held;
    for (int i = 0; i < kRounds; ++i) {
      // Sizes run from 1 to 40 and start again, so there is always a first byte to mark.
      const uint32_t size = 1 + static_cast<uint32_t>(i % 40);
      const uint32_t p = core::FrameworkAlloc(core::CurrentFrameworkAllocator(), size, 0, 0, 7);
      if (p == 0) {
        *ok = false;
        return;
      }
      vdk::guest::At<vdk::be_u8>(p) = mark;
      held.push_back(p);
      // Up to eight blocks stay held, so that both threads have live blocks at once. A block
      // handed to both would show the other thread's mark here.
      if (held.size() == 8) {
        for (uint32_t h : held) {
          if (vdk::guest::At<vdk::be_u8>(h) != mark) *ok = false;
          core::FrameworkFree(core::CurrentFrameworkAllocator(), h, 7);
        }
        held.clear();
      }
    }
    // Releases a last partial batch. With 2000 rounds, 250 batches of eight, none is left over.
    for (uint32_t h : held)
      core::FrameworkFree(core::CurrentFrameworkAllocator(), h, 7);
  };
  // One flag for each thread, read only after the joins, so the flags need no lock.
  bool first_ok = true;
  bool second_ok = true;
  std::thread first(work, uint8_t{0x11}, &first_ok);
  std::thread second(work, uint8_t{0x22}, &second_ok);
  first.join();
  second.join();
  EXPECT_TRUE(first_ok);
  EXPECT_TRUE(second_ok);
  const uint32_t section = ReadU32(ReadU32(allocator + 16));
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);  // left free
}

TEST_F(FrameworkAllocatorTest, WithLockingDisabledTheAllocatorTakesNoLock) {
  core::CurrentFrameworkAllocator();
  const uint32_t allocator = core::FrameworkAllocatorInstance();
  const uint32_t section = ReadU32(ReadU32(allocator + 16));
  core::DisableFrameworkLocking();
  // Held by this thread with locking on, the section shows any further enter in its count.
  core::EnableFrameworkLocking();
  core::FrameworkAllocatorLock(allocator);
  core::DisableFrameworkLocking();
  const uint32_t p = core::FrameworkAlloc(allocator, 8, 0, 0, 7);
  core::FrameworkFree(allocator, p, 7);
  EXPECT_EQ(ReadU32(section + 20), 1u);  // the one enter, nothing more
  // Locking goes back on before the unlock, so that the leave pairs with the enter made while it
  // was on and the section ends up free.
  core::EnableFrameworkLocking();
  core::FrameworkAllocatorUnlock(allocator);
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);
}

}  // namespace

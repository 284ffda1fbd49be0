// Fixed allocation wrappers: the category-1 pair (also through its entries),
// container storage release, and the deleting destructor shapes.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "game/online_allocation_hooks.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

// Runs the allocation wrappers against the recording hook doubles and compares the sizes, pointers
// and categories that reach them. SetUp registers the doubles and then installs them, so each test
// starts with an empty allocation record. Tests read an object's fields only while its block is
// still allocated.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(44).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

class AllocationWrappersTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    // Registration comes first because InstallHooks hands the allocator the two addresses stored
    // by this call.
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }

  // (total size, line, category) of each allocation, (pointer, category) of each release.
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> Allocs() const {
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> calls;
    for (const auto& [total, size, file, line, category] : allocs_)
      calls.emplace_back(total, line, category);
    return calls;
  }
  // Leaves out the block address, so tests compare the pointer the caller held.
  std::vector<std::pair<uint32_t, uint32_t>> Releases() const {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    for (const auto& [block, pointer, category] : releases_)
      calls.emplace_back(pointer, category);
    return calls;
  }
};

using Calls = std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>;
using Released = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(AllocationWrappersTest, TheSizedPairAllocatesAndReleasesWithCategoryOne) {
  const uint32_t empty = strings::PlainAllocSized(0);
  EXPECT_NE(empty, 0u);  // the header only
  const uint32_t through_entry = strings::kPlainAllocSizedEntry(10);
  // The 4-byte header is part of the total: 0 bytes ask for 4, and 10 bytes ask for 16 after
  // rounding up.
  EXPECT_EQ(Allocs(), (Calls{{4, 0, 1}, {16, 0, 1}}));
  strings::PlainFreeSized(empty);
  strings::kPlainFreeSizedEntry(through_entry);
  // A zero pointer is ignored and never reaches the release hook, so the list below has two
  // entries.
  strings::PlainFreeSized(0);
  EXPECT_EQ(Releases(), (Released{{empty, 1}, {through_entry, 1}}));
}

TEST_F(AllocationWrappersTest, ContainerStorageGoesBackWithCategorySeven) {
  const uint32_t storage = core::FrameworkAllocate(24, core::AllocationCategory::kContainer);
  // The first argument has no effect on the recorded release; a made-up value serves.
  strings::ContainerDeallocate(0x12345678, storage);
  strings::ContainerDeallocate(0x12345678, 0);
  EXPECT_EQ(Releases(), (Released{{storage, 7}}));
}

TEST_F(AllocationWrappersTest, DeletingDestructorsTakeTheirStepAndReleaseOnlyWithFlagBitZero) {
  constexpr uint32_t kTable = 0x82601000;
  constexpr uint32_t kMemberTable = 0x82601100;
  // Bit 0 alone decides the release: 0 and 2 keep the object, 1 and 3 free it.
  for (uint32_t flags : {0u, 2u, 1u, 3u}) {
    releases_.clear();
    const bool released = (flags & 1) != 0;
    const uint32_t own = core::FrameworkNew(24, 0, 0);
    PlantU32(own, 0xAAAAAAAA);
    // The pointer comes back even when the block has been freed, so with bit 0 set the caller must
    // not read through it.
    EXPECT_EQ(strings::DeleteRestoringTable(own, flags, kTable), own);
    if (!released) {
      EXPECT_EQ(ReadU32(own), kTable);
    }
    const uint32_t member = core::FrameworkNew(24, 0, 0);
    PlantU32(member, 0xAAAAAAAA);
    PlantU32(member + 16, 0xBBBBBBBB);
    EXPECT_EQ(strings::DeleteRestoringMemberTable(member, flags, kMemberTable), member);
    if (!released) {
      // The table being restored belongs to the member at +16, so the object's own first word must
      // stay as planted.
      EXPECT_EQ(ReadU32(member), 0xAAAAAAAAu);
      EXPECT_EQ(ReadU32(member + 16), kMemberTable);
    }
    const uint32_t plain = core::FrameworkNew(8, 0, 0);
    PlantU32(plain, 0xCCCCCCCC);
    EXPECT_EQ(strings::DeletePlainObject(plain, flags), plain);
    if (released) {
      EXPECT_EQ(Releases(), (Released{{own, 3}, {member, 3}, {plain, 3}}));
    } else {
      EXPECT_EQ(ReadU32(plain), 0xCCCCCCCCu);
      EXPECT_TRUE(releases_.empty());
      // Objects kept by the wrappers are freed here. These releases are recorded too, and the
      // clear at the top of the next pass drops them.
      core::FrameworkDelete(own);
      core::FrameworkDelete(member);
      core::FrameworkDelete(plain);
    }
  }
}

}  // namespace

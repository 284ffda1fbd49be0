// Intrusive list ranges (erase range, clear, find) on lists whose links follow two leading words,
// and registration on an event object (the slot event table): slot, counter, record and event.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>

#include "game/online_string_core_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/containers/intrusive_list_ranges.h"
#include "online/strings/events/slot_registration.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;
using core::ListLinks;

constexpr uint32_t kList = 0x82600000;  // {head, tail, end, count}
// Elements of 16 bytes: two leading words, then next and prev.
constexpr uint32_t kE1 = 0x82600100;
constexpr uint32_t kE2 = 0x82600110;
constexpr uint32_t kE3 = 0x82600120;
constexpr uint32_t kOutside = 0x82600130;

constexpr uint32_t kTable = 0x82600400;  // SlotEventTable (36 bytes)
constexpr uint32_t kCell = 0x82600500;
constexpr uint32_t kHandles = 0x82600604;
constexpr uint32_t kKeys = 0x82600704;
constexpr uint32_t kCategoryObject = 3;

class OnlineStringCoreListsTest : public OnlineStringCoreTest {
 protected:
  void TearDown() override {
    for (uint32_t handle : handles_)
      vdk::kernel::CloseHandle(handle);
    if (table_made_) core::CriticalSectionRelease(kTable);
    OnlineStringCoreTest::TearDown();
  }

  uint32_t Next(uint32_t e) { return ReadU32(e + 8); }
  uint32_t Prev(uint32_t e) { return ReadU32(e + 12); }

  // A list of the three elements in order, each element's leading words marked.
  void MakeList() {
    for (uint32_t w = 0; w < 16; w += 4)
      PlantU32(kList + w, 0);
    for (uint32_t e : {kE1, kE2, kE3, kOutside}) {
      PlantU32(e, 0xAAAA0000 + e);
      PlantU32(e + 4, 0xBBBB0000 + e);
      PlantU32(e + 8, 0);
      PlantU32(e + 12, 0);
    }
    for (uint32_t e : {kE1, kE2, kE3})
      core::IntrusiveListPushBack<ListLinks::kWords3And4>(kList, e);
  }
  void ExpectUnlinked(uint32_t e) {
    EXPECT_EQ(Next(e), 0u);
    EXPECT_EQ(Prev(e), 0u);
    EXPECT_EQ(ReadU32(e), 0xAAAA0000 + e);
    EXPECT_EQ(ReadU32(e + 4), 0xBBBB0000 + e);
  }

  // A table of `slots` free slots, each with a fresh auto-reset event.
  void MakeTable(uint16_t slots) {
    core::CriticalSectionObjectInit(kTable, 0x40000000);
    table_made_ = true;
    PlantU32(kTable + 20, kCell);
    PlantU32(kCell, kHandles);
    PlantU32(kTable + 24, kKeys);
    PlantU32(kTable + 28, 0);
    PlantU16(kTable + 32, slots);
    for (uint32_t i = 0; i < slots; ++i) {
      const uint32_t handle = vdk::kernel::CreateEvent(0, 0, 0, 0);
      ASSERT_NE(handle, 0u);
      handles_.push_back(handle);
      PlantU32(kHandles + 4 * i, handle);
      PlantU32(kKeys + 4 * i, 0);
    }
  }
  bool Signalled(uint32_t i) { return vdk::kernel::WaitForSingleObject(handles_[i], 0) == 0; }

  std::vector<uint32_t> handles_;
  bool table_made_ = false;
};

TEST_F(OnlineStringCoreListsTest, ClearingUnlinksEveryElementAndLeavesThemAlive) {
  MakeList();
  str::IntrusiveListClearB(kList);
  EXPECT_EQ(ReadU32(kList), 0u);       // head = end
  EXPECT_EQ(ReadU32(kList + 4), 0u);   // tail
  EXPECT_EQ(ReadU32(kList + 8), 0u);   // end
  EXPECT_EQ(ReadU32(kList + 12), 0u);  // count
  for (uint32_t e : {kE1, kE2, kE3})
    ExpectUnlinked(e);
  // They can go into another list at once.
  core::IntrusiveListPushBack<ListLinks::kWords3And4>(kList, kE2);
  EXPECT_EQ(ReadU32(kList), kE2);
  EXPECT_EQ(ReadU32(kList + 12), 1u);

  // Clearing an empty list changes nothing.
  str::IntrusiveListClearB(kList);
  str::IntrusiveListClearB(kList);
  EXPECT_EQ(ReadU32(kList + 12), 0u);
  EXPECT_EQ(ReadU32(kList), 0u);
}

TEST_F(OnlineStringCoreListsTest, ErasingRangesMendsHeadTailAndCount) {
  MakeList();
  // An empty range: nothing changes, first is returned.
  EXPECT_EQ(str::IntrusiveListEraseRangeB(kList, kE2, kE2), kE2);
  EXPECT_EQ(ReadU32(kList + 12), 3u);

  // The first element: head moves to the second.
  EXPECT_EQ(str::IntrusiveListEraseRangeB(kList, kE1, kE2), kE2);
  EXPECT_EQ(ReadU32(kList), kE2);
  EXPECT_EQ(Prev(kE2), 0u);
  EXPECT_EQ(ReadU32(kList + 12), 2u);
  ExpectUnlinked(kE1);

  // The last element: tail moves to the one before it.
  EXPECT_EQ(str::IntrusiveListEraseRangeB(kList, kE3, 0), 0u);
  EXPECT_EQ(ReadU32(kList + 4), kE2);
  EXPECT_EQ(Next(kE2), 0u);
  ExpectUnlinked(kE3);

  // The only element: head and tail null, count 0.
  EXPECT_EQ(str::IntrusiveListEraseRangeB(kList, kE2, 0), 0u);
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 12), 0u);
  ExpectUnlinked(kE2);
}

TEST_F(OnlineStringCoreListsTest, FindComparesPositionsByIdentity) {
  MakeList();
  using Find = uint32_t (*)(uint32_t, uint32_t, uint32_t);
  const Find find = &str::IntrusiveListFind<ListLinks::kWords3And4>;
  EXPECT_EQ(find(kE1, 0, kE2), kE2);
  EXPECT_EQ(find(kE1, 0, kE1), kE1);
  EXPECT_EQ(find(kE1, 0, kOutside), 0u);  // not in the range: the last position
  EXPECT_EQ(find(kE1, kE2, kE3), kE2);    // beyond the range's last
}

TEST_F(OnlineStringCoreListsTest, RegisteringTakesTheFirstFreeSlotAndResetsItsEvent) {
  MakeTable(2);
  PlantU32(kKeys, 0x82600F00);  // slot 0 held by someone else
  vdk::kernel::SetEvent(handles_[1]);
  const uint32_t registration = str::EventObjectRegister(kTable, 0, 0);
  ASSERT_NE(registration, 0u);
  EXPECT_EQ(LastAllocCategory(), kCategoryObject);
  EXPECT_EQ(std::get<1>(allocs_.back()), 16u);
  EXPECT_EQ(ReadU32(registration), kTable);
  EXPECT_EQ(ReadU32(registration + 4), 0u);
  EXPECT_EQ(ReadU32(registration + 8), 0u);
  EXPECT_EQ(ReadU32(kKeys + 4), registration);
  EXPECT_EQ(ReadU32(kTable + 28), 1u);
  EXPECT_FALSE(Signalled(1));

  EXPECT_EQ(str::EventRegistrationHandle(registration), handles_[1]);
  vdk::kernel::SetEvent(handles_[1]);
  str::EventRegistrationReset(registration);
  EXPECT_EQ(str::EventRegistrationPoll(registration), 0u);
  str::EventRegistrationSignal(registration);
  EXPECT_EQ(str::EventRegistrationPoll(registration), 1u);

  // Full: refused, nothing changed.
  allocs_.clear();
  EXPECT_EQ(str::EventObjectRegister(kTable, 0, 0), 0u);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(ReadU32(kTable + 28), 1u);
  core::FrameworkFree(core::CurrentFrameworkAllocator(), registration, kCategoryObject);
}

TEST_F(OnlineStringCoreListsTest, ARefusedRegistrationLeavesTheSlotFree) {
  MakeTable(1);
  vdk::kernel::SetEvent(handles_[0]);
  refuse_ = true;
  EXPECT_EQ(str::EventObjectRegister(kTable, 0, 0), 0u);
  EXPECT_EQ(ReadU32(kKeys), 0u);
  EXPECT_EQ(ReadU32(kTable + 28), 1u);
  EXPECT_FALSE(Signalled(0));
}

}  // namespace

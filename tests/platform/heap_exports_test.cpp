// The process heaps through the C runtime's allocation cores, the console's allocation calls and
// the kernel's memory exports, called as guest code calls them.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports.h>

#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

using vdk::heap::kPhysicalArenaBase;

// Exercises the two process heaps through guest-facing entry points: the C runtime routines are
// mostly called directly, the kernel exports by name through CallExport. Each test starts with
// fresh heaps of 64 MB each, and TearDown shuts them down while the guest memory is still there.
// This address stands in LR during a call, and the log messages expected below spell it out as
// 82001234, so the two must change together.
constexpr uint32_t kCaller = 0x82001234;

class HeapExportsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Initialisation is refused while heaps exist, so this relies on the previous test's TearDown.
    // A failed assertion here keeps the test body from running.
    ASSERT_TRUE(
        vdk::heap::InitProcessHeaps(memory(), {.heap_size_mb = 64, .physical_size_mb = 64}));
  }
  void TearDown() override {
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  // Calls an export with up to six integer arguments in r3 to r8 and LR as a guest caller's.
  uint32_t CallExport(const char* name, std::initializer_list<uint32_t> args) {
    // A missing export fails the test and yields 0 instead of calling through null. ASSERT_NE
    // can't be used, since it needs a function returning void.
    vdk::GuestFunction fn = vdk::kernel::FindExport(name);
    EXPECT_NE(fn, nullptr) << name;
    if (fn == nullptr) return 0;
    vdk::PPCRegister* regs[] = {&ctx().r3, &ctx().r4, &ctx().r5, &ctx().r6, &ctx().r7, &ctx().r8};
    size_t i = 0;
    // Assigning to u64 zero-extends: 0xFFFFFFFF arrives as 0x00000000FFFFFFFF. Registers without
    // an argument keep their earlier values.
    for (uint32_t arg : args)
      regs[i++]->u64 = arg;
    ctx().lr = kCaller;
    fn(ctx(), base());
    // Reads the low word of r3 even after an export that returns nothing; callers ignore the
    // result then.
    return static_cast<uint32_t>(ctx().r3.u64);
  }
};

TEST_F(HeapExportsTest, TheCRuntimeRoutinesUseTheProcessHeap) {
  const uint32_t block = vdk::crt::Malloc(100);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(block));
  EXPECT_EQ(vdk::crt::MemSize(block), 100u);
  PlantU32(block, 0xCAFEF00D);
  // Growing to 128 KB makes it a large block, which must start on a 64 KB boundary, and the marker
  // word must survive.
  const uint32_t grown = vdk::crt::Realloc(block, 0x20000);
  EXPECT_EQ(ReadU32(grown), 0xCAFEF00Du);
  EXPECT_EQ(grown % 0x10000, 0u);
  vdk::crt::Free(grown);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(grown));

  const uint32_t zeroed = vdk::crt::Calloc(8, 8);
  EXPECT_EQ(ReadU64(zeroed), 0u);
  const uint32_t object = vdk::crt::OperatorNew(24);
  const uint32_t array = vdk::crt::OperatorNewArray(240);
  const uint32_t aligned = vdk::crt::AlignedMalloc(10, 128);
  EXPECT_EQ(aligned % 128, 0u);
  vdk::crt::OperatorDelete(object);
  vdk::crt::OperatorDeleteArray(array);
  vdk::crt::AlignedFree(aligned);
  vdk::crt::Free(0);
  vdk::crt::OperatorDelete(0);
  // Only the Calloc block is still live. The calls with address 0 above must neither fail nor
  // change the count.
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, 1u);
}

TEST_F(HeapExportsTest, AnInvalidFreeFromGuestCodeNamesTheCaller) {
  tavo::test::LogCapture log;
  ctx().r3.u64 = 0x40000010;
  ctx().lr = kCaller;
  // Goes through the guest calling path so that the argument comes from r3 and the caller from LR.
  vdk::guest::InvokeWithContext<void(uint32_t)>(vdk::crt::Free, ctx(), base());
  EXPECT_TRUE(log.Contains("[heap] [error] heap: invalid free of 40000010 (caller 82001234)"));
}

TEST_F(HeapExportsTest, OperatorNewReportsExhaustion) {
  tavo::test::LogCapture log;
  // Makes allocations fail without filling the heap. It needs no reset, because TearDown discards
  // the heap.
  vdk::heap::ProcessHeap()->SetFailAll(true);
  EXPECT_EQ(vdk::crt::OperatorNew(24), 0u);
  EXPECT_TRUE(log.Contains("operator new of 24 bytes failed"));
}

TEST_F(HeapExportsTest, PhysicalMemoryIsPageAlignedInThePhysicalWindow) {
  struct Case {
    uint32_t size;
    uint32_t alignment;
  };
  // The blocks aren't freed between cases, so all four must fit in the 64 MB arena together; the
  // largest takes 32 MB.
  for (const Case c :
       {Case{100, 4}, Case{0x2000000, 4096}, Case{0x10000, 0x800}, Case{1, 0x10000}}) {
    SCOPED_TRACE(c.size);
    const uint32_t block =
        CallExport("MmAllocatePhysicalMemoryEx", {0, c.size, 4, 0, 0xFFFFFFFF, c.alignment});
    ASSERT_NE(block, 0u);
    EXPECT_GE(block, kPhysicalArenaBase);
    EXPECT_LT(block, vdk::heap::kPhysicalArenaLimit);
    // The page size is the least alignment: a request for 4 is raised to it, while 0x10000 is
    // kept.
    EXPECT_EQ(block % std::max(c.alignment, vdk::heap::kPhysicalPageSize), 0u);
    EXPECT_EQ(CallExport("MmGetPhysicalAddress", {block}), block - kPhysicalArenaBase);
    // Writes the last requested byte to show that the memory is usable to its end.
    PlantU8(block + c.size - 1, 1);
  }
}

TEST_F(HeapExportsTest, PhysicalMemoryHonoursTheHighestAddress) {
  // The limit 0x1FFF is the last usable byte, counted from the start of the physical window. This
  // block covers 0 to 0xFFF, which leaves one page, so the 0x2000 bytes asked for next are refused
  // although the arena has plenty of room above.
  const uint32_t low = CallExport("MmAllocatePhysicalMemoryEx", {0, 0x1000, 4, 0, 0x1FFF, 4096});
  EXPECT_EQ(low, kPhysicalArenaBase);
  EXPECT_EQ(CallExport("MmAllocatePhysicalMemoryEx", {0, 0x2000, 4, 0, 0x1FFF, 4096}), 0u);
  EXPECT_EQ(vdk::heap::PhysicalHeap()->Stats().live_blocks, 1u);
}

TEST_F(HeapExportsTest, FreeingPhysicalMemoryReleasesItAndRejectsStrangers) {
  const uint32_t block = CallExport("MmAllocatePhysicalMemoryEx", {0, 0x3000, 4, 0, 0, 0});
  CallExport("MmFreePhysicalMemory", {0, block});
  EXPECT_FALSE(vdk::heap::PhysicalHeap()->IsLive(block));
  tavo::test::LogCapture log;
  // This heap isn't in checking mode and keeps no record of the freed block, so the second free is
  // logged as invalid, not as double.
  CallExport("MmFreePhysicalMemory", {0, block});
  EXPECT_TRUE(
      log.Contains(fmt::format("physical heap: invalid free of {:08X} (caller 82001234)", block)));
}

TEST_F(HeapExportsTest, MemoryStatisticsAreFilledUpToTheCallersLength) {
  const uint32_t record = vdk::crt::Calloc(1, sizeof(vdk::heap::MemoryStatistics) + 4);
  PlantU32(record, sizeof(vdk::heap::MemoryStatistics));
  // The L is a suffix, so the guard word is 0x5EA. It sits right behind the record and must come
  // through the call unchanged.
  PlantU32(record + sizeof(vdk::heap::MemoryStatistics), 0x5EAL);
  EXPECT_EQ(CallExport("MmQueryStatistics", {record}), 0u);
  EXPECT_EQ(ReadU32(record), sizeof(vdk::heap::MemoryStatistics));
  // At 4 KB a page, 0x20000 pages are 512 MB, whatever the size of the arenas set up here.
  EXPECT_EQ(ReadU32(record + offsetof(vdk::heap::MemoryStatistics, total_physical_pages)),
            0x20000u);
  EXPECT_GT(ReadU32(record + offsetof(vdk::heap::MemoryStatistics, title_available_pages)), 0u);
  EXPECT_EQ(ReadU32(record + sizeof(vdk::heap::MemoryStatistics)), 0x5EAu);
  // The first word carries the caller's length on entry. With 4, too short for the record, the
  // call returns an error status instead of 0.
  PlantU32(record, 4);
  EXPECT_EQ(CallExport("MmQueryStatistics", {record}), 0xC000000Du);
}

TEST_F(HeapExportsTest, GlobalMemoryStatusFillsTheThirtyTwoByteRecord) {
  // The routine takes a guest address, so the record has to live on the guest stack, not the
  // host's.
  vdk::guest::StackLocal<vdk::heap::MemoryStatus> status;
  vdk::crt::GlobalMemoryStatus(vdk::GuestPtr<vdk::heap::MemoryStatus>(status.address()));
  EXPECT_EQ(status->length, 32u);
  EXPECT_EQ(status->total_physical, 128u << 20);
  EXPECT_LE(status->available_physical, status->total_physical);
  EXPECT_GT(status->available_virtual, 0u);
}

TEST_F(HeapExportsTest, TheLibraryAllocatorFollowsTheAttributeWord) {
  constexpr uint32_t kLibrary = 0x00170000;
  constexpr uint32_t kZero = 1u << 30;
  constexpr uint32_t kPhysical = 1u << 31;
  const uint32_t plain = vdk::crt::XMemAlloc(50, kLibrary);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(plain));
  EXPECT_EQ(vdk::crt::XMemSize(plain, kLibrary), 50u);
  // Dirties the block before it is freed, so that if the zeroed request reuses this memory,
  // skipped clearing would show.
  PlantU32(plain, 0xFFFFFFFF);
  vdk::crt::XMemFree(plain, kLibrary);
  const uint32_t zeroed = vdk::crt::XMemAlloc(50, kLibrary | kZero);
  EXPECT_EQ(ReadU32(zeroed), 0u);
  // Bits from 24 up hold the alignment as a power of two: 14 gives 0x4000. The size 0x1800 is
  // rounded up to whole pages, hence the 0x2000 reported below.
  const uint32_t physical = vdk::crt::XMemAlloc(0x1800, kLibrary | kPhysical | (14u << 24));
  EXPECT_GE(physical, kPhysicalArenaBase);
  EXPECT_EQ(physical % 0x4000, 0u);
  EXPECT_EQ(vdk::crt::XMemSize(physical, kLibrary | kPhysical), 0x2000u);
  // The physical bit selects the heap, so size and free calls must pass it as the allocation did;
  // the alignment bits can be left out.
  vdk::crt::XMemFree(physical, kLibrary | kPhysical);
  EXPECT_FALSE(vdk::heap::PhysicalHeap()->IsLive(physical));
}

TEST_F(HeapExportsTest, ProcessHeapsAreSetUpOnceWithSizesInRange) {
  tavo::test::LogCapture log;
  EXPECT_FALSE(vdk::heap::InitProcessHeaps(memory()));
  vdk::heap::ShutdownProcessHeaps();
  EXPECT_EQ(vdk::heap::ProcessHeap(), nullptr);
  // Without a heap, Malloc returns 0 and logs the message checked at the end.
  EXPECT_EQ(vdk::crt::Malloc(16), 0u);
  EXPECT_FALSE(vdk::heap::InitProcessHeaps(memory(), {.heap_size_mb = 769}));
  EXPECT_FALSE(vdk::heap::InitProcessHeaps(memory(), {.physical_size_mb = 0}));
  // Succeeds only if the two refused calls left no heap behind. The sizes 768 and 512 are
  // accepted, while 769 for the main heap and 0 for the physical one were not.
  EXPECT_TRUE(
      vdk::heap::InitProcessHeaps(memory(), {.heap_size_mb = 768, .physical_size_mb = 512}));
  EXPECT_EQ(vdk::heap::ProcessHeap()->size(), 768u << 20);
  EXPECT_TRUE(log.Contains("malloc called before the guest heap exists"));
}

}  // namespace

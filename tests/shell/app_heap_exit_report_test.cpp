// The heaps' report at the end of a checking run: counts, log lines and the exit code.
#include "app/heap_exit_report.h"

#include <array>
#include <memory>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/guest_heap.h>

#include "support/log_capture.h"

namespace {

using tavo::test::LogCapture;
using vdk::heap::GuestHeap;

// Exercises the end-of-run heap report against guest heaps made for each test, looking at the
// count it returns, the lines it logs and the exit code chosen from that count. A new guest memory
// is created before each fixture test, the test makes a heap inside it, damages it through a host
// pointer or by a wrong free, and passes raw heap pointers to the report. The heaps are locals of
// the test bodies, so they are destroyed before TearDown releases the memory they were created in.
// The exit code rule is plain arithmetic and is tested without the fixture.
class HeapExitReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_ = vdk::memory::GuestMemory::Create();
    ASSERT_NE(memory_, nullptr);
  }
  std::unique_ptr<GuestHeap> MakeHeap(bool checking, uint32_t base, const char* name) {
    // The size is 16u << 20 = 0x1000000 bytes, counted from base. The name matters as much as the
    // range, because the tests find a heap's log lines by it.
    return GuestHeap::Create(*memory_, vdk::heap::HeapOptions{
                                           .base = base, .size = 16u << 20, .checking = checking,
                                           .name = name});
  }
  uint8_t* Host(uint32_t address) { return vdk::mem::Host(memory_->base(), address); }
  void TearDown() override { memory_.reset(); }

  std::unique_ptr<vdk::memory::GuestMemory> memory_;
};

TEST_F(HeapExitReportTest, CleanCheckingHeapGivesNoReportAndLogsItsSummary) {
  LogCapture log;
  std::unique_ptr<GuestHeap> heap = MakeHeap(true, vdk::heap::kMainArenaBase, "clean");
  ASSERT_NE(heap, nullptr);
  // The block is left allocated on purpose: a live block at exit shows in the summary (0x20 gives
  // live_bytes=32) but is no report.
  ASSERT_NE(heap->Allocate(0x20), 0u);
  const std::array<GuestHeap*, 1> heaps{heap.get()};
  EXPECT_EQ(tavo::ReportHeaps(heaps), 0u);
  EXPECT_TRUE(log.Contains("TAVO heap_check heap=clean reports=0 live_blocks=1 live_bytes=32"));
  EXPECT_FALSE(log.Contains("TAVO heap_report"));
}

TEST_F(HeapExitReportTest, OverrunAndDoubleFreeAreEachReportedAndLogged) {
  LogCapture log;
  std::unique_ptr<GuestHeap> heap = MakeHeap(true, vdk::heap::kMainArenaBase, "damaged");
  ASSERT_NE(heap, nullptr);
  const uint32_t block = heap->Allocate(0x10);
  ASSERT_NE(block, 0u);
  *Host(block + 0x10) = 0x5A;  // the first byte above the block's end
  // A second block takes the double free, so the two faults have different addresses and can be
  // told apart in the log.
  const uint32_t freed = heap->Allocate(0x40);
  ASSERT_NE(freed, 0u);
  heap->Free(freed);
  heap->Free(freed);
  const std::array<GuestHeap*, 1> heaps{heap.get()};
  EXPECT_EQ(tavo::ReportHeaps(heaps), 2u);
  // The address is the damaged byte and the block is its owner: size=16 is the 0x10 asked for, so
  // the first byte outside is block + 0x10.
  EXPECT_TRUE(log.Contains(fmt::format("TAVO heap_report heap=damaged fault={} address={:08X} "
                                       "block={:08X} size=16",
                                       vdk::heap::HeapFaultName(vdk::heap::HeapFault::kOverrun),
                                       block + 0x10, block)));
  EXPECT_TRUE(log.Contains(fmt::format("fault={} address={:08X}",
                                       vdk::heap::HeapFaultName(vdk::heap::HeapFault::kDoubleFree),
                                       freed)));
  EXPECT_TRUE(log.Contains("TAVO heap_check heap=damaged reports=2"));
  // Taken once: a second round finds the overrun repaired and nothing new.
  EXPECT_EQ(tavo::ReportHeaps(heaps), 0u);
}

TEST_F(HeapExitReportTest, NullHeapsAndHeapsOutsideCheckingModeAreSkipped) {
  LogCapture log;
  std::unique_ptr<GuestHeap> plain = MakeHeap(false, vdk::heap::kMainArenaBase, "plain");
  ASSERT_NE(plain, nullptr);
  const uint32_t block = plain->Allocate(0x10);
  ASSERT_NE(block, 0u);
  *Host(block + 0x10) = 0x5A;
  // Nulls stand on both sides of the heap, so the loop has to pass one and carry on. The heap has
  // the same overrun as the damaged one above, yet counts nothing because it was made with
  // checking off.
  const std::array<GuestHeap*, 3> heaps{nullptr, plain.get(), nullptr};
  EXPECT_EQ(tavo::ReportHeaps(heaps), 0u);
  EXPECT_FALSE(log.Contains("heap=plain"));
  EXPECT_EQ(tavo::ReportHeaps({}), 0u);
}

TEST(HeapExitCode, ReportsTurnOnlyASuccessIntoTheReportCode) {
  struct Case {
    int code;
    size_t reports;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 0},  {0, 1, tavo::kHeapReportExitCode}, {0, 1000000, tavo::kHeapReportExitCode},
      {3, 0, 3},  {3, 2, 3},                          {1, 1, 1},
  };
  // A run that ended with 0 and has 1 report gets the report code, while 3 with 2 reports stays 3,
  // so an earlier failure is never hidden. The million shows that the count itself does not leak
  // into the code.
  for (const Case& c : cases) {
    EXPECT_EQ(tavo::ExitCodeAfterHeapReports(c.code, c.reports), c.expected)
        << c.code << " " << c.reports;
  }
  // With a report code of 0 the table would still pass, but a run with reports would look like a
  // success.
  EXPECT_NE(tavo::kHeapReportExitCode, 0);
}

}  // namespace

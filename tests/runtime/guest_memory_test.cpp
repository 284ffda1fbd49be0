/*
 * Exercises a 32-bit guest address space mapped into host memory: committing and dropping ranges,
 * big-endian loads and stores, and probes that report failure instead of faulting. The fixture
 * creates one address space per test and keeps its host base pointer; a guest address lies at base
 * plus the address, plus one more 4 KB page from 0xE0000000 up. A page has to be committed before
 * a plain load or store touches it, because an uncommitted access kills the process. The remaining
 * checks compare loads, probes and commit queries over the same ranges.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>

namespace {

using vdk::memory::GuestMemory;

class GuestMemoryTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs with a null base_.
  void SetUp() override {
    memory_ = GuestMemory::Create();
    ASSERT_NE(memory_, nullptr);
    base_ = memory_->base();
  }

  // Create() returns null while another instance is active, so this one has to be destroyed before
  // the next test's SetUp().
  std::unique_ptr<GuestMemory> memory_;
  uint8_t* base_ = nullptr;
};

TEST_F(GuestMemoryTest, PhysicalViewLiesOnePageFurther) {
  struct Case {
    uint32_t guest;
    uint64_t host_offset;
  };
  // The cases sit on both sides of 0xE0000000. The top one, 0xFFFFFFF0 + 0x1000 = 0x100000FF0, no
  // longer fits in 32 bits, hence the 64-bit host offset.
  for (const Case& c : {Case{0xE0000010, 0xE0001010}, Case{0xDFFFFFF0, 0xDFFFFFF0},
                        Case{0xFFFFFFF0, 0x100000FF0}, Case{0x00010000, 0x00010000}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.guest);
    ASSERT_TRUE(memory_->Commit(c.guest, 4));
    const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(base_ + c.host_offset, bytes, sizeof bytes);
    EXPECT_EQ(vdk::mem::Load32(base_, c.guest), 0x11223344u);

    // The reverse direction: the guest store must put its most significant byte at the lowest host
    // address.
    vdk::mem::Store32(base_, c.guest, 0xA1B2C3D4);
    EXPECT_EQ(base_[c.host_offset], 0xA1);
    EXPECT_EQ(base_[c.host_offset + 3], 0xD4);
    EXPECT_EQ(memory_->GuestAddressOf(base_ + c.host_offset), c.guest);
  }
}

TEST_F(GuestMemoryTest, CommitAcrossPhysicalViewStartCommitsBothSidesOnly) {
  // These 0x20 bytes touch guest pages 0xDFFFF000 and 0xE0000000, whose host pages start at
  // offsets 0xDFFFF000 and 0xE0001000, leaving a hole at 0xE0000000.
  ASSERT_TRUE(memory_->Commit(0xDFFFFFF0, 0x20));
  vdk::mem::Store64(base_, 0xDFFFFFF8, 0x0102030405060708);
  vdk::mem::Store64(base_, 0xE0000008, 0x1112131415161718);
  EXPECT_EQ(vdk::mem::Load64(base_, 0xDFFFFFF8), 0x0102030405060708u);
  EXPECT_EQ(vdk::mem::Load64(base_, 0xE0000008), 0x1112131415161718u);
  // The host page between the two views belongs to no guest address.
  uint8_t byte = 0;
  EXPECT_FALSE(vdk::memory::TryReadHost(base_ + 0xE0000000, &byte, 1));
}

TEST_F(GuestMemoryTest, DecommitDropsContentsAndAccess) {
  ASSERT_TRUE(memory_->Commit(0x40000000, 0x2000));
  vdk::mem::Store32(base_, 0x40001000, 0xCAFEF00D);
  ASSERT_TRUE(memory_->Decommit(0x40001000, 0x1000));

  uint32_t word = 0;
  EXPECT_FALSE(vdk::memory::TryReadGuest(base_, 0x40001000, &word, sizeof word));
  // The last word of the first page, right below the dropped one, must survive.
  EXPECT_TRUE(vdk::memory::TryReadGuest(base_, 0x40000FFC, &word, sizeof word));

  ASSERT_TRUE(memory_->Commit(0x40001000, 0x1000));
  // A page committed again reads as zero, not as the 0xCAFEF00D stored before the drop.
  EXPECT_EQ(vdk::mem::Load32(base_, 0x40001000), 0u);
}

TEST_F(GuestMemoryTest, RefusesEmptyAndOutOfSpaceRanges) {
  EXPECT_FALSE(memory_->Commit(0x40000000, 0));
  // 0xFFFFF000 + 0x2000 ends one page past the 4 GB guest space; commits do not wrap, unlike
  // TryReadGuest.
  EXPECT_FALSE(memory_->Commit(0xFFFFF000, 0x2000));
  EXPECT_FALSE(memory_->Decommit(0x40000000, 0));
}

TEST_F(GuestMemoryTest, OnlyOneGuestMemoryAtATime) {
  EXPECT_EQ(GuestMemory::Active(), memory_.get());
  EXPECT_EQ(GuestMemory::Create(), nullptr);
}

TEST_F(GuestMemoryTest, TryReadGuestFollowsThePhysicalViewAndWraps) {
  ASSERT_TRUE(memory_->Commit(0xDFFFF000, 0x2000));
  vdk::mem::Store32(base_, 0xDFFFFFFC, 0x01020304);
  vdk::mem::Store32(base_, 0xE0000000, 0x05060708);
  std::array<uint8_t, 8> across{};
  ASSERT_TRUE(vdk::memory::TryReadGuest(base_, 0xDFFFFFFC, across.data(), across.size()));
  EXPECT_EQ(across, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));

  // Eight bytes from 0xFFFFFFFC take four from the last guest page and four from address 0, which
  // are far apart in host memory.
  ASSERT_TRUE(memory_->Commit(0xFFFFF000, 0x1000));
  ASSERT_TRUE(memory_->Commit(0x00000000, 0x1000));
  vdk::mem::Store32(base_, 0xFFFFFFFC, 0x0A0B0C0D);
  vdk::mem::Store32(base_, 0x00000000, 0x0E0F1011);
  std::array<uint8_t, 8> wrapped{};
  ASSERT_TRUE(vdk::memory::TryReadGuest(base_, 0xFFFFFFFC, wrapped.data(), wrapped.size()));
  EXPECT_EQ(wrapped, (std::array<uint8_t, 8>{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}));
}

TEST_F(GuestMemoryTest, CommittedRangesAreFoundPageByPage) {
  // Committed: 0x40000000-0x40002FFF with 0x40001000 dropped again, 0x50000000-0x50400FFF (more
  // pages than one probe batch), and both sides of the physical view's start.
  ASSERT_TRUE(memory_->Commit(0x40000000, 0x3000));
  ASSERT_TRUE(memory_->Decommit(0x40001000, 0x1000));
  ASSERT_TRUE(memory_->Commit(0x50000000, 0x401000));
  ASSERT_TRUE(memory_->Commit(0xDFFFF000, 0x2000));
  struct Case {
    uint32_t address;
    uint64_t size;
    bool committed;
  };
  // One uncommitted byte is enough to fail a range: 0x401000 bytes at 0x50000000 are 1025 whole
  // pages, and one byte more is refused. An empty range counts as committed even where nothing is,
  // although Commit() refuses size 0.
  for (const Case& c : {
           Case{0x40000000, 0x1000, true},
           Case{0x40000FFF, 1, true},
           Case{0x40000FFF, 2, false},
           Case{0x40000800, 0x2000, false},
           Case{0x40002000, 0x1000, true},
           Case{0x40002FFF, 2, false},
           Case{0x50000000, 0x401000, true},
           Case{0x50000000, 0x401001, false},
           Case{0x50000010, 0x400FF0, true},
           Case{0x30000000, 4, false},
           Case{0xDFFFFFF0, 0x20, true},
           Case{0xE0000FF0, 0x20, false},
           Case{0x30000000, 0, true},
           Case{0xFFFFFFF0, 0x20, false},
       }) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << " + " << c.size);
    EXPECT_EQ(vdk::memory::IsGuestRangeCommitted(base_, c.address, c.size), c.committed);
  }
}

// The memory answers from its own record of commits; the host's view of the pages (probed without
// faulting) must agree with it after any sequence of commits and drops, in both views.
TEST_F(GuestMemoryTest, RecordedCommitsAgreeWithTheHostsPages) {
  // The second window runs from 0xDFFF8000 to 0xE0007FFF, so it crosses the physical view's start
  // and shares eight pages with the third.
  constexpr uint32_t kWindows[] = {0x40000000, 0xDFFF8000, 0xE0000000};
  constexpr uint32_t kPages = 16;
  // A fixed seed replays the same sequence on every run, so a reported step can be reproduced.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int step = 0; step < 400; ++step) {
    const uint32_t window = kWindows[next() % 3];
    const uint32_t first = next() % kPages, count = 1 + next() % 4;
    const uint32_t address = window + 0x1000 * first;
    if (next() % 2 == 0) {
      memory_->Commit(address, 0x1000 * count);
    } else {
      memory_->Decommit(address, 0x1000 * count);
    }
    for (const uint32_t w : kWindows) {
      // A range starts at page 15 at the latest and spans up to 4 pages, ending at page 18; the
      // four extra pages cover that overhang.
      for (uint32_t page = 0; page < kPages + 4; ++page) {
        const uint32_t at = w + 0x1000 * page;
        uint8_t byte = 0;
        // The host address is worked out by hand so that the probe does not rely on the memory's
        // own commit record.
        const uint64_t host = at + (at >= vdk::mem::kPhysicalViewStart ? vdk::mem::kPhysicalViewShift : 0);
        const bool readable = vdk::memory::TryReadHost(base_ + host, &byte, 1);
        ASSERT_EQ(memory_->IsCommitted(at, 0x1000), readable) << std::hex << at << " step " << step;
        ASSERT_EQ(vdk::memory::IsGuestRangeCommitted(base_, at, 0x1000), readable);
        // Offset 0xFFC keeps the four bytes inside this page, so the next page's state cannot
        // affect the result.
        uint32_t word = 0;
        ASSERT_EQ(vdk::memory::TryReadGuest(base_, at + 0xFFC, &word, 4), readable);
      }
    }
  }
}

using GuestMemoryDeathTest = GuestMemoryTest;

// The DeathTest suffix makes gtest run this suite before the ordinary ones.
TEST_F(GuestMemoryDeathTest, UncommittedAccessFaults) {
  // In this style the child process runs the test again from the start, so it has its own fixture
  // and commit before reaching the fatal statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(memory_->Commit(0x40000000, 0x1000));
  // The volatile variable keeps the otherwise unused load from being optimized away.
  EXPECT_DEATH(
      {
        volatile uint32_t value = vdk::mem::Load32(base_, 0x40001000);
        (void)value;
      },
      "");
  EXPECT_DEATH(vdk::mem::Store32(base_, 0x10000000, 1), "");
}

}  // namespace

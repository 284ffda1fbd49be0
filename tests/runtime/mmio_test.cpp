/*
 * Checks how the MMIO handler maps guest addresses to register callbacks: lookup, byte order,
 * refusal of bad ranges and the wrappers used by generated code. Loads return the callback's value
 * as it is, while stores arrive in guest byte order and are swapped before the callback sees them.
 * The fixture records those writes for comparison.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/mmio.h>
#include <vdkruntime/mmio.h>

#include "support/log_capture.h"

namespace {

using vdk::runtime::kGpuRegisterBlockBase;
using vdk::runtime::kGpuRegisterPageBase;
using vdk::runtime::MMIOHandler;

struct Write {
  uint32_t address;
  uint32_t value;
  bool operator==(const Write&) const = default;
};

// A register bank whose reads return the address with a tag and whose writes are recorded.
class MmioTest : public ::testing::Test {
 protected:
  // Only the low 16 bits of the address go into the result, so offset 0x10 from the block base
  // reads as 0xA0000010 and shows which register was asked for.
  MMIOHandler::ReadCallback Reader() {
    return [](uint32_t address) { return 0xA0000000 | (address & 0xFFFF); };
  }
  // The callback holds a pointer to the fixture, so a range that uses it must not outlive the
  // test.
  MMIOHandler::WriteCallback Writer() {
    return [this](uint32_t address, uint32_t value) { writes_.push_back({address, value}); };
  }

  std::vector<Write> writes_;
};

TEST_F(MmioTest, LoadsReturnTheRegisterValueAndStoresSwapBackFromGuestOrder) {
  MMIOHandler handler;
  ASSERT_TRUE(handler.RegisterRange(kGpuRegisterBlockBase, kGpuRegisterBlockBase + 0x100, Reader(),
                                    Writer()));
  uint32_t value = 0;
  EXPECT_TRUE(handler.CheckLoad(kGpuRegisterBlockBase + 0x10, &value));
  EXPECT_EQ(value, 0xA0000010u);
  // The bytes are reversed on the way in: 0x44332211 reaches the callback as 0x11223344.
  EXPECT_TRUE(handler.CheckStore(kGpuRegisterBlockBase + 0x20, 0x44332211));
  EXPECT_EQ(writes_, (std::vector<Write>{{kGpuRegisterBlockBase + 0x20, 0x11223344}}));
}

TEST_F(MmioTest, UnknownAddressesAreDeclined) {
  MMIOHandler handler;
  ASSERT_TRUE(handler.RegisterRange(kGpuRegisterBlockBase, kGpuRegisterBlockBase + 0x100, Reader(),
                                    Writer()));
  ASSERT_TRUE(
      handler.RegisterRange(kGpuRegisterPageBase, kGpuRegisterPageBase + 0x1000, {}, Writer()));
  // Tries the word just below the range, the first address after it, which is already outside, and
  // zero.
  for (uint32_t address : {kGpuRegisterBlockBase - 4, kGpuRegisterBlockBase + 0x100, 0u}) {
    uint32_t value = 0x12345678;
    EXPECT_FALSE(handler.CheckLoad(address, &value));
    // The output keeps its earlier value when a load is declined, so a caller can rely on its own
    // default.
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_FALSE(handler.CheckStore(address, 1));
  }
  // A range without a read callback declines loads.
  uint32_t value = 0x12345678;
  EXPECT_FALSE(handler.CheckLoad(kGpuRegisterPageBase, &value));
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_TRUE(writes_.empty());
}

TEST_F(MmioTest, RefusesEmptyAndOverlappingRanges) {
  MMIOHandler handler;
  tavo::test::LogCapture log;
  ASSERT_TRUE(handler.RegisterRange(0x7FC80000, 0x7FC80100, Reader(), Writer()));
  // Start equals end, so the range is empty.
  EXPECT_FALSE(handler.RegisterRange(0x7FC80200, 0x7FC80200, Reader(), Writer()));
  // Begins 4 bytes before the end of the first range; the next one ends 4 bytes after its start.
  // Both overlap by a single word.
  EXPECT_FALSE(handler.RegisterRange(0x7FC800FC, 0x7FC80200, Reader(), Writer()));
  EXPECT_FALSE(handler.RegisterRange(0x7FC7FF00, 0x7FC80004, Reader(), Writer()));
  // Ranges may touch: the end is exclusive, so 0x7FC80100 belongs only to this one.
  EXPECT_TRUE(handler.RegisterRange(0x7FC80100, 0x7FC80200, Reader(), Writer()));
  EXPECT_TRUE(log.Contains("MMIO range 7FC800FC-7FC80200 overlaps 7FC80000-7FC80100"));

  EXPECT_TRUE(handler.UnregisterRange(0x7FC80000));
  // A range is removed by its start address, and a second removal finds nothing.
  EXPECT_FALSE(handler.UnregisterRange(0x7FC80000));
  uint32_t value = 0;
  EXPECT_FALSE(handler.CheckLoad(0x7FC80000, &value));
}

TEST_F(MmioTest, GeneratedCodeWrappersUseTheGlobalHandler) {
  MMIOHandler& global = MMIOHandler::global_handler();
  ASSERT_TRUE(global.RegisterRange(kGpuRegisterPageBase, kGpuRegisterPageBase + 0x1000, Reader(),
                                   Writer()));
  // The register's low half goes out in guest order, which the handler turns back.
  vdk::ppc::MmioStore32(kGpuRegisterPageBase + 0x40, 0x11223344);
  EXPECT_EQ(writes_, (std::vector<Write>{{kGpuRegisterPageBase + 0x40, 0x11223344}}));
  // A load uses the handler's value as it is, and 0 when the handler declines.
  EXPECT_EQ(vdk::ppc::MmioLoad32(kGpuRegisterPageBase + 0x44), 0xA0000044u);
  // One past the last address of the range, so the handler declines.
  EXPECT_EQ(vdk::ppc::MmioLoad32(kGpuRegisterPageBase + 0x1000), 0u);
  // The global handler lives on after this test, and its callback points into the fixture, so the
  // range has to go.
  EXPECT_TRUE(global.UnregisterRange(kGpuRegisterPageBase));
}

}  // namespace

// The game's image description and the mapping table built from its registered functions.
#include <gtest/gtest.h>

#include <image_info.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>

#include "support/guest_test.h"

namespace {

// Checks that the description returned by tavo::ImageInfo() carries the expected addresses and
// sizes, that its mapping table ascends by guest address up to a zero pair, and that the runtime's
// function table accepts the description as a whole.
TEST(ImageInfoTest, DescribesTheConsoleImage) {
  const vdk::PPCImageInfo& info = tavo::ImageInfo();
  EXPECT_EQ(info.code_base, 0x820E0000u);
  EXPECT_EQ(info.code_size, 0x7425E4u);
  EXPECT_EQ(info.image_base, 0x82000000u);
  EXPECT_EQ(info.image_size, 0xCE0000u);
  EXPECT_EQ(info.init_crt_heap, 0);
  EXPECT_EQ(info.on_startup, nullptr);
  EXPECT_EQ(&tavo::ImageInfo(), &info) << "built once";
}

TEST(ImageInfoTest, MappingTableIsSortedServedAndEndsWithAZeroPair) {
  const vdk::PPCFuncMapping* entry = tavo::ImageInfo().func_mappings;
  ASSERT_NE(entry, nullptr);
  // Starting at 0 with a strict comparison also fails a duplicate address. An entry with just one
  // half zero does not end the loop; it is entered and fails a check below.
  uint64_t previous = 0;
  for (; entry->guest != 0 || entry->host != nullptr; ++entry) {
    EXPECT_GT(entry->guest, previous);
    EXPECT_TRUE(vdk::runtime::FunctionTableServes(static_cast<uint32_t>(entry->guest)));
    EXPECT_NE(entry->host, nullptr);
    previous = entry->guest;
  }
  EXPECT_EQ(entry->guest, 0u);
  EXPECT_EQ(entry->host, nullptr);
}

class ImageInfoTableTest : public GuestTest {};

TEST_F(ImageInfoTableTest, FillsTheFunctionTable) {
  EXPECT_TRUE(vdk::runtime::FillFunctionTable(base(), tavo::ImageInfo()));
}

}  // namespace

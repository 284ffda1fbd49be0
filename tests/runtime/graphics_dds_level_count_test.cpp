// A DDS header's level count counts only with its flag: without the flag a file is one level,
// whatever the count word holds.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/dds.h>

#include "support/dds_file_builder.h"

namespace {

namespace gfx = vdk::graphics;

TEST(GraphicsDdsLevelCount, TheCountWordIsReadOnlyWithItsFlag) {
  // 16 x 16 DXT1 with the data of three levels (4 x 4, 2 x 2 and 1 x 1 blocks of 8 bytes).
  std::vector<uint8_t> file = tavo::test::DdsHeader(16, 16, "DXT1", 3);
  tavo::test::AppendCounting(file, 128 + 32 + 8);
  const auto flagged = gfx::ParseDds(file);
  ASSERT_TRUE(flagged.has_value());
  EXPECT_EQ(flagged->levels, 3u);

  tavo::test::PutLittle32(file, 8, 0x1007);  // the count flag (0x20000) cleared, the count kept
  const auto plain = gfx::ParseDds(file);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->levels, 1u);
  EXPECT_EQ(plain->level[0].size, 128u);
}

}  // namespace

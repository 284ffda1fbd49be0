// The graphics resource routines reached as the game reaches them: through the function table at
// their guest addresses.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "runtime/graphics_resource_fixture.h"

namespace {

using vdk::guest::Call;

class GraphicsResourceBindingsTest : public GraphicsResourceTest {
 protected:
  void SetUp() override {
    GraphicsResourceTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(GraphicsResourceBindingsTest, BuffersAreMadeLockedAndReleasedAtTheirAddresses) {
  const uint32_t physical_before = LivePhysicalBlocks();
  // (length, usage, pool) and (length, usage, index format, pool).
  const uint32_t vertices = Call<uint32_t(uint32_t, uint32_t, uint32_t)>(0x82310DC8, 192, 0, 0);
  const uint32_t indices =
      Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x82310F60, 96, 0, 1, 0);
  ASSERT_NE(vertices, 0u);
  ASSERT_NE(indices, 0u);
  using LockFn = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t);
  const uint32_t vertex_data = Call<LockFn>(0x823123A8, vertices, 0, 0, 0);
  EXPECT_EQ(ReadU32(vertices + 16), vertex_data);
  EXPECT_EQ(Call<LockFn>(0x823123A8, vertices, 24, 24, 0x1000), vertex_data + 24);
  EXPECT_EQ(ReadU32(vertices + 12), 2u);  // two locks
  Call<void(uint32_t)>(0x82310F40, vertices);
  EXPECT_EQ(ReadU32(vertices + 12), 0u);
  const uint32_t index_data = Call<LockFn>(0x823124D8, indices, 0, 0, 0);
  EXPECT_EQ(ReadU32(indices + 16), index_data);
  EXPECT_EQ(Call<LockFn>(0x823124D8, indices, 0, 97, 0), 0u);  // past the end
  Call<void(uint32_t)>(0x82311010, indices);
  EXPECT_EQ(ReadU32(indices + 12), 0u);

  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x82311CA8, vertices), 0u);
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x82311CA8, indices), 0u);
  EXPECT_EQ(LivePhysicalBlocks(), physical_before);
}

}  // namespace

// The one-word readers: every entry of each set reads its word of the record it is given.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Reader = uint32_t(uint32_t record);

TEST_F(ComponentTest, EachReaderEntryReadsItsWord) {
  const uint32_t record = Allocate(0x40);
  for (uint32_t i = 0; i < 16; ++i)
    PlantU32(record + 4 * i, 0xA0000000u + 4 * i);
  const struct {
    uint32_t entry, offset;
  } cases[] = {{0x82124288, 0x00}, {0x82122F50, 0x00}, {0x821223A8, 0x04}, {0x82122F58, 0x04},
               {0x821258B0, 0x04}, {0x82124BF8, 0x04}, {0x82122F60, 0x24}, {0x821258B8, 0x24}};
  for (const auto& c : cases) {
    EXPECT_EQ(vdk::guest::Call<Reader>(c.entry, record), 0xA0000000u + c.offset)
        << std::hex << c.entry;
  }
}

}  // namespace
}  // namespace tavo::engine::objects::test

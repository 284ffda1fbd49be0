// The 13-entry table accessor and the active code set.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/values/code_table.h"

namespace {

namespace foundation = tavo::online::foundation;

class CodeTableTest : public OnlineTest {};

TEST_F(CodeTableTest, TableEntryAndTheActiveCodeSet) {
  constexpr uint32_t kTable = 0x82600300;
  // The template argument is the entry size in bytes, so the last entry, 12, lies 12 * 8 = 96 past
  // the table. An index outside 0 to 12, negative ones included, gives 0 instead of an address.
  EXPECT_EQ(foundation::TableEntry<8>(kTable, 0), kTable);
  EXPECT_EQ(foundation::TableEntry<8>(kTable, 12), kTable + 96);
  EXPECT_EQ(foundation::TableEntry<8>(kTable, 13), 0u);
  EXPECT_EQ(foundation::TableEntry<8>(kTable, -1), 0u);
  EXPECT_EQ(foundation::TableEntry<8>(kTable, INT32_MIN), 0u);
  // Indexed by code: 1 to 4, 6 and 7 are active.
  const bool expected[] = {false, true, true, true, true, false, true, true, false, false};
  for (uint32_t code = 0; code < 10; ++code) {
    EXPECT_EQ(foundation::CodeInActiveSet(code), expected[code]) << code;
  }
  EXPECT_FALSE(foundation::CodeInActiveSet(0xFFFFFFFF));
}

}  // namespace

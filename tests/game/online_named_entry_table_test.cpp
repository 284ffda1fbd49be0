// The named-entry table: count, names by index, and lookups ignoring letter case.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/named_entry_table.h"

namespace {

namespace core = tavo::online::core_runtime;

// Two words bound the entries, the first entry's address and the address just past the last, so
// the count comes from their distance: 72 / 24 = 3.
constexpr uint32_t kTable = 0x82600000;    // {first, last}
constexpr uint32_t kEntries = 0x82600100;  // 24-byte entries
constexpr uint32_t kNames = 0x82600400;
constexpr uint32_t kSought = 0x82600500;

class NamedEntryTableTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantString(kNames, "Alpha");
    PlantString(kNames + 0x10, "beta");
    PlantString(kNames + 0x20, "Gamma");
    for (uint32_t i = 0; i < 3; ++i) {
      PlantU32(kEntries + 24 * i, kNames + 0x10 * i);
      PlantU32(kEntries + 24 * i + 4, 0x100 + i);  // the value
    }
    PlantU32(kTable, kEntries);
    PlantU32(kTable + 4, kEntries + 72);
  }
};

TEST_F(NamedEntryTableTest, CountAndNamesByIndex) {
  EXPECT_EQ(core::NamedEntryCount(kTable), 3u);
  EXPECT_EQ(core::NamedEntryNameAt(kTable, 0), kNames);
  EXPECT_EQ(core::NamedEntryNameAt(kTable, 2), kNames + 0x20);
  EXPECT_EQ(core::NamedEntryNameAt(kTable, 3), 0u);
  // 24 * 0xFFFFFFFF wraps to -24 in 32 bits, so an unchecked index would read the word 24 bytes
  // before the first entry.
  EXPECT_EQ(core::NamedEntryNameAt(kTable, 0xFFFFFFFF), 0u);
  // Read as unsigned, a distance of -24 would give a huge count instead of none.
  PlantU32(kTable + 4, kEntries - 24);  // last below first: no entries
  EXPECT_EQ(core::NamedEntryCount(kTable), 0u);
  EXPECT_EQ(core::NamedEntryNameAt(kTable, 0), 0u);
}

TEST_F(NamedEntryTableTest, LookupsIgnoreLetterCase) {
  struct Case {
    const char* name;
    uint32_t entry;  // 0: none
  };
  // "gamm" is a prefix of "Gamma" and must miss, so a match has to cover the whole name.
  for (const Case c : {Case{"alpha", kEntries}, Case{"BETA", kEntries + 24},
                       Case{"Gamma", kEntries + 48}, Case{"gamm", 0}, Case{"delta", 0}}) {
    PlantString(kSought, c.name);
    EXPECT_EQ(core::FindNamedEntry(kTable, kSought), c.entry) << c.name;
    EXPECT_EQ(core::HasNamedEntry(kTable, kSought), c.entry != 0 ? 1u : 0u) << c.name;
    // The value lookup gives the address of the value word at entry + 4, or 0 on a miss, not the
    // value itself.
    EXPECT_EQ(core::FindNamedEntryValue(kTable, kSought), c.entry != 0 ? c.entry + 4 : 0u)
        << c.name;
  }
  EXPECT_EQ(core::FindNamedEntry(kTable, 0), 0u);
  PlantU32(kEntries, 0);  // an entry without a name matches nothing
  PlantString(kSought, "alpha");
  EXPECT_EQ(core::FindNamedEntry(kTable, kSought), 0u);
  // The nameless first entry does not end the search: "beta" is still found in the second, whose
  // value is 0x100 + 1.
  EXPECT_EQ(ReadU32(core::FindNamedEntryValue(kTable, kNames + 0x10)), 0x101u);
}

}  // namespace

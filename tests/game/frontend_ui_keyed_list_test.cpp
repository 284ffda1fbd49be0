// The keyed value list's reset: the head becomes 0 and every entry it dropped is freed to the
// engine allocator once, a list that loops or leads outside guest memory included; afterwards a
// find gives 0 and a new entry is the only one.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "frontend/ui/keyed_list_api.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kHead = 0x82BCE198;  // the list's head word; entries: key, value, next
constexpr uint32_t kEntries = 0x40000000;
// Lies well past entries 0 to 2, which end at kEntries + 0x30, yet inside the committed page, so a
// pushed entry overwrites none of them.
constexpr uint32_t kNewEntry = kEntries + 0x800;
constexpr uint32_t kUnmapped = 0x50000000;

class FrontendUiKeyedListTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kEntries, 0x1000);
    // The address is recorded before the referenced cell is zeroed; after that it could no longer
    // be read back.
    RegisterDouble(tavo::engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t use_second) {
                     frees_.push_back(ref->get());
                     channels_.push_back(use_second);
                     *ref = 0;
                   });
    // Every allocation gives the same block, so a test can push one entry at most before a second
    // would overwrite it.
    RegisterDouble(tavo::engine::memory::kEngineAlloc,
                   [](uint32_t, uint32_t) { return kNewEntry; });
  }
  // Entries sit 16 bytes apart but use 12. The first key half goes in the high 16 bits: 2 and 3
  // make 0x00020003. The returned address can serve as another entry's next word.
  uint32_t Entry(uint32_t n, uint16_t first, uint16_t second, uint32_t value, uint32_t next) {
    const uint32_t entry = kEntries + 16 * n;
    PlantU32(entry, (uint32_t{first} << 16) | second);
    PlantU32(entry + 4, value);
    PlantU32(entry + 8, next);
    return entry;
  }
  std::vector<uint32_t> frees_;
  std::vector<uint32_t> channels_;
};

TEST_F(FrontendUiKeyedListTest, EveryDroppedEntryIsFreedOnce) {
  const uint32_t e0 = kEntries, e1 = kEntries + 16, e2 = kEntries + 32;
  struct Case {
    const char* name;
    uint32_t head;
    uint32_t next[3];  // the next word of entries 0, 1 and 2
    std::vector<uint32_t> freed;
  };
  // The expected frees are in walk order from the head. In the last case the entry at 0xFF8 has
  // its key and value in the page's final 8 bytes, but its next word would start at 0x1000, past
  // the end, so only e0 is freed.
  const Case cases[] = {
      {"empty", 0, {0, 0, 0}, {}},
      {"one", e0, {0, 0, 0}, {e0}},
      {"three", e2, {0, e0, e1}, {e2, e1, e0}},
      {"a loop back to the first", e0, {e1, e2, e0}, {e0, e1, e2}},
      {"an entry naming itself", e1, {0, e1, 0}, {e1}},
      {"a next word outside guest memory", e0, {e1, kUnmapped, 0}, {e0, e1}},
      {"an entry across the end of guest memory", e0, {kEntries + 0xFF8, 0, 0}, {e0}},
  };
  for (const Case& c : cases) {
    frees_.clear();
    channels_.clear();
    for (uint32_t n = 0; n < 3; ++n)
      Entry(n, 1, static_cast<uint16_t>(n), 100 + n, c.next[n]);
    PlantU32(kHead, c.head);
    ui::ClearKeyedValueList();
    EXPECT_EQ(ReadU32(kHead), 0u) << c.name;
    EXPECT_EQ(frees_, c.freed) << c.name;
    // One 0 per freed entry: each free must pass 0 as its second argument.
    EXPECT_EQ(channels_, std::vector<uint32_t>(c.freed.size(), 0u)) << c.name;
  }
}

TEST_F(FrontendUiKeyedListTest, AfterTheResetNothingIsFoundAndANewEntryIsTheOnlyOne) {
  PlantU32(kHead, Entry(0, 2, 3, 77, Entry(1, 4, 5, 88, 0)));
  // Finding the second entry's key first shows that the chain was reachable, so the zeros after
  // the reset mean something.
  EXPECT_EQ(tavo::engine::objects::kFindKeyedListValue(0, 0x00040005), 88u);
  ui::ClearKeyedValueList();
  EXPECT_EQ(tavo::engine::objects::kFindKeyedListValue(0, 0x00020003), 0u);
  EXPECT_EQ(tavo::engine::objects::kFindKeyedListValue(0, 0x00040005), 0u);
  tavo::engine::objects::kPushPairRecord(6, 7, 99);
  EXPECT_EQ(ReadU32(kHead), kNewEntry);
  EXPECT_EQ(ReadU32(kNewEntry), 0x00060007u);
  EXPECT_EQ(ReadU32(kNewEntry + 4), 99u);
  // A next word of 0 shows that the new entry does not link back to the dropped chain.
  EXPECT_EQ(ReadU32(kNewEntry + 8), 0u);
  EXPECT_EQ(tavo::engine::objects::kFindKeyedListValue(0, 0x00060007), 99u);
}

}  // namespace

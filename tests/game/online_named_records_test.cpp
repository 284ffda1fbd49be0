// The named list (copies with their own arrays, teardown, the allocator-shaped pair) and the keyed
// named map (construction with a copied name and an empty map, deletion of a filled map). The
// checking heap reports any block left behind or freed twice.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/remote_calls/named_records.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace coll = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;
namespace str = tavo::online::strings;

constexpr uint32_t kText = 0x82600000;
constexpr uint32_t kSource = 0x82600100;       // NamedList: name, {first, last, end}
constexpr uint32_t kDestination = 0x82600200;
constexpr uint32_t kEntries = 0x82600300;
constexpr uint32_t kName = 0x82600400;         // FrameworkString
constexpr uint32_t kElement = 0x82600500;

class NamedRecordsTest : public OnlineTest {
 protected:
  // A source list named "peers" holding `count` entries 100, 101, ... in a planted array.
  void PlantSource(uint32_t count) {
    PlantString(kText, "peers");
    str::StringFromCString(kSource, kText);
    for (uint32_t i = 0; i < count; ++i) PlantU32(kEntries + 4 * i, 100 + i);
    PlantU32(kSource + 4, count == 0 ? 0 : kEntries);
    PlantU32(kSource + 8, count == 0 ? 0 : kEntries + 4 * count);
    PlantU32(kSource + 12, count == 0 ? 0 : kEntries + 4 * count);
  }
};

TEST_F(NamedRecordsTest, CopiesHaveArraysOfTheirOwn) {
  for (const uint32_t count : {0u, 3u}) {
    SCOPED_TRACE(count);
    PlantSource(count);
    EXPECT_EQ(rc::CopyNamedList(kDestination, kSource), kDestination);
    EXPECT_EQ(ReadString(ReadU32(kDestination)), "peers");
    EXPECT_NE(ReadU32(kDestination), ReadU32(kSource));
    const uint32_t first = ReadU32(kDestination + 4);
    EXPECT_EQ(ReadU32(kDestination + 8) - first, 4 * count);
    if (count == 0) { EXPECT_EQ(first, 0u); }
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(ReadU32(first + 4 * i), 100 + i);
    if (count != 0) { EXPECT_NE(first, kEntries); }

    rc::AllocatorDestroyNamedList(0, kDestination);
    EXPECT_EQ(ReadU32(kDestination + 4), 0u);  // the vector's words cleared
    EXPECT_EQ(ReadU32(kDestination + 8), 0u);
    EXPECT_EQ(ReadU32(kDestination + 12), 0u);
    str::StringDestroy(kSource);
  }
}

TEST_F(NamedRecordsTest, TheAllocatorShapedConstructionSkipsANullDestination) {
  PlantSource(2);
  rc::AllocatorConstructNamedList(0, 0, kSource);  // nothing
  rc::AllocatorConstructNamedList(0, kDestination, kSource);
  EXPECT_EQ(ReadU32(ReadU32(kDestination + 4) + 4), 101u);
  rc::DestroyNamedList(kDestination);
  str::StringDestroy(kSource);
}

TEST_F(NamedRecordsTest, TheKeyedNamedMap) {
  PlantString(kText, "session");
  str::StringFromCString(kName, kText);
  const uint32_t record = core::FrameworkNew(16, 0, 0);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(rc::ConstructKeyedNamedMap(record, 0x1234, kName), record);
  EXPECT_EQ(ReadU32(record), 0x1234u);
  EXPECT_EQ(ReadString(ReadU32(record + 4)), "session");
  EXPECT_NE(ReadU32(record + 4), ReadU32(kName));
  const uint32_t head = ReadU32(record + 8);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(ReadU32(record + 12), 0u);
  PlantU32(kElement, 7);
  ASSERT_NE(coll::ContainerTreeInsertAt(record + 8, head, true, kElement, 8), 0u);
  EXPECT_EQ(ReadU32(record + 12), 1u);

  EXPECT_EQ(rc::DeleteKeyedNamedMap(record, 1), record);  // node, head, name and record freed
  str::StringDestroy(kName);
  rc::EmptyOperation(record);
}

TEST_F(NamedRecordsTest, ForgedEntryVectorsCopyNoEntries) {
  // The source's {first, last}: arrays outside guest memory or running past the committed end,
  // a last before the first and a count of a quarter of the address space copy no entry; a
  // length that is not a whole number of words copies the whole words.
  constexpr uint32_t kPage = 0xF2FFF000;
  constexpr uint32_t kOutside = 0xF3F00000;
  Commit(kPage, 0x1000);
  struct Case {
    const char* name;
    uint32_t first;
    uint32_t last;
    uint32_t copied;
  };
  const Case cases[] = {
      {"outside memory", kOutside, kOutside + 8, 0},
      {"past the committed end", kPage + 0xFF8, kPage + 0x1008, 0},
      {"last before first", kEntries + 8, kEntries, 0},
      {"a billion words", kEntries, kEntries + 0x40000000, 0},
      {"a word and a half", kEntries, kEntries + 6, 1},
  };
  PlantSource(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kSource + 4, c.first);
    PlantU32(kSource + 8, c.last);
    PlantU32(kSource + 12, c.last);
    EXPECT_EQ(rc::CopyNamedList(kDestination, kSource), kDestination);
    EXPECT_EQ(ReadString(ReadU32(kDestination)), "peers");
    const uint32_t first = ReadU32(kDestination + 4);
    EXPECT_EQ(ReadU32(kDestination + 8) - first, 4 * c.copied);
    if (c.copied != 0) { EXPECT_EQ(ReadU32(first), 100u); }
    rc::DestroyNamedList(kDestination);
  }
  str::StringDestroy(kSource);
}

}  // namespace

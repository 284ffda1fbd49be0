// The keyed pool of per-object constant blocks: the lookup, its new-record flag and its bound.
#include <vdk/guest/guest.h>

#include "resource/mesh/mesh_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_records.h"
#include "resource_mesh_vertex_constants_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

// Checks the lookup FindKeyedBlock over records planted in guest memory, where word 0 of a record
// is its mark and word 1 its key. A record whose mark equals the word at kInUseMark is taken;
// another mark means free. The walk stops at the first record that is free or holds the key, and
// the byte at kNewRecordFlag tells the two apart. The lookup does not claim a free record: the
// caller writes the mark and key.
constexpr uint32_t kInUseMark = 0x82CDE400;
constexpr uint32_t kNewRecordFlag = 0x82CDE404;

class ObjectConstantsTest : public VertexConstantsTest {
 protected:
  static constexpr uint32_t kPool = kScratch + 0x98000;  // records of 8200 bytes
};

// ---- The keyed pool ----------------------------------------------------------------------------

TEST_F(ObjectConstantsTest, TheLookupTakesTheFirstFreeRecordOrTheKeysOwn) {
  const auto record = [](uint32_t n) { return kPool + 8200 * n; };
  const auto plant = [&](uint32_t n, uint32_t mark, uint32_t key) {
    PlantU32(record(n), mark);
    PlantU32(record(n) + 4, key);
  };
  struct Case {
    const char* name;
    uint32_t mark1, key1;
    uint32_t count, key;
    uint32_t found;
    uint8_t new_record;
  };
  // With keys 5, free, 7 and a search for 7, the walk stops at record 1 and flags it new, although
  // record 2 holds the key.
  const Case cases[] = {
      {"the key's record", 0x11, 0, 3, 5, record(0), 0},
      {"a free record before the key's", 0x11, 0, 3, 7, record(1), 1},
      {"the key's record past the others", 0x55, 9, 3, 7, record(2), 0},
      {"a full pool", 0x55, 9, 3, 8, 0, 1},
      {"the walk ends at the count", 0x55, 9, 2, 7, 0, 1},
      {"no records", 0x11, 0, 0, 5, 0, 1},
  };
  PlantU32(kInUseMark, 0x55);
  for (const Case& c : cases) {
    plant(0, 0x55, 5);
    plant(1, c.mark1, c.key1);
    plant(2, 0x55, 7);
    // 0xEE is neither answer, so a 0 or a 1 afterwards was written by this lookup.
    PlantU8(kNewRecordFlag, 0xEE);
    EXPECT_EQ(FindKeyedBlock(8200, kPool, c.count, c.key), c.found) << c.name;
    EXPECT_EQ(ReadU8(kNewRecordFlag), c.new_record) << c.name;
  }
}

TEST_F(ObjectConstantsTest, AHugeCountNeverWalksPastTheEndOfMemory) {
  // Less than one record fits below 2^32: nothing is read.
  EXPECT_EQ(FindKeyedBlock(8200, 0xFFFFE000, 0xFFFFFFFF, 1), 0u);
  EXPECT_EQ(ReadU8(kNewRecordFlag), 1u);
}

TEST_F(ObjectConstantsTest, AClaimedRecordIsFoundAgain) {
  PlantU32(kInUseMark, 0x55);
  // Mark 0 differs from 0x55, which makes record 0 free.
  PlantU32(kPool, 0);
  EXPECT_EQ(FindKeyedBlock(0, kPool, 100, 42), kPool);  // the record size is not read
  EXPECT_EQ(ReadU8(kNewRecordFlag), 1u);
  PlantU32(kPool, 0x55);
  PlantU32(kPool + 4, 42);
  EXPECT_EQ(FindKeyedBlock(8200, kPool, 100, 42), kPool);
  EXPECT_EQ(ReadU8(kNewRecordFlag), 0u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test

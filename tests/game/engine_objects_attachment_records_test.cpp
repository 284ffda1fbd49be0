// Attachment records (400 bytes, links +0x184 next, +0x188 previous, +0x18C owning list) and
// named attachment lists (288 bytes: +0 first, +4 last, +8 count, +0x0C next list, +0x18 byte,
// +0x1C word, +0x20 name of up to 256 bytes).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

class AttachmentRecords : public ObjectServicesTest {};

TEST_F(AttachmentRecords, ResetClearsTheBindingFieldsOnly) {
  const uint32_t record = Allocate(400, 0xA7);
  vdk::guest::Call<void(uint32_t)>(0x82131620, record);
  std::set<uint32_t> cleared;
  for (uint32_t w :
       {0x008u, 0x10Cu, 0x118u, 0x124u, 0x130u, 0x138u, 0x140u, 0x148u, 0x150u, 0x154u,
        0x158u, 0x15Cu, 0x164u, 0x168u, 0x16Cu, 0x170u, 0x174u, 0x178u, 0x17Cu, 0x180u})
    for (uint32_t k = 0; k < 4; ++k)
      cleared.insert(w + k);
  cleared.insert({0x12A, 0x12B, 0x00C, 0x11C, 0x11D, 0x11E, 0x11F, 0x120, 0x121,
                  0x122, 0x128, 0x12C, 0x12D, 0x12E, 0x134, 0x13C, 0x144, 0x14C,
                  0x14D, 0x14E, 0x14F, 0x160, 0x161, 0x162, 0x163});
  const std::vector<uint8_t> bytes = ReadBytes(record, 400);
  for (uint32_t offset = 0; offset < 400; ++offset)
    EXPECT_EQ(bytes[offset], cleared.count(offset) ? 0 : 0xA7) << std::hex << offset;

  const uint32_t created = vdk::guest::Call<uint32_t()>(0x821318C0);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{400, 0}}));
  EXPECT_EQ(ReadU8(created + 0x12C), 0);
}

TEST_F(AttachmentRecords, NamedListsAndTheirRelease) {
  PlantString(0x82300000, "crate_group");
  const uint32_t list = vdk::guest::Call<uint32_t(uint32_t)>(0x821319E0, 0x82300000);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{288, 0}}));
  EXPECT_EQ(ReadString(list + 0x20), "crate_group");
  for (uint32_t w : {0u, 4u, 8u, 0x1Cu})
    EXPECT_EQ(ReadU32(list + w), 0u) << w;
  EXPECT_EQ(ReadU8(list + 0x18), 0);

  // Three records linked through +0x184.
  std::vector<uint32_t> records;
  for (int k = 0; k < 3; ++k)
    records.push_back(Allocate(400));
  for (size_t k = 0; k < 3; ++k) {
    PlantU32(records[k] + 0x184, k + 1 < 3 ? records[k + 1] : 0);
    PlantU32(records[k] + 0x188, k > 0 ? records[k - 1] : 0);
    PlantU32(records[k] + 0x18C, list);
  }
  PlantU32(list, records[0]);
  PlantU32(list + 4, records[2]);
  PlantU32(list + 8, 3);
  vdk::guest::Call<void(uint32_t)>(0x82131D38, list);
  EXPECT_EQ(releases_,
            (std::vector<Release>{{records[0], 0}, {records[1], 0}, {records[2], 0}, {list, 0}}));
  EXPECT_EQ(ReadU32(list), 0u);
  EXPECT_EQ(ReadU32(list + 4), 0u);
  EXPECT_EQ(ReadU32(list + 8), 0u);
  EXPECT_EQ(ReadU32(records[1] + 0x184), 0u);
  EXPECT_EQ(ReadU32(records[1] + 0x18C), 0u);
}

TEST_F(AttachmentRecords, ALongNameIsCutToItsField) {
  const std::string name(300, 'n');
  PlantString(0x82300000, name);
  PlantU32(0x82300000 + 400, 0);
  const uint32_t list = vdk::guest::Call<uint32_t(uint32_t)>(0x821319E0, 0x82300000);
  EXPECT_EQ(ReadString(list + 0x20), std::string(255, 'n'));
  EXPECT_EQ(ReadU8(list + 0x20 + 255), 0);
}

TEST_F(AttachmentRecords, ResetNamedList) {
  const uint32_t list = Allocate(288, 0x33);
  vdk::guest::Call<void(uint32_t)>(0x821318F0, list);
  for (uint32_t w : {0u, 4u, 8u, 0x1Cu})
    EXPECT_EQ(ReadU32(list + w), 0u) << w;
  EXPECT_EQ(ReadU8(list + 0x18), 0);
  EXPECT_EQ(ReadU32(list + 0x0C), 0x33333333u);  // the chain stays
  EXPECT_EQ(ReadU8(list + 0x19), 0x33);
}

}  // namespace
}  // namespace tavo::engine::objects::test

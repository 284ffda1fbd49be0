// Small records of the object layer: the flagged list (header first, last, count at 0x82C06814;
// records +0 next, +4 previous, +8 owning header, +0x0C key, +0x10 flag), the descriptor's held
// bit (0x40 of +0x29), the two-word records, the keyed lookup list (head word 0x82BCE198; nodes
// +0 key, +4 value, +8 next), the motion carrier (object +8 the motion link, link +0 the motion
// record, record +0x148 its second buffer: +0x04 flags, +0xA4 carrier) and the pool-owner test.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"
#include "support/log_capture.h"

namespace tavo::engine::objects::test {
namespace {

constexpr uint32_t kFlagged = 0x82C06814;

class SmallRecords : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x82296510, [this](uint32_t, uint32_t, uint32_t, uint32_t code, uint32_t, uint32_t,
                           uint32_t, uint32_t) { raised_.push_back(code & 0xFFFF); });
  }
  // A game object with a descriptor and a node that carries it.
  uint32_t NewObjectNode() {
    const uint32_t node = Allocate(128);
    const uint32_t object = Allocate(44);
    const uint32_t descriptor = Allocate(100);
    PlantU32(node, 2);
    PlantU32(node + 4, object);
    PlantU32(object + 4, descriptor);
    return node;
  }
  uint32_t DescriptorOf(uint32_t node) { return ReadU32(ReadU32(node + 4) + 4); }
  std::vector<uint32_t> raised_;
};

TEST_F(SmallRecords, FlaggedRecordsAppendAndFlagByKey) {
  PlantU32(kFlagged, 0);
  PlantU32(kFlagged + 4, 0);
  PlantU32(kFlagged + 8, 0);
  for (uint32_t key : {0x11u, 0x22u, 0x11u})
    vdk::guest::Call<void(uint32_t)>(0x82132940, key);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{20, 0}, {20, 0}, {20, 0}}));
  const uint32_t a = ReadU32(kFlagged), b = ReadU32(a), c = ReadU32(b);
  EXPECT_EQ(ReadU32(kFlagged + 4), c);
  EXPECT_EQ(ReadU32(kFlagged + 8), 3u);
  EXPECT_EQ(ReadU32(c), 0u);
  EXPECT_EQ(ReadU32(c + 4), b);
  EXPECT_EQ(ReadU32(b + 4), a);
  EXPECT_EQ(ReadU32(a + 4), 0u);
  EXPECT_EQ(ReadU32(a + 8), kFlagged);
  EXPECT_EQ(ReadU32(c + 0x0C), 0x11u);

  using Fn = void(uint32_t, uint32_t);
  vdk::guest::Call<Fn>(0x82132860, 0x11, 0x101);  // the low byte: 1
  EXPECT_EQ(ReadU8(a + 0x10), 1);
  EXPECT_EQ(ReadU8(b + 0x10), 0);
  EXPECT_EQ(ReadU8(c + 0x10), 1);
  EXPECT_TRUE(raised_.empty());

  const std::vector<uint8_t> before = ReadBytes(a, 20);
  vdk::guest::Call<Fn>(0x82132860, 0x33, 1);  // no match: error 73, nothing changes
  EXPECT_EQ(raised_, std::vector<uint32_t>{73});
  EXPECT_EQ(ReadBytes(a, 20), before);
}

TEST_F(SmallRecords, HeldBitOfTheDescriptor) {
  const uint32_t node = NewObjectNode();
  const uint32_t descriptor = DescriptorOf(node);
  PlantU8(descriptor + 0x29, 0xBF);
  using Get = uint32_t(uint32_t);
  EXPECT_EQ(vdk::guest::Call<Get>(0x82132A68, node), 0u);
  EXPECT_EQ(vdk::guest::Call<Get>(0x821327F8, descriptor), 0u);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821327C8, descriptor, 2);
  EXPECT_EQ(ReadU8(descriptor + 0x29), 0xFF);
  EXPECT_EQ(vdk::guest::Call<Get>(0x82132A68, node), 1u);
  EXPECT_EQ(vdk::guest::Call<Get>(0x821327F8, descriptor), 1u);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821327C8, descriptor, 0x100);
  EXPECT_EQ(ReadU8(descriptor + 0x29), 0xBF);
}

TEST_F(SmallRecords, TwoWordRecords) {
  const uint32_t record = vdk::guest::Call<uint32_t()>(0x821315F0);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{20, 0}}));
  using Set = void(uint32_t, uint32_t);
  PlantU32(record + 8, 0x99);
  vdk::guest::Call<Set>(0x82131330, record, 0x10);
  vdk::guest::Call<Set>(0x82131308, record, 0x20);
  EXPECT_EQ(ReadU32(record), 0x10u);
  EXPECT_EQ(ReadU32(record + 4), 0x20u);
  vdk::guest::Call<Set>(0x82131338, record, 0);  // 0: only +0
  EXPECT_EQ(ReadU32(record), 0u);
  EXPECT_EQ(ReadU32(record + 4), 0x20u);
  vdk::guest::Call<Set>(0x82131338, record, 0x30);
  EXPECT_EQ(ReadU32(record), 0x30u);
  EXPECT_EQ(ReadU32(record + 4), 0x30u);
  vdk::guest::Call<void(uint32_t)>(0x821315B0, record);
  EXPECT_EQ(ReadU32(record), 0u);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  EXPECT_EQ(ReadU32(record + 8), 0x99u);
  vdk::guest::Call<void(uint32_t)>(0x821315C0, record);
  vdk::guest::Call<void(uint32_t)>(0x821312D8, 0x82345670);
  EXPECT_EQ(releases_, (std::vector<Release>{{record, 0}, {0x82345670, 0}}));
}

TEST_F(SmallRecords, KeyedLookupList) {
  const uint32_t a = Allocate(12), b = Allocate(12);
  PlantU32(a, 5);
  PlantU32(a + 4, 0x500);
  PlantU32(a + 8, b);
  PlantU32(b, 7);
  PlantU32(b + 4, 0x700);
  PlantU32(0x82BCE198, a);
  using Fn = uint32_t(uint32_t, uint32_t);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x821332F8, 0xDEAD, 7), 0x700u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x821332F8, 0, 5), 0x500u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x821332F8, 0, 6), 0u);
}

TEST_F(SmallRecords, MotionCarrier) {
  const uint32_t node = NewObjectNode();
  const uint32_t object = ReadU32(node + 4);
  const uint32_t link = Allocate(12);
  const uint32_t motion = Allocate(0x14C);
  const uint32_t buffer = Allocate(0xA8);
  PlantU32(object + 8, link);
  PlantU32(link, motion);
  PlantU32(motion + 0x148, buffer);
  PlantU32(buffer + 4, 0x00011001);

  // The carrier: a plain node under a game object's node.
  const uint32_t holder = NewObjectNode();
  const uint32_t plain = Allocate(128);
  PlantU32(plain, 1);
  PlantU32(plain + 28, holder);
  using Set = void(uint32_t, uint32_t);
  using Get = uint32_t(uint32_t);
  vdk::guest::Call<Set>(0x82132DC0, node, plain);
  EXPECT_EQ(ReadU32(buffer + 0xA4), plain);
  EXPECT_EQ(ReadU32(buffer + 4), 0x00011001u);
  EXPECT_EQ(vdk::guest::Call<Get>(0x82132E28, node), holder);

  PlantU32(ReadU32(holder + 4) + 4, 0);  // the carrier object lost its descriptor
  EXPECT_EQ(vdk::guest::Call<Get>(0x82132E28, node), 0u);
  EXPECT_EQ(ReadU32(buffer + 0xA4), 0u);

  vdk::guest::Call<Set>(0x82132DC0, node, plain);
  PlantU32(holder, 1);  // no game-object node above the carrier
  EXPECT_EQ(vdk::guest::Call<Get>(0x82132E28, node), 0u);

  vdk::guest::Call<Set>(0x82132DC0, node, 0);
  EXPECT_EQ(ReadU32(buffer + 0xA4), 0u);
  EXPECT_EQ(ReadU32(buffer + 4), 0x00001001u);

  PlantU32(motion + 0x148, 0);  // no second buffer
  EXPECT_EQ(vdk::guest::Call<Get>(0x82132E28, node), 0u);
  PlantU32(object + 8, 0);  // no motion link
  EXPECT_EQ(vdk::guest::Call<Get>(0x82132E28, node), 0u);
}

TEST_F(SmallRecords, SpawnedByComparesThePoolOwner) {
  RegisterDouble<uint32_t(uint32_t)>(
      0x82129218, [](uint32_t node) { return node == 0x82500000 ? 0u : 0x82510000u; });
  using Fn = uint32_t(uint32_t, uint32_t);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82129328, 0x82500100, 0x82510000), 1u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82129328, 0x82500100, 0x82520000), 0u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82129328, 0x82500000, 0), 0u);  // owner 0 even for owner 0
}

}  // namespace
}  // namespace tavo::engine::objects::test

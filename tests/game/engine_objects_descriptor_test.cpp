// The descriptor component: creation and its defaults, the reset modes against the snapshot, the
// saved-value registrations, the template link and the field accessors.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// These tests plant an object, its descriptor, an animation component and a node in guest memory,
// call the descriptor functions and compare fields at literal offsets. Calls that leave the
// descriptor, such as errors, saved-value registrations and placements, are doubles that append
// text to one log, so their order is checked together with their arguments. Live fields and their
// snapshot copies sit in the same 100-byte record: creation and the snapshot call fill the copies,
// and the reset modes and counter services read them back. Node functions start at the node and go
// through its object, so tests cut one of these links to check the fallbacks.
inline constexpr uint32_t kPersistentTable = 0x82BFF7C0;
inline constexpr uint32_t kIsSpawnable = 0x821284D8;
inline constexpr uint32_t kPlaceInVolume = 0x8211FB58;
inline constexpr uint32_t kDistinguished = 0x82131318;
inline constexpr uint32_t kRecordNode = 0x82131310;

// Replaces the functions outside the descriptor that its reset and drop paths consult, so a test
// sets their answers through spawnable_ and distinguished_.
class DescriptorTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    // The lambda reads the member at call time, so a test can change the answer between calls.
    RegisterDouble<uint32_t(uint32_t)>(kIsSpawnable, [this](uint32_t) { return spawnable_; });
    RegisterDouble<void(uint32_t, uint32_t)>(kPlaceInVolume, [this](uint32_t node, uint32_t at) {
      Note("place " + Hex(node) + " " + Hex(at));
    });
    RegisterDouble<uint32_t()>(kDistinguished, [this] { return distinguished_; });
    // Returns the record's word +4, which is where a test plants the node of the distinguished
    // record.
    RegisterDouble<uint32_t(uint32_t)>(kRecordNode,
                                       [this](uint32_t record) { return ReadU32(record + 4); });
  }

  // An object with a descriptor, an animation component whose +0x6C points to a global
  // transform, and a node.
  void MakeObject() {
    // Each call takes new blocks and overwrites the members, so addresses kept from an earlier
    // call belong to the previous object. The descriptor starts out zeroed, not with the creation
    // defaults; its kind, for example, is 0.
    object_ = NewObject();
    descriptor_ = Allocate(100);
    core_ = Allocate(0x200);
    global_ = Allocate(84);
    node_ = NewObjectNode(object_);
    PlantU32(object_, core_);
    PlantU32(object_ + 4, descriptor_);
    PlantU32(core_ + 0x6C, global_);
    // The links run both ways: the node leads to the object through +4, and the descriptor leads
    // back to the node through +0x0C.
    PlantU32(descriptor_ + 0x0C, node_);
  }

  // Non-zero makes reset modes 2 and 5 skip the placement.
  uint32_t spawnable_ = 0;
  // Address of the distinguished record, or 0 when there is none.
  uint32_t distinguished_ = 0;
  uint32_t object_ = 0;
  uint32_t descriptor_ = 0;
  uint32_t core_ = 0;
  uint32_t global_ = 0;
  uint32_t node_ = 0;
};

TEST_F(DescriptorTest, CreationAllocatesTheDefaultsAndTakesTheSnapshot) {
  const uint32_t object = NewObject();
  kCreateDescriptorComponent(vdk::GuestPtr<GameObject>(object));

  const uint32_t d = ReadU32(object + 4);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 0}}));
  // The snapshot byte +0x36 equals the flags default 0x02, so the snapshot has to be taken after
  // the defaults are stored. The 70 and 80 at +0x2A and +0x2B are also what the node getters
  // return for an object without a descriptor.
  const std::vector<std::pair<uint32_t, uint8_t>> bytes = {
      {0x10, 5},  {0x11, 2}, {0x1D, 0}, {0x1E, 0},    {0x29, 0x02}, {0x2A, 70},
      {0x2B, 80}, {0x34, 0}, {0x35, 0}, {0x36, 0x02}, {0x37, 70}};
  for (const auto& [offset, value] : bytes)
    EXPECT_EQ(ReadU8(d + offset), value) << offset;
  EXPECT_EQ(ReadU32(d + 0x24), 0u);
  EXPECT_EQ(kGetDescriptorSize(), 100u);
  // Creation raises no error and registers no saved value.
  EXPECT_TRUE(log_.empty());
}

TEST_F(DescriptorTest, CreationChecksTheObjectAndKeepsAFilledSlot) {
  kCreateDescriptorComponent(vdk::GuestPtr<GameObject>(0));
  // Error 14 reports a missing object and error 13 below a slot already in use; each is preceded
  // by a clear of context 0.
  EXPECT_EQ(log_, (Log{"clear 0", "error 14"}));

  log_.clear();
  const uint32_t object = NewObject();
  PlantU32(object + 4, 0x82500000);
  kCreateDescriptorComponent(vdk::GuestPtr<GameObject>(object));
  EXPECT_EQ(log_, (Log{"clear 0", "error 13"}));
  // The existing component stays in place and nothing is allocated, so a repeated creation does
  // not leak or replace it.
  EXPECT_EQ(ReadU32(object + 4), 0x82500000u);
  EXPECT_TRUE(allocations_.empty());
}

TEST_F(DescriptorTest, SnapshotCopiesTheChangeableFields) {
  MakeObject();
  PlantU8(descriptor_ + 0x1D, 9);
  PlantU8(descriptor_ + 0x1E, 12);
  PlantU8(descriptor_ + 0x29, 0xFD);
  PlantU32(descriptor_ + 0x20, 0x80000011);
  PlantU32(descriptor_ + 0x24, 0x1234);
  kSnapshotDescriptorState(vdk::GuestPtr<DescriptorComponent>(descriptor_));
  EXPECT_EQ(ReadU8(descriptor_ + 0x34), 9);
  EXPECT_EQ(ReadU8(descriptor_ + 0x35), 12);
  // The flags are masked before they are copied: 0xFD keeps only 0x05. Together with the 0x02
  // copied at creation this makes the mask 0x07, so the higher state bits are not part of the
  // snapshot.
  EXPECT_EQ(ReadU8(descriptor_ + 0x36), 0x05);
  EXPECT_EQ(ReadU32(descriptor_ + 0x2C), 0x80000011u);
  EXPECT_EQ(ReadU32(descriptor_ + 0x30), 0x1234u);
}

// One row of the reset table: the inputs planted before the call, then the fields and log lines
// expected after it. Values that are the same for all rows are planted in the loop.
struct ResetCase {
  const char* name;
  uint32_t mode;
  uint8_t kind;
  uint8_t flags;
  uint32_t behaviour;           // live +0x20
  uint32_t behaviour_snapshot;  // +0x2C
  bool persistent;
  uint32_t spawnable;
  uint8_t expected_flags;
  uint8_t expected_counter;
  bool words_restored;
  bool placed;
  int counter_saves;  // the three counter bytes registered
  bool bit_saved;     // the kind-5 flag bit registered
};

TEST_F(DescriptorTest, ResetModesRestoreAndAdvanceTheState) {
  // When this bit is set in the restored behaviour flags, the counter is kept. This is why mode 2
  // gives 3 without it and 7 with it.
  constexpr uint32_t kTop = 0x80000000;
  // The live counter is 7 and its snapshot 3, so the expected counter tells which one won. The
  // flags snapshot is 0x05 and replaces just the low three bits: in the persistent mode 1 row 0x08
  // becomes 0x0D. Mode 3 toggles bit 0x02 by bit 0 for kind 5 and leaves kind 2 alone. Mode 4
  // holds an object with flags 0x01, which is not placed, while 0x03 becomes 0x02 and is placed.
  // Mode 6 changes none of the fields that vary here.
  const ResetCase cases[] = {
      {"mode 0 takes a snapshot", 0, 2, 0x00, 0, 0, false, 0, 0x00, 7, false, false, 0, false},
      {"mode 0 after mode 1", 0, 2, 0x08, 0, 0, false, 0, 0x08, 3, false, false, 0, false},
      {"mode 1 ordinary", 1, 2, 0x00, kTop, 0, false, 0, 0x02, 7, false, false, 1, false},
      {"mode 1 persistent kind 5", 1, 5, 0x08, 0, kTop, true, 0, 0x0D, 7, true, false, 1, true},
      {"mode 2", 2, 2, 0x01, 0, 0, false, 0, 0x05, 3, true, true, 0, false},
      {"mode 2 spawnable, counter kept", 2, 2, 0x01, 0, kTop, false, 1, 0x05, 7, true, false, 0,
       false},
      {"mode 3 kind 5 bit 0 set", 3, 5, 0x03, 0, 0, false, 0, 0x01, 7, false, true, 0, false},
      {"mode 3 kind 5 bit 0 clear", 3, 5, 0x00, 0, 0, false, 0, 0x02, 7, false, true, 0, false},
      {"mode 3 kind 2", 3, 2, 0x00, 0, 0, false, 0, 0x00, 7, false, true, 0, false},
      {"mode 4 held", 4, 2, 0x01, 0, 0, false, 0, 0x01, 3, true, false, 0, false},
      {"mode 4", 4, 2, 0x03, 0, 0, false, 0, 0x02, 3, true, true, 0, false},
      {"mode 4 counter kept", 4, 2, 0x00, 0, kTop, false, 0, 0x02, 7, true, true, 0, false},
      {"mode 5", 5, 2, 0x01, 0, 0, false, 0, 0x03, 7, false, true, 0, false},
      {"mode 5 spawnable", 5, 2, 0x01, 0, 0, false, 1, 0x01, 7, false, false, 0, false},
      {"mode 6", 6, 2, 0x01, 0, 0, false, 0, 0x01, 7, false, false, 0, false},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // A fresh object per row keeps the results of one reset out of the next.
    MakeObject();
    spawnable_ = c.spawnable;
    // The table's first word is 1 or 0 and the object's address follows it, so the address is
    // present in both cases and the first word alone decides.
    PlantU32(kPersistentTable, c.persistent ? 1 : 0);
    PlantU32(kPersistentTable + 4, object_);
    PlantU8(descriptor_ + 0x11, c.kind);
    PlantU8(descriptor_ + 0x29, c.flags);
    // A non-zero start value makes the clearing of this word visible; it is expected to be 0 after
    // each mode, mode 6 included.
    PlantU32(descriptor_ + 0x14, 0x55);
    PlantU8(descriptor_ + 0x1D, 7);
    PlantU8(descriptor_ + 0x34, 3);
    PlantU8(descriptor_ + 0x36, 0x05);
    PlantU32(descriptor_ + 0x20, c.behaviour);
    PlantU32(descriptor_ + 0x2C, c.behaviour_snapshot);
    // Different live and snapshot words show whether the reset copied the snapshot back.
    PlantU32(descriptor_ + 0x24, 0xAAAA);
    PlantU32(descriptor_ + 0x30, 0xBBBB);

    kResetDescriptorComponent(vdk::GuestPtr<GameObject>(object_), c.mode);

    EXPECT_EQ(ReadU32(descriptor_ + 0x14), 0u);
    EXPECT_EQ(ReadU8(descriptor_ + 0x29), c.expected_flags);
    EXPECT_EQ(ReadU8(descriptor_ + 0x1D), c.expected_counter);
    EXPECT_EQ(ReadU32(descriptor_ + 0x24), c.words_restored ? 0xBBBBu : 0xAAAAu);
    EXPECT_EQ(ReadU32(descriptor_ + 0x20), c.words_restored ? c.behaviour_snapshot : c.behaviour);
    Log expected;
    // The log compares in order: the flag bit is registered first, then the three counter bytes,
    // and the placement comes last. Hex prints no prefix, so the tags 200 and 80 are 0x200 and
    // 0x80.
    if (c.bit_saved) expected.push_back("save bits " + Hex(descriptor_ + 0x29) + " 1 200");
    // Both mode 1 rows end with the top behaviour bit set, one from its live word and one from the
    // snapshot, and both register the counter bytes.
    for (int i = 0; i < c.counter_saves; ++i) {
      for (uint32_t offset : {0x1Du, 0x1Eu, 0x1Fu})
        expected.push_back("save byte " + Hex(descriptor_ + offset) + " 80");
    }
    // The position handed to the placement lies at +0x34 of the global transform that the
    // animation component points to.
    if (c.placed) expected.push_back("place " + Hex(node_) + " " + Hex(global_ + 0x34));
    EXPECT_EQ(log_, expected);
  }
}

TEST_F(DescriptorTest, ResetOfAMissingDescriptorReportsAndStops) {
  const uint32_t object = NewObject();
  kResetDescriptorComponent(vdk::GuestPtr<GameObject>(object), 2);
  kResetDescriptorComponent(vdk::GuestPtr<GameObject>(0), 2);
  // A missing descriptor gives error 15 and a missing object error 14. In both cases the reset
  // stops before any placement or registration, even though mode 2 would place the object.
  EXPECT_EQ(log_, (Log{"clear 0", "error 15", "clear 0", "error 14"}));
}

TEST_F(DescriptorTest, RegistryEntriesOfTheCounterAndTheKindFiveFlag) {
  MakeObject();
  const vdk::GuestPtr<DescriptorComponent> d(descriptor_);
  // The planted descriptor is still zeroed, so its kind is 0 and both flag functions return
  // without touching the registry.
  kRegisterDescriptorFlagBit(d);  // kind 0: nothing
  kDropDescriptorFlagBit(d);
  EXPECT_TRUE(log_.empty());
  PlantU8(descriptor_ + 0x11, 5);
  kRegisterDescriptorFlagBit(d);
  kDropDescriptorFlagBit(d);
  kSaveDescriptorCounterBytes(d);
  kDropDescriptorCounterBytes(d);
  const std::string f = Hex(descriptor_ + 0x29);
  const std::string a = Hex(descriptor_ + 0x1D);
  const std::string b = Hex(descriptor_ + 0x1E);
  const std::string c = Hex(descriptor_ + 0x1F);
  // A drop must use the same address and tag as the save. The flag bit needs its mask only when it
  // is saved.
  EXPECT_EQ(log_, (Log{"save bits " + f + " 1 200", "drop " + f + " 200", "save byte " + a + " 80",
                       "save byte " + b + " 80", "save byte " + c + " 80", "drop " + a + " 80",
                       "drop " + b + " 80", "drop " + c + " 80"}));
}

TEST_F(DescriptorTest, DroppingTheCountersOnlyForTheDistinguishedObject) {
  MakeObject();
  PlantU8(descriptor_ + 0x11, 5);
  const uint32_t record = Allocate(20);
  // The record names a node of a different object, so only the kind 5 flag entry is dropped and
  // the counter entries stay registered.
  PlantU32(record + 4, NewObjectNode(NewObject()));
  distinguished_ = record;
  kDropObjectCounters(vdk::GuestPtr<GameObject>(object_));
  EXPECT_EQ(log_, (Log{"drop " + Hex(descriptor_ + 0x29) + " 200"}));

  log_.clear();
  // Now the record names this object's node: the flag entry and the three counter entries make
  // four drops, with +0x1F last.
  PlantU32(record + 4, node_);
  kDropObjectCounters(vdk::GuestPtr<GameObject>(object_));
  EXPECT_EQ(log_.size(), 4u);
  EXPECT_EQ(log_.back(), "drop " + Hex(descriptor_ + 0x1F) + " 80");

  log_.clear();
  // Without a distinguished record the flag entry is still dropped, but no counter entry.
  distinguished_ = 0;
  kDropObjectCounters(vdk::GuestPtr<GameObject>(object_));
  EXPECT_EQ(log_.size(), 1u);
  log_.clear();
  kDropObjectCounters(vdk::GuestPtr<GameObject>(NewObject()));
  EXPECT_EQ(log_, (Log{"clear 0", "error 15"}));
}

TEST_F(DescriptorTest, TemplateLinkCopiesTheWholeRecord) {
  MakeObject();
  const uint32_t source = NewObject();
  const uint32_t source_descriptor = Allocate(100);
  PlantU32(source + 4, source_descriptor);
  // The values 1 to 100 differ for each offset, so a shifted or shortened copy fails at the first
  // wrong byte. The copy covers +0x0C as well, which means the object's own node link is
  // overwritten by the source's bytes.
  for (uint32_t i = 0; i < 100; ++i)
    PlantU8(source_descriptor + i, static_cast<uint8_t>(i + 1));
  // The allocator rounds 100 up to 112, so this byte is padding of the same block and belongs to
  // no other record.
  PlantU8(descriptor_ + 100, 0xEE);  // the byte after the record stays
  kLinkDescriptorFromTemplate(vdk::GuestPtr<GameObject>(object_),
                              vdk::GuestPtr<GameObject>(source));
  for (uint32_t i = 0; i < 100; ++i)
    EXPECT_EQ(ReadU8(descriptor_ + i), i + 1) << i;
  EXPECT_EQ(ReadU8(descriptor_ + 100), 0xEE);
}

TEST_F(DescriptorTest, CounterServicesAndStateBits) {
  MakeObject();
  const vdk::GuestPtr<GameObject> object(object_);
  PlantU8(descriptor_ + 0x1D, 9);
  PlantU8(descriptor_ + 0x34, 4);
  PlantU8(descriptor_ + 0x1E, 20);
  PlantU8(descriptor_ + 0x35, 6);
  // The counter comes back from +0x34 and the maximum from +0x35. The snapshot values are lower
  // than the live ones, so the maximum may shrink too.
  kResetCounterValue(object);
  kRestoreCounterMaximum(object);
  EXPECT_EQ(ReadU8(descriptor_ + 0x1D), 4);
  EXPECT_EQ(ReadU8(descriptor_ + 0x1E), 6);

  // Codes 1 to 5 clear bit 0x02, turning 0xFF into 0xFD. The codes just outside the range, -1, 0,
  // 6 and 7, leave the byte alone.
  for (int32_t code : {-1, 0, 1, 5, 6, 7}) {
    PlantU8(descriptor_ + 0x29, 0xFF);
    kClearStateBit02(object, code);
    EXPECT_EQ(ReadU8(descriptor_ + 0x29), code >= 1 && code <= 5 ? 0xFD : 0xFF) << code;
  }
  const vdk::GuestPtr<DescriptorComponent> d(descriptor_);
  // Bit 0x10 is the one the teardown query reads and 0x08 the one the mode 1 query reads, so each
  // planted value answers yes to one query and no to the other.
  PlantU8(descriptor_ + 0x29, 0x10);
  EXPECT_EQ(kIsObjectKeptOnTeardown(object), 1u);
  EXPECT_EQ(kTestResetMode1Flag(d), 0u);
  // The argument works out to 0, which leaves the byte at 0x10. Any non-zero byte counts as set,
  // so 2 below sets bit 0x01 and not bit 0x02.
  kSetStateBit01(d, 0x100 & 0xFF);
  EXPECT_EQ(ReadU8(descriptor_ + 0x29), 0x10);
  kSetStateBit01(d, 2);
  EXPECT_EQ(ReadU8(descriptor_ + 0x29), 0x11);
  PlantU8(descriptor_ + 0x29, 0x08);
  EXPECT_EQ(kIsObjectKeptOnTeardown(object), 0u);
  EXPECT_EQ(kTestResetMode1Flag(d), 1u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(DescriptorTest, RecordAccessorsReadAndWriteTheirFields) {
  MakeObject();
  const vdk::GuestPtr<DescriptorComponent> d(descriptor_);
  // Each setter gets its own value, so a store that lands on a neighbouring field is caught by the
  // reads below.
  kSetCounterValue(d, 0x11);
  kSetCounterMaximum(d, 0x12);
  kSetDescriptorByte10(d, 0x13);
  kSetObjectKind(d, 0x14);
  kSetDescriptorByte2A(d, 0x15);
  kSetDescriptorByte2B(d, 0x16);
  kSetDescriptorByte37(d, 0x17);
  kSetDescriptorWord24(d, 0xCAFE);
  const std::vector<std::pair<uint32_t, uint8_t>> bytes = {{0x1D, 0x11}, {0x1E, 0x12}, {0x10, 0x13},
                                                           {0x11, 0x14}, {0x2A, 0x15}, {0x2B, 0x16},
                                                           {0x37, 0x17}};
  for (const auto& [offset, value] : bytes)
    EXPECT_EQ(ReadU8(descriptor_ + offset), value);
  EXPECT_EQ(kGetDescriptorByte2A(d), 0x15);
  EXPECT_EQ(kGetDescriptorByte2B(d), 0x16);
  EXPECT_EQ(kGetDescriptorWord24(d), 0xCAFEu);
  // A second entry point at another address reads the same word +0x24.
  EXPECT_EQ((vdk::guest::Entry<0x82124C00, uint32_t(vdk::GuestPtr<DescriptorComponent>)>{}(d)),
            0xCAFEu);
  kSetCoreGlobalPointer(vdk::GuestPtr<AnimationComponent>(core_), 0x82345678);
  EXPECT_EQ(ReadU32(core_ + 108), 0x82345678u);
}

TEST_F(DescriptorTest, NodeBackPointer) {
  MakeObject();
  const vdk::GuestPtr<DescriptorComponent> d(descriptor_);
  EXPECT_EQ(kGetDescriptorNode(d).address(), node_);
  // A null descriptor gives a null node, so the getter may be called on an object that has none.
  EXPECT_EQ(kGetDescriptorNode(vdk::GuestPtr<DescriptorComponent>(0)).address(), 0u);
  const uint32_t node_global = Allocate(84);
  PlantU32(node_ + 36, node_global);
  PlantU32(core_ + 0x6C, 0x11111111);
  // Linking no node clears the descriptor's word but leaves the component's global pointer as it
  // was. The planted 0x11111111 makes that visible.
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(0));
  EXPECT_EQ(ReadU32(descriptor_ + 0x0C), 0u);
  EXPECT_EQ(ReadU32(core_ + 0x6C), 0x11111111u);
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(node_));
  EXPECT_EQ(ReadU32(descriptor_ + 0x0C), node_);
  // Linking a node also copies the node's word +36 into the component's +0x6C, so both then refer
  // to the same global transform.
  EXPECT_EQ(ReadU32(core_ + 0x6C), node_global);
}

// The node linked to the descriptor is the object's live handle while the link lasts (of the
// channel current when it was linked); the node it replaces, or a cleared link, is none.
TEST_F(DescriptorTest, TheLinkedNodeIsTheObjectsLiveHandleWhileTheLinkLasts) {
  constexpr uint32_t kFirstChannel = 0x82C07F00;
  // The live records are reached through free functions and not through the fixture, so the test
  // clears them at its start and again at its end to keep other tests independent.
  ClearLiveRecords();
  MakeObject();
  const vdk::GuestPtr<DescriptorComponent> d(descriptor_);
  const uint32_t other = NewObjectNode(object_);
  for (const uint32_t node : {node_, other})
    PlantU32(node + 36, Allocate(84));
  const auto handle = [](uint32_t node) {
    return IsLiveRecord(LiveKind::kHandle, node, sizeof(scene::SceneNode));
  };
  EXPECT_FALSE(handle(node_));  // planted, never linked
  // The channel number planted here is recorded with the link, and the removal by channel 2 below
  // finds the handle through it.
  PlantU32(kFirstChannel, 2);
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(node_));
  EXPECT_TRUE(handle(node_));
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(other));
  EXPECT_FALSE(handle(node_));
  EXPECT_TRUE(handle(other));
  // Linking the same node twice must not end its own record when the previous node is retired.
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(other));  // linked again: still live
  EXPECT_TRUE(handle(other));
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(0));
  EXPECT_FALSE(handle(other));
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(node_));
  // Removing the channel's records ends the handle even though the descriptor still points to the
  // node.
  RemoveLiveRecordsOfChannel(2);
  EXPECT_FALSE(handle(node_));
  ClearLiveRecords();
}

// A template may make an object without an animation component (+0 zero) or a node without an
// owner: the node is stored and nothing is written through the missing component.
TEST_F(DescriptorTest, NodeBackPointerWithoutAnAnimationComponentOrOwner) {
  MakeObject();
  const vdk::GuestPtr<DescriptorComponent> d(descriptor_);
  // Both nodes carry a transform at +36, so there is a value to pass on and only the missing
  // component or owner prevents it.
  PlantU32(node_ + 36, Allocate(84));
  PlantU32(object_, 0);
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(node_));
  EXPECT_EQ(ReadU32(descriptor_ + 0x0C), node_);
  const uint32_t ownerless = NewObjectNode(0);
  PlantU32(ownerless + 36, Allocate(84));
  kSetDescriptorNode(d, vdk::GuestPtr<scene::SceneNode>(ownerless));
  EXPECT_EQ(ReadU32(descriptor_ + 0x0C), ownerless);
}

TEST_F(DescriptorTest, NodeAccessors) {
  MakeObject();
  const vdk::GuestPtr<scene::SceneNode> node(node_);
  kSetNodeBehaviourFlags(node, 0x00200800);
  kSetNodeFlagWord24(node, 0x77);
  EXPECT_EQ(ReadU32(descriptor_ + 0x20), 0x00200800u);
  EXPECT_EQ(ReadU32(descriptor_ + 0x24), 0x77u);
  EXPECT_EQ(kGetNodeBehaviourFlags(node), 0x00200800u);
  EXPECT_EQ(kGetNodeFlagWord24(node), 0x77u);

  // Only the exact value 1 counts as first; 2 is read as no, so the byte is not a plain non-zero
  // test.
  for (const auto& [byte, first] :
       std::vector<std::pair<uint8_t, uint32_t>>{{0, 0}, {1, 1}, {2, 0}}) {
    PlantU8(descriptor_ + 0x28, byte);
    EXPECT_EQ(kNodeAttachesFirst(node), first);
  }
  PlantU8(descriptor_ + 0x2A, 11);
  PlantU8(descriptor_ + 0x2B, 12);
  EXPECT_EQ(kGetNodeSceneSettingA(node), 11);
  EXPECT_EQ(kGetNodeSceneSettingB(node), 12);
  EXPECT_EQ(kObjectHasInstance(node), 1u);
  // Without a descriptor the scene settings fall back to 70 and 80, the same values that creation
  // stores, so callers need no check of their own.
  PlantU32(object_ + 4, 0);
  EXPECT_EQ(kGetNodeSceneSettingA(node), 70);
  EXPECT_EQ(kGetNodeSceneSettingB(node), 80);
  EXPECT_EQ(kObjectHasInstance(node), 0u);
}

TEST_F(DescriptorTest, IndexedFieldsTakeIndexZeroAndOneOnly) {
  MakeObject();
  const vdk::GuestPtr<scene::SceneNode> node(node_);
  // Negative zero equals 0.0f in a comparison, so the sign bit is what proves that the value was
  // read from this word and not made up as a constant.
  PlantFloat(kImageZero, -0.0f);  // out-of-range reads return the image's zero
  for (int32_t index : {-1, 0, 1, 2}) {
    SCOPED_TRACE(index);
    const bool in = index == 0 || index == 1;
    // Floats occupy +0x3C and +0x40 and words +0x44 and +0x48. An unchecked index 2 would put a
    // float on the first word, and an unchecked -1 would put a word on the second float.
    kSetNodeDescriptorFloat(node, index, 2.5f + static_cast<float>(index));
    kSetNodeDescriptorWord(node, index, 0x100u + static_cast<uint32_t>(index));
    if (in) {
      EXPECT_EQ(ReadFloat(descriptor_ + 0x3C + 4 * index), 2.5f + static_cast<float>(index));
      EXPECT_EQ(ReadU32(descriptor_ + 0x44 + 4 * index), 0x100u + static_cast<uint32_t>(index));
      EXPECT_EQ(kGetNodeDescriptorFloat(node, index), 2.5f + static_cast<float>(index));
      EXPECT_EQ(kGetNodeDescriptorWord(node, index), 0x100u + static_cast<uint32_t>(index));
    } else {
      const float zero = kGetNodeDescriptorFloat(node, index);
      EXPECT_EQ(zero, 0.0f);
      EXPECT_TRUE(std::signbit(zero));
      EXPECT_EQ(kGetNodeDescriptorWord(node, index), 0u);
    }
  }
  // Nothing outside +0x3C..+0x4B was written by the stores above.
  EXPECT_EQ(ReadU32(descriptor_ + 0x38), 0u);
  EXPECT_EQ(ReadU32(descriptor_ + 0x4C), 0u);
}

TEST_F(DescriptorTest, IndexedFieldsOfAnObjectWithoutADescriptorReadZeroAndKeepNothing) {
  MakeObject();
  const vdk::GuestPtr<scene::SceneNode> node(node_);
  PlantU32(object_ + 4, 0);
  PlantFloat(kImageZero, -0.0f);
  const uint32_t out = Allocate(12);
  // This block is first the source of the vector store and then the target of the read; its
  // unchanged word shows that the getter writes nothing, not even zeros.
  PlantU32(out, 0x11111111);
  for (int32_t index : {0, 1}) {
    SCOPED_TRACE(index);
    kSetNodeDescriptorFloat(node, index, 2.5f);
    kSetNodeDescriptorWord(node, index, 0x100u);
    kSetNodeDescriptorVector(node, index, vdk::GuestPtr<transform::Vector3>(out));
    EXPECT_TRUE(std::signbit(kGetNodeDescriptorFloat(node, index)));
    EXPECT_EQ(kGetNodeDescriptorWord(node, index), 0u);
    kGetNodeDescriptorVector(node, index, vdk::GuestPtr<transform::Vector3>(out));
    EXPECT_EQ(ReadU32(out), 0x11111111u);
    // The state slot readers of the same record.
    EXPECT_EQ(GetObjectFloatSlot(node_, index), 0.0f);
    EXPECT_EQ(GetObjectWordSlot(node_, index), 0u);
    GetObjectVectorSlot(node_, index, out);
    EXPECT_EQ(ReadU32(out), 0x11111111u);
  }
}

TEST_F(DescriptorTest, IndexedVectorsCopyWordsAndIgnoreNullPointers) {
  MakeObject();
  const vdk::GuestPtr<scene::SceneNode> node(node_);
  const uint32_t source = Allocate(16);
  const uint32_t out = Allocate(16);
  // Passing the vector through float registers could turn the signalling NaN into a quiet one, so
  // the copy has to move whole words. The test compares bit patterns too, because a NaN is unequal
  // to itself.
  const uint32_t words[3] = {0x7FA00001, 0x3F800000, 0xFF800000};  // a signalling NaN survives
  for (int i = 0; i < 3; ++i)
    PlantU32(source + 4 * i, words[i]);
  kSetNodeDescriptorVector(node, 1, vdk::GuestPtr<transform::Vector3>(source));
  // Vectors are 12 bytes from +0x4C, so index 1 starts at 0x4C + 12 = 0x58.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(descriptor_ + 0x58 + 4 * i), words[i]);
  EXPECT_EQ(ReadU32(descriptor_ + 0x4C), 0u);
  kGetNodeDescriptorVector(node, 1, vdk::GuestPtr<transform::Vector3>(out));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(out + 4 * i), words[i]);

  // Unchecked, index 2 would start at 0x4C + 24 = 0x64, just past the 100-byte record, and index
  // -1 at +0x40, over the float and word slots.
  for (int32_t index : {-1, 2}) {
    kSetNodeDescriptorVector(node, index, vdk::GuestPtr<transform::Vector3>(source));
    kGetNodeDescriptorVector(node, index, vdk::GuestPtr<transform::Vector3>(out + 4));
  }
  kSetNodeDescriptorVector(node, 0, vdk::GuestPtr<transform::Vector3>(0));
  kGetNodeDescriptorVector(node, 0, vdk::GuestPtr<transform::Vector3>(0));
  EXPECT_EQ(ReadU32(descriptor_ + 0x4C), 0u);
  // The rejected reads aimed at out + 4, which still holds the second word of the earlier copy.
  EXPECT_EQ(ReadU32(out + 4), words[1]);
}

TEST_F(DescriptorTest, MotionRecordOfANode) {
  MakeObject();
  const vdk::GuestPtr<scene::SceneNode> node(node_);
  // The record is reached in three steps: the node's owner, the object's word +8 and the first
  // word found there. A zero at the owner or at +8 gives 0 in place of a read through a null
  // address.
  EXPECT_EQ(kGetNodeMotionRecord(node), 0u);
  const uint32_t link = Allocate(12);
  PlantU32(object_ + 8, link);
  PlantU32(link, 0x82777770);
  EXPECT_EQ(kGetNodeMotionRecord(node), 0x82777770u);
  PlantU32(node_ + 4, 0);
  EXPECT_EQ(kGetNodeMotionRecord(node), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::test

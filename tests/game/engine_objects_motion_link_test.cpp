// The motion link component (kind 2): the link and its argument record, motion records by size
// class and channel, their release, the template link and the reset. Link: +0 motion record, +4
// argument record (seven words), +8 last mode kind. Motion record: +0x0C flags (bits 0 to 2 the
// size code, 0x4000 second buffer, 0x40000 second channel), +0x148 second buffer.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine_objects_component_fixture.h"
#include "motion/camera/motion_cell_records.h"

namespace tavo::engine::objects::test {
namespace {

using Link = vdk::GuestPtr<MotionLink>;

// Drives the link functions on hand-built guest memory: a test plants an object, its link and a
// record, calls one function, then reads the words back. Record reset, record copy and the push
// and pop calls are replaced by doubles that only add a line to log_, so their order and arguments
// can be compared as text. The log also carries the frees and errors, while allocations_ holds
// pairs of size and channel. Both grow until cleared, so a test with several steps or cases clears
// them where it compares the whole contents.
inline constexpr uint32_t kResetRecord = 0x821ADF90;
inline constexpr uint32_t kCopyRecord = 0x821ADEC8;
inline constexpr uint32_t kPushPhase = 0x82103898;
inline constexpr uint32_t kPopPhase = 0x82103440;
inline constexpr uint32_t kSuppressed = 0x82885FB8;

class MotionLinkTest : public ComponentTest {
 protected:
  // The doubles write nothing to guest memory. After a call, a record's words are therefore those
  // the test planted or the function under test wrote itself.
  void SetUp() override {
    ComponentTest::SetUp();
    RegisterDouble<void(uint32_t)>(kResetRecord, [this](uint32_t r) { Note("reset " + Hex(r)); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kCopyRecord, [this](uint32_t d, uint32_t s) { Note("copy " + Hex(d) + " " + Hex(s)); });
    RegisterDouble<void(uint32_t)>(kPushPhase, [this](uint32_t o) { Note("push " + Hex(o)); });
    RegisterDouble<void()>(kPopPhase, [this] { Note("pop"); });
  }
  // An object with a descriptor (state flags as given) and a link with its argument record.
  uint32_t MakeObject(uint8_t state_flags) {
    const uint32_t object = NewObject();
    const uint32_t descriptor = Allocate(100);
    PlantU32(object + 4, descriptor);
    PlantU8(descriptor + 0x29, state_flags);
    // Words +0 and +8 of the link are not planted. The tests rely on them reading 0, meaning no
    // motion record and last mode kind 0.
    const uint32_t link = Allocate(12);
    const uint32_t arguments = Allocate(28);
    PlantU32(object + 8, link);
    PlantU32(link + 4, arguments);
    return object;
  }
  uint32_t LinkOf(uint32_t object) { return ReadU32(object + 8); }
  // The block has the size of the largest class (0x328) whatever the flags say, so +0x148 and the
  // rest of the record fit for any size code planted here.
  uint32_t Record(uint32_t flags) {
    const uint32_t record = Allocate(0x328);
    PlantU32(record + 0x0C, flags);
    return record;
  }
};

TEST_F(MotionLinkTest, AccessorsAndTheNewLink) {
  EXPECT_EQ(kGetMotionLinkSize(), 12u);
  const uint32_t link = kNewMotionLink().address();
  // The link takes 12 bytes and its seven argument words 28, both from channel 0 and in that
  // order.
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}, {28, 0}}));
  EXPECT_EQ(ReadU32(link + 4), link + 16);  // the bump allocator's next block
  const Link l(link);
  kSetLinkLastModeKind(l, 3);
  kSetLinkModeArgument(l, 0x82300000);
  kSetLinkMotionRecord(vdk::GuestPtr<vdk::be_u32>(link), 0x82310000);
  EXPECT_EQ(ReadU32(link + 8), 3u);
  EXPECT_EQ(kGetLinkLastModeKind(l), 3u);
  EXPECT_EQ(kGetLinkModeArgument(l), 0x82300000u);
  // A second guest entry must return the same argument as the getter above.
  EXPECT_EQ((vdk::guest::Entry<0x821242B8, uint32_t(Link)>{}(l)), 0x82300000u);
}

TEST_F(MotionLinkTest, MotionRecordsBySizeClassAndChannel) {
  struct Case {
    uint32_t size_class;
    uint8_t second_buffer, second_channel;
    uint32_t size, flags;
  };
  // The size code has one more bit set per class: 0 gives 1, 1 gives 3, 2 gives 7. The last case
  // adds both options: 0x7 + 0x4000 + 0x40000 = 0x44007.
  for (const Case& c : {Case{0, 0, 0, 0x14C, 0x1}, Case{0, 1, 0, 0x14C, 0x4001},
                        Case{1, 0, 1, 0x1D4, 0x40003}, Case{2, 1, 1, 0x328, 0x44007}}) {
    SCOPED_TRACE(c.size_class);
    allocations_.clear();
    const uint32_t link = Allocate(12);
    kAllocateMotionRecord(Link(link), c.size_class, c.second_buffer, c.second_channel);
    const uint32_t record = ReadU32(link);
    ASSERT_NE(record, 0u);
    EXPECT_EQ(ReadU32(record + 0x0C), c.flags);
    // The second buffer is a separate block of 364 bytes, requested after the record and from the
    // same channel.
    std::vector<std::pair<uint32_t, uint32_t>> expected{{c.size, c.second_channel}};
    if (c.second_buffer != 0) expected.push_back({364, c.second_channel});
    EXPECT_EQ(allocations_, expected);
    EXPECT_EQ(ReadU32(record + 0x148) != 0, c.second_buffer != 0);
  }
  const uint32_t link = Allocate(12);
  // Class 3 is out of range. The old record word must become 0 rather than stay behind, and
  // nothing may be allocated although both options are on.
  PlantU32(link, 0x82777000);
  allocations_.clear();
  kAllocateMotionRecord(Link(link), 3, 1, 1);
  EXPECT_EQ(ReadU32(link), 0u);
  EXPECT_TRUE(allocations_.empty());
}

TEST_F(MotionLinkTest, AllocationInTheSecondChannelKeepsTheOtherHeaderBits) {
  const uint32_t link = Allocate(12);
  // The planted word has the size code, 0x4000 and 0x40000 clear. Allocation must merge its bits
  // into what is there: 0xFFF0BFF8 with 0x40000 and 0x3 added gives 0xFFF4BFFB. The plant has to
  // follow the link's own allocation, because that moves next_.
  PlantU32(next_ + 0x0C, 0xFFF0BFF8);  // what the next block holds before it is handed out
  kAllocateMotionRecord(Link(link), 1, 0, 1);
  EXPECT_EQ(ReadU32(ReadU32(link) + 0x0C), 0xFFF4BFFBu);
}

TEST_F(MotionLinkTest, ReleaseFreesOnlySecondChannelRecords) {
  const uint32_t link = Allocate(12);
  // This record has a second buffer but lacks 0x40000. Neither block is freed, yet the link still
  // drops its record word.
  const uint32_t first = Record(0x4001);
  PlantU32(first + 0x148, 0x82600000);
  PlantU32(link, first);
  kReleaseComponent2(link);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(link), 0u);

  const uint32_t second = Record(0x44007);
  PlantU32(second + 0x148, 0x82610000);
  PlantU32(link, second);
  kReleaseComponent2(link);
  // The buffer goes first, since its address is stored in the record that is freed after it.
  EXPECT_EQ(log_, (Log{"free 82610000 1", "free " + Hex(second) + " 1"}));
  EXPECT_EQ(ReadU32(link), 0u);
  log_.clear();
  // With the record word already 0, a repeated release frees nothing and reports no error.
  kReleaseComponent2(link);
  EXPECT_TRUE(log_.empty());
}

TEST_F(MotionLinkTest, EventOneReleasesSecondChannelRecords) {
  const uint32_t object = MakeObject(0);
  const uint32_t second = Record(0x40001);
  PlantU32(LinkOf(object), second);
  // Event 0 leaves even a second channel record in place; event 1 is the one that releases it.
  kReleaseSecondChannelMotion(vdk::GuestPtr<GameObject>(object), 0);
  EXPECT_EQ(ReadU32(LinkOf(object)), second);
  kReleaseSecondChannelMotion(vdk::GuestPtr<GameObject>(object), 1);
  EXPECT_EQ(log_, (Log{"free " + Hex(second) + " 1"}));
  EXPECT_EQ(ReadU32(LinkOf(object)), 0u);
  const uint32_t first = Record(0x1);
  PlantU32(LinkOf(object), first);
  // Unlike kReleaseComponent2, this handler keeps a first channel record linked instead of zeroing
  // the word.
  kReleaseSecondChannelMotion(vdk::GuestPtr<GameObject>(object), 1);
  EXPECT_EQ(ReadU32(LinkOf(object)), first);
  log_.clear();
  // An object without a link is reported as error 15.
  kReleaseSecondChannelMotion(vdk::GuestPtr<GameObject>(NewObject()), 1);
  EXPECT_EQ(log_, (Log{"clear 0", "error 15"}));
}

TEST_F(MotionLinkTest, CreationTakesTheKeptObjectsChannel) {
  // Bit 0x10 of the descriptor's byte 0x29 selects the channel. It affects only the motion record;
  // the link and its arguments come from channel 0 in both rounds.
  for (uint8_t flags : {0x00, 0x10}) {
    SCOPED_TRACE(int(flags));
    allocations_.clear();
    const uint32_t object = NewObject();
    const uint32_t descriptor = Allocate(100);
    PlantU32(object + 4, descriptor);
    PlantU8(descriptor + 0x29, flags);
    kCreateMotionLink(vdk::GuestPtr<GameObject>(object));
    const uint32_t link = ReadU32(object + 8);
    ASSERT_NE(link, 0u);
    const uint32_t second = flags != 0 ? 1 : 0;
    EXPECT_EQ(allocations_,
              (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}, {28, 0}, {0x14C, second}}));
    EXPECT_EQ(ReadU32(ReadU32(link) + 0x0C), second != 0 ? 0x40001u : 0x1u);
  }
  const uint32_t object = MakeObject(0);
  const uint32_t link = LinkOf(object);
  kCreateMotionLink(vdk::GuestPtr<GameObject>(object));
  EXPECT_EQ(LinkOf(object), link);
  // A second creation keeps the existing link and reports error 13. The log was not cleared after
  // the loop, so this also shows that the two successful creations logged nothing.
  EXPECT_EQ(log_, (Log{"clear 0", "error 13"}));
}

TEST_F(MotionLinkTest, TemplateLinkKeepsOrReplacesTheRecord) {
  struct Case {
    const char* name;
    uint32_t source_flags;
    uint32_t own_flags;  // 0: no record of its own
    uint8_t state;
    bool replaced;
    uint32_t flags_after;  // of the object's record (before the copy double, which copies nothing)
  };
  // A record is kept when its class is at least the template's and the second buffer bit agrees. A
  // kept record retains its own size code, but its channel bit follows the object's state: 0x40001
  // with state 0x00 becomes 0x1, and 0x7 with state 0x10 becomes 0x40007 even though the template
  // is only class 1.
  for (const Case& c : {
           Case{"same class kept", 0x1, 0x40001, 0x00, false, 0x1},
           Case{"larger class replaces", 0x7, 0x1, 0x00, true, 0x7},
           Case{"second buffer differs", 0x4001, 0x1, 0x00, true, 0x4001},
           Case{"class 1 in a class 2 record", 0x3, 0x7, 0x10, false, 0x40007},
           Case{"no record of its own", 0x3, 0, 0x10, true, 0x40003},
       }) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const uint32_t object = MakeObject(c.state);
    const uint32_t source = MakeObject(0);
    const uint32_t source_record = Record(c.source_flags);
    PlantU32(LinkOf(source), source_record);
    const uint32_t own = c.own_flags != 0 ? Record(c.own_flags) : 0;
    PlantU32(LinkOf(object), own);
    for (uint32_t i = 0; i < 7; ++i)
      PlantU32(ReadU32(LinkOf(source) + 4) + 4 * i, 0x100 + i);
    PlantU32(LinkOf(source) + 8, 5);
    kLinkMotionLinkFromTemplate(vdk::GuestPtr<GameObject>(object),
                                vdk::GuestPtr<GameObject>(source));
    const uint32_t record = ReadU32(LinkOf(object));
    EXPECT_EQ(record != own, c.replaced);
    EXPECT_EQ(ReadU32(record + 0x0C), c.flags_after);
    // The copy must be the last call noted, and its target must be the record linked at the end,
    // not one that was replaced.
    EXPECT_EQ(log_.back(), "copy " + Hex(record) + " " + Hex(source_record));
    for (uint32_t i = 0; i < 7; ++i)
      EXPECT_EQ(ReadU32(ReadU32(LinkOf(object) + 4) + 4 * i), 0x100 + i);
    EXPECT_EQ(ReadU32(LinkOf(object) + 8), 5u);
  }
  // A template without a record leaves the object's link alone.
  log_.clear();
  const uint32_t object = MakeObject(0);
  const uint32_t source = MakeObject(0);
  // The template has a mode kind but no record. The missing record stops the whole transfer, so
  // the 5 must not reach the object.
  PlantU32(LinkOf(source) + 8, 5);
  kLinkMotionLinkFromTemplate(vdk::GuestPtr<GameObject>(object), vdk::GuestPtr<GameObject>(source));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(LinkOf(object) + 8), 0u);
}

TEST_F(MotionLinkTest, ResetInModesZeroToFourUnlessSuppressed) {
  // Modes 4 and 5 sit on either side of the limit; 9 is well beyond it.
  for (uint32_t mode : {0u, 4u, 5u, 9u}) {
    for (uint8_t suppressed : {0, 1}) {
      SCOPED_TRACE(testing::Message() << mode << " " << int(suppressed));
      log_.clear();
      PlantU8(kSuppressed, suppressed);
      const uint32_t object = MakeObject(0);
      const uint32_t record = Record(1);
      PlantU32(LinkOf(object), record);
      const uint32_t arguments = ReadU32(LinkOf(object) + 4);
      for (uint32_t i = 0; i < 7; ++i)
        PlantU32(arguments + 4 * i, 0x100 + i);
      kResetMotionLink(vdk::GuestPtr<GameObject>(object), mode);
      const bool resets = mode < 5 && suppressed == 0;
      // Push and pop surround the call even when the reset is skipped, so the pair stays balanced
      // on both paths.
      Log expected{"push " + Hex(object)};
      if (resets) expected.push_back("reset " + Hex(record));
      expected.push_back("pop");
      EXPECT_EQ(log_, expected);
      // A reset also clears the seven argument words. Distinct values (0x100 to 0x106) show that a
      // skipped reset leaves each one in its place.
      for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(ReadU32(arguments + 4 * i), resets ? 0 : 0x100 + i);
    }
  }
  log_.clear();
  const uint32_t link = Allocate(12);
  // This address is never allocated. The call takes the link itself, checks no mode and makes no
  // push or pop; the double just logs the record it was handed.
  PlantU32(link, 0x82345000);
  kResetLinkedMotionRecord(Link(link));
  EXPECT_EQ(log_, (Log{"reset 82345000"}));
}

TEST_F(MotionLinkTest, DestroyReleasesTheRecordAndKeepsTheLink) {
  const uint32_t object = MakeObject(0);
  const uint32_t link = LinkOf(object);
  // The record is a second channel one, so destroying frees it. The link stays attached to the
  // object with its record word at 0.
  PlantU32(link, Record(0x40001));
  kDestroyMotionLink(vdk::GuestPtr<GameObject>(object));
  EXPECT_EQ(LinkOf(object), link);
  EXPECT_EQ(ReadU32(link), 0u);
  kDestroyMotionLink(vdk::GuestPtr<GameObject>(0));
  // A null object gives error 14. Only the last entry is compared, because the free from the first
  // call is still in the log.
  EXPECT_EQ(log_.back(), "error 14");
}

}  // namespace
}  // namespace tavo::engine::objects::test

// The release of attachment bindings. Record: +0x008 key, +0x10C object, +0x110 release
// animation, +0x114 record whose +0x54 is cleared, +0x11C..+0x11F set/keep bytes, +0x128 place
// byte, +0x12A channel, +0x12C active, +0x12D mode, +0x138 first-list guard, +0x13C/+0x140
// second list switch and state, +0x144/+0x148 first list switch and state, +0x184 next. Object:
// +0 animation (+0x74, +0x91 finished bytes, +0x94 channels, +0x188 event list), +4 descriptor
// (+0x0C node, +0x20 behaviour flags, +0x24 value), +8 motion link, +12 script slot (+0 model:
// +4 second list, +8 first list; a list's current state at +8).
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// Drives the guest routines that end attachment bindings and checks both what they write and what
// they call. SetUp wires one object with its animation, descriptor, node and two script lists into
// guest memory, and replaces the callees with doubles that append text to log_. A test then plants
// the record fields it needs, runs the per-record check or the chain release, and compares memory
// and the ordered log. Records share the one object, so flags changed through one record show on
// the same descriptor for the others.
class AttachmentRelease : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    PlantFloat(0x82005390, -0.0f);  // the image's zero word, told apart from a literal 0
    object_ = Allocate(44);
    animation_ = Allocate(0x1B4);
    descriptor_ = Allocate(100);
    node_ = Allocate(128);
    PlantU32(object_, animation_);
    PlantU32(object_ + 4, descriptor_);
    PlantU32(descriptor_ + 0x0C, node_);
    PlantU32(node_ + 4, object_);
    slot_ = Allocate(16);
    // The model's list words run opposite to the names: +4 leads to second_ and +8 to first_, so
    // swapping them would send the expected switches to the wrong list.
    model_ = Allocate(20);
    first_ = Allocate(16);
    second_ = Allocate(16);
    PlantU32(object_ + 12, slot_);
    PlantU32(slot_, model_);
    PlantU32(model_ + 4, second_);
    PlantU32(model_ + 8, first_);
    record_ = NewRecord();
    holder_ = Allocate(0x64);
    PlantU32(0x82C07D74, holder_);
    // The start takes the restart flag, then four words (two, the value and the mode) that are
    // all 0 here, and the image's float at 0x82005390; any other words are logged.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float)>(
        0x8211CDD0, [this](uint32_t node, uint32_t animation, uint32_t flag, uint32_t a,
                           uint32_t b, uint32_t value, uint32_t /*length*/, uint32_t mode, float f) {
          std::string entry = "start " + Hex(node) + " " + Hex(animation) + " " + Hex(flag);
          // The float is compared by its bits because -0.0f == 0.0f holds as floats. The planted
          // word is 0x80000000, so a start that passed a literal 0 would add the extra words to
          // its entry and fail the log comparison. The length argument is not checked.
          if ((a | b | value | mode) != 0 || std::bit_cast<uint32_t>(f) != ReadU32(0x82005390)) {
            entry += " " + Hex(a) + " " + Hex(b) + " " + Hex(value) + " " + Hex(mode) + " " +
                     Hex(std::bit_cast<uint32_t>(f));
          }
          log_.push_back(entry);
          return 1u;
        });
    // Only the call is noted. The list's current state at +8 stays as planted, so a test cannot
    // see a switch by reading it back.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82262CB0, [this](uint32_t list, uint32_t state) {
      log_.push_back("switch " + Hex(list) + " " + Hex(state));
    });
    RegisterDouble<void(uint32_t)>(
        0x82131A80, [this](uint32_t record) { log_.push_back("sounds " + Hex(record)); });
    // Answers for the chain's prepare step, so the release tests choose its result through
    // prepared_ and need no playing animation behind it.
    RegisterDouble<uint8_t(uint32_t)>(0x82131FE0, [this](uint32_t) { return prepared_; });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8213EDF0, [this](uint32_t node, uint32_t entry) {
      log_.push_back("removed " + Hex(node) + " " + Hex(entry));
    });
  }
  // Gives upper-case digits without a prefix, which is why expected entries spell literals as "A1"
  // or "52". Eight digits and the terminator fit the buffer.
  static std::string Hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof text, "%X", v);
    return text;
  }
  // Makes an active record in mode 0, with no key and no next record, since those fields stay
  // zero. Tests change only what differs.
  uint32_t NewRecord() {
    const uint32_t record = Allocate(400);
    PlantU32(record + 0x10C, object_);
    PlantU32(record + 0x110, 0xA1);
    // The 0x44 fill makes the clearing of +0x54 visible and shows whether the neighbouring word at
    // +0x50 was left alone.
    PlantU32(record + 0x114, Allocate(0x58, 0x44));
    PlantU8(record + 0x12C, 1);
    return record;
  }
  void Check(uint32_t record) { vdk::guest::Call<void(uint32_t)>(0x82131D68, record); }
  uint32_t object_ = 0, animation_ = 0, descriptor_ = 0, node_ = 0, slot_ = 0, model_ = 0;
  uint32_t first_ = 0, second_ = 0, record_ = 0, holder_ = 0;
  uint8_t prepared_ = 1;
  std::vector<std::string> log_;
};

// Two halves of one condition: first the finished byte is set while +0x74 is still 1, then +0x74
// is 0 while the finished byte is not set. Neither is enough, so the record stays active and
// nothing is called.
TEST_F(AttachmentRelease, ModeZeroWaitsForTheAnimationToFinish) {
  PlantU8(animation_ + 0x91, 1);
  PlantU8(animation_ + 0x74, 1);
  Check(record_);
  PlantU8(animation_ + 0x91, 0);
  PlantU8(animation_ + 0x74, 0);
  Check(record_);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU8(record_ + 0x12C), 1);
}

TEST_F(AttachmentRelease, ModeZeroEndsTheBinding) {
  PlantU8(animation_ + 0x91, 1);
  // Holds no-scripts (0x10000), no-camera (0x8000) and an unrelated bit 0. With no-scripts kept,
  // only 0x8000 goes: 0x00018001 becomes 0x00010001.
  PlantU32(descriptor_ + 0x20, 0x00018001);
  // Only 0x00400000 is cleared here, leaving 0x00800001; the chain release clears the other bit,
  // 0x00800000.
  PlantU32(descriptor_ + 0x24, 0x00C00001);
  PlantU8(record_ + 0x11C, 1);  // set no-scripts and keep it
  PlantU8(record_ + 0x11E, 1);
  PlantU8(record_ + 0x11D, 1);  // set no-camera, not kept
  PlantU8(record_ + 0x13C, 1);
  PlantU32(record_ + 0x140, 0x52);
  PlantU8(record_ + 0x144, 1);  // the first list's switch needs its guard: none
  PlantU32(record_ + 0x148, 0x51);
  // The current state 0x50 differs from the wanted 0x52, so the second list has to switch.
  PlantU32(second_ + 8, 0x50);
  // The holder's word names this binding's node, and ending the binding is expected to reset it to
  // 0.
  PlantU32(holder_ + 0x60, node_);
  Check(record_);
  EXPECT_EQ(ReadU8(record_ + 0x12C), 0);
  EXPECT_EQ(ReadU32(descriptor_ + 0x20), 0x00010001u);
  EXPECT_EQ(ReadU32(descriptor_ + 0x24), 0x00800001u);
  EXPECT_EQ(ReadU32(holder_ + 0x60), 0u);
  EXPECT_EQ(ReadU32(ReadU32(record_ + 0x114) + 0x54), 0u);
  EXPECT_EQ(ReadU32(ReadU32(record_ + 0x114) + 0x50), 0x44444444u);
  // The order counts as well as the content: the release animation starts, then the script list
  // switches, then the sounds play.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"start " + Hex(node_) + " A1 1",
                                      "switch " + Hex(second_) + " 52", "sounds " + Hex(record_)}));
}

// Guard and switch byte are both set, so the equal state 0x51 is the only thing holding the switch
// back.
TEST_F(AttachmentRelease, ScriptStateSwitchesOnlyWhenItChanges) {
  PlantU8(animation_ + 0x91, 1);
  PlantU8(record_ + 0x144, 1);
  PlantU32(record_ + 0x138, 1);
  PlantU32(record_ + 0x148, 0x51);
  PlantU32(first_ + 8, 0x51);  // already current
  Check(record_);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"start " + Hex(node_) + " A1 1", "sounds " + Hex(record_)}));
}

// With the place byte set, the object's node takes over the global transform of the channel's node
// before its local transform is worked out against the parent.
TEST_F(AttachmentRelease, PlacedAtTheChannelNode) {
  PlantU8(animation_ + 0x91, 1);
  PlantU8(record_ + 0x128, 1);
  PlantU16(record_ + 0x12A, 1);
  const uint32_t table = Allocate(280);
  const uint32_t channel = Allocate(128);
  PlantU32(table + 140, channel);
  PlantU32(animation_ + 0x94, table);
  const uint32_t parent = Allocate(128);
  const uint32_t parent_global = Allocate(84);
  const uint32_t channel_global = Allocate(84);
  const uint32_t node_global = Allocate(84);
  const uint32_t node_local = Allocate(84);
  // Identity rotations; translations in the last row (+0x30 .. +0x38).
  for (uint32_t t : {parent_global, channel_global, node_global, node_local})
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(t + 16 * k + 4 * k, 1.0f);
  // The 5 in the channel's translation makes the two global transforms differ at first. The
  // doubles copy nothing, so " copied" can appear only if the code under test wrote the node's
  // transform before asking for the local one.
  PlantFloat(channel_global + 0x30, 5.0f);
  PlantFloat(parent_global + 0x30, 2.0f);
  PlantU32(parent + 36, parent_global);
  PlantU32(channel + 36, channel_global);
  PlantU32(channel + 40, 0xFFFFFFFF);  // pinned
  PlantU32(node_ + 36, node_global);
  PlantU32(node_ + 32, node_local);
  PlantU32(node_ + 28, parent);
  // The doubles below capture these locals by reference, so they may run only while this test body
  // is active.
  std::vector<std::string> steps;
  RegisterDouble<void(uint32_t)>(0x822F7370,
                                 [&](uint32_t node) { steps.push_back("global " + Hex(node)); });
  RegisterDouble<void(uint32_t)>(0x822F7558, [&](uint32_t node) {
    steps.push_back("local " + Hex(node) +
                    (ReadBytes(node_global, 84) == ReadBytes(channel_global, 84) ? " copied" : ""));
  });
  std::vector<uint32_t> synced;
  RegisterDouble<void(uint32_t, uint32_t)>(0x821AD6A8, [&](uint32_t motion, uint32_t transform) {
    synced = {motion, transform};
  });
  const uint32_t link = Allocate(12);
  PlantU32(link, 0x82345600);
  PlantU32(object_ + 8, link);
  Check(record_);
  EXPECT_EQ(steps, (std::vector<std::string>{"global " + Hex(node_), "global " + Hex(channel),
                                             "local " + Hex(node_) + " copied"}));
  // The motion sync gets the link's first word, not the link's address, together with the node's
  // global transform.
  EXPECT_EQ(synced, (std::vector<uint32_t>{0x82345600, node_global}));
}

// In mode 1 the finished byte plays no part: it stays 0 throughout, and the binding ends once the
// key is gone from the list.
TEST_F(AttachmentRelease, ModeOneWaitsForTheKeyToLeaveTheEventList) {
  PlantU8(record_ + 0x12D, 1);
  const uint32_t a = Allocate(16), b = Allocate(16);
  PlantU32(a, b);
  PlantU32(animation_ + 0x188, a);
  // The key is the second entry, so finding it takes a walk along the links and not just a look at
  // the head.
  PlantU32(record_ + 8, b);
  Check(record_);
  EXPECT_TRUE(log_.empty());
  // Cutting the link after a takes b out of the list, although the record still holds b as its
  // key.
  PlantU32(a, 0);
  PlantU32(descriptor_ + 0x20, 0x00010000);
  PlantU8(record_ + 0x11C, 1);
  Check(record_);
  EXPECT_EQ(ReadU8(record_ + 0x12C), 0);
  EXPECT_EQ(ReadU32(descriptor_ + 0x20), 0x00010000u);  // mode 1 restores nothing
  // No start entry: mode 1 plays the release sounds but does not start the release animation.
  EXPECT_EQ(log_, (std::vector<std::string>{"sounds " + Hex(record_)}));
  EXPECT_EQ(ReadU32(ReadU32(record_ + 0x114) + 0x54), 0u);
}

// Three records show the three paths of one pass: mode 0, inactive and mode 1. The pass must go on
// past the inactive one to reach the third.
TEST_F(AttachmentRelease, ReleaseAChain) {
  const uint32_t second = NewRecord();
  const uint32_t third = NewRecord();
  PlantU32(record_ + 0x184, second);
  PlantU32(second + 0x184, third);
  PlantU8(second + 0x12C, 0);  // inactive: skipped
  PlantU8(third + 0x12D, 1);   // mode 1: its key leaves the event list
  // A doubly linked list of two: the header holds first, last and count, and an entry holds next,
  // previous and its header. All of these must agree, because removing b rewrites the header and
  // a's link.
  const uint32_t header = Allocate(12);
  const uint32_t a = Allocate(16), b = Allocate(16);
  PlantU32(a, b);
  PlantU32(b + 4, a);
  PlantU32(a + 8, header);
  PlantU32(b + 8, header);
  PlantU32(header, a);
  PlantU32(header + 4, b);
  PlantU32(header + 8, 2);
  PlantU32(animation_ + 0x188, a);
  PlantU32(third + 8, b);
  PlantU32(descriptor_ + 0x24, 0x00C00000);
  const uint32_t head = Allocate(4);
  PlantU32(head, record_);

  // A 0 from the prepare step stops the whole release. The same chain can then be reused below,
  // and the single entry later found in releases_ shows that this call freed nothing.
  prepared_ = 0;
  vdk::guest::Call<void(uint32_t)>(0x82132520, head);
  EXPECT_TRUE(log_.empty());

  prepared_ = 1;
  vdk::guest::Call<void(uint32_t)>(0x82132520, head);
  // The third record adds only the removal of its key. Its sounds are left to the per-record
  // check, which plays them once the key is out of the list.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"start " + Hex(node_) + " A1 1", "sounds " + Hex(record_),
                                      "removed " + Hex(node_) + " " + Hex(b)}));
  EXPECT_EQ(ReadU32(descriptor_ + 0x24), 0x00400000u);
  EXPECT_EQ(ReadU8(record_ + 0x12C), 1);  // only the per-frame check clears it
  EXPECT_EQ(releases_, (std::vector<Release>{{b, 0}}));
  EXPECT_EQ(ReadU32(third + 8), 0u);
  // With b gone, a is both first and last: the tail word moves back to a, the count drops from 2
  // to 1 and a's next link becomes 0.
  EXPECT_EQ(ReadU32(header + 4), a);
  EXPECT_EQ(ReadU32(header + 8), 1u);
  EXPECT_EQ(ReadU32(a), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::test

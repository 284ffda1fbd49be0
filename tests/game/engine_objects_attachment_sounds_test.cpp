// An attachment record's start and release sounds, a chain's busy test, and the camera mode of
// the bound objects. Record: +0x10C bound object, +0x14C four
// start guards, +0x150 four start sounds, +0x160 four release guards, +0x164 four release sounds.
// Category words at 0x828373E8 (1), 0x828373EC (2), 0x828373F4 (3), 0x828373F8 (5).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_services_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

class AttachmentSoundsTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    for (const auto& [address, word] :
         std::vector<std::pair<uint32_t, uint32_t>>{{0x828373E8, 0xC1},
                                                    {0x828373EC, 0xC2},
                                                    {0x828373F0, 0xEE},
                                                    {0x828373F4, 0xC3},
                                                    {0x828373F8, 0xC5}})
      PlantU32(address, word);
    RegisterDouble<void(uint32_t)>(0x82143720,
                                   [this](uint32_t f) { Note("batch " + std::to_string(f)); });
    RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821443D8,
        [this](int32_t a, int32_t b, uint32_t key, uint32_t event, uint32_t c, uint32_t d) {
          EXPECT_EQ(b, -1);
          EXPECT_EQ(c, 0u);
          EXPECT_EQ(d, 0u);
          Note("play " + Hex(static_cast<uint32_t>(a)) + " " + Hex(key) + " " + Hex(event));
        });
    object_ = NewObject();
    const uint32_t descriptor = Allocate(100);
    node_ = NewObjectNode(object_);
    PlantU32(object_ + 4, descriptor);
    PlantU32(descriptor + 0x0C, node_);
    record_ = Allocate(400);
    PlantU32(record_ + 0x10C, object_);
  }
  using Record = vdk::GuestPtr<AttachmentRecord>;
  uint32_t object_ = 0, node_ = 0, record_ = 0;
};

TEST_F(AttachmentSoundsTest, StartSoundsPlayOnTheNodeUnderCategoryOne) {
  const uint8_t guards[4] = {1, 0, 1, 1};
  const uint32_t sounds[4] = {0x50, 0x51, 0, 0x53};  // slot 2 guarded but without a sound
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU8(record_ + 0x14C + i, guards[i]);
    PlantU32(record_ + 0x150 + 4 * i, sounds[i]);
  }
  kPlayAttachmentSounds(Record(record_));
  EXPECT_EQ(log_,
            (Log{"batch 0", "play " + Hex(node_) + " C1 50", "play " + Hex(node_) + " C1 53"}));
}

TEST_F(AttachmentSoundsTest, ReleaseSoundsTakeTheirSourceAndCategoryBySlot) {
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU8(record_ + 0x160 + i, 1);
    PlantU32(record_ + 0x164 + 4 * i, 0x60 + i);
  }
  kPlayAttachmentReleaseSounds(Record(record_));
  EXPECT_EQ(log_, (Log{"batch 1", "play " + Hex(node_) + " C1 60", "play FFFFFFFF C3 62",
                       "play " + Hex(node_) + " C2 61", "play FFFFFFFF C5 63"}));
  log_.clear();
  PlantU8(record_ + 0x160, 0);
  PlantU32(record_ + 0x164 + 8, 0);
  PlantU32(record_ + 0x10C, 0);  // no bound object: the node is 0
  kPlayAttachmentReleaseSounds(Record(record_));
  EXPECT_EQ(log_, (Log{"batch 1", "play 0 C2 61", "play FFFFFFFF C5 63"}));
}

}  // namespace
}  // namespace tavo::engine::objects::test

namespace tavo::engine::objects::test {
namespace {

// Object +0 animation component, whose +0x04 is the current animation state; the state's camera
// mode comes from the animation layer's reader.
TEST_F(ComponentTest, ObjectCameraModeThroughTheAnimationState) {
  std::vector<uint32_t> asked;
  RegisterDouble<uint32_t(uint32_t)>(0x8213A128, [&](uint32_t state) {
    asked.push_back(state);
    return 0x77u;
  });
  const uint32_t object = NewObject();
  EXPECT_EQ(kGetObjectControllerWord116(object), 0u);  // no animation component
  EXPECT_EQ(kGetObjectControllerWord116(0), 0u);
  const uint32_t animation = Allocate(0x1B4);
  PlantU32(object, animation);
  EXPECT_EQ(kGetObjectControllerWord116(object), 0u);  // no state
  PlantU32(animation + 4, 0x82345600);
  EXPECT_EQ(kGetObjectControllerWord116(object), 0x77u);
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x82345600}));
}

}  // namespace
}  // namespace tavo::engine::objects::test

namespace tavo::engine::objects::test {
namespace {

// The busy test of a chain (head word: first record; record +0x10C object, +0x12C active, +0x184
// next). Object +0 animation component: +0x04 state (+0x54 track data, whose +0x50 u16 is the
// length), +0x70 frame value, +0x91 finished byte, +0xC8 start time, +0xD0 stepped time, +0xF0
// speed. Engine clock 0x82C0628C; frame-position mode word 0x82885F80; image floats 0x82005388
// (one) and 0x82005DA0 (frame scale).
class ChainBusyTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DA0, 0.5f);
    PlantU32(0x82C0628C, 100);
    head_ = Allocate(4);
    RegisterDouble<void(uint32_t)>(0x82131D68, [this](uint32_t record) {
      Note("step " + Hex(record));
      if (record == ends_) PlantU8(record + 0x12C, 0);
    });
  }
  // A record with its object; active as given; the object stepped this frame when current.
  uint32_t Add(bool active, bool current, uint16_t length) {
    const uint32_t record = Allocate(400), object = NewObject(), core = Allocate(0x1B4);
    const uint32_t state = Allocate(0x80), track = Allocate(0x54);
    PlantU32(record + 0x10C, object);
    PlantU8(record + 0x12C, active ? 1 : 0);
    PlantU32(object, core);
    PlantU32(core + 4, state);
    PlantU32(state + 0x54, track);
    PlantU16(track + 0x50, length);
    PlantU32(core + 0xD0, current ? 100 : 99);
    PlantU32(core + 0xC8, 90);  // 10 frames since the start
    PlantU8(core + 0xF0, 2);    // 10 x 2 x 0.5 = position 10
    PlantFloat(core + 0x70, 10.0f);
    PlantU32(last_ == 0 ? head_ : last_ + 0x184, record);
    last_ = record;
    return record;
  }
  uint8_t Busy() { return kPrepareAttachmentRelease(head_); }
  uint32_t Core(uint32_t record) const { return ReadU32(ReadU32(record + 0x10C)); }

  uint32_t head_ = 0, last_ = 0, ends_ = 0;
};

TEST_F(ChainBusyTest, EmptyOrAllActiveChainsAreBusy) {
  EXPECT_EQ(Busy(), 1);
  EXPECT_TRUE(log_.empty());
  const uint32_t a = Add(true, false, 0), b = Add(true, false, 0);
  EXPECT_EQ(Busy(), 1);
  EXPECT_EQ(log_, (Log{"step " + Hex(a), "step " + Hex(b)}));
  log_.clear();
  ends_ = b;  // the first step ends b: no longer all active, and b's object is not current
  EXPECT_EQ(Busy(), 0);
  EXPECT_EQ(log_, (Log{"step " + Hex(a), "step " + Hex(b)}));
}

TEST_F(ChainBusyTest, AnActiveRecordStillPlayingItsTrackKeepsTheChainBusy) {
  struct Case {
    uint32_t mode;
    uint16_t length;
    uint8_t busy;
  };
  // Position 10 (frames) in mode 0, 11 (frame value + 1) in the frame-position mode.
  for (const Case& c : {Case{0, 11, 1}, Case{0, 10, 0}, Case{1, 12, 1}, Case{1, 11, 0}}) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.length));
    head_ = Allocate(4);
    last_ = 0;
    PlantU32(0x82885F80, c.mode);
    const uint32_t idle = Add(false, true, 0);
    const uint32_t stale = Add(true, false, 0);  // not stepped this frame: not tested
    const uint32_t r = Add(true, true, c.length);
    log_.clear();
    EXPECT_EQ(Busy(), c.busy);
    Log expected = {"step " + Hex(idle), "step " + Hex(stale), "step " + Hex(r)};
    if (c.busy == 0) expected.push_back("step " + Hex(r));
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(ReadU8(Core(r) + 0x91), c.busy == 0 ? 1 : 0);
    EXPECT_EQ(ReadU8(Core(stale) + 0x91), 0);
  }
}

}  // namespace
}  // namespace tavo::engine::objects::test

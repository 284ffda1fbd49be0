// An attachment record's start and release sounds. Record: +0x10C bound object, +0x14C four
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

// The descriptor's limited counter (value +0x1D, maximum +0x1E, cap +0x1F, snapshot +0x34), its
// script flag word (+0x18) in record and object forms (the object's descriptor is its word +4),
// and pausing and resuming a node's animation (node +4 the object, object +0 the animation
// component: +0x04 the state record, +0x70 the float position, +0xF0 the rate byte).
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::helpers::test {
namespace {

using objects::test::ObjectServicesTest;

class DescriptorCounters : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    object_ = Allocate(44);
    descriptor_ = Allocate(100);
    // Entries that take the object follow this pointer, so the tests plant and check the bytes
    // directly at descriptor_.
    PlantU32(object_ + 4, descriptor_);
  }
  void Counter(uint8_t value, uint8_t maximum, uint8_t cap) {
    PlantU8(descriptor_ + 0x1D, value);
    PlantU8(descriptor_ + 0x1E, maximum);
    PlantU8(descriptor_ + 0x1F, cap);
  }
  // Also used for entries that give no result; those callers ignore what comes back.
  uint32_t Call1(uint32_t address) {
    return vdk::guest::Call<uint32_t(uint32_t)>(address, object_);
  }
  uint32_t Call2(uint32_t address, uint32_t value) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(address, object_, value);
  }
  uint32_t object_ = 0;
  uint32_t descriptor_ = 0;
};

TEST_F(DescriptorCounters, ArithmeticOnWidenedBytes) {
  struct Case {
    uint32_t entry;
    uint8_t value, maximum, cap, amount;
    uint8_t value_after, maximum_after;
    // Entries marked -1 may leave anything in the return register, so their result is not
    // compared.
    int32_t result;  // -1: no result
  };
  // Sums are formed wider than a byte before they are limited: 100 + 200 is 300 and becomes the
  // maximum 250, where a byte would have wrapped to 44. Subtracting does not apply the maximum, so
  // 200 - 1 stays 199 above a maximum of 9. Raising the maximum leaves the value alone, even when
  // a cap of 0 brings the maximum below it. Lowering the maximum returns the new maximum, not the
  // value.
  const std::vector<Case> cases = {
      {0x827CC140, 100, 250, 255, 200, 250, 250, -1},  // add: limited before it could wrap
      {0x827CC140, 10, 50, 0, 5, 15, 50, -1},
      {0x827CC140, 60, 50, 0, 0, 50, 50, -1},  // adding 0 limits to the maximum
      {0x827CC180, 3, 9, 0, 5, 0, 9, 0},       // subtract below 0: 0
      {0x827CC180, 3, 9, 0, 3, 0, 9, 0},
      {0x827CC180, 200, 9, 0, 1, 199, 9, 199},
      {0x827CC1F8, 1, 50, 60, 30, 1, 60, -1},  // add to the maximum: limited by the cap
      {0x827CC1F8, 1, 250, 255, 200, 1, 255, -1},
      {0x827CC1F8, 1, 50, 0, 0, 1, 0, -1},      // a cap of 0: maximum 0
      {0x827CC238, 45, 50, 0, 10, 40, 40, 40},  // lower the maximum, the value follows
      {0x827CC238, 5, 50, 0, 60, 0, 0, 0},
      {0x827CC238, 5, 50, 0, 10, 5, 40, 40},
  };
  for (const Case& c : cases) {
    Counter(c.value, c.maximum, c.cap);
    const uint32_t result = Call2(c.entry, c.amount);
    EXPECT_EQ(ReadU8(descriptor_ + 0x1D), c.value_after) << std::hex << c.entry;
    EXPECT_EQ(ReadU8(descriptor_ + 0x1E), c.maximum_after) << std::hex << c.entry;
    EXPECT_EQ(ReadU8(descriptor_ + 0x1F), c.cap) << std::hex << c.entry;
    if (c.result >= 0) {
      EXPECT_EQ(result, static_cast<uint32_t>(c.result)) << std::hex << c.entry;
    }
  }
}

// The calls build on each other, so their order matters. The fill copies the maximum while it is
// still 9, and raising the maximum to 12 afterwards does not move the value.
TEST_F(DescriptorCounters, GettersSettersAndFills) {
  Counter(7, 9, 12);
  EXPECT_EQ(Call1(0x827CC100), 7u);
  EXPECT_EQ(Call1(0x827CC1C8), 9u);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x827CC0E8, descriptor_), 9u);  // record forms
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x827CC0F8, descriptor_), 12u);
  EXPECT_EQ(Call1(0x827CC298), descriptor_);
  Call1(0x827CC130);  // fill
  EXPECT_EQ(ReadU8(descriptor_ + 0x1D), 9);
  Call1(0x827CC1E8);  // raise the maximum to the cap
  EXPECT_EQ(ReadU8(descriptor_ + 0x1E), 12);
  Call2(0x827CC120, 0x103);  // the low byte
  EXPECT_EQ(ReadU8(descriptor_ + 0x1D), 3);
  // The plain setter applies no limit: 0x44 is stored although the cap is still 12.
  Call2(0x827CC1D8, 0x44);
  EXPECT_EQ(ReadU8(descriptor_ + 0x1E), 0x44);
  Call2(0x827CC110, 0x21);
  EXPECT_EQ(ReadU8(descriptor_ + 0x34), 0x21);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x827CC0F0, descriptor_, 0x22);
  EXPECT_EQ(ReadU8(descriptor_ + 0x34), 0x22);
  // The bytes on both sides stay 0, which shows that the snapshot is stored as a single byte.
  EXPECT_EQ(ReadU8(descriptor_ + 0x35), 0);
  EXPECT_EQ(ReadU8(descriptor_ + 0x33), 0);
}

TEST_F(DescriptorCounters, ScriptFlagWord) {
  using Set = void(uint32_t, uint32_t);
  // Both forms must act on the same word, so each pass clears it and runs the same three steps.
  // Setting 0xFF gives 0x0F0F00FF, and clearing 0x0F000001 from that leaves 0x000F00FE.
  for (uint32_t target : {object_, descriptor_}) {
    const bool record = target == descriptor_;
    PlantU32(descriptor_ + 0x18, 0);
    vdk::guest::Call<Set>(record ? 0x827CC338 : 0x827CC370, target, 0x0F0F0000);
    vdk::guest::Call<Set>(record ? 0x827CC348 : 0x827CC390, target, 0x000000FF);
    vdk::guest::Call<Set>(record ? 0x827CC358 : 0x827CC3A8, target, 0x0F000001);
    EXPECT_EQ(ReadU32(descriptor_ + 0x18), 0x000F00FEu);
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(record ? 0x827CC340 : 0x827CC380, target),
              0x000F00FEu);
  }
  // The neighbouring bytes must stay 0: the flag operations may touch only the four bytes from
  // +0x18.
  EXPECT_EQ(ReadU8(descriptor_ + 0x1C), 0);
  EXPECT_EQ(ReadU8(descriptor_ + 0x17), 0);
}

TEST_F(DescriptorCounters, ScriptFlagOperations) {
  struct Case {
    uint32_t operation, before, value, after;
  };
  // Operations 0 and 2 add the value's bits, 1 and 3 replace the word, 4 clears the value's bits
  // (0x0FF0 without 0x00F0 is 0x0F00), and 5 zeroes the word whatever the value. 6 and 0xFFFFFFFF
  // change nothing.
  const std::vector<Case> cases = {
      {0, 0x00F0, 0x0F00, 0x0FF0}, {2, 0x00F0, 0x0F00, 0x0FF0},         {1, 0x00F0, 0x0F00, 0x0F00},
      {3, 0x00F0, 0x0F00, 0x0F00}, {4, 0x0FF0, 0x00F0, 0x0F00},         {5, 0x0FF0, 0x1234, 0},
      {6, 0x0FF0, 0x1234, 0x0FF0}, {0xFFFFFFFF, 0x0FF0, 0x1234, 0x0FF0}};
  for (const Case& c : cases) {
    PlantU32(descriptor_ + 0x18, c.before);
    // The entry takes the value before the operation, the reverse of the order in Case.
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x827CC3C0, object_, c.value, c.operation);
    EXPECT_EQ(ReadU32(descriptor_ + 0x18), c.after) << c.operation;
  }
}

// Builds the chain that pausing and resuming walk: node, object, animation component, state
// record. The doubles only record their calls and never write the rate byte, so each test plants
// that byte itself to make the animation running or paused.
class AnimationPause : public DescriptorCounters {
 protected:
  void SetUp() override {
    DescriptorCounters::SetUp();
    node_ = Allocate(128);
    animation_ = Allocate(0x1B4);
    state_ = Allocate(0x90);
    PlantU32(node_ + 4, object_);
    PlantU32(object_, animation_);
    PlantU32(animation_ + 4, state_);
    // A distinctive rate kept in the state record; resuming must pass on this value.
    PlantU8(state_ + 0x81, 0x3C);
    RegisterDouble<void(uint32_t, uint32_t)>(0x821255C0, [this](uint32_t animation, uint32_t rate) {
      rates_.push_back({animation, rate & 0xFF});
    });
    RegisterDouble<uint8_t(uint32_t)>(0x8213A118,
                                      [this](uint32_t state) { return ReadU8(state + 0x81); });
    RegisterDouble<void(uint32_t, int32_t)>(0x8211D408, [this](uint32_t node, int32_t frame) {
      // The frame is cut to 16 bits and sign-extended, so that -1 is recorded as 0xFFFFFFFF
      // whatever the upper half of the argument held.
      frames_.push_back({node, static_cast<uint32_t>(static_cast<int16_t>(frame))});
    });
  }
  void Pause() { vdk::guest::Call<void(uint32_t)>(0x827CC2A0, node_); }
  void Resume() { vdk::guest::Call<void(uint32_t)>(0x827CC2C0, node_); }
  struct Pair {
    uint32_t a, b;
    bool operator==(const Pair&) const = default;
  };
  uint32_t node_ = 0, animation_ = 0, state_ = 0;
  std::vector<Pair> rates_, frames_;
};

TEST_F(AnimationPause, PauseOnlyARunningAnimation) {
  // A rate of 0 means the animation is already paused, so no call is expected. With 25 planted,
  // pausing sets the rate to 0 through the double.
  PlantU8(animation_ + 0xF0, 0);
  Pause();
  EXPECT_TRUE(rates_.empty());
  PlantU8(animation_ + 0xF0, 25);
  Pause();
  EXPECT_EQ(rates_, (std::vector<Pair>{{animation_, 0}}));
}

TEST_F(AnimationPause, ResumeRestoresTheStateRateAndMovesToTheNextFrame) {
  PlantU8(animation_ + 0xF0, 0);
  // The position is cut to 9 and one is added, so the node moves to frame 10.
  PlantFloat(animation_ + 0x70, 9.75f);
  Resume();
  EXPECT_EQ(rates_, (std::vector<Pair>{{animation_, 0x3C}}));
  EXPECT_EQ(frames_, (std::vector<Pair>{{node_, 10}}));

  PlantU8(animation_ + 0xF0, 1);  // running: nothing
  Resume();
  EXPECT_EQ(rates_.size(), 1u);
  EXPECT_EQ(frames_.size(), 1u);
}

TEST_F(AnimationPause, ResumeFramesConvertTowardZeroAndSaturate) {
  struct Case {
    float position;
    int16_t frame;
  };
  // Conversion drops the fraction toward zero, then adds one: -0.5 gives 0 and then 1, and -2.5
  // gives -2 and then -1, where rounding down would give 0 and -2. Out of range, 3.0e9 becomes
  // 0x7FFFFFFF; adding one gives 0x80000000, whose low 16 bits are 0.
  const std::vector<Case> cases = {
      {-0.5f, 1},
      {-2.5f, -1},
      {65535.0f, 0},  // 65536 as a 16-bit value
      {std::numeric_limits<float>::quiet_NaN(), static_cast<int16_t>(0x0001)},  // INT_MIN + 1
      {3.0e9f, 0},                                                              // INT_MAX + 1
  };
  for (const Case& c : cases) {
    frames_.clear();
    // Resuming acts only on a paused animation, so the rate byte must be 0 for a frame to be
    // recorded.
    PlantU8(animation_ + 0xF0, 0);
    PlantFloat(animation_ + 0x70, c.position);
    Resume();
    ASSERT_EQ(frames_.size(), 1u);
    EXPECT_EQ(static_cast<int16_t>(frames_[0].b), c.frame) << c.position;
  }
}

}  // namespace
}  // namespace tavo::engine::helpers::test

// The level variant morph: keyframe walks and target blends driven frame by frame, the morph
// instances they rebuild and the state names.
//   MorphState globals: N u8 0x82B3C6AC, mode u8 +1, active u8 +2, A u8 +3, transition counter
//   u32 0x82B3C6B0, duration 0x82B3C6B4, clock at the last advance 0x82B3C6B8, blend change f32
//   0x82B3C6BC, t 0x82B3C6C0, value before 0x82B3C6C4, rate 0x82B3C6C8, B u8 0x82B3C6CC, target
//   u8 0x82B3C6CD, T u8 0x82B3C6CE, target weight f32 0x82B3C6D0, default element 0x82B3C6D4;
//   hold flag u8 0x828392E5; names 0x82C607A0 (10 words); clock 0x82C0628C; morph root word
//   0x82C07D7C; zero-rate stand-in f32 0x82014A94; fill value 0.5 at 0x820056A8.
//   MorphInstance (24 bytes): +0 model, +4 output variant, +8 state array, +16 s32 transition
//   of the last update, +20 f32 blend of the last update.
//   Variant: +4 pointer to 12-byte entries; entry 0: +0 u16 count, +4 elements (4 x s16), +8
//   floats.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_morph_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {
namespace {

constexpr uint32_t kN = 0x82B3C6AC;
constexpr uint32_t kMode = 0x82B3C6AD;
constexpr uint32_t kActive = 0x82B3C6AE;
constexpr uint32_t kA = 0x82B3C6AF;
constexpr uint32_t kCounter = 0x82B3C6B0;
constexpr uint32_t kDuration = 0x82B3C6B4;
constexpr uint32_t kLastClock = 0x82B3C6B8;
constexpr uint32_t kT = 0x82B3C6C0;
constexpr uint32_t kBefore = 0x82B3C6C4;
constexpr uint32_t kRate = 0x82B3C6C8;
constexpr uint32_t kB = 0x82B3C6CC;
constexpr uint32_t kTarget = 0x82B3C6CD;
constexpr uint32_t kTargetVariant = 0x82B3C6CE;
constexpr uint32_t kTargetWeight = 0x82B3C6D0;
constexpr uint32_t kHold = 0x828392E5;
constexpr uint32_t kNames = 0x82C607A0;
constexpr uint32_t kClock = 0x82C0628C;
constexpr uint32_t kRoot = 0x82C07D7C;
constexpr uint32_t kZeroRateStandIn = 0x82014A94;

using Quad = std::array<int16_t, 4>;

class SceneMorph : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(kZeroRateStandIn, 1.0e-6f);
    // The variant readers, as the helper routines answer them.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x827CD500, [this](uint32_t v, uint32_t i) {
      return static_cast<uint32_t>(ReadU16(ReadU32(v + 4) + 12 * i));
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        0x827CD540, [this](uint32_t v, uint32_t i) { return ReadU32(ReadU32(v + 4) + 12 * i + 8); });
    RegisterDouble<uint32_t(uint32_t)>(0x827CD570,
                                       [this](uint32_t v) { return ReadU32(ReadU32(v + 4) + 4); });
    RegisterDouble<void(uint32_t)>(0x821F9918, [this](uint32_t i) { commits_.push_back(i); });
    PlantU32(kClock, 1000);
    root_ = NewNode();
    PlantU32(kRoot, root_);
    kResetMorphState();
    commits_.clear();
  }

  // A variant of count elements with the given quads (repeated) and floats.
  uint32_t Variant(uint16_t count, const std::vector<Quad>& quads, const std::vector<float>& floats) {
    const uint32_t v = Allocate(8);
    const uint32_t entries = Allocate(12);
    const uint32_t elements = Allocate(8u * count + 8);
    const uint32_t fl = Allocate(4u * count + 4);
    PlantU32(v + 4, entries);
    PlantU16(entries, count);
    PlantU32(entries + 4, elements);
    PlantU32(entries + 8, fl);
    for (uint16_t j = 0; j < count; ++j) {
      const Quad& q = quads[j % quads.size()];
      for (uint32_t c = 0; c < 4; ++c) PlantU16(elements + 8u * j + 2 * c, static_cast<uint16_t>(q[c]));
      PlantFloat(fl + 4u * j, floats[j % floats.size()]);
    }
    return v;
  }
  Quad Element(uint32_t variant, uint32_t j) const {
    const uint32_t elements = ReadU32(ReadU32(variant + 4) + 4);
    Quad q{};
    for (uint32_t c = 0; c < 4; ++c) q[c] = static_cast<int16_t>(ReadU16(elements + 8 * j + 2 * c));
    return q;
  }
  float ElementFloat(uint32_t variant, uint32_t j) const {
    return ReadFloat(ReadU32(ReadU32(variant + 4) + 8) + 4 * j);
  }
  // A morph instance hung below the root: output variant and one variant per state.
  uint32_t Instance(uint32_t output, const std::vector<uint32_t>& states) {
    const uint32_t inst = kNewMorphInstance();
    PlantU32(inst + 4, output);
    const uint32_t array = Allocate(4 * static_cast<uint32_t>(states.size()) + 4);
    for (size_t k = 0; k < states.size(); ++k) PlantU32(array + 4 * static_cast<uint32_t>(k), states[k]);
    PlantU32(inst + 8, array);
    const uint32_t node = NewNode();
    kSetNodeOwner(N(node), inst, 32);
    kLinkNodeAsLastChild(N(root_), N(node));
    return inst;
  }
  // One frame of the scene drawing: the blend advances, drawn instances update, the state
  // steps; then the clock moves on.
  void Frame(const std::vector<uint32_t>& drawn = {}) {
    kAdvanceMorphBlend();
    for (uint32_t inst : drawn) kUpdateOwnerAnimation(MorphInstancePtr(inst));
    kStepMorphState();
    PlantU32(kClock, ReadU32(kClock) + 1);
  }

  uint32_t root_ = 0;
  std::vector<uint32_t> commits_;
};

TEST_F(SceneMorph, ResetHoldsAndClearsButKeepsCountAndNames) {
  PlantU8(kN, 3);
  PlantU32(kNames, 0x82500000);
  PlantU8(kMode, 2);
  PlantU8(kActive, 1);
  PlantFloat(kT, 0.7f);
  PlantU32(kCounter, 9);
  PlantU8(kHold, 0);
  kResetMorphState();
  EXPECT_EQ(ReadU8(kHold), 1);
  EXPECT_EQ(ReadU8(kN), 3);
  EXPECT_EQ(ReadU32(kNames), 0x82500000u);
  EXPECT_EQ(ReadU8(kMode), 0);
  EXPECT_EQ(ReadU8(kActive), 0);
  EXPECT_EQ(ReadU32(kCounter), 0u);
  EXPECT_EQ(ReadU32(kT), 0u);
}

TEST_F(SceneMorph, WalkStartsByTheRing) {
  struct Case {
    uint8_t count, from, index, relative;
    int32_t duration;
    uint8_t target, to;
    float rate;
  };
  const Case cases[] = {
      {4, 3, 1, 1, 100, 0, 0, 0.01f},  // relative from the last state wraps to 0: one step
      {4, 1, 1, 0, 40, 1, 2, 0.1f},    // to the state it starts from: the full ring
      {5, 1, 3, 0, 4, 3, 2, 0.5f},     // forwards two steps
      {5, 3, 1, 0, 3, 1, 4, 1.0f},     // backwards is forwards around: 3 -> 4 -> 0 -> 1
  };
  for (const Case& c : cases) {
    kResetMorphState();
    PlantU8(kHold, 0);
    PlantU8(kN, c.count);
    PlantU8(kA, c.from);
    kStartMorphWalk(c.index, c.duration, c.relative);
    EXPECT_EQ(ReadU8(kTarget), c.target);
    EXPECT_EQ(ReadU8(kB), c.to);
    EXPECT_EQ(ReadFloat(kRate), c.rate);
    EXPECT_EQ(ReadU8(kMode), 1);
    EXPECT_EQ(ReadU8(kActive), 1);
    EXPECT_EQ(ReadU32(kCounter), 1u);
    EXPECT_EQ(ReadU32(kDuration), static_cast<uint32_t>(c.duration));
    EXPECT_EQ(ReadU32(kLastClock), ReadU32(kClock) - 1);
  }
}

TEST_F(SceneMorph, RefusedStartsChangeNothing) {
  PlantU8(kN, 3);
  kStartMorphWalk(3, 10, 0);                 // past the states
  kStartMorphWalk(0xFF, 10, 0);              // -1
  kStartMorphTargetBlend(1, 10, 0.0f);       // no weight
  kStartMorphTargetBlend(0x80, 10, 1.0f);    // -128
  EXPECT_EQ(ReadU32(kCounter), 0u);
  PlantU8(kN, 0);
  kStartMorphWalk(0, 10, 1);                 // no states: no division by the count
  EXPECT_EQ(ReadU32(kCounter), 0u);
  // Held (the reset's default) while a transition runs: both starts are ignored.
  PlantU8(kN, 3);
  kStartMorphWalk(2, 10, 0);
  ASSERT_EQ(ReadU32(kCounter), 1u);
  kStartMorphWalk(1, 10, 0);
  kStartMorphTargetBlend(1, 10, 1.0f);
  EXPECT_EQ(ReadU32(kCounter), 1u);
  EXPECT_EQ(ReadU8(kTarget), 2);
  // Not held: a start replaces the running transition.
  kSetMorphHold(0);
  kStartMorphTargetBlend(1, 10, 1.0f);
  EXPECT_EQ(ReadU32(kCounter), 2u);
  EXPECT_EQ(ReadU8(kMode), 2);
}

TEST_F(SceneMorph, ZeroRateTakesTheImageStandIn) {
  PlantU8(kN, 2);
  kStartMorphTargetBlend(1, 0x7FFFFFFF, 1.0e-38f);
  EXPECT_EQ(ReadFloat(kRate), 1.0e-6f);
}

// Four states, from 1 back to 1 over 16 units: rate 0.25, four frames a step, B going 2, 3, 0,
// 1; the last step ends the walk and the whole scene shows state 1.
TEST_F(SceneMorph, FullRingWalkOverFrames) {
  PlantU8(kN, 4);
  PlantU8(kA, 1);
  std::vector<uint32_t> variants;
  for (int16_t k = 0; k < 4; ++k)
    variants.push_back(Variant(2, {{static_cast<int16_t>(100 * k), static_cast<int16_t>(-8 * k), 1, 0}}, {0.25f * static_cast<float>(k)}));
  const uint32_t out = Variant(2, {{0, 0, 0, 0}}, {0.0f});
  const uint32_t inst = Instance(out, variants);
  kStartMorphWalk(1, 16, 0);
  ASSERT_EQ(ReadFloat(kRate), 0.25f);
  struct Seen {
    uint8_t a, b;
    float t;
  };
  std::vector<Seen> seen;
  for (int f = 0; f < 16 && ReadU8(kActive) != 0; ++f) {
    Frame();
    seen.push_back({ReadU8(kA), ReadU8(kB), ReadFloat(kT)});
  }
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen[0].t, 0.25f);
  EXPECT_EQ(seen[2].t, 0.75f);
  EXPECT_EQ(seen[3].a, 2);  // t reached 1.0: A = B, t back to 0, B moves on
  EXPECT_EQ(seen[3].b, 3);
  EXPECT_EQ(seen[3].t, 0.0f);
  EXPECT_EQ(seen[7].a, 3);
  EXPECT_EQ(seen[7].b, 0);
  EXPECT_EQ(seen[11].a, 0);
  EXPECT_EQ(seen[11].b, 1);
  EXPECT_EQ(seen[15].a, 1);
  EXPECT_EQ(ReadU8(kActive), 0);
  EXPECT_EQ(ReadU8(kMode), 0);
  EXPECT_EQ(ReadFloat(kBefore), 1.0f);
  // Not drawn during the walk: the final pass brought it to state 1.
  EXPECT_EQ(Element(out, 0), (Quad{100, -8, 1, 0}));
  EXPECT_EQ(Element(out, 1), (Quad{100, -8, 1, 0}));
  EXPECT_EQ(ElementFloat(out, 0), 0.25f);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(inst + 16)), 1);
  EXPECT_EQ(commits_, (std::vector<uint32_t>{inst}));
}

TEST_F(SceneMorph, ZeroDurationSwitchesAtTheNextFrameStep) {
  PlantU8(kN, 3);
  const std::vector<uint32_t> variants = {Variant(1, {{1, 1, 1, 1}}, {1.0f}),
                                          Variant(1, {{2, 2, 2, 2}}, {2.0f}),
                                          Variant(1, {{7, -7, 3, 0}}, {3.0f})};
  const uint32_t out = Variant(1, {{0, 0, 0, 0}}, {0.0f});
  Instance(out, variants);
  kStartMorphWalk(2, 0, 0);
  EXPECT_EQ(ReadU8(kA), 2);
  EXPECT_EQ(ReadU8(kB), 2);
  EXPECT_EQ(ReadFloat(kT), 1.0f);
  EXPECT_EQ(ReadU8(kActive), 1);
  Frame();
  EXPECT_EQ(ReadU8(kActive), 0);
  EXPECT_EQ(Element(out, 0), (Quad{7, -7, 3, 0}));
  EXPECT_EQ(ElementFloat(out, 0), 3.0f);
}

// An additive blend toward weight w over four frames, the instance drawn every frame: the
// exchanges telescope to base + trunc(T x w); at the end the drawn instance is current and the
// final pass skips it.
TEST_F(SceneMorph, TargetBlendOverFramesAddsTheScaledVariant) {
  struct Case {
    float weight;
    Quad expected;
  };
  const Case cases[] = {{0.5f, {1050, 982, 1001, 997}}, {-0.5f, {950, 1018, 999, 1003}}};
  for (const Case& c : cases) {
    root_ = NewNode();  // a scene of this case's instance alone
    PlantU32(kRoot, root_);
    kResetMorphState();
    PlantU8(kN, 2);
    const uint32_t t = Variant(3, {{101, -37, 3, -7}}, {9.0f});
    const uint32_t out = Variant(3, {{1000, 1000, 1000, 1000}}, {4.0f});
    const uint32_t inst = Instance(out, {0, t});
    commits_.clear();
    kStartMorphTargetBlend(1, 4, c.weight);
    EXPECT_EQ(ReadU8(kTargetVariant), 1);
    EXPECT_EQ(ReadFloat(kTargetWeight), c.weight);
    EXPECT_EQ(ReadFloat(kRate), c.weight / 4.0f);
    int frames = 0;
    while (ReadU8(kActive) != 0 && frames < 10) {
      Frame({inst});
      ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(Element(out, 0), c.expected);
    EXPECT_EQ(Element(out, 2), c.expected);
    EXPECT_EQ(ElementFloat(out, 1), 4.0f);  // floats are left alone
    EXPECT_EQ(commits_.size(), 4u);         // drawn four times, skipped by the final pass
  }
}

TEST_F(SceneMorph, TargetBlendAppliedTwiceChangesNothing) {
  PlantU8(kN, 2);
  PlantU8(kHold, 0);
  const uint32_t t = Variant(1, {{100, 50, -20, 9}}, {1.0f});
  const uint32_t out = Variant(1, {{10, 10, 10, 10}}, {1.0f});
  const uint32_t inst = Instance(out, {0, t});
  kStartMorphTargetBlend(1, 10, 1.0f);
  PlantFloat(kT, 0.5f);  // the weight the instance records
  kApplyMorphToInstance(MorphInstancePtr(inst), 0.5f);
  EXPECT_EQ(Element(out, 0), (Quad{60, 35, 0, 14}));
  kApplyMorphToInstance(MorphInstancePtr(inst), 0.5f);
  EXPECT_EQ(Element(out, 0), (Quad{60, 35, 0, 14}));
}

// Products convert with saturation: 30000 x 1e5 gives 0x7FFFFFFF, whose low half is -1; a NaN
// gives 0x80000000, whose low half is 0.
TEST_F(SceneMorph, TargetProductsSaturateBeforeTheirLowHalf) {
  PlantU8(kN, 2);
  PlantU8(kTargetVariant, 1);
  const uint32_t t = Variant(1, {{30000, -30000, 0, 0}}, {1.0f});
  const uint32_t out = Variant(1, {{0, 0, 0, 0}}, {1.0f});
  const uint32_t inst = Instance(out, {0, t});
  kApplyMorphTarget(MorphInstancePtr(inst), 1.0e5f, 0.0f);
  EXPECT_EQ(Element(out, 0), (Quad{-1, 0, 0, 0}));
  const uint32_t out2 = Variant(1, {{5, 5, 5, 5}}, {1.0f});
  PlantU32(inst + 4, out2);
  kApplyMorphTarget(MorphInstancePtr(inst), std::numeric_limits<float>::quiet_NaN(), 0.0f);
  EXPECT_EQ(Element(out2, 0), (Quad{5, 5, 5, 5}));
}

TEST_F(SceneMorph, KeyframeBlendOfTwoStates) {
  PlantU8(kN, 2);
  PlantU8(kA, 0);
  PlantU8(kB, 1);
  PlantU8(kMode, 1);
  const uint32_t a = Variant(6, {{100, -100, 0, 7}}, {0.0f});
  const uint32_t b = Variant(6, {{201, -201, 9, 7}}, {1.0f});
  const uint32_t out = Variant(10, {{-5, -5, -5, -5}}, {9.0f});
  const uint32_t inst = Instance(out, {a, b});
  struct Case {
    float t;
    Quad element;
    float fl;
  };
  // 150.5 and -150.5 truncate toward zero; t = 0 gives A, t = 1 gives B.
  const Case cases[] = {{0.5f, {150, -150, 4, 7}, 0.5f}, {0.0f, {100, -100, 0, 7}, 0.0f},
                        {1.0f, {201, -201, 9, 7}, 1.0f}};
  for (const Case& c : cases) {
    kBlendInstanceKeyframes(MorphInstancePtr(inst), c.t);
    for (uint32_t j = 0; j < 6; ++j) {
      EXPECT_EQ(Element(out, j), c.element);
      EXPECT_EQ(ElementFloat(out, j), c.fl);
    }
    for (uint32_t j = 6; j < 10; ++j) {  // past the variants: zeros with the fill value
      EXPECT_EQ(Element(out, j), (Quad{0, 0, 0, 0}));
      EXPECT_EQ(ElementFloat(out, j), 0.5f);
    }
  }
  // A missing variant supplies the zero element; its float is the fill value.
  PlantU32(ReadU32(inst + 8), 0);
  kBlendInstanceKeyframes(MorphInstancePtr(inst), 0.5f);
  EXPECT_EQ(Element(out, 0), (Quad{100, -100, 4, 3}));
  EXPECT_EQ(ElementFloat(out, 0), 0.75f);
}

TEST_F(SceneMorph, SetInstanceToStateCopiesAndFills) {
  PlantU8(kN, 2);
  const uint32_t v = Variant(2, {{3, 4, 5, 6}}, {2.5f});
  const uint32_t out = Variant(4, {{9, 9, 9, 9}}, {9.0f});
  const uint32_t inst = Instance(out, {0, v});
  kSetInstanceToState(MorphInstancePtr(inst), 1);
  EXPECT_EQ(Element(out, 1), (Quad{3, 4, 5, 6}));
  EXPECT_EQ(ElementFloat(out, 1), 2.5f);
  EXPECT_EQ(Element(out, 2), (Quad{0, 0, 0, 0}));
  EXPECT_EQ(ElementFloat(out, 3), 0.5f);
  kSetInstanceToState(MorphInstancePtr(inst), 0);  // a missing variant: all zeros and 0.5
  EXPECT_EQ(Element(out, 0), (Quad{0, 0, 0, 0}));
  EXPECT_EQ(ElementFloat(out, 0), 0.5f);
  PlantFloat(ReadU32(ReadU32(out + 4) + 8), 7.0f);
  kSetInstanceToState(MorphInstancePtr(inst), 2);  // past the states: nothing
  EXPECT_EQ(ElementFloat(out, 0), 7.0f);
}

TEST_F(SceneMorph, ResetPassReturnsInstancesToStateZero) {
  PlantU8(kN, 2);
  const uint32_t v0 = Variant(1, {{1, 2, 3, 4}}, {1.0f});
  const uint32_t out = Variant(1, {{9, 9, 9, 9}}, {9.0f});
  const uint32_t inst = Instance(out, {v0, 0});
  const uint32_t bare = Instance(0, {v0});
  PlantU32(inst + 16, 5);
  PlantFloat(inst + 20, 0.3f);
  commits_.clear();
  kResetMorphState();
  EXPECT_EQ(Element(out, 0), (Quad{1, 2, 3, 4}));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(inst + 16)), -1);
  EXPECT_EQ(ReadFloat(inst + 20), 0.0f);
  EXPECT_EQ(commits_, (std::vector<uint32_t>{inst, bare}));  // committed in any case
}

TEST_F(SceneMorph, NamesRegisterFindAndClear) {
  const uint32_t text = Allocate(64);
  for (int i = 0; i < 10; ++i) {
    PlantString(text, "state" + std::to_string(i));
    EXPECT_EQ(kAddMorphStateName(text), i + 1);
  }
  EXPECT_EQ(kAddMorphStateName(text), 255);
  EXPECT_EQ(kGetMorphStateCount(), 10);
  const uint32_t copy = ReadU32(kNames + 4 * 3);
  EXPECT_NE(copy, text);
  EXPECT_EQ(ReadString(copy, 64), "state3");
  PlantString(text, "state7");
  EXPECT_EQ(kFindMorphStateByName(text), 7);
  PlantString(text, "state");
  EXPECT_EQ(kFindMorphStateByName(text), 255);
  PlantU8(kActive, 1);
  kClearMorphStateNames();
  EXPECT_EQ(kGetMorphStateCount(), 0);
  EXPECT_EQ(kIsMorphActive(), 0);
  EXPECT_EQ(ReadU32(kNames + 4 * 9), 0u);
  PlantString(text, "state7");
  EXPECT_EQ(kFindMorphStateByName(text), 255);
}

// The level data may lower N while a walk runs: a target the ring no longer holds ends the walk
// at its next whole step instead of leaving it (and, held, every later start) running for ever.
TEST_F(SceneMorph, AWalkWhoseTargetLeftTheRingEnds) {
  PlantU8(kN, 4);
  kStartMorphWalk(3, 6, 0);  // A = 0 to 3: three steps of 2 units
  ASSERT_EQ(ReadU8(kTarget), 3);
  PlantU8(kN, 2);
  int frames = 0;
  for (; frames < 40 && ReadU8(kActive) != 0; ++frames) Frame();
  EXPECT_EQ(frames, 2);  // the first whole step
  EXPECT_EQ(ReadU8(kMode), 0);
  EXPECT_EQ(ReadU8(kA), 1);
  kStartMorphWalk(0, 4, 0);  // the morph takes requests again
  EXPECT_EQ(ReadU8(kActive), 1);
}

// A kind-32 node whose instance could not be made holds owner 0: the passes and the drawing's
// update leave it alone and commit only real instances.
TEST_F(SceneMorph, ANodeWithoutItsInstanceIsLeftAlone) {
  PlantU8(kN, 2);
  const uint32_t v0 = Variant(1, {{2, 4, 6, 8}}, {1.0f});
  const uint32_t v1 = Variant(1, {{4, 8, 12, 16}}, {1.0f});
  const uint32_t out = Variant(1, {{0, 0, 0, 0}}, {0.0f});
  const uint32_t inst = Instance(out, {v0, v1});
  const uint32_t empty = NewNode();
  kSetNodeOwner(N(empty), 0, 32);
  kLinkNodeAsLastChild(N(root_), N(empty));
  commits_.clear();
  kResetMorphState();
  EXPECT_EQ(commits_, (std::vector<uint32_t>{inst}));
  commits_.clear();
  kStartMorphWalk(1, 2, 0);
  Frame({0});  // drawn: the node without its instance
  Frame();
  EXPECT_EQ(ReadU8(kActive), 0);
  EXPECT_EQ(Element(out, 0), (Quad{4, 8, 12, 16}));
  EXPECT_EQ(commits_, (std::vector<uint32_t>{inst}));
}

}  // namespace
}  // namespace tavo::engine::scene::test

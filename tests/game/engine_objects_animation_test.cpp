// The animation component (kind 0): its services, construction through the planted kind table,
// event bits and step counters, and its reset by mode.

#include <string>
#include <vector>

#include "engine_objects_kinds_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Calls = std::vector<std::string>;

class AnimationTest : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    // Kind 0 of the planted table: the real create, destroy and reset functions.
    PlantU32(kKindTable + 8, 0x82126580);
    PlantU32(kKindTable + 12, 0x82125A48);
    PlantU32(kKindTable + 16, 0x82125BE8);
    RegisterDouble<int32_t(uint32_t, int32_t, int32_t)>(
        0x8223ADB0, [this](uint32_t stream, int32_t lo, int32_t hi) {
          Log("Random(" + std::to_string(stream) + "," + std::to_string(lo) + "," +
              std::to_string(hi) + ")");
          return 9;
        });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82125710, [this](uint32_t c, uint32_t limit) {
      Log("WalkLimit(" + std::to_string(limit) + ")");
      PlantU8(c + 0x16A, static_cast<uint8_t>(limit));
    });
    object_ = MakeObject({1});
    descriptor_ = ReadU32(object_ + 4);
  }

  // Creates kind 0 through the table's create column, as spawning does.
  uint32_t CreateThroughTable() {
    vdk::guest::Call<void(uint32_t)>(ReadU32(kKindTable + 8), object_);
    return ReadU32(object_);
  }

  uint32_t object_ = 0, descriptor_ = 0;
};

TEST_F(AnimationTest, CreatedThroughTheKindTableWithItsInitialValues) {
  PlantU32(kClock, 1234);
  const uint32_t c = CreateThroughTable();
  ASSERT_EQ(c, kHeap + 0x30 + 0x1C0);  // after the object (48) and descriptor (0x1C0) blocks
  EXPECT_EQ(Take(), (Calls{"Alloc(436,0)", "Random(0,1,17)", "WalkLimit(1)"}));
  EXPECT_EQ(ReadU32(c + 0x18), 1u);  // identity transform kind
  EXPECT_EQ(ReadFloat(c + 0x1C), 1.0f);
  EXPECT_EQ(ReadFloat(c + 0x20), 0.0f);
  EXPECT_EQ(ReadFloat(c + 0x8C), 0.0f);
  EXPECT_EQ(ReadU32(c + 0xC8), 1234u);
  EXPECT_EQ(ReadFloat(c + 0xD4), -1.0f);
  EXPECT_EQ(ReadFloat(c + 0xE4), 1.0f);
  EXPECT_EQ(ReadFloat(c + 0xE8), 1.0f);
  EXPECT_EQ(ReadU16(c + 0xEC), 2);
  EXPECT_EQ(ReadU16(c + 0xEE), 0xFFFF);
  EXPECT_EQ(ReadU32(c + 0xF4), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(c + 0xF8), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(c + 0x156), 1);
  EXPECT_EQ(ReadU8(c + 0x157), 0xFF);
  EXPECT_EQ(ReadU16(c + 0x158), 9);
  EXPECT_EQ(ReadU8(c + 0x15A), 0xFF);
  EXPECT_EQ(ReadFloat(c + 0x164), -1.0f);
  EXPECT_EQ(ReadU8(c + 0x169), 5);
  EXPECT_EQ(ReadU8(c + 0x16A), 1);
  EXPECT_EQ(ReadU8(c + 0x16B), 0xFF);
  EXPECT_EQ(ReadFloat(c + 0x178), 2.5f);
  EXPECT_EQ(ReadFloat(c + 0x17C), 3.5f);
  EXPECT_EQ(ReadFloat(c + 0x180), 4.5f);
  EXPECT_EQ(ReadFloat(c + 0x184), 5.5f);
  EXPECT_EQ(ReadU32(c + 0x188), 0u);
}

TEST_F(AnimationTest, CreateAndDestroyReportTheirSlotErrors) {
  CreateThroughTable();
  Take();
  kCreateAnimationComponent(ObjectRef(object_));
  EXPECT_EQ(Take(), (Calls{"Clear(0)", "Raise(48,7,13,255)"}));
  kCreateAnimationComponent(ObjectRef(0));
  EXPECT_EQ(Take(), (Calls{"Clear(0)", "Raise(48,7,14,255)"}));
  const uint32_t empty = MakeObject({1});
  kDestroyAnimationComponent(ObjectRef(empty));
  EXPECT_EQ(Take(), (Calls{"Clear(0)", "Raise(48,7,15,255)"}));
}

TEST_F(AnimationTest, FailedAllocationLeavesTheSlotEmptyAndWritesNothing) {
  RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
    Log("Alloc(" + std::to_string(size) + "," + std::to_string(channel) + ")");
    return 0u;
  });
  EXPECT_EQ(CreateThroughTable(), 0u);
  EXPECT_EQ(Take(), (Calls{"Alloc(436,0)"}));
}

// ---- Services ----------------------------------------------------------------------------------

TEST_F(AnimationTest, ChannelBufferGrowsButNeverShrinksAndIsReleased) {
  const uint32_t c = Allocate(0x1B4);
  PlantU16(c + 0x82, 8);
  PlantU32(c + 0xA0, 0x82700000);
  kReserveAnimationChannels(AnimationRef(c), 4);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(ReadU32(c + 0xA0), 0x82700000u);

  PlantU16(c + 0x82, 2);
  kReserveAnimationChannels(AnimationRef(c), 4);
  EXPECT_EQ(Take(), (Calls{"Free(82700000,1)", "Alloc(24,1)"}));
  EXPECT_EQ(ReadU16(c + 0x82), 4);
  const uint32_t buffer = ReadU32(c + 0xA0);
  EXPECT_NE(buffer, 0u);

  kReleaseAnimationChannelBuffer(AnimationRef(c));
  EXPECT_EQ(Take(), (Calls{"Free(" + Hex(buffer) + ",1)"}));
  EXPECT_EQ(ReadU32(c + 0xA0), 0u);
  EXPECT_EQ(ReadU16(c + 0x82), 0);
}

struct SpeedCase {
  int8_t base_rate;
  int32_t percent;
  uint8_t old_speed;
  uint32_t start;
  uint8_t speed_after;
  uint32_t start_after;
};
class SpeedTest : public AnimationTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, RescalesTheElapsedTimeSoThePhaseContinues) {
  const SpeedCase s = GetParam();
  const uint32_t c = Allocate(0x1B4);
  const uint32_t state = Allocate(0x90);
  PlantU32(c + 0x04, state);
  PlantU8(c + 0xF0, s.old_speed);
  PlantU32(c + 0xC8, s.start);
  PlantU32(kClock, 1000);
  RegisterDouble<uint32_t(uint32_t)>(0x8213A118, [s](uint32_t) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s.base_rate));
  });
  kSetAnimationSpeed(AnimationRef(c), s.percent);
  EXPECT_EQ(ReadU8(c + 0xF0), s.speed_after);
  EXPECT_EQ(ReadU32(c + 0xC8), s.start_after);
}
INSTANTIATE_TEST_SUITE_P(
    Speeds, SpeedTest,
    ::testing::Values(SpeedCase{100, 100, 50, 600, 100, 800},  // doubled: elapsed 400 -> 200
                      SpeedCase{100, 1, 50, 600, 50, 600},     // speed 1: nothing changes
                      SpeedCase{10, 5, 50, 600, 50, 600},      // speed 0: nothing changes
                      SpeedCase{100, 30, 20, 900, 30, 934},    // 1000 - 20*100/30 (66)
                      SpeedCase{-1, -200, 4, 990, 2, 980}));   // (-200*-1)/100 = 2

struct PeriodCase {
  uint8_t period;
  uint8_t counter;
  uint8_t counter_after;
};
class PeriodTest : public AnimationTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodTest, ResetsTheCounterWhenThePeriodIsNotAboveItAsASignedByte) {
  const PeriodCase p = GetParam();
  const uint32_t c = Allocate(0x1B4);
  PlantU8(c + 0x157, p.counter);
  kSetScriptPeriod(AnimationRef(c), p.period);
  EXPECT_EQ(ReadU8(c + 0x156), p.period);
  EXPECT_EQ(ReadU8(c + 0x157), p.counter_after);
}
INSTANTIATE_TEST_SUITE_P(Periods, PeriodTest,
                         ::testing::Values(PeriodCase{4, 3, 3}, PeriodCase{4, 4, 0},
                                           PeriodCase{4, 9, 0}, PeriodCase{4, 0xFE, 0xFE},
                                           PeriodCase{200, 0x7F, 0x7F}, PeriodCase{0, 0, 0}));

TEST_F(AnimationTest, PlacementFlagsAnswerOnlyBitsZeroToSevenAndCarryTheTransform) {
  const uint32_t c = Allocate(0x1B4);
  const uint32_t in = Allocate(84);
  for (uint32_t i = 0; i < 84; i += 4)
    PlantU32(in + i, 0x11000000 + i);
  kSetPlacementFlag(AnimationRef(c), 3, 1, TransformRef(in));
  EXPECT_EQ(ReadU8(c + 0x155), 0x08);
  EXPECT_EQ(ReadBytes(c + 0x100, 84), ReadBytes(in, 84));
  kSetPlacementFlag(AnimationRef(c), 7, 1, TransformRef(0));
  kSetPlacementFlag(AnimationRef(c), 40, 1, TransformRef(0));  // mask 0: no change
  EXPECT_EQ(ReadU8(c + 0x155), 0x88);
  kSetPlacementFlag(AnimationRef(c), 3, 0, TransformRef(0));
  EXPECT_EQ(ReadU8(c + 0x155), 0x80);

  PlantU8(c + 0x155, 0xFF);
  const uint32_t out = Allocate(84);
  EXPECT_EQ(kGetPlacementFlag(AnimationRef(c), 7, TransformRef(out)), 0x80u);
  EXPECT_EQ(ReadBytes(out, 84), ReadBytes(in, 84));
  for (uint32_t bit : {8u, 20u, 31u, 32u, 63u}) {
    EXPECT_EQ(kGetPlacementFlag(AnimationRef(c), bit, TransformRef(0)), 0u) << bit;
  }
}

TEST_F(AnimationTest, LinkTakesTheTemplateStateButKeepsTheObjectsChannelsAndLinks) {
  const uint32_t source = MakeObject({0});
  const uint32_t s = ReadU32(source);
  const uint32_t d = Allocate(0x1B4);
  PlantU32(object_, d);
  for (uint32_t i = 0; i < 0x1B4; i += 4)
    PlantU32(s + i, 0xA0000000 + i);
  PlantU32(d + 0x94, 1);
  PlantU32(d + 0x9C, 2);
  PlantU32(d + 0xA0, 3);
  PlantU32(d + 0xC4, 4);
  PlantU16(d + 0x82, 5);
  kLinkAnimationFromTemplate(ObjectRef(object_), ObjectRef(source));
  for (uint32_t i = 0; i < 0x1B4; i += 4) {
    if (i == 0x94 || i == 0x9C || i == 0xA0 || i == 0xC4 || i == 0x80) continue;
    EXPECT_EQ(ReadU32(d + i), 0xA0000000 + i) << i;
  }
  EXPECT_EQ(ReadU32(d + 0x94), 1u);
  EXPECT_EQ(ReadU32(d + 0x9C), 2u);
  EXPECT_EQ(ReadU32(d + 0xA0), 3u);
  EXPECT_EQ(ReadU32(d + 0xC4), 4u);
  EXPECT_EQ(ReadU16(d + 0x80), 0xA000);  // the template's half beside the kept capacity
  EXPECT_EQ(ReadU16(d + 0x82), 5);
}

TEST_F(AnimationTest, OneFieldAccessorsReachTheirOffsets) {
  const uint32_t r = Allocate(0x1B4);
  kSetChannelCapacity(r, 0x1234);
  kSetAnimationWordE0(r, 0xCAFE0001);
  kSetAnimationFloatE4(r, 1.5f);
  kSetAnimationFloatE8(r, -2.25f);
  kSetRecordWord2C2(r, 0x2C2C2C2C);
  PlantU32(r + 0x0C, 0x0C0C);
  PlantU32(r + 0x1C, 0x1C1C);
  PlantU32(r + 0x6C, 0x6C6C);
  EXPECT_EQ(ReadU16(r + 0x82), 0x1234);
  EXPECT_EQ(ReadU32(r + 0xE0), 0xCAFE0001u);
  EXPECT_EQ(ReadFloat(r + 0xE4), 1.5f);
  EXPECT_EQ(ReadFloat(r + 0xE8), -2.25f);
  EXPECT_EQ(ReadU32(r + 0x2C), 0x2C2C2C2Cu);
  EXPECT_EQ(kGetRecordWordC(r), 0x0C0Cu);
  EXPECT_EQ(kGetRecordWord1C(r), 0x1C1Cu);
  EXPECT_EQ(kGetRecordWord6C(r), 0x6C6Cu);
  EXPECT_EQ(kGetRecordField178(r), r + 0x178);
  EXPECT_EQ(kGetAnimationComponentSize(), 0x1B4u);
}

// ---- Event bits and step counters --------------------------------------------------------------

class EventBitsTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    c_ = CreateThroughTable();
    node_ = Allocate(128);
    PlantU32(node_, 2);
    PlantU32(node_ + 4, object_);
    set_ = Allocate(0x50);
    PlantU32(c_ + 0x14, set_);
    for (uint32_t i = 0; i < 3; ++i)
      events_[i] = Allocate(16);
    PlantU32(set_ + 0x1C, events_[0]);
    PlantU32(events_[0], events_[1]);
    PlantU32(events_[1], events_[2]);
    Take();
  }
  // Appends an event-bit entry for event e with the mask.
  uint32_t AddEntry(uint32_t event, uint32_t mask) {
    const uint32_t entry = Allocate(28);
    const uint32_t last = ReadU32(c_ + 0x18C);
    PlantU32(entry + 4, last);
    PlantU32(entry + 8, c_ + 0x188);
    PlantU32(entry + 12, event);
    PlantU32(entry + 24, mask);
    if (last != 0) PlantU32(last, entry);
    if (ReadU32(c_ + 0x188) == 0) PlantU32(c_ + 0x188, entry);
    PlantU32(c_ + 0x18C, entry);
    PlantU32(c_ + 0x190, ReadU32(c_ + 0x190) + 1);
    return entry;
  }
  uint32_t c_ = 0, node_ = 0, set_ = 0, events_[3] = {};
};

TEST_F(EventBitsTest, TestsTheMaskOfTheIndexedEventsEntry) {
  EXPECT_EQ(kHasAnimationEvents(NodeRef(node_)), 0u);
  AddEntry(events_[2], 0x80000001);
  AddEntry(events_[0], 0x00000010);
  EXPECT_EQ(kHasAnimationEvents(NodeRef(node_)), 1u);
  struct Case {
    int32_t event;
    uint32_t bit;
    uint32_t result;
  } cases[] = {{0, 4, 1},  {0, 3, 0},  {2, 31, 1}, {2, 0, 1}, {2, 1, 0},
               {2, 32, 0}, {2, 63, 0}, {1, 4, 0},  {5, 4, 0}};
  for (const Case& t : cases) {
    EXPECT_EQ(kTestAnimationEventBit(NodeRef(node_), t.event, t.bit), t.result)
        << t.event << " " << t.bit;
  }
}

TEST_F(EventBitsTest, ClearingUnlinksNotifiesAndFreesEveryEntry) {
  RegisterDouble<void(uint32_t, uint32_t)>(0x8213EDF0, [this](uint32_t node, uint32_t entry) {
    Log("Removed(" + Hex(node) + "," + Hex(entry) + ")");
  });
  const uint32_t a = AddEntry(events_[0], 1);
  const uint32_t b = AddEntry(events_[1], 2);
  kClearAnimationEventList(NodeRef(node_));
  EXPECT_EQ(Take(),
            (Calls{"Removed(" + Hex(node_) + "," + Hex(a) + ")", "Free(" + Hex(a) + ",1)",
                   "Removed(" + Hex(node_) + "," + Hex(b) + ")", "Free(" + Hex(b) + ",1)"}));
  EXPECT_EQ(ReadU32(c_ + 0x188), 0u);
  EXPECT_EQ(ReadU32(c_ + 0x18C), 0u);
  EXPECT_EQ(ReadU32(c_ + 0x190), 0u);
  for (uint32_t e : {a, b}) {
    EXPECT_EQ(ReadU32(e), 0u);
    EXPECT_EQ(ReadU32(e + 4), 0u);
    EXPECT_EQ(ReadU32(e + 8), 0u);
  }
}

TEST_F(EventBitsTest, StepCountersOfAFreshComponent) {
  // Counter 0xFF, limit 1: not due; the walk counter wraps to 0, then reaches the limit.
  EXPECT_EQ(kIsScriptStepDue(NodeRef(node_)), 0u);
  kAdvanceWalkStepCounter(NodeRef(node_));
  EXPECT_EQ(ReadU8(c_ + 0x16B), 0);
  kAdvanceWalkStepCounter(NodeRef(node_));
  EXPECT_EQ(ReadU8(c_ + 0x16B), 0);
  PlantU8(c_ + 0x16A, 3);
  kAdvanceWalkStepCounter(NodeRef(node_));
  kAdvanceWalkStepCounter(NodeRef(node_));
  EXPECT_EQ(ReadU8(c_ + 0x16B), 2);
  kAdvanceWalkStepCounter(NodeRef(node_));
  EXPECT_EQ(ReadU8(c_ + 0x16B), 0);
  PlantU8(c_ + 0x157, 0);
  EXPECT_EQ(kIsScriptStepDue(NodeRef(node_)), 1u);
  EXPECT_EQ(kIsScriptStepDue(NodeRef(0)), 1u);
  kAdvanceWalkStepCounter(NodeRef(0));  // nothing to advance
  PlantU32(object_, 0);
  EXPECT_EQ(kIsScriptStepDue(NodeRef(node_)), 1u);
}

TEST_F(EventBitsTest, DestroyThroughTheKindTableReleasesButKeepsTheBlockAndSlot) {
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822192F8, [this](uint32_t owner, uint32_t tag) {
    Log("Drop(" + Hex(owner) + "," + std::to_string(tag) + ")");
    return 1u;
  });
  RegisterDouble<void(uint32_t, uint32_t)>(0x821198B0, [this](uint32_t node, uint32_t object) {
    Log("ReleaseChannels(" + Hex(node) + "," + Hex(object) + ")");
  });
  RegisterDouble<void(uint32_t)>(0x82130DA8,
                                 [this](uint32_t head) { Log("ReleaseLinks(" + Hex(head) + ")"); });
  const uint32_t entry = AddEntry(events_[1], 4);
  vdk::guest::Call<void(uint32_t)>(ReadU32(kKindTable + 12), object_);
  // No notification of the animation layer for the freed entries.
  EXPECT_EQ(Take(),
            (Calls{"Drop(" + Hex(c_ + 0x18) + ",50)", "ReleaseChannels(0," + Hex(object_) + ")",
                   "ReleaseLinks(" + Hex(c_ + 0xC4) + ")", "Free(" + Hex(entry) + ",1)"}));
  EXPECT_EQ(ReadU32(object_), c_);
  EXPECT_EQ(ReadU32(c_ + 0x188), 0u);
}

// ---- Reset by mode -----------------------------------------------------------------------------

class AnimationResetTest : public EventBitsTest {
 protected:
  void SetUp() override {
    EventBitsTest::SetUp();
    RegisterKindColumn(16, "Reset", 1);
    auto log1 = [this](const char* name) {
      return [this, name](uint32_t a) { Log(std::string(name) + "(" + Hex(a) + ")"); };
    };
    RegisterDouble<void(uint32_t)>(0x82103898, log1("PushPhase"));
    RegisterDouble<void()>(0x82103440, [this] { Log("PopPhase"); });
    RegisterDouble<void(uint32_t)>(0x82121FE0, log1("Refresh5"));
    RegisterDouble<void(uint32_t)>(0x82125528, log1("SavePlacement"));
    RegisterDouble<void(uint32_t)>(0x82118490, log1("NotifyLayer"));
    RegisterDouble<void(uint32_t)>(0x82130D48, log1("EnsureLinks"));
    RegisterDouble<void(uint32_t)>(0x8213BB48, log1("PoseToRest"));
    RegisterDouble<uint32_t(uint32_t)>(0x8213BB68, [](uint32_t) { return 1u; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x82130B98, [this](uint32_t, uint32_t channel, uint32_t value) {
          Log("ChannelFlag(" + Hex(channel) + "," + std::to_string(value) + ")");
        });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x821255C0, [this](uint32_t, uint32_t rate) { Log("Rate(" + std::to_string(rate) + ")"); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x821198B0, [this](uint32_t node, uint32_t) { Log("ReleaseChannels(" + Hex(node) + ")"); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82119BD8, [this](uint32_t node, uint32_t word) {
      Log("Apply(" + Hex(node) + "," + Hex(word) + ")");
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82219310, [this](uint32_t owner, uint32_t tag) {
      Log("FindSaved(" + Hex(owner) + "," + std::to_string(tag) + ")");
      return saved_;
    });
    PlantU32(descriptor_ + 12, node_);
    PlantU32(c_ + 0x00, 0x0000AAAA);
    PlantU32(c_ + 0x04, 0x82777000);
    PlantU32(c_ + 0x0C, 0x82778000);
    PlantU32(c_ + 0xA0, 0x82779000);
    PlantU32(c_ + 0xC8, 77);
    PlantU32(c_ + 0xF4, 0x44);
    PlantU32(c_ + 0xF8, 0x88);
    PlantU8(c_ + 0x157, 2);
    PlantU8(c_ + 0x16B, 3);
    PlantU8(c_ + 0x15A, 200);
    PlantU32(c_ + 0x194, 1);
    PlantU32(set_ + 0x48, 0x4848);
    AddEntry(events_[0], 1);
  }
  uint32_t saved_ = 0;
};

TEST_F(AnimationResetTest, ModeZeroRebindsTheNodeAndEmptiesTheEventsOnly) {
  const uint32_t entry = ReadU32(c_ + 0x188);
  kResetObjectComponents(ObjectRef(object_), 0);
  const std::string o = Hex(object_);
  EXPECT_EQ(Take(),
            (Calls{"PushPhase(" + o + ")", "Refresh5(" + o + ")", "Apply(" + Hex(node_) + ",AAAA)",
                   "Free(" + Hex(entry) + ",1)", "PopPhase", "Reset1(" + o + ",0)"}));
  EXPECT_EQ(ReadFloat(node_ + 72), 200.0f);
  EXPECT_EQ(ReadU32(node_ + 44), 0x88u);
  EXPECT_EQ(ReadU32(c_ + 0x194), 0u);
  EXPECT_EQ(ReadU32(c_ + 0x190), 0u);
  EXPECT_EQ(ReadU8(c_ + 0x157), 2);
  EXPECT_EQ(ReadU32(c_ + 0xA0), 0x82779000u);
}

TEST_F(AnimationResetTest, ModeOneSavesThePlacementAndClearsTheState) {
  kResetObjectComponents(ObjectRef(object_), 1);
  const std::string o = Hex(object_);
  const Calls calls = Take();
  const Calls expected_head{"PushPhase(" + o + ")",
                            "Refresh5(" + o + ")",
                            "SavePlacement(" + Hex(c_) + ")",
                            "ChannelFlag(FFFF,0)",
                            "ReleaseChannels(" + Hex(node_) + ")",
                            "NotifyLayer(" + o + ")",
                            "Rate(0)",
                            "EnsureLinks(" + Hex(c_ + 0xC4) + ")",
                            "PoseToRest(82778000)",
                            "Random(0,1,17)"};
  ASSERT_GE(calls.size(), expected_head.size());
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + expected_head.size()), expected_head);
  EXPECT_EQ(ReadU32(c_ + 0x94), 0u);
  EXPECT_EQ(ReadU32(c_ + 0x98), 0x4848u);
  EXPECT_EQ(ReadU8(c_ + 0x154), 1);
  EXPECT_EQ(ReadU32(c_ + 0x04), 0u);
  EXPECT_EQ(ReadU32(c_ + 0xA0), 0u);
  EXPECT_EQ(ReadU32(c_ + 0xC8), 0u);
  EXPECT_EQ(ReadU32(c_ + 0xF8), 0x44u);
  EXPECT_EQ(ReadU32(node_ + 44), 0x44u);
  EXPECT_EQ(ReadU8(c_ + 0x157), 0xFF);  // -1 as a signed byte: the period setter keeps it
  EXPECT_EQ(ReadU8(c_ + 0x16B), 0xFF);
  EXPECT_EQ(ReadU16(c_ + 0x158), 9);
  EXPECT_EQ(ReadU8(descriptor_ + 41), 0x08);
}

TEST_F(AnimationResetTest, ModeFiveKeepsTheStateButRerollsAndEmptiesTheEvents) {
  PlantU16(c_ + 0x158, 3);
  kResetObjectComponents(ObjectRef(object_), 5);
  EXPECT_EQ(ReadU8(c_ + 0x157), 0);  // not cleared to 0xFF; the period setter (1) resets 2
  EXPECT_EQ(ReadU8(c_ + 0x16B), 3);
  EXPECT_EQ(ReadU32(c_ + 0xA0), 0x82779000u);
  EXPECT_EQ(ReadU32(c_ + 0x04), 0x82777000u);
  EXPECT_EQ(ReadU16(c_ + 0x158), 9);
  EXPECT_EQ(ReadU32(c_ + 0x190), 0u);
}

TEST_F(AnimationResetTest, ModesThreeAndFourRestoreTheSavedPlacementUnderTheParent) {
  for (uint32_t mode : {3u, 4u}) {
    saved_ = Allocate(84);
    PlantU32(saved_, 2);  // a translation 1, 2, 3
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(saved_ + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(saved_ + 4 + 48, 1.0f);
    PlantFloat(saved_ + 4 + 52, 2.0f);
    PlantFloat(saved_ + 4 + 56, 3.0f);
    const uint32_t parent = Allocate(128);
    const uint32_t parent_global = Allocate(84);
    PlantU32(parent_global, 2);  // a translation 10, 0, 0
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(parent_global + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(parent_global + 4 + 48, 10.0f);
    PlantU32(parent + 36, parent_global);
    PlantU32(node_ + 28, parent);
    const uint32_t global = Allocate(84);
    PlantU32(c_ + 0x6C, global);
    kResetObjectComponents(ObjectRef(object_), mode);
    EXPECT_EQ(ReadBytes(c_ + 0x18, 84), ReadBytes(saved_, 84)) << mode;
    EXPECT_EQ(ReadFloat(global + 4 + 48), 11.0f) << mode;
    EXPECT_EQ(ReadFloat(global + 4 + 52), 2.0f) << mode;
    EXPECT_EQ(ReadFloat(global + 4 + 56), 3.0f) << mode;
    EXPECT_EQ(ReadU8(c_ + 0x154), 1) << mode;
    Take();
  }
}

TEST_F(AnimationResetTest, ResetWithoutANodeSkipsTheNodeStepsButClearsTheComponent) {
  PlantU32(descriptor_ + 12, 0);
  kResetObjectComponents(ObjectRef(object_), 2);
  for (const std::string& call : Take())
    EXPECT_EQ(call.find("Apply("), std::string::npos);
  EXPECT_EQ(ReadFloat(node_ + 72), 0.0f);
  EXPECT_EQ(ReadU32(c_ + 0x04), 0u);
  EXPECT_EQ(ReadU32(c_ + 0x190), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects::test

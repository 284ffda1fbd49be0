// The passes over an object's components through the component-kind table, the second event
// broadcast, deactivation and the end of objects.

#include <string>
#include <vector>

#include "engine_objects_kinds_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Calls = std::vector<std::string>;

// These tests fill the kind table with logging doubles, build an object that has only some kinds,
// run a pass over it and compare the logged calls, so both the order and the skipping of absent
// kinds are checked. Take empties the log, which lets one test check several passes in turn.
class PassesTest : public KindsTest {};

TEST_F(PassesTest, DestroyCallsPresentKindsFromTheLastToTheFirstAndKeepsTheSlots) {
  RegisterKindColumn(12, "Destroy");
  const uint32_t object = MakeObject({0, 1, 4, 7, 10});
  const std::string o = Hex(object);
  kDestroyObjectComponents(ObjectRef(object));
  // The second argument register is not set by the pass; only the order and object count.
  const Calls calls = Take();
  // An assertion and not an expectation, since the loop below indexes five entries.
  ASSERT_EQ(calls.size(), 5u);
  const char* expected[] = {"Destroy10(", "Destroy7(", "Destroy4(", "Destroy1(", "Destroy0("};
  // rfind with position 0 can match only at the start, so this is a prefix test that ignores the
  // second argument.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(calls[i].rfind(expected[i] + o + ",", 0), 0u) << calls[i];
  // The pass calls the destroy functions but does not clear the component slots.
  for (uint32_t k : {0u, 1u, 4u, 7u, 10u})
    EXPECT_NE(ReadU32(object + 4 * k), 0u) << k;
}

// Reset modes 0 to 5 against the kind table: kinds in increasing order with the mode, and mode
// 1 alone marks the descriptor (bit 0x08 of +41) whatever it held.
struct ModeCase {
  uint32_t mode;
  // The descriptor's state flags at +41, before and after the reset pass.
  uint8_t flags_before;
  uint8_t flags_after;
};
class ResetModesTest : public KindsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ResetModesTest, RunsEachPresentKindWithTheModeAndMarksLevelStart) {
  const ModeCase m = GetParam();
  RegisterKindColumn(16, "Reset");
  const uint32_t object = MakeObject({0, 1, 2, 5, 9});
  // Component 1 is the descriptor. MakeObject hands out zeroed blocks, so its set-up word is 0 and
  // the pass raises no report.
  const uint32_t descriptor = ReadU32(object + 4);
  PlantU8(descriptor + 41, m.flags_before);
  kResetObjectComponents(ObjectRef(object), m.mode);
  const std::string args = "(" + Hex(object) + "," + std::to_string(m.mode) + ")";
  EXPECT_EQ(Take(), (Calls{"Reset0" + args, "Reset1" + args, "Reset2" + args, "Reset5" + args,
                           "Reset9" + args}));
  EXPECT_EQ(ReadU8(descriptor + 41), m.flags_after);
}
// Mode 1 turns 0x21 into 0x21 | 0x08 = 0x29 and leaves 0x08 as it is. The other modes change no
// bit.
INSTANTIATE_TEST_SUITE_P(Modes, ResetModesTest,
                         ::testing::Values(ModeCase{0, 0x21, 0x21}, ModeCase{1, 0x21, 0x29},
                                           ModeCase{1, 0x08, 0x08}, ModeCase{2, 0x00, 0x00},
                                           ModeCase{3, 0x42, 0x42}, ModeCase{4, 0x01, 0x01},
                                           ModeCase{5, 0x00, 0x00}));

TEST_F(PassesTest, ObjectWithOnlyTheCoreKindsRunsTwoResetsKindZeroFirst) {
  RegisterKindColumn(16, "Reset");
  const uint32_t object = MakeObject({0, 1});
  kResetObjectComponents(ObjectRef(object), 2);
  const std::string args = "(" + Hex(object) + ",2)";
  EXPECT_EQ(Take(), (Calls{"Reset0" + args, "Reset1" + args}));
}

TEST_F(PassesTest, NeverSetUpDescriptorIsPrintedAndStillReset) {
  RegisterKindColumn(16, "Reset");
  const uint32_t object = MakeObject({0, 1});
  // All ones in the set-up word means the descriptor was never set up.
  PlantU32(ReadU32(object + 4), 0xFFFFFFFF);
  kResetObjectComponents(ObjectRef(object), 4);
  const std::string args = "(" + Hex(object) + ",4)";
  // Code 71 with the module byte, then withdrawn at once; the resets still run.
  EXPECT_EQ(Take(), (Calls{"Raise(48,7,71,0)", "Clear(0)", "Reset0" + args, "Reset1" + args}));
}

TEST_F(PassesTest, MissingCoreComponentIsFatalButTheResetPassGoesOn) {
  RegisterKindColumn(16, "Reset");
  // Kind 3 is there to show that the pass carries on beyond the missing kind 1. With no
  // descriptor, mode 1 has no flag byte to mark.
  const uint32_t object = MakeObject({0, 3});  // no descriptor
  kResetObjectComponents(ObjectRef(object), 1);
  const std::string args = "(" + Hex(object) + ",1)";
  EXPECT_EQ(Take(), (Calls{"Clear(0)", "Raise(48,7,12,255)", "Reset0" + args, "Reset3" + args}));
}

TEST_F(PassesTest, SecondBroadcastUsesTheLastColumnAndStopsAtAMissingCoreComponent) {
  RegisterKindColumn(20, "Apply");
  const uint32_t object = MakeObject({0, 1, 6});
  kDispatchComponentEventB(ObjectRef(object), 9);
  const std::string args = "(" + Hex(object) + ",9)";
  EXPECT_EQ(Take(), (Calls{"Apply0" + args, "Apply1" + args, "Apply6" + args}));

  // Kinds 1 and 6 are present, yet no Apply call may be logged: unlike the reset pass, this one
  // ends at the report.
  const uint32_t partial = MakeObject({1, 6});  // no kind 0
  kDispatchComponentEventB(ObjectRef(partial), 9);
  EXPECT_EQ(Take(), (Calls{"Clear(0)", "Raise(48,7,12,255)"}));
}

// ---- Deactivation and the end of objects -------------------------------------------------------

class DeactivateTest : public KindsTest {
 protected:
  // The base set-up comes first because it plants the table and allocator that the rest relies on.
  // The doubles log the neighbours' calls so that their order can be compared.
  void SetUp() override {
    KindsTest::SetUp();
    RegisterKindColumn(16, "Reset");
    RegisterDouble<void(uint32_t, uint32_t)>(0x821198B0, [this](uint32_t node, uint32_t object) {
      Log("ReleaseChannels(" + Hex(node) + "," + Hex(object) + ")");
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821448C8, [this](uint32_t id, uint32_t code) {
      Log("Signal(" + Hex(id) + "," + Hex(code) + ")");
    });
    RegisterDouble<void(uint32_t)>(
        0x82128E18, [this](uint32_t key) { Log("DestroyDynamic(" + Hex(key) + ")"); });
    object_ = MakeObject({0, 1});
    descriptor_ = ReadU32(object_ + 4);
    node_ = Allocate(128);
    // Deactivation finds the node through the descriptor's word at +12. The node is what both the
    // channel release and the signal are given.
    PlantU32(descriptor_ + 12, node_);
  }
  uint32_t object_ = 0, descriptor_ = 0, node_ = 0;
};

struct DeactivateCase {
  uint8_t kind;
  uint8_t flags_before;
  uint8_t flags_after;
  bool resets;  // the kind-1 objects reset with mode 4
};
class DeactivateKindsTest : public DeactivateTest,
                            public ::testing::WithParamInterface<DeactivateCase> {};

TEST_P(DeactivateKindsTest, MarksOnceResetsTemplatesAndAlwaysStopsAnimationAndSound) {
  const DeactivateCase d = GetParam();
  PlantU8(descriptor_ + 17, d.kind);
  PlantU8(descriptor_ + 41, d.flags_before);
  kDeactivateObject(ObjectRef(object_));
  // The expected order is fixed: channels are released first, then the resets if there are any,
  // and the signal comes last. The release and the signal are expected even when the object was
  // already deactivated.
  Calls expected{"ReleaseChannels(" + Hex(node_) + "," + Hex(object_) + ")"};
  if (d.resets) {
    const std::string args = "(" + Hex(object_) + ",4)";
    expected.push_back("Reset0" + args);
    expected.push_back("Reset1" + args);
  }
  // 5D is the value the fixture planted at kSoundCode, so the code must be read from that word.
  expected.push_back("Signal(" + Hex(node_) + ",5D)");
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(ReadU8(descriptor_ + 41), d.flags_after);
}
// Bit 0x01 marks an object as deactivated, and once it is set no flag changes and no reset runs.
// Otherwise 0x04 becomes 0x03 for kind 0, 0x06 becomes 0x01 for kind 5, which also loses 0x02, and
// 0x04 becomes 0x07 for kind 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DeactivateKindsTest,
    ::testing::Values(DeactivateCase{0, 0x04, 0x03, false},  // placed: deactivated and active
                      DeactivateCase{5, 0x06, 0x01, false},  // kind 5: not marked active
                      DeactivateCase{1, 0x04, 0x07, true},   // template: keeps 0x04, reset 4
                      DeactivateCase{2, 0x05, 0x05, false},  // already deactivated: unchanged
                      DeactivateCase{1, 0x81, 0x81, false}));

TEST_F(DeactivateTest, EndObjectDeactivatesPlacedObjectsAndDestroysDynamicOnes) {
  // 0xFFFF is the highest key still treated as placed, and 0x10000 below is the first dynamic one.
  PlantU32(descriptor_ + 8, 0xFFFF);
  kEndObject(ObjectRef(object_));
  EXPECT_EQ(ReadU8(descriptor_ + 41), 0x03);
  // Drops the deactivation calls so that the next check sees the dynamic case alone.
  Take();

  PlantU32(descriptor_ + 8, 0x10000);
  kEndObject(ObjectRef(object_));
  // A dynamic object is only handed on by its key: neither the channel release nor the signal is
  // logged.
  EXPECT_EQ(Take(), (Calls{"DestroyDynamic(10000)"}));

  // The key is compared signed: a negative key is a placed object's.
  PlantU32(descriptor_ + 8, 0x80000000);
  // The flags still hold 0x03 from the first call. Without clearing them the check below would
  // pass even if nothing had been deactivated.
  PlantU8(descriptor_ + 41, 0);
  kEndObject(ObjectRef(object_));
  EXPECT_EQ(ReadU8(descriptor_ + 41), 0x03);
  for (const std::string& call : Take())
    EXPECT_EQ(call.rfind("DestroyDynamic", 0), std::string::npos) << call;

  // A descriptor that was never set up gives report 56 and nothing else, whatever its key.
  PlantU32(descriptor_, 0xFFFFFFFF);
  kEndObject(ObjectRef(object_));
  EXPECT_EQ(Take(), (Calls{"Raise(48,7,56,255)"}));
}

TEST_F(DeactivateTest, RequireObjectHandleDestroysAnObjectNodeAndReportsOtherHandles) {
  RegisterKindColumn(12, "Destroy");
  // Kind word 2 says that the node's owner at +4 is a game object, which is the condition for
  // destroying its components.
  PlantU32(node_, 2);
  PlantU32(node_ + 4, object_);
  // The handle is returned unchanged in both cases. Here the components are destroyed from the
  // last kind to the first, 1 before 0.
  EXPECT_EQ(kRequireObjectHandle(node_), node_);
  const Calls calls = Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rfind("Destroy1(" + Hex(object_), 0), 0u);
  EXPECT_EQ(calls[1].rfind("Destroy0(" + Hex(object_), 0), 0u);

  // With any owner kind but 2, as 3 here, the object at +4 is left alone and report 57 is raised.
  PlantU32(node_, 3);
  EXPECT_EQ(kRequireObjectHandle(node_), node_);
  EXPECT_EQ(Take(), (Calls{"Raise(48,7,57,255)"}));
}

}  // namespace
}  // namespace tavo::engine::objects::test

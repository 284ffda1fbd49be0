// The range probes and their checks, the holder factory slot, the incoming call's outcome
// operations, the flag-and-level byte and the interface bases.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/client_proxies/prototypes/prototype_registry.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/small_types/protocol_types_shared_methods.h"
#include "online/protocol_types/small_types/range_probes.h"
#include "online/protocol_types/small_types/small_shared_types.h"

namespace small_shared_types_test {

namespace pt = tavo::online::protocol_types;

// Each test plants a record at a fixed guest address, calls a routine on that address and reads
// the bytes back, so the literal offsets are checked along with the answers. The range checks pull
// their value through an installed probe address. That probe is either the fixture's double or a
// default that reads the innermost call scope of the framework root. The install-once and
// empty-slot expectations need the probe slots, the factory slot and the root to be fresh when a
// test begins.
constexpr uint32_t kProbe = pt::kSharedTypeMethods.Address(pt::kFirstSharedTypeTestEntry);
constexpr uint32_t kRange = 0x82640000;    // {word, lower, upper}
constexpr uint32_t kOutcome = 0x82640100;  // a 32-byte incoming-call record
constexpr uint32_t kWord = 0x82640200;
constexpr uint32_t kByte = 0x82640300;
constexpr uint32_t kOut = 0x82640400;
constexpr uint32_t kObject = 0x82640500;

// Puts a host lambda behind kProbe, so a range check that calls the installed address gets its
// value from the running test.
class OnlineSmallSharedTypesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The lambda reads probe_value_ at the time of the call, so a test can change the answer after
    // the probe is installed.
    RegisterDouble<uint32_t()>(kProbe, [this] { return probe_value_; });
  }
  // The word at +0 is filler: a check that took 0xDEAD for a bound would fail the {9, 11} case,
  // because 10 lies below it.
  void PlantRange(uint32_t lower, uint32_t upper) {
    PlantU32(kRange, 0xDEAD);
    PlantU32(kRange + 4, lower);
    PlantU32(kRange + 8, upper);
  }
  uint32_t probe_value_ = 10;
};

TEST_F(OnlineSmallSharedTypesTest, ARangeCheckExcludesBothBounds) {
  struct Case {
    uint32_t lower, upper;
    bool inside;
  };
  // The probe answers 10. {9, 11} holds it, {10, 11} and {9, 10} each touch it with one bound, and
  // {11, 9} can hold nothing. With 0xFFFFFFFF as upper bound a signed compare would see -1 and
  // refuse 10.
  const std::vector<Case> cases{{9, 11, true}, {10, 11, false}, {9, 10, false},
                                {0, 0xFFFFFFFF, true}, {11, 9, false}};
  // Both slots take the same address, so one double drives both checks and they must agree on each
  // case.
  pt::SetRangeProbeA(kProbe);
  pt::SetRangeProbeB(kProbe);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper);
    PlantRange(c.lower, c.upper);
    EXPECT_EQ(pt::IsProbeAInRange(kRange), c.inside);
    EXPECT_EQ(pt::IsProbeBInRange(kRange), c.inside);
  }
  // Compared unsigned: 0x80000000 lies above 9.
  probe_value_ = 0x80000000;
  PlantRange(9, 0xFFFFFFFF);
  EXPECT_TRUE(pt::IsProbeAInRange(kRange));
  // An unset probe answers false for every range.
  pt::SetRangeProbeB(0);
  // The planted range is still the one probe A has just passed, so the refusal comes from the
  // empty slot and not from the bounds.
  EXPECT_FALSE(pt::IsProbeBInRange(kRange));
}

TEST_F(OnlineSmallSharedTypesTest, TheDefaultProbesAreInstalledOnlyTheFirstTime) {
  // Set before the first install to show that this install replaces a probe that is already there.
  pt::SetRangeProbeA(kProbe);
  pt::InstallDefaultRangeProbes();
  EXPECT_EQ(pt::GetRangeProbeA(), pt::kDefaultRangeProbeAEntry.kAddress);
  EXPECT_EQ(pt::GetRangeProbeB(), pt::kDefaultRangeProbeBEntry.kAddress);
  // Replaced after the first install: the second one must leave it alone.
  pt::SetRangeProbeB(kProbe);
  pt::InstallDefaultRangeProbes();
  EXPECT_EQ(pt::GetRangeProbeB(), kProbe);
  // Without a framework root there is no call scope: the default probe answers 0.
  PlantRange(0, 5);
  // Probe A is still the default here, since only B was replaced. Its answer 0 equals the excluded
  // lower bound, while an answer from 1 to 4 would pass.
  EXPECT_FALSE(pt::IsProbeAInRange(kRange));
  // No unsigned value lies above 0xFFFFFFFF or below 0, so this range refuses whatever the probe
  // answers.
  PlantRange(0xFFFFFFFF, 0);
  EXPECT_FALSE(pt::IsProbeAInRange(kRange));
}

// The scope guard pushes {a, b, "", c} on the calling thread's list of its root's registry and
// pops it; the default probes read that scope's first and second words.
TEST_F(OnlineSmallSharedTypesTest, TheScopeGuardPushesTheCallScopeTheDefaultProbesRead) {
  namespace cm = tavo::online::connection_manager;
  constexpr uint32_t kGuard = 0x82640600;
  pt::PushCallScope(kGuard, 1, 2, 3);  // without a root: nothing
  // The root is what makes a push take effect. It is held until the release at the end of the
  // test, after the scope has been popped.
  ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
  pt::InstallDefaultRangeProbes();
  // 4 and 50 are far apart, so the ranges 3..5 and 49..51 show that probe A reads the first word
  // and probe B the second. Swapped words would fail both.
  EXPECT_EQ(pt::PushCallScope(kGuard, 4, 50, 6), kGuard);
  EXPECT_EQ(cm::GetCallScopeFirst(), 4u);
  EXPECT_EQ(cm::GetCallScopeSecond(), 50u);
  PlantRange(3, 5);
  EXPECT_TRUE(pt::IsProbeAInRange(kRange));
  PlantRange(49, 51);
  EXPECT_TRUE(pt::IsProbeBInRange(kRange));
  // With its only scope gone the thread has no first word, so the probe falls back to 0, which is
  // outside 3..5.
  pt::PopCallScope(kGuard);
  EXPECT_EQ(cm::GetCallScopeFirst(), 0u);
  PlantRange(3, 5);
  EXPECT_FALSE(pt::IsProbeAInRange(kRange));
  tavo::online::serialisation::ReleaseFrameworkRoot();
}

// The default factory is the static prototype registry; installing it twice leaves the same one.
TEST_F(OnlineSmallSharedTypesTest, TheHolderFactorySlotHoldsTheOneDefault) {
  EXPECT_EQ(pt::HolderFactorySlot(), 0u);
  // The install returns the address of the slot's cell, not the factory, so the factory is read
  // through it.
  const uint32_t cell = pt::InstallDefaultHolderFactory();
  ASSERT_NE(cell, 0u);
  const uint32_t factory = pt::HolderFactorySlot();
  EXPECT_NE(factory, 0u);
  EXPECT_EQ(ReadU32(cell), factory);
  EXPECT_EQ(factory, tavo::online::client_proxies::GetDefaultPrototypeRegistry());
  EXPECT_EQ(pt::GetDefaultHolderFactory(), factory);
  EXPECT_EQ(pt::InstallDefaultHolderFactory(), cell);
  EXPECT_EQ(pt::HolderFactorySlot(), factory);
}

// The generation starts at its largest value, so the advance wraps: 0xFFFFFFFF + 1 is 0.
TEST_F(OnlineSmallSharedTypesTest, TheOutcomeAdvancesItsGenerationAndBecomesSuccess) {
  // Offsets: generation +4, valueSet +8, context +12, value +16, the outcome's code +20.
  PlantU32(kOutcome + 4, 0xFFFFFFFF);
  PlantU8(kOutcome + 8, 1);
  PlantU32(kOutcome + 12, 0x1234);
  PlantU32(kOutcome + 16, 0x5678);
  PlantU32(kOutcome + 20, 0x80010004);
  // Only the generation, valueSet and the code change. The old value 0x5678 stays in place, so
  // valueSet and not the value word tells whether there is a value.
  tavo::online::call_handlers::AdvanceGenerationAndClearResult(kOutcome);
  EXPECT_EQ(pt::GetOutcomeGeneration(kOutcome), 0u);
  EXPECT_EQ(ReadU8(kOutcome + 8), 0u);
  EXPECT_EQ(ReadU32(kOutcome + 20), 0x00010001u);
  EXPECT_EQ(ReadU32(kOutcome + 12), 0x1234u);
  EXPECT_EQ(ReadU32(kOutcome + 16), 0x5678u);
  // The destination comes first: the result is written to kOut and not returned.
  pt::GetOutcomeResult(kOut, kOutcome);
  EXPECT_EQ(ReadU32(kOut), 0x00010001u);

  // Storing a value also raises valueSet again, which the clearing had dropped.
  pt::SetOutcomeValue(kOutcome, 7);
  EXPECT_EQ(pt::GetOutcomeValue(kOutcome), 7u);
  EXPECT_EQ(ReadU8(kOutcome + 8), 1u);
  PlantU32(kWord, 0xCAFE);
  // The context is passed by address: the routine copies the word found at kWord, so 0xCAFE lands
  // at +12 and not the address of kWord.
  pt::SetOutcomeContext(kOutcome, kWord);
  EXPECT_EQ(ReadU32(pt::GetOutcomeContextAddress(kOutcome)), 0xCAFEu);
  EXPECT_EQ(pt::GetOutcomeContextAddress(kOutcome), kOutcome + 12);
}

// The flag is bit 7 and the level is bits 0 to 6, so each setter has to keep the other part.
TEST_F(OnlineSmallSharedTypesTest, TheFlagAndTheLevelShareOneByte) {
  struct Case {
    const char* name;
    uint8_t before;
    // A plain function pointer is enough because the lambdas capture nothing: kByte is a constant.
    void (*change)();
    uint8_t after;
  };
  // A new level gives (before & 0x80) | (level & 0x7F). Level 0x85 on 0x05 gives 0x00 | 0x05, so
  // bit 7 of the argument is dropped and cannot raise the flag. The whole-byte setter keeps the
  // low eight bits: 0x1C3 becomes 0xC3.
  const std::vector<Case> cases{
      {"flag set on 0x05", 0x05, [] { pt::SetLevelFlag(kByte, 1); }, 0x85},
      {"flag cleared on 0x85", 0x85, [] { pt::SetLevelFlag(kByte, 0); }, 0x05},
      {"level 0xFF on 0x85", 0x85, [] { pt::SetLevelValue(kByte, 0xFF); }, 0xFF},
      {"level 0x80 on 0x85", 0x85, [] { pt::SetLevelValue(kByte, 0x80); }, 0x80},
      {"level 0x85 on 0x05 keeps the flag clear", 0x05, [] { pt::SetLevelValue(kByte, 0x85); }, 0x05},
      {"level 0x7F on 0x05", 0x05, [] { pt::SetLevelValue(kByte, 0x7F); }, 0x7F},
      {"cleared", 0xFF, [] { pt::ClearFlaggedLevel(kByte); }, 0x00},
      {"whole byte", 0x00, [] { pt::SetFlaggedLevelByte(kByte, 0x1C3); }, 0xC3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU8(kByte, c.before);
    c.change();
    EXPECT_EQ(ReadU8(kByte), c.after);
    EXPECT_EQ(pt::GetFlaggedLevelByte(kByte), c.after);
    // The flag reads as 0 or 1 and not as 0x80: 0x85 >> 7 is 1.
    EXPECT_EQ(pt::GetLevelFlag(kByte), c.after >> 7);
    EXPECT_EQ(pt::GetLevelValue(kByte), c.after & 0x7Fu);
  }
}

TEST_F(OnlineSmallSharedTypesTest, InterfaceBasesSetTheirClassBackAndChecksGoOn) {
  // The object is planted memory that did not come from an allocator, and its class word is read
  // again after each call with 0 as second argument.
  PlantU32(kObject, 0);
  EXPECT_EQ(pt::DeleteInterfaceBaseA(kObject, 0), kObject);
  EXPECT_EQ(ReadU32(kObject), pt::InterfaceBaseATable());
  EXPECT_EQ(pt::DeleteInterfaceBaseB(kObject, 0), kObject);
  EXPECT_EQ(ReadU32(kObject), pt::InterfaceBaseBTable());
  // The assertion stop is logged and the program goes on; the lock check answers true.
  pt::AssertionStop();
  EXPECT_TRUE(pt::IsMasterLockHeld(0));
}

}  // namespace small_shared_types_test

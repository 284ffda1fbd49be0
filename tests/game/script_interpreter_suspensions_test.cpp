// The suspension table of a script instance: finding, opening, closing, resuming and releasing
// entries, with the deferred-status bytes saved and restored, and indexes past the table.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/interpreter/interpreter_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace interp = tavo::script::interpreter;

class SuspensionsTest : public ScriptInterpreterTest {
 protected:
  static constexpr uint8_t kCapacity = 4;

  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantInstance({}, 0, kCapacity);
  }

  static uint32_t Entry(uint32_t i) { return kSuspensionEntries + 104 * i; }
  uint8_t InUse() const { return ReadU8(kSuspensions + 5); }

  // Writes entry i as open (or free) for the rule and node, counting it in use.
  void PlantEntry(uint32_t i, uint8_t rule, uint32_t node, bool open = true) {
    PlantU32(Entry(i) + 96, node);
    PlantU8(Entry(i) + 100, open ? 1 : 0);
    PlantU8(Entry(i) + 101, rule);
    if (open) PlantU8(kSuspensions + 5, static_cast<uint8_t>(InUse() + 1));
  }
  bool Open(uint32_t i) const { return ReadU8(Entry(i) + 100) != 0; }
};

TEST_F(SuspensionsTest, FindsAnswerTheCapacityForNone) {
  EXPECT_EQ(interp::kFindSuspension(kInstance, 0), kCapacity);
  EXPECT_EQ(interp::kFindFreeSuspension(kInstance), 0u);
  PlantEntry(1, 2, 0x82900010);
  PlantEntry(3, 2, 0x82900020);
  EXPECT_EQ(interp::kFindSuspension(kInstance, 2), 1u);
  EXPECT_EQ(interp::kFindSuspension(kInstance, 0x102), 1u);  // the rule's low byte
  EXPECT_EQ(interp::kFindSuspension(kInstance, 1), kCapacity);
  EXPECT_EQ(interp::kFindSuspensionOfNode(kInstance, 2, 0x82900020), 3u);
  EXPECT_EQ(interp::kFindSuspensionOfNode(kInstance, 2, 0x82900030), kCapacity);
  EXPECT_EQ(interp::kFindFreeSuspension(kInstance), 0u);
  PlantEntry(0, 1, 1);
  PlantEntry(2, 1, 1);
  EXPECT_EQ(interp::kFindFreeSuspension(kInstance), kCapacity);  // full
}

TEST_F(SuspensionsTest, FindWithACountOfZeroDoesNotScan) {
  PlantEntry(0, 3, 0x82900010);
  PlantU8(kSuspensions + 5, 0);
  EXPECT_EQ(interp::kFindSuspension(kInstance, 3), kCapacity);
}

TEST_F(SuspensionsTest, WriteSavesTheDeferredBytesAndClearsTheParameters) {
  PlantBytes(Entry(2), std::vector<uint8_t>(96, 0x77));
  PlantU8(kDeferredDelayByte, 1);
  PlantU8(kDeferredStatusByte, 0x05);
  interp::kWriteSuspensionEntry(kInstance, 2, 3, 0x82900040, 1);
  EXPECT_EQ(ReadBytes(Entry(2), 96), std::vector<uint8_t>(96, 0));
  EXPECT_EQ(ReadU32(Entry(2) + 96), 0x82900040u);
  EXPECT_EQ(ReadU8(Entry(2) + 100), 1u);
  EXPECT_EQ(ReadU8(Entry(2) + 101), 3u);
  EXPECT_EQ(ReadU8(Entry(2) + 102), 1u);
  EXPECT_EQ(ReadU8(Entry(2) + 103), 0x05u);
  EXPECT_EQ(InUse(), 0u);  // the count is the open and close services'
}

TEST_F(SuspensionsTest, OpenAndCloseActOnTheCurrentEntry) {
  PlantU8(kSuspensions + 6, 1);
  interp::kOpenSuspension(kInstance, 2, 0x82900018);
  EXPECT_TRUE(Open(1));
  EXPECT_EQ(ReadU8(Entry(1) + 101), 2u);
  EXPECT_EQ(InUse(), 1u);
  interp::kOpenSuspension(kInstance, 3, 0x82900028);  // already open: nothing changes
  EXPECT_EQ(ReadU8(Entry(1) + 101), 2u);
  EXPECT_EQ(ReadU32(Entry(1) + 96), 0x82900018u);
  EXPECT_EQ(InUse(), 1u);
  interp::kCloseSuspension(kInstance);
  EXPECT_FALSE(Open(1));
  EXPECT_EQ(ReadU32(Entry(1) + 96), 0u);
  EXPECT_EQ(InUse(), 0u);
  interp::kCloseSuspension(kInstance);  // already closed
  EXPECT_EQ(InUse(), 0u);
}

TEST_F(SuspensionsTest, ResumeRestoresTheDeferredBytesAndKeepsTheEntryOpen) {
  PlantU8(kDeferredDelayByte, 1);
  PlantU8(kDeferredStatusByte, 0x02);
  interp::kWriteSuspensionEntry(kInstance, 0, 1, 0x82900050, 1);
  PlantU8(kDeferredDelayByte, 0);
  PlantU8(kDeferredStatusByte, 0x20);
  EXPECT_EQ(interp::kResumeSuspension(kInstance, 0), 0x82900050u);
  EXPECT_EQ(ReadU8(kDeferredDelayByte), 1u);
  EXPECT_EQ(ReadU8(kDeferredStatusByte), 0x02u);
  EXPECT_TRUE(Open(0));
}

TEST_F(SuspensionsTest, ReleaseAfterARuleClosesTheLaterRulesOnly) {
  PlantEntry(0, 0, 0x10);
  PlantEntry(1, 1, 0x20);
  PlantEntry(2, 3, 0x30);
  PlantEntry(3, 200, 0x40);
  interp::kReleaseSuspensionsAfter(kInstance, 2);
  EXPECT_TRUE(Open(0));
  EXPECT_TRUE(Open(1));
  EXPECT_FALSE(Open(2));
  EXPECT_FALSE(Open(3));
  EXPECT_EQ(InUse(), 2u);
}

// Every open entry of the sequence closes, wherever it lies; the count is the entries left open.
TEST_F(SuspensionsTest, ReleaseOfTheSequenceClosesEveryOneOfItsEntries) {
  PlantEntry(0, 0, 0x82900030);
  PlantEntry(1, 0, 0x82900020);
  PlantEntry(3, 0, 0x82900010);
  EXPECT_EQ(interp::kReleaseRule0SuspensionsEarliest(kInstance), 0x82900010u);
  for (uint32_t i = 0; i < kCapacity; ++i)
    EXPECT_FALSE(Open(i)) << i;
  EXPECT_EQ(InUse(), 0u);
}

TEST_F(SuspensionsTest, ReleaseOfTheSequenceGivesTheEarliestNodeClosed) {
  PlantEntry(0, 2, 0x82900040);
  PlantEntry(1, 0, 0x82900030);
  PlantEntry(2, 0, 0x82900010);
  EXPECT_EQ(interp::kReleaseRule0SuspensionsEarliest(kInstance), 0x82900010u);
  EXPECT_FALSE(Open(1));
  EXPECT_FALSE(Open(2));
  EXPECT_EQ(InUse(), 1u);  // rule 2's entry
  interp::kReleaseRule0Suspensions(kInstance);
  EXPECT_TRUE(Open(0));
  EXPECT_EQ(InUse(), 1u);  // nothing closed
  PlantU8(kSuspensions + 5, 0);
  EXPECT_EQ(interp::kReleaseRule0SuspensionsEarliest(kInstance), 0u);
}

// The count after a release is the entries of other rules still open, so every entry it freed
// can be found free again and the table is full only when all are open.
TEST_F(SuspensionsTest, ReleaseOfTheSequenceLeavesItsEntriesFreeForReuse) {
  PlantEntry(0, 0, 0x82900010);
  PlantEntry(1, 2, 0x82900020);
  PlantEntry(3, 0, 0x82900030);
  interp::kReleaseRule0Suspensions(kInstance);
  EXPECT_EQ(InUse(), 1u);
  for (const uint32_t expected : {0u, 2u, 3u}) {
    const uint32_t free = interp::kFindFreeSuspension(kInstance);
    ASSERT_EQ(free, expected);
    PlantU8(kSuspensions + 6, static_cast<uint8_t>(free));
    interp::kOpenSuspension(kInstance, 1, 0x82900100 + 8 * free);
  }
  EXPECT_EQ(InUse(), kCapacity);
  EXPECT_EQ(interp::kFindFreeSuspension(kInstance), kCapacity);
}

TEST_F(SuspensionsTest, ClearClosesEveryEntry) {
  PlantEntry(0, 1, 0x10);
  PlantEntry(3, 0, 0x40);
  PlantU8(kSuspensions + 6, 3);
  PlantU8(kDeferredStatusByte, 0x08);
  interp::kClearSuspensionTable(kInstance);
  EXPECT_EQ(InUse(), 0u);
  EXPECT_EQ(ReadU8(kSuspensions + 6), 0u);
  for (uint32_t i = 0; i < kCapacity; ++i) {
    EXPECT_FALSE(Open(i));
    EXPECT_EQ(ReadU8(Entry(i) + 101), 0u);
    EXPECT_EQ(ReadU32(Entry(i) + 96), 0u);
    EXPECT_EQ(ReadU8(Entry(i) + 103), 0x08u);
  }
}

// Indexes past the table (a current index or a resume index beyond the capacity) touch nothing.
TEST_F(SuspensionsTest, IndexesPastTheTableWriteNothing) {
  PlantBytes(Entry(kCapacity), std::vector<uint8_t>(104, 0x66));
  PlantU8(kSuspensions + 6, kCapacity);
  interp::kOpenSuspension(kInstance, 1, 0x82900010);
  interp::kCloseSuspension(kInstance);
  interp::kWriteSuspensionEntry(kInstance, 200, 1, 0x82900010, 1);
  EXPECT_EQ(interp::kResumeSuspension(kInstance, kCapacity), 0u);
  EXPECT_EQ(ReadBytes(Entry(kCapacity), 104), std::vector<uint8_t>(104, 0x66));
  EXPECT_EQ(InUse(), 0u);
}

}  // namespace
}  // namespace tavo::test::script

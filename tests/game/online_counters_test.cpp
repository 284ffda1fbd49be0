// The counter words, the 16-bit sequence and the 64-bit deadline of small objects.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/foundation/classes/counters.h"

namespace {

namespace fw = tavo::online::foundation;
using namespace tavo::test::online_members;

using CountersTest = MembersTest;

TEST_F(CountersTest, CounterWordsTheSequenceAndTheDeadlineWrapAndCompareUnsigned) {
  // The sequence shares offset 4 with the 32-bit counter word, so the word is planted afresh
  // before the counter checks. 65535 plus one must read back as 0.
  PlantU16(kObject + 4, 65535);
  fw::SequenceIncrement16(kObject);
  EXPECT_EQ(fw::SequenceGet16(kObject), 0u);
  PlantU32(kObject + 4, 0);
  EXPECT_TRUE(fw::CounterWordIsZero(kObject));
  fw::CounterWordIncrement(kObject);
  EXPECT_TRUE(fw::CounterWordIsNonZero(kObject));
  // From 1, two decrements give 0 and then 0xFFFFFFFF: the count does not stop at zero.
  fw::CounterWordDecrement(kObject);
  fw::CounterWordDecrement(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0xFFFFFFFFu);
  PlantU64(kObject + 8, 1000);
  EXPECT_TRUE(fw::DeadlineBefore(kObject, 1001));
  // The comparison is strict: a deadline equal to the given time is not before it.
  EXPECT_FALSE(fw::DeadlineBefore(kObject, 1000));
  // The second word overwrites the first four bytes of the deadline at +8, so this follows the
  // deadline checks.
  fw::StoreTwoWords(kObject, 7, 8);
  EXPECT_EQ(ReadU32(kObject + 4), 7u);
  EXPECT_EQ(ReadU32(kObject + 8), 8u);
}

}  // namespace

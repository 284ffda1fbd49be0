// Registered values and the guarded setters.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/objects/registered_values.h"

namespace {

namespace fw = tavo::online::foundation;

// Exercises small guarded setters on words planted in guest memory: a registered value that
// refuses writes once its flag byte is set, words that fill or clear only from the right state,
// option setters that choose their word by kind, and an interval with a lower bound. The tests
// plant a starting state, call a setter and read the memory back, so a refusal shows both in the
// returned bool and in the untouched word.
constexpr uint32_t kEntry = 0x82600000;
constexpr uint32_t kWord = 0x82600040;
constexpr uint32_t kObject = 0x82600080;
constexpr uint32_t kArguments = 0x82600100;  // 8-aligned argument slots

class RegisteredValuesTest : public OnlineTest {};

TEST_F(RegisteredValuesTest, AFrozenEntryRefusesAndKeepsItsValue) {
  // The flag byte starts non-zero, so the 0 read back below must have been written by
  // RegisteredValueInit.
  PlantU8(kEntry + 16, 0xEE);
  fw::RegisteredValueInit(kEntry, 11, 22, 0x82001000, 5);
  EXPECT_EQ(ReadU32(kEntry), 11u);
  EXPECT_EQ(ReadU32(kEntry + 4), 22u);
  EXPECT_EQ(ReadU32(kEntry + 8), 0x82001000u);
  EXPECT_EQ(ReadU32(kEntry + 12), 5u);
  EXPECT_EQ(ReadU8(kEntry + 16), 0u);
  EXPECT_TRUE(fw::RegisteredValueIsOpen(kEntry));
  EXPECT_TRUE(fw::SetRegisteredValue(kEntry, 1));
  EXPECT_EQ(ReadU32(kEntry + 12), 1u);
  PlantU8(kEntry + 16, 1);
  EXPECT_FALSE(fw::RegisteredValueIsOpen(kEntry));
  EXPECT_FALSE(fw::SetRegisteredValue(kEntry, 9));
  EXPECT_EQ(ReadU32(kEntry + 12), 1u);
}

TEST_F(RegisteredValuesTest, WordsFillOnlyWhenEmptyAndEmptyOnlyWhenFull) {
  PlantU32(kWord, 0);
  // Storing 0 succeeds but leaves the word empty, which is why the 7 that follows is still
  // accepted.
  EXPECT_TRUE(fw::TrySetWord(kWord, 0));
  EXPECT_EQ(ReadU32(kWord), 0u);
  EXPECT_TRUE(fw::TrySetWord(kWord, 7));
  EXPECT_FALSE(fw::TrySetWord(kWord, 8));
  EXPECT_EQ(ReadU32(kWord), 7u);
  EXPECT_TRUE(fw::TryClearWord(kWord));
  EXPECT_EQ(ReadU32(kWord), 0u);
  EXPECT_FALSE(fw::TryClearWord(kWord));
  EXPECT_TRUE(fw::StoreWordTrue(kWord, 3));
  EXPECT_EQ(ReadU32(kWord), 3u);
}

TEST_F(RegisteredValuesTest, OptionSettersPickTheirWordByKindAndReadTheSlotsLowHalf) {
  // The value sits in the second half of the 8-byte slot the address rounds up to.
  PlantU32(kArguments, 0xBAD);
  PlantU32(kArguments + 4, 0x1234);
  EXPECT_EQ(fw::OptionArgumentValue(kArguments), 0x1234u);
  // 0x826000FC rounds up to 0x82600100, so both addresses name the same slot and read its second
  // word.
  EXPECT_EQ(fw::OptionArgumentValue(kArguments - 4), 0x1234u);
  struct Case {
    bool (*setter)(uint32_t, uint32_t, uint32_t);
    uint32_t kind;
    int word;  // 1-based word written, 0 = refused
  };
  // For example, {SetOptionByKindA, 0, 3} expects 0x1234 in the third word, at kObject + 8, and
  // true returned.
  const Case cases[] = {
      {fw::SetOptionByKindA, 0, 3}, {fw::SetOptionByKindA, 2, 2}, {fw::SetOptionByKindA, 1, 0},
      {fw::SetOptionByKindA, 3, 0}, {fw::SetOptionByKindB, 1, 3}, {fw::SetOptionByKindB, 2, 2},
      {fw::SetOptionByKindB, 3, 4}, {fw::SetOptionByKindB, 0, 0}, {fw::SetOptionByKindB, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kObject + 4 * i, 0);
    EXPECT_EQ(c.setter(kObject, c.kind, kArguments), c.word != 0);
    for (int i = 1; i <= 4; ++i) {
      // All four words are read, so a write to an extra word, or any write on a refused kind,
      // fails the case.
      EXPECT_EQ(ReadU32(kObject + 4 * (i - 1)), i == c.word ? 0x1234u : 0u) << "word " << i;
    }
  }
}

TEST_F(RegisteredValuesTest, TheIntervalIsAtLeastFiveThousand) {
  const struct {
    // Signed on purpose: -1 has to compare below 5000, where an unsigned comparison would keep
    // 0xFFFFFFFF.
    int32_t given;
    uint32_t stored;
  } cases[] = {{4999, 5000}, {5000, 5000}, {5001, 5001}, {-1, 5000}, {INT32_MIN, 5000}};
  for (const auto& c : cases) {
    fw::SetIntervalAtLeast5000(kWord, c.given);
    EXPECT_EQ(ReadU32(kWord), c.stored) << c.given;
  }
}

}  // namespace

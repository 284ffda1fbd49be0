// The typed-value reader: type tags to value types, hostile tags and payloads.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/values/values_api.h"
#include "sound_values_fixture.h"

namespace tavo::sound::values::test {
namespace {

constexpr uint32_t kReaderObject = 0x8288B2B8;
constexpr uint32_t kReaderGuard = 0x8288B2BC;
constexpr uint32_t kFloatTypeStatic = 0x82887C5C;

class SoundValuesReaderTest : public SoundValuesTest {
 protected:
  uint32_t ReadTag(const Bytes& bytes) {
    SetStreamBytes(bytes);
    return ReadValueTypeTag(0, streams::test::kStream);
  }
};

TEST_F(SoundValuesReaderTest, TheReaderObjectIsStaticAndMarkedOnFirstUse) {
  PlantU32(kReaderGuard, 0x40);
  EXPECT_EQ(kGetSoundTypedValueReader(), kReaderObject);
  EXPECT_EQ(ReadU32(kReaderGuard), 0x41u);
  EXPECT_EQ(kGetSoundTypedValueReader(), kReaderObject);
  EXPECT_EQ(ReadU32(kReaderGuard), 0x41u);
}

TEST_F(SoundValuesReaderTest, TagsSelectTheirTypesAndConsumeOnlyTheirWords) {
  struct Case {
    Bytes bytes;
    uint32_t (*type)();  // null: no type
    uint32_t consumed;
  };
  const std::vector<Case> cases = {
      {Words({0, 0}), GetIntValueType, 8},
      {Words({0, 2}), GetStringValueType, 8},
      {Words({0, 3}), GetBoolValueType, 8},
      {Words({0, 4, 0x77}), GetByteValueType, 8},
      {Words({0, 5, 0x77}), nullptr, 8},  // a code past the table
      {Words({0, 0xFFFFFFFF}), nullptr, 8},
      {Words({4, 0x77}), GetSoundIdValueType, 4},  // no further word read
      {Words({1, 0}), nullptr, 4},
      {Words({2, 0}), nullptr, 4},
      {Words({5, 0}), nullptr, 4},
      {Words({0x80000000, 0}), nullptr, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadTag(c.bytes), c.type != nullptr ? c.type() : 0u)
        << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(position_, c.consumed) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(SoundValuesReaderTest, TagWordsAreReversedUnderTheSwapFlagNamesAreNot) {
  SetSettings(0, 1);
  EXPECT_EQ(ReadTag(Words({0, 0x04000000})), GetByteValueType());
  EXPECT_EQ(ReadTag(Words({0x04000000})), GetSoundIdValueType());
  const uint32_t type = ReadTag(Words({0x03000000, 0x02000000}, Text("Ab")));
  ASSERT_NE(type, 0u);
  EXPECT_EQ(ReadString(NamedValueTypeGetName(type), 8), "Ab");
}

TEST_F(SoundValuesReaderTest, NamedTagsFindOneTypePerName) {
  const uint32_t first = ReadTag(Words({3, 3}, Text("Obj")));
  ASSERT_NE(first, 0u);
  EXPECT_EQ(position_, 11u);
  EXPECT_EQ(ReadTag(Words({3, 3}, Text("Obj"))), first);
  EXPECT_EQ(ReadU32(kNamedRegistry + 8), 1u);
  const uint32_t empty = ReadTag(Words({3, 0}));
  ASSERT_NE(empty, 0u);
  EXPECT_NE(empty, first);
  EXPECT_EQ(ReadString(NamedValueTypeGetName(empty), 8), "") << "the type named by the empty text";
}

TEST_F(SoundValuesReaderTest, TheFloatCodeGivesTheStandardFloatType) {
  EXPECT_EQ(ReadTag(Words({0, 1})), kFloatTypeStatic);
}

TEST_F(SoundValuesReaderTest, UnknownTagsGiveNullAndAllocateNothing) {
  const int blocks = live_blocks_;
  for (const Bytes& bytes : {Words({0, 9}), Words({7}), Words({1})}) {
    SetStreamBytes(bytes);
    EXPECT_EQ(kReadTypedValue(kReaderObject, streams::test::kStream), 0u);
  }
  EXPECT_EQ(live_blocks_, blocks);
}

// A stream of values as the object readers walk it: they stop at the first null.
TEST_F(SoundValuesReaderTest, AReaderStopsAtTheFirstTagOutsideTheTables) {
  SetStreamBytes(Words({0, 0, 5, 0, 9, 0, 0, 7}));
  std::vector<uint32_t> values;
  for (int i = 0; i < 3; ++i) {
    const uint32_t value = kReadTypedValue(kReaderObject, streams::test::kStream);
    if (value == 0) break;
    values.push_back(value);
  }
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(ReadU32(values[0] + 8), 5u);
  EXPECT_EQ(position_, 20u) << "after the two tag words of the bad tag";
  Delete(values[0]);
}

// A stream that ends inside a tag or a payload delivers zeros: that must not read as the
// integer type or as a value 0.
TEST_F(SoundValuesReaderTest, CutTagsAndPayloadsGiveNull) {
  const int blocks = live_blocks_;
  const std::vector<Bytes> cut = {
      Words({0}),                          // the code is missing
      Bytes{0, 0},                         // the kind word is cut
      Words({0, 0}, {0x12, 0x34}),         // the integer payload is cut
      Words({0, 2, 5}, Text("ab")),        // the string is cut
      Words({3, 4}, Text("ab")),           // the name is cut
      Words({0, 3}),                       // the truth payload is missing
      Words({3, 1}, Cat(Text("N"), {1})),  // the id is cut
  };
  for (const Bytes& bytes : cut) {
    SetStreamBytes(bytes);
    EXPECT_EQ(kReadTypedValue(kReaderObject, streams::test::kStream), 0u)
        << ::testing::PrintToString(bytes);
    streams::ClearStreamFailure(streams::test::kStream);
  }
  // The named type of the cut id stays registered (types live for the run); no value is left.
  EXPECT_EQ(live_blocks_ - blocks, static_cast<int>(ReadU32(kNamedRegistry + 8)) * 3 + 1);
}

TEST_F(SoundValuesReaderTest, ARefusedValueGivesNull) {
  GetIntValueType();
  SetStreamBytes(Words({0, 0, 1}));
  refuse_allocations_ = true;
  EXPECT_EQ(kReadTypedValue(kReaderObject, streams::test::kStream), 0u);
  refuse_allocations_ = false;
  EXPECT_EQ(position_, 8u) << "the payload is not read";
}

}  // namespace
}  // namespace tavo::sound::values::test

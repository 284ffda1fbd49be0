// The tagged value's string read-out, assignment, equality and destructor.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "game/online_text_ops_fixture.h"
#include "online/collections/tagged_value.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace col = tavo::online::collections;
namespace str = tavo::online::strings;

// Variants: a 64-bit value at +0, the tag at +8.
constexpr uint32_t kA = 0x82600000;
constexpr uint32_t kB = 0x82600010;
constexpr uint32_t kResult = 0x82600020;  // a FrameworkString
constexpr uint32_t kText = 0x82601000;

// Builds variants directly in guest memory, so a test can set up any pair of tag and value, such
// as a null string, an unknown tag or two variants holding one block. The allocator calls recorded
// in allocs_ and releases_ then show which blocks were made and freed.
class OnlineTextOpsVariantTest : public OnlineTextOpsTest {
 protected:
  void PlantVariant(uint32_t variant, uint32_t tag, uint64_t value) {
    PlantU64(variant, value);
    PlantU32(variant + 8, tag);
  }
  void PlantReal(uint32_t variant, double value) {
    PlantVariant(variant, 2, std::bit_cast<uint64_t>(value));
  }
  // A tag-4 variant owning a copy of `text`.
  uint32_t PlantStringVariant(uint32_t variant, const char* text) {
    PlantString(kText, text);
    str::VariantFromCString(variant, kText);
    // The character pointer is the word at +0, the upper half of the big-endian 64-bit value.
    // kText is only scratch space: the variant has its own copy, so the next call may overwrite
    // it.
    return ReadU32(variant);
  }
};

TEST_F(OnlineTextOpsVariantTest, GetStringCopiesTheStringOrGivesAnEmptyBlock) {
  PlantStringVariant(kA, "value");
  col::VariantGetString(kResult, kA);
  EXPECT_EQ(TextOf(kResult), "value");
  // Different addresses show that the result has its own characters and does not share the
  // variant's block.
  EXPECT_NE(ReadU32(kResult), ReadU32(kA));
  PlantVariant(kB, 1, 42);
  EXPECT_EQ(col::VariantGetString(kResult, kB), kResult);
  // A variant that is not a string gives a real block with an empty text and a count of 1, whereas
  // the null string below gives a null result. Callers can tell the two apart.
  ASSERT_NE(ReadU32(kResult), 0u);
  EXPECT_EQ(CountWordOf(kResult), 1u);
  EXPECT_EQ(TextOf(kResult), "");
  PlantVariant(kB, 4, 0);  // a null string
  col::VariantGetString(kResult, kB);
  EXPECT_EQ(ReadU32(kResult), 0u);
}

TEST_F(OnlineTextOpsVariantTest, AssigningAStringOverAStringFreesTheOldBlockOnce) {
  const uint32_t source_chars = PlantStringVariant(kA, "new");
  const uint32_t old = PlantStringVariant(kB, "old");
  Forget();
  EXPECT_EQ(col::VariantAssign(kB, kA), kB);
  ASSERT_EQ(releases_.size(), 1u);
  // The characters start 4 bytes into their block, after the count word, so the address released
  // is the character pointer minus 4.
  EXPECT_EQ(std::get<1>(releases_[0]), old - 4);
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);
  EXPECT_EQ(ReadU32(kB + 8), 4u);
  EXPECT_NE(ReadU32(kB), source_chars);
  EXPECT_EQ(ReadString(ReadU32(kB)), "new");
  EXPECT_EQ(ReadU32(kA), source_chars);  // the source is unchanged
  EXPECT_EQ(ReadString(source_chars), "new");
}

TEST_F(OnlineTextOpsVariantTest, AssignmentCopiesByTag) {
  struct Case {
    uint32_t tag;
    uint64_t source;
    uint64_t before;
    uint64_t after;
  };
  // The tag-3 row shows the partial copy: the value's byte is the one at +0, so 0x01 replaces the
  // leading 0x00 of 0x0011223344556677 and the other seven bytes stay. Tags 0 and 9 carry no value
  // to copy, and only the tag changes.
  const Case cases[] = {
      {1, 0x1122334455667788, 7, 0x1122334455667788},
      {6, 0xFFFFFFFFFFFFFFFF, 7, 0xFFFFFFFFFFFFFFFF},
      {2, std::bit_cast<uint64_t>(2.5), 7, std::bit_cast<uint64_t>(2.5)},
      {5, 0x0000010000ABCDEF, 7, 0x0000010000ABCDEF},
      {3, 0x01AAAAAAAAAAAAAA, 0x0011223344556677, 0x0111223344556677},  // the byte only
      {0, 0x99, 0x1234, 0x1234},  // the value field keeps its content
      {9, 0x99, 0x1234, 0x1234},
  };
  for (const Case& c : cases) {
    PlantVariant(kA, c.tag, c.source);
    // The target starts with tag 1, which owns nothing, so each row tests the copy without a
    // release of an old string.
    PlantVariant(kB, 1, c.before);
    col::VariantAssign(kB, kA);
    EXPECT_EQ(ReadU32(kB + 8), c.tag);
    EXPECT_EQ(ReadU64(kB), c.after) << c.tag;
  }
}

TEST_F(OnlineTextOpsVariantTest, AssigningToItselfAndANullStringChangeNothingOrCopyNull) {
  const uint32_t chars = PlantStringVariant(kA, "same");
  Forget();
  // Self-assignment must not touch the allocator at all; the pointer stays the same and no copy is
  // made.
  col::VariantAssign(kA, kA);
  EXPECT_EQ(ReadU32(kA), chars);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(releases_.empty());
  PlantVariant(kB, 4, 0);
  // The old block is released, but a null source stays null and is not turned into an empty block.
  col::VariantAssign(kA, kB);
  EXPECT_EQ(ReadU32(kA), 0u);
  EXPECT_EQ(releases_.size(), 1u);
}

TEST_F(OnlineTextOpsVariantTest, ASourceSharingTheDestinationsBlockIsCopiedBeforeTheFree) {
  const uint32_t chars = PlantStringVariant(kA, "shared");
  PlantVariant(kB, 4, uint64_t{chars} << 32);  // a damaged pair: both hold one block
  // With one block on both sides, releasing the target's string first would leave the copy reading
  // freed characters. The new block therefore has to be filled before the old one goes back.
  col::VariantAssign(kA, kB);
  ASSERT_NE(ReadU32(kA), 0u);
  EXPECT_NE(ReadU32(kA), chars);
  EXPECT_EQ(ReadString(ReadU32(kA)), "shared");
}

TEST_F(OnlineTextOpsVariantTest, Equality) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    uint32_t tag_a;
    uint64_t a;
    uint32_t tag_b;
    uint64_t b;
    bool equal;
  };
  // Reals are compared as numbers and not as bits: NaN differs from an identical NaN, and 0.0
  // equals -0.0 although their sign bits differ. Tags 0 and 7 are never equal here, even with the
  // same value on both sides.
  const Case cases[] = {
      {1, 5, 1, 5, true},
      {1, 5, 6, 5, false},  // the tags differ
      {6, 5, 6, 6, false},
      {2, std::bit_cast<uint64_t>(nan), 2, std::bit_cast<uint64_t>(nan), false},
      {2, std::bit_cast<uint64_t>(0.0), 2, std::bit_cast<uint64_t>(-0.0), true},
      {2, std::bit_cast<uint64_t>(1.5), 2, std::bit_cast<uint64_t>(1.5), true},
      {3, 0x01FF000000000000, 3, 0x0100000000000000, true},  // the byte only
      {3, 0x0100000000000000, 3, 0x0200000000000000, false},
      {5, 0x123, 5, 0x123, true},
      {0, 0, 0, 0, false},
      {7, 1, 7, 1, false},
  };
  for (const Case& c : cases) {
    PlantVariant(kA, c.tag_a, c.a);
    PlantVariant(kB, c.tag_b, c.b);
    EXPECT_EQ(col::VariantEquals(kA, kB), c.equal) << c.tag_a << "/" << c.tag_b;
    EXPECT_EQ(col::VariantNotEquals(kA, kB), !c.equal);
  }
  PlantVariant(kA, 0, 0);
  EXPECT_FALSE(col::VariantEquals(kA, kA));  // tag 0 equals not even itself
}

TEST_F(OnlineTextOpsVariantTest, StringEqualityTakesNullAsTheEmptyText) {
  // A null pointer and an allocated empty text are different in memory but must compare as equal.
  PlantVariant(kA, 4, 0);
  PlantStringVariant(kB, "");
  EXPECT_TRUE(col::VariantEquals(kA, kB));
  PlantStringVariant(kA, "abc");
  EXPECT_FALSE(col::VariantEquals(kA, kB));
  PlantStringVariant(kB, "abc");
  EXPECT_TRUE(col::VariantEquals(kA, kB));
  // The texts differ in their last character only, so a comparison that stops early would fail
  // here.
  PlantStringVariant(kB, "abd");
  EXPECT_FALSE(col::VariantEquals(kA, kB));
}

TEST_F(OnlineTextOpsVariantTest, DestroyFreesOnlyAStringsBlock) {
  for (const uint32_t tag : {0u, 1u, 2u, 3u, 5u, 6u, 7u}) {
    // The value has a plausible address in the word where a string keeps its pointer. A destructor
    // that looked at the value without checking the tag would release it and be caught below.
    PlantVariant(kA, tag, 0x82600100ull << 32);
    col::VariantDestroy(kA);
  }
  PlantVariant(kA, 4, 0);
  col::VariantDestroy(kA);
  EXPECT_TRUE(releases_.empty());
  const uint32_t chars = PlantStringVariant(kA, "x");
  col::VariantDestroy(kA);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), chars - 4);
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);
  EXPECT_EQ(ReadU32(kA + 8), 4u);  // the tag and the value stay
  EXPECT_EQ(ReadU32(kA), chars);
}

}  // namespace

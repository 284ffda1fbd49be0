// The text operations under damaged and hostile records: sources inside the block a result
// replaces, builders whose fields disagree, forged lengths and counts that wrap, tags outside the
// set; and the builder's number and real forms against the C library's own formatting.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_text_ops_fixture.h"
#include "online/collections/hex_text.h"
#include "online/collections/string_conversions.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/encoding.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace col = tavo::online::collections;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBuilder = 0x82600000;  // a TextBuilder (271 bytes)
constexpr uint32_t kInline = kBuilder + 12;
constexpr uint32_t kAfterBuilder = kBuilder + 271;
constexpr uint32_t kString = 0x82600200;   // a FrameworkString
constexpr uint32_t kBuffer = 0x82600210;   // a Utf8Buffer {data, size}
constexpr uint32_t kArray = 0x82600220;    // a ByteArray {table, count, first, last, end}
constexpr uint32_t kPooled = 0x82600240;   // a PooledBuffer {table, count, data, size, capacity}
constexpr uint32_t kVariantA = 0x82600260;
constexpr uint32_t kVariantB = 0x82600270;
constexpr uint32_t kText = 0x82601000;

class OnlineTextOpsReviewTest : public OnlineTextOpsTest {
 protected:
  void SetUp() override {
    OnlineTextOpsTest::SetUp();
    // The fixed texts are made on first use: make them before the cases count calls.
    fnd::TextBuilderInit(kBuilder);
    fnd::TextBuilderAppendString(kBuilder, 0);
    fnd::TextBuilderAppendBool(kBuilder, 0);
    fnd::TextBuilderAppendFixedText(kBuilder);
    fnd::TextBuilderAppendReal(kBuilder, 0.0);
    fnd::TextBuilderReset(kBuilder);
    Forget();
  }
  // Zero-fills each released block's payload (its count word says how far) before it goes back,
  // as a reused block would be overwritten: a read of a released source shows.
  void WipeReleasedBlocks() {
    before_release_ = [this](uint32_t pointer) {
      const uint32_t count = ReadU32(pointer);
      for (uint32_t i = 0; i < count && i < 4096; ++i)
        PlantU8(pointer + 4 + i, 0);
    };
  }
  void PlantBuilder(uint32_t begin, uint32_t capacity, uint32_t cursor) {
    PlantU32(kBuilder, begin);
    PlantU32(kBuilder + 4, capacity);
    PlantU32(kBuilder + 8, cursor);
  }
  uint32_t Begin() const { return ReadU32(kBuilder); }
  uint32_t Capacity() const { return ReadU32(kBuilder + 4); }
  uint32_t Cursor() const { return ReadU32(kBuilder + 8); }
  std::string Built() const { return ReadString(Begin(), 1u << 16); }
};

// A source that lies inside the block the result gives up is read before that block goes back.
TEST_F(OnlineTextOpsReviewTest, ASourceInsideTheReplacedBlockIsReadBeforeItsRelease) {
  WipeReleasedBlocks();

  // The conversion buffer from its own text.
  PlantU32(kBuffer, 0);
  PlantU32(kBuffer + 4, 0);
  PlantString(kText, "abc");
  col::Utf8BufferAssignLatin1(kBuffer, kText, 0);
  const uint32_t own = ReadU32(kBuffer);
  ASSERT_NE(own, 0u);
  col::Utf8BufferAssignLatin1(kBuffer, own, 0);
  ASSERT_NE(ReadU32(kBuffer), 0u);
  EXPECT_EQ(ReadString(ReadU32(kBuffer)), "abc");
  EXPECT_EQ(ReadU32(kBuffer + 4), 7u);
  EXPECT_EQ(releases_.size(), 1u);  // the old block, once
  fnd::Utf8BufferDestroy(kBuffer);

  // A string from a 16-bit text inside its own block.
  PlantU32(kString, 0);
  col::StringReserve(kString, 16);
  const uint32_t chars = ReadU32(kString);
  ASSERT_NE(chars, 0u);
  PlantBytes(chars, Bytes{0x00, 'h', 0x00, 'i', 0x00, 0x00});
  releases_.clear();
  col::StringAssignWide(kString, chars);
  EXPECT_EQ(TextOf(kString), "hi");
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), chars - 4);

  // The hexadecimal text of bytes that lie inside the result's old block.
  col::StringReserve(kString, 8);
  const uint32_t old = ReadU32(kString);
  PlantBytes(old, Bytes{0x12, 0xAB});
  PlantU32(kArray + 8, old);
  PlantU32(kArray + 12, old + 2);
  releases_.clear();
  col::ByteArrayToHex(kArray, kString);
  EXPECT_EQ(TextOf(kString), "12ab");
  EXPECT_EQ(CountWordOf(kString), 5u);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), old - 4);
  str::StringDestroy(kString);
}

// A builder whose fields disagree never writes outside storage it owns: an append it cannot
// place is dropped, one it can goes to a new block that holds it.
TEST_F(OnlineTextOpsReviewTest, ABuilderWithDamagedFieldsWritesOnlyInsideItsStorage) {
  enum Op { kString8, kNumber, kReal, kReserveHuge, kGrowSmall, kGrowHuge };
  struct Case {
    const char* label;
    uint32_t capacity;
    uint32_t cursor_offset;  // cursor - begin (begin = the inline buffer)
    Op op;
    bool moves;  // the text moves to a block of the builder's own
  };
  const Case cases[] = {
      {"cursor before begin", 256, 0xFFFFFFF0u, kString8, false},
      {"cursor before begin, number", 256, 0xFFFFFFF0u, kNumber, false},
      {"cursor before begin, real", 256, 0xFFFFFFF0u, kReal, false},
      {"a length near 4 GiB", 256, 0xFFFFFF00u, kReserveHuge, false},
      {"room that does not fit 32 bits", 256, 10, kReserveHuge, false},
      {"growth below the text", 256, 10, kGrowSmall, false},
      {"growth past the largest block", 256, 10, kGrowHuge, false},
      {"a capacity of 0", 0, 0, kString8, true},
      {"a capacity of 1", 1, 0, kNumber, true},
      {"a cursor past the capacity", 256, 300, kString8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fnd::TextBuilderInit(kBuilder);
    PlantBytes(kInline, Bytes(256, 'i'));
    PlantBytes(kAfterBuilder, Bytes(64, 0x5C));  // whatever follows the record
    PlantBuilder(kInline, c.capacity, kInline + c.cursor_offset);
    PlantString(kText, "xyz");
    Forget();
    switch (c.op) {
      case kString8:
        EXPECT_EQ(fnd::TextBuilderAppendString(kBuilder, kText), kBuilder);
        break;
      case kNumber:
        EXPECT_EQ(fnd::TextBuilderAppendInteger64(kBuilder, -1), kBuilder);
        break;
      case kReal:
        EXPECT_EQ(fnd::TextBuilderAppendReal(kBuilder, 2.5), kBuilder);
        break;
      case kReserveHuge:
        fnd::TextBuilderReserve(kBuilder, 0xFFFFFFF8u);
        break;
      case kGrowSmall:
        EXPECT_FALSE(fnd::TextBuilderGrow(kBuilder, 10));  // no room for the terminator
        break;
      case kGrowHuge:
        EXPECT_FALSE(fnd::TextBuilderGrow(kBuilder, 0xFFFFFFFFu));
        break;
    }
    EXPECT_EQ(ReadBytes(kAfterBuilder, 64), Bytes(64, 0x5C));
    EXPECT_EQ(ReadBytes(kInline, 256), Bytes(256, 'i'));
    if (!c.moves) {
      EXPECT_TRUE(allocs_.empty());
      EXPECT_EQ(Begin(), kInline);
      EXPECT_EQ(Capacity(), c.capacity);
      EXPECT_EQ(Cursor(), kInline + c.cursor_offset);
      continue;
    }
    ASSERT_EQ(allocs_.size(), 1u);
    EXPECT_NE(Begin(), kInline);
    EXPECT_EQ(ReadU32(Begin() - 4), Capacity());
    EXPECT_LT(Cursor() - Begin(), Capacity());  // the terminator inside the block
    EXPECT_EQ(ReadU8(Cursor()), 0u);
    fnd::TextBuilderDestroy(kBuilder);
  }
  fnd::TextBuilderInit(kBuilder);
}

// A text that starts before the builder's storage and runs into it (here from the last byte of
// the cursor field) is appended whole, with its terminator.
TEST_F(OnlineTextOpsReviewTest, ATextRunningIntoTheStorageIsAppendedWhole) {
  fnd::TextBuilderInit(kBuilder);
  PlantString(kText, "abc");
  fnd::TextBuilderAppendString(kBuilder, kText);
  const uint8_t low = ReadU8(kBuilder + 11);  // the cursor's low byte: 0x0F
  ASSERT_NE(low, 0u);
  fnd::TextBuilderAppendString(kBuilder, kBuilder + 11);
  EXPECT_EQ(Built(), std::string("abc") + static_cast<char>(low) + "abc");
  EXPECT_EQ(Cursor() - Begin(), 7u);
  fnd::TextBuilderDestroy(kBuilder);
}

// Lengths and counts from records that do not fit a block give no block (nor a write through 0);
// lengths longer than their texts copy only the texts.
TEST_F(OnlineTextOpsReviewTest, ForgedLengthsAndCountsThatWrapGiveNoBlock) {
  PlantString(kText, "ab");
  PlantString(kText + 16, "cd");
  struct Concat {
    uint32_t length_a;
    uint32_t length_b;
    const char* text;  // nullptr: a null result
    uint32_t count;
  };
  const Concat concats[] = {
      {0xFFFFFFFFu, 1, nullptr, 0},    // the size wraps past 32 bits
      {0xFFFFFFFFu, 0, nullptr, 0},    // exactly 2^32
      {0xFFFFFFFEu, 0, nullptr, 0},    // 2^32 - 1: no room for the count word
      {100, 100, "abcd", 201},         // lengths past the texts: the texts only
      {0, 0, "", 1},
  };
  for (const Concat& c : concats) {
    PlantU32(kString, 0x12345678);
    col::StringConcatParts(kString, kText, c.length_a, kText + 16, c.length_b);
    if (c.text == nullptr) {
      EXPECT_EQ(ReadU32(kString), 0u) << c.length_a;
      continue;
    }
    EXPECT_EQ(TextOf(kString), c.text);
    EXPECT_EQ(CountWordOf(kString), c.count);
    str::StringDestroy(kString);
  }
  for (const uint32_t size : {0u, 0xFFFFFFFCu, 0xFFFFFFFFu}) {
    PlantU32(kString, 0);
    Forget();
    col::StringReserve(kString, size);
    EXPECT_EQ(ReadU32(kString), 0u) << size;
    EXPECT_TRUE(allocs_.empty()) << size;
  }

  // Byte arrays and pooled buffers whose counts give a text past 32 bits.
  PlantU32(kString, 0);
  PlantU32(kArray + 8, 0x10000000);
  PlantU32(kArray + 12, 0x90000000);  // 2^31 bytes: 2^32 + 1 characters
  col::ByteArrayToHex(kArray, kString);
  EXPECT_EQ(ReadU32(kString), 0u);
  PlantU32(kPooled + 8, 0x10000000);
  PlantU32(kPooled + 12, 0xFFFFFFFFu);
  PlantU32(kPooled + 16, 0xFFFFFFFFu);
  Forget();
  col::PooledBufferToHex(kString, kPooled);
  EXPECT_EQ(ReadU32(kString), 0u);
  EXPECT_EQ(CountAllocs(9), 1u);  // the empty text it starts from, and no more
  EXPECT_EQ(releases_.size(), 1u);
}

// Tags outside the set: never equal, copied without their value, nothing to free.
TEST_F(OnlineTextOpsReviewTest, VariantsWithTagsOutsideTheSet) {
  for (const uint32_t tag : {0u, 7u, 0x80000004u, 0xFFFFFFFFu}) {
    PlantU64(kVariantA, 0x0102030405060708ull);
    PlantU32(kVariantA + 8, tag);
    PlantU64(kVariantB, 0x1111111111111111ull);
    PlantU32(kVariantB + 8, 1);
    Forget();
    EXPECT_FALSE(col::VariantEquals(kVariantA, kVariantA)) << tag;
    EXPECT_TRUE(col::VariantNotEquals(kVariantA, kVariantA)) << tag;
    col::VariantAssign(kVariantB, kVariantA);
    EXPECT_EQ(ReadU32(kVariantB + 8), tag);
    EXPECT_EQ(ReadU64(kVariantB), 0x1111111111111111ull);
    col::VariantDestroy(kVariantA);
    EXPECT_TRUE(releases_.empty());
    col::VariantGetString(kString, kVariantA);
    EXPECT_EQ(TextOf(kString), "");
    EXPECT_NE(ReadU32(kString), 0u);  // the empty text's block
    str::StringDestroy(kString);
  }
  // A string variant whose reference is null copies as null and frees nothing.
  PlantU64(kVariantA, 0);
  PlantU32(kVariantA + 8, 4);
  PlantU64(kVariantB, 0);
  PlantU32(kVariantB + 8, 2);
  Forget();
  col::VariantAssign(kVariantB, kVariantA);
  EXPECT_EQ(ReadU32(kVariantB + 8), 4u);
  EXPECT_EQ(ReadU32(kVariantB), 0u);
  col::VariantDestroy(kVariantB);
  EXPECT_TRUE(releases_.empty());
  EXPECT_TRUE(allocs_.empty());
}

// The four decimal forms and the hexadecimal forms agree with the C library's %d, %u, %lld, %llu,
// %X and %llX for the values at every edge, and the real form with its %f.
TEST_F(OnlineTextOpsReviewTest, NumberFormsAgreeWithTheCLibrary) {
  std::vector<uint64_t> values = {0, 1, 9, 10, 99, 100};
  for (uint64_t p = 10; p <= 1000000000000000000ull; p *= 10) {
    values.push_back(p - 1);
    values.push_back(p);
    values.push_back(p + 1);
  }
  for (uint32_t bit = 0; bit < 64; ++bit) {
    values.push_back(uint64_t{1} << bit);
    values.push_back((uint64_t{1} << bit) - 1);
  }
  values.push_back(std::numeric_limits<uint64_t>::max());
  values.push_back(10000000000000000000ull);
  values.push_back(static_cast<uint64_t>(std::numeric_limits<int64_t>::min()));
  values.push_back(static_cast<uint64_t>(std::numeric_limits<int32_t>::min()));
  fnd::TextBuilderInit(kBuilder);
  char expected[64];
  const auto check = [&](uint32_t result, const char* label) {
    EXPECT_EQ(result, kBuilder);
    EXPECT_EQ(Built(), expected) << label;
    EXPECT_EQ(Cursor() - Begin(), std::string(expected).size()) << label;
    fnd::TextBuilderReset(kBuilder);
  };
  for (const uint64_t v : values) {
    const auto v32 = static_cast<uint32_t>(v);
    fnd::TextBuilderClearAlternateFormat(kBuilder);
    std::snprintf(expected, sizeof expected, "%d", static_cast<int32_t>(v32));
    check(fnd::TextBuilderAppendInteger(kBuilder, static_cast<int32_t>(v32)), "%d");
    std::snprintf(expected, sizeof expected, "%u", v32);
    check(fnd::TextBuilderAppendIntegerAlt(kBuilder, v32), "%u");
    std::snprintf(expected, sizeof expected, "%" PRId64, static_cast<int64_t>(v));
    check(fnd::TextBuilderAppendInteger64(kBuilder, static_cast<int64_t>(v)), "%lld");
    std::snprintf(expected, sizeof expected, "%" PRIu64, v);
    check(fnd::TextBuilderAppendInteger64Alt(kBuilder, v), "%llu");
    fnd::TextBuilderSetAlternateFormat(kBuilder);
    std::snprintf(expected, sizeof expected, "0x%X", v32);
    check(fnd::TextBuilderAppendInteger(kBuilder, static_cast<int32_t>(v32)), "%X");
    check(fnd::TextBuilderAppendIntegerAlt(kBuilder, v32), "%X");
    std::snprintf(expected, sizeof expected, "0x%" PRIX64, v);
    check(fnd::TextBuilderAppendInteger64(kBuilder, static_cast<int64_t>(v)), "%llX");
    check(fnd::TextBuilderAppendInteger64Alt(kBuilder, v), "%llX");
  }
  fnd::TextBuilderClearAlternateFormat(kBuilder);
  // Values of at most 17 significant digits (beyond them the console's C runtime prints zeros).
  for (const double r : {0.0, -0.0, 1.0, -1.5, 0.1, 123456.789, 1e-7, -2.5e15, 1e20,
                         4294967296.0, -123456789012345678.0}) {
    std::snprintf(expected, sizeof expected, "%f", r);
    check(fnd::TextBuilderAppendReal(kBuilder, r), "%f");
  }
  // Longer forms are cut to 31 characters, terminated inside the 32 bytes of room.
  for (const double r : {1e25, -1e30, 1.7976931348623157e308, -1.7976931348623157e308}) {
    PlantBytes(kInline, Bytes(40, 0xEE));
    fnd::TextBuilderAppendReal(kBuilder, r);
    EXPECT_EQ(Cursor() - Begin(), 31u) << r;
    EXPECT_EQ(ReadU8(kInline + 31), 0u) << r;
    EXPECT_EQ(ReadU8(kInline + 32), 0xEEu) << r;
    EXPECT_EQ(Built().find_first_not_of("-0123456789."), std::string::npos) << r;
    fnd::TextBuilderReset(kBuilder);
  }
  fnd::TextBuilderDestroy(kBuilder);
}

}  // namespace

// The byte array's assignment from another array, its copy constructor, its construction from
// hexadecimal text and its resize.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// Arrays are built at fixed guest addresses, and the cases check both the header words and the
// bytes behind them after each byte-array call. MakeArray stages bytes at kBytes and builds an
// array from them, Bytes and Length read it back, and Made records its address so that TearDown
// destroys it. An array built by any other call has to be passed to Made or destroyed in the case
// itself.
constexpr uint32_t kArray = 0x82600000;  // 20 bytes: table, count, first, last, end
constexpr uint32_t kOther = 0x82600040;
constexpr uint32_t kString = 0x82600080;
constexpr uint32_t kText = 0x82600100;
constexpr uint32_t kBytes = 0x82601000;
constexpr uint32_t kCount = 4, kFirst = 8, kLast = 12, kEnd = 16;

class OnlineKeysByteArrayTest : public OnlineTest {
 protected:
  void TearDown() override {
    for (const uint32_t array : arrays_)
      core::ByteArrayDestroy(array);
    OnlineTest::TearDown();
  }
  void Made(uint32_t array) { arrays_.push_back(array); }
  // Each call overwrites the staging area, so two arrays can coexist only because
  // ByteArrayFromBytes copies: in the assignment case {9} lands on the 1 staged for kOther, which
  // still reads 1 to 5.
  void MakeArray(uint32_t array, const std::vector<uint8_t>& bytes) {
    PlantBytes(kBytes, bytes);
    core::ByteArrayFromBytes(array, kBytes, static_cast<uint32_t>(bytes.size()));
    Made(array);
  }
  // The last address is exclusive, so an array whose first and last are both 0 gives an empty
  // vector.
  std::vector<uint8_t> Bytes(uint32_t array) {
    std::vector<uint8_t> out;
    for (uint32_t at = ReadU32(array + kFirst); at < ReadU32(array + kLast); ++at)
      out.push_back(ReadU8(at));
    return out;
  }
  uint32_t Length(uint32_t array) { return ReadU32(array + kLast) - ReadU32(array + kFirst); }
  std::vector<uint32_t> arrays_;
};

TEST_F(OnlineKeysByteArrayTest, AssignmentCopiesTheBytesOfTheOtherArray) {
  MakeArray(kOther, {1, 2, 3, 4, 5});
  MakeArray(kArray, {9});
  EXPECT_EQ(core::ByteArrayAssign(kArray, kOther), kArray);
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_NE(ReadU32(kArray + kFirst), ReadU32(kOther + kFirst));
  // Writing through the source shows that the target has storage of its own, beyond the two
  // addresses differing.
  PlantU8(ReadU32(kOther + kFirst), 0x77);
  EXPECT_EQ(Bytes(kArray)[0], 1u);
  EXPECT_EQ(ReadU32(kArray + kCount), 1u);
}

TEST_F(OnlineKeysByteArrayTest, AssigningAnEmptyArrayLeavesNoBytesAndItselfChangesNothing) {
  MakeArray(kArray, {1, 2, 3});
  const uint32_t first = ReadU32(kArray + kFirst);
  EXPECT_EQ(core::ByteArrayAssign(kArray, kArray), kArray);
  // An unchanged address means self-assignment did not move the bytes to new storage.
  EXPECT_EQ(ReadU32(kArray + kFirst), first);
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{1, 2, 3}));
  core::ByteArrayInit(kOther);
  Made(kOther);
  core::ByteArrayAssign(kArray, kOther);
  // Only the length is checked, so the array may keep its old storage.
  EXPECT_EQ(Length(kArray), 0u);
}

TEST_F(OnlineKeysByteArrayTest, ACopyIsIndependentOfItsSource) {
  MakeArray(kOther, {0xAA, 0xBB});
  // The stale 7 makes the later check for 1 prove that the copy constructor sets the count itself.
  PlantU32(kArray + kCount, 7);
  EXPECT_EQ(core::ByteArrayCopyInit(kArray, kOther), kArray);
  Made(kArray);
  EXPECT_EQ(ReadU32(kArray + kCount), 1u);
  EXPECT_EQ(ReadU32(kArray), ReadU32(kOther));  // the class
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{0xAA, 0xBB}));
  PlantU8(ReadU32(kArray + kFirst), 0x11);
  EXPECT_EQ(Bytes(kOther), (std::vector<uint8_t>{0xAA, 0xBB}));
}

TEST_F(OnlineKeysByteArrayTest, ACopyOfAnEmptyArrayIsEmpty) {
  core::ByteArrayInit(kOther);
  Made(kOther);
  core::ByteArrayCopyInit(kArray, kOther);
  Made(kArray);
  EXPECT_EQ(ReadU32(kArray + kFirst), 0u);
  EXPECT_EQ(ReadU32(kArray + kCount), 1u);
}

struct HexCase {
  const char* text;
  std::vector<uint8_t> bytes;
};

TEST_F(OnlineKeysByteArrayTest, HexTextGivesOneBytePerPairOfCharacters) {
  // A digit counts as its value and a letter as its code minus 87, so 'a' is 97 - 87 = 10. The
  // first character of a pair gives the high half. An odd last character is dropped: "abc" yields
  // only 0xAB.
  const HexCase cases[] = {
      {"00ff7a", {0x00, 0xFF, 0x7A}},
      {"abc", {0xAB}},
      {"", {}},
      {"0123456789abcdef", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
      // Other characters are not refused: 'A' is 65 - 87 = -22, 'g' is 16.
      {"0g", {0x10}},
      {"A0", {static_cast<uint8_t>((static_cast<uint32_t>(65 - 87) << 4) & 0xF0)}},
  };
  for (const HexCase& c : cases) {
    PlantString(kText, c.text);
    // The string's first word is the address of its text.
    PlantU32(kString, kText);
    core::ByteArrayFromHexText(kArray, kString);
    EXPECT_EQ(ReadU32(kArray + kCount), 1u) << c.text;
    EXPECT_EQ(Bytes(kArray), c.bytes) << c.text;
    // kArray is reused by the next pass and was not given to Made, so it is destroyed here, once
    // per case.
    core::ByteArrayDestroy(kArray);
  }
}

TEST_F(OnlineKeysByteArrayTest, ANullTextGivesAnEmptyArray) {
  PlantU32(kString, 0);
  core::ByteArrayFromHexText(kArray, kString);
  Made(kArray);
  EXPECT_EQ(ReadU32(kArray + kCount), 1u);
  EXPECT_EQ(ReadU32(kArray + kFirst), 0u);
}

TEST_F(OnlineKeysByteArrayTest, ResizeKeepsTheFrontAndAddsZeroBytes) {
  MakeArray(kArray, {1, 2, 3, 4});
  // Growing past the storage may move the bytes, so the address is taken from this call's result
  // and not from before it.
  const uint32_t first = core::ByteArrayResize(kArray, 6);
  EXPECT_EQ(first, ReadU32(kArray + kFirst));
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(core::ByteArrayResize(kArray, 2), first);  // the storage is kept
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(ReadU8(first + 2), 0u);                    // the dropped tail is wiped
  EXPECT_EQ(core::ByteArrayResize(kArray, 5), first);  // within the storage
  // Growing from 2 to 5 uncovers positions that once held 3 and 4; they must read as zero.
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{1, 2, 0, 0, 0}));
}

TEST_F(OnlineKeysByteArrayTest, ResizingAnEmptyArrayMakesZeroBytes) {
  core::ByteArrayInit(kArray);
  Made(kArray);
  EXPECT_EQ(core::ByteArrayResize(kArray, 0), 0u);
  const uint32_t first = core::ByteArrayResize(kArray, 3);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(OnlineKeysByteArrayTest, ResizeRefusesStorageOutsideGuestMemoryAndSizesTooLarge) {
  MakeArray(kArray, {1, 2});
  EXPECT_EQ(core::ByteArrayResize(kArray, 0xFFFFFFF0u), 0u);
  EXPECT_EQ(Bytes(kArray), (std::vector<uint8_t>{1, 2}));
  const uint32_t first = ReadU32(kArray + kFirst);
  // The planted header has room for 0xF0 bytes, so a size of 1 would fit; the refusal comes from
  // where the storage lies, not from the size.
  PlantU32(kArray + kFirst, 0xFFFFFF00u);
  PlantU32(kArray + kLast, 0xFFFFFF02u);
  PlantU32(kArray + kEnd, 0xFFFFFFF0u);
  EXPECT_EQ(core::ByteArrayResize(kArray, 1), 0u);
  // The real addresses go back in because TearDown still has to destroy this array.
  PlantU32(kArray + kFirst, first);
  PlantU32(kArray + kLast, first + 2);
  PlantU32(kArray + kEnd, first + 2);
}

}  // namespace

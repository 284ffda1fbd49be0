// Members of the core runtime's records: the text prefix, small table lookups, payload equality,
// record initialisers, the socket endpoint object, create-then-register calls and the flag-bit
// test, on records planted at literal offsets.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/members/members_records.h"
#include "online/core_runtime/members/record_members.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600400;
constexpr uint32_t kArray = 0x82601000;
constexpr uint32_t kTable = 0x82610000;  // a test class's table
constexpr uint32_t kText = 0x82620000;

// Four neighbouring method addresses, n from 0 to 3, where the doubles below are registered.
constexpr uint32_t Method(uint32_t n) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(20 + n);
}

// One log for all four doubles, so a test compares the order of the calls as well as their
// arguments. It is global because the doubles are plain functions given as template arguments and
// can capture nothing.
std::vector<std::string> g_calls;

// What the Register double answers. The caller judges the low byte, so 0x100 counts as a refusal
// although the word is not zero.
uint32_t g_register_answer = 1;

// The numbers in the parameter names are positions in the CreateRegisterSlot4 call. The test
// passes 2, 3, 4, 5, 6 as arguments two to six, so each logged value names the argument it came
// from.
uint32_t Create4(uint32_t, uint32_t a3, uint32_t a6, uint32_t a5) {
  g_calls.push_back("create4 " + std::to_string(a3) + " " + std::to_string(a6) + " " +
                    std::to_string(a5));
  // Appears in the log in decimal, as 17476; Create3's 0x3333 appears as 13107.
  return 0x4444;
}
uint32_t Create3(uint32_t, uint32_t a3, uint32_t a7, uint32_t a4, uint32_t a6) {
  g_calls.push_back("create3 " + std::to_string(a3) + " " + std::to_string(a7) + " " +
                    std::to_string(a4) + " " + std::to_string(a6));
  return 0x3333;
}
// `x` is the object the create call returned, and `holder` is the address of the object that made
// the calls.
uint32_t Register(uint32_t, uint32_t a2, uint32_t x, uint32_t extra, uint32_t holder) {
  g_calls.push_back("register " + std::to_string(a2) + " " + std::to_string(x) + " " +
                    std::to_string(extra) + " " + std::to_string(holder));
  return g_register_answer;
}
void Undo(uint32_t, uint32_t x) {
  g_calls.push_back("undo " + std::to_string(x));
}

class RecordMembersTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The globals outlive a test, so both are reset here, or one test's calls and refusal would
    // leak into the next.
    g_calls.clear();
    g_register_answer = 1;
  }
};
TEST_F(RecordMembersTest, TheTextPrefixIsCutAtTheObjectsCountAndBoundedByTheRoom) {
  const std::string prefix = core::kTextPrefix;
  // The cases below rest on this length: counts 28 and 40 both exceed 26 and give the whole
  // prefix, while 3 cuts it.
  ASSERT_EQ(prefix.size(), 26u);
  const struct {
    uint32_t n;
    std::string before;
    uint32_t capacity;
    // Room is the capacity less the text and its terminator. With "ab" in 6 bytes that is 6 - 2 -
    // 1 = 3 characters; in 3 bytes it is 0, so the text stays as it was.
    std::string after;
  } cases[] = {
      {40, "ab", 64, "ab" + prefix},
      {28, "", 64, prefix},
      {3, "ab", 64, "ab" + prefix.substr(0, 3)},
      {0, "ab", 64, "ab"},
      {40, "ab", 3, "ab"},                        // full: nothing appended
      {40, "ab", 6, "ab" + prefix.substr(0, 3)},  // the room left, with the terminator
  };
  for (const auto& c : cases) {
    PlantU32(kObject + 4, c.n);
    for (uint32_t i = 0; i < 64; ++i)
      PlantU8(kText + i, 0);
    PlantString(kText, c.before);
    // Planted after the text, at the first byte the call may not touch. For capacity 6 the result
    // fills bytes 0 to 5, terminator included, and this is byte 6.
    PlantU8(kText + c.capacity, 0x7E);  // the byte past the capacity stays
    core::AppendTextPrefix(kObject, kText, c.capacity);
    EXPECT_EQ(ReadString(kText), c.after) << c.n << " " << c.capacity;
    EXPECT_EQ(ReadU8(kText + c.capacity), 0x7Eu);
  }
  // A buffer without a terminator inside its capacity is full.
  PlantString(kText, "abcdef");
  // The object's count is still 40 from the last case, so there are characters to append and the
  // lack of room alone stops them.
  core::AppendTextPrefix(kObject, kText, 4);
  EXPECT_EQ(ReadString(kText), "abcdef");
}

// --- Small tables and arrays ----------------------------------------------------------------

TEST_F(RecordMembersTest, FlaggedEntriesAreCountedByBitFour) {
  PlantU32(kObject, 0);
  PlantU32(kObject + 4, kArray);
  EXPECT_EQ(core::CountFlaggedEntries(kObject), 0u);
  // Entries are 56 bytes apart with their flags at +12. Of these, 0x04 and 0xFF have the bit of
  // value 4, while 0x03 has just the two bits below it, so the count is 2.
  const uint8_t flags[] = {0x04, 0x03, 0xFF, 0x00};
  for (uint32_t i = 0; i < 4; ++i)
    PlantU8(kArray + 56 * i + 12, flags[i]);
  PlantU32(kObject, 4);
  EXPECT_EQ(core::CountFlaggedEntries(kObject), 2u);
}

TEST_F(RecordMembersTest, SlotsAndRecordsAreBoundedByTheirArrays) {
  PlantU32(kObject + 52, kOther);
  PlantU32(kOther, kArray);
  PlantU32(kOther + 4, kArray);  // empty
  // Slot 0 is valid even when the array's begin and end are equal; slot 1 needs an element behind
  // it.
  EXPECT_TRUE(core::IsValidSlot(kObject, 0));
  EXPECT_FALSE(core::IsValidSlot(kObject, 1));
  // Three words: slot 1 holds a value and is valid, slot 2 lies inside the array but holds zero,
  // and slot 3 is past the end. The last two are refused alike.
  PlantU32(kArray, 0);
  PlantU32(kArray + 4, 0x1234);
  PlantU32(kArray + 8, 0);
  PlantU32(kOther + 4, kArray + 12);
  EXPECT_TRUE(core::IsValidSlot(kObject, 1));
  EXPECT_FALSE(core::IsValidSlot(kObject, 2));
  EXPECT_FALSE(core::IsValidSlot(kObject, 3));

  PlantU32(kOther, kArray);
  PlantU32(kOther + 4, kArray + 48);  // two 24-byte records
  // The answer is the address of the field at +4 in the record, not its contents, and 0 when there
  // is no such record.
  EXPECT_EQ(core::RecordFieldAt(kOther, 1), kArray + 24 + 4);
  EXPECT_EQ(core::RecordFieldAt(kOther, 2), 0u);
  // In 32 bits 0xFFFFFFFF * 24 wraps to -24, which would give an address just before the array, so
  // the index has to be checked before it is scaled.
  EXPECT_EQ(core::RecordFieldAt(kOther, 0xFFFFFFFF), 0u);
  // An end below the begin, taken as an unsigned difference, would look like a huge array.
  PlantU32(kOther + 4, kArray - 24);  // reversed: empty
  EXPECT_EQ(core::RecordFieldAt(kOther, 0), 0u);
}

TEST_F(RecordMembersTest, BytePayloadsAreEqualByLengthBytesAndTag) {
  // Refs at kObject and kOther: payload at +4, tag at +16; payloads: data +8, length +12.
  constexpr uint32_t kLeft = kArray;
  constexpr uint32_t kRight = kArray + 0x100;
  PlantU32(kObject + 4, kLeft);
  PlantU32(kOther + 4, kRight);
  PlantU32(kLeft + 8, kText);
  PlantU32(kRight + 8, kText + 0x100);
  PlantString(kText, "abcd");
  PlantString(kText + 0x100, "abce");
  const struct {
    uint32_t left_length, right_length, left_tag, right_tag;
    // The texts differ in their fourth byte, so length 3 compares equal and length 4 does not. Two
    // empty payloads with the same tag are equal.
    bool equal;
  } cases[] = {{3, 3, 1, 1, true},
               {4, 4, 1, 1, false},
               {3, 4, 1, 1, false},
               {3, 3, 1, 2, false},
               {0, 0, 5, 5, true}};
  for (const auto& c : cases) {
    PlantU32(kLeft + 12, c.left_length);
    PlantU32(kRight + 12, c.right_length);
    PlantU32(kObject + 16, c.left_tag);
    PlantU32(kOther + 16, c.right_tag);
    EXPECT_EQ(core::BytePayloadEquals(kObject, kOther), c.equal) << c.left_length;
  }
}

// --- Record initialisers and the socket endpoint object -------------------------------------

TEST_F(RecordMembersTest, RecordInitialisersWriteTheirFieldsOnly) {
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kObject + i, 0xEE);
  core::RangeRecordInit(kObject, 0x0102030405060708);
  EXPECT_EQ(ReadU64(kObject + 16), ~uint64_t{0});
  EXPECT_EQ(ReadU64(kObject + 40), 0x0102030405060708u);
  EXPECT_EQ(ReadU32(kObject + 48), 0u);
  EXPECT_EQ(ReadU64(kObject + 8), 0u);

  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kObject + i, 0xEE);
  core::ZeroRecord60Init(kObject);
  for (uint32_t i = 0; i < 60; ++i) {
    // Bytes 22 and 23 are a gap between fields that the initialiser leaves alone, so clearing the
    // whole 60 bytes in one go would fail here.
    EXPECT_EQ(ReadU8(kObject + i), (i == 22 || i == 23) ? 0xEEu : 0u) << i;
  }
  EXPECT_EQ(ReadU8(kObject + 60), 0xEEu);

  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kObject + i, 0xEE);
  core::ZeroRecord48FlagInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 44), 0u);
  EXPECT_EQ(ReadU8(kObject + 48), 1u);
  EXPECT_EQ(ReadU8(kObject + 49), 0xEEu);
  core::ZeroRecord16Init(kObject + 50);
  // The record begins at +50, so its 16 bytes end at +65 and this is its last word.
  EXPECT_EQ(ReadU32(kObject + 62), 0u);
}

TEST_F(RecordMembersTest, TheSocketEndpointObjectIsCountedOnceWithItsOwnerAndFamily) {
  // Taken from the framework's allocator, not planted at a fixed address, because the release at
  // the end of the test frees it.
  const uint32_t object = core::FrameworkAllocate(192, core::AllocationCategory::kObject);
  for (uint32_t i = 0; i < 192; ++i)
    PlantU8(object + i, 0xEE);
  core::SocketEndpointObjectInit(object, 0xABCD);
  EXPECT_EQ(ReadU32(object), core::SocketEndpointObjectTable());
  EXPECT_EQ(ReadU32(object + 4), 1u);
  EXPECT_EQ(ReadU32(object + 36), 0xABCDu);
  EXPECT_EQ(ReadU16(object + 40), 2u);
  EXPECT_EQ(ReadU8(object + 56), 0xEEu);  // its members' bytes are theirs
  EXPECT_EQ(ReadU64(object + 168), 0u);
  EXPECT_EQ(ReadU16(object + 188), 0u);
  PlantU64(object + 176, 99);
  core::SocketEndpointResetCounter(object);
  EXPECT_EQ(ReadU64(object + 176), 0u);
  core::SocketEndpointSetFirstFlag(object, 7);
  EXPECT_EQ(ReadU8(object + 16), 7u);
  fw::RefCountedReleaseCall(object);  // the last reference: freed through its slot 0
}

TEST_F(RecordMembersTest, UseCountsAndHeldObjects) {
  // There is no floor at zero: the decrement wraps to 0xFFFFFFFF.
  PlantU32(kObject + 100, 0);
  core::DecrementUseCount(0, kObject);
  EXPECT_EQ(ReadU32(kObject + 100), 0xFFFFFFFFu);
  PlantU32(kObject + 16, kOther);
  PlantU32(kOther + 24, 0);
  EXPECT_TRUE(core::HeldObjectIsIdle(kObject));
  PlantU32(kOther + 24, 3);
  EXPECT_FALSE(core::HeldObjectIsIdle(kObject));
}

TEST_F(RecordMembersTest, CreateThenRegisterUndoesARefusedRegistration) {
  RegisterTyped<&Create3>(Method(0));
  RegisterTyped<&Create4>(Method(1));
  RegisterTyped<&Register>(Method(2));
  RegisterTyped<&Undo>(Method(3));
  // Table offsets 12, 16, 20 and 24 are slots 3 to 6: the two create methods, then register, then
  // undo.
  PlantU32(kTable + 12, Method(0));
  PlantU32(kTable + 16, Method(1));
  PlantU32(kTable + 20, Method(2));
  PlantU32(kTable + 24, Method(3));
  PlantU32(kOther, kTable);
  // The holder's first word leads to the interface, whose first word leads to the table, so a call
  // goes through both.
  PlantU32(kObject, kOther);  // the holder's interface
  const std::string holder = std::to_string(kObject);
  EXPECT_EQ(core::CreateRegisterSlot4(kObject, 2, 3, 4, 5, 6), 0x4444u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"create4 3 6 5", "register 2 17476 4 " + holder}));
  g_calls.clear();
  g_register_answer = 0x100;  // the low byte is 0: refused
  // A refused registration is followed by undo with the created object, yet that object's value is
  // still returned, so the caller can't tell a refusal from the result.
  EXPECT_EQ(core::CreateRegisterSlot3(kObject, 2, 3, 4, 5, 6, 7), 0x3333u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"create3 3 7 4 6", "register 2 13107 5 " + holder,
                                               "undo 13107"}));
}

TEST_F(RecordMembersTest, TheFlagBitTestIsZeroOnlyForBitThreeWithoutBitTwo) {
  const struct {
    uint32_t flags;
    // The result is 0 when the bit of value 8 is set and the bit of value 4 is clear. So 8 and
    // 0xFFFFFFF8 give 0, while 12 has both bits and gives 1.
    uint32_t result;
  } cases[] = {{8, 0}, {12, 1}, {4, 1}, {0, 1}, {0xFFFFFFF8, 0}};
  for (const auto& c : cases) {
    PlantU32(kOther + 8, c.flags);
    EXPECT_EQ(core::FlagBitsTest(kOther), c.result) << c.flags;
  }
}

}  // namespace

// Locked accessors of the core runtime: words under a record's lock, the
// all-flagged test, the explicit lock step, the shared singleton, the transform
// filter's entry points, word accessors.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/locked_accessors.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;

// The forward and reverse entry points are adjacent guest words, each with its own double, so a
// call to the wrong one shows up in the recorded calls.
constexpr uint32_t kForward = tavo::online::MethodBlockOf(43).Address(766);
constexpr uint32_t kReverse = kForward + 4;
constexpr uint32_t kRelease = tavo::online::MethodBlockOf(43).Address(763);
constexpr uint32_t kRecord = 0x82600000;
constexpr uint32_t kElements = 0x82600100;
constexpr uint32_t kTable = 0x82600200;
constexpr uint32_t kInput = 0x82600300;
constexpr uint32_t kOutput = 0x82600340;

class LockedAccessorsTest : public OnlineTest {
 protected:
  uint32_t Section(uint32_t lock) const { return ReadU32(lock); }
  // A section's word 16 is 0xFFFFFFFF while it is free, so this also proves that an accessor left
  // the lock it entered.
  bool Free(uint32_t lock) const { return ReadU32(Section(lock) + 16) == 0xFFFFFFFFu; }
  // Word 20 of the section counts nested entries by the owner: 1 means entered exactly once.
  uint32_t Recursion(uint32_t lock) const { return ReadU32(Section(lock) + 20); }
};

TEST_F(LockedAccessorsTest, WordSixIsReadUnderTheRecordsOwnLock) {
  // The lock sits at the start of this record, and the word it guards is at offset 24, which is
  // word six counting from zero.
  core::CriticalSectionHolderInit(kRecord);
  PlantU32(kRecord + 24, 0x1234);
  EXPECT_EQ(core::LockedWordGet(kRecord), 0x1234u);
  EXPECT_EQ(core::LockedWordIsZero(kRecord), 0u);
  PlantU32(kRecord + 24, 0);
  EXPECT_EQ(core::LockedWordIsZero(kRecord), 1u);
  EXPECT_TRUE(Free(kRecord));
}

TEST_F(LockedAccessorsTest, AllElementsFlaggedStopsAtTheFirstClearFlagByte) {
  // In this record the lock is at 28, while words 4 and 8 hold the first and one-past-last address
  // of an array of element pointers.
  core::CriticalSectionHolderInit(kRecord + 28);
  // The three pointers fill only the first 12 bytes at kElements, so the elements, starting 0x20
  // bytes in, do not overlap them. The flag byte is at offset 16 of each element.
  const std::vector<uint32_t> elements{kElements + 0x20, kElements + 0x40, kElements + 0x60};
  for (size_t i = 0; i < elements.size(); ++i) {
    PlantU32(kElements + static_cast<uint32_t>(4 * i), elements[i]);
    PlantU8(elements[i] + 16, 1);
  }
  PlantU32(kRecord + 4, kElements);
  PlantU32(kRecord + 8, kElements + 12);
  EXPECT_EQ(core::AllElementsFlagged(kRecord), 1u);
  PlantU8(elements[1] + 16, 0);
  EXPECT_EQ(core::AllElementsFlagged(kRecord), 0u);
  // The cleared flag belongs to the second element. With the end moved to kElements + 4 that
  // element is out of range, and the answer returns to 1.
  PlantU32(kRecord + 8, kElements + 4);  // only the first element
  EXPECT_EQ(core::AllElementsFlagged(kRecord), 1u);
  PlantU32(kRecord + 8, kElements);  // empty
  EXPECT_EQ(core::AllElementsFlagged(kRecord), 1u);
  PlantU32(kRecord + 8, kElements - 8);  // last below first: refused as empty
  EXPECT_EQ(core::AllElementsFlagged(kRecord), 1u);
  // Six bytes are one and a half pointers. The answer is 1 here as well, as for an empty range.
  PlantU32(kRecord + 8, kElements + 6);  // not whole pointers
  EXPECT_EQ(core::AllElementsFlagged(kRecord), 1u);
  EXPECT_TRUE(Free(kRecord + 28));

  // A nonzero low byte enters the lock and leaves it held after the call, so each such call needs
  // a matching leave.
  core::ObjectLockSet(kRecord, 1);
  EXPECT_EQ(Recursion(kRecord + 28), 1u);
  // 0x100 is nonzero as a word, but its low byte is 0, so this is the leave that matches the entry
  // above.
  core::ObjectLockSet(kRecord, 0x100);  // the low byte decides: a leave
  EXPECT_TRUE(Free(kRecord + 28));
}

TEST_F(LockedAccessorsTest, TheSharedSingletonIsForgottenOnlyWhenItsLastReferenceGoes) {
  EXPECT_EQ(core::GetSharedSingleton(), 0u);
  core::ReleaseSharedSingleton();  // none: nothing
  std::vector<uint32_t> released;
  // The double plays the object's own release method, found at offset 8 of its table. It lowers
  // the count at word 4, from which the singleton's remaining references can be seen.
  RegisterDouble<void(uint32_t)>(kRelease, [&](uint32_t object) {
    released.push_back(object);
    PlantU32(object + 4, ReadU32(object + 4) - 1);
  });
  PlantU32(kTable + 8, kRelease);
  PlantU32(kRecord, kTable);
  // Two references let the test tell the releases apart: the first takes the count from 2 to 1 and
  // the singleton stays, the second takes it to 0 and it is forgotten.
  PlantU32(kRecord + 4, 2);
  core::SetSharedSingleton(kRecord);
  EXPECT_EQ(core::GetSharedSingleton(), kRecord);
  EXPECT_EQ(ReadU32(kRecord + 4), 2u);  // Get adds no reference
  core::ReleaseSharedSingleton();
  EXPECT_EQ(core::GetSharedSingleton(), kRecord);
  core::ReleaseSharedSingleton();
  EXPECT_EQ(core::GetSharedSingleton(), 0u);
  // Both releases reached the object's method, including the one that did not end its life as the
  // singleton.
  EXPECT_EQ(released, (std::vector<uint32_t>{kRecord, kRecord}));
}

TEST_F(LockedAccessorsTest, FilterForwardTrimsBothBuffersAndCountsTheirBytes) {
  std::vector<char> calls;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kForward, [&](uint32_t filter, uint32_t input, uint32_t output) {
        EXPECT_EQ(filter, kRecord);
        EXPECT_EQ(input, kInput);
        EXPECT_EQ(output, kOutput);
        EXPECT_EQ(Recursion(kRecord + 16), 1u);  // under the filter's lock
        calls.push_back('f');
        return 7u;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(kReverse,
                                                         [&](uint32_t, uint32_t, uint32_t) {
                                                           calls.push_back('r');
                                                           return 9u;
                                                         });
  // Offsets 4 and 8 are slots 1 and 2 of the filter's table, so forward and reverse are both
  // dispatched through the object's first word.
  PlantU32(kTable + 4, kForward);
  PlantU32(kTable + 8, kReverse);
  PlantU32(kRecord, kTable);
  PlantU32(kRecord + 8, 0xFFFFFFF0);  // bytesIn, about to wrap
  PlantU32(kRecord + 12, 5);          // bytesOut
  core::CriticalSectionHolderInit(kRecord + 16);
  // A buffer keeps its size at 12 and its capacity at 16. The input's 300 is cut to 256, while the
  // output's 40 is below 64 and stays.
  PlantU32(kInput + 12, 300);  // size above the capacity
  PlantU32(kInput + 16, 256);
  PlantU32(kOutput + 12, 40);
  PlantU32(kOutput + 16, 64);

  // The method's own result is passed through. The counters grow by the trimmed sizes: bytesOut
  // goes from 5 to 5 + 40 = 45.
  EXPECT_EQ(core::FilterForward(kRecord, kInput, kOutput), 7u);
  EXPECT_EQ(ReadU32(kInput + 12), 256u);
  EXPECT_EQ(ReadU32(kOutput + 12), 40u);
  EXPECT_EQ(ReadU32(kRecord + 8), 0xF0u);  // 0xFFFFFFF0 + 256, modulo 2^32
  EXPECT_EQ(ReadU32(kRecord + 12), 45u);

  // 999 is far above the capacity of 256, so any trimming on the reverse path would change it.
  PlantU32(kInput + 12, 999);
  EXPECT_EQ(core::FilterReverse(kRecord, kInput, kOutput), 9u);
  EXPECT_EQ(ReadU32(kInput + 12), 999u);  // no trimming, no counting
  EXPECT_EQ(ReadU32(kRecord + 8), 0xF0u);
  EXPECT_EQ(calls, (std::vector<char>{'f', 'r'}));
  EXPECT_TRUE(Free(kRecord + 16));
}

TEST_F(LockedAccessorsTest, WordAccessorsReachTheThirdWordAndTheRecordItPointsTo) {
  // Word 8 points to a second record. SetInnerWord follows the pointer and writes that record's
  // word 4, while GetThirdWord returns the pointer itself.
  PlantU32(kRecord + 8, kElements);
  PlantU32(kElements + 4, 0);
  core::SetInnerWord(kRecord, 0xABCD);
  EXPECT_EQ(ReadU32(kElements + 4), 0xABCDu);
  EXPECT_EQ(core::GetThirdWord(kRecord), kElements);
}

TEST_F(LockedAccessorsTest, AKeyLengthIsInRangeFromTheMinimumToTheMaximumBothIncluded) {
  PlantU32(kRecord + 28, 5);          // minimum key length
  PlantU32(kRecord + 32, 64);         // maximum
  PlantU32(kRecord + 16, kElements);  // the key's first byte
  struct Case {
    uint32_t length;
    uint32_t in_range;
  };
  // The cases sit on both sides of each limit: 4 and 5 around the minimum, 64 and 65 around the
  // maximum, plus an empty key.
  for (const Case c :
       {Case{4, 0}, Case{5, 1}, Case{6, 1}, Case{63, 1}, Case{64, 1}, Case{65, 0}, Case{0, 0}}) {
    // The length is not stored but is the distance between the two pointers, so only the end has
    // to move.
    PlantU32(kRecord + 20, kElements + c.length);  // one past its last byte
    EXPECT_EQ(core::KeyLengthInRange(kRecord), c.in_range) << c.length;
  }
  // The distance is -8, or 0xFFFFFFF8 if taken as unsigned. The first is below 5 and the second
  // above 64, so the key is out of range either way.
  PlantU32(kRecord + 20, kElements - 8);  // a key ending before it starts
  EXPECT_EQ(core::KeyLengthInRange(kRecord), 0u);
}

}  // namespace

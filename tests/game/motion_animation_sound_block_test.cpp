// The object sound block's handlers: its size, the checks and their error reports, the copy, the
// creation (allocation and registration through their entries), the release of its saved values
// and the field accessors, each reached by its guest address.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/saved_values_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/sound/sound_block_api.h"
#include "script/errors/errors_api.h"
#include "sound/api/sound_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;

constexpr uint32_t kObject = 0x82950000;  // game object: +40 its block
constexpr uint32_t kOther = 0x82950100;
constexpr uint32_t kBlockA = 0x82950200;
constexpr uint32_t kBlockB = 0x82950300;
constexpr uint32_t kModuleByte = 0x82836E18;

// Errors, saved-value drops, allocation and registration are replaced by doubles that record their
// calls, so the handlers run alone. A test plants a block pointer at +40 of an object or fills
// allocations, calls a handler, then compares the recorded lists.
class SoundBlockTest : public GuestTest {
 protected:
  struct Raised {
    uint32_t fatal_below, module, context, code, a, b, c, extra;
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // The module number in a raised error is read from this byte. An unusual value shows that it
    // comes from memory and is not a constant.
    PlantU8(kModuleByte, 0x2A);
    RegisterDouble(script::errors::kClearError, [this](uint32_t context) {
      // The high bits keep a clear apart from a raised code, which has 16 bits. Both go into one
      // list, so the order of clear and raise can be checked.
      events.push_back(0xC0000000u | context);
    });
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     raised.push_back({fatal_below, module, context, code, a, b, c, extra});
                     events.push_back(code);
                   });
    RegisterDouble(engine::transform::kDropSavedValue, [this](uint32_t owner, uint32_t tag) {
      dropped.push_back(owner);
      EXPECT_EQ(tag, 50u);
      return 0u;
    });
    // Hands out the listed blocks in turn and starts again after the last. An empty list answers 0
    // without counting, so a test that expects no allocation must list a block for the count to
    // mean anything.
    RegisterDouble(animation::kAllocSoundSourceBlock, [this]() {
      return allocations.empty() ? 0u : allocations[allocated++ % allocations.size()];
    });
    RegisterDouble(animation::kRegisterSoundSourceValues,
                   [this](uint32_t block) { registered.push_back(block); });
  }

  std::vector<uint32_t> events;  // 0xC0000000 | context for a clear, else the raised code
  std::vector<Raised> raised;
  std::vector<uint32_t> dropped;
  std::vector<uint32_t> registered;
  std::vector<uint32_t> allocations;
  size_t allocated = 0;
};

TEST_F(SoundBlockTest, SizeIsSixteen) {
  EXPECT_EQ(animation::kGetSoundSourceBlockSize(), 16u);
}

TEST_F(SoundBlockTest, CheckReportsANullObjectAndAnObjectWithoutBlock) {
  animation::kCheckSoundSourceBlock(0);
  animation::kCheckSoundSourceBlock(kObject);  // +40 is 0
  // With a block in place the check is silent: the third call adds neither a clear nor an error to
  // the four events of the first two.
  PlantU32(kObject + 40, kBlockA);
  animation::kCheckSoundSourceBlock(kObject);
  // Code 14 stands for a null object and 15 for an object whose word at +40 is 0. Each report
  // clears the previous error first.
  EXPECT_EQ(events, (std::vector<uint32_t>{0xC0000000u, 14, 0xC0000000u, 15}));
  ASSERT_EQ(raised.size(), 2u);
  for (const Raised& r : raised) {
    EXPECT_EQ(r.fatal_below, 48u);
    EXPECT_EQ(r.module, 0x2Au);
    EXPECT_EQ(r.context, 0u);
    EXPECT_EQ(r.a, 0xFFFFFFFFu);
    EXPECT_EQ(r.b, 255u);
    EXPECT_EQ(r.c, 255u);
    EXPECT_EQ(r.extra, 0u);
  }
}

TEST_F(SoundBlockTest, CopyTakesAllSixteenBytes) {
  PlantU32(kObject + 40, kBlockA);
  PlantU32(kOther + 40, kBlockB);
  const std::vector<uint8_t> source = {1, 2,  3,  4,  5,  6,  7,  8,
                                       9, 10, 11, 12, 13, 14, 15, 16};
  PlantBytes(kBlockB, source);
  // A marker right after the source block. A copy longer than 16 bytes would carry it to the word
  // after the destination, which is checked to be still 0.
  PlantU32(kBlockB + 16, 0x77777777);
  // The destination object comes first. Both arguments are objects, and the routine follows +40 in
  // each, so the blocks' contents are copied and not the pointers.
  animation::kCopySoundSourceBlock(kObject, kOther);
  EXPECT_EQ(ReadBytes(kBlockA, 16), source);
  EXPECT_EQ(ReadU32(kBlockA + 16), 0u) << "nothing past the block";
}

TEST_F(SoundBlockTest, CreatingTwiceReportsThirteenAndReplacesTheBlock) {
  allocations = {kBlockA, kBlockB};
  animation::kCreateSoundSourceBlock(kObject);
  EXPECT_EQ(ReadU32(kObject + 40), kBlockA);
  EXPECT_TRUE(events.empty());
  // An existing block is reported but does not stop the creation: error 13 is raised, then a
  // second block is allocated, registered and stored over the first pointer.
  animation::kCreateSoundSourceBlock(kObject);
  EXPECT_EQ(ReadU32(kObject + 40), kBlockB);
  EXPECT_EQ(events, (std::vector<uint32_t>{0xC0000000u, 13}));
  EXPECT_EQ(registered, (std::vector<uint32_t>{kBlockA, kBlockB}));
}

TEST_F(SoundBlockTest, CreatingForANullObjectReportsFourteenAndAllocatesNothing) {
  allocations = {kBlockA};
  animation::kCreateSoundSourceBlock(0);
  EXPECT_EQ(events, (std::vector<uint32_t>{0xC0000000u, 14}));
  // A block was on offer, so a count of 0 shows that the null object was noticed before the
  // allocation and not after it.
  EXPECT_EQ(allocated, 0u);
  EXPECT_TRUE(registered.empty());
}

TEST_F(SoundBlockTest, ReleaseDropsTheThreeSavedValuesAndKeepsTheBlock) {
  PlantU32(kObject + 40, kBlockA);
  animation::kReleaseSoundSourceBlock(kObject);
  // The second release drops the same three addresses again without an error, because the first
  // leaves the pointer at +40 in place. Release ends the registrations at +0, +4 and +8 and does
  // not detach the block.
  animation::kReleaseSoundSourceBlock(kObject);
  EXPECT_EQ(dropped, (std::vector<uint32_t>{kBlockA, kBlockA + 4, kBlockA + 8, kBlockA,
                                            kBlockA + 4, kBlockA + 8}));
  EXPECT_EQ(ReadU32(kObject + 40), kBlockA);
  EXPECT_TRUE(events.empty());
}

TEST_F(SoundBlockTest, ReleaseWithoutBlockReportsFifteenAndDropsAtZero) {
  // A missing block is reported but the drops still run, with the offsets added to a block address
  // of 0. A null object, tried below, is reported and ends the release before any drop.
  animation::kReleaseSoundSourceBlock(kObject);
  EXPECT_EQ(events, (std::vector<uint32_t>{0xC0000000u, 15}));
  EXPECT_EQ(dropped, (std::vector<uint32_t>{0, 4, 8}));
  dropped.clear();
  events.clear();
  animation::kReleaseSoundSourceBlock(0);
  EXPECT_EQ(events, (std::vector<uint32_t>{0xC0000000u, 14}));
  EXPECT_TRUE(dropped.empty());
}

TEST_F(SoundBlockTest, FieldAccessors) {
  animation::kSetSoundRecordWord0(kBlockA, 0x11223344);
  animation::kSetSoundRecordWord4(kBlockA, 0x55667788);
  PlantU32(kBlockA + 12, 0x82951000);
  // Offset 36 lies outside the 16-byte block. The getter takes any address and reads the word
  // there, so kBlockA serves here only as a base address.
  PlantU32(kBlockA + 36, 0xABCDEF01);
  EXPECT_EQ(ReadU32(kBlockA), 0x11223344u);
  EXPECT_EQ(ReadU32(kBlockA + 4), 0x55667788u);
  EXPECT_EQ(animation::kGetSoundRecordWord0(kBlockA), 0x11223344u);
  EXPECT_EQ(animation::kGetSoundRecordWord4(kBlockA), 0x55667788u);
  EXPECT_EQ(animation::kGetSoundSourceNode(kBlockA), 0x82951000u);
  EXPECT_EQ(animation::kGetWord36(kBlockA), 0xABCDEF01u);
  // The setter writes the word at +12 that the node getter reads, which the next line confirms by
  // reading back a different value from the one planted.
  animation::kSetLinkNode(kBlockA, 0x82952000);
  EXPECT_EQ(animation::kGetSoundSourceNode(kBlockA), 0x82952000u);
  animation::kSoundSourceBlockNoOp();
}

// Each accessor reached by its own address and by the name its callers use gives one answer.
TEST_F(SoundBlockTest, CallersNamesReachTheSameRoutines) {
  PlantU32(kBlockA, 0xA0A0A0A0);
  PlantU32(kBlockA + 4, 0xB0B0B0B0);
  PlantU32(kBlockA + 12, 0xC0C0C0C0);
  EXPECT_EQ(animation::kLoadAnimationWord0(kBlockA), animation::kGetSoundRecordWord0(kBlockA));
  EXPECT_EQ(animation::kLoadAnimationWord4(kBlockA), 0xB0B0B0B0u);
  EXPECT_EQ(animation::kLoadAnimationWord4(kBlockA), animation::kGetSoundRecordWord4(kBlockA));
  EXPECT_EQ(animation::kGetComponent10Node(kBlockA), 0xC0C0C0C0u);
  static_assert(animation::kLoadAnimationWord0.kAddress == 0x8211DEC0);
  static_assert(animation::kGetComponent10Node.kAddress == 0x8211DEE0);
}

TEST_F(SoundBlockTest, CopyWithAMissingBlockCopiesNothing) {
  PlantU32(kObject + 40, kBlockA);
  // The pattern serves the first call, where kBlockA is the destination: a copy from a missing
  // source would change it. In the two later calls kBlockA is the source.
  PlantBytes(kBlockA, std::vector<uint8_t>(16, 0x5A));
  animation::kCopySoundSourceBlock(kObject, kOther);  // the source has no block
  animation::kCopySoundSourceBlock(kOther, kObject);  // the destination has none
  animation::kCopySoundSourceBlock(0, kObject);
  // Guest address 0 is not mapped: an unguarded copy ends the test process.
  EXPECT_EQ(ReadBytes(kBlockA, 16), std::vector<uint8_t>(16, 0x5A));
}

TEST_F(SoundBlockTest, CreatingWhenTheAllocatorHasNoneRegistersNothing) {
  // A list holding one 0 makes the double answer 0 as a failed allocation would. The object then
  // keeps 0 at +40, and address 0 is not passed on to the registration.
  allocations = {0};
  animation::kCreateSoundSourceBlock(kObject);
  EXPECT_EQ(ReadU32(kObject + 40), 0u);
  EXPECT_TRUE(registered.empty());
}

// The allocation and the registration themselves, with the engine allocator, the sound engine's
// default record and the saved-value registry as doubles.
class SoundBlockAllocationTest : public GuestTest {
 protected:
  // One entry per call, in a single list for all three kinds, so that their order is compared too.
  // The defaulted comparison lets whole lists be checked with EXPECT_EQ.
  struct Call {
    uint32_t what, address, tag;  // what: 'W' a word saved, 'B' a byte saved, 'D' a default copy
    bool operator==(const Call&) const = default;
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      sizes.push_back(size);
      // Only the low byte of the argument is examined, so the upper bits of the register may hold
      // anything.
      EXPECT_EQ(use_second & 0xFF, 0u) << "the first channel";
      return next_block;
    });
    RegisterDouble(sound::api::kCopyDefaultSoundRecord, [this](uint32_t record) {
      // Writes two words and one byte, bytes 0 to 8 of the record. A cleared word at +12 must
      // therefore be the work of the allocation routine itself.
      calls.push_back({'D', record, 0});
      PlantU32(record, 0x01020304);
      PlantU32(record + 4, 0x05060708);
      PlantU8(record + 8, 0x09);
    });
    RegisterDouble(engine::transform::kSaveWordValue, [this](uint32_t owner, uint32_t tag) {
      calls.push_back({'W', owner, tag});
      return 1u;
    });
    RegisterDouble(engine::transform::kSaveByteValue, [this](uint32_t owner, uint32_t tag) {
      calls.push_back({'B', owner, tag});
      return 1u;
    });
  }

  uint32_t next_block = kBlockA;
  std::vector<uint32_t> sizes;
  std::vector<Call> calls;
};

TEST_F(SoundBlockAllocationTest, AllocationFillsTheDefaultRecordAndClearsTheNode) {
  // Fills the 16 bytes of the block and 4 more. Stale contents show whether the node word is
  // really cleared, and the last 4 bytes show whether the writes stop at the block's end.
  PlantBytes(kBlockA, std::vector<uint8_t>(20, 0xEE));
  EXPECT_EQ(animation::kAllocSoundSourceBlock(), kBlockA);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{16}));
  EXPECT_EQ(calls, (std::vector<Call>{{'D', kBlockA, 0}}));
  EXPECT_EQ(ReadU32(kBlockA), 0x01020304u);
  EXPECT_EQ(ReadU32(kBlockA + 4), 0x05060708u);
  EXPECT_EQ(ReadU8(kBlockA + 8), 0x09u);
  EXPECT_EQ(ReadU32(kBlockA + 12), 0u);
  EXPECT_EQ(ReadU32(kBlockA + 16), 0xEEEEEEEEu) << "nothing past the block";
}

TEST_F(SoundBlockAllocationTest, AllocationWithoutMemoryWritesNothing) {
  next_block = 0;
  EXPECT_EQ(animation::kAllocSoundSourceBlock(), 0u);
  EXPECT_TRUE(calls.empty()) << "no default record copied to guest address 0";
}

TEST_F(SoundBlockAllocationTest, RegistrationSavesTwoWordsAndTheFlagByteUnderTag50) {
  // The three addresses and the tag 50 must match what the release drops: +0, +4 and +8. A value
  // registered at another place or under another tag would not be found again by those drops.
  animation::kRegisterSoundSourceValues(kBlockB);
  EXPECT_EQ(calls, (std::vector<Call>{{'W', kBlockB, 50}, {'W', kBlockB + 4, 50},
                                      {'B', kBlockB + 8, 50}}));
}

TEST_F(SoundBlockAllocationTest, CreationAllocatesThenRegistersTheNewBlock) {
  // Only the outer services are doubles here, so the real allocation and registration run. The
  // default record has to be copied before the values are registered.
  animation::kCreateSoundSourceBlock(kObject);
  EXPECT_EQ(ReadU32(kObject + 40), kBlockA);
  EXPECT_EQ(calls, (std::vector<Call>{{'D', kBlockA, 0}, {'W', kBlockA, 50},
                                      {'W', kBlockA + 4, 50}, {'B', kBlockA + 8, 50}}));
}

}  // namespace
}  // namespace tavo::test

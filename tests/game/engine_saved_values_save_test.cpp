// Saving and restoring each kind of value, keys derived from tags, and the registry's errors.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "saved_values_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr uint32_t kOwner = kOwners;

// Registration survives both a clear and a second init: the module number stays 1, so repeated
// inits take no further numbers, while the list loses its head and tail each time.
TEST_F(SavedValuesTest, InitRegistersTheModuleOnceAndEmptiesTheList) {
  EXPECT_EQ(Module(), 1) << "the second module to register";
  kSaveWordValue(kOwner, 1);
  ClearSavedValueRegistry();
  EXPECT_FALSE(Head());
  kSaveWordValue(kOwner, 1);
  kInitSavedValueRegistry();
  EXPECT_EQ(Module(), 1);
  EXPECT_FALSE(Head());
  EXPECT_FALSE(Tail());
}

// Two channels are in play: the allocator's second argument of 1 picks the one the 24-byte entry
// comes from, while the entry's channel field takes first_channel_. Setting that to 4 keeps the
// two from being confused. The last check is the packed word: kind 0x1000 with key 1 gives 0x1001.
TEST_F(SavedValuesTest, ANewEntryComesFromTheSecondChannelStampedWithTheFirst) {
  first_channel_ = 4;
  ASSERT_EQ(kSaveByteValue(kOwner, 1), 1u);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{24, 1}}));
  EXPECT_EQ(Head().address(), kArena);
  EXPECT_EQ(Head()->channel, 4);
  EXPECT_EQ(Head()->kind_and_key, 0x1001);
}

// Each fixed-size kind saved, overwritten at its owner, and restored by its tag.
struct FixedKindCase {
  const char* name;
  uint32_t (*save)(uint32_t owner, uint32_t tag);
  uint32_t size;
  // Kinds are multiples of 0x1000 and keys stay within the low ten bits, so OR packs both into one
  // 16-bit word without overlap.
  uint16_t kind;
  // Lets a failing parameterized test print the kind's name instead of the struct's raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const FixedKindCase& c) {
    return out << c.name;
  }
};

class SavedFixedKindTest : public SavedValuesTest,
                           public ::testing::WithParamInterface<FixedKindCase> {};

TEST_P(SavedFixedKindTest, SavesTheOwnersBytesAndRestoresExactlyThem) {
  const FixedKindCase c = GetParam();
  // Nine bytes, one more than the widest kind, so even the 8-byte case has a neighbour that must
  // stay untouched.
  const std::vector<uint8_t> original{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
  PlantBytes(kOwner + 1, original);  // an odd owner address: no alignment needed
  ASSERT_EQ(c.save(kOwner + 1, 0x10), 1u);
  EXPECT_EQ(Head()->kind_and_key, c.kind | 0x10);

  // The filler differs from every original byte, so a byte left unrestored and a byte restored
  // beyond the kind's size both show up.
  PlantBytes(kOwner + 1, std::vector<uint8_t>(9, 0xEE));
  EXPECT_EQ(kRestoreSavedValuesByTag(0x10), 1u);

  // For HalfWord, size 2, this becomes 0x11, 0x22 and then seven bytes of 0xEE.
  std::vector<uint8_t> expected(9, 0xEE);
  std::copy_n(original.begin(), c.size, expected.begin());
  EXPECT_EQ(ReadBytes(kOwner + 1, 9), expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedFixedKindTest,
                         ::testing::Values(FixedKindCase{"Byte", &SaveByteValue, 1, 0x1000},
                                           FixedKindCase{"HalfWord", &SaveHalfWordValue, 2, 0x2000},
                                           FixedKindCase{"Word", &SaveWordValue, 4, 0x3000},
                                           FixedKindCase{"DoubleWord", &SaveDoubleWordValue, 8,
                                                         0x4000}),
                         [](const ::testing::TestParamInfo<FixedKindCase>& param) {
                           // The name becomes part of the test's name, so it has to be unique
                           // within the suite and made of letters, digits or underscores.
                           return std::string(param.param.name);
                         });

// Owner and key together identify an entry. The second save finds the first one and overwrites its
// value in place, hence a single allocation.
TEST_F(SavedValuesTest, SavingAWordTwiceKeepsOneEntryWithTheSecondValue) {
  PlantU32(kOwner, 5);
  kSaveWordValue(kOwner, 1);
  PlantU32(kOwner, 6);
  kSaveWordValue(kOwner, 1);
  EXPECT_EQ(Owners(), std::vector<uint32_t>{kOwner});
  // The lookup returns the guest address of the stored value, not the value, and 0 when there is
  // none.
  EXPECT_EQ(ReadU32(kFindSavedValue(kOwner, 1)), 6u);
  EXPECT_EQ(allocations_.size(), 1u);
}

// Saving and finding both turn the tag into a key first, so 0x40 reaches the entry stored under
// 0x44. RestoreOneSavedValue skips that step and compares its argument with the stored key
// directly, so a caller has to pass 0x44.
TEST_F(SavedValuesTest, ATagWith0x40IsStoredUnderKey0x44) {
  PlantU32(kOwner, 5);
  kSaveWordValue(kOwner, 0x40);
  EXPECT_EQ(Head()->kind_and_key, 0x3044);
  EXPECT_NE(kFindSavedValue(kOwner, 0x40), 0u);
  PlantU32(kOwner, 9);
  EXPECT_EQ(RestoreOneSavedValue(kOwner, 0x40), 0u) << "compares the tag as given";
  EXPECT_EQ(ReadU32(kOwner), 9u);
  EXPECT_EQ(RestoreOneSavedValue(kOwner, 0x44), 1u);
  EXPECT_EQ(ReadU32(kOwner), 5u);
}

// Mask 0x130 is cut to 0x30, whose lowest bit is 4, and 0x25 & 0x30 leaves 0x20. The value holds
// the bit number in its first byte and the saved bits in its second. On restore 0x0F gains 0x20
// and becomes 0x2F, with the low four bits kept.
TEST_F(SavedValuesTest, ABitFieldRecordsTheLowestBitAndSetsOnlyTheSavedBitsBack) {
  PlantU8(kOwner, 0x25);
  kSaveBitFieldValue(kOwner, 0x130, 1);  // only the mask's low byte counts
  const uint32_t value = kFindSavedValue(kOwner, 1);
  EXPECT_EQ(ReadU8(value), 4);
  EXPECT_EQ(ReadU8(value + 1), 0x20);
  PlantU8(kOwner, 0x0F);
  kRestoreSavedValuesByTag(1);
  EXPECT_EQ(ReadU8(kOwner), 0x2F);
}

// A byte's bits are numbered 0 to 7, so 10 cannot be mistaken for a real position.
TEST_F(SavedValuesTest, LowestSetBitIsTenForAnEmptyMask) {
  EXPECT_EQ(LowestSetBit(0), 10);
  EXPECT_EQ(LowestSetBit(1), 0);
  EXPECT_EQ(LowestSetBit(0x30), 4);
  EXPECT_EQ(LowestSetBit(0x80), 7);
}

// A block needs two allocations, the entry and then its copy: 20 bytes round up to 32. For this
// kind the lookup gives the address of the copy, not of a field inside the entry.
TEST_F(SavedValuesTest, ABlockTakesACopyRoundedUpTo16Bytes) {
  PlantBytes(kOwner, std::vector<uint8_t>(20, 0xAB));
  ASSERT_EQ(kSaveBlockValue(kOwner, 20, 3), 1u);
  ASSERT_EQ(allocations_.size(), 2u);
  EXPECT_EQ(allocations_[1], (std::pair<uint32_t, uint32_t>{32, 1}));
  const uint32_t copy = kFindSavedValue(kOwner, 3);
  EXPECT_EQ(copy, kArena + 32);
  EXPECT_EQ(ReadBytes(copy, 20), std::vector<uint8_t>(20, 0xAB));

  PlantBytes(kOwner, std::vector<uint8_t>(20, 0));
  kRestoreSavedValuesByTag(3);
  EXPECT_EQ(ReadBytes(kOwner, 20), std::vector<uint8_t>(20, 0xAB));
}

// With the length unchanged the second save writes over the existing copy, so the count stays at
// two: one entry and one copy.
TEST_F(SavedValuesTest, SavingABlockAgainReusesItsCopy) {
  PlantBytes(kOwner, std::vector<uint8_t>(36, 1));
  SaveThirtySixByteBlock(kOwner, 3);
  PlantBytes(kOwner, std::vector<uint8_t>(36, 2));
  SaveThirtySixByteBlock(kOwner, 3);
  EXPECT_EQ(allocations_.size(), 2u);
  EXPECT_EQ(ReadBytes(kFindSavedValue(kOwner, 3), 36), std::vector<uint8_t>(36, 2));
}

// The copy was sized for 12 bytes, so writing 36 into it would run past its end. The save is
// refused before any byte is copied, and the first twelve still read 1.
TEST_F(SavedValuesTest, ABlockSavedAgainWithAnotherLengthRaisesSixAndKeepsTheCopy) {
  PlantBytes(kOwner, std::vector<uint8_t>(36, 1));
  kSaveTwelveByteBlock(kOwner, 3);
  PlantBytes(kOwner, std::vector<uint8_t>(36, 2));
  SaveThirtySixByteBlock(kOwner, 3);
  EXPECT_EQ(PendingCode(), kSavedValueBlockLength);
  EXPECT_EQ(TrapLines(), 1) << "6 is below the registry's threshold 8";
  EXPECT_EQ(ReadBytes(kFindSavedValue(kOwner, 3), 12), std::vector<uint8_t>(12, 1));
  EXPECT_EQ(allocations_.size(), 2u);
}

// The entry is reused, but its value is still the owner's word from the earlier kind. Were that
// word used as the copy's address, the block save would write to kOwners + 0x100. The kind must
// therefore be checked before an existing copy is reused.
TEST_F(SavedValuesTest, AWordEntrySavedAgainAsABlockGetsACopyOfItsOwn) {
  PlantU32(kOwner, kOwners + 0x100);  // a word that looks like an address
  kSaveWordValue(kOwner, 3);
  PlantU32(kOwners + 0x100, 0x11111111);
  ASSERT_EQ(kSaveTwelveByteBlock(kOwner, 3), 1u);
  EXPECT_EQ(ReadU32(kOwners + 0x100), 0x11111111u) << "the word was not taken for a copy";
  EXPECT_EQ(allocations_.size(), 2u);
  EXPECT_EQ(kFindSavedValue(kOwner, 3), kArena + 32);
}

// Null belongs to no pool, so the id is 0xFFFF and the word stays 0. The restore still writes that
// 0 over whatever the owner holds by then.
TEST_F(SavedValuesTest, ASavedNullPoolPointerRecordsNoPoolAndRestoresZero) {
  PlantU32(kOwner, 0);
  kSavePoolPointerValue(kOwner, 1);
  EXPECT_EQ(Head()->kind_and_key, 0x7001);
  const auto& saved = *ValueAs<SavedPoolPointer>(Head());
  EXPECT_EQ(saved.word, 0u);
  EXPECT_EQ(saved.pool_id, 0xFFFF);
  PlantU32(kOwner, 0x1234);
  kRestoreSavedValuesByTag(1);
  EXPECT_EQ(ReadU32(kOwner), 0u);
}

// With no pool start to subtract, the full address is kept, and the id 0xFFFF tells it apart from
// an offset.
TEST_F(SavedValuesTest, APoolPointerOutsideEveryPoolIsSavedAsItIs) {
  PlantU32(kOwner, 0x70001230);
  kSavePoolPointerValue(kOwner, 1);
  const auto& saved = *ValueAs<SavedPoolPointer>(Head());
  EXPECT_EQ(saved.word, 0x70001230u);
  EXPECT_EQ(saved.pool_id, 0xFFFF);
}

// Key derivation and its two errors: 5 (fatal, after clearing context 0) and 9 (recorded only).
struct KeyCase {
  uint32_t tag;
  uint16_t key;
  uint16_t error;  // 0: none
  friend std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
    return out << "tag 0x" << std::hex << c.tag;
  }
};

class SavedKeyTest : public SavedValuesTest, public ::testing::WithParamInterface<KeyCase> {};

// A key comes back even when an error is raised. Only the bad-tag error adds a trap line; the key
// conflict just leaves its code pending.
TEST_P(SavedKeyTest, DerivesTheKeyAndReportsConflictingTagBits) {
  const KeyCase c = GetParam();
  EXPECT_EQ(MakeSavedValueKey(c.tag), c.key);
  EXPECT_EQ(PendingCode(), c.error);
  EXPECT_EQ(TrapLines(), c.error == kSavedValueBadTag ? 1 : 0);
}

// Tag bits 0x40 and 0x80 each add 4 to the key, 0x100 and 0x200 each add 8, so 0x140 becomes
// 0x14C. Both bits of one pair together are a bad tag. A low bit beside 0x80 or 0x200 is a
// conflict: 0x82 holds 2 and gains 4, giving 0x86. Low bits alone, as in 0x32, pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tags, SavedKeyTest,
    ::testing::Values(KeyCase{0x01, 0x01, 0}, KeyCase{0x32, 0x32, 0}, KeyCase{0x40, 0x44, 0},
                      KeyCase{0x80, 0x84, 0}, KeyCase{0x100, 0x108, 0}, KeyCase{0x200, 0x208, 0},
                      KeyCase{0x43F, 0x03F, 0},                // bits above 0x3FF dropped
                      KeyCase{0xC0, 0xC4, kSavedValueBadTag},  // 0x40 with 0x80
                      KeyCase{0x300, 0x308, kSavedValueBadTag},
                      KeyCase{0x82, 0x86, kSavedValueKeyConflict},
                      KeyCase{0x210, 0x218, kSavedValueKeyConflict},
                      KeyCase{0xA0, 0xA4, kSavedValueKeyConflict},
                      KeyCase{0x140, 0x14C, 0}));  // 0x40 with 0x100 is allowed

// The failed entry must not be linked: the head stays null and a later lookup finds nothing.
TEST_F(SavedValuesTest, NoMemoryForAnEntryIsFatalAndSavesNothing) {
  out_of_memory_ = true;
  PlantU32(kOwner, 5);
  EXPECT_EQ(kSaveWordValue(kOwner, 1), 0u);
  EXPECT_EQ(PendingCode(), kSavedValueNoMemory);
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_FALSE(Head());
  EXPECT_EQ(kFindSavedValue(kOwner, 1), 0u);
}

TEST_F(SavedValuesTest, NoMemoryForABlockCopyIsFatalAndLeavesNothingToRestore) {
  PlantBytes(kOwner, std::vector<uint8_t>(16, 7));
  // Size tells the two requests apart: an entry takes 24 bytes, while the 16-byte block's copy
  // asks for 16.
  RegisterDouble(memory::kEngineAlloc, [](uint32_t size, uint32_t) {
    return size == sizeof(SavedValueEntry) ? kArena : 0u;  // the entry, but not the copy
  });
  EXPECT_EQ(kSaveBlockValue(kOwner, 16, 1), 0u);
  EXPECT_EQ(PendingCode(), kSavedValueNoMemory);
  EXPECT_EQ(kFindSavedValue(kOwner, 1), 0u);
  // The entry stays listed without a copy and still matches the tag, so the restore has to skip
  // the null copy address.
  EXPECT_EQ(kRestoreSavedValuesByTag(1), 1u);  // writes nothing, reads nothing at 0
  EXPECT_EQ(ReadBytes(kOwner, 16), std::vector<uint8_t>(16, 7));
}

// Rounding up in 32 bits would turn 0xFFFFFFF8 + 15 into 7 and then 0, a tiny request for a huge
// block. The length is refused before the allocator is asked for a copy.
TEST_F(SavedValuesTest, ABlockLengthNear4GbDoesNotWrapIntoATinyCopy) {
  EXPECT_EQ(kSaveBlockValue(kOwner, 0xFFFFFFF8u, 1), 0u);
  EXPECT_EQ(PendingCode(), kSavedValueNoMemory);
  ASSERT_EQ(allocations_.size(), 1u) << "only the entry was allocated";
}

TEST_F(SavedValuesTest, RestoringAnEntryOfAnUnknownKindWritesNothing) {
  PlantU32(kOwner, 5);
  kSaveWordValue(kOwner, 1);
  // Only the kind changes. Key 1 still matches, so the failed lookup and restore below come from
  // the kind alone.
  Head()->kind_and_key = 0x6001;
  PlantU32(kOwner, 9);
  EXPECT_EQ(RestoreSavedValue(Head()), 0u);
  EXPECT_EQ(kFindSavedValue(kOwner, 1), 0u);
  EXPECT_EQ(ReadU32(kOwner), 9u);
  // Saving refuses an unknown kind too, even though an entry for this owner and key already
  // exists.
  EXPECT_EQ(SaveValue(kOwner, 4, static_cast<SavedKind>(0x6000), 1), 0u);
}

}  // namespace
}  // namespace tavo::engine::transform::test

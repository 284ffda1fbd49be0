// A bank's id set, acquiring objects that are registered already, and destroying a bank with the
// objects it holds.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_data_bank_fixture.h"

namespace tavo::sound::data::test {
namespace {

using vdk::GuestPtr;

// The tests read this block by offset: the set's head node at +0, its count at +8 and the name's
// text pointer at +16. The set lies at the very start of the bank, so the same address is also
// what SoundBankContains takes as its tree.
constexpr uint32_t kBank = kEngine;  // a bank block of the test's own (20 bytes)

// The helpers below all work on kBank, so a test that uses them has one bank at a time; NewBank
// has to run before Acquire or Contains.
class SoundDataSoundBankTest : public SoundBankTest {
 protected:
  GuestPtr<SoundBank> NewBank(std::string_view name) {
    return SoundBankConstruct(GuestPtr<SoundBank>(kBank), Name(name, 0));
  }
  uint32_t Acquire(uint64_t id) {
    return SoundBankAcquireObject(GuestPtr<SoundBank>(kBank), Id(id, 7));
  }
  uint32_t Contains(uint64_t id) {
    return SoundBankContains(GuestPtr<fw::SoundTree>(kBank), Id(id, 8));
  }
};

TEST_F(SoundDataSoundBankTest, ConstructionMakesAnEmptyNamedSet) {
  NewBank("Level1");
  EXPECT_NE(ReadU32(kBank), 0u) << "head node";
  EXPECT_EQ(ReadU32(kBank + 8), 0u) << "count";
  EXPECT_EQ(ReadU32(kBank + 12), 0u);
  EXPECT_EQ(ReadString(ReadU32(kBank + 16)), "Level1");
  EXPECT_EQ(Contains(0x1122334455667788ull), 0u) << "an empty set holds nothing";
  SoundBankDestruct(GuestPtr<SoundBank>(kBank));
  EXPECT_EQ(ReadU32(kBank), 0u);
  EXPECT_EQ(BlocksLeft(), 0u);
}

TEST_F(SoundDataSoundBankTest, AnEmptyNameSharesTheEmptyBuffer) {
  NewBank("");
  EXPECT_EQ(ReadU32(kBank + 16), kEmptyBuffer);
  SoundBankDestruct(GuestPtr<SoundBank>(kBank));
}

TEST_F(SoundDataSoundBankTest, ARegisteredObjectIsReturnedAndItsIdRecordedOnce) {
  NewBank("b");
  const uint32_t object = MakeObject(0, 0x0000000500000001ull);
  EXPECT_EQ(Acquire(0x0000000500000001ull), object);
  EXPECT_EQ(Acquire(0x0000000500000001ull), object);
  EXPECT_EQ(ReadU32(kBank + 8), 1u) << "the set holds the id once";
  EXPECT_EQ(Contains(0x0000000500000001ull), 1u);
  // Each miss differs from the held id in one half only, the low word here (2 against 1) and the
  // high word next (6 against 5), so a lookup comparing a single word would fail.
  EXPECT_EQ(Contains(0x0000000500000002ull), 0u);
  EXPECT_EQ(Contains(0x0000000600000001ull), 0u);
  SoundBankDestruct(GuestPtr<SoundBank>(kBank));
}

TEST_F(SoundDataSoundBankTest, TheSetIsOrderedAsUnsigned64BitIds) {
  NewBank("b");
  // High word decides, then the low word; both unsigned.
  const std::vector<uint64_t> ids = {0x8000000000000001ull, 0x0000000100000000ull,
                                     0x00000000FFFFFFFEull, 0x0000000100000002ull,
                                     0x7FFFFFFF00000000ull};
  // Objects are registered before the loop below, so that each Acquire finds its object already
  // there.
  for (uint32_t i = 0; i < ids.size(); ++i)
    MakeObject(i, ids[i]);
  for (uint64_t id : ids)
    Acquire(id);
  // A signed comparison would put 0x8000000000000001 first instead of last, and one led by the low
  // word would put 0x00000000FFFFFFFE after 0x0000000100000000.
  EXPECT_EQ(
      IdsOf(GuestPtr<SoundBank>(kBank)),
      (std::vector<uint64_t>{0x00000000FFFFFFFEull, 0x0000000100000000ull, 0x0000000100000002ull,
                             0x7FFFFFFF00000000ull, 0x8000000000000001ull}));
  SoundBankDestruct(GuestPtr<SoundBank>(kBank));
}

TEST_F(SoundDataSoundBankTest, DestructionDeletesTheRegisteredObjectsInIdOrderAndSkipsTheRest) {
  NewBank("b");
  // Neither the creation nor the acquiring order is the id order, so the deletions can come out
  // sorted only by walking the set.
  MakeObject(0, 0x30);
  MakeObject(1, 0x10);
  MakeObject(2, 0x20);
  for (uint64_t id : {0x30ull, 0x10ull, 0x20ull})
    Acquire(id);
  // An id whose object went away before the bank: skipped.
  fw::kSoundIdRegistryDetach(Registry(), kObjects + 2 * 32);
  SoundBankDestruct(GuestPtr<SoundBank>(kBank));
  // The set still held 0x10, 0x20 and 0x30; object 2 (0x20) was detached above, which leaves two
  // deletions.
  EXPECT_EQ(deleted_, (std::vector<uint64_t>{0x10, 0x30}));
  EXPECT_EQ(ObjectOf(0x10), 0u);
  EXPECT_EQ(ObjectOf(0x30), 0u);
  EXPECT_EQ(ReadU32(kBank), 0u);
  EXPECT_EQ(ReadU32(kBank + 8), 0u);
  EXPECT_EQ(BlocksLeft(), 0u) << "nodes, head and name are freed";
}

TEST_F(SoundDataSoundBankTest, DeleteFreesTheBlockOnlyWithBitZero) {
  const uint32_t block = fw::kSoundAlloc(20);
  SoundBankConstruct(GuestPtr<SoundBank>(block), Name("x", 1));
  EXPECT_EQ(SoundBankDelete(GuestPtr<SoundBank>(block), 0).address(), block);
  // The one block left is the bank's own: its head node and name are already freed, so the bank
  // can be constructed again in place.
  EXPECT_EQ(BlocksLeft(), 1u) << "flags 0 keep the block";
  SoundBankConstruct(GuestPtr<SoundBank>(block), Name("x", 1));
  SoundBankDelete(GuestPtr<SoundBank>(block), 1);
  EXPECT_EQ(BlocksLeft(), 0u);
}

TEST_F(SoundDataSoundBankTest, ABankWhoseSetHasNoHeadHoldsNothingAndStillDestructs) {
  // Set before NewBank because the head node is allocated during construction.
  RefuseAllocation(1);
  NewBank("b");
  EXPECT_EQ(ReadU32(kBank), 0u);
  EXPECT_EQ(Contains(0x10), 0u);
  const uint32_t object = MakeObject(0, 0x10);
  EXPECT_EQ(Acquire(0x10), object) << "the registered object is still answered";
  EXPECT_EQ(Contains(0x10), 0u);
  SoundBankDestruct(GuestPtr<SoundBank>(kBank));
  // Acquire returned the object without recording its id, so the bank has nothing to delete.
  EXPECT_TRUE(deleted_.empty());
  // The object outlives the bank here, so the test itself takes it out of the registry before
  // counting blocks.
  fw::kSoundIdRegistryDetach(Registry(), object);
  EXPECT_EQ(BlocksLeft(), 0u);
}

}  // namespace
}  // namespace tavo::sound::data::test

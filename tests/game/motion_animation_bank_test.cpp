// The current bank: packed rotations, the frame data queries and the frame decoding of plain
// clips, the pose comparison, and the bank check with hostile runs and indices.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/clip_events/clip_events_api.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion_animation_bank_fixture.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/state/state_records.h"

namespace {

namespace animation = tavo::motion::animation;
using vdk::GuestPtr;
using Quaternion = tavo::engine::transform::Quaternion;
using Matrix3 = tavo::engine::transform::Matrix3;

// The tests here call the animation bank's routines on a bank planted in guest memory and check
// what they answer and what they leave behind. Inputs are planted as words at fixed guest
// addresses, a routine is called, and its result is read back from guest memory, so field offsets
// and record strides are part of what is tested. The two clips name animations 0 and 1, whose
// frames, channels and keys lie in shared arrays named A0 upwards. Tests that spoil a field put it
// back before the next expectation that needs a sound bank. The refusal tests also check that a
// refused call leaves its output as it was.
class AnimationBankTest : public tavo::test::AnimationBankFixture {
 protected:
  // Scratch memory for results. Inputs go to kOut + 0x40, which is past the 36 bytes of the
  // largest result written here, a 3 x 3 matrix, so a routine cannot overwrite its own input.
  static constexpr uint32_t kOut = 0x82640000;
  static constexpr uint32_t kCell = 0x82640100;

  GuestPtr<animation::AnimationClip> Clip(uint32_t a) { return GuestPtr<animation::AnimationClip>(a); }
  void ExpectMatrix(uint32_t at, const float (&m)[9]) {
    for (uint32_t i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(ReadFloat(at + 4 * i), m[i]) << i;
  }
  // An entry takes 6 bytes: a halfword followed by four single bytes. Entry 2, for example, is
  // read from kEntries + 12 to kEntries + 17.
  void ExpectEntry(uint32_t i, uint16_t state, uint8_t node, uint8_t mode, uint8_t parameter,
                   uint8_t source) {
    const uint32_t e = kEntries + 6 * i;
    EXPECT_EQ(ReadU16(e), state) << i;
    EXPECT_EQ(ReadU8(e + 2), node) << i;
    EXPECT_EQ(ReadU8(e + 3), mode) << i;
    EXPECT_EQ(ReadU8(e + 4), parameter) << i;
    EXPECT_EQ(ReadU8(e + 5), source) << i;
  }
};

TEST_F(AnimationBankTest, PackedRotationsDecodeByTheImagesScaleWithoutClamping) {
  // Each signed halfword is divided by 16384, so 16384 gives 1.0 and -32768 gives -2.0. The
  // divisor is a power of two and a 16-bit value fits a float's mantissa, so the results are exact
  // and can be compared without a tolerance.
  PlantU16(kOut + 0x40, 0x8000);  // -32768
  PlantU16(kOut + 0x42, 16384);
  PlantU16(kOut + 0x44, 0xC000);  // -16384
  PlantU16(kOut + 0x46, 32767);
  animation::kDecodePackedQuat(GuestPtr<Quaternion>(kOut), GuestPtr<animation::PackedQuat>(kOut + 0x40));
  EXPECT_EQ(ReadFloat(kOut), -2.0f) << "below -1: nothing clamps it";
  EXPECT_EQ(ReadFloat(kOut + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), -1.0f);
  EXPECT_EQ(ReadFloat(kOut + 12), 32767.0f / 16384.0f);
}

TEST_F(AnimationBankTest, QuaternionMatricesAreTheStandardRotation) {
  struct Case {
    float q[4];
    float m[9];
  };
  // Only the last case can tell a matrix from its transpose: with all components 0.5, row 0 holds
  // 2(xz + wy) = 1 in its third place, where the transpose would have it in the second. The other
  // matrices are diagonal. For (0, 0, 1, 0) the first element is 1 - 2(yy + zz) = -1.
  const Case cases[] = {
      {{0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {{0, 0, 1, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {{1, 0, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {{0, 0, 0, 2}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},  // not normalised: w alone never enters
      {{0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    for (uint32_t k = 0; k < 4; ++k) PlantFloat(kOut + 0x40 + 4 * k, c.q[k]);
    animation::kQuatToMatrix3(GuestPtr<Matrix3>(kOut), GuestPtr<Quaternion>(kOut + 0x40));
    ExpectMatrix(kOut, c.m);
  }
}

TEST_F(AnimationBankTest, CopyQuatMovesEachWordSignallingNaNsIncluded) {
  // In order: a signalling NaN, a negative quiet NaN, 1.0 and negative zero. A copy made through
  // floating-point registers may turn the first into a quiet NaN, and a float comparison would
  // fail on NaNs and miss the sign of zero, so the words are planted and compared as integers.
  const uint32_t words[4] = {0x7F800001, 0xFFC00000, 0x3F800000, 0x80000000};
  for (uint32_t k = 0; k < 4; ++k) PlantU32(kOut + 0x40 + 4 * k, words[k]);
  animation::kCopyQuat(GuestPtr<Quaternion>(kOut), GuestPtr<Quaternion>(kOut + 0x40));
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadU32(kOut + 4 * k), words[k]);
}

TEST_F(AnimationBankTest, RootRotationTakesTheFrameBaseOffAndAnswersNoneOutsideTheClip) {
  // Frame 5 less the clip's frame base 5 is record 0. On success the routine answers the
  // destination's own address, and 0 tells the caller that there is no rotation.
  EXPECT_EQ(animation::kGetFrameRootRotation(Clip(kClip0), 5, kOut), kOut) << "frame record 0";
  ExpectMatrix(kOut, {-1, 0, 0, 0, -1, 0, 0, 0, 1});
  // A mark over the old result: the two calls that answer 0 must not touch it, so a caller may
  // keep a default in the destination.
  PlantFloat(kOut, 77.0f);
  EXPECT_EQ(animation::kGetFrameRootRotation(Clip(kClip0), 6, kOut), 0u) << "record 1 has none";
  // Less the base, frame 30 would be record 25, so the count is held against the frame number as
  // it was passed.
  EXPECT_EQ(animation::kGetFrameRootRotation(Clip(kClip0), 30, kOut), 0u) << "at the count";
  EXPECT_EQ(ReadFloat(kOut), 77.0f) << "the destination is left alone";
}

TEST_F(AnimationBankTest, ParentPairsClampToTheLastFrameWithoutTheFrameBase) {
  PlantU16(kFrames + 14 * 29 + 4, 1);  // frame record 29: one pair, from pair 1
  PlantU16(kFrames + 14 * 29 + 6, 1);
  // Frame 70 is clamped to the last frame, 29, and read as record 29 rather than 29 - 5 = 24. A
  // pair is 4 bytes, so pair 1 lies at kPairs + 4.
  EXPECT_EQ(animation::kGetFrameParentPairs(Clip(kClip0), 70, GuestPtr<vdk::be_u32>(kCell)),
            kPairs + 4);
  EXPECT_EQ(ReadU32(kCell), 1u);
  // A stale count, so that the 0 expected below can only come from the routine. A caller that
  // loops over the count relies on this write when the answer is 0.
  PlantU32(kCell, 9);
  EXPECT_EQ(animation::kGetFrameParentPairs(Clip(kClip1), 3, GuestPtr<vdk::be_u32>(kCell)), 0u);
  EXPECT_EQ(ReadU32(kCell), 0u) << "a frame without pairs writes 0";
}

TEST_F(AnimationBankTest, DecodingFillsTheSampleOnceAndFreesTheMatrixOnAFrameWithout) {
  const auto sample = GuestPtr<animation::FrameSample>(kSample);
  // The sample starts empty, so this call must allocate the matrix. Frame 5 is record 0, which has
  // a root rotation, a root translation (vector 6) and two parent pairs, but no extras.
  animation::kDecodeFrameSample(kObjectNode, sample, Clip(kClip0), 5);
  const uint32_t matrix = ReadU32(kSample + 4);
  EXPECT_EQ(matrix, kHeap) << "36 bytes from the second channel";
  EXPECT_EQ(allocations_, std::vector<uint32_t>{36});
  ExpectMatrix(matrix, {-1, 0, 0, 0, -1, 0, 0, 0, 1});
  EXPECT_EQ(ReadU32(kSample + 8), Vector(6));
  EXPECT_EQ(ReadU32(kSample + 12), 2u);
  EXPECT_EQ(ReadU32(kSample + 16), kPairs);
  EXPECT_EQ(ReadU32(kSample + 20), 0u);
  EXPECT_EQ(ReadU32(kSample + 24), 0u);
  EXPECT_EQ(ReadU32(kSample + 28), kClip0);
  EXPECT_EQ(ReadU16(kSample + 32), 5);
  EXPECT_EQ(ReadU8(kSample + 34), 0);
  for (uint8_t i = 0; i < 3; ++i) ExpectEntry(i, 15, i, 0, 3, 0);

  // Byte +34 is set by hand as a mark. A second decode of the same clip and frame must return
  // early and leave it, or an evaluation already made for this frame would be forgotten.
  PlantU8(kSample + 34, 1);
  animation::kDecodeFrameSample(kObjectNode, sample, Clip(kClip0), 5);
  EXPECT_EQ(ReadU8(kSample + 34), 1) << "the same clip and frame: nothing changes";

  // Record 1 has no root rotation, so the matrix of the previous frame is given back and its
  // pointer cleared. Without that, a reader of the sample would turn the root by the rotation of
  // frame 5.
  animation::kDecodeFrameSample(kObjectNode, sample, Clip(kClip0), 6);
  EXPECT_EQ(ReadU32(kSample + 4), 0u);
  EXPECT_EQ(frees_, std::vector<uint32_t>{kHeap});
  EXPECT_EQ(ReadU32(kSample + 20), 1u);
  EXPECT_EQ(ReadU32(kSample + 24), kExtras);

  animation::kDecodeFrameSample(kObjectNode, sample, Clip(kClip0), 20);  // record 15
  ExpectEntry(0, 19, 0, 0, 4, 0);
  ExpectEntry(1, 0xFFFF, 1, 2, 0, 0xFF);
  ExpectEntry(2, 11, 2, 1, 6, 0);
  // Frame 35 is refused before anything is written, so the sample still describes frame 20 as a
  // whole.
  animation::kDecodeFrameSample(kObjectNode, sample, Clip(kClip0), 35);
  EXPECT_EQ(ReadU16(kSample + 32), 20) << "past the frame count: nothing";
}

TEST_F(AnimationBankTest, PosesCompareByContentThroughTheLoopingFirstKey) {
  const auto a = Clip(kClip0);
  // The differences between records 25 and 0 are removed one channel at a time. Each failing call
  // therefore shows that the channel named in its message takes part in the result, and the last
  // call that equal values under different key numbers count as equal.
  EXPECT_EQ(animation::kArePosesEqual(a, a, 25, 25), 1u);
  EXPECT_EQ(animation::kArePosesEqual(a, a, 25, 0), 0u) << "channel 1: K4 against K3";
  PlantKey(4, 20, 0x0080, 0, 1, 2, 0);  // K4 now names K3's entries
  EXPECT_EQ(animation::kArePosesEqual(a, a, 25, 0), 0u) << "channel 2: K6 against K5";
  PlantKey(6, 25, 0x0080, 0, 1, 2, 2);
  EXPECT_EQ(animation::kArePosesEqual(a, a, 25, 0), 1u)
      << "channel 0 loops to K0 at record 25; the others name equal values";
}

TEST_F(AnimationBankTest, AChannelBoundInOnlyOneClipComparesDifferent) {
  EXPECT_EQ(animation::kArePosesEqual(Clip(kClip0), Clip(kClip1), 0, 0), 0u);
  // Channel records are 16 bytes with the bound node at +2. Record 4 is the second channel of clip
  // 1 and record 1 the second of clip 0, so the same channel is now unbound on both sides.
  PlantU16(kChannels + 16 * 4 + 2, 0xFFFF);
  PlantU16(kChannels + 16 * 1 + 2, 0xFFFF);
  PlantKey(7, 0, 0, 0, 1, 2, 0);
  PlantKey(9, 0, 0, 0, 1, 2, 0);
  EXPECT_EQ(animation::kArePosesEqual(Clip(kClip0), Clip(kClip1), 0, 0), 1u)
      << "both unbound: equal; the others name K0's values";
}

TEST_F(AnimationBankTest, TheCheckPassesThePlantedAnimationsAndRefusesEachHostileField) {
  EXPECT_TRUE(animation::IsAnimationSound(0));
  EXPECT_TRUE(animation::IsAnimationSound(1));
  EXPECT_FALSE(animation::IsAnimationSound(2)) << "past the descriptors";
  struct Case {
    const char* what;
    uint32_t address;
    uint32_t value;
    // Chooses a 32-bit or a 16-bit write. A 32-bit write to a halfword field would also change the
    // field after it, and the refusal might then come from the wrong one.
    bool word;
  };
  // Each address is an array's base plus record size times index plus field offset: kFrames + 14 *
  // 20 + 12 is field +12 of frame record 20. A value can lie inside the pool and still be refused:
  // key 4 exists in the bank, but channel 0 owns only keys 0 to 2, so its frame key may not name
  // it.
  const Case cases[] = {
      {"frame run past A5", kDescs + 52, 20, false},
      {"frame range end before its start", kDescs + 30, 4, false},
      {"channel run past A6", kDescs + 54, 4, false},
      {"more channels than a clip's byte", kDescs + 14, 256, false},
      {"root rotation past A2", kFrames + 14 * 3, 4, false},
      {"root translation past A1", kFrames + 14 * 3 + 2, 8, false},
      {"parent pair run past A3", kFrames + 14 * 3 + 4, 3, false},
      {"extra run past A12", kFrames + 14 * 3 + 8, 2, false},
      {"state index past A7", kFrames + 14 * 20 + 12, 9, false},
      {"state key past A4", kStateIndices, 3, false},
      {"rest offset past A1", kChannels + 4, 8, false},
      {"frame key run past A8", kChannels + 16 * 2 + 8, 100, true},
      {"key run past A9", kChannels + 16 * 2 + 12, 9, true},
      {"frame key outside the channel's keys", kFrameKeys + 4 * 3, 4, true},
      {"key rotation past A2", kKeys + 14 * 1 + 4, 4, false},
      {"key scale past A1", kKeys + 14 * 1 + 8, 8, false},
  };
  for (const Case& c : cases) {
    const uint32_t before = c.word ? ReadU32(c.address) : ReadU16(c.address);
    if (c.word)
      PlantU32(c.address, c.value);
    else
      PlantU16(c.address, static_cast<uint16_t>(c.value));
    EXPECT_FALSE(animation::IsAnimationSound(0)) << c.what;
    if (c.word)
      PlantU32(c.address, before);
    else
      PlantU16(c.address, static_cast<uint16_t>(before));
    // Checking again after the restore proves that the refusal came from this one field, and gives
    // the next case a sound bank to start from.
    EXPECT_TRUE(animation::IsAnimationSound(0)) << c.what << " restored";
  }
  // This one word covers two halfwords, the key's flags at +2 and its rotation index at +4. Both
  // become 0, and rotation 0 is a valid index.
  PlantU32(kKeys + 14 * 2 + 2, 0);  // K2 no longer holds; its successor K3 is still inside
  EXPECT_TRUE(animation::IsAnimationSound(0));
  // Array 9 holds the keys. With room for three, K0 to K2 remain, and K3, the successor that K2
  // now needs, lies outside.
  SetCapacity(9, 3);
  EXPECT_FALSE(animation::IsAnimationSound(0)) << "a key that does not hold needs its successor";
}

TEST_F(AnimationBankTest, AnArrayNamingMemoryThatHoldsNothingHoldsNoElements) {
  // The keys' array word of a bank file naming memory never committed: the keys cannot be read,
  // so the animation is refused and its frames decode to nothing, where the check read the keys
  // there.
  constexpr uint32_t kNeverCommitted = 0x00100000;
  ASSERT_TRUE(animation::IsAnimationSound(0));
  // The array addresses are stored downwards from 0x82BCF154, one word each, so array 9, the keys,
  // has its word 36 bytes below.
  PlantU32(0x82BCF154 - 4 * 9, kNeverCommitted);
  EXPECT_FALSE(animation::IsAnimationSound(0));
  EXPECT_FALSE(animation::IsAnimationSound(1));
  const auto sample = GuestPtr<animation::FrameSample>(kSample);
  // There is no result to compare: the test passes here if the call returns without reading the
  // missing keys.
  animation::kEvaluateClipChannels(kObjectNode, sample, Clip(kClip0), 0, 0, kNodes, 5.0f);
  PlantU32(0x82BCF154 - 4 * 9, kKeys);
  EXPECT_TRUE(animation::IsAnimationSound(0)) << "restored";
}

// A keys array word naming memory whose committed part ends inside the array: the view holds the
// whole keys before that end and no key cut by it, however large the pool's capacity (10).
TEST_F(AnimationBankTest, AnArrayCutByTheEndOfCommittedMemoryHoldsItsWholeElements) {
  constexpr uint32_t kRegion = 0x30000000;
  constexpr uint32_t kRegionSize = 0x10000;
  constexpr uint32_t kEnd = kRegion + kRegionSize;
  constexpr uint32_t kKeyBytes = 14;
  constexpr uint32_t kKeysWord = 0x82BCF154 - 4 * 9;
  Commit(kRegion, kRegionSize);
  // The counts below hold only if committed memory ends exactly at kEnd. If the next byte were
  // committed too, the cut keys would count as whole.
  ASSERT_TRUE(vdk::guest::HoldsBytes(kEnd - 1, 1));
  ASSERT_FALSE(vdk::guest::HoldsBytes(kEnd, 1));
  // The expected count is the bytes left before kEnd divided by 14, rounded down and limited to
  // the capacity of 10. A base of kEnd - 3 * 14 - 5 leaves 47 bytes, so three keys; kRegion leaves
  // 65536 bytes, room for 4681 keys, so the limit gives 10.
  const struct {
    const char* what;
    uint32_t base;
    uint32_t held;
  } cases[] = {
      {"all ten keys end at the end", kEnd - 10 * kKeyBytes, 10},
      {"the tenth key cut by one byte", kEnd - 10 * kKeyBytes + 1, 9},
      {"nine whole keys and a byte", kEnd - 9 * kKeyBytes - 1, 9},
      {"three whole keys and part of a fourth", kEnd - 3 * kKeyBytes - 5, 3},
      {"one key exactly", kEnd - kKeyBytes, 1},
      {"no whole key", kEnd - kKeyBytes + 1, 0},
      {"room for more than the capacity", kRegion, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kKeysWord, c.base);
    EXPECT_EQ(animation::BankView::Current().Count(animation::kBankChannelKeys), c.held);
  }
  // The planted keys copied where only nine fit: animation 0 (keys 0 to 6) still checks, animation
  // 1 (keys 7 to 9) is refused, as its last key is cut.
  const uint32_t nine = kEnd - 10 * kKeyBytes + 1;
  // Copies 9 * 14 + 13 = 139 bytes, which end exactly at kEnd. The tenth key's last byte would
  // already fall on memory that is not committed.
  PlantBytes(nine, ReadBytes(kKeys, 9 * kKeyBytes + kKeyBytes - 1));
  PlantU32(kKeysWord, nine);
  EXPECT_TRUE(animation::IsAnimationSound(0));
  EXPECT_FALSE(animation::IsAnimationSound(1));
  PlantU32(kKeysWord, kKeys);
  EXPECT_TRUE(animation::IsAnimationSound(1)) << "restored";
}

TEST_F(AnimationBankTest, HostileIndicesAreRefusedWhereTheyAreRead) {
  const auto sample = GuestPtr<animation::FrameSample>(kSample);
  PlantU16(kFrames + 2, 8);  // record 0's root translation past A1
  animation::kDecodeFrameSample(kObjectNode, sample, Clip(kClip0), 5);
  EXPECT_EQ(ReadU32(kSample + 28), 0u) << "refused: the sample is untouched";
  // The bad translation index is found before the 36 bytes for the matrix are requested, although
  // record 0 does have a rotation. A refused frame thus leaves no allocation behind.
  EXPECT_TRUE(allocations_.empty());
  PlantU16(kFrames + 2, 6);
  // Byte +83 is the clip's own channel count and stands for the size of the entry array, while the
  // bank's descriptor still says three channels. Writing the third entry would run past the array.
  PlantU8(kClip0 + 83, 2);
  animation::kDecodeFrameSample(kObjectNode, sample, Clip(kClip0), 5);
  EXPECT_EQ(ReadU32(kSample + 28), 0u) << "three channels do not fit an entry array of two";
  PlantU8(kClip0 + 83, 3);
  // This word names the table with the arrays' element counts. Without a usable table no index can
  // be checked, so the query answers none instead of reading unchecked.
  PlantU32(0x82885FBC, 100);
  EXPECT_EQ(animation::kGetFrameRootRotation(Clip(kClip0), 5, kOut), 0u)
      << "no current element table: no extents";
  PlantU32(0x82885FBC, kTable);
  // Halfword +92 of a clip is its animation number. The bank has animations 0 and 1, so 2 is the
  // first one outside.
  PlantU16(kClip0 + 92, 2);
  EXPECT_EQ(animation::kGetFrameRootRotation(Clip(kClip0), 5, kOut), 0u) << "id past A0";
}

TEST_F(AnimationBankTest, BindingAPlainClipTakesTheDescriptorsFields) {
  constexpr uint32_t kClip = 0x82620200;
  PlantClip(kClip, 0, 0, 0, 0);
  PlantU16(kDescs + 24, 1);
  PlantU16(kDescs + 40, 1);
  EXPECT_TRUE(animation::BindClipData(Clip(kClip)));
  EXPECT_EQ(ReadU16(kClip + 80), 30);
  EXPECT_EQ(ReadU8(kClip + 82), 30);
  EXPECT_EQ(ReadU8(kClip + 83), 3);
  EXPECT_EQ(ReadU32(kClip + 84), kEvents);
  EXPECT_EQ(ReadU32(kClip + 88), kClipPairs);
  EXPECT_EQ(ReadU8(kClip + 94), 1);
  PlantU16(kDescs + 24, 2);  // two events: past A10
  // The earlier bind left 30 here. Clearing it makes a write by the refused bind visible, since
  // both binds would store the same count.
  PlantU16(kClip + 80, 0);
  EXPECT_FALSE(animation::BindClipData(Clip(kClip)));
  EXPECT_EQ(ReadU16(kClip + 80), 0) << "refused: nothing written";
}

TEST_F(AnimationBankTest, RootMotionOfAPlainClipTakesTheFrameBaseOff) {
  // The answer is the address of the bank's own vector, not a copy, and it is the vector that
  // decoding frame 5 puts in the sample at +8. A record without a translation answers 0.
  EXPECT_EQ(animation::GetFrameRootMotion(Clip(kClip0), 5), Vector(6));
  EXPECT_EQ(animation::GetFrameRootMotion(Clip(kClip0), 6), 0u);
  EXPECT_EQ(animation::GetFrameRootMotion(Clip(kClip0), 30), 0u) << "at the frame count";
}

TEST_F(AnimationBankTest, AnEventsReloadCountIsByteSevenOfItsDescription) {
  constexpr uint32_t kDesc = 0x82640200;
  PlantU32(kEvents, kDesc);
  // The neighbouring byte gets a different value, so reading the wrong offset would give 3 instead
  // of 9.
  PlantU8(kDesc + 6, 3);
  PlantU8(kDesc + 7, 9);
  EXPECT_EQ(animation::kGetEventReloadCount(kEvents), 9);
  PlantU32(kEvents, 0);
  EXPECT_EQ(animation::kGetEventReloadCount(kEvents), 0)
      << "an event not bound to a description";
}

// Each routine reached by its own name and by the second name it is called by.
TEST_F(AnimationBankTest, TheSecondNamesAreTheSameEntries) {
  // Checked while compiling, so a name moved to another address stops the build before any test
  // runs.
  static_assert(animation::kDecodePackedQuaternion.kAddress == 0x8213F958);
  static_assert(animation::kQuaternionToMatrix3x3.kAddress == 0x8213FFC8);
  static_assert(animation::kComparePoses.kAddress == 0x8213CE38);
  static_assert(animation::kApplyFrameAttributes.kAddress == 0x8213D858);
  const auto a = Clip(kClip0);
  EXPECT_EQ(animation::kComparePoses(a, a, 25, 0), animation::kArePosesEqual(a, a, 25, 0));
  // Both names decode the packed rotation at kQuats + 8, but into separate 16-byte slots, so the
  // second result cannot cover the first before the two are compared.
  animation::kDecodePackedQuaternion(GuestPtr<Quaternion>(kOut), GuestPtr<animation::PackedQuat>(kQuats + 8));
  animation::kDecodePackedQuat(GuestPtr<Quaternion>(kOut + 16), GuestPtr<animation::PackedQuat>(kQuats + 8));
  EXPECT_EQ(ReadBytes(kOut, 16), ReadBytes(kOut + 16, 16));
}

}  // namespace

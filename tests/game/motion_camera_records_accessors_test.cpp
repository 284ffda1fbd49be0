// The one-line readers and tests of records, contacts and transforms, and the small utilities
// on motion records, contacts and vectors.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/records/records_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr uint32_t kRecord = 0x82400000;
// Records are 104 bytes apart, so the 76 used below end at 0x82401000 + 76 * 104 = 0x82402EE0,
// just short of the first element at 0x82403000. A longer list would overwrite the elements.
constexpr uint32_t kContacts = 0x82401000;  // 104-byte contact records
constexpr uint32_t kElementA = 0x82403000;
constexpr uint32_t kElementB = 0x82403010;
constexpr uint32_t kMaterialA = 0x82403100;
constexpr uint32_t kMaterialB = 0x82403110;
constexpr uint32_t kMotion = 0x82404000;
constexpr uint32_t kTransform = 0x82405000;
constexpr uint32_t kVectorA = 0x82405100;
constexpr uint32_t kVectorB = 0x82405110;
constexpr float kTolerance = 1e-3f;

class RecordAccessorsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DA0, kTolerance);
  }
  // Contact(2) is 0x82401000 + 208 = 0x824010D0. k is expected to be zero or more, since the cast
  // would wrap a negative one.
  uint32_t Contact(int k) const { return kContacts + 104 * static_cast<uint32_t>(k); }
  camera::ContactRef ContactRef(int k) const { return camera::ContactRef(Contact(k)); }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  // Returning a std::vector lets one EXPECT_EQ compare and print all three components. The
  // comparison is exact, so the tests plant values whose sums have exact float forms.
  std::vector<float> Vector(uint32_t at) {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
};

TEST_F(RecordAccessorsTest, WordReaders) {
  PlantU32(kRecord, 0x11111111);
  PlantU32(kRecord + 4, 0x44444444);
  // The four bytes differ so that the byte read at +8 can be told apart: the expected 0xAB is the
  // top byte of the word, because guest words are stored big-endian.
  PlantU32(kRecord + 8, 0xABCDEF01);
  PlantU32(kRecord + 32, 0x32323232);
  EXPECT_EQ(camera::kGetWord32(kRecord), 0x32323232u);
  EXPECT_EQ(camera::ReadWordAt4(kRecord), 0x44444444u);
  EXPECT_EQ(camera::kGetByte8(kRecord), 0xABu);
  camera::kClearFirstWord(kRecord);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  // Made nonzero again, so that the second clearing routine has to do its own work to pass.
  PlantU32(kRecord, 1);
  vdk::guest::Call<void(uint32_t)>(0x821BA6C8, kRecord);  // ClearFirstWordB
  EXPECT_EQ(ReadU32(kRecord), 0u);
}

TEST_F(RecordAccessorsTest, ContactWordReaders) {
  PlantFloat(Contact(0) + 24, -3.5f);
  PlantU32(Contact(0) + 28, kElementA);
  PlantU32(Contact(0) + 36, 0x82409000);
  PlantU32(Contact(0) + 40, 0x4);
  EXPECT_EQ(camera::kGetContactElementA(ContactRef(0)), kElementA);
  EXPECT_EQ(camera::kGetContactPointZ(ContactRef(0)), -3.5f);
  // Three separate guest entry points must each return the word at +36. They are called by
  // address, and the address is printed when one fails.
  for (uint32_t entry : {0x821B1CC0u, 0x821BA7B0u, 0x821BAED8u}) {
    EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t)>(entry, Contact(0))), 0x82409000u) << entry;
  }
  EXPECT_EQ(camera::kGetContactFlagBit2(ContactRef(0)), 1u);
  // Every bit except 0x4 is set, so a reader that tested any other bit would answer 1 here. The
  // check before it also fixes the form of the answer: a set bit gives 1, not 4.
  PlantU32(Contact(0) + 40, 0xFFFFFFFB);
  EXPECT_EQ(camera::kGetContactFlagBit2(ContactRef(0)), 0u);
}

TEST_F(RecordAccessorsTest, ContactKindTests) {
  struct Case {
    uint16_t kind;
    uint32_t live, seven, seven_or_eight, eight;
  };
  // Kind 99 marks a discarded record and is the one kind here that is not live. 9 sits just past
  // the 7 and 8 tests, to catch a range left open at the top.
  for (const Case c : {Case{0, 1, 0, 0, 0}, Case{7, 1, 1, 1, 0}, Case{8, 1, 0, 1, 1},
                       Case{9, 1, 0, 0, 0}, Case{99, 0, 0, 0, 0}}) {
    PlantU16(Contact(0) + 46, c.kind);
    EXPECT_EQ(camera::kIsContactLive(ContactRef(0)), c.live) << c.kind;
    EXPECT_EQ(camera::kIsContactCode7(ContactRef(0)), c.seven) << c.kind;
    EXPECT_EQ(camera::kIsContactCode7Or8(ContactRef(0)), c.seven_or_eight) << c.kind;
    EXPECT_EQ(camera::IsContactKind8(ContactRef(0)), c.eight) << c.kind;
  }
  camera::DiscardContact(ContactRef(0));
  EXPECT_EQ(ReadU16(Contact(0) + 46), 99u);
}

TEST_F(RecordAccessorsTest, NegativeFractions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float fraction;
    uint32_t negative;
  };
  // Negative zero and NaN both count as not negative, so the test must be an ordered comparison
  // with zero. Looking at the sign bit would get -0.0 wrong.
  for (const Case c : {Case{-0.5f, 1}, Case{0.0f, 0}, Case{-0.0f, 0}, Case{0.5f, 0},
                       Case{nan, 0}}) {
    PlantFloat(Contact(0), c.fraction);
    EXPECT_EQ(camera::kIsContactFractionNegative(ContactRef(0)), c.negative) << c.fraction;
  }
  // Three records: a discarded penetrating one, a live one at 0.5, a live penetrating one.
  PlantFloat(Contact(0), -1.0f);
  // A count of 2 covers the discarded -1.0 and the live 0.5 and finds nothing; a count of 3
  // reaches the -0.25 and answers 1. Records 1 and 2 are given no kind and must read as live, that
  // is, as anything but 99.
  PlantU16(Contact(0) + 46, 99);
  PlantFloat(Contact(1), 0.5f);
  PlantFloat(Contact(2), -0.25f);
  EXPECT_EQ(camera::kAnyLiveContactBehindStart(0, kContacts), 0u);
  EXPECT_EQ(camera::kAnyLiveContactBehindStart(-5, kContacts), 0u);
  EXPECT_EQ(camera::kAnyLiveContactBehindStart(2, kContacts), 0u);
  EXPECT_EQ(camera::kAnyLiveContactBehindStart(3, kContacts), 1u);
  // A count past the list's 75 records reads no further than 75.
  for (int k = 0; k < 75; ++k) PlantFloat(Contact(k), 1.0f);
  // Index 75 is the 76th record. Its fraction is negative, so a walk that ran past the cap would
  // answer 1. The loop before also overwrites the -0.25 left in record 2.
  PlantFloat(Contact(75), -1.0f);
  EXPECT_EQ(camera::kAnyLiveContactBehindStart(1000000, kContacts), 0u);
}

TEST_F(RecordAccessorsTest, MaterialFlagTests) {
  // The flags are two steps away: the element's word at +4 leads to the material, whose 16-bit
  // flags are at +2.
  PlantU32(kElementA + 4, kMaterialA);
  PlantU16(kMaterialA + 2, 0x4001);
  EXPECT_EQ(camera::kElementMaterialHasAllFlags(kElementA, 0x4001), 1u);
  // 0x4001 & 0x4003 is 0x4001, which is not the whole mask, so the answer is 0.
  EXPECT_EQ(camera::kElementMaterialHasAllFlags(kElementA, 0x4003), 0u);
  // Every material satisfies an empty mask. This makes mask 0 a probe for whether there is a
  // material at all, which the checks on unusable words rely on.
  EXPECT_EQ(camera::kElementMaterialHasAllFlags(kElementA, 0), 1u);
  EXPECT_EQ(camera::kElementMaterialHasAnyFlag(kElementA, 0x0003), 1u);
  EXPECT_EQ(camera::kElementMaterialHasAnyFlag(kElementA, 0x0002), 0u);
  PlantU32(kElementA + 4, 0xFFFFFFFF);
  EXPECT_EQ(camera::kElementMaterialHasAllFlags(kElementA, 0), 0u);
  EXPECT_EQ(camera::kElementMaterialHasAnyFlag(kElementA, 0xFFFF), 0u);
  // A zero element or material word has no material.
  PlantU32(kElementA + 4, 0);
  EXPECT_EQ(camera::kElementMaterialHasAllFlags(kElementA, 0), 0u);
  EXPECT_EQ(camera::kElementMaterialHasAnyFlag(0, 0xFFFF), 0u);
}

// Element and material words of guest data that lead outside committed guest memory have no
// material.
TEST_F(RecordAccessorsTest, WildElementAndMaterialWordsHaveNoMaterial) {
  constexpr uint32_t kUncommitted = 0x9F000000;
  struct WildCase {
    const char* what;
    uint32_t element;
    uint32_t material;  // the element's +4, planted when the element is kElementA
  };
  // In the straddling cases the field itself would lie at 0x82000000 (0x81FFFFFC + 4, 0x81FFFFFE +
  // 2), but the record starts before it. The record's own address has to be checked, not just the
  // field's.
  const WildCase cases[] = {
      {"element outside memory", kUncommitted, 0},
      {"element -16", 0xFFFFFFF0, 0},
      {"element straddling the start of memory", 0x81FFFFFC, 0},
      {"material outside memory", kElementA, kUncommitted},
      {"material straddling the start of memory", kElementA, 0x81FFFFFE},
  };
  PlantU16(kMaterialA + 2, 0xFFFF);
  for (const WildCase& c : cases) {
    // Other elements have no writable +4, so their material column is unused.
    if (c.element == kElementA) PlantU32(kElementA + 4, c.material);
    EXPECT_EQ(camera::kElementMaterialHasAllFlags(c.element, 0), 0u) << c.what;
    EXPECT_EQ(camera::kElementMaterialHasAnyFlag(c.element, 0xFFFF), 0u) << c.what;
    // The element under test goes in the word at +32, which is looked at before the one at +28.
    // The names are therefore swapped here compared with the next test: kElementB is at +28 and
    // kElementA at +32.
    PlantU32(Contact(0) + 28, kElementB);
    PlantU32(Contact(0) + 32, c.element);
    EXPECT_EQ(camera::kBothElementsHaveMaterialFlag4000(ContactRef(0)), 0u) << c.what;
  }
  // Both elements with the flag, element A's material in memory: supported.
  PlantU32(kElementA + 4, kMaterialA);
  PlantU32(kElementB + 4, kMaterialA);
  PlantU32(Contact(0) + 32, kElementA);
  EXPECT_EQ(camera::kBothElementsHaveMaterialFlag4000(ContactRef(0)), 1u);
}

TEST_F(RecordAccessorsTest, BothElementsSupport) {
  PlantU32(Contact(0) + 28, kElementA);
  PlantU32(Contact(0) + 32, kElementB);
  PlantU32(kElementA + 4, kMaterialA);
  PlantU32(kElementB + 4, kMaterialB);
  PlantU16(kMaterialA + 2, 0x4000);
  // 0xC000 contains 0x4000, so the extra bit does no harm. 0x8000 alone, planted below, lacks it
  // and fails the pair.
  PlantU16(kMaterialB + 2, 0xC000);
  EXPECT_EQ(camera::kBothElementsHaveMaterialFlag4000(ContactRef(0)), 1u);
  PlantU16(kMaterialA + 2, 0x8000);
  EXPECT_EQ(camera::kBothElementsHaveMaterialFlag4000(ContactRef(0)), 0u);
  // Element B without the flag: element A is not read (a wild address).
  PlantU16(kMaterialB + 2, 0x0001);
  PlantU32(Contact(0) + 28, 0xFFFFFFF0);
  EXPECT_EQ(camera::kBothElementsHaveMaterialFlag4000(ContactRef(0)), 0u);
}

TEST_F(RecordAccessorsTest, HasContactsOnMoveAsksTheContactQuery) {
  PlantU32(0x82837EF8, kContacts);
  // The double captures this by reference, so the loop below changes the query's answer without
  // registering it again.
  int32_t answer = 0;
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x827CAFC8, [&](uint32_t buffer, uint32_t node, uint32_t start, uint32_t end) {
        EXPECT_EQ(buffer, kContacts);
        EXPECT_EQ(node, 0x82409000u);
        // The query is given the addresses of the two transforms inside the motion record, the
        // start at +120 and the current one at +204, not copies of them.
        EXPECT_EQ(start, kMotion + 120);
        EXPECT_EQ(end, kMotion + 204);
        return answer;
      });
  // A zero or negative count means no contacts, and 75 contacts still give 1 rather than the
  // count.
  for (const int32_t n : {0, -1, 1, 75}) {
    answer = n;
    EXPECT_EQ(camera::kHasContactsOnMove(camera::MotionRef(kMotion), 0x82409000), n > 0 ? 1u : 0u);
  }
}

TEST_F(RecordAccessorsTest, TransformTranslationComponents) {
  // Writing a component turns kind 1 into 2, while other kinds are kept. Kind 1 stands for an
  // identity transform, so leaving it would contradict the new translation.
  for (uint32_t kind : {1u, 2u, 5u}) {
    PlantU32(kTransform, kind);
    PlantVector(kTransform + 52, 1, 2, 3);
    PlantFloat(kTransform + 64, 0.5f);
    camera::kSetTransformTranslationX(camera::TransformRef(kTransform), 9.0f);
    EXPECT_EQ(ReadU32(kTransform), kind == 1 ? 2u : kind);
    EXPECT_EQ(Vector(kTransform + 52), (std::vector<float>{9, 2, 3}));
    // The X setter may have raised the kind, so it is planted again to test the Y setter from the
    // same start.
    PlantU32(kTransform, kind);
    camera::SetTransformTranslationY(camera::TransformRef(kTransform), 8.0f);
    EXPECT_EQ(ReadU32(kTransform), kind == 1 ? 2u : kind);
    EXPECT_EQ(Vector(kTransform + 52), (std::vector<float>{9, 8, 3}));
    EXPECT_EQ(ReadFloat(kTransform + 64), 0.5f);
  }
}

TEST_F(RecordAccessorsTest, SignOf) {
  EXPECT_EQ(camera::SignOf(3.0f), 1.0f);
  // A tiny value still has a full sign; there is no tolerance around zero.
  EXPECT_EQ(camera::SignOf(-1e-30f), -1.0f);
  EXPECT_EQ(camera::SignOf(std::numeric_limits<float>::infinity()), 1.0f);
  const float plus_zero = camera::SignOf(0.0f);
  const float minus_zero = camera::SignOf(-0.0f);
  EXPECT_EQ(plus_zero, 0.0f);
  EXPECT_FALSE(std::signbit(minus_zero));  // the image's zero, not -1.0 nor -0.0
}

TEST_F(RecordAccessorsTest, ClearMotionStatusZeroesItsBytes) {
  // Four bytes more than the 364 to be cleared are filled, so the last check can show that the
  // clearing stops in time.
  for (uint32_t k = 0; k < 368; ++k) PlantU8(kRecord + k, 0x5A);
  EXPECT_EQ(camera::ClearMotionStatus(kRecord), kRecord);
  for (uint32_t k = 0; k < 364; ++k) ASSERT_EQ(ReadU8(kRecord + k), 0u) << k;
  EXPECT_EQ(ReadU32(kRecord + 364), 0x5A5A5A5Au);
}

TEST_F(RecordAccessorsTest, RememberAndRevert) {
  // An unrelated bit is set beforehand: remembering must add 0x400 and keep it, giving 0x401.
  PlantU32(kMotion + 12, 0x1);
  PlantU32(kMotion + 120, 1);
  PlantVector(kMotion + 172, 1, 2, 3);
  PlantU32(kMotion + 204, 5);
  PlantVector(kMotion + 256, 4, 5, 6);
  PlantFloat(kMotion + 268, 0.5f);
  // Without a remembered position the current translation goes back to the start.
  camera::RevertMotionStep(camera::MotionRef(kMotion));
  EXPECT_EQ(Vector(kMotion + 256), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(ReadU32(kMotion + 204), 5u);  // the rotation kind stays
  EXPECT_EQ(ReadFloat(kMotion + 268), 1.0f);
  EXPECT_EQ(ReadU32(kMotion + 120), 1u);
  PlantU32(kTransform, 2);
  PlantVector(kTransform + 52, 7, 8, 9);
  camera::RememberMotionPosition(camera::MotionRef(kMotion), camera::TransformRef(kTransform));
  EXPECT_EQ(Vector(kMotion + 96), (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(ReadU32(kMotion + 12), 0x401u);
  // Reverting twice shows that the remembered position is not used up. Unlike the revert without
  // one, this writes both translations and raises the start's kind from 1 to 2.
  for (int k = 0; k < 2; ++k) {
    camera::RevertMotionStep(camera::MotionRef(kMotion));
    EXPECT_EQ(Vector(kMotion + 172), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(Vector(kMotion + 256), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(ReadU32(kMotion + 120), 2u);
    EXPECT_EQ(ReadU32(kMotion + 12), 0x401u);
  }
}

TEST_F(RecordAccessorsTest, ShiftMotionPositionMovesBothTransforms) {
  PlantU32(kMotion + 120, 1);
  PlantVector(kMotion + 172, 1, 2, 3);
  PlantU32(kMotion + 204, 1);
  PlantVector(kMotion + 256, 4, 5, 6);
  PlantVector(kVectorA, 0.5f, -1.0f, 2.0f);
  camera::ShiftMotionPosition(camera::MotionRef(kMotion), kVectorA);
  // Both translations move by the same offset, so the motion between them stays (3, 3, 3).
  EXPECT_EQ(Vector(kMotion + 256), (std::vector<float>{4.5f, 4.0f, 8.0f}));
  EXPECT_EQ(Vector(kMotion + 172), (std::vector<float>{1.5f, 1.0f, 5.0f}));
  EXPECT_EQ(ReadU32(kMotion + 120), 2u);
  EXPECT_EQ(ReadU32(kMotion + 204), 2u);
}

TEST_F(RecordAccessorsTest, NegatedSlopeCosine) {
  PlantFloat(kMotion + 24, 0.0f);
  const float r = camera::GetNegatedSlopeCosine(camera::MotionRef(kMotion));
  EXPECT_EQ(r, 0.0f);
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is checked separately. A true negation
  // gives -0.0, where 0 - x would give +0.0.
  EXPECT_TRUE(std::signbit(r));
  PlantFloat(kMotion + 24, 0.7f);
  EXPECT_EQ(camera::GetNegatedSlopeCosine(camera::MotionRef(kMotion)), -0.7f);
}

TEST_F(RecordAccessorsTest, AlignedVectors) {
  struct Case {
    float a[3], b[3];
    uint32_t aligned;
  };
  // Direction decides, not length: (3, 4, 0) and (6, 8, 0) are aligned. Opposite and perpendicular
  // vectors are not, but a zero second vector counts as aligned.
  const Case cases[] = {
      {{1, 0, 0}, {2, 0, 0}, 1},
      {{1, 0, 0}, {-1, 0, 0}, 0},
      {{1, 0, 0}, {0, 0, 0}, 1},
      {{0, 1, 0}, {1, 0, 0}, 0},
      {{3, 4, 0}, {6, 8, 0}, 1},
  };
  for (const Case& c : cases) {
    PlantVector(kVectorA, c.a[0], c.a[1], c.a[2]);
    PlantVector(kVectorB, c.b[0], c.b[1], c.b[2]);
    EXPECT_EQ(camera::AreVectorsAligned(kVectorA, kVectorB), c.aligned) << c.b[0];
  }
}

TEST_F(RecordAccessorsTest, ZeroSmallVectorIsStrict) {
  // The length is exactly 5, so a limit of 5.0 leaves the vector alone and 5.5 clears it.
  PlantVector(kVectorA, 3, 4, 0);
  camera::ZeroSmallVector(kVectorA, 5.0f);
  EXPECT_EQ(Vector(kVectorA), (std::vector<float>{3, 4, 0}));
  camera::ZeroSmallVector(kVectorA, 5.5f);
  EXPECT_EQ(Vector(kVectorA), (std::vector<float>{0, 0, 0}));
}

TEST_F(RecordAccessorsTest, TheEmptyRoutinesReturn) {
  camera::kEmptyMotionHookA();
  vdk::guest::Call<void()>(0x821BCD50);
  camera::MotionNoOp();
}

}  // namespace
}  // namespace tavo::test

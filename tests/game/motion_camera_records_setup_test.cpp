// Motion record resets and copies for the three sizes (bytes past a record's size untouched),
// new descriptors and the level-change reset to the node.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/records/records_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr uint32_t kA = 0x82400000;  // records, 0x400 apart (808 bytes and a guard)
constexpr uint32_t kB = 0x82400400;
constexpr uint32_t kStatusA = 0x82401000;
constexpr uint32_t kStatusB = 0x82401200;
constexpr uint32_t kSummary = 0x82C3BB60;
constexpr uint32_t kNode = 0x82402000;
constexpr uint32_t kGlobal = 0x82402100;
constexpr uint32_t kRecordSpan = 0x400;

struct Size {
  uint32_t bits;
  uint32_t bytes;
};
constexpr Size kSizes[] = {{0x1, 332}, {0x2, 468}, {0x4, 808}};

class RecordSetupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
  }
  // Every byte of the span gets a pattern of its own (never 0).
  void Fill(uint32_t at, uint32_t size, uint8_t seed) {
    for (uint32_t k = 0; k < size; ++k) PlantU8(at + k, static_cast<uint8_t>(seed + k % 251 + 1));
  }
  void ExpectPattern(uint32_t at, uint32_t from, uint32_t to, uint8_t seed) {
    for (uint32_t k = from; k < to; ++k) {
      ASSERT_EQ(ReadU8(at + k), static_cast<uint8_t>(seed + k % 251 + 1)) << "byte +" << k;
    }
  }
  void ExpectZero(uint32_t at, uint32_t from, uint32_t to, std::vector<uint32_t> skip = {}) {
    for (uint32_t k = from; k < to; ++k) {
      bool skipped = false;
      for (uint32_t s : skip) skipped |= k >= s && k < s + 4;
      if (!skipped) { ASSERT_EQ(ReadU8(at + k), 0u) << "byte +" << k; }
    }
  }
};

TEST_F(RecordSetupTest, ResetZeroesTheRecordByItsSizeAndKeepsTheBytesPast) {
  for (const Size& size : kSizes) {
    for (bool with_status : {false, true}) {
      Fill(kA, kRecordSpan, 7);
      Fill(kStatusA, 364, 3);
      Fill(kSummary, 628, 5);
      const uint32_t flags = 0xFFFFBFF8u | size.bits | (with_status ? 0x4000u : 0u);
      PlantU32(kA + 12, flags);
      PlantU32(kA + 328, kStatusA);
      camera::kResetMotionRecord(kA);
      const uint32_t keep = flags & 0x4400F;
      EXPECT_EQ(ReadU32(kA + 12), keep | 0x80);
      EXPECT_EQ(ReadU8(kA + 324), 1u);
      EXPECT_EQ(ReadU32(kA + 328), with_status ? kStatusA : 0u);
      std::vector<uint32_t> skip = {12, 324, 328};
      if (size.bits == 0x2) {
        EXPECT_EQ(ReadFloat(kA + 348), 1.0f);
        skip.push_back(348);
      }
      ExpectZero(kA, 0, 324, skip);
      ExpectZero(kA, 325, size.bytes, skip);
      ExpectPattern(kA, size.bytes, kRecordSpan, 7);
      if (with_status) {
        ExpectZero(kStatusA, 0, 364);
      } else {
        ExpectPattern(kStatusA, 0, 364, 3);
      }
      ExpectZero(kSummary, 0, 628);
    }
  }
}

TEST_F(RecordSetupTest, ResetOfARecordClaimingAStatusWithoutOne) {
  Fill(kA, kRecordSpan, 9);
  PlantU32(kA + 12, 0x4001);
  PlantU32(kA + 328, 0);
  camera::kForwardResetMotionRecord(kA);
  EXPECT_EQ(ReadU32(kA + 12), 0x4081u);
  EXPECT_EQ(ReadU32(kA + 328), 0u);
  ExpectPattern(kA, 332, kRecordSpan, 9);
}

TEST_F(RecordSetupTest, StatusWordsOutsideGuestMemoryAreNoStatus) {
  constexpr uint32_t kUncommitted = 0x9F000000;
  // A reset clears no status there and keeps no pointer to it.
  // Also a status word that names the record itself or a span overlapping its 468 bytes.
  for (uint32_t wild : {kUncommitted, 0xFFFFFFF0u, 0x81FFFF00u /* runs into the image */, kA,
                        kA + 300, kA - 100}) {
    Fill(kA, kRecordSpan, 9);
    PlantU32(kA + 12, 0x4002);
    PlantU32(kA + 328, wild);
    camera::kResetMotionRecord(kA);
    EXPECT_EQ(ReadU32(kA + 12), 0x4082u) << wild;
    EXPECT_EQ(ReadU32(kA + 328), 0u) << wild;
    ExpectPattern(kA, 468, kRecordSpan, 9);
  }
  // A copy neither reads a source status there nor writes a destination status there.
  Fill(kStatusA, 364, 1);
  PlantU32(kA + 12, 0x4001);
  PlantU32(kA + 328, kStatusA);
  PlantU32(kB + 12, 0x4001);
  PlantU32(kB + 328, kUncommitted);
  camera::kCopyMotionRecord(kA, kB);
  EXPECT_EQ(ReadU32(kA + 328), kStatusA);
  ExpectPattern(kStatusA, 0, 364, 1);
  PlantU32(kA + 328, kUncommitted);
  PlantU32(kB + 328, kStatusB);
  camera::kCopyMotionRecord(kA, kB);
  EXPECT_EQ(ReadU32(kA + 328), kStatusB);  // as a destination without a status
}

// A motion link's record word (level data) naming memory that holds nothing is not reset, where
// the level start's reset of the link wrote the record's flag words and zeroes through it.
TEST_F(RecordSetupTest, ARecordWordNamingNoMemoryIsNotReset) {
  Fill(kSummary, 8, 3);
  camera::kResetMotionRecord(0x9F000000);
  camera::kResetMotionRecord(0x81FFFF00);  // its 332 bytes would run into the image
  ExpectPattern(kSummary, 0, 8, 3);       // nor the contact summary cleared for it
}

TEST_F(RecordSetupTest, CopyTakesWhatFitsTheDestinationForEveryPairOfSizes) {
  for (const Size& to : kSizes) {
    for (const Size& from : kSizes) {
      Fill(kA, kRecordSpan, 11);  // the destination
      Fill(kB, kRecordSpan, 60);  // the source
      PlantU32(kA + 12, 0x10 | to.bits);
      PlantU32(kB + 12, 0x20 | from.bits);
      camera::kCopyMotionRecord(kA, kB);
      const uint32_t copied = from.bytes < to.bytes ? from.bytes : to.bytes;
      // +12 is the source's word with the destination's size bits.
      EXPECT_EQ(ReadU32(kA + 12), 0x20u | to.bits) << to.bytes << " " << from.bytes;
      for (uint32_t k = 0; k < copied; ++k) {
        if (k >= 12 && k < 16) continue;
        ASSERT_EQ(ReadU8(kA + k), ReadU8(kB + k)) << "byte +" << k;
      }
      ExpectPattern(kA, copied, kRecordSpan, 11);
      ExpectPattern(kB, 0, 12, 60);
      ExpectPattern(kB, 16, kRecordSpan, 60);
    }
  }
}

TEST_F(RecordSetupTest, NullRecordsAreLeftAlone) {
  Fill(kSummary, 628, 5);
  Fill(kA, kRecordSpan, 7);
  camera::kResetMotionRecord(0);
  camera::kCopyMotionRecord(0, kA);
  camera::kCopyMotionRecord(kA, 0);
  ExpectPattern(kA, 0, kRecordSpan, 7);
  ExpectPattern(kSummary, 0, 628, 5);
}

TEST_F(RecordSetupTest, CopyBetweenRecordsWithStatusesCopiesTheStatusContents) {
  Fill(kStatusA, 364, 1);
  Fill(kStatusB, 364, 2);
  PlantU32(kA + 12, 0x4001);
  PlantU32(kA + 328, kStatusA);
  PlantU32(kB + 12, 0x4001);
  PlantU32(kB + 328, kStatusB);
  camera::kCopyMotionRecord(kA, kB);
  EXPECT_EQ(ReadU32(kA + 328), kStatusA);
  EXPECT_EQ(ReadU32(kB + 328), kStatusB);
  ExpectPattern(kStatusA, 0, 364, 2);
}

TEST_F(RecordSetupTest, CopyIntoARecordWithoutStatusTakesTheSourcesPointer) {
  Fill(kStatusB, 364, 2);
  PlantU32(kA + 12, 0x1);
  PlantU32(kA + 328, 0x12345678);
  PlantU32(kB + 12, 0x4001);
  PlantU32(kB + 328, kStatusB);
  camera::kCopyMotionRecord(kA, kB);
  EXPECT_EQ(ReadU32(kA + 328), kStatusB);
  // A source claiming a status without one leaves the destination's status as it was.
  Fill(kStatusA, 364, 1);
  PlantU32(kA + 12, 0x4001);
  PlantU32(kA + 328, kStatusA);
  PlantU32(kB + 328, 0);
  camera::kCopyMotionRecord(kA, kB);
  EXPECT_EQ(ReadU32(kA + 328), kStatusA);
  ExpectPattern(kStatusA, 0, 364, 1);
}

TEST_F(RecordSetupTest, NewMotionDescriptorAllocatesByKind) {
  std::vector<uint32_t> sizes;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [&](uint32_t size, uint32_t channel) {
    sizes.push_back(size);
    EXPECT_EQ(channel, 0u);
    return sizes.size() == 3 ? 0u : kA + 0x100 * static_cast<uint32_t>(sizes.size());
  });
  PlantU32(kA + 0x100, 0xFFFFFFFF);
  PlantU32(kA + 0x200, 0xFFFFFFFF);
  EXPECT_EQ(camera::kNewMotionDescriptor(0), kA + 0x100);
  EXPECT_EQ(ReadU32(kA + 0x100), 0u);
  EXPECT_EQ(camera::kNewMotionDescriptor(1), kA + 0x200);
  EXPECT_EQ(ReadU32(kA + 0x200), 1u);
  EXPECT_EQ(camera::kNewMotionDescriptor(2), 0u);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{16, 60}));
  EXPECT_EQ(camera::kNewMotionDescriptor(1), 0u);  // the allocation failed
  EXPECT_EQ(sizes, (std::vector<uint32_t>{16, 60, 60}));
}

TEST_F(RecordSetupTest, ResetMotionToNodeTakesTheNodesPlacement) {
  uint32_t answer = 0;
  RegisterDouble<uint32_t(uint32_t)>(0x821247D0, [&](uint32_t node) {
    EXPECT_EQ(node, kNode);
    return answer;
  });
  camera::kResetMotionToNode(kNode);  // no motion record: nothing happens
  PlantU32(kNode + 36, kGlobal);
  PlantU32(kGlobal, 5);
  for (uint32_t k = 0; k < 20; ++k) PlantFloat(kGlobal + 4 + 4 * k, 0.5f + static_cast<float>(k));
  for (bool full : {false, true}) {
    Fill(kA, kRecordSpan, 13);
    PlantU32(kA + 12, full ? 0x4 : 0x2);
    answer = kA;
    camera::kSnapCameraToObject(kNode);
    EXPECT_EQ(ReadU32(kA + 12), (full ? 0x4u : 0x2u) | 0x1000000u);
    for (uint32_t k = 60; k < 72; k += 4) EXPECT_EQ(ReadFloat(kA + k), 0.0f);
    std::vector<uint32_t> copies = {120, 204};
    if (full) copies.insert(copies.end(), {640, 724});
    for (uint32_t at : copies) {
      EXPECT_EQ(ReadBytes(kA + at, 84), ReadBytes(kGlobal, 84)) << at;
    }
    if (!full) ExpectPattern(kA, 640, 808, 13);
    ExpectPattern(kA, 72, 120, 13);
  }
}

}  // namespace
}  // namespace tavo::test

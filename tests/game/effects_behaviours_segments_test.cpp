// The five script segment lists: creation on first use, storage from the engine allocator, the
// intensity clamp, appends up to the capacity, releases, the reset, and the trap for an index of
// 5 or more, which stores nothing.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/segments/segments_api.h"
#include "engine/memory/memory_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::test {
namespace {

namespace fx = effects::behaviours;
namespace memory = engine::memory;

// Drives the segment list entries against guest memory, with the engine's allocator and free
// replaced by doubles that record their calls. The table word points to five 16-byte headers
// holding capacity, count, intensity and storage address, and the storage takes 32 bytes per
// segment. The first resize creates the table and later ones replace only a list's storage, so a
// header can be read only once a table exists. The tests compare headers, recorded calls and the
// number of trap lines in the log.
constexpr uint32_t kTableWord = 0x8288B47C;
constexpr uint32_t kReady = 0x8288B480;
constexpr uint32_t kLayer = 0x8288B484;
constexpr uint32_t kArena = 0x82600000;
constexpr uint32_t kA = 0x82400000;
constexpr uint32_t kB = 0x82400010;

class EffectsBehavioursSegmentsTest : public GuestTest {
 protected:
  // Serves both records. In frees_ the size field holds the address being freed, and address holds
  // the location of the pointer word that was passed in.
  struct Allocation {
    uint32_t size, channel, address;
  };
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) -> uint32_t {
      // A refused request returns before anything is recorded, so allocations_ lists successful
      // requests only.
      if (refuse_) return 0;
      const uint32_t address = next_;
      // Rounds up to 16 bytes: 80 stays 80, while 20 would become 32. The arena only moves
      // forward, so no address is handed out twice and each one identifies a single allocation.
      next_ += (size + 15) & ~15u;
      allocations_.push_back({size, channel, address});
      return address;
    });
    RegisterDouble(memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t channel) {
      // The freed address has to be recorded before the next line clears the guest's pointer word.
      frees_.push_back({uint32_t{*ref}, channel, ref.address()});
      *ref = 0;
    });
    PlantFloat(kA, 1.0f);
    PlantFloat(kA + 4, 2.0f);
    PlantFloat(kA + 8, 3.0f);
    PlantFloat(kB, 4.0f);
    PlantFloat(kB + 4, 5.0f);
    PlantFloat(kB + 8, 6.0f);
  }
  // Reads the table word on each call, so the result follows a table that was freed and created
  // again. While that word is 0 the result is no valid header address.
  uint32_t List(uint32_t index) const { return ReadU32(kTableWord) + 16 * index; }
  // Counts over the whole log of the test so far, not since the last call, so expected numbers are
  // running totals.
  int TrapLines() const {
    int count = 0;
    for (const std::string& line : log_.Lines()) {
      count += line.find("tw/td trap hit (type 22)") != std::string::npos;
    }
    return count;
  }

  LogCapture log_;
  std::vector<Allocation> allocations_;
  std::vector<Allocation> frees_;
  uint32_t next_ = kArena;
  bool refuse_ = false;
};

TEST_F(EffectsBehavioursSegmentsTest, TheFirstResizeCreatesTheTableAndASecondStartsAgain) {
  fx::kResizeSegmentList(2, 3);
  ASSERT_EQ(allocations_.size(), 2u);
  // Five headers of 16 bytes make 80. The storage that follows is 3 * 32 = 96 bytes.
  EXPECT_EQ(allocations_[0].size, 80u);
  EXPECT_EQ(allocations_[0].channel, 1u);
  EXPECT_EQ(ReadU32(kTableWord), allocations_[0].address);
  EXPECT_EQ(ReadU8(kReady), 1u);
  // Creating the table must zero the four lists that were not asked for, since a release or append
  // reads their headers later.
  for (uint32_t i : {0u, 1u, 3u, 4u}) {
    EXPECT_EQ(ReadU32(List(i)), 0u);
    EXPECT_EQ(ReadU32(List(i) + 4), 0u);
    EXPECT_EQ(ReadFloat(List(i) + 8), 0.0f);
    EXPECT_EQ(ReadU32(List(i) + 12), 0u);
  }
  EXPECT_EQ(allocations_[1].size, 96u);
  EXPECT_EQ(allocations_[1].channel, 1u);
  EXPECT_EQ(ReadU32(List(2)), 3u);
  EXPECT_EQ(ReadU32(List(2) + 12), allocations_[1].address);
  EXPECT_EQ(ReadFloat(List(2) + 8), 1.0f);

  // Gives the list a count of 1 and an intensity of 0.25, so the second resize has something to
  // reset to 0 and 1.0.
  fx::kAddSegment(2, kA, kB);
  fx::kSetSegmentListIntensity(2, 0.25f);
  fx::kResizeSegmentList(2, 5);
  ASSERT_EQ(frees_.size(), 1u);
  EXPECT_EQ(frees_[0].size, allocations_[1].address);  // the old storage
  EXPECT_EQ(frees_[0].channel, 1u);
  ASSERT_EQ(allocations_.size(), 3u);  // no second table
  EXPECT_EQ(allocations_[2].size, 160u);
  EXPECT_EQ(ReadU32(List(2)), 5u);
  EXPECT_EQ(ReadU32(List(2) + 4), 0u);
  EXPECT_EQ(ReadFloat(List(2) + 8), 1.0f);
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(EffectsBehavioursSegmentsTest, AListOfThreeKeepsTheFirstThreeOfFiveSegments) {
  fx::kResizeSegmentList(0, 3);
  for (int i = 0; i < 5; ++i) {
    // Changes the first coordinate on each pass, so every stored segment shows which call wrote it
    // and that the points were copied at the time of the call.
    PlantFloat(kA, static_cast<float>(i));
    fx::kAddSegment(0, kA, kB);
  }
  EXPECT_EQ(ReadU32(List(0) + 4), 3u);
  const uint32_t storage = ReadU32(List(0) + 12);
  for (uint32_t i = 0; i < 3; ++i) {
    // A segment is the first point at 0, a 1.0 at 12, the second point at 16 and another 1.0 at
    // 28.
    const uint32_t s = storage + 32 * i;
    EXPECT_EQ(ReadFloat(s), static_cast<float>(i));
    EXPECT_EQ(ReadFloat(s + 4), 2.0f);
    EXPECT_EQ(ReadFloat(s + 8), 3.0f);
    EXPECT_EQ(ReadFloat(s + 12), 1.0f);
    EXPECT_EQ(ReadFloat(s + 16), 4.0f);
    EXPECT_EQ(ReadFloat(s + 20), 5.0f);
    EXPECT_EQ(ReadFloat(s + 24), 6.0f);
    EXPECT_EQ(ReadFloat(s + 28), 1.0f);
  }
  // Nothing past the third.
  EXPECT_EQ(allocations_.back().size, 96u);
}

TEST_F(EffectsBehavioursSegmentsTest, TheIntensityIsClampedAndANaNStays) {
  fx::kResizeSegmentList(1, 1);
  struct Case {
    float value, stored;
  };
  for (const Case c : {Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}}) {
    fx::kSetSegmentListIntensity(1, c.value);
    EXPECT_EQ(ReadFloat(List(1) + 8), c.stored) << c.value;
  }
  fx::kSetSegmentListIntensity(1, std::numeric_limits<float>::quiet_NaN());
  // NaN compares unequal to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(ReadFloat(List(1) + 8)));
  // Two names stand for one guest entry; the build stops if their addresses drift apart.
  static_assert(fx::kSetPointPairSlotLevel.kAddress == fx::kSetSegmentListIntensity.kAddress);
}

TEST_F(EffectsBehavioursSegmentsTest, AnIndexOfFiveOrMoreTrapsAndStoresNothing) {
  fx::kResizeSegmentList(4, 2);
  // 0x60 is 96 bytes: the 80 of the table and the 16 where a header for index 5 would begin, at 5
  // * 16 = 80.
  const std::vector<uint8_t> before = ReadBytes(ReadU32(kTableWord), 0x60);
  const size_t allocated = allocations_.size();
  // 0xFFFFFFFF is -1 when read as signed, so a signed check for less than 5 would let it through.
  for (uint32_t index : {5u, 6u, 0xFFFFFFFFu}) {
    fx::kResizeSegmentList(index, 2);
    fx::kAddSegment(index, kA, kB);
    fx::kSetSegmentListIntensity(index, 0.5f);
    fx::kReleasePointPairSlot(index);
  }
  // Three indices times four entries, one trap each.
  EXPECT_EQ(TrapLines(), 12);
  EXPECT_EQ(ReadBytes(ReadU32(kTableWord), 0x60), before);  // and the 16 bytes past the table
  EXPECT_EQ(allocations_.size(), allocated);
  EXPECT_TRUE(frees_.empty());
}

TEST_F(EffectsBehavioursSegmentsTest, ACapacityOfZeroTrapsAndAcceptsNoSegment) {
  fx::kResizeSegmentList(3, 0);
  EXPECT_EQ(TrapLines(), 1);
  fx::kAddSegment(3, kA, kB);
  EXPECT_EQ(ReadU32(List(3) + 4), 0u);
}

TEST_F(EffectsBehavioursSegmentsTest, ACapacityBeyondThirtyTwoBitsGetsNoStorage) {
  // 0x08000000 * 32 is 2^32, which wraps to 0 in 32 bits. The capacity must stay 0 as well, or the
  // append below would write through a null storage address.
  fx::kResizeSegmentList(1, 0x08000000);  // 32 bytes each: 4 GiB
  EXPECT_EQ(allocations_.size(), 1u);     // the table only
  EXPECT_EQ(ReadU32(List(1)), 0u);
  EXPECT_EQ(ReadU32(List(1) + 12), 0u);
  fx::kAddSegment(1, kA, kB);
  EXPECT_EQ(ReadU32(List(1) + 4), 0u);
  // A refused allocation leaves the list empty too.
  refuse_ = true;
  // The table already exists from the first resize, so the refusal hits the storage request alone.
  fx::kResizeSegmentList(2, 4);
  EXPECT_EQ(ReadU32(List(2)), 0u);
  fx::kAddSegment(2, kA, kB);
  EXPECT_EQ(ReadU32(List(2) + 4), 0u);
}

TEST_F(EffectsBehavioursSegmentsTest, WithoutATableNothingIsWritten) {
  // Set before the first resize, so the table itself is refused, and the ready byte must stay 0
  // with it.
  refuse_ = true;
  fx::kResizeSegmentList(0, 4);
  EXPECT_EQ(ReadU32(kTableWord), 0u);
  EXPECT_EQ(ReadU8(kReady), 0u);
  fx::kAddSegment(0, kA, kB);
  fx::kSetSegmentListIntensity(0, 0.5f);
  fx::kReleasePointPairSlot(0);
  EXPECT_TRUE(frees_.empty());
  // Index 0 is in range, so a missing table is passed over silently and not reported as a bad
  // index.
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(EffectsBehavioursSegmentsTest, ReleasingTwiceChangesNothingTheSecondTime) {
  fx::kResizeSegmentList(4, 2);
  EXPECT_EQ(ReadFloat(List(4) + 8), 1.0f);
  fx::kReleasePointPairSlot(4);
  ASSERT_EQ(frees_.size(), 1u);
  EXPECT_EQ(ReadU32(List(4)), 0u);
  EXPECT_EQ(ReadU32(List(4) + 12), 0u);
  EXPECT_EQ(ReadFloat(List(4) + 8), 0.0f);
  // The intensity can be set without storage. The 0.75 acts as a marker: a second release that ran
  // through would put it back to 0.
  fx::kSetSegmentListIntensity(4, 0.75f);
  fx::kReleasePointPairSlot(4);
  EXPECT_EQ(frees_.size(), 1u);
  EXPECT_EQ(ReadFloat(List(4) + 8), 0.75f);  // no buffer: not even the level changes
  static_assert(fx::kFreeSegmentList.kAddress == 0x82196990);
}

TEST_F(EffectsBehavioursSegmentsTest, TheResetFreesEveryListAndTheTable) {
  fx::kResizeSegmentList(0, 2);
  fx::kResizeSegmentList(3, 2);
  fx::kSetEffectLayerEnabled(0, 1);
  // Fills the three bytes behind the ready flag, then sets the flag itself, so the check for 0
  // below shows that the reset clears the whole word.
  PlantU32(kReady, 0x01020304);
  PlantU8(kReady, 1);
  const uint32_t table = ReadU32(kTableWord);
  fx::kResetSegmentLists();
  // Lists 0 and 3 go first, in index order, and the table last, because the headers with the
  // storage addresses live inside it. The three lists without storage cause no free.
  ASSERT_EQ(frees_.size(), 3u);
  EXPECT_EQ(frees_[0].size, allocations_[1].address);
  EXPECT_EQ(frees_[1].size, allocations_[2].address);
  EXPECT_EQ(frees_[2].size, table);
  // The free receives the table word itself, which is how that word gets cleared.
  EXPECT_EQ(frees_[2].address, kTableWord);
  EXPECT_EQ(ReadU32(kTableWord), 0u);
  EXPECT_EQ(ReadU32(kLayer), 0u);
  EXPECT_EQ(ReadU32(kReady), 0u);
  // The next resize creates a table again.
  fx::kResizeSegmentList(0, 1);
  EXPECT_NE(ReadU32(kTableWord), 0u);
  static_assert(fx::kReleasePointPairSlotTable.kAddress == 0x82196BB8);
  static_assert(fx::kAllocatePointPairSlot.kAddress == 0x82196A80);
  static_assert(fx::kAppendPointPair.kAddress == 0x82196B30);
  static_assert(fx::kCreateSegmentListTable.kAddress == 0x821968A8);
}

}  // namespace
}  // namespace tavo::test

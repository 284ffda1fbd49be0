// The immediate buffers' creation: the five vertex buffers of their lengths, the counters reset,
// the screen ring's constant fields, the quad index buffer; a second call that only clears the
// material slot tables; and a failed creation that stops and leaves the next call to try again.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>

#include "render/passes/passes_api.h"
#include "render_passes_immediate_fixture.h"

namespace tavo::render::passes::test {
namespace {

// Guest addresses of the words that the creation routine reads or writes; the tests plant and read
// them directly.
constexpr uint32_t kRingCount = 0x82B37FE4;
constexpr uint32_t kRingIndex = 0x82B38324;
constexpr uint32_t kRingBuffers = 0x82B38328;
constexpr uint32_t kGaugeFan = 0x82B38330;
constexpr uint32_t kRingData = 0x82B27FD4;

// Replaces the buffer creation, slot clearing and index buffer routines with doubles that record
// their arguments, so a test can check what was requested, in what order and how often.
class ImmediateBuffersTest : public ImmediateTest {
 protected:
  void SetUp() override {
    ImmediateTest::SetUp();
    // These words are zeroed after the base set-up so that the creation path runs; with them
    // filled the call could take the buffers as already made.
    PlantU32(kBuffers, 0);
    PlantU32(kBuffers + 4, 0);
    PlantU32(kQuadIndexBuffer, 0);
    // The value expected later at offset 12 of each prefilled ring vertex.
    PlantFloat(0x820104BC, 0.5f);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821C1D18, [this](uint32_t device, uint32_t length, uint32_t cell, uint32_t) {
          EXPECT_EQ(device, device_);
          lengths_.push_back(length);
          cells_.push_back(cell);
          // The length is recorded before this test, so a failing request is still counted. The
          // cell stays unwritten on failure.
          if (lengths_.size() == fail_at_) return 0x8007000Eu;
          const uint32_t buffer = g::CreateVertexBuffer(length, 0, 0);
          PlantU32(cell, buffer);
          return 0u;
        });
    RegisterDouble<void()>(0x821E3760, [this] { ++slot_clears_; });
    RegisterDouble<uint32_t(uint32_t)>(0x821D3668, [this](uint32_t n) {
      index_units_.push_back(n);
      return 0x4D000001u;
    });
    // Non-zero starting values make a reset to 0 visible, and equally show when a call leaves the
    // counters alone.
    PlantU32(kCount, 5);
    PlantU32(kStart, 3);
    PlantU32(kRingCount, 7);
    PlantU32(kRingIndex, 1);
    PlantU32(kBufferIndex, 1);
    PlantU32(kRingData, 0);
  }

  std::vector<uint32_t> lengths_, cells_, index_units_;
  // Counts from 1; 0 never matches, because the list already holds the current request when it is
  // compared.
  size_t fail_at_ = 0;
  int slot_clears_ = 0;
};

TEST_F(ImmediateBuffersTest, FirstCallCreatesEveryBufferAndFillsTheRingConstants) {
  kCreateImmediateBuffers();
  EXPECT_EQ(slot_clears_, 1);
  // 0x2EE00 is 192000 bytes, or 8000 vertices of 24 bytes; 0x8CA00 is 576000, or 16000 of 36.
  EXPECT_EQ(lengths_, (std::vector<uint32_t>{0x2EE00, 0x2EE00, 0x8CA00, 0x8CA00, 0x900}));
  EXPECT_EQ(cells_, (std::vector<uint32_t>{kBuffers, kBuffers + 4, kRingBuffers, kRingBuffers + 4,
                                           kGaugeFan}));
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(ReadU32(kStart), 0u);
  EXPECT_EQ(ReadU32(kRingCount), 0u);
  EXPECT_EQ(ReadU32(kRingIndex), 0u);
  EXPECT_EQ(ReadU32(kBufferIndex), 1u);  // kept
  EXPECT_EQ(index_units_, std::vector<uint32_t>{10000});
  EXPECT_EQ(ReadU32(kQuadIndexBuffer), 0x4D000001u);
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t buffer = ReadU32(kRingBuffers + 4 * k);
    ASSERT_NE(buffer, 0u);
    const uint32_t data = g::LockVertexBuffer(buffer, 0, 0, 0);
    if (k == 1) { EXPECT_EQ(ReadU32(kRingData), data); }  // the last prefill's lock is kept
    // First, second and last of the 4000 prefilled vertices, 36 bytes apart.
    for (uint32_t i : {0u, 1u, 3999u}) {
      EXPECT_EQ(ReadFloat(data + 36 * i + 8), 0.0f) << k << " " << i;
      EXPECT_EQ(ReadFloat(data + 36 * i + 12), 0.5f) << k << " " << i;
    }
    EXPECT_EQ(ReadU32(data + 36 * 4000 + 12), 0u);  // past the ring's vertices
    g::UnlockVertexBuffer(buffer);
  }
}

TEST_F(ImmediateBuffersTest, SecondCallOnlyClearsTheSlotTables) {
  kCreateImmediateBuffers();
  // Only the creation list is emptied, so the single index buffer request counted below is the
  // first call's.
  lengths_.clear();
  PlantU32(kCount, 40);
  kCreateImmediateBuffers();
  EXPECT_EQ(slot_clears_, 2);
  EXPECT_TRUE(lengths_.empty());
  EXPECT_EQ(index_units_.size(), 1u);
  EXPECT_EQ(ReadU32(kCount), 40u);
}

TEST_F(ImmediateBuffersTest, FailedCreationStopsAndTheNextCallTriesAgain) {
  fail_at_ = 3;  // the first screen ring buffer
  kCreateImmediateBuffers();
  EXPECT_EQ(lengths_.size(), 3u);
  // The counters keep their planted values, so they are reset only after the buffer creations
  // succeed.
  EXPECT_EQ(ReadU32(kCount), 5u);
  EXPECT_EQ(ReadU32(kRingIndex), 1u);
  EXPECT_EQ(ReadU32(kRingData), 0u);
  EXPECT_TRUE(index_units_.empty());
  fail_at_ = 0;
  lengths_.clear();
  kCreateImmediateBuffers();
  // The retry requests all five again, including the two that had succeeded before the failure.
  EXPECT_EQ(lengths_.size(), 5u);
  EXPECT_NE(ReadU32(kRingData), 0u);
}

}  // namespace
}  // namespace tavo::render::passes::test

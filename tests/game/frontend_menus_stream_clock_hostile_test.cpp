// Hostile use of the scrambled record stream and of the frame-time smoothing: an append whose
// bytes are the stream's own buffer while it grows, state words forged between calls, reads into
// destinations across the end of memory, a load over an open write buffer; frame scales of no
// number, infinities and negatives, and ring words left wild.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>

#include "engine_clock_fixture.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/scrambled_stream_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace menus = frontend::menus;
using Bytes = std::vector<uint8_t>;

// The stream's state: +0 key done, +4 key, +8 buffer, +12 capacity, +16 used, +20 length.
constexpr uint32_t kState = 0x82B5AFC0;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kScratchEnd = kScratch + 0x40000;
constexpr uint32_t kData = kScratch + 0x1000;
constexpr uint32_t kOut = kScratch + 0x20000;

Bytes Pattern(size_t n) {
  Bytes out;
  for (size_t k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(1 + k % 251));
  return out;
}

class FrontendMenusStreamHostileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchEnd - kScratch);
    StartCheckingHeaps(4);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    PlantString(kScratch, "z:\\stream.bin");
    PlantString(kScratch + 0x40, "wb");
    PlantString(kScratch + 0x50, "rb");
  }
  void TearDown() override {
    menus::EndScrambled();
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }
  uint32_t Flush() {
    const uint32_t file = vdk::files::Fopen(kScratch, kScratch + 0x40);
    EXPECT_NE(file, 0u);
    const uint32_t result = menus::FlushScrambled(file);
    vdk::files::Fclose(file);
    return result;
  }
  uint32_t Load() {
    const uint32_t file = vdk::files::Fopen(kScratch, kScratch + 0x50);
    EXPECT_NE(file, 0u);
    const uint32_t result = menus::LoadScrambled(file);
    vdk::files::Fclose(file);
    return result;
  }
  std::string FileBytes() const { return tree_.Read("cache/utility/stream.bin"); }
  TempTree tree_;
};

// Appending the buffer's own bytes when they no longer fit: the buffer grows first, and the
// bytes appended are the ones the buffer held before it grew.
TEST_F(FrontendMenusStreamHostileTest, AnAppendOfTheBuffersOwnBytesWhileItGrows) {
  vdk::crt::Srand(1);
  ASSERT_EQ(menus::BeginScrambledWrite(), 1u);
  PlantBytes(kData, Pattern(1000));
  ASSERT_EQ(menus::AppendScrambled(kData, 1, 1000), 1u);
  const uint32_t buffer = ReadU32(kState + 8);
  EXPECT_EQ(menus::AppendScrambled(buffer, 10, 100), 1u);
  EXPECT_EQ(ReadU32(kState + 12), 2048u);
  EXPECT_EQ(ReadU32(kState + 16), 2000u);
  const uint32_t grown = ReadU32(kState + 8);
  EXPECT_EQ(ReadBytes(grown, 1000), Pattern(1000));
  EXPECT_EQ(ReadBytes(grown + 1000, 1000), Pattern(1000));
  // Flushed and loaded back, the file holds both copies.
  EXPECT_EQ(Flush(), 1u);
  ASSERT_EQ(Load(), 1u);
  EXPECT_EQ(ReadU32(kState + 20), 2000u);
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 2000), 2000u);
  EXPECT_EQ(ReadBytes(kOut + 1000, 1000), Pattern(1000));
}

// State words forged between calls: a used count past the capacity writes nothing (and frees the
// buffer); a decoded length past the capacity or a buffer word outside memory reads nothing.
TEST_F(FrontendMenusStreamHostileTest, ForgedStateWordsWriteAndReadNothing) {
  ASSERT_EQ(menus::BeginScrambledWrite(), 1u);
  PlantBytes(kData, Pattern(16));
  ASSERT_EQ(menus::AppendScrambled(kData, 1, 16), 1u);
  PlantU32(kState + 16, 0x10000);
  EXPECT_EQ(Flush(), 0u);
  EXPECT_EQ(FileBytes(), "");
  EXPECT_EQ(ReadU32(kState + 8), 0u);

  ASSERT_EQ(menus::BeginScrambledWrite(), 1u);
  ASSERT_EQ(menus::AppendScrambled(kData, 1, 16), 1u);
  EXPECT_EQ(Flush(), 1u);
  ASSERT_EQ(Load(), 1u);
  PlantBytes(kOut, Bytes(32, 0xEE));
  PlantU32(kState + 20, 0x100000);  // length past the 1,024-byte capacity
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 16), 0u);
  const uint32_t buffer = ReadU32(kState + 8);
  PlantU32(kState + 20, 16);
  PlantU32(kState + 8, 0x50000000);
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 16), 0u);
  EXPECT_EQ(ReadBytes(kOut, 32), Bytes(32, 0xEE));
  PlantU32(kState + 8, buffer);
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 16), 16u);
  EXPECT_EQ(ReadBytes(kOut, 16), Pattern(16));
}

// A destination that straddles the end of memory gets nothing and the position stays; one that
// ends with memory gets the bytes.
TEST_F(FrontendMenusStreamHostileTest, AReadAcrossTheEndOfMemoryCopiesNothing) {
  ASSERT_EQ(menus::BeginScrambledWrite(), 1u);
  PlantBytes(kData, Pattern(8));
  ASSERT_EQ(menus::AppendScrambled(kData, 1, 8), 1u);
  EXPECT_EQ(Flush(), 1u);
  ASSERT_EQ(Load(), 1u);
  EXPECT_EQ(menus::ReadScrambled(kScratchEnd - 4, 2, 4), 0u);
  EXPECT_EQ(ReadU32(kState + 16), 0u);
  EXPECT_EQ(menus::ReadScrambled(kScratchEnd - 8, 2, 4), 4u);
  EXPECT_EQ(ReadBytes(kScratchEnd - 8, 8), Pattern(8));
}

// A load over a buffer still being written replaces it (the old block is freed, nothing leaks
// into the decoded bytes).
TEST_F(FrontendMenusStreamHostileTest, ALoadOverAnOpenWriteBufferReplacesIt) {
  ASSERT_EQ(menus::BeginScrambledWrite(), 1u);
  PlantBytes(kData, Pattern(8));
  ASSERT_EQ(menus::AppendScrambled(kData, 1, 8), 1u);
  EXPECT_EQ(Flush(), 1u);
  ASSERT_EQ(menus::BeginScrambledWrite(), 1u);
  ASSERT_EQ(menus::AppendScrambled(kData, 1, 4), 1u);
  ASSERT_EQ(Load(), 1u);
  EXPECT_EQ(ReadU32(kState + 20), 8u);
  EXPECT_EQ(ReadU32(kState + 12), 1024u);
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 100), 8u);
  EXPECT_EQ(ReadBytes(kOut, 8), Pattern(8));
}

class FrontendMenusClockHostileTest : public EngineClockFixture {};

// low = 0.5 x scale, high = 4 x low; the sample is truncated toward zero with saturation, as the
// console converts: no number gives the most negative integer, infinities the end of their sign.
TEST_F(FrontendMenusClockHostileTest, FrameScalesOfNoNumberOrInfinitySaturateTheSample) {
  struct Case {
    uint32_t scale_bits;
    int32_t frame_ms;
    float sample;
  };
  const Case cases[] = {
      {0x7F800000, 10, 2147483648.0f},   // +inf: below low, low saturates
      {0xFF800000, 10, -2147483648.0f},  // -inf: high -inf saturates
      {0x7FC00000, 10, -2147483648.0f},  // no number: neither compare holds
      // The scale is the frame time in seconds, and the lower clamp factor 500 turns it into
      // milliseconds (half a frame): a quarter of a second gives low 125, high 500.
      {0xBE800000, 10, -500.0f},        // -0.25: low -125, high -500
      {0x3E800000, INT32_MIN, 125.0f},  // 0.25: the most negative time is below low
      {0x3E800000, INT32_MAX, 500.0f},
      {0x7F7FFFFF, INT32_MAX, 2147483648.0f},  // the largest float: low saturates
  };
  for (const Case& c : cases) {
    PlantU32(kRingIndex, 3);
    PlantU32(kRingSamples, 0);
    PlantU32(kFrameScale, c.scale_bits);
    PlantU32(kFrameMs, static_cast<uint32_t>(c.frame_ms));
    menus::kUpdateFrameTime();
    EXPECT_EQ(ReadFloat(kRing + 12), c.sample) << std::hex << c.scale_bits << " " << c.frame_ms;
    EXPECT_EQ(ReadU32(kRingIndex), 4u);
  }
}

// Five saturated samples: A x the sum saturates too.
TEST_F(FrontendMenusClockHostileTest, FiveSaturatedSamplesGiveTheLargestResult) {
  for (uint32_t i = 0; i < 5; ++i) PlantFloat(kRing + 4 * i, 2147483648.0f);
  PlantU32(kRingSamples, 5);
  PlantU32(kRingIndex, 0);
  PlantU32(kFrameScale, 0x7F800000);
  PlantU32(kFrameMs, 0);
  EXPECT_EQ(menus::kUpdateFrameTime(), 0x7FFFFFFFu);
  EXPECT_EQ(ReadU32(kRingSamples), 5u);
}

}  // namespace
}  // namespace tavo::test

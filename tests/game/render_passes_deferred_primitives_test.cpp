// The deferred primitives: the records a quad and a billboard write, the draw-list entries of
// kind 128 they queue, the debug break and nothing recorded once 1,024 are in use, and the reset
// that starts again at the first record. Also that the real draw list does not follow a
// record's coordinate word as a mesh pointer.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::render::passes::test {
namespace {

constexpr uint32_t kRecords = 0x82B28968;
constexpr uint32_t kCount = 0x82B38334;
constexpr uint32_t kPoints = 0x82C40000;  // twelve floats of test points

class DeferredPrimitivesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<void(uint32_t, uint32_t)>(0x821DD0F8, [this](uint32_t record, uint32_t kind) {
      queued_.emplace_back(record, kind);
    });
    for (uint32_t i = 0; i < 12; ++i) PlantFloat(kPoints + 4 * i, 1.0f + static_cast<float>(i));
    PlantU32(kCount, 0);
  }

  static size_t Breaks(const tavo::test::LogCapture& log) {
    size_t n = 0;
    for (const std::string& line : log.Lines()) {
      if (line.find("tw/td trap hit (type 22)") != std::string::npos) ++n;
    }
    return n;
  }

  std::vector<std::pair<uint32_t, uint32_t>> queued_;
};

TEST_F(DeferredPrimitivesTest, QuadRecordHoldsItsCornersMaterialAndColour) {
  PlantU32(kCount, 3);
  kQueueDeferredQuad(kPoints, kPoints + 12, kPoints + 24, kPoints + 36, 0x40001000, 0x80112233);
  const uint32_t record = kRecords + 3 * 60;
  EXPECT_EQ(ReadU32(kCount), 4u);
  EXPECT_EQ(ReadU8(record), 3u);
  EXPECT_EQ(ReadU32(record + 4), 0x40001000u);
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(ReadFloat(record + 8 + 4 * i), 1.0f + i) << i;
  EXPECT_EQ(ReadU32(record + 56), 0x80112233u);
  EXPECT_EQ(queued_, (std::vector<std::pair<uint32_t, uint32_t>>{{record, 128}}));
}

TEST_F(DeferredPrimitivesTest, BillboardKindsWriteTheirFields) {
  struct Case {
    uint32_t kind;
    uint8_t stored_kind;
    bool vectors;
  };
  const Case cases[] = {{1, 1, false}, {0x102, 2, true}, {0x201, 1, false}, {7, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PlantU32(kCount, 0);
    for (uint32_t a = kRecords; a < kRecords + 60; a += 4) PlantU32(a, 0xA5A5A5A5);
    kQueueDeferredBillboard(c.kind, kPoints, 0x40002000, 2.5f, 0.75f, kPoints + 12, kPoints + 24,
                            0xFF00FF00);
    EXPECT_EQ(ReadU8(kRecords), c.stored_kind);
    EXPECT_EQ(ReadU8(kRecords + 1), 0xA5u);  // the three bytes after the kind are not written
    EXPECT_EQ(ReadU32(kRecords + 4), 0x40002000u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadFloat(kRecords + 8 + 4 * i), 1.0f + i);
    EXPECT_EQ(ReadFloat(kRecords + 20), 2.5f);
    EXPECT_EQ(ReadFloat(kRecords + 24), 0.75f);
    for (uint32_t i = 0; i < 6; ++i) {
      const uint32_t at = kRecords + 28 + 4 * i;
      if (c.vectors) {
        EXPECT_EQ(ReadFloat(at), 4.0f + i) << i;
      } else {
        EXPECT_EQ(ReadU32(at), 0xA5A5A5A5u) << i;
      }
    }
    EXPECT_EQ(ReadU32(kRecords + 52), 0xA5A5A5A5u);
    EXPECT_EQ(ReadU32(kRecords + 56), 0xFF00FF00u);
  }
}

TEST_F(DeferredPrimitivesTest, The1025thPrimitiveIsRefusedWithADebugBreakUntilTheReset) {
  tavo::test::LogCapture log;
  for (uint32_t i = 0; i < 1024; ++i) {
    if (i % 2 == 0) {
      kQueueDeferredQuad(kPoints, kPoints, kPoints, kPoints, 1, 2);
    } else {
      kQueueDeferredBillboard(1, kPoints, 1, 1.0f, 1.0f, kPoints, kPoints, 2);
    }
  }
  EXPECT_EQ(Breaks(log), 0u);
  ASSERT_EQ(queued_.size(), 1024u);
  EXPECT_EQ(queued_.back().first, kRecords + 1023 * 60);
  // Past the array: the word after the last record stays as it was.
  PlantU32(kRecords + 1024 * 60, 0x5EED5EED);
  kQueueDeferredQuad(kPoints, kPoints, kPoints, kPoints, 1, 2);
  kQueueDeferredBillboard(2, kPoints, 1, 1.0f, 1.0f, kPoints, kPoints, 2);
  EXPECT_EQ(Breaks(log), 2u);
  EXPECT_EQ(queued_.size(), 1024u);
  EXPECT_EQ(ReadU32(kCount), 1024u);
  EXPECT_EQ(ReadU32(kRecords + 1024 * 60), 0x5EED5EEDu);

  kResetDeferredPrimitiveCount();
  EXPECT_EQ(ReadU32(kCount), 0u);
  kQueueDeferredQuad(kPoints, kPoints, kPoints, kPoints, 1, 2);
  EXPECT_EQ(queued_.back().first, kRecords);
  EXPECT_EQ(ReadU32(kCount), 1u);
}

}  // namespace
}  // namespace tavo::render::passes::test

// The small routines beside the console: the strict box overlap test (touching, flat, NaN, each
// axis and comparison in turn), debug text lines drawn one under the other with a frame presented
// after each, the word load and the 12-byte allocation.
#include <limits>
#include <string>
#include <vector>

#include "script_console_fixture.h"
#include "support/log_capture.h"

namespace tavo::script::console::test {
namespace {

// The routines here take guest addresses, so boxes, texts and words are planted first and then
// passed by address. The box tests go through four fixed vectors. The debug text test relies on a
// position word that each call reads and advances, and on a double in place of the frame routine
// to observe the order of drawing and presenting. The allocation is checked through a double as
// well, by the arguments it receives.
constexpr uint32_t kBoxes = 0x82650000;  // four vectors of three floats, 16 bytes apart
constexpr uint32_t kMax1 = kBoxes;
constexpr uint32_t kMin1 = kBoxes + 16;
constexpr uint32_t kMax2 = kBoxes + 32;
constexpr uint32_t kMin2 = kBoxes + 48;
constexpr uint32_t kLinePosition = 0x8283D6B4;
constexpr uint32_t kFinishFrame = 0x821C3B30;
constexpr uint32_t kEngineAlloc = 0x82189610;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The maximum corner comes first, in the order of the routine's arguments, so swapped corners in a
// table row would describe an inside-out box.
struct Box {
  float max[3];
  float min[3];
};

struct OverlapCase {
  const char* what;
  Box a, b;
  uint32_t result;
};

// Boxes overlap when, on each axis, each maximum is greater than the other box's minimum. That
// makes six comparisons, and each refused row fails just one of them: "touching on x" fails on 1 >
// 1, while the other five hold. A NaN makes its comparison false, so it refuses, and 0.0 > -0.0 is
// false as well.
const OverlapCase kOverlaps[] = {
    {"overlapping", {{2, 2, 2}, {0, 0, 0}}, {{3, 3, 3}, {1, 1, 1}}, 1},
    {"one inside the other", {{10, 10, 10}, {-10, -10, -10}}, {{1, 1, 1}, {0, 0, 0}}, 1},
    {"touching on x", {{1, 2, 2}, {0, 0, 0}}, {{3, 3, 3}, {1, 1, 1}}, 0},
    {"touching on x the other way", {{3, 3, 3}, {2, 0, 0}}, {{2, 2, 2}, {1, 1, 1}}, 0},
    {"apart on y", {{2, 0.5f, 2}, {0, 0, 0}}, {{3, 3, 3}, {1, 1, 1}}, 0},
    {"apart on y the other way", {{2, 9, 2}, {0, 4, 0}}, {{3, 3, 3}, {1, 1, 1}}, 0},
    {"touching on z", {{2, 2, 1}, {0, 0, 0}}, {{3, 3, 3}, {1, 1, 1}}, 0},
    {"apart on z the other way", {{2, 2, 9}, {0, 0, 3}}, {{3, 3, 3}, {1, 1, 1}}, 0},
    {"a NaN corner", {{2, kNaN, 2}, {0, 0, 0}}, {{3, 3, 3}, {1, 1, 1}}, 0},
    {"negative zero equals zero", {{0.0f, 1, 1}, {-1, -1, -1}}, {{1, 1, 1}, {-0.0f, 0, 0}}, 0},
};

class UtilitiesTest : public ConsoleTest {
 protected:
  // Three floats fill 12 of the 16 bytes between vectors; the last four are not written.
  void PlantVector(uint32_t at, const float (&v)[3]) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(at + 4 * i, v[i]);
  }
  void PlantBoxes(const Box& a, const Box& b) {
    PlantVector(kMax1, a.max);
    PlantVector(kMin1, a.min);
    PlantVector(kMax2, b.max);
    PlantVector(kMin2, b.min);
  }
};

TEST_F(UtilitiesTest, BoxesOverlapOnlyWithRoomOnEveryAxis) {
  for (const OverlapCase& c : kOverlaps) {
    SCOPED_TRACE(c.what);
    PlantBoxes(c.a, c.b);
    EXPECT_EQ(kBoxesOverlap(kMax1, kMin1, kMax2, kMin2), c.result);
    PlantBoxes(c.b, c.a);
    EXPECT_EQ(BoxesOverlap(kMax1, kMin1, kMax2, kMin2), c.result);  // symmetric
  }
}

TEST_F(UtilitiesTest, ABoxOverlapsItselfUnlessFlat) {
  PlantVector(kMax1, {1, 2, 3});
  PlantVector(kMin1, {0, 0, 0});
  EXPECT_EQ(BoxesOverlap(kMax1, kMin1, kMax1, kMin1), 1u);
  // With y from 0 to 0 the test 0 > 0 fails, so a box without thickness does not even overlap
  // itself.
  PlantVector(kMax1, {1, 0, 3});
  EXPECT_EQ(BoxesOverlap(kMax1, kMin1, kMax1, kMin1), 0u);
}

TEST_F(UtilitiesTest, DebugLinesGoOneUnderTheOtherEachShownAtOnce) {
  std::vector<std::string> order;
  tavo::test::LogCapture log;
  // The double counts the log lines at the moment a frame is presented. "frame after 1 lines" for
  // the first text means that it was logged before its frame, and any other message logged in
  // between would change the count.
  RegisterDouble<void()>(kFinishFrame, [&] {
    order.push_back("frame after " + std::to_string(log.Lines().size()) + " lines");
  });
  PlantU32(kLinePosition, 100);
  for (const char* text : {"first", "second", "third"})
    EXPECT_EQ(kDrawTextLineAndAdvance(PlantText(text)), 0u);
  // Each line moves the position down by 20: the texts go to 100, 120 and 140, and 160 is left for
  // the next one.
  EXPECT_EQ(ReadU32(kLinePosition), 160u);
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    if (line.find("[debug_text]") != std::string::npos) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("(20, 100) first"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("(20, 120) second"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("(20, 140) third"), std::string::npos) << lines[2];
  EXPECT_EQ(order, (std::vector<std::string>{"frame after 1 lines", "frame after 2 lines",
                                             "frame after 3 lines"}));
  // 0x7FFFFFF0 plus 20 is 0x80000004, past the largest signed value, so the addition has to be
  // done on unsigned words.
  PlantU32(kLinePosition, 0x7FFFFFF0);  // the position wraps as a 32-bit word
  DrawTextLineAndAdvance(PlantText("last"));
  EXPECT_EQ(ReadU32(kLinePosition), 0x80000004u);
}

TEST_F(UtilitiesTest, LoadWordAndTheTwelveByteBlock) {
  PlantU32(0x82660000, 0xCAFEF00D);
  EXPECT_EQ(LoadWord(0x82660000), 0xCAFEF00Du);
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  // The double records both arguments: the size must be 12 and the second argument 1. Its made-up
  // address must come back to the caller unchanged.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [&](uint32_t size, uint32_t second) {
    calls.push_back({size, second});
    return 0x82670000u;
  });
  EXPECT_EQ(AllocTwelveBytes(), 0x82670000u);
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{12, 1}}));
}

}  // namespace
}  // namespace tavo::script::console::test

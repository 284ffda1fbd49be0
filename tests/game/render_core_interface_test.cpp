// The renderer interface's fixed answers, hooks and forwarding entry through the function table,
// its answers and hooks without entries, and the debug memory report.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "render/core/services/services_records.h"
#include "support/guest_test.h"

namespace tavo::render::core {
namespace {

// The tests reach the renderer's functions in two ways, by guest address through vdk::guest::Call
// and by their C++ names, and judge them by what they return and by what they leave in guest
// memory. Each test plants known words first, makes its calls and reads the words back, so a stray
// write shows up as a changed pattern.
class RendererInterfaceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Comes after the base set-up and before any test body, because the tests call functions by
    // guest address.
    InstallRegisteredFunctions();
  }
};

TEST_F(RendererInterfaceTest, FixedAnswersThroughTheFunctionTable) {
  struct Case {
    const char* what;
    uint32_t address;
    uint32_t arguments[2];
    uint32_t expected;
  };
  // Each address is called with zero and with non-zero arguments, so an answer that depended on
  // its arguments would fail one of the two rows.
  const Case cases[] = {
      {"one", 0x821BD178, {0, 0}, 1},
      {"one, any word", 0x821BD178, {0xFFFFFFFF, 0}, 1},
      {"one B", 0x821BD180, {7, 0x82600000}, 1},
      {"one B, no buffer", 0x821BD180, {0, 0}, 1},
      {"hundred", 0x821BD100, {0x82600010, 0x82600020}, 100},
      {"hundred, null words", 0x821BD100, {0, 0}, 100},
  };
  constexpr uint32_t kBuffer = 0x82600000;
  for (const Case& c : cases) {
    // Planted again for each case, so a write made by one call is reported under that case and not
    // under the next.
    PlantU32(kBuffer, 0xA5A5A5A5);
    const uint32_t answer =
        vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(c.address, c.arguments[0], c.arguments[1]);
    EXPECT_EQ(answer, c.expected) << c.what;
    EXPECT_EQ(ReadU32(kBuffer), 0xA5A5A5A5u) << c.what << ": the buffer is not written";
  }
  // And through the declared entries the script built-ins call.
  EXPECT_EQ(kFixedAnswerOne(3), 1u);
  EXPECT_EQ(kFixedAnswerOneB(3, kBuffer), 1u);
  EXPECT_EQ(kFixedAnswerHundred(1, 2), 100u);
}

TEST_F(RendererInterfaceTest, AnswersWithoutEntries) {
  struct Case {
    const char* what;
    uint32_t (*query)();
    uint32_t expected;
  };
  const Case cases[] = {
      {"zero", &QueryRendererZero, 0},
      {"zero B", &QueryRendererZeroB, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.query(), c.expected) << c.what;
}

TEST_F(RendererInterfaceTest, HooksAreCallableAndTouchNothing) {
  // Every stub word and the memory report words keep what they hold.
  constexpr uint32_t kWords = 0x82B7D0E0, kWordBytes = 24;
  // Six words, each holding its own offset (0x5A000000, 0x5A000004, up to 0x5A000014), so a word
  // copied from its neighbour is noticed as well as one cleared.
  for (uint32_t i = 0; i < kWordBytes; i += 4)
    PlantU32(kWords + i, 0x5A000000 + i);
  kMainLoopRendererHookA(15);
  kMainLoopRendererHookA(10);
  kMainLoopRendererHookB();
  vdk::guest::Call<void(uint32_t)>(0x821BD108, 0);
  vdk::guest::Call<void()>(0x821BD150);
  SceneDriverHookA();
  SceneDriverHookB();
  SceneDriverHookC();
  SceneDriverHookD();
  RendererInterfaceNoOp();
  for (uint32_t i = 0; i < kWordBytes; i += 4)
    EXPECT_EQ(ReadU32(kWords + i), 0x5A000000 + i) << i;
}

TEST_F(RendererInterfaceTest, ForwardSceneDrawPassesItsFourWordsUnchanged) {
  std::vector<std::vector<uint32_t>> seen;
  // The double takes the place of the draw function and records its arguments. It holds seen by
  // reference, so seen has to outlive the calls below.
  RegisterDouble(kDrawMaterialTriangle,
                 [&](uint32_t view, uint32_t corners, uint32_t uvs, uint32_t material) {
                   seen.push_back({view, corners, uvs, material});
                 });
  // The zeros and the all-ones view show that no word is checked, replaced or used to drop the
  // call.
  const std::vector<std::vector<uint32_t>> calls = {
      {0, 0x82600000, 0x82600030, 0x82700000},
      {0xFFFFFFFF, 0x82600100, 0x82600200, 0},
      {3, 0, 0, 0x82700040},
  };
  for (const auto& c : calls)
    kForwardSceneDraw(c[0], c[1], c[2], c[3]);
  // Comparing the whole lists also proves one forwarded call per entry, in the same order.
  EXPECT_EQ(seen, calls);
}

// Code 999 stores the current figure and leaves the count alone; code 1000 adds one while the
// figure equals the baseline and sets the count to 0 when it differs. From 5 the count runs 5, 6,
// 7, 7, 7, 0, 0, 1.
TEST_F(RendererInterfaceTest, MemoryReportBaselineAndCount) {
  const auto words = kMemoryReportWords;
  struct Step {
    const char* what;
    uint32_t code;
    bool move_baseline;  // the baseline planted away from the current figure first
    uint32_t count_after;
  };
  // Nothing is allocated between the steps, so the figure stays where 999 took it.
  const Step steps[] = {
      {"the baseline taken", 999, false, 5},
      {"a report counted", 1000, false, 6},
      {"another counted", 1000, false, 7},
      {"the code 0 does nothing", 0, false, 7},
      {"another code only reads", 1001, false, 7},
      {"a moved figure restarts the count", 1000, true, 0},
      {"the baseline taken again", 999, false, 0},
      {"counted from there", 1000, false, 1},
  };
  // Starts above zero so that the first step can tell a count left alone from one reset.
  words->count = 5;
  words->baseline = 0x12345678;
  for (const Step& s : steps) {
    const uint32_t before = words->baseline;
    // Flipping the top bit always gives a different value, which imitates a changed figure without
    // allocating anything.
    if (s.move_baseline) words->baseline = before ^ 0x80000000u;
    ReportMemory(s.code);
    EXPECT_EQ(static_cast<uint32_t>(words->count), s.count_after) << s.what;
    if (s.code == 0 || s.code == 1001) {
      EXPECT_EQ(static_cast<uint32_t>(words->baseline), before) << s.what;
    }
  }
  EXPECT_NE(static_cast<uint32_t>(words->baseline), 0x12345678u)
      << "the baseline is the figure of the statistics";
}

}  // namespace
}  // namespace tavo::render::core

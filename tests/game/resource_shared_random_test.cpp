// The table of random numbers: normalisation, channels, cursors, the scalar draws with and without
// the stir, the vector draws, and a table filled from a seeded generator.
#include <bit>

#include <vdkruntime/crt/random.h>

#include "engine/memory/memory_api.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::resource::shared::test {
namespace {

// Checks the random-number table at kTable: the entry count at +0, a cursor word for each channel
// from +4, the range at +208, its reciprocal at +212 and the address of the entries at +216.
// NormaliseRandomTable has to run after raw entries are planted, because the draws scale by the
// range it stores. A draw maps the entry under its channel's cursor into the caller's bounds and
// then moves that cursor. Scalar draws step by 1 plus kStir mod 255, vector draws by one entry for
// each component.
constexpr uint32_t kTable = 0x82C6C080;
constexpr uint32_t kStir = 0x82B3C72C;
constexpr uint32_t kModule = 0x82839514;
constexpr uint32_t kEntries = 0x82C70000;
constexpr uint32_t kVectors = 0x82C71000;

class RandomTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocs_.push_back({size, use_second});
      // Each request gets the same block, so a test can hold one allocated table at a time.
      return kEntries;
    });
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     raised_.push_back({fatal_below, module, context, code, a, b, c, extra});
                   });
    RegisterDouble(script::errors::kClearError, [this](uint32_t context) {
      // Clears go into the same list as raised errors, marked 0xC1EA, so that a test can check the
      // order of the two.
      raised_.push_back({0xC1EA, 0, context});
    });
  }
  // A table of these raw entries, normalised.
  void Plant(std::initializer_list<uint32_t> entries) {
    PlantU32(kTable, static_cast<uint32_t>(entries.size()));
    PlantU32(kTable + 216, kEntries);
    uint32_t i = 0;
    for (uint32_t e : entries)
      PlantU32(kEntries + 4 * i++, e);
    // Normalisation reads the count, the address and the entries, so it comes after all three are
    // planted.
    NormaliseRandomTable();
  }
  uint32_t CursorOf(uint32_t channel) const { return ReadU32(kTable + 4 + 4 * channel); }
  uint32_t EntryOf(uint32_t i) const { return ReadU32(kEntries + 4 * i); }

  std::vector<std::pair<uint32_t, uint32_t>> allocs_;
  std::vector<std::array<uint32_t, 8>> raised_;
};

TEST_F(RandomTest, NormalisationShiftsTheSmallestEntryToZero) {
  // A cursor left at 2 shows that normalisation also sends cursors back to 0.
  PlantU32(kTable + 4 + 4 * 7, 2);
  Plant({7, 3, 9});
  EXPECT_EQ(EntryOf(0), 4u);
  EXPECT_EQ(EntryOf(1), 0u);
  EXPECT_EQ(EntryOf(2), 6u);
  // The range is largest minus smallest plus one: 9 - 3 + 1 = 7.
  EXPECT_EQ(ReadU32(kTable + 208), 7u);
  EXPECT_EQ(ReadU32(kTable + 212), std::bit_cast<uint32_t>(1.0f / 7.0f));
  EXPECT_EQ(CursorOf(7), 0u);
}

TEST_F(RandomTest, ScalarDrawsReadTheCursorsEntryAndStepByOne) {
  Plant({7, 3, 9});
  // These fit the width 6 times the entry over the range 7, cut to an integer: entry 4 gives 3.4,
  // entry 0 gives 0 and entry 6 gives 5.1, so even the largest entry stays below hi.
  const int32_t expected[] = {3, 0, 5};
  const uint32_t cursors[] = {1, 2, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kRandomInt(4, 0, 6), expected[i]) << i;
    EXPECT_EQ(CursorOf(4), cursors[i]) << i;
  }
  EXPECT_EQ(kRandomIntB(4, 0, 6), 3);  // the second entry point
  // Equal bounds give lo, yet the draw still uses up an entry: the cursor goes from 1 to 2.
  EXPECT_EQ(kRandomInt(4, 5, 5), 5);
  EXPECT_EQ(CursorOf(4), 2u);
  EXPECT_EQ(RandomByte(5, 0x10, 0x16), 0x13);  // entry 4 of 7 + 1 over 8: 3
  EXPECT_EQ(RandomByte(5, 250, 255), 250);     // entry 0
  EXPECT_EQ(RandomByte(5, 255, 255), 255);     // the low 8 bits of lo + 0
}

TEST_F(RandomTest, TheStirLengthensTheStepAndAStepPastTheEndRestartsAtZero) {
  std::vector<uint32_t> entries(100);
  for (uint32_t i = 0; i < 100; ++i)
    entries[i] = i;
  // Plant takes an initializer list, so this longer table is written by hand in the same order;
  // its smallest entry is 0, and normalising leaves the values as they are.
  PlantU32(kTable, 100);
  PlantU32(kTable + 216, kEntries);
  for (uint32_t i = 0; i < 100; ++i)
    PlantU32(kEntries + 4 * i, i);
  NormaliseRandomTable();
  PlantU32(kStir, 300);  // 300 mod 255 = 45: steps of 46
  kRandomInt(0, 0, 10);
  EXPECT_EQ(CursorOf(0), 46u);
  kRandomInt(0, 0, 10);
  EXPECT_EQ(CursorOf(0), 92u);
  kRandomInt(0, 0, 10);
  EXPECT_EQ(CursorOf(0), 0u);  // 138 is past the end: 0, not 38
}

TEST_F(RandomTest, FloatDrawsFallFromLoUpToHi) {
  Plant({7, 3, 9});
  EXPECT_EQ(kRandomFloat(0, 0.0f, 7.0f), 4.0f);  // entry 4 x 7 / 7
  EXPECT_EQ(kRandomFloat(0, 1.0f, 8.0f), 1.0f);  // entry 0
  // The entry here is 6, but a width of 0 leaves lo; this third draw also takes the cursor past
  // the end and back to 0.
  EXPECT_EQ(kRandomFloat(0, 2.0f, 2.0f), 2.0f);
  EXPECT_EQ(CursorOf(0), 0u);
}

// The last product and the addition of lo must be one fused step. Single(0.1) exceeds 0.1 by about
// 1.49e-9, and ten times that is the 2^-26 expected here as bits 0x32800000.
TEST_F(RandomTest, FloatDrawsRoundTheScaleAndTheLowBoundOnce) {
  Plant({5, 0, 9});  // range 10, scale single(0.1)
  // 2 x 5 = 10; 10 x single(0.1) - 1 is 2^-26 when rounded once, 0 when the product is rounded
  // on its own first.
  EXPECT_EQ(std::bit_cast<uint32_t>(kRandomFloat(0, -1.0f, 1.0f)), 0x32800000u);
}

TEST_F(RandomTest, CursorsArePositionedAdvancedAndReset) {
  Plant({1, 2, 3, 4, 5});
  // A negative position becomes 0, while one past the end wraps by the count: 7 mod 5 = 2.
  SetRandomCursor(3, -1);
  EXPECT_EQ(CursorOf(3), 0u);
  SetRandomCursor(3, 7);  // N + 2
  EXPECT_EQ(CursorOf(3), 2u);
  // The entry at cursor 2 was 3 and is 2 after normalisation; peeking leaves the cursor where it
  // is.
  EXPECT_EQ(PeekRandomEntry(3), 2u);
  EXPECT_EQ(CursorOf(3), 2u);
  // Channel 9 is moved off 0 as a witness that the advance below resets other channels too.
  SetRandomCursor(9, 3);
  SetRandomCursor(3, 4);
  AdvanceRandomCursor(3);  // at N - 1: every cursor goes back to 0
  EXPECT_EQ(CursorOf(3), 0u);
  EXPECT_EQ(CursorOf(9), 0u);
}

TEST_F(RandomTest, ChannelsAreNumberedUpToFiftyAndTheNextRequestIsFatal) {
  PlantU8(kModule, 0xFF);
  RegisterDouble(script::errors::kInitErrorRecords, [] { return uint8_t{12}; });
  InitRandomModule();
  EXPECT_EQ(ReadU8(kModule), 12);
  for (uint32_t i = 0; i < 50; ++i)
    ASSERT_EQ(kAllocRandomChannel(), i);
  EXPECT_TRUE(raised_.empty());
  EXPECT_EQ(kAllocRandomChannel(), 49u);  // never a channel past the cursors
  // The pending error is cleared before code 5 is raised; 5 lies below the fatal bound 7, and 12
  // is the module number set above.
  EXPECT_EQ(raised_, (std::vector<std::array<uint32_t, 8>>{
                         {0xC1EA, 0, 0}, {7, 12, 0, 5, 0xFFFFFFFFu, 255, 255, 0}}));
  // Initialising again restarts the channel numbering at 0.
  InitRandomModule();
  EXPECT_EQ(kAllocRandomChannel(), 0u);
  EXPECT_EQ(ReadU8(kModule), 12);
}

TEST_F(RandomTest, VectorDrawsTakeConsecutiveEntriesWithoutTheStir) {
  Plant({0, 1});
  // With the stir a step would be 78 entries, so the cursors checked below show that vector draws
  // leave it out.
  PlantU32(kStir, 77);
  const Floats min(kVectors), max(kVectors + 64), out(kVectors + 128);
  for (int i = 0; i < 9; ++i) {
    PlantFloat(kVectors + 4 * i, static_cast<float>(i));
    PlantFloat(kVectors + 64 + 4 * i, static_cast<float>(i + 4));
  }
  EXPECT_EQ(RandomVector3(2, min, max, out), out.address());
  // Entries 0, 1, 0 over range 2: min + 4 x e / 2.
  EXPECT_EQ(ReadU32(out.address()), std::bit_cast<uint32_t>(0.0f));
  EXPECT_EQ(ReadU32(out.address() + 4), std::bit_cast<uint32_t>(3.0f));
  EXPECT_EQ(ReadU32(out.address() + 8), std::bit_cast<uint32_t>(2.0f));
  // Three steps from 0 through two entries end on 1, where the nine-component draw then starts.
  EXPECT_EQ(CursorOf(2), 1u);
  RandomVector9(2, min, max, out);  // entries 1, 0, 1, 0, 1, 0, 1, 0, 1
  for (int i = 0; i < 9; ++i) {
    const float e = (i % 2 == 0) ? 1.0f : 0.0f;
    // The span is 4 and the range 2, so an entry of 1 adds 2 to the minimum i.
    EXPECT_EQ(ReadU32(out.address() + 4 * i), std::bit_cast<uint32_t>(i + 2.0f * e)) << i;
  }
  EXPECT_EQ(CursorOf(2), 0u);
}

TEST_F(RandomTest, VectorComponentsRoundTheSpanTimesTheEntryBeforeTheScale) {
  Plant({7, 0, 9});  // range 10, scale single(0.1)
  const Floats min(kVectors), max(kVectors + 64), out(kVectors + 128);
  for (int i = 0; i < 3; ++i) {
    // The middle component meets entry 0 and must return its minimum exactly, whatever its span of
    // 6.5.
    PlantFloat(kVectors + 4 * i, i == 1 ? 0.5f : 0.0f);
    PlantFloat(kVectors + 64 + 4 * i, i == 1 ? 7.0f : 3.0f);
  }
  RandomVector3(0, min, max, out);
  // (3 x 7) x 0.1 is 0x40066667 in single steps; 3 x (7 x 0.1) would be 0x40066666.
  EXPECT_EQ(ReadU32(out.address()), 0x40066667u);
  EXPECT_EQ(ReadU32(out.address() + 4), std::bit_cast<uint32_t>(0.5f));
  EXPECT_EQ(ReadU32(out.address() + 8), 0x402CCCCDu);
}

TEST_F(RandomTest, ATableIsDrawnFromTheSeededGeneratorAndNormalised) {
  CreateRandomTable(4);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{16, 0}}));
  EXPECT_EQ(ReadU32(kTable), 4u);
  EXPECT_EQ(ReadU32(kTable + 216), kEntries);
  // The same draws again from the seed the fill used: the generator's step worked by hand.
  uint32_t seed = vdk::crt::RandSeed();
  // RandSeed gives the state after the fill's four draws; undoing a step means subtracting the
  // increment, then multiplying by the inverse of 214013 modulo 2^32.
  for (int i = 0; i < 4; ++i)
    seed = (seed - 2531011u) * 0xB9B33155u;  // 214013 inverted
  uint32_t values[4];
  uint32_t s = seed;
  for (uint32_t& v : values) {
    s = s * 214013u + 2531011u;
    // A draw is bits 16 to 30 of the new state, so raw values run from 0 to 32767.
    v = (s >> 16) & 0x7FFF;
  }
  const uint32_t smallest = *std::min_element(values, values + 4);
  const uint32_t largest = *std::max_element(values, values + 4);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(EntryOf(i), values[i] - smallest) << i;
  EXPECT_EQ(ReadU32(kTable + 208), largest - smallest + 1);
}

TEST_F(RandomTest, DrawsWithoutATableGiveLo) {
  // A count and an address of zero must get through normalisation, and both draws then return lo
  // as there is no entry to scale.
  PlantU32(kTable, 0);
  PlantU32(kTable + 216, 0);
  NormaliseRandomTable();
  EXPECT_EQ(kRandomInt(0, 3, 9), 3);
  EXPECT_EQ(kRandomFloat(0, 1.5f, 2.5f), 1.5f);
}

TEST_F(RandomTest, SettingACursorWithoutATableTrapsAndLeavesZero) {
  PlantU32(kTable, 0);
  // The capture has to exist before the call, or the trap line would be missed.
  tavo::test::LogCapture log;
  SetRandomCursor(0, 5);
  // The position is taken modulo the count, here 0: the division traps once and the cursor ends at
  // 0, not at the 5 asked for.
  EXPECT_EQ(CursorOf(0), 0u);
  int traps = 0;
  for (const std::string& line : log.Lines())
    traps += line.find("trap hit (type 0)") != std::string::npos;
  EXPECT_EQ(traps, 1);
}

}  // namespace
}  // namespace tavo::resource::shared::test

// The effect instance table: creation and its set-up call, refusals, the update pass with its
// removal, lookups, kills and the start-up's cosine table.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects_classes_instances_fixture.h"

namespace tavo::test {
namespace {

// The table of words, the two vector loops and the final zero loop together cover all 52 words of
// the record, so a new field written by creation has to be added here.
TEST_F(EffectsClassesInstancesTest, CreationFillsTheRecordAndCallsTheSetupWithSixteenArguments) {
  // Dirty the record first: the zeros expected below then prove that creation writes them, not
  // that the memory happened to be clear.
  for (uint32_t o = 0; o < 208; o += 4) PlantU32(Record(0) + o, 0xA5A5A5A5);
  const uint32_t got = Create(4, 0x82500040, 33);
  EXPECT_EQ(got, Record(0));
  EXPECT_EQ(ReadU32(kCount), 1u);
  ASSERT_EQ(setups.size(), 1u);
  const SetupCall& s = setups[0];
  EXPECT_EQ(s.kind, 4u);
  EXPECT_EQ(s.record, Record(0));
  // These vectors lie outside the effect heap, so the set-up gets the caller's own addresses, not
  // those of the record's copies at +0x38 and +0x48.
  EXPECT_EQ(s.position, kPosition);
  EXPECT_EQ(s.direction, kDirection);
  EXPECT_EQ(s.a, 0x82410000u);
  EXPECT_EQ(s.b, 0x82410010u);
  EXPECT_EQ(s.c, 0x82410020u);
  EXPECT_EQ(s.d, 0x82410030u);
  EXPECT_EQ(s.material, 0x82500040u);
  EXPECT_EQ(s.word9, 0x99u);
  EXPECT_EQ(s.f1, 0.5f);
  EXPECT_EQ(s.f2, 1.5f);
  EXPECT_EQ(s.f3, 2.5f);
  EXPECT_EQ(s.f4, 3.5f);
  EXPECT_EQ(s.word14, 0x1414u);
  EXPECT_EQ(s.count, 33u);

  const uint32_t r = Record(0);
  struct Word {
    uint32_t offset, value;
  };
  // Floats are compared by their bits: 0x3F800000 is 1.0, 0x437F0000 is 255.0 and 0x40900000 is
  // 4.5. The 12 at +0x28 is the planted clock, 12.75, cut to a whole number. The count of 33
  // appears nowhere, since creation only passes it to the set-up.
  const Word words[] = {
      {0x00, 0},          {0x04, 4},          {0x08, 0},          {0x0C, 0x82500040},
      {0x10, 0x99},       {0x14, kDraw},      {0x18, kUpdate1},   {0x1C, kUpdate2},
      {0x20, kUpdate3},   {0x24, 0x1414},     {0x28, 12},         {0x2C, 0},
      {0x30, 0x3F800000}, {0x34, 0},          {0x58, 0x437F0000}, {0x5C, 0x40900000},
      {0x60, 0},          {0x64, 0},          {0x68, 0x3F800000}, {0x6C, 0},
      {0x70, 0},          {0x74, 0},
  };
  for (const Word& w : words) EXPECT_EQ(ReadU32(r + w.offset), w.value) << std::hex << w.offset;
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadFloat(r + 0x38 + 4 * i), 1.0f + i);
    EXPECT_EQ(ReadFloat(r + 0x48 + 4 * i), -1.0f - i);
  }
  for (uint32_t o = 0x78; o < 208; o += 4) EXPECT_EQ(ReadU32(r + o), 0u) << std::hex << o;
}

// The negative clock separates truncation from rounding down: -3.75 must give -3, stored as
// 0xFFFFFFFD, where a floor would give -4.
TEST_F(EffectsClassesInstancesTest, TheCreationTimeTruncatesTowardZero) {
  const float clocks[] = {-3.75f, 0.5f, 99.99f};
  const uint32_t times[] = {0xFFFFFFFD, 0, 99};
  for (int i = 0; i < 3; ++i) {
    // Setting the count back to 0 makes each creation land in record 0, the one that is read
    // below.
    PlantU32(kCount, 0);
    PlantFloat(kClock, clocks[i]);
    Create(3);
    EXPECT_EQ(ReadU32(Record(0) + 0x28), times[i]);
  }
}

TEST_F(EffectsClassesInstancesTest, RefusalsReturnZeroAndChangeNothing) {
  // Kind 5 has just the three routines that creation demands, and kinds 6, 7 and 8 each lack one
  // of them: the set-up, the first update and the draw.
  PlantKind(5, kSetup, 0, kDraw, 0, kUpdate1, 0, 0);
  PlantKind(6, 0, 0, kDraw, 0, kUpdate1, 0, 0);
  PlantKind(7, kSetup, 0, kDraw, 0, 0, 0, 0);
  PlantKind(8, kSetup, 0, 0, 0, kUpdate1, 0, 0);
  struct Case {
    uint32_t kind, count;
  };
  // Kinds 0, 20 and 49 have no planted entry, while 50 and 0xFFFFFFFF lie beyond the table of
  // kinds. Kind 3 is valid, so its rows fail on the count alone; 0xFFFFFFFF there needs an
  // unsigned comparison, as a signed one would take it for -1 and let it through.
  const Case cases[] = {{50, 0}, {0xFFFFFFFF, 0}, {0, 0},   {20, 0},   {49, 0},         {6, 0},
                        {7, 0},  {8, 0},          {3, 300}, {3, 301}, {3, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    PlantU32(kCount, c.count);
    // With a count of 0 the new record would be record 0, so this marker would be overwritten if
    // creation wrote anything before refusing.
    PlantU32(Record(0), 0x5A5A5A5A);
    EXPECT_EQ(Create(c.kind), 0u) << c.kind << " " << c.count;
    EXPECT_EQ(ReadU32(kCount), c.count);
    EXPECT_EQ(ReadU32(Record(0)), 0x5A5A5A5Au);
  }
  // Vectors outside committed memory are refused too.
  PlantU32(kCount, 0);
  EXPECT_EQ(fx::kCreateEffectInstance(3, 0, kDirection, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f,
                                      0, 0),
            0u);
  // A direction takes 16 bytes, and only 8 remain between 0xFFFFFFF8 and the top of the 32-bit
  // address space. The whole vector has to be readable, not just its first word.
  EXPECT_EQ(fx::kCreateEffectInstance(3, kPosition, 0xFFFFFFF8, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f,
                                      0.0f, 0.0f, 0, 0),
            0u);
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_TRUE(setups.empty());
  EXPECT_EQ(Create(5), Record(0));  // Setup, Draw and Update1 present: created
}

// The return value does not tell a refused set-up from an accepted one, as both give record 0's
// address. Only the count shows the difference: it stays at 0, and so the next creation takes the
// same record.
TEST_F(EffectsClassesInstancesTest, ARefusedSetupLeavesTheCountAndTheRecordIsReused) {
  accept = 0x100;  // only the low byte counts
  EXPECT_EQ(Create(3), Record(0));
  EXPECT_EQ(ReadU32(kCount), 0u);
  accept = 1;
  EXPECT_EQ(Create(3), Record(0));
  EXPECT_EQ(ReadU32(kCount), 1u);
}

TEST_F(EffectsClassesInstancesTest, TheTableHoldsThreeHundredRecords) {
  for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(Create(3), Record(i));
  EXPECT_EQ(Create(3), 0u);
  EXPECT_EQ(ReadU32(kCount), 300u);
  EXPECT_EQ(setups.size(), 300u);
  // The fixture's set-up double stores no handle, so this last record is the only one with an
  // object to free. Seeing 0x2C freed also shows that the removal reaches the end of a full table.
  PlantU32(Record(299) + 0x70, 0x2C);
  fx::kKillEffectInstances(3);
  // The kill only marks records; this pass removes them. The empty call log shows that a record
  // marked before the pass gets no update, even with all 300 leaving at once.
  fx::kUpdateEffectInstances();
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(freed, (std::vector<uint32_t>{0x2C}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Create(3), Record(0));
}

TEST_F(EffectsClassesInstancesTest, TheUpdatePassRunsThreeRoutinesAndRemovesMarkedRecords) {
  // Records 0, 2 and 3 are of kind 4 and record 1 is of kind 3, so record 1 logs a single update
  // where the others log three.
  for (int i = 0; i < 4; ++i) Create(i == 1 ? 3 : 4);
  PlantU32(Record(0) + 0x70, 0x11);
  PlantU32(Record(2) + 0x70, 0x22);
  // This word has no part in the pass here; it identifies record 2 after the removal has moved it.
  PlantU32(Record(2) + 0x08, 0x77);
  // A routine that marks its record does not stop the ones after it.
  RegisterDouble<void(uint32_t)>(kUpdate1, [this](uint32_t r) {
    Log("u1", r);
    if (r == Record(0)) PlantU32(r, 1);
  });
  fx::kUpdateEffectInstances();
  EXPECT_EQ(calls, (std::vector<std::string>{"u1 0", "u2 0", "u3 0", "u1 1", "u1 2", "u2 2",
                                             "u3 2", "u1 3", "u2 3", "u3 3"}));
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ(ReadU32(kCount), 4u);
  // Marked records stay findable until the next pass.
  EXPECT_EQ(fx::kFindEffectInstance(4), Record(0));

  calls.clear();
  // The earlier double marks whatever sits in record 0. Left in place, it would mark the record
  // that the removal shifts there.
  RegisterDouble<void(uint32_t)>(kUpdate1, [this](uint32_t r) { Log("u1", r); });
  // Record 0 is still marked from the first pass, so the second one removes both ends of the
  // table: old record 1 becomes 0 and old record 2 becomes 1, with their order kept.
  PlantU32(Record(3), 1);
  fx::kUpdateEffectInstances();
  EXPECT_EQ(freed, (std::vector<uint32_t>{0x11}));  // record 3's handle is 0: nothing freed
  EXPECT_EQ(ReadU32(kCount), 2u);
  EXPECT_EQ(ReadU32(Record(0) + 0x04), 3u);
  EXPECT_EQ(ReadU32(Record(1) + 0x08), 0x77u);
  EXPECT_EQ(ReadU32(Record(1) + 0x70), 0x22u);
  // The log holds the new indices, so each survivor had already been moved into its final place
  // when its routines ran.
  EXPECT_EQ(calls, (std::vector<std::string>{"u1 0", "u1 1", "u2 1", "u3 1"}));
}

// The pass must look at the live count as it goes. If it took the count once at the start, record
// 1 would wait for the next pass.
TEST_F(EffectsClassesInstancesTest, AnInstanceCreatedDuringThePassIsUpdatedInIt) {
  Create(3);
  bool made = false;
  RegisterDouble<void(uint32_t)>(kUpdate1, [&](uint32_t r) {
    Log("u1", r);
    // Without this flag every updated record would create another one, and the pass would go on
    // until the table was full.
    if (!made) {
      made = true;
      Create(3);
    }
  });
  fx::kUpdateEffectInstances();
  EXPECT_EQ(calls, (std::vector<std::string>{"u1 0", "u1 1"}));
}

TEST_F(EffectsClassesInstancesTest, KillsByKindAndByTagMarkOnlyTheirRecords) {
  for (const uint32_t kind : {3u, 4u, 3u, 3u}) Create(kind);
  PlantU32(Record(2) + 8, 5);
  // Tag 0 is matched like any other value: records 0 and 3 carry it and are marked, while record 2
  // with tag 5 is spared.
  fx::kKillTaggedEffectInstances(3, 0);  // the untagged records of kind 3
  EXPECT_EQ(ReadU32(Record(0)), 1u);
  EXPECT_EQ(ReadU32(Record(1)), 0u);
  EXPECT_EQ(ReadU32(Record(2)), 0u);
  EXPECT_EQ(ReadU32(Record(3)), 1u);
  fx::kKillTaggedEffectInstances(3, 5);
  EXPECT_EQ(ReadU32(Record(2)), 1u);
  EXPECT_EQ(ReadU32(Record(1)), 0u);
  fx::kKillEffectInstances(4);
  EXPECT_EQ(ReadU32(Record(1)), 1u);
  // Records above the count are not touched.
  PlantU32(Record(4) + 4, 4);
  // The count is 4, so index 4 is the first one past the live records. It has the right kind and
  // would be marked if the walk went one too far.
  PlantU32(Record(4), 0);
  fx::kKillEffectInstances(4);
  EXPECT_EQ(ReadU32(Record(4)), 0u);
  // Two headers declare the same guest routine under different names. Checking the addresses at
  // compile time stops the build if one declaration drifts from the other.
  static_assert(fx::kKillEffectInstances.kAddress == fx::kEndEffectInstancesOfKind.kAddress);
  static_assert(fx::kKillTaggedEffectInstances.kAddress == 0x821A5750);
  static_assert(fx::kKillTaggedEffectInstances.kAddress == fx::kEndTaggedEffectInstances.kAddress);
  static_assert(fx::kUpdateEffectInstances.kAddress == 0x821A5430);
  static_assert(fx::kDrawEffectInstances.kAddress == fx::kDrawEffectClassInstances.kAddress);
}

TEST_F(EffectsClassesInstancesTest, FindReturnsTheFirstLiveRecordOfTheKind) {
  // An empty table gives 0, the same answer as a kind with no live record.
  EXPECT_EQ(fx::kFindEffectInstance(3), 0u);
  Create(4);
  Create(3);
  Create(3);
  EXPECT_EQ(fx::kFindEffectInstance(3), Record(1));
  EXPECT_EQ(fx::kFindEffectInstance(4), Record(0));
  EXPECT_EQ(fx::kFindEffectInstance(9), 0u);
  PlantU32(kCount, 0xFFFFFFFF);  // a wild count is walked no further than the table
  PlantU32(Record(299) + 4, 9);
  EXPECT_EQ(fx::kFindEffectInstance(9), Record(299));
}

TEST_F(EffectsClassesInstancesTest, TheInstanceObjectIsResolvedFromItsHandle) {
  std::vector<uint32_t> resolved;
  RegisterDouble(fx::kResolveEffectHandle, [&](uint32_t h) -> uint32_t {
    resolved.push_back(h);
    return h == 0x33 ? 0x828A4000 : 0;
  });
  // Nothing has been created, so record 5 is not live. The lookup works from the address it is
  // given and does not consult the count.
  const uint32_t r = Record(5);
  PlantU32(r + 0x70, 0);
  EXPECT_EQ(fx::kResolveInstanceObject(r), 0u);
  // Handle 0 means no object and is answered without asking the heap. Any other handle goes to the
  // resolver, whose 0 for 0x34 is passed on unchanged.
  EXPECT_TRUE(resolved.empty());
  PlantU32(r + 0x70, 0x33);
  EXPECT_EQ(fx::kResolveInstanceObject(r), 0x828A4000u);
  PlantU32(r + 0x70, 0x34);
  EXPECT_EQ(fx::kResolveInstanceObject(r), 0u);
  EXPECT_EQ(resolved, (std::vector<uint32_t>{0x33, 0x34}));
}

TEST_F(EffectsClassesInstancesTest, StartUpEmptiesTheTableResetsTheHeapAndBuildsTheCosines) {
  int resets = 0;
  RegisterDouble(fx::kResetEffectHeap, [&] { ++resets; });
  // This replaces the fixture's 0.0, so that the first table entry, the cosine of 0.25, shows the
  // starting angle is read from memory. The step between entries is planted on the next line.
  PlantFloat(0x82005390, 0.25f);
  PlantFloat(0x8200FE84, 0.0123f);
  PlantU32(kCount, 17);
  fx::kInitEffectSystem();
  EXPECT_EQ(ReadU32(kCount), 0u);
  EXPECT_EQ(resets, 1);
  float angle = 0.25f;
  for (uint32_t i = 0; i < 512; ++i) {
    // The match is exact: the cosine is taken in double precision and then narrowed to float. A
    // single-precision cosine could differ in the last bit.
    EXPECT_EQ(ReadFloat(0x82C18940 + 4 * i), static_cast<float>(std::cos(double(angle)))) << i;
    // The angle is built up by repeated float addition, and its rounding error grows with it.
    // Computing 0.25 + i * 0.0123 would drift away from the table in later entries.
    angle = angle + 0.0123f;
  }
}

}  // namespace
}  // namespace tavo::test

// The behaviour factory: every id's object size, build, start function and register form, the
// singletons, the numbered objects of id 25, reuse mode, a full table and allocation failure.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects_behaviours_factory_fixture.h"

namespace tavo::test {
namespace {

namespace fx = effects::behaviours;

enum Form { kNone, kA, kB, kC, kD, kE };

// One id as the factory's table gives it.
struct IdRow {
  uint32_t id;
  uint32_t size;
  uint32_t vtable;       // stored inline, or the vtable the real constructor stores
  uint32_t constructor;  // a constructor double's address (0: inline or real constructor)
  uint32_t start;
  Form form;
  uint32_t singleton;
  // Element routines a real constructor calls (0 when none).
  uint32_t element_constructor = 0;
  uint32_t element_destructor = 0;
};

// Constructor doubles store this marker as the object's table.
constexpr uint32_t kConstructedMarker = 0xC0DE0000;

const IdRow kIdRows[] = {
    {1, 32, 0x8200F9A4, 0, 0, kNone, 0},
    {2, 48, 0x8200F9B8, 0, 0x82197200, kC, 0},
    {4, 52, 0x8200F9E0, 0, 0x821977B0, kB, 0},
    {5, 40, 0x8200FA08, 0, 0x82197C68, kA, 0},
    {9, 56, 0x8200FA1C, 0, 0x82198450, kD, 0},
    {10, 68, 0x8200F9F4, 0, 0x82197690, kA, 0},
    {12, 21596, 0, 0x82198550, 0x821985E8, kA, 0x8288D5D0},
    {13, 396, 0x8200FA74, 0, 0x821993D0, kA, 0},
    {14, 21596, 0, 0x82198C98, 0x82198D30, kA, 0x8288D5D4},
    {15, 57264, 0x8200FD1C, 0, 0x821998B8, kA, 0x8288D5E0, 0x82199850, 0x821998A0},
    {16, 51264, 0x8200FDA0, 0, 0x8219A408, kA, 0x8288D5E4, 0x8219A370, 0x8219A3C0},
    {17, 72, 0x8200FAAC, 0, 0x8219AFE0, kA, 0},
    {18, 56, 0x8200FAC0, 0, 0x8219B1B0, kA, 0},
    {19, 84, 0x8200FAD4, 0, 0x8219B330, kA, 0},
    {20, 108, 0x8200FAE8, 0, 0x8219B678, kA, 0},
    {21, 480, 0x8200FC94, 0, 0x82197E10, kB, 0, 0x82197E00, 0x82197E08},
    {22, 1172, 0, 0x8219B930, 0x8219BA80, kA, 0},
    {23, 144, 0, 0x8219C088, 0x8219C0E8, kA, 0},
    {24, 18512, 0, 0x8219C640, 0x8219C6A8, kA, 0x8288D5E8},
    {26, 1296, 0, 0x8219D610, 0x8219D658, kA, 0},
    {27, 60, 0x8200FBBC, 0, 0x8219E1C0, kA, 0},
    {28, 92, 0, 0x821A36E8, 0x8219E8B8, kA, 0x8288D654},
    {29, 92, 0, 0x821A36E8, 0x8219E8B8, kA, 0x8288D658},
    {30, 2440, 0, 0x821A0598, 0x821A0628, kA, 0},
    {31, 72, 0x8200FC18, 0, 0x821A10C0, kA, 0},
    {32, 1936, 0, 0x821A1250, 0x821A1320, kA, 0},
    {33, 100, 0, 0x821A19C8, 0x821A1A08, kA, 0},
    {34, 112, 0, 0x821A1DD0, 0x821A1E68, kE, 0x8288D660},
    {999, 1892, 0x8200FC80, 0, 0x821A21F0, kA, 0x8288D664},
};

class EffectsBehavioursFactoryTest : public EffectsBehavioursFactoryFixture {
 protected:
  void Spawn(uint32_t id, float value = 0.75f, uint32_t first_pointer = kFirstFloat) {
    fx::kCreateEffectBehaviour(id, kPosition, kSecond, kMaterial, 0, first_pointer, 0x82400030,
                               0x77, value, 4.5f);
  }
  void RegisterRow(const IdRow& row) {
    if (row.constructor != 0) Record(row.constructor, kConstructedMarker | row.id);
    if (row.start != 0) Record(row.start);
    if (row.element_constructor != 0) Record(row.element_constructor);
    if (row.element_destructor != 0) Record(row.element_destructor);
  }
  uint32_t ExpectedTable(const IdRow& row) const {
    return row.constructor != 0 ? (kConstructedMarker | row.id) : row.vtable;
  }
  // The registers of a start call checked against the form: r4 the position in every form; r5
  // and r6 (0: not checked) and the float that carries the value. Form D passes the float r8
  // names in f1 and the value in f2; forms E and none check r4 alone.
  void ExpectForm(const Call& call, Form form, float value) const {
    struct FormRegisters {
      Form form;
      uint32_t r5;
      uint32_t r6;
      bool value_in_f2;
    };
    static constexpr FormRegisters kForms[] = {
        {kA, kSecond, kMaterial, false},
        {kB, kMaterial, 0, false},
        {kC, kMaterial, kSecond, false},
        {kD, kSecond, kMaterial, true},
    };
    EXPECT_EQ(call.r4, kPosition);
    for (const FormRegisters& f : kForms) {
      if (f.form != form) continue;
      EXPECT_EQ(call.r5, f.r5);
      if (f.r6 != 0) {
        EXPECT_EQ(call.r6, f.r6);
      }
      EXPECT_EQ(call.f1, f.value_in_f2 ? 7.25f : value);
      if (f.value_in_f2) {
        EXPECT_EQ(call.f2, value);
      }
    }
  }
};

class EffectsBehavioursFactoryIdTest : public EffectsBehavioursFactoryTest,
                                       public ::testing::WithParamInterface<IdRow> {};

TEST_P(EffectsBehavioursFactoryIdTest, BuildsRecordsAndStartsTheObjectOfTheId) {
  const IdRow& row = GetParam();
  RegisterRow(row);
  PlantU32(kCount, 7);
  if (row.id == 999) PlantU32(0x82005390, 0x80000000);  // a 0.0 told apart from the zero fill
  Spawn(row.id);

  ASSERT_EQ(blocks_.size(), 1u);
  EXPECT_EQ(DataSize(1), (row.size + 15) & ~15u);
  EXPECT_GE(blocks_[0].size - 16, row.size);
  EXPECT_EQ(ReadU32(kTable), 1u);
  EXPECT_EQ(ReadU32(kTable + 4), 0u);
  EXPECT_EQ(ReadU32(kLast), 1u);
  EXPECT_EQ(ReadU32(kCount), 8u);
  if (row.singleton != 0) {
    EXPECT_EQ(ReadU32(row.singleton), 1u);
  }
  const uint32_t object = Resolve(1);
  EXPECT_EQ(ReadU32(object), ExpectedTable(row));
  if (row.start != 0) {
    const auto starts = CallsAt(row.start);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].handle, 1u);  // the live object, not a stale address
    EXPECT_EQ(starts[0].r3, object);
    EXPECT_EQ(starts[0].vtable, ExpectedTable(row));
    ExpectForm(starts[0], row.form, 0.75f);
  }
  if (row.id == 28 || row.id == 29) {
    EXPECT_EQ(ReadU32(object + 88), row.id - 28);
  }
  if (row.id == 999) {
    EXPECT_EQ(ReadU32(object + 1884), 0x80000000u);
  }
  if (row.id == 1) {
    EXPECT_EQ(ReadU8(object + 0x1C), 0u);
    EXPECT_EQ(ReadFloat(object + 8), 1.0f);
    EXPECT_EQ(ReadFloat(object + 12), 2.0f);
    EXPECT_EQ(ReadFloat(object + 16), 3.0f);
    EXPECT_EQ(ReadFloat(object + 0x14), 1.0f);
    EXPECT_EQ(ReadU32(object + 0x18), kMaterial);
    EXPECT_EQ(ReadFloat(object + 4), 12.5f);
  }

  // A second request: a singleton starts its living object again; the others build anew.
  Spawn(row.id, 0.5f);
  if (row.singleton != 0) {
    EXPECT_EQ(blocks_.size(), 1u);
    EXPECT_EQ(ReadU32(kTable + 4), 0u);
    EXPECT_EQ(ReadU32(kCount), 8u);
    const auto starts = CallsAt(row.start);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].handle, 1u);
    ExpectForm(starts[1], row.form, 0.5f);
  } else {
    EXPECT_EQ(blocks_.size(), 2u);
    EXPECT_EQ(ReadU32(kTable + 4), 2u);
    EXPECT_EQ(ReadU32(kLast), 2u);
    EXPECT_EQ(ReadU32(kCount), 9u);
  }
}

// Reuse mode for every id: the object of the reuse handle keeps its table and is started in the
// id's form; nothing is allocated or constructed, no slot taken, the count and the last handle
// kept; a singleton's word takes the reused handle; the build words land in the reused object.
TEST_P(EffectsBehavioursFactoryIdTest, ReuseModeStartsTheReusedObjectInTheIdsForm) {
  const IdRow& row = GetParam();
  RegisterRow(row);
  constexpr uint32_t kOwnTable = 0x82410000;
  const uint32_t h = Alloc(std::max<uint32_t>(row.size, 0x800));
  PlantU32(Resolve(h), kOwnTable);
  PlantU32(kTable, h);
  PlantU32(kLast, 0x55);
  PlantU32(kCount, 1);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, h);
  if (row.id == 999) PlantU32(Resolve(h) + 1884, 0x7777);
  Spawn(row.id);
  EXPECT_EQ(allocations_, 1);
  EXPECT_EQ(ReadU32(kTable + 4), 0u);
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(ReadU32(kLast), 0x55u);
  const uint32_t object = Resolve(h);
  EXPECT_EQ(ReadU32(object), kOwnTable);
  if (row.constructor != 0) {
    EXPECT_TRUE(CallsAt(row.constructor).empty());
  }
  if (row.element_constructor != 0) {
    EXPECT_TRUE(CallsAt(row.element_constructor).empty());
  }
  if (row.singleton != 0) {
    EXPECT_EQ(ReadU32(row.singleton), h);
  }
  if (row.start != 0) {
    const auto starts = CallsAt(row.start);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].handle, h);
    EXPECT_EQ(starts[0].r3, object);
    ExpectForm(starts[0], row.form, 0.75f);
  }
  if (row.id == 28 || row.id == 29) {
    EXPECT_EQ(ReadU32(object + 88), row.id - 28);
  }
  if (row.id == 999) {
    EXPECT_EQ(ReadU32(object + 1884), 0x7777u);  // not constructed again
  }
  if (row.id == 1) {
    EXPECT_EQ(ReadFloat(object + 8), 1.0f);
    EXPECT_EQ(ReadU32(object + 0x18), kMaterial);
    EXPECT_EQ(ReadFloat(object + 4), 12.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursFactoryEveryId, EffectsBehavioursFactoryIdTest,
                         ::testing::ValuesIn(kIdRows), [](const auto& param_info) {
                           return "Id" + std::to_string(param_info.param.id);
                         });

TEST_F(EffectsBehavioursFactoryTest, IdsWithoutAClassChangeNothing) {
  for (uint32_t id : {0u, 3u, 7u, 8u, 11u, 35u, 998u, 1000u, 0xFFFFFFFFu}) {
    PlantU32(kLast, 0x55);
    PlantU32(kCount, 7);
    PlantU32(0x8288D5C8, 0x66);
    Spawn(id);
    EXPECT_EQ(allocations_, 0) << id;
    EXPECT_EQ(ReadU32(kTable), 0u) << id;
    EXPECT_EQ(ReadU32(kLast), 0x55u) << id;
    EXPECT_EQ(ReadU32(kCount), 7u) << id;
    EXPECT_EQ(ReadU32(0x8288D5C8), 0x66u) << id;
  }
  Spawn(6);
  EXPECT_EQ(ReadU32(0x8288D5C8), 0u);
  EXPECT_EQ(allocations_, 0);
  EXPECT_EQ(ReadU32(kLast), 0x55u);
}

TEST_F(EffectsBehavioursFactoryTest, AFullTableCreatesNothingEvenInReuseMode) {
  Record(0x82197C68);
  for (uint32_t i = 0; i < 2048; ++i)
    PlantU32(kTable + 4 * i, 0x1000 + i);
  EXPECT_EQ(fx::kFindFreeEffectBehaviourSlot(), -1);
  Spawn(5);
  EXPECT_EQ(allocations_, 0);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, Alloc(40));
  Spawn(5);
  EXPECT_TRUE(CallsAt(0x82197C68).empty());
  PlantU32(kReuseFlag, 0);
  PlantU32(kTable + 4 * 2047, 0);
  EXPECT_EQ(fx::kFindFreeEffectBehaviourSlot(), 2047);
}

TEST_F(EffectsBehavioursFactoryTest, FillsTheTableToItsLastSlot) {
  moving_ = false;  // 2048 objects: the plain heap keeps the test short
  Record(0x82197C68);
  for (uint32_t i = 0; i < 2049; ++i)
    Spawn(5);
  EXPECT_EQ(allocations_, 2048);
  EXPECT_EQ(ReadU32(kTable + 4 * 2047), 2048u);
  EXPECT_EQ(ReadU32(kCount), 2048u);
  EXPECT_EQ(ReadU32(kLast), 2048u);
  EXPECT_EQ(CallsAt(0x82197C68).size(), 2048u);
}

TEST_F(EffectsBehavioursFactoryTest, AnAllocationFailureClearsTheLastHandleOnly) {
  Record(0x82197C68);
  PlantU32(kLast, 0x55);
  PlantU32(kCount, 3);
  refuse_allocations_ = true;
  Spawn(5);
  EXPECT_EQ(ReadU32(kLast), 0u);
  EXPECT_EQ(fx::kGetLastEffectBehaviour(), 0u);
  EXPECT_EQ(ReadU32(kCount), 3u);
  EXPECT_EQ(ReadU32(kTable), 0u);
  EXPECT_TRUE(CallsAt(0x82197C68).empty());
  // A singleton keeps its word at 0, so a later request builds.
  Spawn(999);
  EXPECT_EQ(ReadU32(0x8288D664), 0u);
}

TEST_F(EffectsBehavioursFactoryTest, ReuseModeStartsTheExistingObjectWithTheOtherIdsFunction) {
  Record(0x82197C68);  // id 5
  Record(0x82197200);  // id 2
  Spawn(5);
  const uint32_t last = ReadU32(kLast);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, 1);
  Spawn(2, 0.25f);
  EXPECT_EQ(allocations_, 1);
  const auto starts = CallsAt(0x82197200);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].handle, 1u);
  EXPECT_EQ(starts[0].vtable, 0x8200FA08u);  // keeps its class's table
  EXPECT_EQ(ReadU32(kLast), last);
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(ReadU32(kTable + 4), 0u);
  // Id 1 in reuse mode writes the base fields, not the table.
  Spawn(1);
  const uint32_t object = Resolve(1);
  EXPECT_EQ(ReadU32(object), 0x8200FA08u);
  EXPECT_EQ(ReadU32(object + 0x18), kMaterial);
  EXPECT_EQ(ReadFloat(object + 4), 12.5f);
  // A reuse handle that does not resolve starts nothing.
  PlantU32(kReuseHandle, 77);
  Spawn(2);
  EXPECT_EQ(CallsAt(0x82197200).size(), 1u);
}

TEST_F(EffectsBehavioursFactoryTest, ReuseModeBuildsTheComboSelectorAndSingletonWord) {
  Record(0x821A36E8, kConstructedMarker);
  Record(0x8219E8B8);
  Spawn(28);  // handle 1, selector 0
  PlantU32(0x8288D654, 0);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, 1);
  Spawn(29);
  EXPECT_EQ(CallsAt(0x821A36E8).size(), 1u);  // nothing constructed again
  EXPECT_EQ(ReadU32(Resolve(1)), kConstructedMarker);
  EXPECT_EQ(ReadU32(Resolve(1) + 88), 1u);
  EXPECT_EQ(ReadU32(0x8288D658), 1u);
  EXPECT_EQ(CallsAt(0x8219E8B8).size(), 2u);
}

// A re-start may name an object of a smaller class: nothing is started or stored, so neither the
// start function nor the words the factory itself stores for ids 25, 28, 29 and 999 reach past
// the reused object's block.
TEST_F(EffectsBehavioursFactoryTest, ReuseModeWritesNothingOutsideASmallObject) {
  Record(0x82197C68);  // id 5, 40 bytes
  for (uint32_t a : {0x8219E8B8u, 0x8219CEC0u, 0x821A21F0u}) Record(a);
  Spawn(5);
  Spawn(5);
  Spawn(5);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, 2);
  const std::vector<uint8_t> heap_before = ReadBytes(kHeapStart, 0x100000);
  for (uint32_t id : {28u, 29u, 25u, 999u}) Spawn(id, 1.0f);
  const std::vector<uint8_t> heap_after = ReadBytes(kHeapStart, 0x100000);
  for (uint32_t i = 0; i < 0x100000; ++i) {
    ASSERT_EQ(heap_after[i], heap_before[i]) << std::hex << kHeapStart + i;
  }
  EXPECT_TRUE(CallsAt(0x8219E8B8).empty());
  EXPECT_TRUE(CallsAt(0x8219CEC0).empty());
  EXPECT_TRUE(CallsAt(0x821A21F0).empty());
  EXPECT_EQ(ReadU32(0x8288D664), 0u);
  EXPECT_EQ(allocations_, 3);
  // An object as large as the id's class is started.
  Record(0x82197E10);  // id 21, 480 bytes
  PlantU32(kReuseHandle, 1);
  Spawn(21);
  EXPECT_TRUE(CallsAt(0x82197E10).empty());
  PlantU32(kReuseFlag, 0);
  Spawn(21);
  EXPECT_EQ(CallsAt(0x82197E10).size(), 1u);
  const uint32_t built = ReadU32(0x8288D5B4);  // the last created handle: the id-21 build's
  ASSERT_NE(built, 0u);
  PlantU32(kReuseFlag, 1);
  PlantU32(kReuseHandle, built);
  Spawn(21);
  EXPECT_EQ(CallsAt(0x82197E10).size(), 2u);
}

TEST_F(EffectsBehavioursFactoryTest, TheBeamsFirstFloatIsZeroWithoutAPointer) {
  Record(0x82198450);
  PlantFloat(0x82005390, -0.0f);
  Spawn(9, 0.75f, 0);
  const auto starts = CallsAt(0x82198450);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(std::signbit(starts[0].f1));
  EXPECT_EQ(starts[0].f1, 0.0f);
  EXPECT_EQ(starts[0].f2, 0.75f);
}

TEST_F(EffectsBehavioursFactoryTest, ThePuffPoolWordHoldsAHandleThatOutlivesCompaction) {
  Record(0x82199850);
  Record(0x821998A0);
  Record(0x821998B8);
  Record(0x82197C68);
  Spawn(15);
  EXPECT_EQ(ReadU32(0x8288D5E0), 1u);
  Spawn(5);  // the pool moves
  Spawn(5);
  Spawn(15, 0.5f);
  const auto starts = CallsAt(0x821998B8);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].handle, 1u);
  EXPECT_EQ(starts[1].r3, Resolve(1));
  EXPECT_EQ(starts[1].vtable, 0x8200FD1Cu);
  EXPECT_EQ(CallsAt(0x82199850).size(), 100u);  // built once
}

// A request for a living singleton only starts it again: the words the factory writes on a build
// (the combo selector, the segment chain's field) keep what the object holds.
TEST_F(EffectsBehavioursFactoryTest, ALivingSingletonKeepsTheWordsOfItsBuild) {
  Record(0x821A36E8, kConstructedMarker);
  Record(0x8219E8B8);
  Record(0x821A21F0);
  const struct {
    uint32_t id, offset;
  } cases[] = {{28, 88}, {29, 88}, {999, 1884}};
  for (const auto& c : cases) {
    Spawn(c.id);
    const uint32_t h = ReadU32(kLast);
    PlantU32(Resolve(h) + c.offset, 0x7777);
    Spawn(c.id);
    EXPECT_EQ(ReadU32(kLast), h) << c.id;
    EXPECT_EQ(ReadU32(Resolve(h) + c.offset), 0x7777u) << c.id;
  }
  EXPECT_EQ(CallsAt(0x8219E8B8).size(), 4u);
  EXPECT_EQ(CallsAt(0x821A21F0).size(), 2u);
}

// A singleton word whose object is gone (destroyed without its Release clearing the word) or too
// small for the class counts as empty: the id builds a new object instead of staying blocked
// until a reset or writing past a small block.
TEST_F(EffectsBehavioursFactoryTest, ASingletonWordThatNoLongerResolvesBuildsANewObject) {
  struct Case {
    uint32_t id;
    uint32_t word;
    uint32_t start;
  };
  const Case cases[] = {{999, 0x8288D664, 0x821A21F0}, {15, 0x8288D5E0, 0x821998B8},
                        {16, 0x8288D5E4, 0x8219A408}, {34, 0x8288D660, 0x821A1E68}};
  Record(0x82199850);
  Record(0x821A1DD0, kConstructedMarker);
  Record(0x8219A370);
  for (const Case& c : cases) {
    Record(c.start);
    PlantU32(c.word, 0x999);
    if (c.id == 34) PlantU32(c.word, Alloc(16));  // an object too small for the caption
    const int before = allocations_;
    Spawn(c.id);
    EXPECT_EQ(allocations_, before + 1) << c.id;
    const uint32_t built = ReadU32(c.word);
    EXPECT_NE(built, 0x999u) << c.id;
    ASSERT_NE(Resolve(built), 0u) << c.id;
    const auto starts = CallsAt(c.start);
    ASSERT_EQ(starts.size(), 1u) << c.id;
    EXPECT_EQ(starts[0].handle, built) << c.id;
  }
}

// Id 25's numbered objects: (float, entry used, released).
struct QuadShellCase {
  float value;
  uint32_t entry;
  bool negative;
};

class EffectsBehavioursFactoryQuadShellTest : public EffectsBehavioursFactoryTest,
                                              public ::testing::WithParamInterface<QuadShellCase> {
};

TEST_P(EffectsBehavioursFactoryQuadShellTest, EntriesFollowTheTruncatedFloat) {
  const QuadShellCase& c = GetParam();
  constexpr uint32_t kSlots = 0x8288D5EC;
  constexpr uint32_t kVtable = 0x82410000;
  constexpr uint32_t kRelease = 0x82410100;
  {
    Record(0x8219CD58, kVtable);
    Record(0x8219CEC0);
    Record(kRelease);
    PlantU32(kVtable + 4, kRelease);
    // The entry is empty: a non-negative float builds and starts with 1.0.
    Spawn(25, c.value);
    if (c.negative) {
      EXPECT_EQ(allocations_, 0);
      EXPECT_TRUE(calls_.empty());
      // With an object in the entry, a negative float releases it and starts nothing.
      const uint32_t h = Alloc(1352);
      PlantU32(kTable, h);
      PlantU32(Resolve(h), kVtable);
      PlantU32(kSlots + 4 * c.entry, h);
      Spawn(25, c.value);
      const auto releases = CallsAt(kRelease);
      ASSERT_EQ(releases.size(), 1u);
      EXPECT_EQ(releases[0].handle, h);
      EXPECT_TRUE(CallsAt(0x8219CEC0).empty());
      EXPECT_EQ(ReadU32(kTable), h);  // the factory frees nothing
      EXPECT_TRUE(freed_.empty());
      return;
    }
    ASSERT_EQ(blocks_.size(), 1u);
    EXPECT_EQ(ReadU32(kSlots + 4 * c.entry), 1u);
    EXPECT_EQ(ReadU32(Resolve(1) + 1348), c.entry);
    auto starts = CallsAt(0x8219CEC0);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].f1, 1.0f);
    EXPECT_EQ(starts[0].handle, 1u);
    // The entry holds an object: started again with 0.0.
    PlantFloat(0x82005390, -0.0f);
    Spawn(25, c.value);
    starts = CallsAt(0x8219CEC0);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(std::signbit(starts[1].f1));
    EXPECT_EQ(starts[1].handle, 1u);
    EXPECT_EQ(blocks_.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursFactoryFloats, EffectsBehavioursFactoryQuadShellTest,
    ::testing::Values(QuadShellCase{3.7f, 3, false}, QuadShellCase{-3.2f, 3, true},
                      QuadShellCase{12.0f, 0, false}, QuadShellCase{-12.0f, 0, true},
                      QuadShellCase{std::numeric_limits<float>::quiet_NaN(), 0, true},
                      QuadShellCase{9.9f, 9, false}, QuadShellCase{10.0f, 0, false},
                      QuadShellCase{-10.0f, 0, true}, QuadShellCase{-0.0f, 0, false},
                      QuadShellCase{-9.5f, 9, true},
                      QuadShellCase{-std::numeric_limits<float>::infinity(), 0, true},
                      QuadShellCase{3e9f, 0, false},
                      QuadShellCase{std::numeric_limits<float>::infinity(), 0, false}));

}  // namespace
}  // namespace tavo::test

// The contact built-ins run from assembled nodes through the image's function table.
//   Owner handle +0 kind 2, +4 game object O; O +8 the motion cell C, C +0 the motion record M,
//   M +328 the contacts R: R +4 the entry mask (entry 1 0x1, 2 0x4, 3 0x10000, 4 0x40, 5 0x10),
//   entry k at R + 8 + 40k: +0 value, +4 direction, +16 point, +32 element, +36 node.
//   Element +4 the material: +2 flags (16 bits), +4 vector, +16 float, +20 word (16 bits).
//   Contact suspension: the routine at 0x821034C8 (a double here).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kValue;
using tavo::test::script::ObjectArg;

// The first six addresses go to CallFunction together with a table index, and one routine can
// serve a range of indexes: 275 to 284 reach kContactQuery, 271 to 274 kDirectionQuery. SetUp puts
// doubles in place of kSuspendRoutine and kStoreVariable, while kAngleResultScale is a float in
// memory.
constexpr uint32_t kContactQuery = 0x82255C60;
constexpr uint32_t kTargetContactPoint = 0x82255570;
constexpr uint32_t kOwnerContactPoint = 0x82255618;
constexpr uint32_t kDirectionQuery = 0x8225D140;
constexpr uint32_t kEntryNode = 0x8225ED18;
constexpr uint32_t kTouchedObject = 0x8225DF28;
constexpr uint32_t kSuspendRoutine = 0x821034C8;
constexpr uint32_t kStoreVariable = 0x822687A0;
constexpr uint32_t kAngleResultScale = 0x82012B4C;

// The records sit far enough apart not to overlap: six entries of 40 bytes after an 8-byte header
// end 248 bytes past kContacts, well before kElements.
constexpr uint32_t kCell = 0x82970000;
constexpr uint32_t kMotion = 0x82970100;
constexpr uint32_t kContacts = 0x82970800;
constexpr uint32_t kElements = 0x82971000;   // element k at +16k
constexpr uint32_t kMaterials = 0x82971400;  // material k at +32k

// Entry 3, for example, starts at 8 + 120 = 128 bytes past kContacts. The index is not checked,
// and SetUp plants entries 0 to 5 only.
uint32_t Entry(uint32_t k) {
  return kContacts + 8 + 40 * k;
}

// Links the owner through its motion record to a table of six contact entries whose contents
// differ, so an answer shows which entry was read. Tests change the mask, the directions and
// suspended_ between calls, and read back through stored_ what a query saved in a script variable.
class ContactsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    // A scale other than 1 makes a stored angle that missed the multiplication differ from the
    // expected one.
    PlantFloat(kAngleResultScale, 2.0f);
    PlantU32(kOwner, 2);
    PlantU32(kObject + 8, kCell);
    PlantU32(kCell, kMotion);
    PlantU32(kMotion + 328, kContacts);
    // Entry 2, for example, gets value 12, point (3, 4, 5), flags 0x4 and node 0x82972100.
    // Directions are not planted here, so a test that depends on them sets them with Direction.
    for (uint32_t k = 0; k < 6; ++k) {
      PlantFloat(Entry(k), 10.0f + static_cast<float>(k));
      PlantVector(Entry(k) + 16, 1.0f + k, 2.0f + k, 3.0f + k);
      PlantU32(Entry(k) + 32, kElements + 16 * k);
      PlantU32(Entry(k) + 36, 0x82972000 + 0x80 * k);
      PlantU32(kElements + 16 * k + 4, kMaterials + 32 * k);
      // With one flag bit per entry, a combined flag word names its entries: 0xA means entries 3
      // and 1.
      PlantU16(kMaterials + 32 * k + 2, static_cast<uint16_t>(1u << k));
    }
    // The double reads the member at each call, so a test can suspend and resume contacts between
    // two queries.
    RegisterDouble<uint8_t()>(kSuspendRoutine, [this] { return suspended_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kStoreVariable, [this](uint32_t number, uint32_t, uint32_t, uint32_t value) {
          // The word and the type at +12 are copied during the call, so later writes to the same
          // value cannot change what was recorded.
          stored_.push_back({number, ReadU32(value), ReadU32(value + 12)});
          return 1u;
        });
  }
  // The bits are not in entry order: 0x10001 selects entries 1 and 3, and entry 0 has no bit of
  // its own.
  void Mask(uint32_t mask) { PlantU32(kContacts + 4, mask); }
  void Direction(uint32_t k, float x, float y, float z) { PlantVector(Entry(k) + 4, x, y, z); }
  // Compares bit patterns, not float values, so -0.0 does not pass for +0.0 and a result one
  // rounding step off fails.
  void ExpectVector(float x, float y, float z, const char* what) {
    EXPECT_EQ(ValueWord(0), std::bit_cast<uint32_t>(x)) << what;
    EXPECT_EQ(ValueWord(1), std::bit_cast<uint32_t>(y)) << what;
    EXPECT_EQ(ValueWord(2), std::bit_cast<uint32_t>(z)) << what;
    EXPECT_EQ(ValueType(), 21u) << what;
  }

  struct Stored {
    uint32_t number, word, type;
  };
  uint8_t suspended_ = 0;
  std::vector<Stored> stored_;
};

TEST_F(ContactsTest, PointsValuesAndMaterialsOfTheEntries) {
  // This replaces the 0x1 from SetUp, so the answer 0x0104 can only come from entry 0.
  PlantU16(kMaterials + 2, 0x0004 | 0x0100);  // entry 0's material: bits 2 and 8
  PlantVector(kMaterials + 4, 7.0f, 8.0f, 9.0f);
  PlantFloat(kMaterials + 16, 0.25f);
  PlantU16(kMaterials + 20, 0xBEEF);
  // k is used only when has_k is set; otherwise the function is called with no argument at all.
  struct Case {
    const char* what;
    uint32_t index;
    bool has_k;
    int32_t k;
    uint32_t mask;
    uint8_t suspended;
    uint32_t w0, type;
  };
  const float f0 = 10.0f, f5 = 15.0f;
  // For index 280 the answer is the OR of the selected materials' flags. Mask 0x10055 selects
  // entries 1 to 5, giving 0x2 | 0x4 | 0x8 | 0x10 | 0x20 = 0x3E. Only a mask of exactly 0 falls
  // back to entry 0: 0x100 is nonzero but matches no entry, so it gives 0.
  const Case cases[] = {
      {"278 value of entry 0", 278, false, 0, 0, 0, std::bit_cast<uint32_t>(f0), 8},
      {"279 entry 5, suspension ignored", 279, true, 5, 0, 1, std::bit_cast<uint32_t>(f5), 8},
      {"279 entry 6", 279, true, 6, 0, 0, 0, 8},
      {"280 mask 0x10001: entries 3 and 1", 280, false, 0, 0x10001, 0, 0x8 | 0x2, 26},
      {"280 mask 0: entry 0", 280, false, 0, 0, 0, 0x0104, 26},
      {"280 mask 0x100 selects none", 280, false, 0, 0x100, 0, 0, 26},
      {"280 all five in order", 280, false, 0, 0x10055, 0, 0x3E, 26},
      {"280 suspended", 280, false, 0, 0x10001, 1, 0, 26},
      {"281 entry 4", 281, true, 4, 0, 0, 0x10, 26},
      {"281 entry -1", 281, true, -1, 0, 0, 0, 26},
      {"283 float of entry 0's material", 283, false, 0, 0, 0, std::bit_cast<uint32_t>(0.25f), 8},
      {"284 word of entry 0's material", 284, false, 0, 0, 0, 0xBEEF, 6},
      {"284 suspended", 284, false, 0, 0, 1, 0, 6},
  };
  for (const Case& c : cases) {
    // Mask and suspension are set anew for each case, since both would otherwise carry over from
    // the one before.
    Mask(c.mask);
    suspended_ = c.suspended;
    if (c.has_k)
      EXPECT_EQ(CallFunction(c.index, kContactQuery, {IntArg(c.k)}), AfterArgs(1)) << c.what;
    else
      EXPECT_EQ(CallFunction(c.index, kContactQuery, {}), AfterArgs(0)) << c.what;
    EXPECT_EQ(ValueWord(0), c.w0) << c.what;
    EXPECT_EQ(ValueType(), c.type) << c.what;
  }
  // An entry number out of range or a suspended contact gives a default answer, not a script
  // error.
  EXPECT_TRUE(errors().empty());
}

TEST_F(ContactsTest, VectorQueriesAndTheirDefaults) {
  PlantVector(kMaterials + 4, 7.0f, 8.0f, 9.0f);
  EXPECT_EQ(CallFunction(275, kContactQuery, {}), AfterArgs(0));
  ExpectVector(1.0f, 2.0f, 3.0f, "275");
  EXPECT_EQ(CallFunction(276, kContactQuery, {IntArg(2)}), AfterArgs(1));
  ExpectVector(3.0f, 4.0f, 5.0f, "276 entry 2");
  // 6 and -1 lie just outside the valid entries 0 to 5 on either side.
  for (const int32_t k : {6, -1}) {
    CallFunction(276, kContactQuery, {IntArg(k)});
    ExpectVector(0.0f, 0.0f, 0.0f, "276 past the entries");
  }
  suspended_ = 1;
  CallFunction(276, kContactQuery, {IntArg(2)});
  ExpectVector(0.0f, 0.0f, 0.0f, "276 suspended");
  CallFunction(282, kContactQuery, {});
  ExpectVector(0.0f, 0.0f, 0.0f, "282 suspended");
  suspended_ = 0;
  CallFunction(282, kContactQuery, {});
  ExpectVector(7.0f, 8.0f, 9.0f, "282");
  // An all-ones material word counts as no material, although it is not zero, and the vector falls
  // back to zero.
  PlantU32(kElements + 4, 0xFFFFFFFF);
  CallFunction(282, kContactQuery, {});
  ExpectVector(0.0f, 0.0f, 0.0f, "282 material -1");
  // 277: entry 1's point only when its material has flag bit 2.
  CallFunction(277, kContactQuery, {});
  ExpectVector(0.0f, 0.0f, 0.0f, "277 flag 2 clear");
  // This is the flag word of entry 1's material. SetUp left it at 0x2, so the first call found bit
  // 2 (0x4) clear.
  PlantU16(kMaterials + 32 + 2, 0x4);
  CallFunction(277, kContactQuery, {});
  ExpectVector(2.0f, 3.0f, 4.0f, "277 flag 2 set");
  EXPECT_TRUE(errors().empty());
}

TEST_F(ContactsTest, AWrongIndexIsErrorThirtyNineAndWritesNothing) {
  // The odd word and type 77 are markers that must survive all five calls below.
  PlantValue(kValue, 0x1234, 77);
  // Each index lies just outside the range its routine serves, such as 285 after 284 or 215 before
  // 216. AfterArgs(0) shows that arguments are left unevaluated even where the call supplies them.
  EXPECT_EQ(CallFunction(285, kContactQuery, {}), AfterArgs(0));
  EXPECT_EQ(CallFunction(270, kDirectionQuery, {}), AfterArgs(0));
  EXPECT_EQ(CallFunction(298, kTouchedObject, {ObjectArg(kObject)}), AfterArgs(0));
  EXPECT_EQ(CallFunction(215, kTargetContactPoint, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(CallFunction(218, kOwnerContactPoint, {IntArg(1), IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39, 39, 39, 39, 39}));
  EXPECT_EQ(ValueWord(0), 0x1234u);
  EXPECT_EQ(ValueType(), 77u);
}

TEST_F(ContactsTest, AnObjectWithoutContactsAnswersTheDefaults) {
  PlantU32(kMotion + 328, 0);
  for (uint32_t index = 275; index <= 284; ++index) {
    PlantValue(kValue, 0x1234, 77, 0x1234, 0x1234);
    // The argument count is not checked, because some of these indexes take an entry number and
    // others take nothing.
    CallFunction(index, kContactQuery, {IntArg(1)});
    EXPECT_EQ(ValueWord(0), 0u) << index;
    // Only vector answers fill words 1 and 2, so the markers planted there are checked for type 21
    // alone.
    if (ValueType() == 21) {
      EXPECT_EQ(ValueWord(1), 0u) << index;
      EXPECT_EQ(ValueWord(2), 0u) << index;
    }
  }
  for (uint32_t index = 271; index <= 274; ++index) {
    // Two arguments cover the longest form, 272, which evaluates one before its variable node; the
    // other indexes need fewer.
    CallFunction(index, kDirectionQuery, {IntArg(0), IntArg(3)});
    ExpectVector(0.0f, 0.0f, 0.0f, "no contacts");
  }
  CallFunction(216, kTargetContactPoint, {IntArg(1)});
  ExpectVector(0.0f, 0.0f, 0.0f, "216 no contacts");
  EXPECT_TRUE(errors().empty());
}

TEST_F(ContactsTest, TheContactPointOfTheTargetAndOfTheOwner) {
  EXPECT_EQ(CallFunction(216, kTargetContactPoint, {IntArg(2)}), AfterArgs(1));
  ExpectVector(3.0f, 4.0f, 5.0f, "216 entry 2");
  EXPECT_EQ(CallFunction(217, kOwnerContactPoint, {IntArg(5), IntArg(0)}), AfterArgs(2));
  ExpectVector(6.0f, 7.0f, 8.0f, "217 entry 5");
  // An entry number past the table falls back to entry 0 here, whereas index 276 answers the zero
  // vector for the same number.
  CallFunction(217, kOwnerContactPoint, {IntArg(6), IntArg(0)});
  ExpectVector(1.0f, 2.0f, 3.0f, "217 selector 6: entry 0");
}

TEST_F(ContactsTest, TheCombinedDirection) {
  Direction(0, 3.0f, 0.0f, 4.0f);
  Direction(1, 0.0f, 2.0f, 0.0f);
  Direction(3, 0.0f, 0.0f, 5.0f);
  // Entry 2 is not selected by either mask used here, and its large x would dominate the sum if it
  // were wrongly included.
  Direction(2, 100.0f, 0.0f, 0.0f);
  Mask(0);
  EXPECT_EQ(CallFunction(271, kDirectionQuery, {}), AfterArgs(0));
  // The length of (3, 0, 4) is 5. The expected value multiplies by the reciprocal instead of
  // dividing, because the two can round differently and the comparison is bit for bit.
  ExpectVector(3.0f * (1.0f / 5.0f), 0.0f, 4.0f * (1.0f / 5.0f), "mask 0: entry 0");
  // Entry 3 replaces the start, then entry 1 adds: (0, 2, 5) / sqrt(29).
  Mask(0x10001);
  CallFunction(271, kDirectionQuery, {});
  const float k = 1.0f / std::sqrt(29.0f);
  ExpectVector(0.0f * k, 2.0f * k, 5.0f * k, "entries 3 and 1");
  // All directions zero: not normalised; entry 0's -0.0 added to the zero start gives +0.0.
  for (uint32_t e = 0; e < 6; ++e) Direction(e, 0.0f, -0.0f, 0.0f);
  Mask(0);
  CallFunction(271, kDirectionQuery, {});
  ExpectVector(0.0f, 0.0f, 0.0f, "zero directions stay");
}

TEST_F(ContactsTest, TheSlopeIsStoredAndTheDownhillDirectionAnswered) {
  Direction(0, 3.0f, 0.0f, 4.0f);
  Mask(0);
  // 273: the variable node (number 7), no object prefix.
  EXPECT_EQ(CallFunction(273, kDirectionQuery, {IntArg(7)}), AfterArgs(1));
  ASSERT_EQ(stored_.size(), 1u);
  EXPECT_EQ(stored_[0].number, 7u);
  EXPECT_EQ(stored_[0].type, 8u);
  // (3, 0, 4) normalises to (0.6, 0, 0.8), whose dot product with straight up is 0.8. The angle
  // acos(0.8), about 0.6435 radians, is then doubled by the planted scale.
  EXPECT_FLOAT_EQ(std::bit_cast<float>(stored_[0].word), std::acos(0.8f) * 2.0f);
  // The answer (-0.8, 0, 0.6) is a unit vector at right angles to the normalised direction: 0.6 *
  // -0.8 + 0.8 * 0.6 = 0.
  EXPECT_NEAR(ValueFloat(0), -0.8f, 1e-6f);
  EXPECT_NEAR(ValueFloat(1), 0.0f, 1e-6f);
  EXPECT_NEAR(ValueFloat(2), 0.6f, 1e-6f);
  EXPECT_EQ(ValueType(), 21u);
  // 272 evaluates one argument first; straight up: angle 0 and the zero vector.
  Direction(0, 0.0f, 0.0f, 2.0f);
  // The 99 is evaluated and plays no part in the result; the 4 names the variable that receives
  // the angle.
  EXPECT_EQ(CallFunction(272, kDirectionQuery, {IntArg(99), IntArg(4)}), AfterArgs(2));
  ASSERT_EQ(stored_.size(), 2u);
  EXPECT_EQ(stored_[1].number, 4u);
  EXPECT_EQ(stored_[1].word, std::bit_cast<uint32_t>(0.0f));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  EXPECT_EQ(ValueFloat(1), 0.0f);
  EXPECT_EQ(ValueFloat(2), 0.0f);
  // All zero: the angle of acos(0) is still stored.
  Direction(0, 0.0f, 0.0f, 0.0f);
  CallFunction(273, kDirectionQuery, {IntArg(1)});
  ASSERT_EQ(stored_.size(), 3u);
  // A zero direction gives a dot product of 0, so the stored word is a quarter turn times 2, about
  // 3.1416.
  EXPECT_EQ(stored_[2].word, std::bit_cast<uint32_t>(std::acos(0.0f) * 2.0f));
}

// Bit for bit: the lengths are fused sums of squares (x, then y, then z), the slope's dot product
// x*0 + y*0 + z fused, and the cross products rounded product by product.
TEST_F(ContactsTest, TheSlopeAndTheDownhillDirectionRoundAsStated) {
  // A fused step does not round the product to float before adding, so writing it as a * b + c
  // could change the last bit.
  const auto fmadd = [](float a, float b, float c) {
    return static_cast<float>(std::fma(double{a}, double{b}, double{c}));
  };
  const auto normalised = [&](float (&v)[3]) {
    // Only x squared is rounded by itself; y and then z are fused in. Another order could round
    // differently and fail the bitwise comparison.
    const float k = 1.0f / std::sqrt(fmadd(v[2], v[2], fmadd(v[1], v[1], v[0] * v[0])));
    for (float& c : v) c = c * k;
  };
  // Hexadecimal literals fix the exact bits of the input, which a short decimal might not.
  float v[3] = {-0x1.9367p-4f, -0x1.4c634p-2f, -0x1.a76508p-1f};
  Direction(0, v[0], v[1], v[2]);
  Mask(0);
  EXPECT_EQ(CallFunction(273, kDirectionQuery, {IntArg(2)}), AfterArgs(1));
  // The vector is normalised before the slope and the cross products are formed, so both start
  // from the same rounded components.
  normalised(v);
  const float slope = std::acos(fmadd(v[2], 1.0f, fmadd(v[1], 0.0f, v[0] * 0.0f))) * 2.0f;
  // This is the cross product of the direction with (0, 0, 1), which comes to (y, -x, 0). Crossing
  // that with the direction again gives the downhill vector: (0.6, 0, 0.8) leads to (0, -0.6, 0)
  // and then (-0.48, 0, 0.36).
  const float c1[3] = {v[1] - v[2] * 0.0f, v[2] * 0.0f - v[0], v[0] * 0.0f - v[1] * 0.0f};
  float c2[3] = {c1[1] * v[2] - c1[2] * v[1], c1[2] * v[0] - c1[0] * v[2],
                 c1[0] * v[1] - c1[1] * v[0]};
  // The second product is shorter than one unit unless the surface is vertical, so it needs its
  // own normalisation.
  normalised(c2);
  ASSERT_EQ(stored_.size(), 1u);
  EXPECT_EQ(stored_[0].word, std::bit_cast<uint32_t>(slope));
  ExpectVector(c2[0], c2[1], c2[2], "downhill");
}

TEST_F(ContactsTest, OneEntrysDirection) {
  Direction(4, 1.5f, 2.5f, 3.5f);
  EXPECT_EQ(CallFunction(274, kDirectionQuery, {IntArg(4)}), AfterArgs(1));
  // The direction comes back as planted, not normalised, unlike the combined direction of index
  // 271.
  ExpectVector(1.5f, 2.5f, 3.5f, "274 entry 4");
  for (const int32_t k : {6, -1}) {
    CallFunction(274, kDirectionQuery, {IntArg(k)});
    ExpectVector(0.0f, 0.0f, 0.0f, "274 past the entries");
  }
  suspended_ = 1;
  CallFunction(274, kDirectionQuery, {IntArg(4)});
  ExpectVector(0.0f, 0.0f, 0.0f, "274 suspended");
}

TEST_F(ContactsTest, TheNodeOfAnEntry) {
  // Indexes 63, 64 and 65 answer the nodes of entries 1, 2 and 5, and only when that entry's own
  // mask bit is set. Index 66 answers 0 even with a full mask, still with type 30 and without an
  // error.
  const struct {
    uint32_t index, mask, node;
  } cases[] = {
      {63, 0x1, 0x82972080}, {63, 0x4, 0}, {64, 0x4, 0x82972100},
      {65, 0x10, 0x82972280}, {65, 0x1, 0}, {66, 0xFFFFFFFF, 0},
  };
  for (const auto& c : cases) {
    Mask(c.mask);
    EXPECT_EQ(CallFunction(c.index, kEntryNode, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), c.node) << c.index << " " << c.mask;
    EXPECT_EQ(ValueType(), 30u);
  }
  // No motion cell: nothing written.
  PlantU32(kObject + 8, 0);
  PlantValue(kValue, 0x1234, 77);
  CallFunction(63, kEntryNode, {});
  EXPECT_EQ(ValueWord(0), 0x1234u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ContactsTest, TheObjectEntryThreeTouches) {
  // Entry 3's node: a plain node whose parent is a game-object node with a descriptor.
  constexpr uint32_t kPlain = 0x82972180;
  // kPlain has to equal the node SetUp gave entry 3, 0x82972000 + 3 * 0x80, or the walk to the
  // carrier would never start.
  constexpr uint32_t kCarrier = 0x82973000;
  constexpr uint32_t kCarrierObject = 0x82973100;
  PlantU32(kPlain, 1);
  PlantU32(kPlain + 28, kCarrier);
  PlantU32(kCarrier, 2);
  PlantU32(kCarrier + 4, kCarrierObject);
  PlantU32(kCarrierObject + 4, 0x82973200);
  EXPECT_EQ(CallFunction(297, kTouchedObject, {ObjectArg(kObject)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);  // the argument object has no node yet
  // The argument object leads to the owner's handle through its +4 word and that record's +12, and
  // from there to the contacts.
  PlantU32(kObject + 4, 0x82974000);
  PlantU32(0x82974000 + 12, kOwner);
  EXPECT_EQ(CallFunction(297, kTouchedObject, {ObjectArg(kObject)}), AfterArgs(1));
  // The answer is the game object behind the carrier node, not the node itself.
  EXPECT_EQ(ValueWord(0), kCarrierObject);
  EXPECT_EQ(ValueType(), 11u);
  // A carrier object without descriptor is forgotten.
  PlantU32(kCarrierObject + 4, 0);
  CallFunction(297, kTouchedObject, {ObjectArg(kObject)});
  EXPECT_EQ(ValueWord(0), 0u);
  // The query also clears the entry's node word, so this call changes the contact table as well as
  // answering 0.
  EXPECT_EQ(ReadU32(Entry(3) + 36), 0u);
  EXPECT_TRUE(errors().empty());
}

}  // namespace

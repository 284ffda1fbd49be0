// The object record field, node axis and link function built-ins run from assembled nodes.
//   Owner handle +4 -> game object O (kObject): O +0 animation (+112 frame float), O +4
//   descriptor (+42, +43, +55 bytes), O +8 the motion cell (+0 the motion record), O +20 the link
//   record (+68 handles, +76 points, +100 floats, +108 count). 0x82005390: the fallback float.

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

// Checks built-ins that read motion, descriptor, animation, link, material and node transform
// fields. The tests plant records in guest memory, call a function by index through CallFunction,
// and compare the result words, the type and the error list. Several share a pattern: one call
// with the record absent, then the record is linked and the same function runs over a table of
// indices. Errors pile up within a test, so an expected list covers all the calls made so far.
constexpr uint32_t kMotionValue = 0x8225EAE8;
constexpr uint32_t kRecordByte = 0x8225F588;
constexpr uint32_t kRecordHalf = 0x8225F628;
constexpr uint32_t kMaterialValue = 0x82261660;
constexpr uint32_t kLocalAxis = 0x8225C930;
constexpr uint32_t kLinkValue = 0x8225D620;
// The address of a routine the tests replace with a double, not a built-in they call; index 292 of
// kMaterialValue gets its linked record from it.
constexpr uint32_t kMotionLinked = 0x82262A00;
constexpr uint32_t kCell = 0x82972000;
constexpr uint32_t kMotion = 0x82972100;
constexpr uint32_t kAnimation = 0x82973000;
constexpr uint32_t kDescriptor = 0x82973400;
constexpr uint32_t kLink = 0x82973500;
constexpr uint32_t kNode = 0x82973600;
constexpr uint32_t kLocal = 0x82973700;
// The motion fields are planted with whole numbers, so 7.25 cannot be mistaken for one of them.
constexpr float kFallback = 7.25f;

class ObjectFieldsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005390, kFallback);
    // The fill covers offsets 0 to 476, and index 322 reads exactly the last float. A test of a
    // field beyond that needs a longer fill.
    for (uint32_t k = 0; k < 120; ++k)
      PlantFloat(kMotion + 4 * k, static_cast<float>(k));  // field +4k holds k
  }
  // Overwrites the result with marker values before a call. If both markers survive, the built-in
  // wrote nothing; if only the type changes, it set the type and left the word.
  void Untouched() { PlantValue(kValue, 0xAAAA, 0xDDDD); }
  static constexpr uint32_t kValue = tavo::test::script::kValue;
};

TEST_F(ObjectFieldsTest, MotionValuesWithAndWithoutAMotionRecord) {
  // Without a motion record the index is not judged: 330 and 400 give the fallback and no error,
  // though 330 is reported once a record exists.
  for (const uint32_t index : {313u, 330u, 400u}) {
    EXPECT_EQ(CallFunction(index, kMotionValue, {}), AfterArgs(0));
    EXPECT_EQ(ValueFloat(0), kFallback) << index;
    EXPECT_EQ(ValueType(), 8u);
  }
  // A cell whose first word is 0 counts as no record too, the same as having no cell.
  PlantU32(kObject + 8, kCell);
  PlantU32(kCell, 0);
  EXPECT_EQ(CallFunction(331, kMotionValue, {}), AfterArgs(0));
  EXPECT_EQ(ValueFloat(0), kFallback);
  EXPECT_TRUE(errors().empty());
  PlantU32(kCell, kMotion);
  // The expected value is the offset divided by 4, as planted by SetUp: 313 reads +16 and answers
  // 4.0. The numbering has gaps because 316 is computed and 323 and 325 are vectors.
  const struct {
    uint32_t index, offset;
  } floats[] = {{313, 16}, {314, 28}, {315, 32}, {317, 332}, {318, 336}, {319, 340},
                {320, 468}, {321, 472}, {322, 476}, {324, 344}, {326, 348}, {327, 352},
                {328, 356}, {329, 360}};
  for (const auto& c : floats) {
    EXPECT_EQ(CallFunction(c.index, kMotionValue, {}), AfterArgs(0));
    EXPECT_EQ(ValueFloat(0), static_cast<float>(c.offset / 4)) << c.index;
    EXPECT_EQ(ValueType(), 8u);
  }
  // A vector is three floats in a row: 323 reads from +368 and answers 92, 93 and 94.
  const struct {
    uint32_t index, offset;
  } vectors[] = {{323, 368}, {325, 380}, {331, 84}};
  for (const auto& c : vectors) {
    EXPECT_EQ(CallFunction(c.index, kMotionValue, {}), AfterArgs(0));
    for (uint32_t k = 0; k < 3; ++k)
      EXPECT_EQ(ValueFloat(k), static_cast<float>(c.offset / 4 + k)) << c.index;
    EXPECT_EQ(ValueType(), 21u);
  }
  // 316: the image's one-argument routine at 0x826BCAB0 (the tangent) of k times the float at +20,
  // k the float at 0x8200FC00.
  PlantFloat(0x8200FC00, 0.1f);
  EXPECT_EQ(CallFunction(316, kMotionValue, {}), AfterArgs(0));
  // The words are compared exactly, so the rounding steps count: the product 5.0 * 0.1 is taken in
  // single precision, widened for the tangent, and the result is narrowed again.
  EXPECT_EQ(ValueWord(0), std::bit_cast<uint32_t>(static_cast<float>(
                              std::tan(static_cast<double>(5.0f * 0.1f)))));
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_TRUE(errors().empty());
  // With a record present, an unknown index leaves both word and type alone and reports 39 each
  // time.
  for (const uint32_t index : {330u, 312u, 332u}) {
    Untouched();
    EXPECT_EQ(CallFunction(index, kMotionValue, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 0xAAAAu) << index;
    EXPECT_EQ(ValueType(), 0xDDDDu);
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39, 39, 39}));
}

TEST_F(ObjectFieldsTest, RecordBytesAndTheFrameAsASixteenBitNumber) {
  EXPECT_EQ(CallFunction(361, kRecordByte, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0u);  // no descriptor
  EXPECT_EQ(ValueType(), 6u);
  PlantU32(kObject + 4, kDescriptor);
  PlantU8(kDescriptor + 55, 0xF1);
  PlantU8(kDescriptor + 42, 0x42);
  PlantU8(kDescriptor + 43, 0x43);
  // The bytes are unsigned: 0xF1 answers 241, not a negative number. Index 364 is unknown to this
  // function, hence 0 and one error, yet it is the valid index of kRecordHalf below.
  const struct {
    uint32_t index, answer;
  } bytes[] = {{361, 0xF1}, {362, 0x42}, {363, 0x43}, {364, 0}};
  for (const auto& c : bytes) {
    EXPECT_EQ(CallFunction(c.index, kRecordByte, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), c.answer) << c.index;
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_EQ(errors(), std::vector<uint16_t>{39});
  PlantU32(kObject + 0, kAnimation);
  // The frame is truncated to a 32-bit integer and the low 16 bits are kept: 70000 - 65536 = 4464,
  // -1 gives 65535 and 3.9 gives 3. 3.0e9 does not fit and gives 0xFFFF, as clamping to 0x7FFFFFFF
  // would; wrapping would leave 0x5E00. NaN gives 0.
  const struct {
    float frame;
    uint32_t answer;
  } halves[] = {{70000.0f, 4464},   {-1.0f, 65535},          {3.9f, 3},
                {3.0e9f, 0xFFFF},   {std::bit_cast<float>(0x7FC00000u), 0}};
  for (const auto& c : halves) {
    PlantFloat(kAnimation + 112, c.frame);
    EXPECT_EQ(CallFunction(364, kRecordHalf, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), c.answer) << c.frame;
    EXPECT_EQ(ValueType(), 6u);
  }
}

TEST_F(ObjectFieldsTest, ThePointerAnswerWithoutALinkedRecord) {
  uint32_t linked = 0;
  // The double returns the variable by reference, so setting it later switches from no linked
  // record to one whose word at +80 is the answer.
  RegisterDouble<uint32_t(uint32_t)>(kMotionLinked, [&](uint32_t) { return linked; });
  EXPECT_EQ(CallFunction(292, kMaterialValue, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xCDCDCDCDu);
  EXPECT_EQ(ValueType(), 38u);
  linked = 0x82974000;
  PlantU32(linked + 80, 0x1234);
  EXPECT_EQ(CallFunction(292, kMaterialValue, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0x1234u);
  // Index 299 gives the same word as a missing record, although a linked record is there, and
  // reports no error.
  EXPECT_EQ(CallFunction(299, kMaterialValue, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xCDCDCDCDu);
  EXPECT_EQ(ValueType(), 38u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectFieldsTest, TheMaterialFlagsOfTheNodesElement) {
  // The script slot (game object +12) holds the element at +4.
  constexpr uint32_t kElement = 0x82974300, kMaterial = 0x82974400;
  const uint32_t slot = ReadU32(kObject + 12);
  uint32_t material = kMaterial;
  RegisterDouble<uint32_t(uint32_t)>(0x8223B680, [](uint32_t e) { return e == kElement ? 1u : 0u; });
  RegisterDouble<uint32_t(uint32_t)>(0x8223B6B8, [&](uint32_t) { return material; });
  // Any material other than kMaterial gets 0x1111, so a flags lookup made for material 0 or
  // 0xFFFFFFFF would show up where the cases expect 0.
  RegisterDouble<uint16_t(uint32_t)>(0x8223B7E8, [](uint32_t m) -> uint16_t {
    return m == kMaterial ? 0x8421 : 0x1111;
  });
  // Index 291 with a valid element sets type 26 but keeps the old word, 0xAAAA. With the rejected
  // element 0x5 both indices write 0.
  const struct {
    uint32_t index, element, material, word, type;
  } cases[] = {
      {290, kElement, kMaterial, 0x8421, 26}, {290, kElement, 0, 0, 26},
      {290, kElement, 0xFFFFFFFF, 0, 26},     {290, 0x5, kMaterial, 0, 26},
      {291, kElement, kMaterial, 0xAAAA, 26}, {291, 0x5, kMaterial, 0, 26},
  };
  for (const auto& c : cases) {
    PlantU32(slot + 4, c.element);
    material = c.material;
    Untouched();
    EXPECT_EQ(CallFunction(c.index, kMaterialValue, {}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), c.word) << c.index << " " << c.material;
    EXPECT_EQ(ValueType(), c.type);
  }
  // No script slot: nothing is written.
  PlantU32(kObject + 12, 0);
  Untouched();
  EXPECT_EQ(CallFunction(290, kMaterialValue, {}), AfterArgs(0));
  EXPECT_EQ(ValueType(), 0xDDDDu);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectFieldsTest, LocalAxesOfANode) {
  PlantU32(kNode + 32, kLocal);
  PlantU32(kLocal, 1);
  // The rotation rows are those of the identity, but the last row carries the translation 4, 5, 6
  // that index 222 answers.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  for (uint32_t k = 0; k < 16; ++k)
    PlantFloat(kLocal + 4 + 4 * k, identity[k]);
  // Index 223 is the second row negated, so its zeros become -0.0 (0x80000000). A float comparison
  // treats both zeros as equal, which is why the table holds words.
  const struct {
    uint32_t index;
    uint32_t x, y, z;
  } cases[] = {
      {222, std::bit_cast<uint32_t>(4.0f), std::bit_cast<uint32_t>(5.0f),
       std::bit_cast<uint32_t>(6.0f)},
      {223, 0x80000000, std::bit_cast<uint32_t>(-1.0f), 0x80000000},
      {224, std::bit_cast<uint32_t>(1.0f), 0, 0},
      {225, 0, 0, std::bit_cast<uint32_t>(1.0f)},
  };
  const auto node = tavo::test::script::ArgNode{tavo::test::script::kTypeInteger, kNode};
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(c.index, kLocalAxis, {node}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.x) << c.index;
    EXPECT_EQ(ValueWord(1), c.y) << c.index;
    EXPECT_EQ(ValueWord(2), c.z) << c.index;
    EXPECT_EQ(ValueType(), 21u);
  }
  EXPECT_TRUE(errors().empty());
  // A null node answers the fallback before the index is judged, so even 226 reports nothing; with
  // a real node, 226 gives the fallback and error 39.
  for (const uint32_t index : {222u, 226u}) {
    EXPECT_EQ(CallFunction(index, kLocalAxis, {IntArg(0)}), AfterArgs(1));
    EXPECT_EQ(ValueFloat(0), kFallback);
    EXPECT_EQ(ValueFloat(2), kFallback);
    EXPECT_EQ(ValueType(), 21u);
  }
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(CallFunction(226, kLocalAxis, {node}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(1), kFallback);
  EXPECT_EQ(errors(), std::vector<uint16_t>{39});
}

TEST_F(ObjectFieldsTest, ANodeOrLocalTransformOutsideGuestMemoryAnswersTheFallback) {
  const auto at = [](uint32_t address) {
    return tavo::test::script::ArgNode{tavo::test::script::kTypeInteger, address};
  };
  // In the first two rows the node's own fields leave the range: 0xFFFFFFF0 + 32 wraps to 0x10,
  // and 0xDFFFFFF0 + 32 is 0xE0000010. In the others the node is good but the 84-byte transform it
  // names runs past the end. Each call reports 76, where a null node reports nothing.
  const struct {
    uint32_t node, local;  // local 0: the node word itself is the forged one
  } cases[] = {{0xFFFFFFF0u, 0}, {0xDFFFFFF0u, 0}, {kNode, 0xFFFFFFC0u}, {kNode, 0xDFFFFFE0u}};
  for (const auto& c : cases) {
    if (c.local != 0) PlantU32(kNode + 32, c.local);
    EXPECT_EQ(CallFunction(222, kLocalAxis, {at(c.node)}), AfterArgs(1));
    EXPECT_EQ(ValueFloat(0), kFallback) << c.node << " " << c.local;
    EXPECT_EQ(ValueFloat(2), kFallback);
    EXPECT_EQ(ValueType(), 21u);
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76, 76, 76}));
}

TEST_F(ObjectFieldsTest, LinkEntries) {
  // Without a link record the count is 0 and a point is the fallback; entries out of range in an
  // existing record answer 0.0 instead.
  EXPECT_EQ(CallFunction(293, kLinkValue, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(CallFunction(295, kLinkValue, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(1), kFallback);
  PlantU32(kObject + 20, kLink);
  PlantU8(kLink + 108, 2);
  constexpr uint32_t kHandle = 0x82974100, kOtherGame = 0x82974200;
  PlantU32(kHandle, 2);
  PlantU32(kHandle + 4, kOtherGame);
  PlantU32(kLink + 68, kHandle);
  PlantU32(kLink + 72, 0);
  // Each point takes 12 bytes, so entry 0 holds 10, 11, 12 and entry 1, at +88, holds 13, 14, 15.
  for (uint32_t k = 0; k < 6; ++k)
    PlantFloat(kLink + 76 + 4 * k, 10.0f + static_cast<float>(k));
  PlantFloat(kLink + 100, 1.5f);
  PlantFloat(kLink + 104, 2.5f);
  EXPECT_EQ(CallFunction(293, kLinkValue, {}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 2u);
  // The entry number is cut to 16 bits: 0x10000 becomes 0 and answers as the first entry, while 2
  // and -1 stay outside the count of 2. Entry 1 has a null handle, so its object is 0 although its
  // point and float are valid.
  const struct {
    int32_t i;
    uint32_t handle_answer;
    float point_x, value;
  } cases[] = {{0, kOtherGame, 10.0f, 1.5f},
               {1, 0, 13.0f, 2.5f},
               // Entries outside 0..1: the object layer answers the image's zero as 0.0.
               {2, 0, 0.0f, 0.0f},
               {-1, 0, 0.0f, 0.0f},
               {0x10000, kOtherGame, 10.0f, 1.5f}};
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(294, kLinkValue, {IntArg(c.i)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.handle_answer) << c.i;
    EXPECT_EQ(ValueType(), 11u);
    EXPECT_EQ(CallFunction(295, kLinkValue, {IntArg(c.i)}), AfterArgs(1));
    EXPECT_EQ(ValueFloat(0), c.point_x) << c.i;
    EXPECT_EQ(ValueType(), 21u);
    EXPECT_EQ(CallFunction(296, kLinkValue, {IntArg(c.i)}), AfterArgs(1));
    EXPECT_EQ(ValueFloat(0), c.value) << c.i;
    EXPECT_EQ(ValueType(), 8u);
  }
  Untouched();
  // Index 297 consumes no argument, writes nothing and reports no error.
  EXPECT_EQ(CallFunction(297, kLinkValue, {IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0xAAAAu);
  EXPECT_TRUE(errors().empty());
}

}  // namespace

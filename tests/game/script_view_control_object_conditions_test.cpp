// The object state and flag conditions and the contact and surface-material conditions through
// the image's condition table, on planted object records.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

// Plants object records in the emulated memory, runs one-condition scripts through the evaluator
// and checks the truth word and the node address where evaluation stopped. The first fixture
// points the condition slots at shared handler words, binds them and links the owner's object to
// its flag, area, sub and animation records; a test then changes single words of those records.
// The contact fixture builds on it and redirects object +8 to a motion record that leads to a
// contact record. Conditions whose slots lie outside the planted runs are planted by the test that
// needs them, and a few routines are called directly.
constexpr uint32_t kHandlerBase = 0x8280B000;  // the slots' handler words
constexpr uint32_t kFlagsLink = 0x82960000;    // object +8: its word 0 is the flags record
constexpr uint32_t kFlags = 0x82960100;        // +8 word A, +12 word B, +500 a vector
constexpr uint32_t kSetRecord = 0x82960400;    // object +4: +32, +36 flag set, +41 flag byte
constexpr uint32_t kArea = 0x82960500;         // object +20
constexpr uint32_t kSubRecord = 0x82960600;    // object +28
constexpr uint32_t kAnimation = 0x82960700;    // object +0: +4 a record, +20 an identifier
constexpr uint32_t kMaskRecord = 0x82960800;   // animation +4: +131 mask byte
constexpr uint32_t kContactRecord = 0x82960A00;
constexpr uint32_t kMotionHandle = 0x82960900;   // the record object +8 leads to (+0x148)
constexpr uint32_t kDistinguished = 0x82C06820;  // the engine globals record's word
constexpr uint32_t kGlobalsRecord = 0x82961000;
constexpr uint32_t kOtherOwner = 0x82961100;
constexpr uint32_t kCurrentArea = 0x82C06284;
constexpr uint32_t kStoreVariable = 0x822687A0;
constexpr uint32_t kBehaviourFlags = 0x82125120;
constexpr uint32_t kMaterialOf = 0x8223B6B8;
constexpr uint32_t kMaterialFlags = 0x8223B7E8;

// Holds the planted slots and records that the tests below alter. Condition() rewrites the script
// at kNodes and overwrites next_, so next_ has to be checked before another condition is run.
class ObjectConditionTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    // Both ends of a run are inclusive, and the whole run shares the word made from its first
    // index: 91 to 114 get 0x8280B000 + 16 * 91 = 0x8280B5B0. One handler therefore has to tell
    // its conditions apart by index.
    const std::vector<std::pair<uint32_t, uint32_t>> runs = {{27, 32},   {34, 37},   {62, 64},
                                                             {73, 76},   {87, 87},   {91, 114},
                                                             {120, 125}, {127, 131}, {132, 133}};
    for (auto [lo, hi] : runs) {
      for (uint32_t k = lo; k <= hi; ++k)
        PlantSlot(kConditionTable, 8, k, HandlerWord(lo));
    }
    PlantSlot(kConditionTable, 8, 90, HandlerWord(87));  // one handler with 87
    BindRegisteredSlots();
    // Kind 2 marks a game object's owner record. Tests write 3 or 5 here to leave the typed
    // handlers without a target.
    PlantU32(kOwner, 2);
    // The flags record is two loads away: object +8 gives the link, and the link's word 0 gives
    // the record. Either one may be zero.
    PlantU32(kObject + 8, kFlagsLink);
    PlantU32(kFlagsLink, kFlags);
    PlantU32(kObject + 4, kSetRecord);
    PlantU32(kObject + 20, kArea);
    PlantU32(kObject + 28, kSubRecord);
    PlantU32(kObject + 0, kAnimation);
    PlantU32(kAnimation + 4, kMaskRecord);
    PlantU32(kDistinguished, kGlobalsRecord);
    // By default the distinguished object is someone else, so a condition that excludes it can
    // still be true for kOwner.
    PlantU32(kGlobalsRecord + 4, kOtherOwner);
  }
  // One handler word per run of indices of one handler.
  static uint32_t HandlerWord(uint32_t first_index) { return kHandlerBase + 16 * first_index; }

  struct Operand {
    uint8_t type;
    uint32_t payload;
  };
  // Condition k with its operands; answers the truth word.
  uint32_t Condition(uint32_t k, const std::vector<Operand>& operands = {}) {
    // The call and the closing empty node are added with 1, the operands between them with 2.
    // Nodes are 8 bytes apart, so a condition that consumes n operands stops at kNodes + 8 * (1 +
    // n), which is the closing node.
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    for (const Operand& o : operands)
      nodes.Add(o.type, o.payload, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    next_ = Evaluate(kNodes);
    return ValueWord(0);
  }
  uint32_t next_ = 0;
};

// Checks which bit of which word each index reads. Both rounds fill the other word with the
// opposite answer, so a handler that reads the wrong word or a neighbouring bit fails.
TEST_F(ObjectConditionTest, FlagsRecordBitsByIndex) {
  struct Case {
    uint32_t k;
    bool word_b;
    uint32_t bit;
  };
  // Indices 101 and 102 read the same bit. 91, 92 and 112 are absent because they clear their bit,
  // and 113 because it takes an operand and stores a vector; they have tests of their own.
  const Case cases[] = {
      {93, false, 0x1},     {94, false, 0x2},    {95, false, 0x4},      {96, false, 0x8},
      {97, false, 0x10},    {98, false, 0x40},   {99, false, 0x20},     {100, true, 0x100},
      {101, true, 0x200},   {102, true, 0x200},  {103, true, 0x200000}, {104, false, 0x80},
      {105, false, 0x100},  {106, false, 0x200}, {107, false, 0x400},   {108, false, 0x800},
      {109, false, 0x1000}, {110, true, 0x20},   {111, false, 0x2000},  {114, true, 0x80000},
  };
  for (const Case& c : cases) {
    // For k = 94 word A becomes 0xFFFFFFFD and word B all ones, which must be false; then A is 0x2
    // and B is 0, which must be true.
    PlantU32(kFlags + 8, c.word_b ? ~0u : ~c.bit);
    PlantU32(kFlags + 12, c.word_b ? ~c.bit : ~0u);
    EXPECT_EQ(Condition(c.k), 0u) << c.k;
    PlantU32(kFlags + 8, c.word_b ? 0 : c.bit);
    PlantU32(kFlags + 12, c.word_b ? c.bit : 0);
    EXPECT_NE(Condition(c.k), 0u) << c.k;
    EXPECT_EQ(ReadU32(kFlags + (c.word_b ? 12 : 8)), c.bit) << c.k << " is not cleared";
    EXPECT_EQ(next_, kNodes + 8) << c.k;
  }
}

TEST_F(ObjectConditionTest, ClearingBitsReportTheOldBitOnce) {
  for (const auto& [k, bit] :
       std::vector<std::pair<uint32_t, uint32_t>>{{91, 0x10000}, {92, 0x10000}, {112, 0x2000}}) {
    // Bit 0x1 is a bystander that must survive. For k = 91 the word goes from 0x10001 to 0x1 on
    // the first call, and the second call finds nothing to report.
    PlantU32(kFlags + 12, bit | 0x1);
    EXPECT_NE(Condition(k), 0u) << k;
    EXPECT_EQ(ReadU32(kFlags + 12), 0x1u) << k;
    EXPECT_EQ(Condition(k), 0u) << k;
  }
}

// Breaks one pointer after another. The link's word is zeroed before object +8, since a zero at +8
// would hide the inner check.
TEST_F(ObjectConditionTest, MissingFlagsRecordsAnswerFalse) {
  // With the whole word set, condition 93 would be true if the record were still reached, so a
  // false answer shows that the missing link was noticed.
  PlantU32(kFlags + 8, ~0u);
  PlantU32(kFlagsLink, 0);
  EXPECT_EQ(Condition(93), 0u);
  PlantU32(kObject + 8, 0);
  EXPECT_EQ(Condition(93), 0u);
  PlantU32(kObject + 20, 0);
  EXPECT_EQ(Condition(127), 0u);
  PlantU32(kObject + 28, 0);
  EXPECT_EQ(Condition(63), 0u);
  PlantU32(kAnimation + 4, 0);
  EXPECT_EQ(Condition(90, {{kTypeInteger, 0xFF}}), 0u);
}

TEST_F(ObjectConditionTest, VectorIndexStoresTheFlagsVectorIntoTheVariable) {
  std::vector<std::vector<uint32_t>> stores;
  // The value arrives as an address, so the double copies its four words during the call, while
  // they are still in place.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kStoreVariable, [&](uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
        stores.push_back({number, element, holder, ReadU32(value), ReadU32(value + 4),
                          ReadU32(value + 8), ReadU32(value + 12)});
        return 0u;
      });
  PlantU32(kFlags + 500, 0x3F800000);
  PlantU32(kFlags + 504, 0x40000000);
  PlantU32(kFlags + 508, 0x40400000);
  PlantU32(kFlags + 12, 0);
  EXPECT_EQ(Condition(113, {{kTypeInteger, 7}}), 0u);  // bit 0x40 clear: the subtree skipped
  EXPECT_TRUE(stores.empty());
  PlantU32(kFlags + 12, 0x40);
  EXPECT_EQ(Condition(113, {{kTypeInteger, 7}}), 1u);  // true whatever the store answers
  ASSERT_EQ(stores.size(), 1u);
  // Variable 7, element 0 and the holder, then the floats 1, 2 and 3 as raw words, and 21 as the
  // type word of a vector.
  EXPECT_EQ(stores[0],
            (std::vector<uint32_t>{7, 0, kHolder, 0x3F800000, 0x40000000, 0x40400000, 21}));
  EXPECT_EQ(next_, kNodes + 16);
}

// Index 127 + i tests masks[i] in the byte at area +66. The masks skip 0x10, so 130 reads 0x08 but
// 131 reads 0x20. Each is tried with its own bit alone clear, then alone set.
TEST_F(ObjectConditionTest, AreaFlagAnswersTheMaskedByte) {
  const uint8_t masks[] = {0x01, 0x02, 0x04, 0x08, 0x20};
  for (uint32_t k = 127; k <= 131; ++k) {
    PlantU8(kArea + 66, static_cast<uint8_t>(~masks[k - 127]));
    EXPECT_EQ(Condition(k), 0u) << k;
    PlantU8(kArea + 66, masks[k - 127]);
    EXPECT_EQ(Condition(k), 1u) << k;
  }
  // The handler itself leaves the masked value in the truth word.
  PlantU8(kArea + 66, 0xFF);
  // The direct call below has no index parameter, so this evaluation is what makes 130 the current
  // condition. Through the evaluator the same condition reads as 1, while the handler itself
  // writes 0x08.
  Condition(130);
  PlantU32(kScratch, 0);
  ::tavo::script::view_control::CondAreaFlag(kOwner, kNodes + 8, kScratch);
  EXPECT_EQ(ReadU32(kScratch), 0x08u);
}

TEST_F(ObjectConditionTest, SubRecordFlags) {
  PlantU32(kSubRecord + 44, kSubRecord + 100);
  PlantU8(kSubRecord + 100, 1);
  PlantU8(kSubRecord + 3, 0);
  // A byte of 5 must still come out as truth 1.
  PlantU8(kSubRecord + 2, 5);
  EXPECT_EQ(Condition(62), 1u);
  EXPECT_EQ(Condition(63), 0u);
  EXPECT_EQ(Condition(64), 1u);
  // Condition 62 goes through the pointer at +44, and a zero pointer has to answer false instead
  // of being followed.
  PlantU32(kSubRecord + 44, 0);
  EXPECT_EQ(Condition(62), 0u);
  PlantU32(kOwner, 3);  // not a game object's owner record: the typed handler has no target
  EXPECT_EQ(Condition(64), 0u);
}

// The value counts bits from 1 over two words: 1 to 32 select bit v - 1 of the word at +32, and 33
// to 64 select bit v - 33 of the word at +36. So 2 finds bit 1 of the low word and 64 finds bit 31
// of the high word. 0, 65 and negative values are out of range and answer false.
TEST_F(ObjectConditionTest, FlagSetBits) {
  // Bit 0 of the low word clear and of the high word set: v = 33 must reach the high word.
  PlantU32(kSetRecord + 32, 0x00000002);
  PlantU32(kSetRecord + 36, 0x80000001);
  struct Case {
    int32_t v;
    uint32_t truth;
  };
  const Case cases[] = {{1, 0},  {2, 1},  {3, 0}, {32, 0}, {33, 1},
                        {64, 1}, {63, 0}, {0, 0}, {65, 0}, {-5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Condition(87, {{kTypeInteger, static_cast<uint32_t>(c.v)}}), c.truth) << c.v;
    EXPECT_EQ(next_, kNodes + 16);
  }
  // Condition 90 tests the argument against a mask byte: 0x104 shares bit 0x04 with 0x0C, while
  // 0x103 shares nothing with it.
  PlantU8(kMaskRecord + 131, 0x0C);
  EXPECT_EQ(Condition(90, {{kTypeInteger, 0x104}}), 1u);
  EXPECT_EQ(Condition(90, {{kTypeInteger, 0x103}}), 0u);
}

TEST_F(ObjectConditionTest, MaskTests) {
  // The flags are given for kOwner alone, so a handler that passes on another address sees 0 and
  // fails the true cases.
  RegisterDouble<uint32_t(uint32_t)>(
      kBehaviourFlags, [](uint32_t node) { return node == kOwner ? 0x80000006u : 0u; });
  struct Case {
    uint32_t k;
    std::vector<uint32_t> args;
    uint32_t truth;
  };
  // 120 wants each bit of the second mask in the first, so an empty mask is true; 121 wants one
  // common bit, as 0x0A and 0x06 share 0x02. 122 tests a bit by number, and 32 must not wrap round
  // to bit 0. 123, 124 and 125 are the same three tests on the owner's flags 0x80000006.
  const Case cases[] = {
      {120, {0x0F, 0x05}, 1},
      {120, {0x0A, 0x05}, 0},
      {120, {0, 0}, 1},
      {121, {0x0A, 0x06}, 1},
      {121, {0x08, 0x06}, 0},
      {122, {0x80000000, 31}, 1},
      {122, {0x7FFFFFFF, 31}, 0},
      {122, {~0u, 32}, 0},
      {123, {0x06}, 1},
      {123, {0x07}, 0},
      {124, {0x09}, 0},
      {124, {0x0C}, 1},
      {125, {31}, 1},
      {125, {0}, 0},
      {125, {40}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Operand> operands;
    for (uint32_t a : c.args)
      operands.push_back({kTypeInteger, a});
    EXPECT_EQ(Condition(c.k, operands), c.truth) << c.k << " " << c.args[0];
    EXPECT_EQ(next_, kNodes + 8 * (1 + c.args.size())) << c.k;
  }
  // Typed: a target that is not a game object answers false, even for the empty mask; the
  // arguments are still consumed.
  PlantU32(kOwner, 5);
  // The double still returns flags for kOwner and 120 with two zeros was true above, so these
  // false answers come from the owner's kind and not from the masks.
  for (const Case& c : {Case{120, {0, 0}, 0}, Case{123, {0}, 0}, Case{124, {~0u}, 0}}) {
    std::vector<Operand> operands;
    for (uint32_t a : c.args)
      operands.push_back({kTypeInteger, a});
    EXPECT_EQ(Condition(c.k, operands), c.truth) << c.k << " without a game object";
    EXPECT_EQ(next_, kNodes + 8 * (1 + c.args.size())) << c.k;
  }
}

TEST_F(ObjectConditionTest, FlagByteBitsAndTheDistinguishedObject) {
  // 0x82 has bits 7 and 1 set. The bit 7 condition also needs one of the bits 0x4C0000 in the word
  // at +32, which 0x00040000 supplies.
  PlantU8(kSetRecord + 41, 0x82);
  PlantU32(kSetRecord + 32, 0x00040000);
  const uint32_t bit1 = PlantCondition(140, [](uint32_t o, uint32_t f, uint32_t t) {
    return ::tavo::script::view_control::CondFlagByteBit1(o, f, t);
  });
  const uint32_t bit7 = PlantCondition(141, [](uint32_t o, uint32_t f, uint32_t t) {
    return ::tavo::script::view_control::CondFlagByteBit7(o, f, t);
  });
  (void)bit1;
  (void)bit7;
  EXPECT_EQ(Condition(140), 1u);
  EXPECT_EQ(Condition(141), 1u);
  PlantU32(kSetRecord + 32, 0x00010000);  // none of the bits 0x4C0000
  EXPECT_EQ(Condition(141), 0u);
  // Puts back a bit of the 0x4C0000 group, so that the next false answer can come only from the
  // owner being the distinguished object.
  PlantU32(kSetRecord + 32, 0x00400000);
  PlantU32(kGlobalsRecord + 4, kOwner);  // the owner is the distinguished object
  EXPECT_EQ(Condition(141), 0u);
  PlantU32(kOwner, 5);
  EXPECT_EQ(Condition(140), 0u);  // typed: no game object, no target
}

TEST_F(ObjectConditionTest, IdentifiersAndTheIndexError) {
  PlantU32(kAnimation + 20, 0x1234);
  PlantU32(kObject + 12, kScratch);
  PlantU32(kScratch, kScratch + 16);
  // Object +12 -> a pointer -> the record, whose word 0 is the identifier (here a word that is
  // also an address, so that a further load would find 0x77).
  PlantU32(kScratch + 16, kScratch + 32);
  PlantU32(kScratch + 32, 0x77);
  EXPECT_EQ(Condition(132, {{kTypeInteger, 0x1234}}), 1u);
  EXPECT_EQ(Condition(132, {{kTypeInteger, 0x1235}}), 0u);
  EXPECT_EQ(Condition(133, {{kTypeInteger, kScratch + 32}}), 1u);
  EXPECT_EQ(Condition(133, {{kTypeInteger, 0x77}}), 0u);
  EXPECT_TRUE(errors().empty());
  // Sends index 134 to the handler of 132 and 133, whose word is already bound. The argument would
  // match under 132, yet the unknown index must answer false, report error 43 and still consume
  // its operand.
  PlantSlot(kConditionTable, 8, 134, HandlerWord(132));
  EXPECT_EQ(Condition(134, {{kTypeInteger, 0x1234}}), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{43});
  EXPECT_EQ(next_, kNodes + 16);
}

TEST_F(ObjectConditionTest, InCurrentAreaFollowsOnlyALiveObject) {
  PlantCondition(150, [](uint32_t o, uint32_t f, uint32_t t) {
    return ::tavo::script::view_control::CondInCurrentArea(o, f, t);
  });
  PlantU32(kCurrentArea, kArea);
  EXPECT_EQ(Condition(150, {{kTypeObject, kOwner}}), 1u);
  PlantU32(kCurrentArea, kArea + 4);
  EXPECT_EQ(Condition(150, {{kTypeObject, kOwner}}), 0u);
  // An object that cannot be resolved has no area, and a missing area taken as 0 would equal this
  // 0. The answer must be false all the same.
  PlantU32(kCurrentArea, 0);
  PlantU32(kScratch + 4, 0x82000000);  // no live handle: not followed, false
  EXPECT_EQ(Condition(150, {{kTypeObject, kScratch}}), 0u);
}

// ---- Contacts --------------------------------------------------------------------------------

class ContactConditionTest : public ObjectConditionTest {
 protected:
  // The base SetUp has to run first: it points object +8 at the flags link, and this one then
  // redirects it. The path is object +8, the handle's word 0, and the contact record at +0x148 of
  // what that names.
  void SetUp() override {
    ObjectConditionTest::SetUp();
    PlantU32(kObject + 8, kMotionHandle);
    PlantU32(kMotionHandle, kMotionHandle + 16);
    PlantU32(kMotionHandle + 16 + 0x148, kContactRecord);
    // Stands in for the material lookup: an address in the 256-byte element area gives its own
    // first word, any other gives -1.
    RegisterDouble<uint32_t(uint32_t)>(kMaterialOf, [this](uint32_t element) {
      return element >= 0x82970000 && element < 0x82970100 ? ReadU32(element) : 0xFFFFFFFFu;
    });
    RegisterDouble<uint16_t(uint32_t)>(
        kMaterialFlags, [](uint32_t material) { return static_cast<uint16_t>(material & 0xFFFF); });
  }
  // An element whose material has the flags.
  uint32_t Element(uint32_t n, uint16_t flags) {
    // Elements lie 16 bytes apart, so n must stay below 16 to remain inside the range that the
    // material double accepts.
    const uint32_t element = 0x82970000 + 16 * n;
    // The extra bit 0x00010000 keeps the material nonzero when flags is 0, because material 0
    // counts as none. The flags double drops it again by keeping the low 16 bits.
    PlantU32(element, 0x00010000u | flags);
    return element;
  }
};

TEST_F(ContactConditionTest, ContactFlags) {
  struct Case {
    uint32_t k;
    uint32_t flags;
    uint32_t truth;
  };
  // 29 is the inverse of 32: it is true while bit 0x40 is clear. The word 0x10015 sets the bits of
  // 27, 28, 30 and 31 together, to show that 32 ignores them.
  const Case cases[] = {
      {27, 0x1, 1},  {27, 0x4, 0}, {28, 0x4, 1},     {28, 0x1, 0}, {29, 0, 1},    {29, 0x40, 0},
      {30, 0x10, 1}, {30, 0x4, 0}, {31, 0x10000, 1}, {31, 0x1, 0}, {32, 0x40, 1}, {32, 0x10015, 0},
  };
  for (const Case& c : cases) {
    PlantU32(kContactRecord + 4, c.flags);
    EXPECT_EQ(Condition(c.k), c.truth) << c.k << " " << c.flags;
  }
  PlantU32(kContactRecord + 4, 0);
  PlantU32(kMotionHandle + 16 + 0x148, 0);
  EXPECT_EQ(Condition(29), 0u);  // no contact record: false, not "no contact"
}

TEST_F(ContactConditionTest, SurfaceMaterials) {
  // The elements have no flag bit in common, so a matching mask shows which slot of the contact
  // record was read.
  PlantU32(kContactRecord + 76, Element(0, 0x0003));
  PlantU32(kContactRecord + 116, Element(1, 0x0004));
  PlantU32(kContactRecord + 236, Element(2, 0x0008));
  PlantU32(kContactRecord + 40, Element(3, 0x0010));
  PlantU32(kContactRecord + 80, Element(4, 0x0020));
  PlantU32(kContactRecord + 120, Element(5, 0x0040));
  PlantU32(kContactRecord + 240, Element(6, 0x0080));
  struct Case {
    uint32_t k;
    uint32_t flags;
    uint32_t mask;
    uint32_t truth;
  };
  // 34, 35 and 37 need their contact bit (0x1, 0x4, 0x10) and each mask bit in the element: mask
  // 0x0007 fails on flags 0x0003. 36 is true when the chosen element does not match; with 0x5 the
  // bit 0 element is chosen, so 0x0004 gives 1 and 0x0001 gives 0. A mask of 0x10000 is cut to 0,
  // which fits any material.
  const Case cases[] = {
      {34, 0x1, 0x0003, 1},  {34, 0x1, 0x0007, 0},  {34, 0x4, 0x0003, 0},
      {35, 0x4, 0x0004, 1},  {37, 0x10, 0x0008, 1}, {37, 0x1, 0x0008, 0},
      {36, 0, 0xFFFF, 1},    {36, 0x40, 0x0001, 1},  // no surface of the three kinds
      {36, 0x5, 0x0004, 1},  {36, 0x5, 0x0001, 0},   // bits 0 and 2: only the bit-0 element
      {36, 0x14, 0x0004, 0}, {36, 0x10, 0x0008, 0}, {36, 0x10, 0x0001, 1},
      {73, 0x40, 0x0010, 1}, {73, 0, 0x0010, 0},    {74, 0x4, 0x0040, 1},
      {75, 0x1, 0x0020, 1},  {75, 0x1, 0x0003, 0},  {76, 0x10, 0x0080, 1},
      {76, 0x4, 0x0080, 0},  {34, 0x1, 0x10000, 1},  // the mask's low 16 bits only
  };
  for (const Case& c : cases) {
    PlantU32(kContactRecord + 4, c.flags);
    EXPECT_EQ(Condition(c.k, {{kTypeInteger, c.mask}}), c.truth)
        << c.k << " " << c.flags << " " << c.mask;
    EXPECT_EQ(next_, kNodes + 16) << c.k;
  }
}

TEST_F(ContactConditionTest, ElementsWithoutMaterial) {
  namespace vc = ::tavo::script::view_control;
  EXPECT_EQ(vc::HasMaterialFlags(Element(0, 0), 0), 1u);  // a mask of 0: any material
  EXPECT_EQ(vc::HasMaterialFlags(0, 0), 0u);
  EXPECT_EQ(vc::HasMaterialFlags(0xCDCDCDCD, 0), 0u);
  EXPECT_EQ(vc::HasMaterialFlags(0x82980000, 0), 0u);  // material -1
  PlantU32(0x82970040, 0);
  EXPECT_EQ(vc::HasMaterialFlags(0x82970040, 0), 0u);  // material 0 taken as none
  PlantU32(kContactRecord + 80, Element(1, 0x0030));
  EXPECT_EQ(vc::ContactHasMaterialFlags(kOwner, 0x0010), 1u);
  EXPECT_EQ(vc::ContactHasMaterialFlags(kOwner, 0x0040), 0u);
  // A mask of 0 accepts any material, so this false answer can only come from the missing contact
  // record.
  PlantU32(kMotionHandle + 16 + 0x148, 0);
  EXPECT_EQ(vc::ContactHasMaterialFlags(kOwner, 0), 0u);
}

// The walk starts at the record in contact +164 and climbs the links at +28 until it meets a kind
// 2 record, which is compared with the word at +12 of the argument's object. It counts only while
// contact bit 0x10000 is set.
TEST_F(ContactConditionTest, StandsOnObject) {
  PlantCondition(150, [](uint32_t o, uint32_t f, uint32_t t) {
    return ::tavo::script::view_control::CondStandsOnObject(o, f, t);
  });
  constexpr uint32_t kGroundHandle = 0x82962000;
  constexpr uint32_t kGroundObject = 0x82962100;
  constexpr uint32_t kGroundOwner = 0x82962200;
  LiveObject(kGroundHandle, kGroundObject);
  PlantU32(kGroundHandle + 4, kGroundObject);
  PlantU32(kGroundObject + 12, kGroundOwner);
  // The contact's record: two links up to the ground's owner record (kind 2).
  PlantU32(kScratch + 0x100, 7);
  PlantU32(kScratch + 0x100 + 28, kScratch + 0x200);
  PlantU32(kScratch + 0x200, 1);
  PlantU32(kScratch + 0x200 + 28, kGroundOwner);
  PlantU32(kGroundOwner, 2);
  PlantU32(kContactRecord + 164, kScratch + 0x100);
  PlantU32(kContactRecord + 4, 0x10000);
  EXPECT_EQ(Condition(150, {{kTypeObject, kGroundHandle}}), 1u);
  EXPECT_EQ(Condition(150, {{kTypeObject, kOwner}}), 0u);
  PlantU32(kContactRecord + 4, 0x1);
  EXPECT_EQ(Condition(150, {{kTypeObject, kGroundHandle}}), 0u);
  // A chain of links that closes on itself ends without an owner record.
  PlantU32(kContactRecord + 4, 0x10000);
  // The two records now point at each other and neither is of kind 2, so a walk without an end
  // condition would never return.
  PlantU32(kScratch + 0x200 + 28, kScratch + 0x100);
  EXPECT_EQ(Condition(150, {{kTypeObject, kGroundHandle}}), 0u);
  // Nor does an argument that names no object match a chain that finds none.
  EXPECT_EQ(Condition(150, {{kTypeObject, 0}}), 0u);
  EXPECT_EQ(Condition(150, {{kTypeInteger, 0x82963000}}), 0u);
  PlantU32(kScratch + 0x100, 5);
  PlantU32(kScratch + 0x100 + 28, 0);  // a chain that ends
  EXPECT_EQ(Condition(150, {{kTypeObject, 0}}), 0u);
}

}  // namespace
}  // namespace tavo::test::script

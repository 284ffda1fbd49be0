// The vector functions by index, the dot product and reflection, the choice between two numbers,
// the frame-time blend, the planar direction, the direction comparison and the object distances:
// bit for bit where the operation order is given (fused multiply-adds x, then y, then z), with
// NaN, signed zeros and arguments left unevaluated.

#include <vector>

#include <gtest/gtest.h>

#include "script_queries_numbers_fixture.h"

namespace tavo::test::script {
namespace {

// Handler addresses, each passed to CallFunction together with an index. The index matters as much
// as the address: kChooseNumber picks its comparison from it, and kDirectionComparison picks
// angle, cosine or sine.
constexpr uint32_t kDotProduct = 0x82255838;
constexpr uint32_t kReflectVector = 0x822562B0;
constexpr uint32_t kChooseNumber = 0x822573E8;
constexpr uint32_t kPowerBlend = 0x82257760;
constexpr uint32_t kWorldPositionOf = 0x82257338;
constexpr uint32_t kPlanarDirection = 0x822595D8;
constexpr uint32_t kDirectionComparison = 0x8225E718;
constexpr uint32_t kOwnerPosition = 0x8225FB58;
constexpr uint32_t kDistanceToObject = 0x8225F920;
constexpr uint32_t kDistanceBetweenOrigins = 0x8225FA18;

struct V {
  float x, y, z;
};

// Each Vec call plants a vector in guest memory and gives back the argument that refers to it. A
// braced argument list is evaluated left to right, so the vectors of one call lie in memory in
// argument order.
class VectorFunctionTest : public NumberFunctionTest {
 protected:
  // Moves on 12 bytes, three floats, per Vec call, so the vectors of one call never overlap. Tests
  // that plant records of their own put them at kConstants + 0x200 or higher, which leaves room
  // for 42 vectors below.
  uint32_t next_vector_ = kConstants;
  ArgNode Vec(float x, float y, float z) {
    const uint32_t at = next_vector_;
    next_vector_ += 12;
    return VectorArg(PlantVector(at, x, y, z));
  }
  // Compares words rather than floats, so -0.0f does not pass for 0.0f and a NaN matches only the
  // same NaN bits.
  void ExpectVector(const V& v) {
    EXPECT_EQ(ValueWord(0), Bits(v.x));
    EXPECT_EQ(ValueWord(1), Bits(v.y));
    EXPECT_EQ(ValueWord(2), Bits(v.z));
  }
  // The x product is rounded by itself; y and then z are fused onto it with one rounding each.
  // Changing this order changes the last bit that the tests below look for.
  static float Dot(const V& a, const V& b) { return Fused(a.z, b.z, Fused(a.y, b.y, a.x * b.x)); }
};

// Values whose fused and unfused sums differ in the last bit.
constexpr V kA{1.0f - 79 * 0x1p-12f, 1.0f + 103 * 0x1p-12f, 1.0f + 78 * 0x1p-12f};
// The y product is 1 + 92 * 2^-12 - 1133 * 2^-24, one bit too long for a float. Rounded alone it
// moves up by 2^-24, and the whole sum comes to 12654985 * 2^-22; fused, the sum is 12654984 *
// 2^-22. The x and z products are exact, so the difference comes from y alone.
constexpr V kB{1.0f - 134 * 0x1p-12f, 1.0f - 11 * 0x1p-12f, 1.0f + 109 * 0x1p-12f};

TEST_F(VectorFunctionTest, DotProductFusesYThenZOntoTheXProduct) {
  const float fused = Dot(kA, kB);
  const float unfused = kA.z * kB.z + (kA.y * kB.y + kA.x * kB.x);
  ASSERT_NE(Bits(fused), Bits(unfused));  // the case tells the orders apart
  // CallFunction's result is the node where evaluation stopped. Comparing it with AfterArgs(n)
  // checks how many arguments were passed over, apart from the value itself.
  EXPECT_EQ(CallFunction(70, kDotProduct, {Vec(kA.x, kA.y, kA.z), Vec(kB.x, kB.y, kB.z)}),
            AfterArgs(2));
  EXPECT_EQ(ValueWord(0), Bits(fused));
  // Both arguments are vectors, which carry type word 21, so 8 shows that the handler sets the
  // type for its scalar result.
  EXPECT_EQ(ValueType(), 8u);
}

TEST_F(VectorFunctionTest, ReflectionScalesTheSumByTAfterEveryRounding) {
  EXPECT_EQ(CallFunction(71, kReflectVector,
                         {Vec(kA.x, kA.y, kA.z), Vec(kB.x, kB.y, kB.z), FloatArg(0.5f)}),
            AfterArgs(3));
  // The factor is multiplied into the finished dot product first. Each component is then a plain
  // product and a plain sum, rounded separately, and 0.5f multiplies that rounded sum rather than
  // its two terms.
  const float j = kReflectFactor * Dot(kA, kB);
  ExpectVector({0.5f * (kA.x + j * kB.x), 0.5f * (kA.y + j * kB.y), 0.5f * (kA.z + j * kB.z)});
  EXPECT_EQ(ValueType(), 21u);
}

TEST_F(VectorFunctionTest, VectorOperationsByIndex) {
  // 262: projection onto the direction of d.
  EXPECT_EQ(CallFunction(262, kVectorOperation, {Vec(1, 2, 3), Vec(0, 2, 0)}), AfterArgs(2));
  // d = (0, 2, 0) has the direction (0, 1, 0), and a has 2 along it, giving (0, 2, 0). Without
  // normalising d the answer would be (0, 8, 0).
  ExpectVector({0, 2, 0});
  EXPECT_EQ(ValueType(), 21u);
  // A zero direction (either zero) keeps a, bit for bit.
  EXPECT_EQ(CallFunction(262, kVectorOperation, {Vec(kNaN, -0.0f, 3), Vec(-0.0f, 0, -0.0f)}),
            AfterArgs(2));
  // The NaN in a would spread through a dot product into the other components, so this result can
  // only come from leaving a alone.
  ExpectVector({kNaN, -0.0f, 3});
  // 263: b + (a - b) t.
  EXPECT_EQ(CallFunction(263, kVectorOperation, {Vec(1, 2, 3), IntArg(1), Vec(7, 8, 9)}),
            AfterArgs(3));
  // t weights the first vector: 7 + (1 - 7) * 1 = 1, while t = 0 gives the third argument. The
  // integer 1 has to be converted to a float; its raw bits would be a tiny number and give nearly
  // b.
  ExpectVector({1, 2, 3});
  EXPECT_EQ(CallFunction(263, kVectorOperation, {Vec(1, 2, 3), IntArg(0), Vec(7, 8, 9)}),
            AfterArgs(3));
  ExpectVector({7, 8, 9});
  // 265, 266.
  EXPECT_EQ(CallFunction(265, kVectorOperation, {Vec(1, -2, 3), FloatArg(-0.5f)}), AfterArgs(2));
  ExpectVector({-0.5f, 1.0f, -1.5f});
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(CallFunction(266, kVectorOperation, {Vec(3, 4, 0)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), Bits(5.0f));
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(CallFunction(266, kVectorOperation, {Vec(kA.x, kA.y, kA.z)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), Bits(std::sqrt(Dot(kA, kA))));
  // An index it does not serve: the first value and the node after it.
  EXPECT_EQ(CallFunction(268, kVectorOperation, {Vec(1, 2, 3), Vec(4, 5, 6)}), AfterArgs(1));
  // Index 268 belongs to kDirectionComparison, so whether an index is served depends on the
  // handler. Here the second vector is not passed over either.
  ExpectVector({1, 2, 3});
  EXPECT_EQ(ValueType(), 21u);
}

TEST_F(VectorFunctionTest, FrameBlendRaisesTToTheFramesInTheFrameTime) {
  struct Case {
    uint32_t frames;
    float w;
  };
  const float t = 0.5f;
  // The weight is t multiplied by itself once per frame: 0.5 over 3 frames is 0.125. Counts of 0
  // and 9 give the same weight as 6, 0.5^6 = 0.015625. Since b is zero, the result is simply the
  // weight times a.
  for (const Case& c : std::vector<Case>{{1, 0.5f},
                                         {2, 0.25f},
                                         {3, 0.125f},
                                         {5, 0.03125f},
                                         {6, 0.015625f},
                                         {0, 0.015625f},
                                         {9, 0.015625f}}) {
    SCOPED_TRACE(c.frames);
    SetFrames(c.frames);
    EXPECT_EQ(CallFunction(264, kVectorOperation, {Vec(1, 2, 3), FloatArg(t), Vec(0, 0, 0)}),
              AfterArgs(3));
    ExpectVector({c.w, c.w * 2, c.w * 3});
  }
  SetFrames(2);  // t = 0 (either sign) blends to b
  EXPECT_EQ(CallFunction(264, kVectorOperation, {Vec(1, 2, 3), FloatArg(-0.0f), Vec(7, 8, 9)}),
            AfterArgs(3));
  ExpectVector({7, 8, 9});
}

// The skipped axis must still be stepped over, hence AfterArgs(3) although its function never
// runs.
TEST_F(VectorFunctionTest, RotationByAZeroAngleKeepsAAndLeavesTheAxisUnevaluated) {
  int axis_calls = 0;
  PlantFunction(401, [&](uint32_t, uint32_t first, uint32_t) {
    ++axis_calls;
    return first;
  });
  // -0.0f has the word 0x80000000, so testing the raw word for zero would miss it; the integer
  // zero must count as well.
  for (const ArgNode angle : {IntArg(0), FloatArg(-0.0f)}) {
    EXPECT_EQ(CallFunction(267, kVectorOperation, {Vec(1, 2, 3), angle, CallArg(401)}),
              AfterArgs(3));
    ExpectVector({1, 2, 3});
    EXPECT_EQ(ValueType(), 21u);
  }
  EXPECT_EQ(axis_calls, 0);
}

TEST_F(VectorFunctionTest, RotationTurnsAboutTheAxisAndKeepsTheLength) {
  // A half turn about z: x flips, z stays; an axis of any length gives the same turn.
  PlantFloat(0x8200538C, 2.0f);  // the transform library's two
  // The angle is in degrees. The z part of the vector lies along the axis and must stay 2; an axis
  // of length 3 used without normalising would distort the result.
  EXPECT_EQ(CallFunction(267, kVectorOperation, {Vec(1, 0, 2), FloatArg(180.0f), Vec(0, 0, 3)}),
            AfterArgs(3));
  EXPECT_NEAR(ValueFloat(0), -1.0f, 1e-5f);
  // The sine of a half turn held in a float is not exactly zero, so these components are compared
  // within a tolerance instead of bit for bit.
  EXPECT_NEAR(ValueFloat(1), 0.0f, 1e-5f);
  EXPECT_NEAR(ValueFloat(2), 2.0f, 1e-5f);
  EXPECT_EQ(ValueType(), 21u);
}

TEST_F(VectorFunctionTest, ChooseNumberComparesOrderedAndEvaluatesOneBranch) {
  struct Case {
    uint32_t index;
    float a, b;
    bool first;
  };
  // By index the first branch is taken for: 39 less, 40 greater, 41 equal, 42 not greater, 43 not
  // less. The last two differ from <= and >= on NaN: with a = 1 and b = NaN they take the first
  // branch, where <= and >= would take the second. Index 45 takes the second branch even for 1 and
  // 2.
  const std::vector<Case> cases = {
      {39, 1, 2, true},        {39, 2, 2, false},   {40, 3, 2, true},     {41, 2, 2, true},
      {41, 0.0f, -0.0f, true}, {42, 1, 2, true},    {42, 3, 2, false},    {43, 3, 2, true},
      {42, 1, kNaN, true},     {43, 1, kNaN, true}, {39, 1, kNaN, false}, {40, 1, kNaN, false},
      {41, kNaN, kNaN, false}, {45, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    int first_calls = 0;
    int second_calls = 0;
    CountedFloat(402, 10.0f, &first_calls);
    CountedFloat(403, 20.0f, &second_calls);
    EXPECT_EQ(CallFunction(c.index, kChooseNumber,
                           {FloatArg(c.a), FloatArg(c.b), CallArg(402), CallArg(403)}),
              AfterArgs(4));
    EXPECT_EQ(ValueWord(0), Bits(c.first ? 10.0f : 20.0f));
    EXPECT_EQ(ValueType(), 8u);
    // The branch not chosen must not run at all, since a script call may have effects, yet
    // AfterArgs(4) requires that its node is passed over.
    EXPECT_EQ(first_calls, c.first ? 1 : 0);
    EXPECT_EQ(second_calls, c.first ? 0 : 1);
  }
  // 44: the condition is the low byte of word 0; a branch given as an integer counts as a float.
  EXPECT_EQ(CallFunction(44, kChooseNumber, {IntArg(0x100), IntArg(3), IntArg(4)}), AfterArgs(3));
  // 0x100 is nonzero as a word but its low byte is 0, so the second branch is taken. This index
  // has three arguments, not four, because the condition is a single value.
  EXPECT_EQ(ValueWord(0), Bits(4.0f));
  EXPECT_EQ(CallFunction(44, kChooseNumber, {IntArg(0x101), IntArg(3), IntArg(4)}), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(3.0f));
}

TEST_F(VectorFunctionTest, PowerBlendFusesTheDifferenceTimesThePowerOntoC) {
  // The frame count holds for each call in this test, so the power is b cubed throughout.
  SetFrames(3);
  struct Case {
    float a, b, c;
  };
  for (const Case& k : std::vector<Case>{{5, 1, 2}, {5, 0, 2}, {kA.x, 1.5f, kB.x}}) {
    EXPECT_EQ(CallFunction(72, kPowerBlend, {FloatArg(k.a), FloatArg(k.b), FloatArg(k.c)}),
              AfterArgs(3));
    // In the third case a - c is 55 * 2^-12; times 1.5^3 = 3.375 that is 185.625 * 2^-12, and
    // added to c = 1 - 134 * 2^-12 it gives 1 + 51.625 * 2^-12. With b above 1 the result runs
    // past a.
    EXPECT_EQ(ValueWord(0), Bits(Fused(k.a - k.c, k.b * (k.b * k.b), k.c)));
  }
  EXPECT_EQ(CallFunction(72, kPowerBlend, {FloatArg(5), FloatArg(1), FloatArg(2)}), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(5.0f));  // b = 1 gives a
  EXPECT_EQ(CallFunction(72, kPowerBlend, {FloatArg(5), FloatArg(0), FloatArg(2)}), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), Bits(2.0f));  // b = 0 gives c
}

TEST_F(VectorFunctionTest, WorldPositionOfARecord) {
  constexpr uint32_t kRecord = kConstants + 0x200;
  EXPECT_EQ(CallFunction(73, kWorldPositionOf, {IntArg(0)}), AfterArgs(1));
  ExpectVector({0, 0, 0});
  EXPECT_EQ(ValueType(), 21u);
  PlantVector(kRecord, 1.5f, -2, 3);
  // A zero word at +16 names no node, so the record's own three floats are the answer.
  PlantU32(kRecord + 16, 0);
  EXPECT_EQ(CallFunction(73, kWorldPositionOf, {IntArg(static_cast<int32_t>(kRecord))}),
            AfterArgs(1));
  ExpectVector({1.5f, -2, 3});
  // A record outside guest memory, or naming a node outside it, answers the zero vector.
  EXPECT_EQ(CallFunction(73, kWorldPositionOf, {IntArg(0x30000000)}), AfterArgs(1));
  ExpectVector({0, 0, 0});
  // Only the node word changes and the vector is still in place, so the zero answer shows that a
  // bad node discards the record's position too.
  PlantU32(kRecord + 16, 0x30000000);
  EXPECT_EQ(CallFunction(73, kWorldPositionOf, {IntArg(static_cast<int32_t>(kRecord))}),
            AfterArgs(1));
  ExpectVector({0, 0, 0});
}

TEST_F(VectorFunctionTest, PlanarDirectionFromTwoNumbersAndACount) {
  struct Case {
    ArgNode a, b, n;
    V expected;
  };
  // The second number goes to x and the first to z, both normalised and negated, then scaled by
  // the size of the count: 0, 3 and 2 give (-2, 0, 0). A count of -2 gives z = -2 just as 2 would,
  // so its sign does not turn the direction round.
  const std::vector<Case> cases = {
      {IntArg(0), IntArg(3), IntArg(2), {-2, 0, 0}},
      {IntArg(4), IntArg(0), IntArg(1), {0, 0, -1}},
      {IntArg(4), IntArg(0), FloatArg(2.9f), {0, 0, -2}},  // the count truncated
      {IntArg(4), IntArg(0), IntArg(-2), {0, -0.0f, -2}},  // a negative count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallFunction(77, kPlanarDirection, {c.a, c.b, c.n}), AfterArgs(3));
    // These are float comparisons, in which -0.0f equals 0.0f, so the sign of a zero component is
    // not checked here.
    EXPECT_EQ(ValueFloat(0), c.expected.x);
    EXPECT_EQ(ValueFloat(1), c.expected.y);
    EXPECT_EQ(ValueFloat(2), c.expected.z);
    EXPECT_EQ(ValueType(), 21u);
  }
  // The value is planted beforehand so that the next call can be seen to leave both words alone.
  // Under index 78 this handler evaluates no argument, unlike kVectorOperation, which evaluates
  // the first one for an index it does not serve.
  PlantValue(kValue, 5, 6);
  EXPECT_EQ(CallFunction(78, kPlanarDirection, {IntArg(0), IntArg(3), IntArg(2)}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 5u);
  EXPECT_EQ(ValueType(), 6u);
}

TEST_F(VectorFunctionTest, DirectionComparisonBySelectorAndForNoDirection) {
  struct Case {
    const char* name;
    uint32_t index;
    V a, b;
    int32_t selector;
    float expected;
  };
  // Selector 0 gives signed results, positive for a turn from x towards y; 3 and 7 give the size
  // only. If either vector has no component above the tolerance, the answer is that of parallel
  // vectors: angle 0, cosine 1, sine 0.
  const std::vector<Case> cases = {
      {"parallel angle", 268, {2, 0, 0}, {5, 0, 0}, 0, 0.0f},
      {"parallel cosine", 269, {2, 0, 0}, {5, 0, 0}, 0, 1.0f},
      {"parallel sine", 270, {2, 0, 0}, {5, 0, 0}, 0, 0.0f},
      {"left turn angle", 268, {1, 0, 0}, {0, 1, 0}, 0, acosf(0.0f) * kResultFactor},
      {"right turn angle", 268, {1, 0, 0}, {0, -1, 0}, 0, -(acosf(0.0f) * kResultFactor)},
      {"left turn sine", 270, {1, 0, 0}, {0, 1, 0}, 0, 1.0f},
      {"right turn sine", 270, {1, 0, 0}, {0, -1, 0}, 0, -1.0f},
      {"unsigned angle", 268, {1, 0, 0}, {0, -1, 0}, 3, acosf(0.0f) * kResultFactor},
      {"unsigned sine", 270, {1, 0, 0}, {0, -1, 0}, 7, 1.0f},
      {"opposite angle", 268, {1, 0, 0}, {-3, 0, 0}, 0, acosf(-1.0f) * kResultFactor},
      {"opposite cosine", 269, {1, 0, 0}, {-3, 0, 0}, 0, -1.0f},
      {"zero a angle", 268, {0, 0, 0}, {0, 1, 0}, 0, 0.0f},
      {"tiny b cosine", 269, {1, 0, 0}, {5e-7f, -5e-7f, 0}, 0, 1.0f},
      {"tiny b sine", 270, {1, 0, 0}, {5e-7f, -5e-7f, 0}, 0, 0.0f},
      {"just above the tolerance", 269, {1, 0, 0}, {2e-6f, 0, 0}, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int selector_calls = 0;
    // The lambda refers to this pass's counter, so the function must be planted again in each pass
    // before the script is evaluated.
    PlantFunction(404, [&, c](uint32_t, uint32_t first, uint32_t result) {
      ++selector_calls;
      PlantValue(result, static_cast<uint32_t>(c.selector), 6);
      return first;
    });
    // Derived from the first letter of the case name: z and t mark the cases without a direction.
    // A new case whose name starts with either letter is expected to leave its selector
    // unevaluated.
    const bool none = c.name[0] == 'z' || c.name[0] == 't';
    // The cosine has no sign to choose, so index 269 takes two arguments and no selector.
    const bool three = c.index != 269;
    std::vector<ArgNode> args = {Vec(c.a.x, c.a.y, c.a.z), Vec(c.b.x, c.b.y, c.b.z)};
    PlantSlot(kFunctionTable, 8, c.index, kDirectionComparison);
    // The script is laid out node by node, with 0 as the last value for the call and the end node
    // and 1 for the arguments. The selector node is left out for index 269.
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, c.index, 0);
    for (const ArgNode& arg : args)
      nodes.Add(arg.type, arg.payload, 1);
    if (three) nodes.Add(kTypeCallFunction, 404, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kCallNode), AfterArgs(three ? 3 : 2));
    EXPECT_EQ(ValueWord(0), Bits(c.expected));
    EXPECT_EQ(ValueType(), 8u);
    // With no direction the selector is not evaluated, though AfterArgs(3) above shows that it is
    // still passed over.
    EXPECT_EQ(selector_calls, three && !none ? 1 : 0);
    // The next case overwrites these two vectors, so the space used does not grow with the table.
    next_vector_ = kConstants;
  }
}

TEST_F(VectorFunctionTest, DirectionComparisonUnderAnotherIndexAnswersB) {
  // Both vectors are evaluated, which leaves the second as the value; the selector is not passed
  // over and no error is reported.
  EXPECT_EQ(CallFunction(271, kDirectionComparison, {Vec(1, 0, 0), Vec(0, 2, 0), IntArg(0)}),
            AfterArgs(2));
  ExpectVector({0, 2, 0});
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_TRUE(errors().empty());
}

// Objects: a game object whose descriptor links its node, the node's global transform, and a
// pivot record at the node's +56.
class ObjectDistanceTest : public VectorFunctionTest {
 protected:
  // Objects lie 0x400 bytes apart from here. OwnerPositionCopiesTheTranslationWords uses kArea +
  // 0x3000, where object 12 would begin.
  static constexpr uint32_t kArea = 0x82960000;
  // Plants object n (a game object, its descriptor, node and transform) at the translation;
  // answers the game object.
  uint32_t PlantObject(uint32_t n, const V& at, uint32_t pivot = 0) {
    const uint32_t base = kArea + 0x400 * n;
    const uint32_t object = base, descriptor = base + 0x40, node = base + 0x100,
                   global = base + 0x200;
    // The links run from object to descriptor to node to global transform, and the node points
    // back to its object. A zero pivot word means that the object has no pivot.
    PlantU32(object + 4, descriptor);
    PlantU32(descriptor + 12, node);
    PlantU32(node + 4, object);
    PlantU32(node + 36, global);
    PlantU32(node + 56, pivot);
    PlantU32(global, 2);  // a translation
    for (int k = 0; k < 16; ++k)
      PlantFloat(global + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    // The matrix starts at +4, so +52 is its element 12. This must follow the loop, which sets
    // elements 12 to 14 to zero.
    PlantVector(global + 52, at.x, at.y, at.z);
    // Registers the pair as live. A word without this is reported as an error and measures zero,
    // even if its links can be followed.
    LiveObject(node, object);
    return object;
  }
  // Relies on the fixed +0x100 offset that PlantObject gives the node; the two must change
  // together.
  static uint32_t NodeOf(uint32_t object) { return object + 0x100; }
};

TEST_F(ObjectDistanceTest, DistancesBetweenOriginsAndPivots) {
  const uint32_t target = PlantObject(0, {1, 2, 3});
  const uint32_t other = PlantObject(1, {4, 6, 3});
  // Planted anew before each measurement, so that none depends on what the previous call left in
  // the word.
  PlantU32(kPendingTargetWord, NodeOf(target));
  EXPECT_EQ(CallFunction(80, kDistanceBetweenOrigins, {ObjectArg(other)}, 1), AfterArgs(1));
  // The differences are 3, 4 and 0, so the distance is 5.
  EXPECT_EQ(ValueWord(0), Bits(5.0f));
  EXPECT_EQ(ValueType(), 8u);
  // A pivot of (0, 0, 12) on the argument object: measured from origin + pivot.
  PlantVector(kConstants + 0x300, 0, 0, 12);
  const uint32_t pivoted = PlantObject(2, {4, 6, 3}, kConstants + 0x300);
  PlantU32(kPendingTargetWord, NodeOf(target));
  EXPECT_EQ(CallFunction(81, kDistanceToObject, {ObjectArg(pivoted)}, 1), AfterArgs(1));
  // The pivot moves the far end to (4, 6, 15), so the differences are 3, 4 and 12 and the distance
  // is 13. kDistanceBetweenOrigins ignores the pivot and still gives 5 below.
  EXPECT_EQ(ValueWord(0), Bits(13.0f));
  PlantU32(kPendingTargetWord, NodeOf(target));
  EXPECT_EQ(CallFunction(80, kDistanceBetweenOrigins, {ObjectArg(pivoted)}, 1), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), Bits(5.0f));
  // Two objects at the same place.
  PlantU32(kPendingTargetWord, NodeOf(other));
  EXPECT_EQ(CallFunction(81, kDistanceToObject, {ObjectArg(other)}, 1), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_TRUE(errors().empty());
}

// Coordinates whose differences square and sum to other last bits in another order; the
// target's own pivot moves its end of the distance.
TEST_F(ObjectDistanceTest, DistanceFusesTheSquaresXThenYThenZAndUsesTheTargetsPivot) {
  const V at{1.0f + 79 * 0x1p-12f, -2.0f + 103 * 0x1p-12f, 0.5f + 1492 * 0x1p-12f};
  const V to{3.0f - 134 * 0x1p-12f, 1.0f - 11 * 0x1p-12f, -1.0f + 109 * 0x1p-12f};
  // Swapping the two points only flips the signs of the differences, which squaring removes; the
  // order x, y, z is what matters. The assertion below makes sure that z, y, x would give other
  // bits for these points.
  auto distance = [](const V& a, const V& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(Fused(dz, dz, Fused(dy, dy, dx * dx)));
  };
  ASSERT_NE(Bits(distance(to, at)),
            Bits(std::sqrt(Fused(to.x - at.x, to.x - at.x,
                                 Fused(to.y - at.y, to.y - at.y, (to.z - at.z) * (to.z - at.z))))));
  PlantVector(kConstants + 0x300, 0, 0, 2);
  const uint32_t target = PlantObject(0, at, kConstants + 0x300);
  const uint32_t other = PlantObject(1, to);
  PlantU32(kPendingTargetWord, NodeOf(target));
  EXPECT_EQ(CallFunction(80, kDistanceBetweenOrigins, {ObjectArg(other)}, 1), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), Bits(distance(to, at)));
  PlantU32(kPendingTargetWord, NodeOf(target));
  EXPECT_EQ(CallFunction(81, kDistanceToObject, {ObjectArg(other)}, 1), AfterArgs(1));
  // Only the target has a pivot, (0, 0, 2), so its end moves by 2 in z; the same pivot had no
  // effect on the distance between origins above.
  EXPECT_EQ(ValueWord(0), Bits(distance(to, {at.x, at.y, at.z + 2})));
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectDistanceTest, TheNoObjectValueAnswersTheFarDistance) {
  // Both kinds of zero stand for no object. That is an ordinary answer and reports no error,
  // unlike a word that is not a live object.
  for (const ArgNode arg : {IntArg(0), FloatArg(-0.0f)}) {
    EXPECT_EQ(CallFunction(80, kDistanceBetweenOrigins, {arg}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), Bits(kFar));
    EXPECT_EQ(ValueType(), 8u);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectDistanceTest, AWordThatIsNoLiveObjectIsReportedAndMeasuresZero) {
  const uint32_t target = PlantObject(0, {1, 2, 3});
  PlantObject(1, {4, 6, 3});
  // A forged game object naming object 1's descriptor: read, it would measure 5.
  const uint32_t forged = kConstants + 0x400;
  // The descriptor address is that of object 1: kArea + 0x400 for the object, + 0x40 within it.
  // The forged word was never given to LiveObject, so a distance of 0 instead of 5 shows that its
  // links were not followed.
  PlantU32(forged + 4, kArea + 0x400 + 0x40);
  for (const uint32_t handler : {kDistanceToObject, kDistanceBetweenOrigins}) {
    SCOPED_TRACE(handler);
    PlantU32(kPendingTargetWord, NodeOf(target));
    EXPECT_EQ(CallFunction(80, handler, {ObjectArg(forged)}, 1), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(ValueType(), 8u);
  }
  // Errors accumulate over the loop, one from each handler.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
}

TEST_F(ObjectDistanceTest, OwnerPositionCopiesTheTranslationWords) {
  // The owner links its transform at +36 and the translation starts at +52 within it, the same
  // offsets PlantObject uses for a node.
  PlantU32(kOwner + 36, kArea + 0x3000);
  PlantU32(kArea + 0x3000 + 52, 0xFFC00001u);  // a NaN moves unchanged
  PlantFloat(kArea + 0x3000 + 56, -0.0f);
  PlantFloat(kArea + 0x3000 + 60, 7.0f);
  EXPECT_EQ(CallFunction(82, kOwnerPosition, {}), AfterArgs(0));
  // Compared as words, because a NaN is not equal to itself as a float and -0.0f would pass for
  // 0.0f.
  EXPECT_EQ(ValueWord(0), 0xFFC00001u);
  EXPECT_EQ(ValueWord(1), 0x80000000u);
  EXPECT_EQ(ValueWord(2), Bits(7.0f));
  EXPECT_EQ(ValueType(), 21u);
}

}  // namespace
}  // namespace tavo::test::script

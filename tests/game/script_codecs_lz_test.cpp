// The LZ codec: encodings of small inputs worked out by hand from the item format (literal: 1 and
// 8 bits; match: 0, 12 bits of position, 4 bits of length - 2; end: 0 and 12 zero bits; the last
// byte padded with zeros), their decoding, truncated and hostile streams, and the match tree.
#include <ostream>
#include <string>

#include "script_codecs_fixture.h"

namespace tavo::script::codecs::test {
namespace {

constexpr uint32_t kWindow = 0x82CD0000;
constexpr uint32_t kTree = 0x82CD1000;  // 12-byte nodes: parent, smaller, larger
constexpr uint32_t kRoot = 4096;

Bytes Repeat(uint8_t value, size_t count) {
  return Bytes(count, value);
}
// Worked out bit by bit: the window starts zero-filled at position 1.
const GoldenCase kGoldenCases[] = {
    // 0 000000000000, padded: two bytes.
    {"empty", {}, {0x00, 0x00}},
    // 1 01000001 | end.
    {"one byte", {0x41}, {0xA0, 0x80, 0x00}},
    // Three literals (no two-byte match anywhere) and the end: exactly 40 bits.
    {"three bytes", Text("abc"), {0xB0, 0xD8, 0xAC, 0x60, 0x00}},
    // Literal 0x55; match (1, 17) over the bytes being written; match (18, 2), the last node met
    // of the equally long ones; end.
    {"run of twenty", Repeat(0x55, 20), {0xAA, 0x80, 0x07, 0xC0, 0x24, 0x00, 0x00}},
    // Three literals, then match (1, 6) that copies bytes it has just written; end.
    {"repeated phrase", Text("abcabcabc"), {0xB0, 0xD8, 0xAC, 0x60, 0x01, 0x40, 0x00, 0x00}},
};

class LzGoldenTest : public CodecsTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(LzGoldenTest, CompressesToTheWorkedOutBytes) {
  EXPECT_EQ(Pack(GetParam().input, kMethodLz), GetParam().encoded);
  EXPECT_EQ(FatalReports(), 0);
}

TEST_P(LzGoldenTest, ExpandsTheWorkedOutBytes) {
  EXPECT_EQ(Unpack(GetParam().encoded, kMethodLz), GetParam().input);
  EXPECT_EQ(FatalReports(), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, LzGoldenTest, ::testing::ValuesIn(kGoldenCases), CaseName());

TEST_F(CodecsTest, CompressingTheSameInputTwiceGivesTheSameBytes) {
  const Bytes input = SampleBytes(6000);
  const Bytes first = Pack(input, kMethodLz);
  EXPECT_EQ(Pack(input, kMethodLz), first);
  EXPECT_LT(first.size(), input.size());
}

struct CutCase {
  const char* name;
  Bytes stream;
  Bytes output;
  uint16_t code;  // the last report: 7 from a single bit read, 8 from a multi-bit read
  friend std::ostream& operator<<(std::ostream& out, const CutCase& c) { return out << c.name; }
};

// Streams that end early stop where the file ends, dropping the item cut short.
const CutCase kCutCases[] = {
    {"no bytes", {}, {}, 7},
    {"inside the third literal", {0xB0, 0xD8, 0xAC}, Text("ab"), 8},
    {"inside the end item", {0xB0, 0xD8, 0xAC, 0x60}, Text("abc"), 8},
    {"no end item", {0xA0, 0x80}, {0x41}, 8},
    {"inside a match", {0xB0, 0xD8, 0xAC, 0x60, 0x01}, Text("abc"), 8},
    // All ones: 88 literals of 0xFF in 100 bytes, the 89th cut short in its byte. Without the
    // stop at the end of the file the ones read past it would make literals for ever.
    {"only ones", Repeat(0xFF, 100), Repeat(0xFF, 88), 8},
};

class LzCutTest : public CodecsTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LzCutTest, ATruncatedStreamEndsAtTheEndOfTheFile) {
  EXPECT_EQ(Unpack(GetParam().stream, kMethodLz), GetParam().output);
  EXPECT_EQ(PendingCode(), GetParam().code);
  EXPECT_EQ(PendingModule(), kCodecModuleNumber);
  EXPECT_GE(FatalReports(), 1);
}

INSTANTIATE_TEST_SUITE_P(Streams, LzCutTest, ::testing::ValuesIn(kCutCases));

TEST_F(CodecsTest, AMatchIntoUnwrittenWindowPositionsStaysInTheWindow) {
  // 0 111111111111 1111: a match of 17 bytes from position 4095, wrapping to 0 ... 15, with
  // nothing written yet; then the end item.
  PlantBytes(kWindow, Bytes(4096, 0x33));
  const Bytes out = Unpack({0x7F, 0xFF, 0x80, 0x00}, kMethodLz);
  EXPECT_EQ(out, Repeat(0x33, 17));
  EXPECT_EQ(FatalReports(), 0);
}

// ---- The match tree ----------------------------------------------------------------------------

class MatchTreeTest : public CodecsTest {
 protected:
  struct Node {
    uint32_t parent, smaller, larger;
    friend bool operator==(const Node&, const Node&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Node& n) {
      return out << "{" << n.parent << ", " << n.smaller << ", " << n.larger << "}";
    }
  };
  Node At(uint32_t n) const {
    return {ReadU32(kTree + 12 * n), ReadU32(kTree + 12 * n + 4), ReadU32(kTree + 12 * n + 8)};
  }
  void Plant(uint32_t n, Node node) {
    PlantU32(kTree + 12 * n, node.parent);
    PlantU32(kTree + 12 * n + 4, node.smaller);
    PlantU32(kTree + 12 * n + 8, node.larger);
  }
  void PlantText(uint32_t position, std::string_view text) {
    PlantBytes(kWindow + position, Text(text));
  }
};

TEST_F(MatchTreeTest, ResetMakesOneNodeUnderTheRoot) {
  MatchTreeReset(5);
  EXPECT_EQ(ReadU32(kTree + 12 * kRoot + 8), 5u);
  EXPECT_EQ(At(5), (Node{kRoot, 0, 0}));
}

TEST_F(MatchTreeTest, InsertOrdersByTheFirstDifferingByte) {
  PlantText(10, "m");
  PlantText(20, "c");
  PlantText(30, "x");
  PlantText(40, "mz");
  MatchTreeReset(10);
  EXPECT_EQ(MatchTreeInsert(20).length, 0u);  // 'c' < 'm'
  EXPECT_EQ(MatchTreeInsert(30).length, 0u);  // 'x' > 'm'
  EXPECT_EQ(At(10), (Node{kRoot, 20, 30}));
  EXPECT_EQ(At(20), (Node{10, 0, 0}));
  EXPECT_EQ(At(30), (Node{10, 0, 0}));

  // "mz" agrees with "m\0" in one byte and is larger: it goes under 30's smaller side.
  const Match match = MatchTreeInsert(40);
  EXPECT_EQ(match.length, 1u);
  EXPECT_EQ(match.position, 10u);
  EXPECT_EQ(At(30), (Node{10, 40, 0}));
  EXPECT_EQ(At(40), (Node{30, 0, 0}));
}

TEST_F(MatchTreeTest, AStringEqualOverTheLookAheadReplacesItsTwin) {
  PlantText(5, "qqqqqqqqqqqqqqqqq");    // 17 bytes
  PlantText(60, "qqqqqqqqqqqqqqqqqr");  // the 18th byte is not compared
  MatchTreeReset(5);
  const Match match = MatchTreeInsert(60);
  EXPECT_EQ(match.length, 17u);
  EXPECT_EQ(match.position, 5u);
  EXPECT_EQ(ReadU32(kTree + 12 * kRoot + 8), 60u);
  EXPECT_EQ(At(60), (Node{kRoot, 0, 0}));
  EXPECT_EQ(At(5).parent, 0u) << "out of the tree";
  EXPECT_EQ(At(0).parent, 60u) << "the substitution writes node 0's parent for a missing child";
}

TEST_F(MatchTreeTest, PositionZeroIsNeverEntered) {
  MatchTreeReset(5);
  const Match match = MatchTreeInsert(0);
  EXPECT_EQ(match.length, 0u);
  EXPECT_EQ(At(5), (Node{kRoot, 0, 0}));
  EXPECT_EQ(At(0), (Node{0, 0, 0}));
}

TEST_F(MatchTreeTest, ComparisonsWrapAroundTheWindow) {
  PlantText(4094, "ab");
  PlantText(0, "cdf");
  PlantText(100, "abcde");
  MatchTreeReset(4094);
  const Match match = MatchTreeInsert(100);
  EXPECT_EQ(match.length, 4u);
  EXPECT_EQ(match.position, 4094u);
}

// root -> 50 {30 {20, 40 {35, -}}, 70}
class MatchTreeRemoveTest : public MatchTreeTest {
 protected:
  void SetUp() override {
    MatchTreeTest::SetUp();
    PlantU32(kTree + 12 * kRoot + 8, 50);
    Plant(50, {kRoot, 30, 70});
    Plant(30, {50, 20, 40});
    Plant(20, {30, 0, 0});
    Plant(40, {30, 35, 0});
    Plant(35, {40, 0, 0});
    Plant(70, {50, 0, 0});
  }
};

TEST_F(MatchTreeRemoveTest, TheSuccessorIsTheLargestOfTheSmallerSide) {
  EXPECT_EQ(MatchTreeSuccessor(50), 40u);
  EXPECT_EQ(MatchTreeSuccessor(40), 35u);
  EXPECT_EQ(MatchTreeSuccessor(30), 20u);
}

TEST_F(MatchTreeRemoveTest, ANodeWithTwoChildrenIsReplacedByItsSuccessor) {
  MatchTreeRemove(50);
  EXPECT_EQ(ReadU32(kTree + 12 * kRoot + 8), 40u);
  EXPECT_EQ(At(40), (Node{kRoot, 30, 70}));
  EXPECT_EQ(At(30), (Node{40, 20, 35}));
  EXPECT_EQ(At(35).parent, 30u);
  EXPECT_EQ(At(70).parent, 40u);
  EXPECT_EQ(At(50).parent, 0u);
}

TEST_F(MatchTreeRemoveTest, ANodeWithOneChildIsReplacedByIt) {
  MatchTreeRemove(40);
  EXPECT_EQ(At(30), (Node{50, 20, 35}));
  EXPECT_EQ(At(35).parent, 30u);
  EXPECT_EQ(At(40).parent, 0u);
}

TEST_F(MatchTreeRemoveTest, ALeafLeavesItsParentsLinkEmpty) {
  MatchTreeRemove(20);
  EXPECT_EQ(At(30), (Node{50, 0, 40}));
  EXPECT_EQ(At(20).parent, 0u);
  MatchTreeRemove(70);
  EXPECT_EQ(At(50), (Node{kRoot, 30, 0}));
}

TEST_F(MatchTreeRemoveTest, ANodeOutsideTheTreeIsLeftAlone) {
  Plant(99, {0, 20, 40});
  MatchTreeRemove(99);
  EXPECT_EQ(At(99), (Node{0, 20, 40}));
  EXPECT_EQ(At(30), (Node{50, 20, 40}));
}

TEST_F(MatchTreeTest, LinksOutsideTheTreeAreReadAsNodeZero) {
  PlantText(10, "m");
  PlantText(20, "z");
  MatchTreeReset(10);
  PlantU32(kTree + 12 * 10 + 8, 0x00100000);  // a damaged larger link
  EXPECT_EQ(MatchTreeInsert(20).length, 0u);
  EXPECT_EQ(ReadU32(kTree + 12 * 10 + 8), 0x00100000u);
}

}  // namespace
}  // namespace tavo::script::codecs::test

// Positions and node measures: position records on the script heap, their fields and world
// conversion, node points and distances, measures along axis masks, placement at a world
// position, and the motion-record accessors of a node's object.
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/call.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace interp = ::tavo::script::interpreter;

// Each address in this group is a guest routine that the tests replace through RegisterDouble, so
// a test controls what the routine answers and can record its arguments and order.
inline constexpr uint32_t kEngineAlloc = 0x82189610;
inline constexpr uint32_t kEngineFree = 0x82189958;
inline constexpr uint32_t kIsPhase2 = 0x821020F8;
inline constexpr uint32_t kEnterPhase1 = 0x82102148;
inline constexpr uint32_t kEnterPhase2 = 0x82102180;
inline constexpr uint32_t kInvert = 0x8221EF88;
inline constexpr uint32_t kTurnDirection = 0x8221C2E0;
inline constexpr uint32_t kAttachToRoot = 0x8210EDE0;
inline constexpr uint32_t kMotionTurn = 0x821ADA48;

// A position record takes 20 bytes: three floats for the point, a float at +12 and the reference
// node's address at +16. The 64-byte spacing keeps one record from running into the next.
inline constexpr uint32_t kRecord = 0x82960000;
inline constexpr uint32_t kOut = 0x82960040;
inline constexpr uint32_t kVector = 0x82960080;
// The tests also plant a word at +56 of a node: the address of the node's own point, or 0 when it
// has none.
inline constexpr uint32_t kNodeA = 0x82961000;  // scene nodes: +4 object, +32 local, +36 global
inline constexpr uint32_t kNodeB = 0x82961100;
// The 84 bytes are a kind word, 16 matrix floats from +4 to +67 and four more floats from +68 to
// +83. The translation sits inside the matrix at +52.
inline constexpr uint32_t kGlobalA = 0x82961200;  // transforms (84 bytes)
inline constexpr uint32_t kGlobalB = 0x82961300;
inline constexpr uint32_t kLocalA = 0x82961400;
inline constexpr uint32_t kPointA = 0x82961500;
// The motion record is reached in three steps: the node's +4 gives the object, the object's +8
// gives the cell, and the cell's first word gives the record. Either of the last two may be 0.
inline constexpr uint32_t kObjectA = 0x82962000;  // game object: +8 the motion cell
inline constexpr uint32_t kMotionCell = 0x82962100;
inline constexpr uint32_t kMotion = 0x82963000;

// Fixture that lays out transforms, vectors and nodes in guest memory by offset, so the tests can
// check the interpreter's reads and writes byte for byte.
class PositionsTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
  }
  // A transform of the kind with identity rows and the translation.
  void PlantTransform(uint32_t t, uint32_t kind, float x, float y, float z) {
    PlantU32(t, kind);
    // Multiples of 5 (0, 5, 10, 15) are the diagonal of a 4x4 matrix. The loop also zeroes
    // elements 12 to 14, so the translation has to be written after it; element 15, at +64, stays
    // 1.
    for (int i = 0; i < 16; ++i)
      PlantFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(t + 52, x);
    PlantFloat(t + 56, y);
    PlantFloat(t + 60, z);
    for (int i = 0; i < 4; ++i)
      PlantFloat(t + 68 + 4 * i, 1.0f);
  }
  void PlantVector(uint32_t v, float x, float y, float z) {
    PlantFloat(v, x);
    PlantFloat(v + 4, y);
    PlantFloat(v + 8, z);
  }
  std::vector<float> Vector(uint32_t v) const {
    return {ReadFloat(v), ReadFloat(v + 4), ReadFloat(v + 8)};
  }
  // A stands at (1, 2, 3) and B at (4, 6, 3). The difference is (3, 4, 0), which gives the exact
  // distance 5 that several tests expect. Neither node has a point of its own until a test plants
  // one.
  void PlantNodes() {
    PlantTransform(kGlobalA, 2, 1, 2, 3);
    PlantTransform(kGlobalB, 2, 4, 6, 3);
    PlantU32(kNodeA + 36, kGlobalA);
    PlantU32(kNodeB + 36, kGlobalB);
    PlantU32(kNodeA + 56, 0);
    PlantU32(kNodeB + 56, 0);
  }
};

using Floats = std::vector<float>;

TEST_F(PositionsTest, AllocationOnTheScriptHeapSwitchesThePhaseOnlyWhenNeeded) {
  std::vector<std::string> trace;
  uint32_t phase2 = 0;
  // The allocation double captures this by reference, so changing it later redirects the next
  // allocation or makes it fail.
  uint32_t answer = kRecord;
  RegisterDouble<uint32_t()>(kIsPhase2, [&] { return phase2; });
  RegisterDouble<void()>(kEnterPhase1, [&] { trace.push_back("phase 1"); });
  RegisterDouble<void()>(kEnterPhase2, [&] { trace.push_back("phase 2"); });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [&](uint32_t size, uint32_t c) {
    trace.push_back("alloc " + std::to_string(size) + " " + std::to_string(c));
    return answer;
  });
  // A dirty node word, so that the 0 read after the allocation proves the allocator clears it.
  PlantU32(kRecord + 16, 0xEEEE);
  EXPECT_EQ(interp::kAllocatePositionRecord(), kRecord);
  // The switch to phase 2 must come before the allocation and the return to phase 1 after it. When
  // phase 2 is already active, neither switch is made, and the caller's phase is left as it was.
  EXPECT_EQ(trace, (std::vector<std::string>{"phase 2", "alloc 20 1", "phase 1"}));
  EXPECT_EQ(ReadU32(kRecord + 16), 0u);
  trace.clear();
  phase2 = 1;
  interp::kAllocatePositionRecord();
  EXPECT_EQ(trace, (std::vector<std::string>{"alloc 20 1"}));

  PlantVector(kVector, 1, 2, 3);
  // The checks that follow cover all 20 bytes of the record, and 0xBAD is in none of them: the
  // second argument is not stored.
  EXPECT_EQ(interp::kCreatePositionRecord(kVector, 0xBAD, kNodeA, 9.5f), kRecord);
  EXPECT_EQ(Vector(kRecord), (Floats{1, 2, 3}));
  EXPECT_EQ(ReadFloat(kRecord + 12), 9.5f);
  EXPECT_EQ(ReadU32(kRecord + 16), kNodeA);
  // The clone needs memory of its own; with the old answer it would land on its source and the
  // comparison would prove nothing.
  answer = kOut;
  EXPECT_EQ(interp::kClonePositionRecord(kRecord), kOut);
  EXPECT_EQ(Vector(kOut), (Floats{1, 2, 3}));
  EXPECT_EQ(ReadFloat(kOut + 12), 9.5f);
  EXPECT_EQ(ReadU32(kOut + 16), kNodeA);

  // A failed allocation must come back as 0.
  answer = 0;
  EXPECT_EQ(interp::kCreatePositionRecord(kVector, 0, kNodeA, 1.0f), 0u);

  std::vector<std::pair<uint32_t, uint32_t>> frees;
  // The engine's free takes the address of a word that holds the record, not the record itself.
  // The double reads that word during the call, while it still holds the record.
  RegisterDouble<void(uint32_t, uint32_t)>(kEngineFree, [&](uint32_t word, uint32_t c) {
    frees.push_back({ReadU32(word), c});
  });
  interp::kFreePositionRecord(kRecord);
  EXPECT_EQ(frees, (std::vector<std::pair<uint32_t, uint32_t>>{{kRecord, 1}}));
}

TEST_F(PositionsTest, AnAllocatedRecordIsOneAScriptMayNameUntilItIsFreed) {
  using engine::objects::LiveKind;
  // Answering that phase 2 is active keeps the allocation from calling the phase switches, for
  // which this test registers no doubles.
  RegisterDouble<uint32_t()>(kIsPhase2, [] { return 1u; });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [](uint32_t, uint32_t) { return kRecord; });
  RegisterDouble<void(uint32_t, uint32_t)>(kEngineFree, [](uint32_t, uint32_t) {});
  // Being readable memory is not enough: the address counts as a live record only between its
  // allocation and its free.
  EXPECT_FALSE(engine::objects::IsLiveRecord(LiveKind::kRecord, kRecord, 20));
  interp::kAllocatePositionRecord();
  EXPECT_TRUE(engine::objects::IsLiveRecord(LiveKind::kRecord, kRecord, 20));
  interp::kFreePositionRecord(kRecord);
  EXPECT_FALSE(engine::objects::IsLiveRecord(LiveKind::kRecord, kRecord, 20));
}

TEST_F(PositionsTest, FieldsCopiesAndWordTests) {
  PlantVector(kRecord, 1, 2, 3);
  PlantFloat(kRecord + 12, 4);
  PlantU32(kRecord + 16, 0);
  // The destination comes first here, while kCopyVector3 below takes the source first. Swapping
  // the arguments of either one overwrites the source.
  interp::kCopyPositionValue(kOut, kRecord);
  EXPECT_EQ(Vector(kOut), (Floats{1, 2, 3}));
  EXPECT_EQ(ReadFloat(kOut + 12), 4.0f);
  PlantVector(kVector, 7, 8, 9);
  interp::kCopyVector3(kVector, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{7, 8, 9}));
  interp::kSetPositionVector(kRecord, kVector);
  EXPECT_EQ(Vector(kRecord), (Floats{7, 8, 9}));
  interp::kSetPositionFloat(kRecord, -2.5f);
  EXPECT_EQ(interp::kGetPositionFloat(kRecord), -2.5f);
  // A node word of 0 means the point is already in world coordinates. The two tests are opposites,
  // and both flip once a node is set.
  EXPECT_EQ(interp::kIsWorldPosition(kRecord), 1u);
  EXPECT_EQ(interp::kHasReferenceNode(kRecord), 0u);
  interp::kSetPositionNode(kRecord, kNodeA);
  EXPECT_EQ(interp::kGetPositionNode(kRecord), kNodeA);
  EXPECT_EQ(interp::kIsWorldPosition(kRecord), 0u);
  EXPECT_EQ(interp::kHasReferenceNode(kRecord), 1u);
  EXPECT_EQ(interp::kIsNonZero(5), 1u);
  EXPECT_EQ(interp::kIsNonZero(0), 0u);
  EXPECT_EQ(interp::kIsZero(0), 1u);
  EXPECT_EQ(interp::kIsZero(5), 0u);
  PlantU32(kOut, 9);
  interp::kClearFirstWord(kOut);
  EXPECT_EQ(ReadU32(kOut), 0u);
  // This 20 is the type number of a status value and has nothing to do with the record's size of
  // 20 bytes.
  EXPECT_EQ(interp::kReturnStatusType(), 20u);
}

TEST_F(PositionsTest, WorldPositionsAreCarriedByTheReferenceNode) {
  PlantNodes();
  PlantVector(kRecord, 10, 20, 30);
  PlantU32(kRecord + 16, 0);
  interp::kResolveWorldPosition(kRecord, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{10, 20, 30}));
  // With identity rows, carrying the point by A only adds its translation: (10, 20, 30) + (1, 2,
  // 3) = (11, 22, 33).
  PlantU32(kRecord + 16, kNodeA);
  interp::kResolveWorldPosition(kRecord, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{11, 22, 33}));
  interp::kResolveWorldPosition(kRecord, kRecord);  // in place: from the values held on entry
  EXPECT_EQ(Vector(kRecord), (Floats{11, 22, 33}));

  interp::kGetNodeWorldPoint(kNodeA, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{1, 2, 3}));
  // A node's own point is given in the node's space, so (1, 1, 1) becomes (2, 3, 4) in the world.
  PlantVector(kPointA, 1, 1, 1);
  PlantU32(kNodeA + 56, kPointA);
  interp::kGetNodeWorldPoint(kNodeA, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{2, 3, 4}));

  PlantVector(kRecord, 4, 6, 3);
  PlantU32(kRecord + 16, 0);
  // A still has its point here, yet the distance is taken from its translation: (1, 2, 3) to (4,
  // 6, 3) is 5, whereas from the point (2, 3, 4) it would be the root of 14.
  EXPECT_EQ(interp::kDistanceToPosition(kNodeA, kRecord), 5.0f);
}

// A forged record: its reference node, or that node's global transform, names memory never
// committed (or the record itself does). The host does not fault: the error is reported and the
// world position is the record's own point (the origin for a record that cannot be read).
TEST_F(PositionsTest, WorldPositionsOfForgedRecordsDoNotReadUncommittedMemory) {
  constexpr uint32_t kUncommitted = 0x7FFF0000;
  PlantNodes();
  PlantVector(kRecord, 10, 20, 30);
  PlantU32(kRecord + 16, kUncommitted);
  // The sevens show that the output is really written on the error path and not just left alone.
  PlantVector(kOut, 7, 7, 7);
  interp::kResolveWorldPosition(kRecord, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{10, 20, 30}));
  PlantU32(kNodeB + 36, kUncommitted);  // a node whose global transform lies nowhere
  PlantU32(kRecord + 16, kNodeB);
  PlantVector(kOut, 7, 7, 7);
  interp::kResolveWorldPosition(kRecord, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{10, 20, 30}));
  interp::kResolveWorldPosition(kUncommitted, kOut);
  EXPECT_EQ(Vector(kOut), (Floats{0, 0, 0}));
  // One error 76 for each bad link: the node, the node's transform and the record itself.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76, 76}));
}

TEST_F(PositionsTest, MeasuresAlongAxisMasks) {
  // An odd value in the image's zero word shows that a mask without axes answers that word and not
  // a literal 0.
  PlantU32(kImageZero, std::bit_cast<uint32_t>(-99.0f));
  PlantVector(kVector, -3, 4, 0);
  // Bits 1, 2 and 4 choose x, y and z. A single axis answers its signed component, so mask 1 gives
  // -3; several answer a length, so mask 5 gives 3 from (-3, 0). Higher bits are ignored: 8 counts
  // as no axis and 0x107 as 7.
  const struct {
    uint32_t mask;
    float expected;
  } cases[] = {{1, -3}, {2, 4}, {3, 5},   {4, 0},   {5, 3},
               {6, 4},  {7, 5}, {0, -99}, {8, -99}, {0x107, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(interp::kMeasureVector(kVector, c.mask), c.expected) << c.mask;
}

TEST_F(PositionsTest, SeparationsAreTakenInTheSecondNodesAxesUnlessAllThreeAre) {
  PlantNodes();
  int inversions = 0;
  // The 77 marks the inverted transform, so the next double can tell that it was handed the
  // inverse and not B's own transform.
  RegisterDouble<void(uint32_t, uint32_t)>(kInvert, [&](uint32_t out, uint32_t in) {
    EXPECT_EQ(in, kGlobalB);
    PlantU32(out, 77);
    ++inversions;
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kTurnDirection, [&](uint32_t out, uint32_t t, uint32_t d) {
        EXPECT_EQ(ReadU32(t), 77u);
        EXPECT_EQ(Vector(d), (Floats{-3, -4, 0}));
        PlantVector(out, 6, 8, 10);  // the difference in B's axes
      });
  // With all three axes the length is taken straight from the world difference, so no inverse is
  // needed. Masks 1 and 6 each cost one inversion and measure the turned vector (6, 8, 10): 6, and
  // the root of 64 + 100.
  EXPECT_EQ(interp::kMeasureNodeSeparation(kNodeA, kNodeB, 7), 5.0f);
  EXPECT_EQ(inversions, 0);
  EXPECT_EQ(interp::kMeasureNodeSeparation(kNodeA, kNodeB, 1), 6.0f);
  EXPECT_EQ(interp::kMeasureNodeSeparation(kNodeA, kNodeB, 6), std::sqrt(164.0f));
  EXPECT_EQ(inversions, 2);

  // Bit 7: the nodes' points (A's point is A + (1, 1, 1)).
  PlantVector(kPointA, 1, 1, 1);
  PlantU32(kNodeA + 56, kPointA);
  // B has no point, so its translation (4, 6, 3) is measured against A's point (2, 3, 4), a
  // difference of (2, 3, -1). Without bit 7 the answer would be 5.
  EXPECT_EQ(interp::kMeasureNodeSeparation(kNodeB, kNodeA, 0x87), std::sqrt(4.0f + 9.0f + 1.0f));

  // From a point: the caller's vector keeps the difference.
  PlantU32(kNodeA + 56, 0);
  PlantVector(kVector, 4, 6, 3);
  // The vector is both input and output: (4, 6, 3) - (1, 2, 3) is left in it, so a caller that
  // still needs the point must keep a copy.
  EXPECT_EQ(interp::kMeasurePointFromNode(kVector, kNodeA, 7), 5.0f);
  EXPECT_EQ(Vector(kVector), (Floats{3, 4, 0}));
}

TEST_F(PositionsTest, PlacementMakesIdentityTransformsTranslationsAndKeepsOtherKinds) {
  std::vector<uint32_t> attached;
  RegisterDouble<void(uint32_t)>(kAttachToRoot, [&](uint32_t node) { attached.push_back(node); });
  PlantTransform(kGlobalA, 1, 0, 0, 0);
  PlantTransform(kLocalA, 5, 0, 0, 0);
  PlantFloat(kLocalA + 8, 0.5f);  // a rotation element
  // Cleared so that the 1 expected at +64 must come from the placement and not from the planted
  // identity.
  PlantFloat(kGlobalA + 64, 0.0f);
  PlantU32(kNodeA + 36, kGlobalA);
  PlantU32(kNodeA + 32, kLocalA);
  PlantVector(kVector, 7, 8, 9);
  EXPECT_EQ(interp::kPlaceNodeAtWorldPosition(kNodeA, kVector), 1u);
  EXPECT_EQ(attached, (std::vector<uint32_t>{kNodeA}));
  // Kind 1 becomes 2, since the transform now carries a translation. The local transform's kind 5
  // and its rotation element stay, and only its translation is replaced.
  EXPECT_EQ(ReadU32(kGlobalA), 2u);
  EXPECT_EQ(ReadU32(kLocalA), 5u);
  EXPECT_EQ(ReadFloat(kLocalA + 8), 0.5f);
  for (const uint32_t t : {kGlobalA, kLocalA}) {
    EXPECT_EQ(Vector(t + 52), (Floats{7, 8, 9}));
    EXPECT_EQ(ReadFloat(t + 64), 1.0f);
  }
}

TEST_F(PositionsTest, MotionAccessorsAnswerNoneWithoutACellOrRecord) {
  std::vector<std::pair<uint32_t, float>> turns;
  RegisterDouble<void(uint32_t, float)>(kMotionTurn, [&](uint32_t m, float f) {
    turns.push_back({m, f});
  });
  PlantU32(kNodeA + 4, kObjectA);
  PlantU32(kObjectA + 8, kMotionCell);
  PlantU32(kMotionCell, kMotion);
  PlantU32(kMotion + 328, 0xC0FFEE);
  EXPECT_EQ(interp::kGetMotionWord328(kNodeA), 0xC0FFEEu);
  // The block is an address inside the motion record, not a value read from it.
  EXPECT_EQ(interp::kGetMotionBlock(kNodeA), kMotion + 512);
  PlantU32(kOut, 0);
  PlantU32(kOut + 4, 0);
  EXPECT_EQ(interp::kGetMotionCellAndBlock(kNodeA, kOut, kOut + 4), 1u);
  EXPECT_EQ(ReadU32(kOut), kMotionCell);
  EXPECT_EQ(ReadU32(kOut + 4), kMotion + 512);
  EXPECT_EQ(interp::kApplyMotionFloat(kNodeA, 0.25f), 1u);
  EXPECT_TRUE(errors().empty());

  // First a cell that holds no record, then no cell at all. In the second case kMotionCell still
  // holds a record, which must not be reached.
  for (const auto& [cell, record] :
       {std::pair<uint32_t, uint32_t>{kMotionCell, 0}, std::pair<uint32_t, uint32_t>{0, kMotion}}) {
    PlantU32(kObjectA + 8, cell);
    PlantU32(kMotionCell, record);
    EXPECT_EQ(interp::kGetMotionWord328(kNodeA), 0u);
    EXPECT_EQ(interp::kGetMotionBlock(kNodeA), 0u);
    // On failure the cell is still written out, even as 0, but the block's output word must keep
    // its old value.
    PlantU32(kOut + 4, 0xAAAA);
    EXPECT_EQ(interp::kGetMotionCellAndBlock(kNodeA, kOut, kOut + 4), 0u);
    EXPECT_EQ(ReadU32(kOut), cell);
    EXPECT_EQ(ReadU32(kOut + 4), 0xAAAAu);
    EXPECT_EQ(interp::kApplyMotionFloat(kNodeA, 1.0f), 0u);
  }
  // Two errors for two rounds: only applying the float reports a missing record, while the getters
  // answer 0 silently. The engine's turn ran just once, for the call that had a record.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{58, 58}));
  EXPECT_EQ(turns, (std::vector<std::pair<uint32_t, float>>{{kMotion, 0.25f}}));
}

TEST_F(PositionsTest, NodeWordReadersOfTheImagesTables) {
  PlantU32(kNodeA + 4, kObjectA);
  PlantU32(kNodeA + 32, kLocalA);
  PlantU32(kNodeA + 36, kGlobalA);
  PlantU32(kNodeA + 56, kPointA);
  // These readers are called by guest address, as a table in the image would reach them. Two
  // different addresses answer the global transform, and both must work.
  const struct {
    uint32_t reader, expected;
  } cases[] = {{0x82262538, kObjectA},
               {0x82262540, kGlobalA},
               {0x82263858, kGlobalA},
               {0x82262548, kLocalA},
               {0x82262550, kPointA}};
  for (const auto& c : cases) {
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(c.reader, kNodeA), c.expected) << c.reader;
  }
  // Nothing is asserted for these: it is enough that each can be called without arguments and
  // returns.
  for (const uint32_t empty : {0x82263680u, 0x82263688u, 0x82263830u, 0x82263838u, 0x82263840u,
                               0x82263848u, 0x82263850u}) {
    vdk::guest::Call<void()>(empty);
  }
}

}  // namespace
}  // namespace tavo::test::script

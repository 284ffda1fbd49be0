// The rig-style initialisers of a view motion record, the procedures that run them and the reset
// the motion steps run first.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_state_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kRecord = 0x82C6C460;  // view slot 0
// Address of the state record that the rig initialisers write to. Zero means none is selected, and
// then only the motion record is filled in.
constexpr uint32_t kCurrentStateWord = 0x82C6C3B8;
// Base of the parameter values the initialisers read: +0 gives 0.3f, +4 gives 6.0f, and +40 is the
// word style 1 copies into +672.
constexpr uint32_t kParams = 0x82C6C3E0;
constexpr uint32_t kAimLock = 0x82B3CB64;
constexpr uint32_t kTransitionByte = 0x82C062F4;
constexpr uint32_t kProcInitStyle1 = 0x82272D18;
constexpr uint32_t kResetStateAddress = 0x82123C60;
constexpr uint32_t kSetPivotAddress = 0x82271CB0;
constexpr uint32_t kSetVectorsAddress = 0x82271B70;
constexpr uint32_t kStyle2Address = 0x82272558;
// Words the clearing zeroes, in its order; +544 and +548 are left.
constexpr uint32_t kClearedWords[] = {568, 564, 560, 552, 580, 592, 584,
                                      588, 540, 576, 556, 572, 600, 596};

// Plants one motion record with its subject, target and script cells, giving each source constant
// its own value, so that a wrong source address shows up as a wrong number in the checks.
class RigResetTest : public StateBlockTest {
 protected:
  static constexpr uint32_t kSubject = 0x82961000;
  static constexpr uint32_t kSubjectGlobal = 0x82961100;
  static constexpr uint32_t kTarget = 0x82961200;
  static constexpr uint32_t kTargetGlobal = 0x82961300;
  static constexpr uint32_t kForged = 0x82961400;  // no live node
  static constexpr uint32_t kBare = 0x82961600;    // a live node without a global transform
  static constexpr uint32_t kCells = 0x82962000;
  static constexpr uint32_t kRequestCell = kCells;
  static constexpr uint32_t kSpotCell = kCells + 0x10;
  static constexpr uint32_t kModeCell = kCells + 0x20;
  static constexpr uint32_t kTargetCell = kCells + 0x30;
  static constexpr uint32_t kSubjectPosition = kCells + 0x40;

  void SetUp() override {
    StateBlockTest::SetUp();
    PlantViewSlot(0);
    // Starts empty so that a test calling an initialiser directly has to select a state record
    // itself, while the style 1 procedure can be seen to select one.
    PlantU32(kCurrentStateWord, 0);
    PlantFloat(0x820151F4, 58.0f);
    PlantFloat(0x820151F0, 81.0f);
    PlantFloat(0x8200F464, 4.25f);
    PlantFloat(0x820151EC, -0.75f);
    PlantFloat(0x8200F4A8, 0.875f);
    // These four are doubles that end up in float fields. The values are exact in both formats, so
    // the tests can compare with EXPECT_EQ.
    PlantDouble(0x820151C0, 9.0);
    PlantDouble(0x820152A0, 2.5);
    PlantDouble(0x82015298, 3.5);
    PlantDouble(0x82015290, 4.5);
    PlantFloat(kParams, 0.3f);
    PlantFloat(kParams + 4, 6.0f);
    PlantU32(kParams + 40, 0x1111);
    PlantU32(kAimLock, 0);
    PlantU8(kTransitionByte, 0);
    // The subject: a node whose second axis is (0, 0, 1), standing at (3, 4, 1).
    PlantU32(kRecord + 104, kSubject);
    PlantU32(kSubject + 36, kSubjectGlobal);
    PlantU32(kSubjectGlobal, 5);
    PlantVector(kSubjectGlobal + 4, 1, 0, 0);
    // The axes sit 16 bytes apart from +4, so the second is at +20 and the translation follows at
    // +52. This axis is the heading used whenever no target is usable.
    PlantVector(kSubjectGlobal + 20, 0, 0, 1);
    PlantVector(kSubjectGlobal + 36, 0, -1, 0);
    PlantU32(kRecord + 164, PlantVector(kSubjectPosition, 3, 4, 1));
    // The record's words 18, 21, 16 and 10 hold addresses of cells, not values. Tests change the
    // cells to change the script's input, and zero a word here to unbind it.
    PlantU32(kRecord + 4 * 18, kRequestCell);
    PlantU32(kRecord + 4 * 21, kSpotCell);
    PlantU32(kRecord + 4 * 16, kModeCell);
    PlantU32(kRecord + 4 * 10, kTargetCell);
    PlantU32(kTarget + 36, kTargetGlobal);
    LiveObject(kTarget, kTarget + 0x80);
    // Block 0, the default block, is skipped because the styles do not write it. The planted bits
    // 0x000D share none with the expected 0x0072, so a style must clear the old bits as well as
    // set the new ones.
    for (uint32_t b = 1; b < 4; ++b) {
      PlantU16(kBlocks[b] + 112, 0x000D);
      PlantU16(kBlocks[b] + 114, 0x0000);
    }
    // All ones, so that a zero found later can only come from the clearing.
    for (uint32_t offset : kClearedWords)
      PlantU32(kRecord + offset, 0xFFFFFFFF);
    PlantU32(kRecord + 544, 0x55);
    PlantU32(kRecord + 548, 0x66);
    RegisterDouble<void(uint32_t)>(kResetStateAddress,
                                   [this](uint32_t s) { Add("reset " + N(s)); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kSetPivotAddress, [this](uint32_t s, uint32_t n) { Add("pivot " + N(s) + " " + N(n)); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSetVectorsAddress, [this](uint32_t s, uint32_t m, uint32_t set, uint32_t a, uint32_t b) {
          Add("vectors " + N(s) + " " + N(m) + " " + N(set) + " " + N(a) + " " + N(b));
        });
    // Style 2 is the one style replaced by a double, so its log entry is its only visible effect.
    // Styles 1 and 3 run for real.
    RegisterDouble<void(uint32_t)>(kStyle2Address, [this](uint32_t r) { Add("style2 " + N(r)); });
  }
  float RecordFloat(uint32_t offset) const { return ReadFloat(kRecord + offset); }

  // What both styles write into the current, initial and saved blocks.
  void ExpectCommonState(float v584, float v581) {
    for (uint32_t b = 1; b < 4; ++b) {
      SCOPED_TRACE(b);
      EXPECT_EQ(ReadU16(kBlocks[b] + 112), 0x0072);
      EXPECT_EQ(ReadU16(kBlocks[b] + 114), 0x0088);
      EXPECT_EQ(BlockFloat(b, 68), v584);
      EXPECT_EQ(BlockFloat(b, 56), v581);
      EXPECT_EQ(BlockFloat(b, 40), kFallback);  // 577
      EXPECT_EQ(BlockFloat(b, 12), kFallback);  // vector 572
      EXPECT_EQ(BlockFloat(b, 16), kFallback);
      EXPECT_EQ(BlockFloat(b, 20), 4.25f);
    }
    EXPECT_EQ(ReadU8(kSnapshotByte), 0);
    EXPECT_EQ(RecordFloat(444), 0.3f);
    EXPECT_EQ(RecordFloat(448), -0.75f);
    EXPECT_EQ(RecordFloat(452), 0.875f);
    EXPECT_EQ(RecordFloat(456), 0.3f);
    EXPECT_EQ(RecordFloat(460), 0.3f);
    EXPECT_EQ(RecordFloat(476), 6.0f);
    EXPECT_EQ(RecordFloat(480), 6.0f);
  }
};

TEST_F(RigResetTest, StyleOneThroughItsProcedure) {
  // Field 48 starts at zero, so the 0.3f expected below has to come from this call.
  PlantFloats(48, 0, 0, 0, 0);
  const uint32_t next = CallProcedure(700, kProcInitStyle1, {});
  EXPECT_EQ(next, AfterArgs(0));
  // The word was 0 before the call: the procedure selects its owner's state record before the
  // style writes to the blocks.
  EXPECT_EQ(ReadU32(kCurrentStateWord), kStateRecord);
  ExpectCommonState(58.0f, 81.0f);
  EXPECT_EQ(RecordFloat(464), kFallback);
  for (uint32_t b = 1; b < 4; ++b)
    EXPECT_EQ(BlockFloat(b, 48), 0.3f);  // 579
  EXPECT_EQ(ReadU32(kRecord + 672), 0x1111u);
  // The style byte is what a later reset reads to choose which initialiser to run again.
  EXPECT_EQ(ReadU8(kRecord + 640), 1);
  for (uint32_t offset : kClearedWords)
    EXPECT_EQ(ReadU32(kRecord + offset), 0u) << offset;
  EXPECT_EQ(ReadU32(kRecord + 544), 0x55u);
  EXPECT_EQ(ReadU32(kRecord + 548), 0x66u);
}

TEST_F(RigResetTest, StyleThreeValuesByAimLockAndTransitionByte) {
  struct Case {
    uint32_t lock;
    uint8_t transition;
    float v584, v581;
  };
  // A set aim lock wins over the transition byte: {1, 2} gives 9.0f twice. Without it v584 is 2.5f
  // either way, and the byte picks v581: 3.5f for 2, 4.5f for 1.
  const Case cases[] = {{1, 2, 9.0f, 9.0f}, {0, 2, 2.5f, 3.5f}, {0, 1, 2.5f, 4.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lock << " " << int{c.transition});
    PlantU32(kAimLock, c.lock);
    PlantU8(kTransitionByte, c.transition);
    PlantU8(kModeCell, 0);
    // Planted again on each pass, as markers style 3 must leave alone; style 1 would overwrite
    // both.
    PlantFloat(kRecord + 464, 11.0f);
    PlantU32(kRecord + 672, 0x2222);
    vc::ProcInitRigStyle3(kOwner, AfterArgs(0), 0);
    ExpectCommonState(c.v584, c.v581);
    EXPECT_EQ(ReadU8(kRecord + 640), 3);
    // Style 3 keeps +464, +672, the state float 579 and the cleared words.
    EXPECT_EQ(RecordFloat(464), 11.0f);
    EXPECT_EQ(ReadU32(kRecord + 672), 0x2222u);
    EXPECT_EQ(ReadU32(kRecord + 568), 0xFFFFFFFFu);
    // Without the target mode the heading is the subject's second axis.
    EXPECT_EQ(RecordFloat(216), 1.0f);
    EXPECT_EQ(RecordFloat(608), 6.0f);
    // Style 1 leaves this word at 0 and style 3 leaves it at 1, which is how the reset test tells
    // them apart.
    EXPECT_EQ(ReadU32(kRecord + 588), 1u);
  }
}

TEST_F(RigResetTest, StyleThreeHeadsFromTheAimTargetHorizontally) {
  PlantU32(kCurrentStateWord, kStateRecord);
  PlantU8(kModeCell, 1);
  PlantU32(kTargetCell, kTarget);
  PlantFloat(kTargetGlobal + 52, 0.0f);
  PlantFloat(kTargetGlobal + 56, 8.0f);  // d = (3, -4)
  // Subject (3, 4) minus target (0, 8) is (3, -4), of length 5, giving 0.6 and -0.8. The third
  // component is kFallback scaled by the same 1/5; it takes no part in the length, and neither
  // height is used.
  vc::InitRigStyle3(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 160), kTarget);
  EXPECT_FLOAT_EQ(RecordFloat(208), 0.6f);
  EXPECT_FLOAT_EQ(RecordFloat(212), -0.8f);
  EXPECT_FLOAT_EQ(RecordFloat(216), kFallback * 0.2f);
  // No target: the subject's axis.
  PlantU32(kTargetCell, 0);
  vc::InitRigStyle3(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 160), 0u);
  EXPECT_EQ(RecordFloat(208), 0.0f);
  EXPECT_EQ(RecordFloat(216), 1.0f);
  // A zero target is an ordinary case and records no error, unlike some of the words tried next.
  EXPECT_TRUE(errors().empty());
  // A word no live object node stands at (a script wrote it into the variable), or a node
  // without a global transform, is no target: the subject's axis, the word kept in +160.
  PlantU32(kForged + 36, kTargetGlobal);
  PlantU32(kBare + 36, 0);
  LiveObject(kBare, kBare + 0x100);
  for (const uint32_t word : {kForged, 0x00000040u, kBare}) {
    SCOPED_TRACE(word);
    PlantU32(kTargetCell, word);
    // Puts a wrong heading back before each call; otherwise the result of the previous pass would
    // satisfy the checks.
    PlantFloat(kRecord + 208, 5.0f);
    vc::InitRigStyle3(kRecord);
    EXPECT_EQ(ReadU32(kRecord + 160), word);
    EXPECT_EQ(RecordFloat(208), 0.0f);
    EXPECT_EQ(RecordFloat(216), 1.0f);
  }
  // Three words are refused but only two errors appear, so not every refusal records one.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
  // Without a current state record only the motion record is set up.
  PlantU32(kCurrentStateWord, 0);
  // Zeroed because earlier calls in this test already left 6.0f here.
  PlantFloat(kRecord + 480, 0);
  vc::InitRigStyle3(kRecord);
  vc::InitRigStyle1(kRecord);
  EXPECT_EQ(RecordFloat(480), 6.0f);
}

TEST_F(RigResetTest, AResetRunsOnlyNearTheResetPosition) {
  struct Case {
    const char* name;
    uint8_t request;
    float spot_x;  // the subject stands at x = 3
    uint8_t style;
    bool runs;
    const char* init;  // the style's visible effect
  };
  // The cases bracket the distance limit: with the subject at x = 3, a spot at 3.5 is 0.5 away and
  // runs, while one at 4.0 is 1.0 away and does not. Style 0 still gets the reset, just without an
  // initialiser.
  const Case cases[] = {
      {"no request", 0, 3.0f, 1, false, ""},
      {"too far", 1, 4.0f, 1, false, ""},
      {"near, style 1", 1, 3.5f, 1, true, "style1"},
      {"near, style 2", 1, 3.0f, 2, true, "style2"},
      {"near, style 3", 1, 3.0f, 3, true, "style3"},
      {"near, style 0", 1, 3.0f, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    PlantU32(kCurrentStateWord, kStateRecord);
    PlantU8(kRequestCell, c.request);
    PlantVector(kSpotCell, c.spot_x, 4, 1);
    PlantU8(kRecord + 640, c.style);
    PlantU32(kRecord + 616, 77);
    // Both words start at 0 so that 0x1111 in +672 identifies style 1 and 1 in +588 identifies
    // style 3.
    PlantU32(kRecord + 588, 0);
    PlantU32(kRecord + 672, 0);
    PlantVector(kRecord + 208, 9, 9, 9);
    vc::ResetMotionRecordIfRequested(kRecord);
    if (!c.runs) {
      EXPECT_TRUE(log_.empty());
      // A request refused for distance stays set, so it can still be served by a later call once
      // the subject is near enough.
      EXPECT_EQ(ReadU8(kRequestCell), c.request);
      EXPECT_EQ(ReadU32(kRecord + 616), 77u);
      EXPECT_EQ(RecordFloat(208), 9.0f);
      continue;
    }
    const std::string s = N(kStateRecord);
    // The order matters: state reset, then pivot, then the style's initialiser, and the vectors
    // last, taken from the heading at +208.
    CallLog expected = {"reset " + s, "pivot " + s + " " + N(kSubject)};
    if (std::string(c.init) == "style2") expected.push_back("style2 " + N(kRecord));
    expected.push_back("vectors " + s + " 0 1 " + N(kRecord + 208) + " " + N(0x8283CD70));
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(ReadU32(kRecord + 672), std::string(c.init) == "style1" ? 0x1111u : 0u);
    EXPECT_EQ(ReadU32(kRecord + 588), std::string(c.init) == "style3" ? 1u : 0u);
    // The heading becomes the subject's second axis for every style that runs, including 0 and 2,
    // so the reset itself writes it.
    EXPECT_EQ(RecordFloat(208), 0.0f);
    EXPECT_EQ(RecordFloat(216), 1.0f);
    EXPECT_EQ(ReadU32(kRecord + 616), 0u);
    // Clearing the cell makes one request cause one reset.
    EXPECT_EQ(ReadU8(kRequestCell), 0);
  }
}

TEST_F(RigResetTest, UnboundSlotsAndRecordsAskForNothing) {
  PlantU32(kCurrentStateWord, kStateRecord);
  PlantU8(kRequestCell, 1);
  // The spot is exactly where the subject stands and the request is set, so only the unbound word
  // can stop the reset.
  PlantVector(kSpotCell, 3, 4, 1);
  PlantU32(kRecord + 4 * 18, 0);
  vc::ResetMotionRecordIfRequested(kRecord);
  PlantU32(kRecord + 4 * 18, kRequestCell);
  PlantU32(kRecord + 4 * 21, 0);
  vc::ResetMotionRecordIfRequested(kRecord);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU8(kRequestCell), 1);
  // An object bound to no view slot, or to one past the three records, has no record to set up.
  for (int32_t slot : {-1, 3, 0x7FFFFFFF}) {
    PlantViewSlot(slot);
    // Where an unchecked index would land, with records 684 bytes apart: slot 3 gives kRecord +
    // 2052, and slot -1 wraps to kRecord - 684. The multiplication is unsigned so that the wrap is
    // well defined.
    const uint32_t would_be = kRecord + 684 * static_cast<uint32_t>(slot);
    PlantU8(kRecord + 640, 0);
    if (slot != 0x7FFFFFFF) PlantU8(would_be + 640, 0);
    // Style 3 would store 3 in the style byte, so a byte still at 0 shows that no record was set
    // up.
    vc::ProcInitRigStyle3(kOwner, AfterArgs(0), 0);
    EXPECT_EQ(ReadU8(kRecord + 640), 0) << slot;
    if (slot != 0x7FFFFFFF) { EXPECT_EQ(ReadU8(would_be + 640), 0) << slot; }
  }
}

TEST_F(RigResetTest, StyleThreeIgnoresAnAimTargetWordNamingNoReadableNode) {
  // The target word is a script variable's: a node in memory nothing committed, or one whose
  // global transform lies there, gives the heading from the subject's second axis (0, 0, 1).
  PlantU32(kCurrentStateWord, kStateRecord);
  PlantU8(kModeCell, 1);
  PlantU32(0x82961400 + 36, 0xFFFFFF00);
  // Reading the transform word at +36 of 0xFFFFFFFC would wrap round to address 0x20. The last
  // word can be read itself, but its transform address, 0xFFFFFF00, cannot.
  for (const uint32_t target : {0xFFFFFFFCu, 0x00000010u, 0x82961400u}) {
    SCOPED_TRACE(target);
    PlantU32(kTargetCell, target);
    PlantVector(kRecord + 208, 7.0f, 7.0f, 7.0f);
    vc::InitRigStyle3(kRecord);
    EXPECT_EQ(ReadU32(kRecord + 160), target);
    EXPECT_EQ(RecordFloat(208), 0.0f);
    EXPECT_EQ(RecordFloat(212), 0.0f);
    EXPECT_EQ(RecordFloat(216), 1.0f);
  }
}

}  // namespace
}  // namespace tavo::test::script

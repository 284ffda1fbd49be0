// The rig tuning procedures, the rig probes and the view binding: one field of the tuning block
// by selector, its save and restore by the procedure's own index, the engine's script byte, the
// two procedures that apply a pending rig state and restart the rig, the frame point and goal
// probes (the rig routines are doubles that log their calls), and binding an object to a slot.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kTuning = 0x82BD6CE0;
constexpr uint32_t kBackup = 0x82BD6C60;
constexpr uint32_t kEngineByte = 0x82C07D5C;
constexpr uint32_t kHoldAim = 0x82C7F300;
constexpr uint32_t kFixedOrientation = 0x82C7F301;
constexpr uint32_t kRunMarker = 0x8283C43C;
constexpr uint32_t kFrameWord = 0x82C062D4;
constexpr uint32_t kWeightScale = 0x82005DA0;

constexpr uint32_t kStateRecord = 0x82960000;  // 600 bytes
constexpr uint32_t kBlocks = 0x82960400;       // default, current, initial, saved (128 apart)
constexpr uint32_t kDefaultBlock = kBlocks;
constexpr uint32_t kCurrentBlock = kBlocks + 0x80;
constexpr uint32_t kInitialBlock = kBlocks + 0x100;
constexpr uint32_t kSavedBlock = kBlocks + 0x180;
constexpr uint32_t kTransform = 0x82960800;
constexpr uint32_t kPivot = 0x82961000;  // the pivot's node, object, motion record, sub-record
constexpr uint32_t kPivotObject = 0x82961100;
constexpr uint32_t kPivotLink = 0x82961200;
constexpr uint32_t kPivotMotion = 0x82961300;
constexpr uint32_t kPivotSamples = 0x82961800;
constexpr uint32_t kPivotTransform = 0x82961A00;

constexpr uint32_t kSetRigParam = 0x8280C000;
constexpr uint32_t kSaveRestore = 0x8280C010;
constexpr uint32_t kSetEngineByte = 0x8280C020;
constexpr uint32_t kApplyPending = 0x8280C030;
constexpr uint32_t kRestartRig = 0x8280C040;

// Rig routines and services the procedures call by address.
constexpr uint32_t kBuildRigContext = 0x82254010;
constexpr uint32_t kResolveRigReferences = 0x82269580;
constexpr uint32_t kComputeRigFrame = 0x82269860;
constexpr uint32_t kPrepareRigSettings = 0x8226AF80;
constexpr uint32_t kRunRigUpdateStep = 0x8226A208;
constexpr uint32_t kSetRigGoalToFreeSpot = 0x8226CF70;
constexpr uint32_t kFinishRigMove = 0x8226D000;
constexpr uint32_t kSharedStateByte = 0x821034C8;
constexpr uint32_t kSettleRig = 0x8226B040;
constexpr uint32_t kCopyRigValuesToOwner = 0x822541D8;
constexpr uint32_t kPushHistoryA = 0x82122D68;
constexpr uint32_t kPushHistoryB = 0x82122DC8;
constexpr uint32_t kPushFloatHistory = 0x82122E28;

uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

class RigParamTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantWorld();
    PlantSlot(kProcedureTable, 8, 618, kSaveRestore);
    PlantSlot(kProcedureTable, 8, 619, kSaveRestore);
    BindRegisteredSlots();
    RegisterTyped<&vc::ProcSetRigParam>(kSetRigParam);
    RegisterTyped<&vc::ProcSetEngineByte>(kSetEngineByte);
    RegisterTyped<&vc::ProcApplyPendingRigState>(kApplyPending);
    RegisterTyped<&vc::ProcRestartRig>(kRestartRig);
    RegisterRigDoubles();
  }

  // The owner's state record with its four blocks, its transform and the tuning block with a
  // marker in every byte of it and of the 16 bytes on either side; the call log emptied.
  virtual void PlantWorld() {
    log_.clear();
    PlantFloat(0x82005388, 1.0f);
    PlantU32(kObject + 16, kStateRecord);
    PlantBytes(kStateRecord, std::vector<uint8_t>(600, 0));
    for (uint32_t i = 0; i < 4; ++i) {
      PlantU32(kStateRecord + 4 * i, kBlocks + 0x80 * i);
      PlantBytes(kBlocks + 0x80 * i, std::vector<uint8_t>(124, 0));
    }
    PlantU32(kOwner + 36, kTransform);
    PlantU32(kTransform, 2);
    PlantFloat(kTransform + 52, 4.0f);
    PlantFloat(kTransform + 56, -5.0f);
    PlantFloat(kTransform + 60, 6.5f);
    // The tuning block and the words around it: a marker in every byte.
    marks_.resize(128 + 32);
    for (size_t i = 0; i < marks_.size(); ++i) marks_[i] = static_cast<uint8_t>(0x40 + i);
    PlantBytes(kTuning - 16, marks_);
  }

  std::vector<uint8_t> marks_;
  std::vector<uint8_t> TuningBytes() const { return ReadBytes(kTuning - 16, 128 + 32); }

  // Doubles of the rig routines: each logs its name; the context builder fills the words the
  // procedures read (+8 the state record, +12 the saved block, +16 the current block).
  uint8_t shared_state_ = 0;
  bool goal_found_ = true;
  void RegisterRigDoubles() {
    RegisterDouble<void(uint32_t, uint32_t)>(kBuildRigContext, [this](uint32_t node, uint32_t c) {
      Add("build " + N(node == kOwner));
      PlantBytes(c, std::vector<uint8_t>(208, 0));
      PlantU32(c + 8, kStateRecord);
      PlantU32(c + 12, kSavedBlock);
      PlantU32(c + 16, kCurrentBlock);
      PlantFloat(c + 160, 7.0f);
      PlantFloat(c + 164, 8.0f);
      PlantFloat(c + 168, 9.0f);
    });
    const auto logged = [this](const char* name) {
      return [this, name](uint32_t) {
        Add(std::string(name) + " hold " + N(ReadU8(kHoldAim)) + " fixed " +
            N(ReadU8(kFixedOrientation)) + " ran " + N(ReadU8(kRunMarker)) + " flagsB " +
            N(ReadU16(kSavedBlock + 114)));
      };
    };
    RegisterDouble<void(uint32_t)>(kResolveRigReferences, logged("resolve"));
    RegisterDouble<void(uint32_t)>(kComputeRigFrame, logged("frame"));
    RegisterDouble<void(uint32_t)>(kPrepareRigSettings, logged("prepare"));
    RegisterDouble<void(uint32_t)>(kRunRigUpdateStep, logged("update"));
    RegisterDouble<void(uint32_t)>(kSetRigGoalToFreeSpot, [this](uint32_t) {
      Add("goal");
      if (goal_found_) {
        PlantU32(kStateRecord + 96, 2);
        PlantFloat(kStateRecord + 28, 1.5f);
        PlantFloat(kStateRecord + 32, 2.5f);
        PlantFloat(kStateRecord + 36, 3.5f);
      }
    });
    RegisterDouble<void(uint32_t)>(kFinishRigMove, logged("finish"));
    RegisterDouble<uint8_t()>(kSharedStateByte, [this] { return shared_state_; });
    RegisterDouble<void(uint32_t)>(kSettleRig, logged("settle"));
    RegisterDouble<void(uint32_t)>(kCopyRigValuesToOwner, logged("copy"));
  }
};

// ---- The tuning setter

struct SelectorCase {
  int32_t selector;
  float value;
  int32_t offset;  // into the block (-1: nothing written)
  std::vector<uint8_t> bytes;
};

TEST_F(RigParamTest, EachSelectorWritesItsFieldAndNothingElse) {
  const std::vector<SelectorCase> cases = {
      {1, 2.5f, 0x00, {0x40, 0x20, 0x00, 0x00}},
      {16, -1.0f, 0x3C, {0xBF, 0x80, 0x00, 0x00}},
      {17, 70000.9f, 0x40, {0x11, 0x70}},  // int 70000 = 0x11170, low 16 bits
      {22, -2.0f, 0x4A, {0xFF, 0xFE}},
      {23, 5.0f, -1, {}},
      {25, 5.0f, -1, {}},
      {29, 5.0f, -1, {}},
      {30, 0.5f, 0x4C, {0x3F, 0x00, 0x00, 0x00}},
      {38, 3.0f, 0x6C, {0x40, 0x40, 0x00, 0x00}},
      {41, 1.0f, 0x70, {0x3F, 0x80, 0x00, 0x00}},
      {43, 2.0f, 0x78, {0x40, 0x00, 0x00, 0x00}},
      {45, 5.0f, -1, {}},
      {1000, 5.0f, -1, {}},
      // Selectors 0 and below would write before the block: they write nothing.
      {0, 9.0f, -1, {}},
      {-1, 9.0f, -1, {}},
      {-12, 9.0f, -1, {}},
  };
  for (const SelectorCase& c : cases) {
    PlantWorld();
    const std::vector<uint8_t> before = TuningBytes();
    const uint32_t next =
        CallProcedure(400, kSetRigParam, {IntArg(c.selector), FloatArg(c.value)});
    EXPECT_EQ(next, AfterArgs(2)) << c.selector;
    std::vector<uint8_t> expected = before;
    for (size_t i = 0; i < c.bytes.size(); ++i) expected[16 + c.offset + i] = c.bytes[i];
    EXPECT_EQ(TuningBytes(), expected) << "selector " << c.selector;
    EXPECT_EQ(ReadU8(kStateRecord + 380), 0) << c.selector;
  }
}

TEST_F(RigParamTest, OptionFlagsSelectors) {
  struct FlagCase {
    int32_t selector;
    float value;
    uint16_t flags_before;
    uint8_t snapshot_before;
    uint16_t flags_after;
    uint8_t snapshot_after;
  };
  const std::vector<FlagCase> cases = {
      {39, 1.0f, 0x0100, 0x03, 0x0101, 0x03},   // sets the bits
      {39, 2.0f, 0x0102, 0x03, 0x0100, 0x02},   // with 0x0002: clears it and the snapshot flag
      {39, 6.0f, 0x0006, 0x01, 0x0000, 0x00},   // clears every bit of the value
      {39, 16.9f, 0x0000, 0x01, 0x0010, 0x01},  // the value truncated toward zero
      {40, 5.0f, 0x00FF, 0x01, 0x00FA, 0x01},   // clears the bits
      {40, 65536.0f + 1.0f, 0x0003, 0x01, 0x0002, 0x01},  // only the low 16 bits count
  };
  for (const FlagCase& c : cases) {
    PlantWorld();
    PlantU16(kTuning + 0x7C, c.flags_before);
    PlantU8(kStateRecord + 116, c.snapshot_before);
    CallProcedure(400, kSetRigParam, {IntArg(c.selector), FloatArg(c.value)});
    EXPECT_EQ(ReadU16(kTuning + 0x7C), c.flags_after) << c.selector << " " << c.value;
    EXPECT_EQ(ReadU8(kStateRecord + 116), c.snapshot_after) << c.selector << " " << c.value;
    EXPECT_EQ(ReadU16(kTuning + 0x7E), ((0x40 + 16 + 0x7E) << 8) | (0x40 + 16 + 0x7F))
        << "the halfword after the flags is kept";
  }
}

TEST_F(RigParamTest, SelectorFortyFourSetsThePendingRigStateUnlessTheValueIsZero) {
  const std::vector<std::pair<float, uint8_t>> cases = {
      {0.0f, 0}, {-0.0f, 0}, {1.0f, 1}, {-3.0f, 1}, {std::bit_cast<float>(0x7FC00000u), 1}};
  for (const auto& [value, pending] : cases) {
    PlantWorld();
    PlantU8(kStateRecord + 380, 1 - pending);
    const std::vector<uint8_t> before = TuningBytes();
    CallProcedure(400, kSetRigParam, {IntArg(44), FloatArg(value)});
    EXPECT_EQ(ReadU8(kStateRecord + 380), pending) << value;
    EXPECT_EQ(TuningBytes(), before);
  }
}

TEST_F(RigParamTest, TheTargetPendingBeforeTheCallIsTheOneWritten) {
  constexpr uint32_t kOther = 0x82962000;
  constexpr uint32_t kOtherObject = 0x82962100;
  constexpr uint32_t kOtherRecord = 0x82962200;
  PlantU32(kOther + 4, kOtherObject);
  PlantU32(kOtherObject + 16, kOtherRecord);
  PlantU8(kOtherRecord + 380, 0);
  PlantU32(kPendingTargetWord, kOther);
  CallProcedure(400, kSetRigParam, {IntArg(44), FloatArg(1.0f)}, /*flag=*/1);
  EXPECT_EQ(ReadU8(kOtherRecord + 380), 1);
  EXPECT_EQ(ReadU8(kStateRecord + 380), 0);
}

// ---- Save and restore, the engine byte

TEST_F(RigParamTest, SaveAndRestoreCopyTheWholeBlockByTheirIndex) {
  std::vector<uint8_t> tuning(128), backup(128);
  for (size_t i = 0; i < 128; ++i) {
    tuning[i] = static_cast<uint8_t>(i);
    backup[i] = static_cast<uint8_t>(0xFF - i);
  }
  PlantBytes(kTuning, tuning);
  PlantBytes(kBackup, backup);
  const uint32_t bound = ReadU32(kProcedureTable + 8 * 618);
  // Another index served by the same body does nothing.
  EXPECT_EQ(CallProcedure(620, bound, {}), AfterArgs(0));
  EXPECT_EQ(ReadBytes(kBackup, 128), backup);
  EXPECT_EQ(ReadBytes(kTuning, 128), tuning);
  CallProcedure(618, bound, {});
  EXPECT_EQ(ReadBytes(kBackup, 128), tuning);
  PlantBytes(kTuning, backup);
  CallProcedure(619, bound, {});
  EXPECT_EQ(ReadBytes(kTuning, 128), tuning);
  EXPECT_EQ(ReadBytes(kTuning + 128, 16), std::vector<uint8_t>(marks_.begin() + 144, marks_.end()));
}

TEST_F(RigParamTest, EngineByteTakesTheLowEightBits) {
  PlantU8(kEngineByte - 1, 0x11);
  PlantU8(kEngineByte + 1, 0x22);
  EXPECT_EQ(CallProcedure(400, kSetEngineByte, {IntArg(0x1A5)}), AfterArgs(1));
  EXPECT_EQ(ReadU8(kEngineByte), 0xA5);
  EXPECT_EQ(ReadU8(kEngineByte - 1), 0x11);
  EXPECT_EQ(ReadU8(kEngineByte + 1), 0x22);
}

// ---- Applying a pending rig state

TEST_F(RigParamTest, WithoutAPendingStateOnlyThePositionAndTheFixedPositionBitOfTheSnapshot) {
  PlantU16(kCurrentBlock + 114, 0x0001);
  PlantU16(kSavedBlock + 114, 0x0004);
  EXPECT_EQ(CallProcedure(400, kApplyPending, {}), AfterArgs(0));
  EXPECT_FLOAT_EQ(ReadFloat(kStateRecord + 52), 4.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kStateRecord + 56), -5.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kStateRecord + 60), 6.5f);
  // The snapshot copies the current block over the saved one first, then sets the bit there.
  EXPECT_EQ(ReadU16(kSavedBlock + 114), 0x2001);
  EXPECT_EQ(ReadU16(kCurrentBlock + 114), 0x0001);
  EXPECT_EQ(ReadU16(kInitialBlock + 114), 0x0000);
  EXPECT_TRUE(log_.empty());
}

TEST_F(RigParamTest, APendingStateRunsTheRigAndMovesToAFreeSpot) {
  struct Case {
    uint8_t shared_state;
    uint32_t pivot;
    uint8_t pending_after;
    uint16_t flags_a_after;
    bool goal;
  };
  const std::vector<Case> cases = {
      {0, kPivot, 0, 0x0105, true},
      {1, kPivot, 1, 0x0105, true},  // the shared state byte keeps the state pending
      {0, 0, 1, 0x0100, false},      // no pivot reference: no move
  };
  for (const Case& c : cases) {
    PlantWorld();
    shared_state_ = c.shared_state;
    PlantU8(kStateRecord + 380, 1);
    PlantU8(kStateRecord + 116, 0x01);  // a snapshot exists: the saved block stays
    PlantU16(kSavedBlock + 114, 0x4020);
    PlantU16(kSavedBlock + 112, 0x0100);
    PlantU32(kCurrentBlock + 104, c.pivot);
    PlantU8(kRunMarker, 0);
    CallProcedure(400, kApplyPending, {});
    CallLog expected = {"build 1",
                        "resolve hold 1 fixed 1 ran 1 flagsB 16416",
                        "frame hold 1 fixed 1 ran 1 flagsB 16416",
                        "prepare hold 1 fixed 1 ran 1 flagsB 16416",
                        "update hold 1 fixed 1 ran 1 flagsB 16416"};
    if (c.goal) {
      expected.push_back("goal");
      expected.push_back("finish hold 1 fixed 1 ran 1 flagsB 16416");
    }
    EXPECT_EQ(log_, expected) << int{c.shared_state};
    EXPECT_EQ(ReadU8(kStateRecord + 380), c.pending_after);
    EXPECT_EQ(ReadU16(kSavedBlock + 112), c.flags_a_after);
  }
}

TEST_F(RigParamTest, TheRigSwitchesFollowBitsFourteenAndFiveOfTheSavedFlags) {
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {0x0000, "hold 0 fixed 0"}, {0x4000, "hold 0 fixed 1"}, {0x0020, "hold 1 fixed 0"},
      {0xBFDF, "hold 0 fixed 0"}};
  for (const auto& [flags, text] : cases) {
    PlantWorld();
    PlantU8(kStateRecord + 380, 1);
    PlantU8(kStateRecord + 116, 0x01);
    PlantU16(kSavedBlock + 114, flags);
    PlantU8(kHoldAim, 7);
    PlantU8(kFixedOrientation, 7);
    CallProcedure(400, kApplyPending, {});
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_[1].substr(8, text.size()), text) << flags;
  }
}

// ---- Restarting the rig

class RigRestartTest : public RigParamTest {
 protected:
  void SetUp() override {
    RigParamTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t)>(kPushHistoryA, [this](uint32_t r, uint32_t v) {
      Add("pushA " + N(r == kStateRecord) + " " + N(v - kPivotSamples));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kPushHistoryB, [this](uint32_t r, uint32_t v) {
      Add("pushB " + N(r == kStateRecord) + " " + N(v - kPivotSamples));
    });
    RegisterDouble<void(uint32_t, float)>(kPushFloatHistory, [this](uint32_t r, float w) {
      Add("pushF " + N(r == kStateRecord) + " " + F(w));
    });
  }
  void PlantWorld() override {
    RigParamTest::PlantWorld();
    PlantU32(kSavedBlock + 104, kPivot);
    PlantU32(kPivot + 36, kPivotTransform);  // the pivot's global transform
    PlantU32(kPivot + 4, kPivotObject);
    PlantU32(kPivotObject + 8, kPivotLink);
    PlantU32(kPivotLink, kPivotMotion);
    PlantU32(kPivotMotion + 12, 0x00000080);
    PlantU32(kPivotMotion + 328, kPivotSamples);
    PlantFloat(kPivotSamples + 332, 0.0f);
    PlantFloat(kPivotSamples + 336, 2.0f);
    PlantFloat(kPivotSamples + 340, 0.0f);
    PlantU32(kFrameWord, 3);
    PlantFloat(kWeightScale, 0.25f);
    PlantU8(kStateRecord + 598, 9);
    PlantU8(kStateRecord + 116, 0xFF);
  }
};

TEST_F(RigRestartTest, PushesThePivotSamplesSettlesAndClearsTheFlagsByte) {
  EXPECT_EQ(CallProcedure(400, kRestartRig, {}), AfterArgs(0));
  const CallLog expected = {"build 1",
                            "pushA 1 276",
                            "pushB 1 332",
                            "pushF 1 0.7500",
                            "settle hold 0 fixed 0 ran 0 flagsB 0",
                            "copy hold 0 fixed 0 ran 0 flagsB 0"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(ReadU8(kStateRecord + 598), 0);
  EXPECT_EQ(ReadU8(kStateRecord + 116), 0);
  EXPECT_EQ(ReadU8(kStateRecord + 380), 0);
}

// The settling and the copy into the owner's motion record run with the flags byte as it is
// (the copy reads its bit 2): it is cleared only after them.
TEST_F(RigRestartTest, TheFlagsByteIsClearedAfterTheSettleAndTheCopy) {
  RegisterDouble<void(uint32_t)>(
      kSettleRig, [this](uint32_t) { Add("settle " + N(ReadU8(kStateRecord + 116))); });
  RegisterDouble<void(uint32_t)>(
      kCopyRigValuesToOwner, [this](uint32_t) { Add("copy " + N(ReadU8(kStateRecord + 116))); });
  CallProcedure(400, kRestartRig, {});
  ASSERT_GE(log_.size(), 2u);
  EXPECT_EQ(log_[log_.size() - 2], "settle 255");
  EXPECT_EQ(log_.back(), "copy 255");
  EXPECT_EQ(ReadU8(kStateRecord + 116), 0);
}

// The context is built from the histories as they were (its motion measure reads them), and only
// then are they reset.
TEST_F(RigRestartTest, TheContextIsBuiltBeforeTheHistoriesAreReset) {
  PlantU32(kStateRecord + 120, 0x3F800000);  // the first entry of the first history
  uint32_t seen = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kBuildRigContext, [this, &seen](uint32_t, uint32_t c) {
    seen = ReadU32(kStateRecord + 120);
    PlantBytes(c, std::vector<uint8_t>(208, 0));
  });
  CallProcedure(400, kRestartRig, {});
  EXPECT_EQ(seen, 0x3F800000u);
  EXPECT_EQ(ReadU32(kStateRecord + 120), 0u);
}

TEST_F(RigRestartTest, APivotMotionWithoutMotionPushesNothing) {
  PlantU32(kPivotSamples + 336, 0x80000000u);  // -0 counts as zero
  CallProcedure(400, kRestartRig, {});
  const CallLog expected = {"build 1", "settle hold 0 fixed 0 ran 0 flagsB 0",
                            "copy hold 0 fixed 0 ran 0 flagsB 0"};
  EXPECT_EQ(log_, expected);
}

TEST_F(RigRestartTest, ThePivotMotionsTopBitAsksForAPendingState) {
  PlantU32(kPivotMotion + 12, 0x01000000);
  CallProcedure(400, kRestartRig, {});
  EXPECT_EQ(ReadU8(kStateRecord + 380), 1);
}

TEST_F(RigRestartTest, WithoutAPivotOrItsMotionRecordTheRestartStopsAfterTheReset) {
  const std::vector<std::pair<uint32_t, uint32_t>> cuts = {
      {kSavedBlock + 104, 0}, {kPivot + 4, 0}, {kPivotObject + 8, 0}, {kPivotLink, 0}};
  for (const auto& [address, value] : cuts) {
    PlantWorld();
    PlantU32(address, value);
    CallProcedure(400, kRestartRig, {});
    EXPECT_EQ(log_, CallLog{"build 1"}) << std::hex << address;
    EXPECT_EQ(ReadU8(kStateRecord + 598), 0);
    EXPECT_EQ(ReadU8(kStateRecord + 116), 0xFF) << "the flags byte is cleared only at the end";
  }
}

// The pivot reference comes from level data (the level start's reset takes the main player's
// node): one naming no whole node, or a node whose global transform lies outside the game's
// memory, is no pivot, and the restart goes no further than the state copy (the context's build
// and the motion reset read the pivot's transform). The pivot's motion record and its sub-record
// are read only when whole in memory.
TEST_F(RigRestartTest, APivotOrPivotRecordsNamingNoMemoryStopTheRestart) {
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t value;
    CallLog log;
  };
  const CallLog built = {"build 1"};
  const CallLog settled = {"build 1", "settle hold 0 fixed 0 ran 0 flagsB 0",
                           "copy hold 0 fixed 0 ran 0 flagsB 0"};
  const Case cases[] = {
      {"pivot outside memory", kSavedBlock + 104, 0x00100000, {}},
      {"pivot across the end of memory", kSavedBlock + 104, 0xFFFFFFC0, {}},
      {"pivot without a global transform", kPivot + 36, 0, {}},
      {"global transform outside memory", kPivot + 36, 0x00100000, {}},
      {"object outside memory", kPivot + 4, 0x00100000, built},
      {"link outside memory", kPivotObject + 8, 0x00100000, built},
      {"motion record outside memory", kPivotLink, 0x00100000, built},
      {"sub-record outside memory", kPivotMotion + 328, 0x00100000, settled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantWorld();
    PlantU32(c.address, c.value);
    EXPECT_EQ(CallProcedure(400, kRestartRig, {}), AfterArgs(0));
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(ReadU8(kStateRecord + 598), 0);
  }
}

// The follower's state record and its four block words come from level data: a record or a
// block naming no whole record in memory is no state record, and neither the restart nor the
// pending rig state reads or writes through it.
TEST_F(RigRestartTest, AStateRecordOrBlockNamingNoMemoryIsNoStateRecord) {
  const std::pair<uint32_t, uint32_t> words[] = {
      {kObject + 16, 0x00100000},       {kObject + 16, 0xFFFFFF00},
      {kStateRecord + 0, 0x00100000},   {kStateRecord + 4, 0x00100000},
      {kStateRecord + 8, 0x00100000},   {kStateRecord + 12, 0x00100000},
      {kStateRecord + 12, 0xFFFFFFC0},  {kStateRecord + 4, 0},
  };
  for (const auto& [address, value] : words) {
    SCOPED_TRACE(testing::Message() << std::hex << address << " " << value);
    PlantWorld();
    PlantU32(address, value);
    EXPECT_EQ(CallProcedure(400, kRestartRig, {}), AfterArgs(0));
    EXPECT_EQ(log_, CallLog{});
    EXPECT_EQ(ReadU8(kStateRecord + 598), 9) << "nothing of the record is written";
    PlantU8(kStateRecord + 380, 1);
    EXPECT_EQ(CallProcedure(400, kApplyPending, {}), AfterArgs(0));
    EXPECT_EQ(log_, CallLog{});
    EXPECT_EQ(ReadU16(kSavedBlock + 114), 0);
  }
}

TEST_F(RigRestartTest, APivotMotionWithoutItsSubRecordSettlesWithoutSamples) {
  PlantU32(kPivotMotion + 328, 0);
  CallProcedure(400, kRestartRig, {});
  const CallLog expected = {"build 1", "settle hold 0 fixed 0 ran 0 flagsB 0",
                            "copy hold 0 fixed 0 ran 0 flagsB 0"};
  EXPECT_EQ(log_, expected);
}

// ---- The rig probes

constexpr uint32_t kFramePoint = 0x8280C050;
constexpr uint32_t kGoalPosition = 0x8280C060;

class RigProbeTest : public RigParamTest {
 protected:
  void SetUp() override {
    RigParamTest::SetUp();
    RegisterTyped<&vc::FuncRigFramePoint>(kFramePoint);
    RegisterTyped<&vc::FuncRigGoalPosition>(kGoalPosition);
  }
  void PlantWorld() override {
    RigParamTest::PlantWorld();
    PlantValue(kValue, 0x11, 0x99, 0x22, 0x33);
  }
  std::vector<uint32_t> Result() const {
    return {ValueWord(0), ValueWord(1), ValueWord(2), ValueType()};
  }
};

TEST_F(RigProbeTest, FramePointRunsTheReferencesAndTheFrameWithTheProbeFlagsAndRestoresThem) {
  PlantU32(kCurrentBlock + 104, kPivot);
  PlantU8(kStateRecord + 116, 0x01);
  PlantU16(kSavedBlock + 114, 0x1F02);
  EXPECT_EQ(CallFunction(300, kFramePoint, {}), AfterArgs(0));
  // 0x1F02 with bit 0x0001 set and bit 0x1000 cleared: 0x0F03.
  const CallLog expected = {"build 1", "resolve hold 0 fixed 0 ran 0 flagsB 3843",
                            "frame hold 0 fixed 0 ran 0 flagsB 3843"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(ReadU16(kSavedBlock + 114), 0x1F02);
  EXPECT_EQ(Result(), (std::vector<uint32_t>{Bits(7.0f), Bits(8.0f), Bits(9.0f), 21}));
}

TEST_F(RigProbeTest, FramePointWithoutAPivotAnswersTheZeroVectorAndTakesTheSnapshot) {
  PlantU16(kCurrentBlock + 114, 0x0042);
  EXPECT_EQ(CallFunction(300, kFramePoint, {}), AfterArgs(0));
  EXPECT_EQ(log_, CallLog{"build 1"});
  EXPECT_EQ(ReadU8(kStateRecord + 116), 0x01);
  EXPECT_EQ(ReadU16(kSavedBlock + 114), 0x0042);
  EXPECT_EQ(Result(), (std::vector<uint32_t>{0, 0, 0, 21}));
}

// A state record or block word naming no memory (level data's) is no state record: the frame
// point answers the zero vector and the goal position writes no result, neither reading through it.
TEST_F(RigProbeTest, AStateRecordOrBlockNamingNoMemoryIsNoStateRecord) {
  const std::pair<uint32_t, uint32_t> words[] = {
      {kObject + 16, 0x00100000}, {kStateRecord + 4, 0x00100000}, {kStateRecord + 12, 0xFFFFFFC0}};
  for (const auto& [address, value] : words) {
    SCOPED_TRACE(testing::Message() << std::hex << address);
    PlantWorld();
    PlantU32(kCurrentBlock + 104, kPivot);
    PlantU32(address, value);
    EXPECT_EQ(CallFunction(300, kFramePoint, {}), AfterArgs(0));
    EXPECT_EQ(log_, CallLog{});
    EXPECT_EQ(Result(), (std::vector<uint32_t>{0, 0, 0, 21}));
    PlantWorld();
    PlantU8(kStateRecord + 380, 1);
    PlantU32(address, value);
    const std::vector<uint32_t> before = Result();
    EXPECT_EQ(CallFunction(300, kGoalPosition, {}), AfterArgs(0));
    EXPECT_EQ(log_, CallLog{});
    EXPECT_EQ(Result(), before);
  }
}

TEST_F(RigProbeTest, GoalPositionWithNothingPendingIsThePositionAndChangesNothing) {
  PlantU32(kStateRecord + 96, 5);
  EXPECT_EQ(CallFunction(300, kGoalPosition, {}), AfterArgs(0));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Result(), (std::vector<uint32_t>{Bits(4.0f), Bits(-5.0f), Bits(6.5f), 21}));
  EXPECT_EQ(ReadU32(kStateRecord + 96), 5u);
  EXPECT_EQ(ReadU8(kStateRecord + 116), 0) << "no snapshot";
}

TEST_F(RigProbeTest, GoalPositionConsumesAPendingStateWhenAGoalIsFound) {
  struct Case {
    bool found;
    std::vector<uint32_t> result;
    uint8_t pending_after;
  };
  const std::vector<Case> cases = {
      {true, {Bits(1.5f), Bits(2.5f), Bits(3.5f), 21}, 0},
      {false, {0, 0, 0, 21}, 1},
  };
  for (const Case& c : cases) {
    PlantWorld();
    goal_found_ = c.found;
    PlantU8(kStateRecord + 380, 1);
    PlantU32(kStateRecord + 96, 7);
    PlantU32(kCurrentBlock + 104, kPivot);
    PlantU16(kCurrentBlock + 114, 0x0020);  // the snapshot copies it into the saved block
    CallFunction(300, kGoalPosition, {});
    const CallLog expected = {"build 1",
                              "resolve hold 1 fixed 0 ran 1 flagsB 32",
                              "frame hold 1 fixed 0 ran 1 flagsB 32",
                              "prepare hold 1 fixed 0 ran 1 flagsB 32",
                              "update hold 1 fixed 0 ran 1 flagsB 32",
                              "goal"};
    EXPECT_EQ(log_, expected) << c.found;
    EXPECT_EQ(Result(), c.result) << c.found;
    EXPECT_EQ(ReadU8(kStateRecord + 380), c.pending_after) << c.found;
    EXPECT_EQ(ReadU32(kStateRecord + 96), 0u) << c.found;
  }
}

TEST_F(RigProbeTest, GoalPositionWithoutAPivotWritesNoResult) {
  PlantU8(kStateRecord + 380, 1);
  PlantU32(kStateRecord + 96, 2);
  CallFunction(300, kGoalPosition, {});
  EXPECT_EQ(log_.size(), 5u);
  EXPECT_EQ(Result(), (std::vector<uint32_t>{0x11, 0x22, 0x33, 0x99}));
  EXPECT_EQ(ReadU32(kStateRecord + 96), 2u);
  EXPECT_EQ(ReadU8(kStateRecord + 380), 1);
}

// ---- View binding

constexpr uint32_t kBindViewSlot = 0x8280C070;
constexpr uint32_t kGetViewSlotObject = 0x8211D7F8;
constexpr uint32_t kSetViewSlotObject = 0x8211D820;
constexpr uint32_t kEmitterList = 0x82BD6D70;
constexpr uint32_t kEmitterEntry = 0x82963000;
constexpr uint32_t kFocusRecordWord = 0x82C0682C;
// A second object: its handle, game object, descriptor and state record with its blocks.
constexpr uint32_t kOtherHandle = 0x82964000;
constexpr uint32_t kOtherObject = 0x82964100;
constexpr uint32_t kOtherDescriptor = 0x82964200;
constexpr uint32_t kOtherRecord = 0x82964400;
constexpr uint32_t kOtherBlocks = 0x82964800;
constexpr uint32_t kOwnDescriptor = 0x82964300;

class ViewBindingTest : public RigParamTest {
 protected:
  void SetUp() override {
    RigParamTest::SetUp();
    RegisterTyped<&vc::ProcBindViewSlot>(kBindViewSlot);
    RegisterDouble<uint32_t(uint32_t)>(kGetViewSlotObject, [this](uint32_t slot) {
      return slot < 5 ? slots_[slot] : 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kSetViewSlotObject, [this](uint32_t slot, uint32_t o) {
      Add("set slot " + N(static_cast<int32_t>(slot)) + " " + N(o == kOtherHandle));
      if (slot < 5) slots_[slot] = o;
    });
  }
  void PlantWorld() override {
    RigParamTest::PlantWorld();
    for (uint32_t& s : slots_) s = 0;
    PlantU32(kOtherObject + 4, kOtherDescriptor);
    PlantU32(kOtherDescriptor + 12, kOtherHandle);
    PlantU32(kOtherHandle + 4, kOtherObject);
    PlantU32(kOtherObject + 16, kOtherRecord);
    LiveObject(kOtherHandle, kOtherObject);
    PlantU32(kObject + 4, kOwnDescriptor);
    PlantU32(kOwnDescriptor + 12, kOwner);
    PlantBytes(kOtherRecord, std::vector<uint8_t>(600, 0));
    for (uint32_t i = 0; i < 4; ++i) {
      PlantU32(kOtherRecord + 4 * i, kOtherBlocks + 0x80 * i);
      PlantBytes(kOtherBlocks + 0x80 * i, std::vector<uint8_t>(124, 0));
      PlantU32(kOtherBlocks + 0x80 * i + 116, 0xFFFFFFFF);
      PlantU32(kBlocks + 0x80 * i + 116, 1);
      PlantU8(kBlocks + 0x80 * i + 121, 1);
    }
    PlantU32(kEmitterList, kEmitterEntry);
    PlantU32(kEmitterEntry + 16, 0);
    PlantU32(kFocusRecordWord, 0);
  }
  // The view slot (+116) and bound flag (+121) of the current, initial and saved blocks.
  std::vector<uint32_t> Binding(uint32_t blocks) const {
    std::vector<uint32_t> out;
    for (uint32_t i = 1; i < 4; ++i) {
      out.push_back(ReadU32(blocks + 0x80 * i + 116));
      out.push_back(ReadU8(blocks + 0x80 * i + 121));
    }
    return out;
  }
  uint32_t slots_[5] = {};
};

TEST_F(ViewBindingTest, AnObjectTakesTheSlotAndTheDisplacedObjectIsReleased) {
  struct Case {
    int32_t release;
    std::vector<uint32_t> displaced;
  };
  const uint32_t none = 0xFFFFFFFF;
  const std::vector<Case> cases = {
      {1, {none, 0, none, 0, none, 0}},  // released: flag 0 and no slot
      {0, {none, 1, none, 1, none, 1}},  // kept bound, but no slot
      {2, {none, 1, none, 1, none, 1}},
  };
  for (const Case& c : cases) {
    PlantWorld();
    slots_[1] = kOwner;
    EXPECT_EQ(CallProcedure(400, kBindViewSlot,
                            {IntArg(1), IntArg(c.release), ObjectArg(kOtherObject)}),
              AfterArgs(3));
    EXPECT_EQ(log_, CallLog{"set slot 1 1"});
    EXPECT_EQ(Binding(kOtherBlocks), (std::vector<uint32_t>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Binding(kBlocks), c.displaced) << c.release;
    EXPECT_EQ(ReadU32(kEmitterEntry + 16), kOtherObject);
  }
}

TEST_F(ViewBindingTest, TheFocusObjectKeepsItsBindingWhenDisplaced) {
  slots_[0] = kOwner;
  PlantU32(kFocusRecordWord, kOwner);
  CallProcedure(400, kBindViewSlot, {IntArg(0), IntArg(1), ObjectArg(kOtherObject)});
  EXPECT_EQ(Binding(kOtherBlocks), (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(Binding(kBlocks), (std::vector<uint32_t>{1, 1, 1, 1, 1, 1}));
}

TEST_F(ViewBindingTest, SlotsOutsideZeroToTwoAndTheBoundObjectItselfChangeNothing) {
  // Slot -1 means no slot; 3 and up are not bindable; below -1 would write before the slot
  // table and is refused as well.
  const std::vector<std::pair<int32_t, uint32_t>> cases = {
      {-1, kOtherObject}, {3, kOtherObject}, {4, kOtherObject}, {-2, kOtherObject},
      {-100, kOtherObject}, {2, kObject}};
  for (const auto& [slot, object] : cases) {
    PlantWorld();
    slots_[2] = kOwner;
    CallProcedure(400, kBindViewSlot, {IntArg(slot), IntArg(1), ObjectArg(object)});
    EXPECT_TRUE(log_.empty()) << slot;
    EXPECT_EQ(Binding(kOtherBlocks), (std::vector<uint32_t>{0xFFFFFFFF, 0, 0xFFFFFFFF, 0,
                                                            0xFFFFFFFF, 0}))
        << slot;
    EXPECT_EQ(Binding(kBlocks), (std::vector<uint32_t>{1, 1, 1, 1, 1, 1})) << slot;
    EXPECT_EQ(ReadU32(kEmitterEntry + 16), 0u) << slot;
  }
}

}  // namespace
}  // namespace tavo::test::script

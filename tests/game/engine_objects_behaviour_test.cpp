// The per-object behaviour step: the end action, the script lists and the camera-mode callback,
// each gated by the descriptor's behaviour flags (+0x20) and condition bit (0x80 of +41). The
// script frame counter is advanced by the object core's real divider.

#include <string>
#include <vector>

#include "engine/objects/objects_kinds_records.h"
#include "engine_objects_kinds_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Calls = std::vector<std::string>;

inline constexpr uint32_t kSuspended = 0x82875F2C;
inline constexpr uint32_t kCallbacks = 0x82C06098;
inline constexpr uint32_t kTick = 0x828865F4;
inline constexpr uint32_t kFrameTime = 0x82C062D4;
inline constexpr uint32_t kTimeScale = 0x82005DA0;
inline constexpr uint32_t kCallback0 = 0x82812000;
inline constexpr uint32_t kCallback1 = 0x82812100;

class BehaviourTest : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    PlantFloat(kTimeScale, 0.5f);
    PlantU32(kFrameTime, 33);
    PlantU32(kCallbacks, kCallback0);
    PlantU32(kCallbacks + 4, kCallback1);
    auto log0 = [this](const char* name) { return [this, name] { Log(name); }; };
    RegisterDouble<uint32_t(uint32_t)>(0x8211A3F0, [this](uint32_t) {
      Log("AtEnd");
      return at_end_;
    });
    RegisterDouble<uint32_t()>(0x821034C8, [this] { return loading_; });
    RegisterDouble<void()>(0x82263560, log0("FloatsA"));
    RegisterDouble<void()>(0x822549A8, log0("FloatsB"));
    RegisterDouble<void()>(0x82254E58, log0("Word"));
    RegisterDouble<uint32_t(uint32_t)>(0x82251300, [this](uint32_t) {
      Log("First(" + std::to_string(ReadU8(kTick)) + ")");
      return first_result_;
    });
    RegisterDouble<uint32_t(uint32_t)>(0x822512D0, [this](uint32_t) {
      Log("Second");
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(0x82122F40,
                                       [this](uint32_t state) { return ReadU8(state + 0x256); });
    // The animation layer's reader of an animation state's camera mode (+0x74).
    RegisterDouble<uint32_t(uint32_t)>(0x8213A128,
                                       [this](uint32_t state) { return ReadU32(state + 0x74); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AE3D0, [this](uint32_t camera, uint32_t mode) {
      Log("SetMode(" + Hex(mode) + ")");
      PlantU32(camera + 4, mode);
    });
    for (uint32_t callback : {kCallback0, kCallback1}) {
      RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, float)>(
          callback, [this, callback](uint32_t camera, uint32_t node, uint32_t argument,
                                     uint32_t mode, float time) {
            Log("Camera" + std::to_string(callback == kCallback0 ? 0 : 1) + "(" + Hex(camera) +
                "," + Hex(node) + "," + Hex(argument) + "," + Hex(mode) + "," +
                std::to_string(time) + ")");
          });
    }
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x821198B0, [this](uint32_t, uint32_t) { Log("ReleaseChannels"); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821448C8,
                                             [this](uint32_t, uint32_t) { Log("Signal"); });

    object_ = MakeObject({0, 1, 2, 3, 4}, 0x260);
    c0_ = ReadU32(object_);
    descriptor_ = ReadU32(object_ + 4);
    link_ = ReadU32(object_ + 8);
    slot_ = ReadU32(object_ + 12);
    state_record_ = ReadU32(object_ + 16);
    node_ = Allocate(128);
    PlantU32(node_, 2);
    PlantU32(node_ + 4, object_);
    PlantU8(c0_ + 0x156, 1);
    PlantU8(c0_ + 0x157, 0xFF);
    PlantU32(slot_, Allocate(20));  // the script model
    camera_ = Allocate(0x150);
    PlantU32(link_, camera_);
    PlantU32(link_ + 4, 0x82701234);  // mode argument record
    state_ = Allocate(0x80);
    PlantU32(c0_ + 4, state_);
    mode_ = Allocate(16);
    PlantU32(state_ + 0x74, mode_);
  }
  void SetFlags(uint32_t flags, uint8_t state_flags = 0) {
    PlantU32(descriptor_ + 0x20, flags);
    PlantU8(descriptor_ + 41, state_flags);
  }
  std::string CameraCall(uint32_t kind) const {
    return "Camera" + std::to_string(kind) + "(" + Hex(camera_) + "," + Hex(node_) + ",82701234," +
           Hex(mode_) + "," + std::to_string(16.5f) + ")";
  }
  void Step() { kUpdateObjectBehaviour(NodeRef(node_)); }

  uint32_t at_end_ = 0, loading_ = 0, first_result_ = 0;
  uint32_t object_ = 0, c0_ = 0, descriptor_ = 0, link_ = 0, slot_ = 0, state_record_ = 0;
  uint32_t node_ = 0, camera_ = 0, state_ = 0, mode_ = 0;
};

TEST_F(BehaviourTest, FullStepRunsBothListsThenTheCameraCallbackOfTheNewMode) {
  SetFlags(0);
  PlantU16(c0_ + 0x158, 0x01FF);
  Step();
  EXPECT_EQ(Take(), (Calls{"FloatsA", "FloatsB", "Word", "First(0)", "Second",
                           "SetMode(" + Hex(mode_) + ")", CameraCall(0)}));
  EXPECT_EQ(ReadU16(c0_ + 0x158), 0x0200);  // the run count, its low byte in the tick
  EXPECT_EQ(ReadU32(link_ + 8), 0u);        // the kind of the mode used

  // The mode changes to a kind-1 record: set before the callback, the kind stored after it.
  mode_ = Allocate(16);
  PlantU32(mode_, 1);
  PlantU32(state_ + 0x74, mode_);
  PlantU32(camera_ + 0x0C, 0x4000);
  const uint32_t buffer = Allocate(8);
  PlantU32(camera_ + 0x148, buffer);
  PlantU32(buffer + 4, 0xB0B0);
  first_result_ = 1;
  Step();
  EXPECT_EQ(Take(), (Calls{"FloatsA", "FloatsB", "Word", "First(1)", "SetMode(" + Hex(mode_) + ")",
                           CameraCall(1)}));
  EXPECT_EQ(ReadU32(link_ + 8), 1u);
  EXPECT_EQ(ReadU32(buffer), 0xB0B0u);
}

struct GateCase {
  const char* name;
  uint32_t flags;
  uint8_t state_flags;
  bool scripts;
  bool camera;
};
class GateTest : public BehaviourTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTest, BehaviourFlagsGateTheScriptsAndTheCamera) {
  const GateCase g = GetParam();
  SetFlags(g.flags, g.state_flags);
  PlantU32(camera_ + 4, mode_);  // the mode is current: no SetMode
  first_result_ = 1;
  Step();
  Calls expected;
  const Calls scripts{"FloatsA", "FloatsB", "Word", "First(1)"};
  if ((g.flags & 0x20000) != 0) expected.push_back("AtEnd");
  // The run count goes from 0 to 1: tick 1.
  if (g.scripts) expected.insert(expected.end(), scripts.begin(), scripts.end());
  if (g.camera) expected.push_back(CameraCall(0));
  EXPECT_EQ(Take(), expected) << g.name;
}
INSTANTIATE_TEST_SUITE_P(
    Flags, GateTest,
    ::testing::Values(GateCase{"none", 0, 0, true, true},
                      GateCase{"both no-step bits", 0x1800, 0, false, false},
                      GateCase{"one no-step bit", 0x1000, 0, true, true},
                      GateCase{"other no-step bit", 0x0800, 0, true, true},
                      GateCase{"no scripts", 0x10000, 0, false, true},
                      GateCase{"no scripts on condition, clear", 0x80000, 0x7F, true, true},
                      GateCase{"no scripts on condition, set", 0x80000, 0x80, false, true},
                      GateCase{"no camera", 0x8000, 0, true, false},
                      GateCase{"no camera on condition, set", 0x400000, 0x80, true, false},
                      GateCase{"no camera on condition, clear", 0x400000, 0, true, true},
                      GateCase{"end flag, not at the end", 0x20000, 0, true, true}),
    [](const auto& param_info) {
      std::string name = param_info.param.name;
      for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(BehaviourTest, SuspendedStepsAndUnsetObjectsDoNothing) {
  SetFlags(0);
  PlantU32(kSuspended, 1);
  Step();
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(ReadU8(c0_ + 0x157), 0xFF);
  PlantU32(kSuspended, 0);
  PlantU32(descriptor_, 0xFFFFFFFF);
  Step();
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(BehaviourTest, EndedAnimationEndsTheObjectAndNothingElse) {
  SetFlags(0x20000);
  PlantU32(descriptor_ + 8, 5);  // a placed object: deactivated
  at_end_ = 1;
  Step();
  EXPECT_EQ(Take(), (Calls{"AtEnd", "ReleaseChannels", "Signal"}));
  EXPECT_EQ(ReadU8(descriptor_ + 41), 0x03);
}

TEST_F(BehaviourTest, PeriodThreeRunsTheScriptsOnEveryThirdFrame) {
  SetFlags(0x8000);
  PlantU8(c0_ + 0x156, 3);
  first_result_ = 1;
  std::string runs;
  for (int frame = 0; frame < 7; ++frame) {
    Step();
    const Calls calls = Take();
    runs += calls.size() > 1 ? 'S' : '.';
  }
  // 0xFF -> 0 (runs), 1, 2, 0 (runs), ...
  EXPECT_EQ(runs, "S..S..S");
}

TEST_F(BehaviourTest, LoadingScreenStopsTheCameraAndScriptsWithoutPermission) {
  SetFlags(0);
  loading_ = 1;
  Step();
  EXPECT_EQ(Take(), Calls{});
  PlantU8(slot_ + 9, 1);
  first_result_ = 1;
  Step();
  EXPECT_EQ(Take(), (Calls{"FloatsA", "FloatsB", "Word", "First(1)"}));
}

TEST_F(BehaviourTest, CameraHoldAndMissingRecordsEndTheCameraPartQuietly) {
  SetFlags(0x10000);
  PlantU32(camera_ + 4, mode_);
  PlantU8(state_record_ + 0x256, 1);
  Step();
  EXPECT_EQ(Take(), Calls{});
  PlantU8(state_record_ + 0x256, 0);
  PlantU32(link_, 0);  // no motion record
  Step();
  EXPECT_EQ(Take(), Calls{});
  PlantU32(link_, camera_);
  PlantU32(mode_, 7);  // a kind past the two callbacks
  Step();
  EXPECT_EQ(Take(), Calls{});
  PlantU32(state_ + 0x74, 0);  // no mode: set to 0, no callback
  Step();
  EXPECT_EQ(Take(), (Calls{"SetMode(0)"}));
}

// The link, record and descriptor words come from level data: a word naming memory that holds
// nothing runs no callback, where the step read the record's descriptor and the descriptor's
// kind through them (a forged player's object crashed the host in its first frame).
TEST_F(BehaviourTest, LinkRecordAndModeWordsNamingNoMemoryRunNoCallback) {
  constexpr uint32_t kNothing = 0x9F000000;  // never committed
  SetFlags(0x10000);
  PlantU32(camera_ + 4, mode_);
  Step();
  ASSERT_EQ(Take(), (Calls{CameraCall(0)}));
  PlantU32(object_ + 8, kNothing);  // the link
  Step();
  EXPECT_EQ(Take(), Calls{});
  PlantU32(object_ + 8, link_);
  PlantU32(link_, kNothing);  // the record
  Step();
  EXPECT_EQ(Take(), Calls{});
  PlantU32(link_, camera_);
  PlantU32(state_ + 0x74, kNothing);  // the descriptor: offered to the install, no callback
  Step();
  EXPECT_EQ(Take(), (Calls{"SetMode(" + Hex(kNothing) + ")"}));
}

TEST_F(BehaviourTest, TheCameraPartReadsWhatTheScriptsLeft) {
  struct Case {
    const char* name;
    uint32_t flags;
    uint8_t state_flags;
    uint32_t address;  // the word the first list's script writes
    uint32_t value;
    bool camera;
  };
  const Case cases[] = {
      {"a script sets no-camera", 0, 0, 0x20, 0x8000, false},
      {"a script clears the flags", 0x400000, 0x80, 0x20, 0, true},
      {"a script removes the descriptor", 0, 0, 0, 0, false},
  };
  PlantU32(camera_ + 4, mode_);
  for (const Case& c : cases) {
    SetFlags(c.flags, c.state_flags);
    const uint32_t word = c.address == 0 ? object_ + 4 : descriptor_ + c.address;
    RegisterDouble<uint32_t(uint32_t)>(0x82251300, [this, word, value = c.value](uint32_t) {
      Log("First");
      PlantU32(word, value);
      return 1u;
    });
    Step();
    Calls expected{"FloatsA", "FloatsB", "Word", "First"};
    if (c.camera) expected.push_back(CameraCall(0));
    EXPECT_EQ(Take(), expected) << c.name;
  }
}

TEST_F(BehaviourTest, ScriptsOfAnObjectWithoutAnimationTickZero) {
  PlantU32(object_, 0);
  PlantU8(kTick, 0x55);
  first_result_ = 1;
  kRunObjectScripts(NodeRef(node_));
  EXPECT_EQ(Take(), (Calls{"FloatsA", "FloatsB", "Word", "First(0)"}));
}

// The slot word comes from the level data: one naming memory the game never committed runs no
// script list and touches no interpreter state.
TEST_F(BehaviourTest, AScriptSlotWordNamingNoMemoryRunsNoScripts) {
  PlantU32(object_ + 12, 0x00100000);
  kRunObjectScripts(NodeRef(node_));
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(BehaviourTest, InstallCameraCallbacksWritesTheTwoSteps) {
  const uint32_t table = Allocate(8);
  kInstallCameraCallbacks(table);
  EXPECT_EQ(ReadU32(table), 0x821B03C0u);
  EXPECT_EQ(ReadU32(table + 4), 0x821AC6D0u);
}

}  // namespace
}  // namespace tavo::engine::objects::test

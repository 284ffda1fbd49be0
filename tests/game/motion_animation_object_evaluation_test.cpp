// The per-object evaluator: the follow-up action at the end of an action, the channel update,
// key evaluation and pose application in order, and the time advance at its end.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_channel_nodes_fixture.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;

constexpr uint32_t kAction = 0x82A03000;  // +84 clip, +112 follow-up, +129 default rate
constexpr uint32_t kNext = 0x82A03100;
constexpr uint32_t kNextClip = 0x82A03200;

std::string Str(uint32_t v) { return std::to_string(v); }

class ObjectEvaluationTest : public AnimatedObjectTest {
 protected:
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DA0, 0.001f);
    PlantFloat(0x82005DA8, 1000.0f);
    PlantU32(kState + 148, kChannels);
    PlantU32(kState + 4, kAction);
    PlantU32(kState + 136, kAction);
    PlantU32(kAction + 84, kClip);
    PlantU16(kNextClip + 80, 50);
    PlantU8(kNextClip + 83, 2);
    PlantU32(kNext + 84, kNextClip);
    PlantU8(kNext + 129, 25);
    PlantEntries({});
    auto log = [this](std::string s) { log_.push_back(std::move(s)); };
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8213D858, [log](uint32_t, uint32_t, uint32_t clip, uint32_t frame) {
          log("decode " + Str(clip == kNextClip) + " " + Str(frame));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t, float)>(
        0x8213DB40, [log](uint32_t node, uint32_t sample, uint32_t, uint32_t, uint8_t,
                          uint32_t nodes, float p) {
          EXPECT_EQ(node, kObjectNode);
          EXPECT_EQ(sample, kState + 160);
          EXPECT_EQ(nodes, kChannels);
          log("evaluate " + std::to_string(p));
        });
    RegisterDouble<void(uint32_t, uint32_t, float)>(
        0x8213E6E0, [log](uint32_t, uint32_t, float p) { log("apply " + std::to_string(p)); });
    RegisterDouble<void(uint32_t)>(0x82118FF8, [log](uint32_t) { log("advance"); });
    RegisterDouble<void(uint32_t, float)>(0x82132EF0, [log](uint32_t node, float previous) {
      EXPECT_EQ(node, kObjectNode);
      log("motion " + std::to_string(previous));
    });
    RegisterDouble<void(uint32_t)>(0x8213F4C0, [log](uint32_t) { log("flush"); });
    RegisterDouble<void(uint32_t)>(0x8212C750, [log](uint32_t) { log("variants"); });
    RegisterDouble<void(uint32_t)>(0x82238E08, [log](uint32_t owner) {
      EXPECT_EQ(owner, kObjectNode);
      log("instances");
    });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x8213E8F0, [log](uint32_t, uint32_t frame) { log("events " + Str(frame)); });
    RegisterDouble<void(uint32_t, uint16_t)>(
        0x821257F0, [log](uint32_t, uint16_t count) { log("entries " + Str(count)); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821255C0, [this, log](uint32_t state, uint32_t rate) {
      PlantU8(state + 240, static_cast<uint8_t>(rate));
      log("rate " + Str(rate));
    });
    RegisterDouble<uint8_t(uint32_t)>(0x8211F378, [](uint32_t) { return uint8_t{0}; });
  }
  uint32_t Evaluate(uint32_t skip_pose = 0) {
    return anim::kEvaluateObjectAnimation(kObjectNode, skip_pose, 0);
  }
  std::vector<std::string> log_;
};

TEST_F(ObjectEvaluationTest, AnObjectWithoutAnActionIsNotEvaluated) {
  PlantU32(kState + 4, 0);
  EXPECT_EQ(Evaluate(), 0u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ObjectEvaluationTest, AnActionWithoutAClipAdvancesAndTakesTheTarget) {
  PlantU32(kAction + 84, 0);
  PlantU32(kState + 136, kNext);
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"advance", "variants"}));
  EXPECT_EQ(ReadU32(kState + 4), kNext);
}

TEST_F(ObjectEvaluationTest, InsideTheClipTheChannelsAreUpdatedEvaluatedAppliedThenAdvanced) {
  PlantFloat(kState + 112, 12.5f);
  PlantFloat(kState + 212, 11.25f);  // the position before the last advance
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"decode 0 12", "evaluate 12.500000", "apply 12.500000",
                                            "motion 11.250000", "advance"}));
  log_.clear();
  EXPECT_EQ(Evaluate(1), 1u);  // no pose: the root motion still follows the clip
  EXPECT_EQ(log_, (std::vector<std::string>{"motion 11.250000", "advance"}));
}

TEST_F(ObjectEvaluationTest, AtTheEndTheFollowUpStartsAtItsOvershoot) {
  PlantU32(kAction + 112, kNext);
  PlantFloat(kState + 112, 30.0f);  // the frame count of the clip
  PlantU8(kState + 240, 30);
  PlantU32(kState + 204, 200);      // ms past the end
  PlantU32(kState + 208, 5000);     // the clock of the last advance
  PlantU32(kState + 188, kClip);    // the decoded clip: forgotten
  EXPECT_EQ(Evaluate(), 1u);
  const float t = static_cast<float>(5000.0 * static_cast<double>(0.001f));
  EXPECT_EQ(log_, (std::vector<std::string>{"flush", "entries 2", "instances", "variants", "events 0",
                                            "rate 25",
                                            "decode 1 " + Str(static_cast<uint32_t>(t)),
                                            "evaluate " + std::to_string(t),
                                            "apply " + std::to_string(t), "motion -1.000000",
                                            "advance"}));
  EXPECT_EQ(ReadU32(kState + 4), kNext);
  EXPECT_EQ(ReadU32(kState + 136), kNext);
  EXPECT_EQ(ReadFloat(kState + 112), t);
  EXPECT_EQ(ReadFloat(kState + 212), -1.0f);
  EXPECT_EQ(ReadU32(kState + 200), 4800u);  // 5000 - 0 - 200
  EXPECT_EQ(ReadU32(kState + 188), 0u);
}

TEST_F(ObjectEvaluationTest, AnActionWithoutAFollowUpRestsOnItsEnd) {
  PlantFloat(kState + 112, 30.0f);
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(log_.front(), "decode 0 30");
  EXPECT_EQ(ReadU32(kState + 4), kAction);
}

// A follow-up, or its clip, naming memory that holds nothing (the level data's words): taken as
// no follow-up, where its clip and the clip's channel count were read there.
TEST_F(ObjectEvaluationTest, AFollowUpNamingNothingIsNone) {
  constexpr uint32_t kNothing = 0x00100000;  // guest memory never committed
  for (const bool clip : {false, true}) {
    SCOPED_TRACE(clip ? "its clip" : "the follow-up");
    log_.clear();
    PlantU32(kAction + 112, clip ? kNext : kNothing);
    const uint32_t next_clip = ReadU32(kNext + 84);
    if (clip) PlantU32(kNext + 84, kNothing);
    PlantFloat(kState + 112, 30.0f);
    EXPECT_EQ(Evaluate(), 1u);
    EXPECT_EQ(log_.front(), "decode 0 30");
    EXPECT_EQ(ReadU32(kState + 4), kAction) << "the action rests on its end";
    PlantU32(kNext + 84, next_clip);
  }
}

// The follow-up, or its clip, copied to the end of committed memory: with its last byte past that
// end it is no follow-up (the action rests on its end); whole there, it takes over.
TEST_F(ObjectEvaluationTest, AFollowUpCutByTheEndOfMemoryIsNone) {
  constexpr uint32_t kRegion = 0x30000000;
  constexpr uint32_t kEnd = kRegion + 0x10000;
  Commit(kRegion, 0x10000);
  ASSERT_FALSE(vdk::guest::HoldsBytes(kEnd, 1));
  constexpr uint32_t kActionBytes = 132, kClipBytes = 96;
  for (const bool of_clip : {false, true}) {
    for (const bool cut : {true, false}) {
      SCOPED_TRACE(std::string(of_clip ? "its clip" : "the follow-up") + (cut ? " cut" : " whole"));
      log_.clear();
      const uint32_t bytes = of_clip ? kClipBytes : kActionBytes;
      const uint32_t copy = kEnd - bytes + (cut ? 1 : 0);
      PlantBytes(copy, ReadBytes(of_clip ? kNextClip : kNext, bytes - (cut ? 1 : 0)));
      PlantU32(kAction + 112, of_clip ? kNext : copy);
      if (of_clip) PlantU32(kNext + 84, copy);
      PlantU32(kState + 4, kAction);
      PlantU32(kState + 136, kAction);
      PlantFloat(kState + 112, 30.0f);
      EXPECT_EQ(Evaluate(), 1u);
      const uint32_t follow_up = of_clip ? kNext : copy;
      EXPECT_EQ(ReadU32(kState + 4), cut ? kAction : follow_up);
      if (cut) {
        EXPECT_EQ(log_.front(), "decode 0 30");
      }
      PlantU32(kNext + 84, kNextClip);
    }
  }
}

TEST_F(ObjectEvaluationTest, AStartFrameAskedForWinsOverTheOvershoot) {
  PlantU32(kAction + 112, kNext);
  PlantFloat(kState + 112, 30.0f);
  PlantFloat(kState + 140, 7.0f);
  PlantU8(kState + 240, 30);
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(ReadFloat(kState + 112), 7.0f);
  EXPECT_EQ(ReadFloat(kState + 140), 0.0f);
  EXPECT_EQ(log_[4], "events 7");
}

TEST_F(ObjectEvaluationTest, AStartAtOrPastTheNewClipsEndIsItsLastFrame) {
  PlantU32(kAction + 112, kNext);
  PlantFloat(kState + 112, 30.0f);
  PlantU32(kState + 204, 2000);  // 2000 ms at 25 frames a second: frame 50 of a 50-frame clip
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(ReadFloat(kState + 112), 49.0f);
  PlantU32(kState + 4, kAction);
  PlantU32(kState + 136, kAction);
  PlantFloat(kState + 112, 30.0f);
  PlantU32(kState + 204, 3000);  // frame 75
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(ReadFloat(kState + 112), 49.0f);
}

TEST_F(ObjectEvaluationTest, AnOvershootBelowZeroMovesTheStartTimeOn) {
  // The fixed step reached the end before the clock did: the overshoot is negative.
  PlantU32(0x82885F80, 1);
  PlantU32(kAction + 112, kNext);
  PlantFloat(kState + 112, 30.0f);
  PlantU32(kState + 204, static_cast<uint32_t>(-900));
  PlantU32(kState + 208, 5000);
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(ReadFloat(kState + 112), 31.0f);  // the position plus the fixed step
  EXPECT_EQ(ReadU32(kState + 200), 5900u);    // 5000 - 0 - (-900), in 32 bits
  PlantU32(kState + 4, kAction);
  PlantU32(kState + 136, kAction);
  PlantFloat(kState + 112, 30.0f);
  PlantU32(kState + 204, 200);
  PlantU32(kState + 208, 100);
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(ReadU32(kState + 200), 0u);  // 100 - 0 - 200 is negative: 0
}

// At the clip's end a repetition left plays the clip again from its overshoot (before any
// follow-up); a start (a follow-up, or a restart asked for) refills the repetitions from the new
// action and marks the restart; a follow-up that is the action itself goes on unmarked, refilled.
TEST_F(ObjectEvaluationTest, RepetitionsLeftLoopTheClipAndAStartRefillsThem) {
  constexpr uint32_t kClock = 0x82C06220 + 0x6C;
  struct Case {
    const char* what;
    uint8_t repetitions;
    uint32_t follow_up;
    uint8_t restart_requested;
    uint32_t action_after;
    float position_after;
    uint8_t repetitions_after;
    uint8_t restarted_after;
  };
  const Case cases[] = {
      {"a repetition left, no follow-up", 3, 0, 0, kAction, 2.5f, 2, 0},
      {"a repetition left wins over the follow-up", 3, kNext, 0, kAction, 2.5f, 2, 0},
      {"no repetition left: the follow-up", 0, kNext, 0, kNext, 2.5f, 4, 1},
      {"a restart asked for does not loop", 3, kNext, 1, kNext, 2.5f, 4, 1},
      {"the action itself follows: it goes on", 0, kAction, 0, kAction, 2.5f, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    // 4 frames a tick-second: 5 ticks past the end are 20 ticks of rate, 2.5 frames.
    PlantFloat(0x82005DA0, 0.125f);
    PlantFloat(0x82005DA8, 8.0f);
    PlantU32(kState + 4, kAction);
    PlantU32(kState + 136, c.restart_requested != 0 ? kNext : kAction);
    PlantU32(kAction + 112, c.follow_up);
    PlantU8(kAction + 128, 6);
    PlantU8(kAction + 129, 4);
    PlantU8(kNext + 128, 4);
    PlantU8(kNext + 129, 4);
    PlantU16(kNextClip + 80, 30);
    PlantFloat(kState + 112, 30.0f);  // the frame count of the clip
    PlantFloat(kState + 140, 0.0f);
    PlantU8(kState + 116, c.repetitions);
    PlantU8(kState + 216, 0);
    PlantU8(kState + 240, 4);
    PlantU8(kState + 241, c.restart_requested);
    PlantU32(kState + 204, 5);
    PlantU32(kState + 208, 1000);
    PlantU32(kClock, 1000);
    EXPECT_EQ(Evaluate(), 1u);
    EXPECT_EQ(ReadU32(kState + 4), c.action_after);
    EXPECT_EQ(ReadFloat(kState + 112), c.position_after);
    EXPECT_EQ(ReadU8(kState + 116), c.repetitions_after);
    EXPECT_EQ(ReadU8(kState + 216), c.restarted_after);
    EXPECT_EQ(ReadFloat(kState + 212), -1.0f);
    // The clock goes on from the new position: 5 ticks (2.5 frames x 8 / rate 4) before now.
    EXPECT_EQ(ReadU32(kState + 200), 995u);
  }
}

// ---- The refresh of the object's children after it was placed

TEST_F(ObjectEvaluationTest, ChildrenAreRefreshedWhenTheyFollowOrTheFrameHasExtraEntries) {
  const uint32_t a = kPool, b = kPool + 128;
  PlantU32(kObjectNode + 8, a);
  PlantU32(a + 20, b);
  uint32_t flags = 0;
  RegisterDouble<uint32_t(uint32_t)>(0x82125120, [&](uint32_t) { return flags; });
  std::vector<uint32_t> updated;
  RegisterDouble<void(uint32_t)>(0x822F7668, [&](uint32_t n) { updated.push_back(n); });
  anim::kRefreshObject(kObjectNode);
  EXPECT_TRUE(updated.empty());
  PlantU32(kState + 180, 2);  // the frame has extra entries
  anim::kRefreshObjectAttachments(kObjectNode);
  EXPECT_EQ(updated, (std::vector<uint32_t>{a, b}));
  EXPECT_EQ(ReadU32(a + 28), kObjectNode);
  EXPECT_EQ(ReadU32(b + 28), kObjectNode);
  PlantU32(kState + 180, 0);
  flags = 2;
  PlantU32(b + 20, a);  // a sibling loop ends the walk at its bound
  updated.clear();
  anim::kRefreshObjectAttachments(kObjectNode);
  EXPECT_EQ(updated.size(), 4096u);
}

// The object's secondary tracks run inside its evaluation: their clock advances every update;
// a restart by request drops the tracks marked for it and ends the object's supply of the view
// anchor.
TEST_F(ObjectEvaluationTest, TheSecondaryTracksAdvanceAndARestartDropsTheMarkedOnes) {
  constexpr uint32_t kTrack = 0x82A03400;      // one 40-byte track entry
  constexpr uint32_t kTrackItem = 0x82A03500;  // +4 its clip
  constexpr uint32_t kTrackClip = 0x82A03600;  // +80 10 frames, +82 rate 1
  constexpr uint32_t kAnchor = 0x82A03800;     // +96 the node supplying the view anchor
  constexpr uint32_t kList = kState + 0x188;
  PlantU32(kTrack + 8, kList);
  PlantU32(kTrack + 12, kTrackItem);
  PlantU32(kTrack + 20, 1000);
  PlantU32(kTrackItem + 4, kTrackClip);
  PlantU16(kTrackClip + 80, 10);
  PlantU8(kTrackClip + 82, 1);
  PlantU32(kList, kTrack);
  PlantU32(kList + 4, kTrack);
  PlantU32(kList + 8, 1);
  PlantFloat(0x82837320, 1.0f);
  PlantU32(0x82C06220 + 0x6C, 1500);  // the engine clock
  PlantU32(0x82C06220 + 0x1B54, kAnchor);
  PlantU32(kAnchor + 96, kObjectNode);
  std::vector<uint32_t> freed;
  RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [&](uint32_t cell, uint32_t) {
    freed.push_back(ReadU32(cell));
    PlantU32(cell, 0);
  });
  PlantFloat(kState + 112, 12.5f);
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(ReadFloat(kTrack + 32), 500 * 0.001f);  // 500 ticks at rate 1
  EXPECT_EQ(ReadU32(kList), kTrack);
  EXPECT_EQ(ReadU32(kAnchor + 96), kObjectNode) << "no clip end: the anchor stays";

  PlantU8(kTrack + 37, 1);   // ends with a restart
  PlantU8(kState + 241, 1);  // a restart asked for
  EXPECT_EQ(Evaluate(), 1u);
  EXPECT_EQ(freed, std::vector<uint32_t>{kTrack});  // it had no event counters
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  EXPECT_EQ(ReadU32(kAnchor + 96), 0u);
}

}  // namespace
}  // namespace tavo::test

// The drawing of one game-object node: when the object stops early and what it records, culling
// and the object's own limits, the variant override and the lights around its children, and the
// node visual's render alpha and variants.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_scene_drawing_fixture.h"

namespace tavo::engine::scene::test {
namespace {

// Guest addresses of the far limit and the fade start that are in force while drawing. A far limit
// of 0 means there is none.
inline constexpr uint32_t kFar = 0x82B3CC80;
inline constexpr uint32_t kFade = 0x8283DD98;

// The common scene is one object node with a mesh, id 1, and a second object below it. Tests
// observe the result through the instance info: state word +32, where 0x800 records an object left
// undrawn, and flag byte +41, where 0x04 means shown and 0x20 drawn.
class ObjectDrawing : public SceneDrawingTest {
 protected:
  void SetUp() override {
    SceneDrawingTest::SetUp();
    object_ = Object();
    node_ = Node(0, 2, object_);
    Mesh(node_, 1);
    Node(node_, 2, Object());  // a child object: drawn by its own pass
  }
  uint32_t State() const { return ReadU32(Info(object_) + 32); }
  uint8_t InfoFlags() const { return ReadU8(Info(object_) + 41); }
  // The defaults suit tests that are not about culling; those that are pass their own cull
  // argument, 0 or 0x3F.
  void Draw(uint32_t mask = kShown, uint32_t cull = 127) {
    kDrawObjectNode(kView, N(node_), mask, cull);
  }
  uint32_t object_ = 0;
  uint32_t node_ = 0;
};

TEST_F(ObjectDrawing, ShownObjectDrawsItsNonObjectChildrenAndIsRecordedDrawn) {
  // Planted so that the draw has to clear it; starting from 0 the state check would prove nothing.
  PlantU32(Info(object_) + 32, 0x800);
  Draw();
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(State(), 0u);
  EXPECT_EQ(InfoFlags(), 0x04 | 0x20);
  // Both matrix stacks must be back at their base entry, and the context, tag and variant globals
  // at their idle values, or the next object would inherit this one's settings.
  EXPECT_EQ(WorldDepth(), 1u);
  EXPECT_EQ(ViewCount(), 1u);
  EXPECT_EQ(draw_context_, 0);
  EXPECT_EQ(ReadU32(kTagA), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(kVariantMode), 0u);
  EXPECT_EQ(ReadU8(kVariantMode + 1), 255u);
}

// A stop can leave the info untouched or rewrite it. Not shown and marked objects keep state and
// flags as they were, even an old drawn bit; hidden ones gain 0x800 and lose 0x20, so 0x24 becomes
// 0x04.
TEST_F(ObjectDrawing, EarlyStopsAndHiding) {
  struct Case {
    const char* name;
    uint32_t node_flags;
    uint8_t info_flags;
    uint32_t lighting_mode;
    uint32_t frame_word;
    uint32_t state_after;
    uint8_t info_after;
    bool drawn;
  };
  const Case cases[] = {
      {"not shown", 0, 0x20, 0, 0, 0x1, 0x20, false},     // nothing rewritten
      {"marked", 0x20, 0x24, 0, 0, 0x1, 0x24, false},     // left to the marked pass
      {"hidden", 0x2, 0x24, 0, 0, 0x801, 0x04, false},    // hidden in any view slot
      {"mode 4", 0, 0x24, 4, 0, 0x801, 0x04, false},      // hidden while frame bit 0 is clear
      {"mode 4 shown", 0, 0x24, 4, 1, 0x1, 0x24, true},   // frame bit 0 set: drawn
  };
  for (const Case& c : cases) {
    // The cases share one object, so everything a draw can change is planted again before each
    // call.
    drawn_.clear();
    // A nonzero slot on purpose: hiding is recorded in this slot too, whereas culling, tested
    // next, is recorded in slot 0 alone.
    PlantU8(kViewSlot, 3);
    // Bit 0x1 is unrelated to drawing. Expecting 0x801 rather than 0x800 shows that recording adds
    // a bit instead of replacing the word.
    PlantU32(Info(object_) + 32, 0x1);
    PlantU8(Info(object_) + 41, c.info_flags);
    SetFlags(node_, c.node_flags);
    // Word +84 of the node is the lighting mode. Mode 4 makes visibility depend on bit 0 of the
    // frame word.
    PlantU32(node_ + 84, c.lighting_mode);
    PlantU32(kFrameWord, c.frame_word);
    Draw();
    EXPECT_EQ(State(), c.state_after) << c.name;
    EXPECT_EQ(InfoFlags(), c.info_after) << c.name;
    EXPECT_EQ(drawn_.size(), c.drawn ? 1u : 0u) << c.name;
    // An early stop must leave the world stack at its base as well.
    EXPECT_EQ(WorldDepth(), 1u) << c.name;
  }
}

TEST_F(ObjectDrawing, CulledObjectIsRecordedNotDrawnInSlotZeroOnly) {
  const uint32_t sphere = Allocate(16);
  PlantU32(node_ + kVisual, sphere);
  // Makes the fixture's sphere test answer that the object lies outside the view.
  sphere_answer_ = 0;
  for (const uint8_t slot : {uint8_t{0}, uint8_t{2}}) {
    PlantU32(Info(object_) + 32, 0);
    PlantU8(kViewSlot, slot);
    Draw(kShown, 0);
    EXPECT_TRUE(drawn_.empty());
    // Slot 2 leaves the state alone, so a secondary view cannot mark an object undrawn that the
    // main one shows. The drawn bit stays clear in both.
    EXPECT_EQ(State(), slot == 0 ? 0x800u : 0u);
    EXPECT_EQ(InfoFlags(), 0x04);
  }
  // Forced by the core's word +404: drawn and recorded drawn although outside.
  PlantU32(Core(object_) + 404, 1);
  // The slot is still 2 from the loop, and the sphere still answers outside; the core's word alone
  // decides this draw.
  Draw(kShown, 0);
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(InfoFlags(), 0x24);
}

// The limits are globals changed for the length of one draw, so they have to be sampled from
// inside it and compared again afterwards. The node's flags and mask are altered for the same
// span.
TEST_F(ObjectDrawing, OwnLimitsLastForTheObjectsDrawing) {
  struct Case {
    float far0, fade0;
    uint8_t far_own, fade_own;
    float far_during, fade_during;
  };
  // In the first two rows the far limit becomes the object's 80 and the fade start 80 - 70 = 10.
  // In the third the global 60 is already nearer than 80, and the object's 70 exceeds it, so both
  // globals keep their values.
  const Case cases[] = {
      {0.0f, 5.0f, 80, 70, 80.0f, 10.0f},    // no far limit: the object's
      {100.0f, 5.0f, 80, 70, 80.0f, 10.0f},  // the nearer far
      {60.0f, 5.0f, 80, 70, 60.0f, 5.0f},    // fade start past the far limit: unchanged
  };
  for (const Case& c : cases) {
    PlantFloat(kFar, c.far0);
    PlantFloat(kFade, c.fade0);
    PlantU8(Info(object_) + 42, c.fade_own);
    PlantU8(Info(object_) + 43, c.far_own);
    // This state bit makes the object's own bytes +42 and +43 count; the attached record test sets
    // it too and expects no effect.
    PlantU32(Info(object_) + 32, 0x200000);
    const uint32_t sphere = Allocate(16);
    PlantU32(node_ + kVisual, sphere);
    // Neither -1 matches an expected limit, so a draw that never reaches the double fails instead
    // of passing on leftovers.
    float far_seen = -1, fade_seen = -1;
    uint32_t flags_seen = 0, mask_seen = 0;
    // Stands in for a routine called in the middle of the draw, when the temporary limits, flags
    // and mask are in place. What it captures is judged after the draw returns.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x822A0038, [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t state, float) {
          far_seen = ReadFloat(kFar);
          fade_seen = ReadFloat(kFade);
          flags_seen = ReadU32(node_ + kFlags);
          mask_seen = ReadU32(node_ + kMask);
          EXPECT_EQ(state, 0x0Fu);
          return 0x41u;
        });
    Draw(kShown, 0x3F);
    EXPECT_EQ(far_seen, c.far_during);
    EXPECT_EQ(fade_seen, c.fade_during);
    EXPECT_EQ(flags_seen, 0x10000u);
    // All ones without bit 0x8, so the node's mask loses that single bit while its object is
    // drawn.
    EXPECT_EQ(mask_seen, 0xFFFFFFF7u);
    // From here on the values must be those from before the draw, whichever row applied.
    EXPECT_EQ(ReadFloat(kFar), c.far0);
    EXPECT_EQ(ReadFloat(kFade), c.fade0);
    EXPECT_EQ(ReadU32(node_ + kFlags), 0u);
    EXPECT_EQ(ReadU32(node_ + kMask), 0xFFFFFFFFu);
  }
}

// Bytes +56 and +57 of the light component supply the variant mode and the first variant. Variants
// are numbered from 1 there and stored from 0, so the planted 3 is seen as 2.
TEST_F(ObjectDrawing, VariantModeSwitchesTheObjectLightOffAndIsResetAfter) {
  const uint32_t light_component = Allocate(64);
  PlantU8(light_component, 1);
  PlantU32(light_component + 44, 0x82B00000);
  PlantU8(light_component + 56, 1);
  PlantU8(light_component + 57, 3);
  PlantU32(object_ + 28, light_component);
  uint8_t mode_seen = 0, first_seen = 0;
  // Samples the override while the object is being drawn; after the draw the mode has already gone
  // back to 0.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(0x821DDAB8,
                                                     [&](uint32_t, uint32_t, uint32_t) {
                                                       mode_seen = ReadU8(kVariantMode);
                                                       first_seen = ReadU8(kVariantMode + 1);
                                                       EXPECT_EQ(LightDepth(), 0u);
                                                     });
  Draw();
  EXPECT_EQ(mode_seen, 1u);
  EXPECT_EQ(first_seen, 2u);
  EXPECT_EQ(ReadU8(kVariantMode), 0u);
  // The object's light is switched off before anything else is logged, and a later entry switches
  // it back on.
  EXPECT_EQ(log_.front(), "object byte 0");
  EXPECT_EQ(std::find(log_.begin(), log_.end(), "object byte 1") != log_.end(), true);
}

TEST_F(ObjectDrawing, LightingModeTwoPushesTheNodeLightsAndSkipsTheSlots) {
  // Lighting mode 2, with the float behind it at +88; that value must reach the first light
  // pushed, at its offset 156.
  PlantU32(node_ + 84, 2);
  PlantFloat(node_ + 88, 0.25f);
  Draw();
  EXPECT_EQ(LightDepth(), 2u);  // the node lights stay
  // The order of the two pushes is fixed: the light carrying the node's value lies below the other
  // one.
  EXPECT_EQ(ReadU32(kLightStack), 0x82C3C020u);
  EXPECT_EQ(ReadU32(kLightStack + 4), 0x82C3BF00u);
  EXPECT_EQ(ReadU16(0x82C3C020 + 8), 4u);
  EXPECT_EQ(ReadFloat(0x82C3C020 + 156), 0.25f);
  // Searching backwards from position 0 can match only at the start, so npos means the line does
  // not begin with that word.
  for (const std::string& line : log_) EXPECT_EQ(line.rfind("slot", 0), std::string::npos);
  for (const std::string& line : log_) EXPECT_EQ(line.rfind("fill", 0), std::string::npos);
}

// Slots are numbered from 0, so with two lights active the highest one touched is 1 and slot 2
// stays out of the log.
TEST_F(ObjectDrawing, LightSlotsFollowTheActiveLightsAndTheStackLimit) {
  const uint32_t sphere = Allocate(16);
  PlantU32(node_ + kVisual, sphere);
  PlantU32(kLightDepth, 2);
  Draw();
  EXPECT_NE(std::find(log_.begin(), log_.end(), "slot 1 1"), log_.end());
  EXPECT_EQ(std::find(log_.begin(), log_.end(), "slot 2 1"), log_.end());
  log_.clear();
  // The depth word is a counter that can exceed the storage. The walk has to stop at slot 49 or it
  // would read beyond the stack.
  PlantU32(kLightDepth, 5000);  // a depth past the stack's 50 slots
  Draw();
  EXPECT_NE(std::find(log_.begin(), log_.end(), "slot 49 1"), log_.end());
  EXPECT_EQ(std::find(log_.begin(), log_.end(), "slot 50 1"), log_.end());
}

// Four words from +408 end exactly where the count at +424 begins, so trusting a count of 9 would
// read the count itself as a fifth entry.
TEST_F(ObjectDrawing, MaterialPairsAreBoundedByTheFourSlots) {
  PlantU32(Core(object_) + 424, 9);
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(Core(object_) + 408 + 4 * i, 10 + i);
    // The last halfword is 0xFFFF to show that the second value of a pair is signed: it arrives as
    // -1, not 65535.
    PlantU16(Core(object_) + 428 + 2 * i, static_cast<uint16_t>(i == 3 ? 0xFFFF : i + 1));
  }
  Draw();
  std::vector<std::string> frames;
  // Other steps of the draw log lines too; only those starting with "frame" are kept, in their
  // original order.
  for (const std::string& line : log_)
    if (line.rfind("frame", 0) == 0) frames.push_back(line);
  EXPECT_EQ(frames, (std::vector<std::string>{"frame 10 1", "frame 11 2", "frame 12 3",
                                              "frame 13 -1"}));
}

TEST_F(ObjectDrawing, AttachedRecordsAreDrawnAfterThePops) {
  // An active record changes two rules tested earlier: the marked flag no longer stops the object,
  // and the records themselves form the last step. Their line shows depth 1, so the object's
  // transforms are off the stack by then.
  attached_ = 1;
  SetFlags(node_, 0x20);  // marked, yet drawn with an active record
  Draw(kShown, 0);
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(log_.back(), "attached records " + std::to_string(kShown) + " depth 1");
}

TEST_F(ObjectDrawing, RefusedPushDrawsNoChildAndKeepsTheStacksBalanced) {
  // The stack starts with its base entry, so 49 pushes bring it to its limit of 50 and the
  // object's own push is refused.
  for (uint32_t i = 1; i < 50; ++i) ASSERT_EQ(kPushTransformStack(), 1u);  // full
  Draw();
  EXPECT_TRUE(drawn_.empty());
  // A pop without a matching push would leave 49 here.
  EXPECT_EQ(WorldDepth(), 50u);
  EXPECT_EQ(ViewCount(), 1u);
}

// A parent object whose info byte +40 is set has its transforms pushed below the object's; the
// object's children then draw one level deeper on both stacks, and both levels are popped.
TEST_F(ObjectDrawing, ParentObjectIsPlacedFirstWhenItsInfoAsks) {
  const uint32_t parent_object = Object();
  const uint32_t parent = Node(0, 2, parent_object);
  const uint32_t object = Object();
  const uint32_t node = Node(parent, 2, object);
  Mesh(node, 7);
  // The only difference between the rounds is this byte, so the step from depth 3 to 4 is the
  // parent's one extra level.
  for (const uint8_t byte : {uint8_t{0}, uint8_t{1}}) {
    drawn_.clear();
    PlantU8(Info(parent_object) + 40, byte);
    // Called directly because the fixture's Draw is tied to node_, while this test has its own
    // pair of objects.
    kDrawObjectNode(kView, N(node), kShown, 127);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].world_depth, byte ? 4u : 3u);
    EXPECT_EQ(drawn_[0].view_count, byte ? 4u : 3u);
    EXPECT_EQ(WorldDepth(), 1u);
    EXPECT_EQ(ViewCount(), 1u);
  }
}

// With an active attached record the object is not culled and its own limits are not applied.
TEST_F(ObjectDrawing, AttachedRecordLeavesTheLimitsAndTheViewTestAlone) {
  attached_ = 1;
  PlantFloat(kFar, 100.0f);
  PlantFloat(kFade, 5.0f);
  PlantU32(Info(object_) + 32, 0x200000);
  PlantU32(node_ + kVisual, Allocate(16));
  // An answer of outside would cull the object if it were asked for; the last loop confirms that
  // no sphere test was even logged.
  sphere_answer_ = 0;
  float far_seen = -1;
  // Starts at 1 so that the expected 0 proves the double ran and read the node's flags.
  uint32_t flags_seen = 1;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(0x821DDAB8,
                                                     [&](uint32_t, uint32_t, uint32_t) {
                                                       far_seen = ReadFloat(kFar);
                                                       flags_seen = ReadU32(node_ + kFlags);
                                                     });
  Draw(kShown, 0);
  EXPECT_EQ(far_seen, 100.0f);
  EXPECT_EQ(flags_seen, 0u);
  EXPECT_EQ(ReadFloat(kFade), 5.0f);
  for (const std::string& line : log_) EXPECT_EQ(line.rfind("sphere", 0), std::string::npos);
}

// ---- The node visual

using NodeVisual = SceneDrawingTest;

// Alpha is global, so a path that draws nothing must put it back just like one that draws. For
// opacity 0.5 and fade 0.5 the mesh is drawn at 0.25.
TEST_F(NodeVisual, RenderAlphaIsOpacityTimesFadeAndIsRestoredOnEveryPath) {
  struct Case {
    uint32_t kind;
    float opacity, fade;
    uint32_t mask;
    bool drawn;
  };
  const Case cases[] = {
      {kMeshKind, 0.5f, 0.5f, kShown, true},
      {kMeshKind, 0.001f, 1.0f, kShown, false},     // below the minimum opacity
      {kMeshKind, 0.0f, 1.0f, kShown | 0x8, true},  // drawn at any opacity with bit 0x8
      {0x200, 1.0f, 1.0f, kShown, false},           // not a kind this routine draws
      {0x400, 1.0f, 0.25f, kShown, true},
  };
  for (const Case& c : cases) {
    drawn_.clear();
    // 0.75 differs from the product in each drawn row (0.25, 0 and 0.25), so an alpha left behind
    // would be visible.
    alpha_ = 0.75f;
    const uint32_t node = Mesh(0, 3);
    PlantU32(node + kKind, c.kind);
    PlantFloat(node + kNodeOpacity, c.opacity);
    PlantFloat(kFadeValue, c.fade);
    kDrawNodeVisual(kView, N(node), c.mask);
    ASSERT_EQ(drawn_.size(), c.drawn ? 1u : 0u) << c.kind << " " << c.opacity;
    if (c.drawn) {
      // Exact equality holds because the test performs the same single-precision product on the
      // same two values.
      EXPECT_EQ(drawn_[0].alpha, c.opacity * c.fade);
    }
    EXPECT_EQ(alpha_, 0.75f);
  }
}

TEST_F(NodeVisual, ModelsDrawOnlyWhollyFadedInAndByTheVariantOverride) {
  const uint32_t table = Allocate(24);
  // The halfword at +4 of the table is its number of levels, and the float at +12 of the sphere is
  // the radius. The model points to the table at +0 and to the sphere at +8.
  PlantU16(table + 4, 3);
  const uint32_t sphere = Allocate(16);
  PlantFloat(sphere + 12, 6.0f);
  const uint32_t model = Allocate(16);
  PlantU32(model, table);
  PlantU32(model + 8, sphere);
  const uint32_t node = Node(0, 8, model);
  struct Case {
    float fade;
    uint8_t mode, first;
    uint16_t levels;
    // A null line stands for a model that is skipped without logging anything.
    const char* line;
  };
  const Case cases[] = {
      {0.99f, 0, 0, 3, nullptr},     // not wholly faded in
      {1.0f, 0, 0, 3, "radius 6"},   // level of detail in the sphere's radius
      {1.0f, 1, 3, 3, "tagged 102"},  // variant 3 (1-based) is index 2
      {1.0f, 1, 3, 1, "tagged 100"},  // a single level: variant 0 whatever the mode
  };
  for (const Case& c : cases) {
    log_.clear();
    alpha_ = 0.5f;
    PlantFloat(kFadeValue, c.fade);
    PlantU16(table + 4, c.levels);
    // Has to precede the draw, which reads the override from the globals; calling it again in each
    // round also removes what the previous case left.
    kSetVariantOverride(c.mode, c.first, 0, 0.0f);
    kDrawNodeVisual(kView, N(node), kShown);
    std::vector<std::string> expected;
    if (c.line) expected.push_back(c.line);
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(alpha_, 0.5f);
  }
  // Variant numbers are stored less one in a byte, so 0 wraps to 255, the value that stands for no
  // variant. Both variant bytes show it.
  EXPECT_EQ(kSetVariantOverride(0, 0, 0, 0.0f), 255u);
  EXPECT_EQ(ReadU8(kVariantMode + 1), 255u);
  EXPECT_EQ(ReadU8(kVariantMode + 2), 255u);
}

TEST_F(NodeVisual, MorphInstancesAndAlternateModels) {
  const uint32_t model = Allocate(16);
  PlantU32(model, Allocate(24));
  // An instance is a pair: the model at +0 and the variant to draw at +4. The animation has to run
  // before the model is drawn from it.
  const uint32_t instance = Allocate(8);
  PlantU32(instance, model);
  PlantU32(instance + 4, 77);  // the output variant
  const uint32_t node = Node(0, 32, instance);
  PlantU32(node + 80, 0x1234);  // the draw parameter
  kDrawNodeVisual(kView, N(node), kShown);
  EXPECT_EQ(log_, (std::vector<std::string>{"animate", "model 77"}));
  EXPECT_EQ(ReadU32(0x82CA6468), instance);
  EXPECT_EQ(ReadU32(0x82B91FAC), 0x1234u);

  log_.clear();
  PlantU32(node + kKind, 64);
  kDrawNodeVisual(kView, N(node), kShown);  // the switch is 0: skipped
  EXPECT_TRUE(log_.empty());
  // The first draw left the instance's address here. A kind 64 draw clears it even when its switch
  // makes it skip the model.
  EXPECT_EQ(ReadU32(0x82CA6468), 0u);
  PlantU8(0x82C898A4, 1);
  kDrawNodeVisual(kView, N(node), kShown);
  // The alternate setting is a bracket around the model draw and must be closed again, or later
  // models would be drawn with it.
  EXPECT_EQ(log_, (std::vector<std::string>{"alternate 1", "model 77", "alternate 0"}));
}

// The three nodes differ in kind and depth, so the walk must pass through an object and a model to
// reach the mesh two levels down.
TEST_F(NodeVisual, SubtreeFlag400ReachesEveryNode) {
  const uint32_t root = Node(0, 2, Object());
  const uint32_t mesh = Allocate(92);
  PlantU16(mesh + 36, 80);  // more than 52 vertices
  const uint32_t values = Allocate(4);
  // The mesh is found through the chain model, table, list at +12, first entry, which is why four
  // separate blocks are needed.
  PlantU32(values, mesh);
  const uint32_t table = Allocate(24);
  PlantU32(table + 12, values);
  const uint32_t model = Allocate(16);
  PlantU32(model, table);
  const uint32_t child = Node(root, 8, model);
  const uint32_t grandchild = Mesh(child, 1);
  kSetSubtreeFlag400(N(root));
  for (const uint32_t n : {root, child, grandchild})
    EXPECT_EQ(ReadU32(n + kFlags) & 0x400, 0x400u);
}

TEST_F(NodeVisual, FirstLevelMeshByOwnerKind) {
  // Imitates a lookup that writes its result through a pointer, and only for an index within the
  // table. With an empty table nothing is written, so the 0 expected at the end has to come from
  // the caller.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x821D9278, [this](uint32_t table, uint32_t index, uint32_t, uint32_t value) {
        if (index < ReadU16(table + 4)) PlantU32(value, ReadU32(table + 16));
      });
  const uint32_t table = Allocate(24);
  PlantU16(table + 4, 1);
  PlantU32(table + 16, 0xABCD);
  const uint32_t model = Allocate(16);
  PlantU32(model, table);
  const uint32_t instance = Allocate(8);
  PlantU32(instance, model);
  // The owner's meaning follows the kind: 1024 is the mesh itself, 8 and 16 are a model, 64 is an
  // instance that leads to a model. Kind 0x80 yields 0 although its owner is nonzero.
  EXPECT_EQ(kGetNodeFirstLevelMesh(N(Node(0, 1024, 0x55))), 0x55u);
  EXPECT_EQ(kGetNodeFirstLevelMesh(N(Node(0, 8, model))), 0xABCDu);
  EXPECT_EQ(kGetNodeFirstLevelMesh(N(Node(0, 16, model))), 0xABCDu);
  EXPECT_EQ(kGetNodeFirstLevelMesh(N(Node(0, 64, instance))), 0xABCDu);
  EXPECT_EQ(kGetNodeFirstLevelMesh(N(Node(0, 0x80, 0x55))), 0u);
  PlantU16(table + 4, 0);  // an empty table
  EXPECT_EQ(kGetNodeFirstLevelMesh(N(Node(0, 8, model))), 0u);
}

}  // namespace
}  // namespace tavo::engine::scene::test

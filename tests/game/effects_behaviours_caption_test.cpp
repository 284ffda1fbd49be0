// The typewriter caption (id 34): construction through the factory, the timing start with the
// spawn extras, the singleton restart rule, the typing update with its lead effect, the bounded
// caption part (a 40-character caption), the drawing on the screen target and the render passes'
// entry, release and rebuild; under the heap's moving mode as well.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/registry.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/caption/caption_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_class_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kVtable = 0x8200FC60;
constexpr uint32_t kHandleWord = 0x8288D660;
constexpr uint32_t kTextBuffer = 0x82837ED0;
constexpr uint32_t kLabelId = 0x82BF7870;
constexpr uint32_t kMeasureTarget = 0x82BCE194;
constexpr uint32_t kFormat = 0x8200FC74;
constexpr uint32_t kExtrasFlag = 0x8288B3E4;
constexpr uint32_t kExtras = 0x82C1D550;
constexpr uint32_t kSpawnEffect = 0x821949C0;
constexpr uint32_t kGetLocalizedText = 0x82133348;
constexpr uint32_t kResetTextStyle = 0x82225C00;
constexpr uint32_t kMeasureText = 0x82226768;
constexpr uint32_t kDrawText = 0x82225ED8;
constexpr uint32_t kFlush = 0x821E1988;
// Test data outside the effect heap.
constexpr uint32_t kPosition = 0x82CC0000;
constexpr uint32_t kTarget = 0x82CC0100;
constexpr uint32_t kLabelText = 0x82CC0200;

// Image constants as planted.
constexpr float kOne = 1.0f, kTwo = 2.0f, kZero = 0.0f, kTypingStep = 0.25f;
constexpr float kScaleA = 640.0f, kScaleB = 0.5f, kRight = 600.0f;
constexpr float kDelta = 0.5f;

class EffectsBehavioursCaptionTest : public EffectsBehavioursClassFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    PlantFloat(0x82005388, kOne);
    PlantFloat(0x8200538C, kTwo);
    PlantFloat(0x82005390, kZero);
    PlantFloat(0x8200FBD0, kTypingStep);
    PlantFloat(0x82005DC0, kScaleA);
    PlantFloat(0x820091D4, kScaleB);
    PlantFloat(0x82009CBC, kRight);
    PlantFloat(kEffectFrameDelta, kDelta);
    PlantString(kFormat, "Note: %s");
    PlantString(kLabelText, "Label");
    PlantU32(kLabelId, 7);
    PlantU32(kTarget + 8, 640);
    PlantU32(kTarget + 12, 480);
    RecordCalls({kResetTextStyle, kFlush});
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        kSpawnEffect, [this](int32_t id, uint32_t position, uint32_t second, int32_t material,
                             float scale) {
          spawns_.push_back({id, ReadFloat(position),
                             {ReadFloat(second), ReadFloat(second + 4), ReadFloat(second + 8)},
                             material, scale});
          if (allocate_on_spawn_) blocks_.push_back(effects::classes::kAllocEffectObject(32));
        });
    RegisterDouble<uint32_t(uint32_t)>(kGetLocalizedText, [this](uint32_t id) {
      label_ids_.push_back(id);
      return label_available_ ? kLabelText : 0u;
    });
    // Measures: the first result 10 per character, the second 20; records the target word.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kMeasureText, [this](uint32_t text, uint32_t first, uint32_t second) {
          const std::string s = ReadString(text);
          measured_.push_back(s);
          measure_targets_.push_back(ReadU32(kMeasureTarget));
          PlantFloat(first, 10.0f * static_cast<float>(s.size()));
          PlantFloat(second, 20.0f);
        });
    RegisterDouble<void(uint32_t, uint32_t, float, float, float, uint32_t)>(
        kDrawText, [this](uint32_t target, uint32_t text, float x, float y, float third,
                          uint32_t colour) {
          drawn_.push_back({target, ReadString(text), x, y, third, colour,
                            ReadU32(kMeasureTarget)});
        });
  }

  struct Drawn {
    uint32_t target;
    std::string text;
    float x, y, third;
    uint32_t colour;
    uint32_t measure_target;
  };

  void PlantCaption(const std::string& text) { PlantString(kTextBuffer, text); }
  uint32_t SpawnCaption() { return Spawn(34, kPosition, 0, 0, 0.0f); }
  uint32_t Object() const { return AddressOf(ReadU32(kHandleWord)); }
  std::string CaptionPart() const { return ReadString(Object() + 92, 12); }
  uint32_t Revealed() const { return ReadU32(Object() + 108); }
  void SetExtras(float a, float b) {
    PlantU8(kExtrasFlag, 1);
    PlantFloat(kExtras, a);
    PlantFloat(kExtras + 4, b);
  }

  struct Spawned {
    int32_t id;
    float first;
    float second[3];
    int32_t material;
    float scale;
  };

  bool label_available_ = true;
  bool allocate_on_spawn_ = false;
  std::vector<Spawned> spawns_;
  std::vector<uint32_t> blocks_;
  std::vector<uint32_t> label_ids_;
  std::vector<std::string> measured_;
  std::vector<uint32_t> measure_targets_;
  std::vector<Drawn> drawn_;
};

TEST_F(EffectsBehavioursCaptionTest, FactoryBuildsTheSingletonWithItsTimingAndTextLength) {
  PlantCaption("Hey");
  const uint32_t handle = SpawnCaption();
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(ReadU32(kHandleWord), handle);
  const uint32_t object = Object();
  EXPECT_EQ(ReadU32(object), kVtable);
  EXPECT_EQ(ReadFloat(object + 32), kOne);
  EXPECT_EQ(ReadFloat(object + 36), kTwo);
  EXPECT_EQ(ReadFloat(object + 40), kZero);
  EXPECT_EQ(ReadFloat(object + 44), kZero);
  EXPECT_EQ(ReadU32(object + 104), 3u);
  EXPECT_EQ(ReadU32(object + 108), 0u);
  EXPECT_EQ(bh::kGetTypewriterCaption(), handle);
  EXPECT_EQ(bh::kSetTypewriterCaption(0x1234), 0x1234u);
  EXPECT_EQ(ReadU32(kHandleWord), 0x1234u);
  bh::kSetTypewriterCaption(handle);
}

struct ExtrasCase {
  float a, b;
  float lead, show;
};

TEST_F(EffectsBehavioursCaptionTest, RestartRunsOnlyTheStartWithItsExtras) {
  const ExtrasCase cases[] = {
      {kZero, kZero, kOne, kTwo},  // (Z, Z): nothing changes
      {3.0f, kZero, 3.0f, kTwo},   // only the lead time
      {kZero, 4.0f, kOne, 5.0f},   // show = unchanged lead + b
      {3.0f, 4.0f, 3.0f, 7.0f},
  };
  for (const ExtrasCase& c : cases) {
    SCOPED_TRACE(c.a);
    SCOPED_TRACE(c.b);
    PlantU32(kHandleWord, 0);
    PlantCaption("Hey");
    const uint32_t first = SpawnCaption();
    RunFrame();  // elapsed moves on
    PlantCaption("Longer text");
    SetExtras(c.a, c.b);
    const uint32_t count = ReadU32(kBehaviourCount);
    SpawnCaption();
    PlantU8(kExtrasFlag, 0);
    EXPECT_EQ(ReadU32(kHandleWord), first);
    EXPECT_EQ(ReadU32(kBehaviourCount), count);
    EXPECT_EQ(ReadFloat(Object() + 32), c.lead);
    EXPECT_EQ(ReadFloat(Object() + 36), c.show);
    EXPECT_EQ(ReadFloat(Object() + 40), kDelta);  // the elapsed time stays
    EXPECT_EQ(ReadU32(Object() + 104), 3u);       // the length taken at construction stays
    bh::kTriggerEffectBehaviour(Object());
    RunFrame();
  }
}

TEST_F(EffectsBehavioursCaptionTest, StartWithoutExtrasChangesNothing) {
  PlantCaption("Hey");
  SpawnCaption();
  PlantFloat(kExtras, 9.0f);
  PlantFloat(kExtras + 4, 9.0f);
  SpawnCaption();
  EXPECT_EQ(ReadFloat(Object() + 32), kOne);
  EXPECT_EQ(ReadFloat(Object() + 36), kTwo);
}

TEST_F(EffectsBehavioursCaptionTest, SpawnsTheLeadEffectWhileTheElapsedTimeIsAtItsStart) {
  PlantCaption("Hey");
  SpawnCaption();
  PlantFloat(kEffectFrameDelta, 0.0f);
  RunFrame();
  RunFrame();  // a zero delta repeats the spawn
  PlantFloat(kEffectFrameDelta, kDelta);
  RunFrame();
  RunFrame();
  ASSERT_EQ(spawns_.size(), 3u);
  for (const Spawned& spawn : spawns_) {
    EXPECT_EQ(spawn.id, 262);
    EXPECT_EQ(spawn.first, kOne);
    for (float v : spawn.second) EXPECT_EQ(v, kZero);
    EXPECT_EQ(spawn.material, 0);
    EXPECT_EQ(spawn.scale, kOne);
  }
  EXPECT_EQ(ReadFloat(Object() + 40), 2 * kDelta);
}

TEST_F(EffectsBehavioursCaptionTest, RevealsOneCharacterPerTypingStepAndStartsAgain) {
  PlantCaption("Hey");
  SpawnCaption();
  // Elapsed 0.5, 1.0, 1.5: before the show time (2.0); nothing typed.
  for (int i = 0; i < 3; ++i) RunFrame();
  EXPECT_EQ(Revealed(), 0u);
  EXPECT_EQ(ReadFloat(Object() + 44), kZero);
  const char* expected[] = {"Note: H", "Note: He", "Note: Hey", "Note: ", "Note: H"};
  const uint32_t revealed[] = {1, 2, 3, 0, 1};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    RunFrame();
    EXPECT_EQ(Revealed(), revealed[i]);
    EXPECT_EQ(CaptionPart(), expected[i]);
  }
  // typing: +0.5 then -0.25 each frame from 0: 0.25, 0.5, 0.75, 1.0, 1.25.
  EXPECT_EQ(ReadFloat(Object() + 44), 1.25f);
  EXPECT_EQ(ReadU32(Object() + 104), 3u);
}

// A typing accumulator exactly at the step is not above it: no character that update.
TEST_F(EffectsBehavioursCaptionTest, AccumulatorExactlyAtTheStepRevealsNothing) {
  PlantCaption("Hey");
  SpawnCaption();
  PlantFloat(Object() + 40, kTwo);  // shown, past the lead effect
  PlantFloat(kEffectFrameDelta, kTypingStep);
  const uint32_t revealed[] = {0, 1, 2};
  const float typing[] = {kTypingStep, kTypingStep, kTypingStep};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    bh::kUpdateTypewriterCaption(Object());
    EXPECT_EQ(Revealed(), revealed[i]);
    EXPECT_EQ(ReadFloat(Object() + 44), typing[i]);
  }
  EXPECT_TRUE(spawns_.empty());
}

TEST_F(EffectsBehavioursCaptionTest, EmptyCaptionCyclesOneToZeroAndShowsThePrefixOnly) {
  PlantCaption("");
  SpawnCaption();
  for (int i = 0; i < 4; ++i) RunFrame();
  EXPECT_EQ(Revealed(), 0u);  // 1 > 0: back to 0
  RunFrame();
  EXPECT_EQ(Revealed(), 0u);
  EXPECT_EQ(CaptionPart(), "");  // never formatted: the part stays empty
}

// The caption text buffer holds eight bytes before the next globals (the effect heap's among
// them), so the 40-character caption is planted only while an object built by hand outside the
// heap is constructed and typed, and the globals after the buffer are put back before the heap is
// used again.
TEST_F(EffectsBehavioursCaptionTest, LongCaptionStaysInsideItsTwelveBytePart) {
  StartCheckingHeaps(4);
  constexpr uint32_t kObject = 0x82CC1000;
  constexpr uint32_t kGuard = kObject + 0x70;  // the bytes right after the object
  std::vector<uint8_t> saved(64);
  for (uint32_t i = 0; i < saved.size(); ++i) saved[i] = ReadU8(kTextBuffer + i);
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
  ASSERT_EQ(text.size(), 40u);
  PlantCaption(text);
  for (uint32_t i = 0; i < 16; ++i) PlantU8(kGuard + i, 0xA5);
  bh::kConstructTypewriterCaption(kObject);
  ASSERT_EQ(ReadU32(kObject + 104), 40u);
  PlantFloat(kObject + 40, 2.0f);  // at the show time: one character per update
  const std::string full = "Note: " + text;
  for (uint32_t k = 1; k <= 45; ++k) {
    SCOPED_TRACE(k);
    bh::kUpdateTypewriterCaption(kObject);
    const uint32_t r = k <= 40 ? k : k - 41;
    ASSERT_EQ(ReadU32(kObject + 108), r);
    ASSERT_EQ(ReadU32(kObject + 104), 40u);
    const size_t shown = std::min<size_t>(6 + r, 11);
    ASSERT_EQ(ReadString(kObject + 92, 12), full.substr(0, shown));
  }
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ReadU8(kGuard + i), 0xA5) << i;
  EXPECT_TRUE(spawns_.empty());  // the elapsed time was never at its start
  for (uint32_t i = 0; i < saved.size(); ++i) PlantU8(kTextBuffer + i, saved[i]);
  StopCheckingHeaps();
}

// The same caption typed by the factory's object inside the effect heap, a block right after it:
// the heap's headers and the neighbour's bytes stay as they were.
TEST_F(EffectsBehavioursCaptionTest, LongCaptionInTheHeapLeavesTheNextBlockAlone) {
  StartCheckingHeaps(4);
  PlantCaption("Hey");
  SpawnCaption();
  const uint32_t neighbour_handle = effects::classes::kAllocEffectObject(32);
  ASSERT_NE(neighbour_handle, 0u);
  const uint32_t object = Object();  // after the allocation, which may move it
  const uint32_t neighbour = AddressOf(neighbour_handle);
  for (uint32_t i = 0; i < 32; ++i) PlantU8(neighbour + i, 0x5A);
  std::vector<uint8_t> saved(64);
  for (uint32_t i = 0; i < saved.size(); ++i) saved[i] = ReadU8(kTextBuffer + i);
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
  PlantCaption(text);
  bh::kConstructTypewriterCaption(object);
  PlantFloat(object + 40, 2.0f);
  for (uint32_t k = 1; k <= 42; ++k) bh::kUpdateTypewriterCaption(object);
  EXPECT_EQ(ReadU32(object + 104), 40u);
  EXPECT_EQ(ReadU32(object + 108), 1u);  // 40 shown, then 0, then 1
  EXPECT_EQ(ReadString(object + 92, 12), "Note: A");
  for (uint32_t i = 0; i < saved.size(); ++i) PlantU8(kTextBuffer + i, saved[i]);
  EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(ReadU8(neighbour + i), 0x5A) << i;
  effects::classes::kFreeEffectObject(neighbour_handle);
  StopCheckingHeaps();
}

TEST_F(EffectsBehavioursCaptionTest, HandleNamingASmallerBlockDrawsNothingThere) {
  StartCheckingHeaps(4);
  const uint32_t small_handle = effects::classes::kAllocEffectObject(16);
  const uint32_t neighbour_handle = effects::classes::kAllocEffectObject(128);
  ASSERT_NE(small_handle, 0u);
  ASSERT_NE(neighbour_handle, 0u);
  const uint32_t small = AddressOf(small_handle);
  const uint32_t neighbour = AddressOf(neighbour_handle);
  for (uint32_t i = 0; i < 16; ++i) PlantU8(small + i, 0);
  for (uint32_t i = 0; i < 128; ++i) PlantU8(neighbour + i, 0x5A);
  PlantU32(kHandleWord, small_handle);
  bh::kDrawActiveCaptionText(kTarget);
  EXPECT_TRUE(label_ids_.empty());
  EXPECT_TRUE(measured_.empty());
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(CallsOf(kFlush).size(), 1u);  // the batch is still flushed
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ReadU8(small + i), 0u) << i;
  for (uint32_t i = 0; i < 128; ++i) EXPECT_EQ(ReadU8(neighbour + i), 0x5Au) << i;
  EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  PlantU32(kHandleWord, 0);
  effects::classes::kFreeEffectObject(neighbour_handle);
  effects::classes::kFreeEffectObject(small_handle);
  StopCheckingHeaps();
}

TEST_F(EffectsBehavioursCaptionTest, DrawsTheLabelAndTheCaptionRightAligned) {
  PlantCaption("Hey");
  SpawnCaption();
  for (int i = 0; i < 5; ++i) RunFrame();  // shown; "Note: He"
  calls_.clear();
  bh::kDrawActiveCaptionText(kTarget);
  ASSERT_EQ(label_ids_, std::vector<uint32_t>{7});
  EXPECT_EQ(ReadString(Object() + 64), "Note: Label");
  ASSERT_EQ(measured_, (std::vector<std::string>{"Note: Label", "Hey"}));
  EXPECT_EQ(measure_targets_, (std::vector<uint32_t>{kTarget, kTarget}));
  EXPECT_EQ(CallsOf(kResetTextStyle).size(), 1u);
  const float a = ((110.0f / 480.0f) * kScaleA) * kScaleB;
  const float c = ((30.0f / 480.0f) * kScaleA) * kScaleB;
  EXPECT_EQ(ReadFloat(Object() + 48), (kRight - a) - c);
  EXPECT_EQ(ReadFloat(Object() + 52), kRight);
  EXPECT_EQ(ReadFloat(Object() + 56), kRight - c);
  EXPECT_EQ(ReadFloat(Object() + 60), kRight);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].text, "Note: Label");
  EXPECT_EQ(drawn_[0].x, (kRight - a) - c);
  EXPECT_EQ(drawn_[1].text, "Note: He");
  EXPECT_EQ(drawn_[1].x, kRight - c);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(d.target, kTarget);
    EXPECT_EQ(d.y, kRight);
    EXPECT_EQ(d.third, kZero);
    EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    EXPECT_EQ(d.measure_target, 0u);
  }
  EXPECT_EQ(ReadU32(kMeasureTarget), 0u);
  EXPECT_EQ(CallsOf(kFlush).size(), 1u);
}

TEST_F(EffectsBehavioursCaptionTest, DrawsNothingBeforeTheShowTimeWithoutLabelOrCaption) {
  bh::kDrawActiveCaptionText(kTarget);  // no caption: only the flush
  EXPECT_EQ(CallsOf(kFlush).size(), 1u);
  PlantCaption("Hey");
  SpawnCaption();
  RunFrame();
  calls_.clear();
  bh::kDrawActiveCaptionText(kTarget);  // elapsed 0.5 < show 2.0
  EXPECT_TRUE(label_ids_.empty());
  EXPECT_EQ(CallsOf(kFlush).size(), 1u);
  PlantFloat(Object() + 40, kTwo);  // elapsed exactly at the show time: shown
  bh::kDrawActiveCaptionText(kTarget);
  EXPECT_EQ(drawn_.size(), 2u);
  drawn_.clear();
  label_ids_.clear();
  measured_.clear();
  PlantFloat(Object() + 40, kDelta);
  for (int i = 0; i < 4; ++i) RunFrame();
  label_available_ = false;
  calls_.clear();
  bh::kDrawActiveCaptionText(kTarget);
  EXPECT_EQ(label_ids_.size(), 1u);
  EXPECT_TRUE(measured_.empty());
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(CallsOf(kFlush).size(), 1u);
  label_available_ = true;
  bh::kDrawTypewriterCaption(Object(), 0);  // no target: nothing measured or drawn
  EXPECT_EQ(label_ids_.size(), 1u);
  EXPECT_TRUE(drawn_.empty());
  // The behaviour pass's draw slot draws nothing.
  bh::kDrawTypewriterCaptionSlot(Object(), 0);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(EffectsBehavioursCaptionTest, ReleaseClearsTheHandleAndTheNextSpawnBuildsAgain) {
  PlantCaption("Hey");
  const uint32_t first = SpawnCaption();
  const uint32_t count = ReadU32(kBehaviourCount);
  bh::kFinishTypewriterCaption(Object());
  EXPECT_EQ(ReadU32(kHandleWord), 0u);
  bh::kDrawActiveCaptionText(kTarget);  // no longer drawn, even before it is freed
  EXPECT_TRUE(label_ids_.empty());
  RunFrame();
  EXPECT_EQ(ReadU32(kBehaviourCount), count - 1);
  EXPECT_EQ(AddressOf(first), 0u);
  PlantCaption("Hello");
  const uint32_t second = SpawnCaption();
  ASSERT_NE(second, 0u);
  EXPECT_EQ(ReadU32(kHandleWord), second);
  EXPECT_EQ(ReadU32(Object() + 104), 5u);  // measured again
  // Triggered through the base Trigger: the registry's release clears the word.
  bh::kTriggerEffectBehaviour(Object());
  RunFrame();
  EXPECT_EQ(ReadU32(kHandleWord), 0u);
  EXPECT_EQ(AddressOf(second), 0u);
}

TEST_F(EffectsBehavioursCaptionTest, UpdateFindsItselfAgainWhenTheLeadSpawnMovesTheHeap) {
  effects::classes::ScopedEffectHeapMoving moving;
  PlantCaption("Hey");
  SpawnCaption();
  allocate_on_spawn_ = true;
  for (int i = 0; i < 5; ++i) RunFrame();
  ASSERT_EQ(blocks_.size(), 1u);
  ASSERT_NE(blocks_[0], 0u);
  EXPECT_EQ(ReadFloat(Object() + 40), 5 * kDelta);
  EXPECT_EQ(CaptionPart(), "Note: He");
  for (uint32_t b : blocks_) effects::classes::kFreeEffectObject(b);
}

// A Release keeps the handle word when it names another live object (a successor built after this
// caption gave the word up) and clears it when it names this caption.
TEST_F(EffectsBehavioursCaptionTest, ReleaseClearsTheHandleWordOnlyWhenItNamesThisCaption) {
  PlantCaption("Hey");
  const uint32_t own = SpawnCaption();
  const uint32_t successor = effects::classes::kAllocEffectObject(32);
  ASSERT_NE(successor, 0u);
  const uint32_t object = AddressOf(own);
  PlantU32(kHandleWord, successor);
  bh::kFinishTypewriterCaption(object);
  EXPECT_EQ(ReadU32(kHandleWord), successor);
  PlantU32(kHandleWord, own);
  bh::kFinishTypewriterCaption(AddressOf(own));
  EXPECT_EQ(ReadU32(kHandleWord), 0u);
  effects::classes::kFreeEffectObject(successor);
}

}  // namespace
}  // namespace tavo::test

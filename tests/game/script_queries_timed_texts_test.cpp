// The timed text built-in (function table; 232 takes a leading style): placeholders expanded from
// the text value arrays (ints 0x82C7FBA0, floats 0x82C7FB60), the object made from a template and
// kept in a variable, the slot table (free flags 0x82BCEBC0, nodes 0x82BCEC40, 20-byte records
// 0x82BCECC0: +0 flag, +4 duration, +8 stamp, +12 handle, +16 capacity), the engine clock
// 0x82C0628C. Doubles stand for the object layer's services.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/crt/convert.h>

#include "engine/objects/live_records.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::engine::objects::LiveKind;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::ObjectArg;
using tavo::test::script::TextArg;
using tavo::test::script::VectorArg;
using tavo::test::script::kValue;

constexpr uint32_t kFuncShowTextObject = 0x82259E68;
constexpr uint32_t kSlotRecords = 0x82BCECC0;
constexpr uint32_t kSlotNodes = 0x82BCEC40;
constexpr uint32_t kClock = 0x82C0628C;
constexpr uint32_t kTemplate = 0x82945000;  // a game object: +4 a record whose +4 is the template
constexpr uint32_t kTemplateInfo = 0x82945100;
constexpr uint32_t kNode = 0x82945200;     // the made object's node: +4 its game object
constexpr uint32_t kObject = 0x82945300;   // +0 its model, +8 no motion cell
constexpr uint32_t kModel = 0x82945400;
constexpr uint32_t kGlobal = 0x82945600;   // the node's global transform
constexpr uint32_t kText = 0x82944000;
constexpr uint32_t kPosition = 0x82944800;
constexpr uint8_t kFixedDepthVariant = 99;

class TimedTextTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantU8(0x82839517, 0);  // world placement
    PlantU32(kClock, 1000);
    PlantString(0x8200ED44, "%.1f");
    PlantString(0x82015024, "");
    PlantU32(kTemplate + 4, kTemplateInfo);
    PlantU32(kTemplateInfo + 4, 0x82946000);
    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
    PlantU32(kNode + 36, kGlobal);
    PlantU32(kObject, kModel);
    PlantU32(kObject + 4, kObject + 0x40);  // its descriptor: +12 the node
    PlantU32(kObject + 0x40 + 12, kNode);
    PlantU32(kObject + 8, 0);
    PlantU32(kGlobal, 1);
    PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
    for (uint32_t a : {kTemplate, kObject})
      tavo::engine::objects::AddLiveRecord(LiveKind::kGameObject, a, 0x200);
    RegisterDouble<int32_t(uint32_t)>(0x82101CB0, [](uint32_t t) { return vdk::crt::Atoi(t); });
    RegisterDouble<uint32_t(uint32_t)>(0x82124BE0,
                                       [this](uint32_t d) { return d == 0 ? 0u : ReadU32(d + 12); });
    RegisterDouble<uint32_t(uint32_t)>(0x821284D8, [](uint32_t) { return 1u; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82128980, [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
          ++made_;
          return kNode;
        });
    RegisterDouble<uint32_t()>(0x8212A190, [this] { return next_slot_; });
    RegisterDouble<uint32_t(uint32_t)>(0x8212A150, [this](uint32_t) { return found_slot_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t,
                            uint32_t)>(
        0x8212B798, [this](uint32_t, uint32_t, uint32_t text, uint32_t, int32_t, uint32_t,
                           uint32_t capacity, uint32_t duration) {
          shown_.push_back(ReadString(text));
          if (grow_by_ > 0) PlantU16(capacity, static_cast<uint16_t>(ReadU16(capacity) + grow_by_));
          if (set_duration_) PlantU32(duration, static_cast<uint32_t>(*set_duration_));
          return 0x77u;
        });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8212AED8, [](uint32_t, uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x822F6E70, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x822F6EB8, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x822F7558, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x8211B5E8, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x8221BF90, [this](uint32_t t) { PlantU32(t, 1); });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822687A0, [this](uint32_t n, uint32_t, uint32_t, uint32_t value) {
          stored_.push_back({n, ReadU32(value), ReadU32(value + 12)});
          return 1u;
        });
  }
  uint32_t Show(uint32_t text_object, const std::string& text, int32_t duration) {
    PlantString(kText, text);
    return CallFunction(231, kFuncShowTextObject,
                        {ObjectArg(text_object), ObjectArg(kTemplate),
                         VectorArg(kPosition), TextArg(kText), IntArg(duration)});
  }
  uint32_t SlotWord(uint32_t slot, uint32_t offset) { return ReadU32(kSlotRecords + 20 * slot + offset); }

  struct Stored {
    uint32_t number, word0, type;
    bool operator==(const Stored&) const = default;
  };
  std::vector<std::string> shown_;
  std::vector<Stored> stored_;
  uint32_t next_slot_ = 4;
  uint32_t found_slot_ = 4;
  uint16_t grow_by_ = 0;
  std::optional<int32_t> set_duration_;  // the duration the text service writes back
  int made_ = 0;
};

TEST_F(TimedTextTest, PlaceholdersExpandFromTheValueArrays) {
  PlantU32(0x82C7FBA0 + 4 * 3, 42);
  PlantFloat(0x82C7FB60 + 4 * 2, 2.5f);
  const struct {
    std::string text, expected;
  } cases[] = {
      {"Score /%i3:", "Score 42"},
      {"/%I3: and /%f2:!", "42 and 2.5!"},
      {"a/%x3:b", "a/%x3:b"},
      {"a/b", "a/b"},
      {"", ""},
      {"n/%i10:x", "nx"},    // past the ten values: nothing
      {"n/%i-1:x", "nx"},
      {"end /%i3", "end 42"},  // no colon: the text ends there
  };
  for (const auto& c : cases) {
    shown_.clear();
    EXPECT_EQ(Show(0, c.text, 5), AfterArgs(5)) << c.text;
    ASSERT_EQ(shown_.size(), 1u) << c.text;
    EXPECT_EQ(shown_[0], c.expected);
  }
}

TEST_F(TimedTextTest, TheExpansionStopsAtItsBuffer) {
  PlantU32(0x82C7FBA0, static_cast<uint32_t>(-1234567890));
  std::string text;
  for (int k = 0; k < 100; ++k)
    text += "/%i0:";  // 11 characters each
  EXPECT_EQ(Show(0, text, 5), AfterArgs(5));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].size(), 255u);
  EXPECT_EQ(shown_[0].substr(0, 22), "-1234567890-1234567890");
  shown_.clear();
  EXPECT_EQ(Show(0, std::string(300, 'c'), 5), AfterArgs(5));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], std::string(255, 'c')) << "plain characters stop at the buffer too";
}

TEST_F(TimedTextTest, AFirstCallMakesTheObjectAndFillsItsSlot) {
  EXPECT_EQ(Show(0, "hello", 5), AfterArgs(5));
  EXPECT_EQ(ReadU32(kValue), 0x77u);
  EXPECT_EQ(made_, 1);
  EXPECT_EQ(ReadU32(kSlotNodes + 16), kNode);
  EXPECT_EQ(SlotWord(4, 4), 5u);
  EXPECT_EQ(SlotWord(4, 8), 1000u);
  EXPECT_EQ(SlotWord(4, 12), 0x77u);
  EXPECT_EQ(ReadU8(kNode + 124), 255) << "no style";
  EXPECT_EQ(ReadU8(kModel + 0x90), 1);
  EXPECT_EQ(stored_, (std::vector<Stored>{{0, kObject, 11}, {5, 5, 6}}));
  EXPECT_EQ(ReadFloat(kGlobal + 52), 1.0f);
  EXPECT_EQ(ReadFloat(kGlobal + 56), 2.0f);
  EXPECT_EQ(ReadFloat(kGlobal + 60), 3.0f);
  EXPECT_EQ(ReadU32(kGlobal), 2u);
}

TEST_F(TimedTextTest, AThirtyFirstTextIsShownWithoutASlot) {
  next_slot_ = 30;  // every slot taken
  const std::vector<uint8_t> before = ReadBytes(kSlotNodes - 0x80, 0x400);
  EXPECT_EQ(Show(0, "thirty-one", 5), AfterArgs(5));
  EXPECT_EQ(ReadU32(kValue), 0x77u);
  EXPECT_EQ(ReadBytes(kSlotNodes - 0x80, 0x400), before) << "nothing written past the tables";
  // Refreshing an object the table does not hold writes nothing either.
  found_slot_ = 30;
  stored_.clear();
  EXPECT_EQ(Show(kObject, "a longer text now", 5), AfterArgs(5));
  EXPECT_EQ(ReadU32(kValue), 0u);
  EXPECT_EQ(ReadBytes(kSlotNodes - 0x80, 0x400), before);
  EXPECT_TRUE(stored_.empty());
}

TEST_F(TimedTextTest, ARefreshWithinTheCapacityAnswersTheStoredHandle) {
  PlantU16(kSlotRecords + 20 * 4 + 16, 10);
  PlantU32(kSlotRecords + 20 * 4 + 12, 0x55);
  EXPECT_EQ(Show(kObject, "short", 5), AfterArgs(5));
  EXPECT_EQ(ReadU32(kValue), 0x55u);
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(stored_.empty());
}

TEST_F(TimedTextTest, AnExpiredTextIsBuiltAgainOnlyWhileItsCapacityGrows) {
  PlantU16(kSlotRecords + 20 * 4 + 16, 2);
  PlantU32(kSlotRecords + 20 * 4 + 4, 0);    // stored duration 0
  PlantU32(kSlotRecords + 20 * 4 + 8, 900);  // started at 900: 100 elapsed
  grow_by_ = 3;
  EXPECT_EQ(Show(kObject, "twelve chars", 50), AfterArgs(5));
  EXPECT_EQ(shown_.size(), 4u) << "2 + 4 x 3 holds the 12 characters";
  EXPECT_EQ(ReadU16(kSlotRecords + 20 * 4 + 16), 14u);
  EXPECT_EQ(SlotWord(4, 8), 1000u);
  shown_.clear();
  grow_by_ = 0;  // a service that never grows it: one build
  PlantU16(kSlotRecords + 20 * 4 + 16, 2);
  PlantU32(kSlotRecords + 20 * 4 + 8, 900);
  EXPECT_EQ(Show(kObject, "twelve chars", 50), AfterArgs(5));
  EXPECT_EQ(shown_.size(), 1u);
}

// An expired text is built again from its stored duration; the duration the service writes
// back is what the duration variable receives (its negation when negative, with a new stamp).
TEST_F(TimedTextTest, AnExpiredTextPassesTheServicesDurationToTheVariable) {
  const struct {
    int32_t written;
    uint32_t variable;
    uint32_t stored;
  } cases[] = {
      {12, 12, 12},  // a new duration: the slot keeps it and the variable receives it
      {-9, 9, 7},    // negative: the variable receives its negation, the slot keeps 7
      {7, 7, 7},     // unchanged
  };
  for (const auto& c : cases) {
    PlantU16(kSlotRecords + 20 * 4 + 16, 2);
    PlantU32(kSlotRecords + 20 * 4 + 4, 7);    // stored duration 7
    PlantU32(kSlotRecords + 20 * 4 + 8, 900);  // 100 elapsed of the argument's 50
    PlantU32(kSlotRecords + 20 * 4 + 12, 0x55);
    set_duration_ = c.written;
    shown_.clear();
    stored_.clear();
    EXPECT_EQ(Show(kObject, "twelve chars", 50), AfterArgs(5));
    EXPECT_EQ(shown_.size(), 1u) << "a stored duration that is not 0: one build";
    EXPECT_EQ(stored_, (std::vector<Stored>{{50, c.variable, 6}})) << c.written;
    EXPECT_EQ(SlotWord(4, 4), c.stored) << c.written;
    EXPECT_EQ(SlotWord(4, 8), 1000u);
    EXPECT_EQ(ReadU32(kValue), 0x77u);
  }
}

// A text is expired once the time since its stamp reaches the duration argument (unsigned: a
// negative duration never expires); an expired one is stamped again.
TEST_F(TimedTextTest, ATextExpiresWhenItsTimeReachesTheDuration) {
  const struct {
    uint32_t started;
    int32_t duration;
    uint32_t stamp;
  } cases[] = {{951, 50, 951}, {950, 50, 1000}, {900, 50, 1000}, {0, -1, 0}, {1000, 0, 1000}};
  for (const auto& c : cases) {
    PlantU16(kSlotRecords + 20 * 4 + 16, 2);
    PlantU32(kSlotRecords + 20 * 4 + 4, 7);
    PlantU32(kSlotRecords + 20 * 4 + 8, c.started);
    PlantU32(kSlotRecords + 20 * 4 + 12, 0x55);
    shown_.clear();
    EXPECT_EQ(Show(kObject, "twelve chars", c.duration), AfterArgs(5));
    EXPECT_EQ(shown_.size(), 1u) << c.started << " " << c.duration;
    EXPECT_EQ(SlotWord(4, 8), c.stamp) << c.started << " " << c.duration;
  }
}

// Index 232 takes a leading style: 0 is none (style 255), 1 to 4 pick views 0 to 3, any larger
// style is style 3 on view 3.
TEST_F(TimedTextTest, TheStyleArgumentPicksTheStyleAndTheView) {
  const struct {
    int32_t style;
    uint8_t node_style;
  } cases[] = {{0, 255}, {1, 0}, {4, 3}, {5, 3}, {9, 3}, {0x102, 1}};
  for (const auto& c : cases) {
    PlantString(kText, "styled");
    PlantU8(kNode + 124, 0xEE);
    EXPECT_EQ(CallFunction(232, kFuncShowTextObject,
                           {IntArg(c.style), ObjectArg(0), ObjectArg(kTemplate),
                            VectorArg(kPosition), TextArg(kText), IntArg(5)}),
              AfterArgs(6));
    EXPECT_EQ(ReadU8(kNode + 124), c.node_style) << c.style;
  }
}

// Screen placement: the point comes from the view, from the position's integers times the screen
// scale, or, for the fixed-depth variant (99), from the fixed depth with its x moved back by the
// line's offset times that depth (one fused multiply-subtract), then scaled by the view's width.
TEST_F(TimedTextTest, ScreenPlacementTakesThePointFromTheView) {
  constexpr uint32_t kView3 = 0x82C06220 + 0x344 + 0x70 * 3;
  PlantU8(0x82839517, 1);
  PlantU32(kView3 + 8, 3);
  PlantU32(kView3 + 12, 2);
  PlantFloat(0x82010294, 0.5f);  // S.x = 2 x 0.5 = 1
  PlantFloat(0x820108D4, 0.25f);
  PlantFloat(0x82005DA0, 0.5f);  // the screen scale
  const float d = 1.0f + 0x1p-12f;
  PlantFloat(0x820056A8, d);  // the fixed depth
  PlantVector(kPosition, 2.7f, -3.9f, 5.5f);
  PlantString(kText, "placed");
  std::vector<std::vector<float>> asked;
  RegisterDouble<void(uint32_t, uint32_t, float, float, float)>(
      0x821C1878, [&](uint32_t view, uint32_t out, float x, float y, float z) {
        EXPECT_EQ(view, kView3);
        asked.push_back({x, y, z});
        PlantVector(out, 1.0f + 0x1p-11f, 6.0f, 7.0f);
      });
  const struct {
    uint8_t variant;
    std::vector<float> asked;
    float x;
  } cases[] = {
      {0, {1.0f, -1.5f, 2.5f}, 1.0f + 0x1p-11f},
      // (1 + 2^-11) - (1 + 2^-12) x (1 + 2^-12) is -2^-24 fused, 0 with the product rounded.
      {kFixedDepthVariant, {d, -1.5f, 2.5f}, -0x1p-24f},
  };
  for (const auto& c : cases) {
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t,
                            uint32_t)>(
        0x8212B798, [&](uint32_t record, uint32_t, uint32_t, uint32_t, int32_t, uint32_t,
                        uint32_t, uint32_t) {
          PlantFloat(record, 1.0f + 0x1p-12f);  // the line's offset
          PlantU8(record + 44, c.variant);
          return 0x77u;
        });
    asked.clear();
    PlantU32(kGlobal, 1);
    EXPECT_EQ(CallFunction(232, kFuncShowTextObject,
                           {IntArg(4), ObjectArg(0), ObjectArg(kTemplate), VectorArg(kPosition),
                            TextArg(kText), IntArg(5)}),
              AfterArgs(6));
    EXPECT_EQ(asked, (std::vector<std::vector<float>>{c.asked})) << int{c.variant};
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(kGlobal + 52)), std::bit_cast<uint32_t>(c.x))
        << int{c.variant};
    EXPECT_EQ(ReadFloat(kGlobal + 56), 6.0f);
    EXPECT_EQ(ReadFloat(kGlobal + 60), 7.0f);
  }
}

TEST_F(TimedTextTest, ACommandTextLoadsAListAndSkipsTheDuration) {

  std::vector<std::string> lists;
  RegisterDouble<void(uint32_t)>(0x8212A270, [&](uint32_t t) { lists.push_back(ReadString(t)); });
  EXPECT_EQ(Show(0, "/-w 1 2 3", 5), AfterArgs(5));
  EXPECT_EQ(lists, (std::vector<std::string>{" 1 2 3"}));
  EXPECT_EQ(ReadU32(kValue), 0u);
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(stored_.empty());
}

}  // namespace

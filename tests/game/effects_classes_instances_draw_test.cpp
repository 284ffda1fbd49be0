// The drawing pass of the effect instances: kinds in the order of their first record, one
// BeginDraw/EndDraw pair per material batch, the particle factor and the render alpha.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "effects_classes_instances_fixture.h"
#include "render/passes/passes_api.h"

namespace tavo::test {
namespace {

constexpr uint32_t kView = 0x82460000;
// The tests read this float twice: inside each draw call, where it must hold that record's own
// factor, and after the pass, where it must be back at 1.
constexpr uint32_t kFactor = 0x82C21D7C;
constexpr uint32_t kM1 = 0x82500000, kM2 = 0x82500100;

class EffectsClassesInstancesDrawTest : public EffectsClassesInstancesTest {
 protected:
  void SetUp() override {
    EffectsClassesInstancesTest::SetUp();
    // Kind 3 has no batch routines; kinds 4 and 5 have both, kind 6 only BeginDraw.
    PlantKind(4, kSetup, kBegin, kDraw, kEnd, kUpdate1, 0, 0);
    PlantKind(5, kSetup, kBegin, kDrawB, kEnd, kUpdate1, 0, 0);
    PlantKind(6, kSetup, kBegin, kDrawC, 0, kUpdate1, 0, 0);
    RegisterDouble<void(uint32_t)>(kBegin, [this](uint32_t v) {
      EXPECT_EQ(v, kView);
      calls.push_back("begin");
    });
    RegisterDouble<void(uint32_t)>(kEnd, [this](uint32_t v) {
      EXPECT_EQ(v, kView);
      calls.push_back("end");
    });
    // All three draw routines end in the same OnDraw, so the log tells records apart by index and
    // not by kind.
    for (const uint32_t draw : {kDraw, kDrawB, kDrawC}) {
      RegisterDouble<void(uint32_t)>(draw, [this](uint32_t r) { OnDraw(r); });
    }
    RegisterDouble(render::passes::kGetRenderAlpha, [this]() -> float {
      calls.push_back("get alpha");
      return 0.625f;
    });
    RegisterDouble(render::passes::kSetRenderAlpha, [this](double a) {
      calls.push_back("set alpha " + std::to_string(a));
    });
    RegisterDouble(render::passes::kFlushImmediateBatch, [this] { calls.push_back("flush"); });
  }

  // The factor and the view word are sampled while the draw routine runs, since the pass changes
  // the factor from record to record. The hook comes last, so a record it creates cannot alter
  // what was logged for this call.
  void OnDraw(uint32_t r) {
    Log("draw", r);
    factors.push_back(ReadFloat(kFactor));
    EXPECT_EQ(ReadU32(0x82C08FA0), kView);
    if (on_draw) on_draw(r);
  }

  // Creates records of the given kinds and materials; record i gets factor 10 + i.
  void Make(std::initializer_list<std::pair<uint32_t, uint32_t>> records) {
    for (const auto& [kind, material] : records) {
      const uint32_t r = Create(kind, material);
      // The index comes from the address: records are 208 bytes apart, so one at kTable + 416 gets
      // 10 + 2 = 12. The division is in whole numbers.
      PlantFloat(r + 0x30, 10.0f + (r - kTable) / 208);
    }
  }

  std::vector<std::string> Draw() {
    // Drops whatever was logged before the pass, so the result holds this pass alone. The factors
    // list is not cleared and grows over several passes.
    calls.clear();
    fx::kDrawEffectInstances(kView);
    return calls;
  }

  std::vector<float> factors;
  std::function<void(uint32_t)> on_draw;
};

// The alpha read at the start is set again after the flush. std::to_string prints six decimals,
// hence 0.625000.
const std::vector<std::string> kTail = {"flush", "set alpha 0.625000"};

std::vector<std::string> Pass(std::vector<std::string> body) {
  body.insert(body.begin(), "get alpha");
  body.insert(body.end(), kTail.begin(), kTail.end());
  return body;
}

TEST_F(EffectsClassesInstancesDrawTest, KindsAreDrawnInTheOrderOfTheirFirstRecord) {
  Make({{4, kM1}, {3, kM1}, {4, kM1}, {5, kM1}, {3, kM1}});
  // Record 0 brings kind 4 first, with record 2 in the same batch. Record 1 then brings kind 3,
  // which logs no begin or end, and record 3 brings kind 5.
  EXPECT_EQ(Draw(), Pass({"begin", "draw 0", "draw 2", "end", "draw 1", "draw 4", "begin",
                          "draw 3", "end"}));
  // Draw order, not table order: records 0, 2, 1, 4, 3.
  EXPECT_EQ(factors, (std::vector<float>{10, 12, 11, 14, 13}));
  EXPECT_EQ(ReadFloat(kFactor), 1.0f);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU32(Record(i) + 0x2C), 1u);
}

TEST_F(EffectsClassesInstancesDrawTest, EachMaterialOfAKindIsABatchOfItsOwn) {
  Make({{4, kM1}, {4, kM2}, {4, kM1}, {6, kM2}, {6, kM1}});
  // Kind 6 starts with kM2 because record 3 precedes record 4. Its batches open but log no end.
  EXPECT_EQ(Draw(), Pass({"begin", "draw 0", "draw 2", "end", "begin", "draw 1", "end", "begin",
                          "draw 3", "begin", "draw 4"}));
}

TEST_F(EffectsClassesInstancesDrawTest, MarkedRecordsAreDrawnAndASecondPassDrawsAllAgain) {
  Make({{3, kM1}, {3, kM1}});
  fx::kKillEffectInstances(3);
  EXPECT_EQ(Draw(), Pass({"draw 0", "draw 1"}));
  // The first pass left its drawn marks at 0x2C, and they must not keep the second from drawing.
  EXPECT_EQ(Draw(), Pass({"draw 0", "draw 1"}));
  PlantU32(kCount, 0);
  EXPECT_EQ(Draw(), Pass({}));
  EXPECT_EQ(ReadFloat(kFactor), 1.0f);
}

TEST_F(EffectsClassesInstancesDrawTest, ARecordCreatedByADrawRoutineIsDrawnInTheSamePass) {
  Make({{4, kM1}, {5, kM1}});
  bool made = false;
  on_draw = [&](uint32_t r) {
    // Without the guard, record 0 would be the only trigger but could add records again if drawn
    // twice.
    if (made || r != Record(0)) return;
    made = true;
    Create(4, kM1);  // same kind and material: joins the running batch
    Create(4, kM2);  // another material: a later batch
    Create(3, kM1);  // another kind: a later kind step
  };
  // The new records take indices 2, 3 and 4. Both kind 4 batches finish before record 1 of kind 5,
  // although record 3 is younger.
  EXPECT_EQ(Draw(), Pass({"begin", "draw 0", "draw 2", "end", "begin", "draw 3", "end", "begin",
                          "draw 1", "end", "draw 4"}));
}

TEST_F(EffectsClassesInstancesDrawTest, AFullTableIsDrawnOnceInBatchesByMaterial) {
  for (uint32_t i = 0; i < 300; ++i) ASSERT_NE(Create(4, i % 3 == 1 ? kM2 : kM1), 0u);
  const std::vector<std::string> got = Draw();
  std::vector<std::string> want = {"begin"};
  for (uint32_t i = 0; i < 300; ++i)
    if (i % 3 != 1) want.push_back("draw " + std::to_string(i));
  want.push_back("end");
  want.push_back("begin");
  for (uint32_t i = 1; i < 300; i += 3) want.push_back("draw " + std::to_string(i));
  want.push_back("end");
  EXPECT_EQ(got, Pass(want));
}

TEST_F(EffectsClassesInstancesDrawTest, HostileKindsAndCountsStayInsideTheTables) {
  Make({{3, kM1}, {3, kM1}});
  PlantU32(Record(1) + 4, 0xFFFFFFFF);  // a wild kind is never drawn
  EXPECT_EQ(Draw(), Pass({"draw 0"}));
  PlantU32(kCount, 0x7FFFFFFF);
  // Only the last slot gets a drawable kind, so drawing it alone shows that the walk reaches slot
  // 299 and stops there despite the huge count.
  for (uint32_t i = 0; i < 300; ++i) PlantU32(Record(i) + 4, 77);
  PlantU32(Record(299) + 4, 3);
  PlantU32(Record(299) + 0x14, kDraw);
  EXPECT_EQ(Draw(), Pass({"draw 299"}));
}

TEST_F(EffectsClassesInstancesDrawTest, ADrawRoutineThatClearsDrawnWordsCannotHoldThePass) {
  Make({{3, kM1}, {3, kM2}});
  // Each draw makes both records look undrawn again, so a pass that relied on these words alone to
  // finish would loop forever.
  on_draw = [&](uint32_t) {
    PlantU32(Record(0) + 0x2C, 0);
    PlantU32(Record(1) + 0x2C, 0);
  };
  const std::vector<std::string> got = Draw();
  EXPECT_EQ(got.back(), kTail.back());
  // An upper bound on the log, not an exact count: 4 * 300 + 4 = 1204 entries.
  EXPECT_LE(got.size(), 4u * 300 + 4);
}

TEST_F(EffectsClassesInstancesDrawTest, KindFivesDrawRoutineOnlyResolvesTheHeapObject) {
  PlantKind(5, kSetup, kBegin, fx::kResolveInstanceObject.kAddress, kEnd, kUpdate1, 0, 0);
  std::vector<uint32_t> resolved;
  RegisterDouble(fx::kResolveEffectHandle, [&](uint32_t h) -> uint32_t {
    resolved.push_back(h);
    return 0x828A4000;
  });
  Make({{5, kM1}, {5, kM1}});
  PlantU32(Record(1) + 0x70, 0x45);
  EXPECT_EQ(Draw(), Pass({"begin", "end"}));
  // Only record 1 had a handle planted at 0x70; record 0 causes no resolve call.
  EXPECT_EQ(resolved, (std::vector<uint32_t>{0x45}));
}

}  // namespace
}  // namespace tavo::test

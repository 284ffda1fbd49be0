// The light component's frame step and the turn of its offset.
//   LightComponent: +0x02 spin enabled, +0x03 pulse enabled, +0x04 offset, +0x10 angles a, b, c,
//   +0x1C spin speed, +0x20 pulse step, +0x24 pulse maximum, +0x28 spin angle, +0x2C renderer
//   light, +0x30 marker mesh. GameObject: light at +0x1C. Node: +0 kind, +4 owner, +0x20 local
//   and +0x24 global transform (84 bytes: +0 kind, rows from +4, translation at +0x34, its fourth
//   column at +0x40).
//   Globals: scratch angles 0x82885FAC, debug flag 0x82885FA8, last pulse step 0x8283731C.
//   Constants: zero 0x82005390, one 0x82005388, offset turn 0x82005DC8, spin wrap 0x8200938C,
//   pulse reflect factor 0x8200538C, marker length 0x82005DBC.
//   Doubles: rotations A 0x82140468, B 0x82140688, C 0x82140578 (each adds 100 to the
//   translation x, so that a reset of the translation shows); GetLightEnabledWord 0x821E03A8,
//   GetLightRanges 0x821E04B8, SetLightRange 0x821E0440, SetLightTransform 0x821E0428,
//   SetMeshVertex 0x8229E408.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;
using transform::test::MakeTransform;

constexpr uint32_t kObject = 0x82AA0000;
constexpr uint32_t kLight = 0x82AA0100;
constexpr uint32_t kNode = 0x82AA0200;
constexpr uint32_t kLocal = 0x82AA0300;
constexpr uint32_t kGlobal = 0x82AA0400;
constexpr uint32_t kRenderLight = 0x82AA0500;
constexpr uint32_t kMarker = 0x82AA0600;
constexpr uint32_t kScratch = 0x82885FAC;

std::string F(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

class ObjectLightStep : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    PlantFloat(0x82005DC8, 0.25f);  // offset turn
    PlantFloat(0x8200938C, 6.25f);  // spin wrap
    PlantFloat(0x8200538C, 2.0f);   // pulse reflect factor
    PlantFloat(0x82005DBC, 3.0f);   // marker length
    PlantU8(0x82885FA8, 0);
    const auto rotation = [this](const char* axis) {
      return [this, axis](uint32_t t, float angle) {
        Log(std::string(axis) + " " + Which(t) + " " + F(angle));
        PlantFloat(t + 0x34, ReadFloat(t + 0x34) + 100.0f);
      };
    };
    RegisterDouble<void(uint32_t, float)>(0x82140468, rotation("A"));
    RegisterDouble<void(uint32_t, float)>(0x82140688, rotation("B"));
    RegisterDouble<void(uint32_t, float)>(0x82140578, rotation("C"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x821E03A8,
                                             [this](uint32_t, uint32_t w) { PlantU32(w, on_); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821E04B8, [this](uint32_t, uint32_t inner, uint32_t outer) {
          PlantFloat(inner, 0.5f);
          PlantFloat(outer, outer_);
        });
    RegisterDouble<void(uint32_t, float, float)>(0x821E0440, [this](uint32_t l, float a, float b) {
      EXPECT_EQ(l, kRenderLight);
      Log("range " + F(a) + " " + F(b));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821E0428, [this](uint32_t l, uint32_t t) {
      EXPECT_EQ(l, kRenderLight);
      Log("transform kind " + std::to_string(ReadU32(t)) + " at " + F(ReadFloat(t + 0x34)) + " " +
          F(ReadFloat(t + 0x38)) + " " + F(ReadFloat(t + 0x3C)) + " w " + F(ReadFloat(t + 0x40)));
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8229E408, [this](uint32_t mesh, uint32_t p, uint32_t vertex) {
          EXPECT_EQ(mesh, kMarker);
          Log("vertex " + std::to_string(vertex) + " " + F(ReadFloat(p)) + " " +
              F(ReadFloat(p + 4)) + " " + F(ReadFloat(p + 8)));
        });

    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
    PlantU32(kNode + 0x20, kLocal);
    PlantU32(kNode + 0x24, kGlobal);
    PlantTransform(kLocal, MakeTransform(5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1}));
    PlantTransform(kGlobal,
                   MakeTransform(5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 20, 30}, {1, 1, 1, 1}));
    PlantU32(kObject + 0x1C, kLight);
    PlantU32(kLight + 0x2C, kRenderLight);
    PlantU32(kLight + 0x30, kMarker);
    PlantFloat(kLight + 0x04, 1.0f);
    PlantFloat(kLight + 0x08, 2.0f);
    PlantFloat(kLight + 0x0C, 3.0f);
    PlantFloat(kLight + 0x10, 0.5f);   // a
    PlantFloat(kLight + 0x14, 0.75f);  // b
    PlantFloat(kLight + 0x18, 1.5f);   // c
  }
  // The transforms the step works on: B (identity at first), C (a copy of the global), D.
  std::string Which(uint32_t t) {
    const float y = ReadFloat(t + 0x38);
    return y == 2.0f ? "B" : y == 0.0f ? "D" : "C";
  }
  void Log(std::string line) { log_.push_back(std::move(line)); }

  uint32_t on_ = 1;
  float outer_ = 6.5f;
  std::vector<std::string> log_;
};

TEST_F(ObjectLightStep, NothingWithoutALitLight) {
  PlantU8(kLight + 2, 1);
  PlantFloat(kLight + 0x28, 1.0f);
  PlantU32(kNode, 1);
  kUpdateLightComponent(NodePtr(kNode));
  PlantU32(kNode, 2);
  on_ = 0;
  for (int i = 0; i < 3; ++i)
    kUpdateLightComponent(NodePtr(kNode));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadFloat(kLight + 0x28), 1.0f);
  PlantU32(kObject + 0x1C, 0);
  on_ = 1;
  kUpdateLightComponent(NodePtr(kNode));
  EXPECT_TRUE(log_.empty());
}

TEST_F(ObjectLightStep, PlacesAndOrientsTheLight) {
  kUpdateLightComponent(NodePtr(kNode));
  EXPECT_EQ(log_, (std::vector<std::string>{"B B 0.25", "B C 1.5", "A C 0.5", "C C 0.75",
                                            "transform kind 5 at 111 22 33 w 1"}));
  EXPECT_EQ(ReadFloat(kScratch), 0.5f);
  EXPECT_EQ(ReadFloat(kScratch + 4), 0.75f);
  EXPECT_EQ(ReadFloat(kScratch + 8), 1.5f);
}

TEST_F(ObjectLightStep, AngleBAtZeroSkipsItsRotation) {
  PlantFloat(kLight + 0x14, 0.0f);
  kUpdateLightComponent(NodePtr(kNode));
  EXPECT_EQ(log_, (std::vector<std::string>{"B B 0.25", "B C 1.5", "A C 0.5",
                                            "transform kind 5 at 111 22 33 w 1"}));
}

TEST_F(ObjectLightStep, ADownwardLocalXAxisTurnsTheOffsetTheOtherWay) {
  PlantTransform(kLocal, MakeTransform(5, {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1}));
  EXPECT_EQ(kGetLightOffsetTurn(NodePtr(kNode)), -0.25f);
  PlantTransform(kLocal, MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1}));
  EXPECT_EQ(kGetLightOffsetTurn(NodePtr(kNode)), 0.25f);
}

TEST_F(ObjectLightStep, SpinTurnsWithoutMovingAndWrapsOnlyPastTheBound) {
  PlantU8(kLight + 2, 1);
  PlantFloat(kLight + 0x1C, 0.5f);
  struct Case {
    float angle, after;
  };
  for (const Case& c : {Case{1.0f, 1.5f}, Case{5.75f, 6.25f}, Case{6.0f, 0.0f}}) {
    SCOPED_TRACE(c.angle);
    log_.clear();
    PlantFloat(kLight + 0x28, c.angle);
    PlantTransform(kGlobal,
                   MakeTransform(5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 20, 30}, {1, 1, 1, 1}));
    kUpdateLightComponent(NodePtr(kNode));
    EXPECT_EQ(log_.back(), "transform kind 5 at 111 22 33 w 1");  // set again after the spin
    EXPECT_EQ(log_[4], "B C " + F(c.angle));
    EXPECT_EQ(ReadFloat(kLight + 0x28), c.after);
    EXPECT_EQ(ReadFloat(kScratch + 4), c.after);
  }
}

TEST_F(ObjectLightStep, PulseBouncesAtEitherBound) {
  PlantU8(kLight + 3, 1);
  struct Case {
    float outer, step, max, range, step_after;
  };
  const Case cases[] = {
      {6.5f, 1.0f, 10.0f, 7.5f, 1.0f},  // inside the band
      {6.5f, 1.0f, 7.5f, 7.5f, 1.0f},   // exactly on the bound: no bounce
      {6.5f, 1.0f, 7.0f, 5.5f, -1.0f},  // above: reversed and pushed back two steps
      {0.5f, -1.0f, 7.0f, 1.5f, 1.0f},  // below zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    log_.clear();
    outer_ = c.outer;
    PlantFloat(kLight + 0x20, c.step);
    PlantFloat(kLight + 0x24, c.max);
    kUpdateLightComponent(NodePtr(kNode));
    EXPECT_EQ(log_[4], "range 0 " + F(c.range));
    EXPECT_EQ(ReadFloat(kLight + 0x20), c.step_after);
    EXPECT_EQ(ReadFloat(0x8283731C), c.step_after);
    EXPECT_EQ(ReadFloat(kScratch), c.range);
  }
}

TEST_F(ObjectLightStep, TheDebugFlagMovesTheMarkersEnd) {
  PlantU8(0x82885FA8, 1);
  kUpdateLightComponent(NodePtr(kNode));
  // D: (3, 0, 0), then rotations A, C and B (each +100 in the double), then the offset added.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "B B 0.25", "B C 1.5", "A C 0.5", "C C 0.75", "A D 0.5", "C D 0.75",
                      "B D 1.5", "transform kind 5 at 111 22 33 w 1", "vertex 1 304 2 3"}));
}

}  // namespace
}  // namespace tavo::engine::objects

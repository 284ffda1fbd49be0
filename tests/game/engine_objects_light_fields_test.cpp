// The light component's size, check, fields, effect bytes and the scene walk's two queries.
//   LightComponent (64 bytes): +0x00 placement, +0x01 node flag, +0x02 spin enabled, +0x03 pulse
//   enabled, +0x04/+0x08/+0x0C offset, +0x10/+0x14/+0x18 angles, +0x1C spin speed, +0x20 pulse
//   step, +0x24 pulse maximum, +0x28 spin angle, +0x2C renderer light, +0x30 marker, +0x34 list
//   node, +0x38 effect enabled, +0x39/+0x3A effect bytes, +0x3C effect level (float).
//   GameObject: the light at +0x1C. Node: +0 owner kind (2 = game object), +4 owner.
//   Effect scale 0x820092EC. Errors: RaiseError 0x82296510, ClearError 0x82296400; the object
//   model's module byte 0x82836E18.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;

constexpr uint32_t kLight = 0x82A30000;
constexpr uint32_t kObject = 0x82A30100;
constexpr uint32_t kNode = 0x82A30200;
constexpr uint32_t kOut = 0x82A30300;

class ObjectLightFields : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    PlantFloat(0x820092EC, 0.5f);
    PlantU8(0x82836E18, 7);
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x82296510, [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                           uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
          EXPECT_EQ(fatal_below, 48);
          EXPECT_EQ(module, 7);
          EXPECT_EQ(context, 0u);
          EXPECT_EQ(a, 0xFFFFFFFFu);
          EXPECT_EQ(b, 255u);
          EXPECT_EQ(c, 255u);
          EXPECT_EQ(extra, 0u);
          raised_.push_back(code);
        });
    RegisterDouble<void(uint32_t)>(0x82296400, [this](uint32_t) { ++cleared_; });
    for (uint32_t i = 0; i < 64; i += 4)
      PlantU32(kLight + i, 0);
    PlantU32(kObject + 0x1C, kLight);
    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
  }
  static LightPtr L() { return LightPtr(kLight); }

  std::vector<uint16_t> raised_;
  int cleared_ = 0;
};

TEST_F(ObjectLightFields, SizeAndCheck) {
  EXPECT_EQ(kGetLightComponentSize(), 64u);
  kCheckLightComponent(ObjectPtr(kObject));  // present: nothing
  EXPECT_TRUE(raised_.empty());
  kCheckLightComponent(ObjectPtr(0));
  PlantU32(kObject + 0x1C, 0);
  kCheckLightComponent(ObjectPtr(kObject));
  EXPECT_EQ(raised_, (std::vector<uint16_t>{14, 15}));
  EXPECT_EQ(cleared_, 2);  // the record cleared before each report
}

TEST_F(ObjectLightFields, ByteFieldsAreStoredAndRead) {
  kSetLightPlacement(L(), 3);
  kSetLightNodeFlag(L(), 4);
  kSetLightSpin(L(), 5, 1.25f);
  EXPECT_EQ(ReadU32(kLight), 0x03040500u);
  EXPECT_EQ(ReadFloat(kLight + 0x1C), 1.25f);
  EXPECT_EQ(kGetLightPlacement(L()), 3);
  EXPECT_EQ(kGetLightNodeFlag(L()), 4);
  EXPECT_EQ(kIsLightSpinEnabled(L()), 5);
  EXPECT_EQ(kGetLightSpinSpeed(L()), 1.25f);

  kSetLightPulse(L(), 6, 0.75f, 9.0f);
  EXPECT_EQ(ReadU8(kLight + 3), 6);
  EXPECT_EQ(ReadFloat(kLight + 0x20), 0.75f);
  EXPECT_EQ(ReadFloat(kLight + 0x24), 9.0f);
  EXPECT_EQ(kIsLightPulseEnabled(L()), 6);
}

TEST_F(ObjectLightFields, FloatFieldsAreStoredAndRead) {
  kSetLightSpinAngle(L(), -3.5f);
  EXPECT_EQ(ReadFloat(kLight + 0x28), -3.5f);
  EXPECT_EQ(kGetLightSpinAngle(L()), -3.5f);
  kSetLightPulseStep(L(), 0.125f);
  EXPECT_EQ(ReadFloat(kLight + 0x20), 0.125f);
  EXPECT_EQ(kGetLightPulseStep(L()), 0.125f);
  PlantU32(kLight + 0x20, 0x7F800001u);  // the raw readers return the bits, a signalling NaN too
  PlantU32(kLight + 0x24, 0xFF800002u);
  EXPECT_EQ(kGetLightPulseStepRaw(L()), 0x7F800001u);
  EXPECT_EQ(kGetLightPulseMaxRaw(L()), 0xFF800002u);
  PlantFloat(kLight + 0x24, 4.0f);
  EXPECT_EQ(kGetLightPulseMax(L()), 4.0f);

  kSetLightOffset(L(), 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(ReadFloat(kLight + 0x04), 1.0f);
  EXPECT_EQ(ReadFloat(kLight + 0x08), 2.0f);
  EXPECT_EQ(ReadFloat(kLight + 0x0C), 3.0f);
  EXPECT_EQ(kGetLightOffsetX(L()), 1.0f);
  EXPECT_EQ(kGetLightOffsetY(L()), 2.0f);
  EXPECT_EQ(kGetLightOffsetZ(L()), 3.0f);
  EXPECT_EQ(kGetLightOffsetAddress(L()), kLight + 4);

  PlantFloat(kLight + 0x10, 10.0f);
  PlantFloat(kLight + 0x14, 20.0f);
  PlantFloat(kLight + 0x18, 30.0f);
  kGetLightAngles(L(), FloatOut(kOut), FloatOut(kOut + 4), FloatOut(kOut + 8));
  EXPECT_EQ(ReadFloat(kOut), 10.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 20.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), 30.0f);
}

TEST_F(ObjectLightFields, RecordAndListNodeWords) {
  kSetLightRecord(L(), 0x82B00000);
  kSetLightListNode(L(), 0x82B00100);
  EXPECT_EQ(ReadU32(kLight + 0x2C), 0x82B00000u);
  EXPECT_EQ(ReadU32(kLight + 0x34), 0x82B00100u);
  EXPECT_EQ(ReadU32(kLight + 0x30), 0u);
  EXPECT_EQ(kGetLightRecord(L()), 0x82B00000u);
  EXPECT_EQ(kGetLightRecordSlot(L()), kLight + 0x2C);
  EXPECT_EQ(kGetLightListNode(L()), 0x82B00100u);
}

TEST_F(ObjectLightFields, EffectKeepsTheLevelsLowByte) {
  kSetLightEffect(L(), 1, 2, 3, 0x1FF);
  EXPECT_EQ(ReadU8(kLight + 0x38), 1);
  EXPECT_EQ(ReadU8(kLight + 0x39), 2);
  EXPECT_EQ(ReadU8(kLight + 0x3A), 3);
  EXPECT_EQ(ReadFloat(kLight + 0x3C), 255.0f);
  kSetLightEffect(LightPtr(0), 1, 2, 3, 4);  // ignored

  PlantU32(kOut, 0xEEEEEEEEu);
  const uint8_t enabled =
      kGetLightEffect(L(), ByteOut(kOut), ByteOut(kOut + 1), FloatOut(kOut + 4));
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(ReadU8(kOut), 2);
  EXPECT_EQ(ReadU8(kOut + 1), 3);
  EXPECT_EQ(ReadFloat(kOut + 4), 127.5f);  // 255 x 0.5
  EXPECT_EQ(ReadU16(kOut + 2), 0xEEEEu);
}

TEST_F(ObjectLightFields, EffectQueriesWithoutALightWriteNothing) {
  PlantU32(kOut, 0xEEEEEEEEu);
  PlantU32(kOut + 4, 0xEEEEEEEEu);
  const auto untouched = [&] {
    EXPECT_EQ(ReadU32(kOut), 0xEEEEEEEEu);
    EXPECT_EQ(ReadU32(kOut + 4), 0xEEEEEEEEu);
  };
  EXPECT_EQ(kGetLightEffect(LightPtr(0), ByteOut(kOut), ByteOut(kOut + 1), FloatOut(kOut + 4)), 0);
  untouched();
  PlantU8(kLight + 0x38, 1);
  PlantU32(kNode, 1);  // a pool node: no object
  EXPECT_EQ(
      kGetNodeLightEffect(NodePtr(kNode), ByteOut(kOut), ByteOut(kOut + 1), FloatOut(kOut + 4)), 0);
  untouched();
  PlantU32(kNode, 2);
  PlantU32(kObject + 0x1C, 0);  // no light component
  EXPECT_EQ(
      kGetNodeLightEffect(NodePtr(kNode), ByteOut(kOut), ByteOut(kOut + 1), FloatOut(kOut + 4)), 0);
  untouched();
  PlantU32(kObject + 0x1C, kLight);
  PlantU8(kLight + 0x39, 9);
  PlantFloat(kLight + 0x3C, 4.0f);
  EXPECT_EQ(
      kGetNodeLightEffect(NodePtr(kNode), ByteOut(kOut), ByteOut(kOut + 1), FloatOut(kOut + 4)), 1);
  EXPECT_EQ(ReadU8(kOut), 9);
  EXPECT_EQ(ReadFloat(kOut + 4), 2.0f);
}

TEST_F(ObjectLightFields, OnlyNodeLightsAreReportedToTheWalk) {
  PlantU32(kLight + 0x2C, 0x82B00000);
  EXPECT_EQ(kGetNodeLight(NodePtr(kNode)), 0u);  // placement 0: a world light
  PlantU8(kLight, 1);
  EXPECT_EQ(kGetNodeLight(NodePtr(kNode)), 0x82B00000u);
  PlantU32(kNode, 4);  // not a game object
  EXPECT_EQ(kGetNodeLight(NodePtr(kNode)), 0u);
  PlantU32(kNode, 2);
  PlantU32(kNode + 4, 0);  // no object
  EXPECT_EQ(kGetNodeLight(NodePtr(kNode)), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects
